// Synchronisation objects: events, named mutexes across processes, atoms
// and threads with their handles.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/sync/atoms.h"
#include "platform/sync/event.h"
#include "platform/sync/named_mutex.h"
#include "platform/sync/thread.h"
#include "platform/text/text.h"
#include "tests/support/tied_spawn.h"

// Passed to SpawnTied as the helper's environment, so the child sees the OVROOT that
// SyncTest::SetUp set and works in the same runtime folder.
extern char** environ;

namespace ov::sync {
namespace {

namespace fs = std::filesystem;

// Polls `pred` with short clock sleeps; gives up after a generous real time so
// that a broken build fails instead of hanging.
template <class Pred>
bool Eventually(Pred pred) {
    // The deadline comes from steady_clock rather than SystemClock, which several tests scale, so
    // the limit stays in real seconds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        // pred is checked before each sleep, so a condition that already holds returns true
        // without sleeping.
        SystemClock().SleepMs(1);
    }
    return true;
}

// Each test keeps its state under a fresh OVROOT, so cases run in parallel.
class SyncTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in dir's own buffer, so dir names the created directory
    // afterwards. The old OVROOT is read before setenv overwrites it, so TearDown can put it back.
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "ovsync.XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        root_ = dir;
        if (const char* old = std::getenv("OVROOT")) saved_root_ = old;
        ::setenv("OVROOT", root_.c_str(), 1);
    }
    // Restores OVROOT before deleting the folder; the error_code overload keeps a failed removal
    // from throwing out of TearDown.
    void TearDown() override {
        if (saved_root_)
            ::setenv("OVROOT", saved_root_->c_str(), 1);
        else
            ::unsetenv("OVROOT");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path root_;
    // Empty when OVROOT was unset at SetUp, which makes TearDown unset it rather than set it.
    std::optional<std::string> saved_root_;
};

// The helper program, driven one line at a time (tests/sync_helper, built as tests/sync-helper).
class Helper {
  public:
    // SIGPIPE is ignored so that writing to a dead helper gives a write error instead of killing
    // the test process. in carries commands to the helper's stdin and out carries answers from its
    // stdout. Both are close-on-exec; only the dup2 copies on descriptors 0 and 1 lose that flag,
    // so the child keeps nothing else.
    Helper() {
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        // If a pipe cannot be made, pid_ stays -1, running() is false and both streams stay null.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        ::ov::testproc::SpawnActions actions;
        actions.Dup2(in[0], 0);
        actions.Dup2(out[1], 1);
        const std::string path = Path().string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        // A failed spawn resets pid_ to -1. The child's ends are closed right after, so closing
        // to_ is what ends the helper's input, and only the helper's exit ends from_.
        if (::ov::testproc::SpawnTied(&pid_, path.c_str(), &actions, argv, environ) != 0) pid_ = -1;
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    // Order matters: closing to_ gives the helper end of input so it exits, Reap waits for that,
    // and only then is from_ closed. Reaping before closing to_ would wait forever on a helper
    // still reading.
    ~Helper() {
        if (to_) std::fclose(to_);  // the helper ends at the end of its input
        Reap();
        if (from_) std::fclose(from_);
    }
    // Deleted because a copy would close the same streams and wait on the same child twice.
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool running() const { return pid_ > 0; }

    // The flush pushes the command past stdio buffering at once. Send does not wait for an answer,
    // so callers may queue several commands and Read the answers later, in order.
    void Send(const std::string& command) {
        std::fputs((command + "\n").c_str(), to_);
        std::fflush(to_);
    }
    // Returns one answer without its newline, or "<eof>" once the helper has closed its output. No
    // helper command answers "<eof>".
    std::string Read() {
        char line[4096];
        if (!std::fgets(line, sizeof line, from_)) return "<eof>";
        std::string answer(line);
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }
    std::string Ask(const std::string& command) {
        Send(command);
        return Read();
    }

    // SIGKILL gives the helper no chance to release or delete anything. The Reap that follows
    // makes sure the process is gone before Kill returns, and it leaves pid_ at -1 so the
    // destructor does not wait again.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Reap();
    }

  private:
    // When OV_TEST_BIN is set and non-empty, it names the build folder that holds
    // tests/sync-helper. Otherwise the helper is looked up next to the running test binary through
    // /proc/self/exe.
    static fs::path Path() {
        if (const char* bin = std::getenv("OV_TEST_BIN"); bin && *bin)
            return fs::path(bin) / "tests" / "sync-helper";
        return fs::read_symlink("/proc/self/exe").parent_path() / "sync-helper";
    }
    // waitpid is retried only when a signal interrupted it; any other error gives up. pid_ is
    // cleared either way, so a later Reap does nothing.
    void Reap() {
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// ------------------------------------------------------------------ events

TEST(EventTest, AutoResetIsConsumedByAWaitManualResetIsNot) {
    // second_wait is what a second zero-timeout wait returns on an event created set. The auto
    // reset kind was consumed by the first wait; the manual reset kind was not.
    struct Case {
        EventKind kind;
        WaitResult second_wait;
    };
    for (const Case& c : {Case{EventKind::kAutoReset, WaitResult::kTimedOut},
                          Case{EventKind::kManualReset, WaitResult::kSignaled}}) {
        SCOPED_TRACE(c.kind == EventKind::kAutoReset ? "auto" : "manual");
        Event unset = Event::Create(c.kind, false);
        EXPECT_EQ(unset.Wait(0), WaitResult::kTimedOut);

        Event e = Event::Create(c.kind, true);
        EXPECT_EQ(e.Wait(0), WaitResult::kSignaled);
        EXPECT_EQ(e.Wait(0), c.second_wait);
        EXPECT_TRUE(e.Set());
        EXPECT_TRUE(e.Reset());
        EXPECT_EQ(e.Wait(0), WaitResult::kTimedOut);
    }
}

TEST(EventTest, WaitsTimeOutOnTheSystemClockOrEndWhenSet) {
    // The 30000 ms timeout is counted on SystemClock, and the elapsed time is read from that same
    // clock.
    ScopedScaledClock scaled(0.001);
    Event e = Event::Create(EventKind::kAutoReset, false);
    const auto start = SystemClock().NowMs();
    EXPECT_EQ(e.Wait(30000), WaitResult::kTimedOut);
    EXPECT_GE(SystemClock().NowMs() - start, 30000u);

    // The setter holds its own copy of the handle, and its Set still ends the wait below, so
    // copies refer to one event.
    std::thread setter([e] {
        SystemClock().SleepMs(100);
        e.Set();
    });
    EXPECT_EQ(e.Wait(kInfinite), WaitResult::kSignaled);
    setter.join();
}

TEST(EventTest, OnlyOneOfSeveralThreadsConsumesAnAutoResetEvent) {
    constexpr int kThreads = 8;
    Event e = Event::Create(EventKind::kAutoReset, true);
    // The latch holds every thread until all eight arrive, so their zero-timeout waits overlap and
    // exactly one may take the single signal.
    std::latch start(kThreads);
    std::atomic<int> signaled{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            if (e.Wait(0) == WaitResult::kSignaled) ++signaled;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(signaled.load(), 1);
}

TEST(EventTest, EachSetOfAnAutoResetEventReleasesOneBlockedThread) {
    ScopedScaledClock scaled(0.001);
    constexpr int kThreads = 4;
    Event e = Event::Create(EventKind::kAutoReset, false);
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            if (e.Wait(kInfinite) == WaitResult::kSignaled) ++released;
        });
    }
    // After the i-th Set, Eventually waits for at least i releases, and the check then demands
    // exactly i. For example, the second Set must take released from 1 to 2, not to 3.
    for (int i = 1; i <= kThreads; ++i) {
        e.Set();
        ASSERT_TRUE(Eventually([&] { return released.load() >= i; }));
        EXPECT_EQ(released.load(), i);
    }
    for (auto& t : threads)
        t.join();
    // Each Set was consumed by one released thread, so nothing is left for this wait.
    EXPECT_EQ(e.Wait(0), WaitResult::kTimedOut);
}

TEST(EventTest, OneSetOfAManualResetEventReleasesEveryBlockedThread) {
    constexpr int kThreads = 4;
    Event e = Event::Create(EventKind::kManualReset, false);
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            if (e.Wait(kInfinite) == WaitResult::kSignaled) ++released;
        });
    }
    // One Set with no Reset must release all four threads. If the event went back to unset after
    // the first waiter, the joins below would hang.
    e.Set();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(released.load(), kThreads);
}

TEST(EventTest, NamedEventsAreSharedWhileAHandleIsOpen) {
    const std::u16string name = u"OVT::GetPjlDataThreadEx-Office/2";
    // exists starts true, so the check below shows that CreateNamed wrote false.
    bool exists = true;
    Event first = Event::CreateNamed(name, EventKind::kManualReset, false, &exists);
    ASSERT_TRUE(first);
    EXPECT_FALSE(exists);

    // The second creation gets the same event; its kind and state are ignored.
    Event second = Event::CreateNamed(name, EventKind::kAutoReset, true, &exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(second, first);
    // The second creation asked for a set event, yet the shared event is still unset.
    EXPECT_EQ(first.Wait(0), WaitResult::kTimedOut);
    second.Set();
    EXPECT_EQ(first.Wait(0), WaitResult::kSignaled);
    EXPECT_EQ(first.Wait(0), WaitResult::kSignaled);  // still manual reset

    EXPECT_EQ(Event::OpenNamed(name), first);
    EXPECT_FALSE(Event::OpenNamed(u"OVT::GetPjlDataThreadEx-office/2"));  // case counts

    first.Close();
    second.Close();
    // Once both handles are closed the name no longer exists, so the next CreateNamed makes a
    // fresh, unset event.
    EXPECT_FALSE(Event::OpenNamed(name));
    Event again = Event::CreateNamed(name, EventKind::kManualReset, false, &exists);
    EXPECT_FALSE(exists);
    EXPECT_EQ(again.Wait(0), WaitResult::kTimedOut);
}

TEST(EventTest, EmptyHandlesFail) {
    Event empty;
    EXPECT_FALSE(empty.Set());
    EXPECT_FALSE(empty.Reset());
    EXPECT_EQ(empty.Wait(0), WaitResult::kFailed);
    Event set = Event::Create(EventKind::kManualReset, true);
    // WaitAny fails as a whole when any handle in the list is empty, even though set is signalled;
    // an empty list and a default Thread fail the same way.
    EXPECT_EQ(WaitAny({set, empty}, 0), kWaitFailed);
    EXPECT_EQ(WaitAny({}, 0), kWaitFailed);
    EXPECT_EQ(WaitAny({set, Thread()}, 0), kWaitFailed);
}

// ---------------------------------------------------------------- wait any

TEST(WaitAnyTest, ReturnsTheLowestSignalledIndexAndConsumesOnlyThatOne) {
    ScopedScaledClock scaled(0.001);
    // set lists the indices to Set before waiting; results lists what each successive WaitAny
    // returns. For {1, 2}, the first wait returns 1 and consumes only events[1], the second
    // returns 2, and the third times out after 1000 ms of clock time.
    struct Case {
        std::vector<int> set;
        std::vector<int> results;  // of successive waits
    };
    const Case cases[] = {
        {{}, {kWaitTimedOut}},
        {{2}, {2, kWaitTimedOut}},
        {{1, 2}, {1, 2, kWaitTimedOut}},
        {{0, 1, 2}, {0, 1, 2, kWaitTimedOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.set));
        Event events[3];
        for (auto& e : events)
            e = Event::Create(EventKind::kAutoReset, false);
        for (int i : c.set)
            events[i].Set();
        for (int expected : c.results)
            EXPECT_EQ(WaitAny({events[0], events[1], events[2]}, 1000), expected);
    }
}

TEST(WaitAnyTest, EndsForAnEventSetLaterOrAThreadThatEnds) {
    ScopedScaledClock scaled(0.001);
    Event stop = Event::Create(EventKind::kManualReset, false);
    Event gate = Event::Create(EventKind::kManualReset, false);
    Thread worker = Thread::Start([gate] {
        gate.Wait(kInfinite);
        return 7u;
    });
    ASSERT_TRUE(worker);
    // Neither stop nor the worker, which is held at gate, is signalled, so this wait runs its full
    // 5000 ms.
    EXPECT_EQ(WaitAny({stop, worker}, 5000), kWaitTimedOut);

    std::thread stopper([stop] {
        SystemClock().SleepMs(100);
        stop.Set();
    });
    // stop is index 1 in this list, and gate stays closed, so only stop can end the wait.
    EXPECT_EQ(WaitAny({gate, stop, worker}, kInfinite), 1);
    stopper.join();

    // stop is manual reset and would otherwise win the next wait at index 0. After the reset, only
    // the worker can signal, at index 1, once gate opens; 7 is its body's return value.
    stop.Reset();
    gate.Set();
    EXPECT_EQ(WaitAny({stop, worker}, kInfinite), 1);
    EXPECT_EQ(worker.ExitCode(), 7u);
}

// ------------------------------------------------------------------ threads

TEST(ThreadTest, WaitTimesOutWhileRunningThenGivesTheExitCode) {
    ScopedScaledClock scaled(0.001);
    Event gate = Event::Create(EventKind::kManualReset, false);
    Thread t = Thread::Start([gate] {
        gate.Wait(kInfinite);
        return 42u;
    });
    ASSERT_TRUE(t);
    // While the body is held at gate, the thread has not ended and ExitCode stays nullopt.
    EXPECT_EQ(t.Wait(10000), WaitResult::kTimedOut);
    EXPECT_FALSE(t.Ended());
    EXPECT_EQ(t.ExitCode(), std::nullopt);

    gate.Set();
    EXPECT_EQ(t.Wait(kInfinite), WaitResult::kSignaled);
    EXPECT_TRUE(t.Ended());
    EXPECT_EQ(t.ExitCode(), 42u);
    EXPECT_EQ(t.Wait(0), WaitResult::kSignaled);  // an ended thread stays signalled
}

TEST(ThreadTest, DroppingTheLastHandleJoins) {
    ScopedScaledClock scaled(0.001);
    // The body runs until the gate opens, and the gate opens only while the
    // last handle is being dropped: a drop that did not wait for the body
    // returns with the body still held at the gate.
    Event gate = Event::Create(EventKind::kManualReset, false);
    std::atomic<bool> finished{false};
    std::atomic<bool> dropping{false};
    Thread t = Thread::Start([&] {
        gate.Wait(kInfinite);
        finished = true;
        return 0u;
    });
    // copy refers to the same thread, so after t.Close() copy is the last handle, and copy.Close()
    // below is the drop under test.
    Thread copy = t;
    t.Close();
    EXPECT_TRUE(copy);
    // The opener waits for dropping, which is set just before copy.Close(), then waits 1000 ms of
    // clock time before opening the gate. The body can therefore only finish while Close is in
    // progress.
    std::thread opener([&] {
        while (!dropping.load())
            SystemClock().SleepMs(1);
        // Time for a drop that does not wait to come back first.
        SystemClock().SleepMs(1000);
        gate.Set();
    });
    dropping = true;
    copy.Close();
    EXPECT_TRUE(finished.load()) << "the last handle was dropped before the body ended";
    opener.join();
}

TEST(ThreadTest, ABodyMayDropItsOwnLastHandle) {
    // The handle lives in a shared_ptr that the body captures, so the body can reach and close its
    // own handle.
    auto slot = std::make_shared<Thread>();
    Event gate = Event::Create(EventKind::kManualReset, false);
    Event done = Event::Create(EventKind::kManualReset, false);
    *slot = Thread::Start([slot, gate, done] {
        // The gate keeps the body from reading *slot before the assignment above has stored the
        // handle there.
        gate.Wait(kInfinite);
        EXPECT_TRUE(slot->IsCurrent());
        slot->Close();  // the last handle, dropped on the thread itself
        done.Set();
        return 0u;
    });
    gate.Set();
    // Reaching done shows that closing the last handle on the thread itself returned instead of
    // blocking.
    EXPECT_EQ(done.Wait(kInfinite), WaitResult::kSignaled);
}

TEST(ThreadTest, EmptyHandles) {
    // Starting with no body gives an empty handle: Wait fails, and it has neither an end nor an
    // exit code.
    Thread none = Thread::Start(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Wait(0), WaitResult::kFailed);
    EXPECT_FALSE(none.Ended());
    EXPECT_EQ(none.ExitCode(), std::nullopt);
}

// ------------------------------------------------------------ named mutexes

using NamedMutexTest = SyncTest;

TEST_F(NamedMutexTest, AlreadyExistsWhileAnotherHandleIsOpen) {
    bool exists = true;
    NamedMutex a = NamedMutex::Create(u"OVVANTREL::Office", &exists);
    ASSERT_TRUE(a);
    EXPECT_FALSE(exists);
    NamedMutex b = NamedMutex::Create(u"OVVANTREL::Office", &exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(a, b);
    // other stays open to the end of the test; the different case makes it a separate mutex.
    NamedMutex other = NamedMutex::Create(u"OVVANTREL::office", &exists);
    EXPECT_FALSE(exists);  // names are compared exactly

    a.Close();
    b.Close();
    NamedMutex again = NamedMutex::Create(u"OVVANTREL::Office", &exists);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(NamedMutex::Create(u"", &exists));
}

TEST_F(NamedMutexTest, OwnershipIsRecursiveForTheOwnerAndExclusiveForOthers) {
    NamedMutex m = NamedMutex::Create(u"OVPSP:PollingMutex");
    ASSERT_TRUE(m);
    // Tries the mutex from a new thread through a new handle of the same name. On success it
    // releases through m, a different handle, which works because ownership follows the thread.
    // Releasing also keeps the thread from ending as owner, which would leave the mutex abandoned.
    auto take_elsewhere = [&] {
        WaitResult r = WaitResult::kFailed;
        std::thread([&] {
            r = NamedMutex::Create(u"OVPSP:PollingMutex").Take(0);
            if (r == WaitResult::kSignaled) {
                EXPECT_TRUE(m.Release());
            }
        }).join();
        return r;
    };

    // Two takes by the owner nest, so two Releases are needed before another thread can take it.
    EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
    EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
    EXPECT_EQ(take_elsewhere(), WaitResult::kTimedOut);
    EXPECT_TRUE(m.Release());
    EXPECT_EQ(take_elsewhere(), WaitResult::kTimedOut);  // still owned once
    EXPECT_TRUE(m.Release());
    EXPECT_FALSE(m.Release());  // not owned any more
    EXPECT_EQ(take_elsewhere(), WaitResult::kSignaled);
    EXPECT_FALSE(NamedMutex().Release());
    EXPECT_EQ(NamedMutex().Take(0), WaitResult::kFailed);
}

TEST_F(NamedMutexTest, TimedTakeWaitsOnTheSystemClock) {
    ScopedScaledClock scaled(0.001);
    NamedMutex m = NamedMutex::Create(u"OVPSP:PollingMutex");
    Event taken = Event::Create(EventKind::kManualReset, false);
    Event release = Event::Create(EventKind::kManualReset, false);
    // The owner takes m on its own thread and signals taken. After release opens, it sleeps 500 ms
    // before releasing, so the main thread's infinite take really blocks. It returns 1 only if
    // that Release succeeded.
    Thread owner = Thread::Start([&] {
        m.Take(0);
        taken.Set();
        release.Wait(kInfinite);
        SystemClock().SleepMs(500);
        return m.Release() ? 1u : 0u;
    });
    ASSERT_EQ(taken.Wait(kInfinite), WaitResult::kSignaled);

    const auto start = SystemClock().NowMs();
    // The main thread is not the owner, so this take waits the whole 20000 ms on SystemClock.
    EXPECT_EQ(m.Take(20000), WaitResult::kTimedOut);
    EXPECT_GE(SystemClock().NowMs() - start, 20000u);

    release.Set();
    EXPECT_EQ(m.Take(kInfinite), WaitResult::kSignaled);
    EXPECT_EQ(owner.Wait(kInfinite), WaitResult::kSignaled);
    EXPECT_EQ(owner.ExitCode(), 1u);
    EXPECT_TRUE(m.Release());
}

TEST_F(NamedMutexTest, AThreadThatEndsOwningItAbandonsIt) {
    NamedMutex m = NamedMutex::Create(u"OVPSP:PollingMutex");
    std::thread([&] { EXPECT_EQ(m.Take(0), WaitResult::kSignaled); }).join();
    // kAbandoned still gives ownership to the caller, which is why the Release below succeeds.
    EXPECT_EQ(m.Take(0), WaitResult::kAbandoned);
    EXPECT_TRUE(m.Release());
    EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
    EXPECT_TRUE(m.Release());
}

TEST_F(NamedMutexTest, HeldByAnotherProcessUntilThatProcessIsKilled) {
    ScopedScaledClock scaled(0.001);
    Helper helper;
    ASSERT_TRUE(helper.running());
    // "0 taken" means the helper created the mutex new and now owns it from another process.
    ASSERT_EQ(helper.Ask("mutex OVPSP:PollingMutex"), "0 taken");

    bool exists = false;
    NamedMutex m = NamedMutex::Create(u"OVPSP:PollingMutex", &exists);
    ASSERT_TRUE(m);
    EXPECT_TRUE(exists);
    EXPECT_EQ(m.Take(0), WaitResult::kTimedOut);

    // The waiter holds its own copy of m, a second handle in this process. Its exit code is the
    // WaitResult, so the main thread can see how the take ended.
    Thread waiter = Thread::Start([m] {
        const WaitResult r = m.Take(kInfinite);
        m.Release();
        return static_cast<std::uint32_t>(r);
    });
    EXPECT_EQ(waiter.Wait(2000), WaitResult::kTimedOut);
    helper.Kill();
    // Killing the owning process lets the waiter take the mutex, and the expected result is
    // kSignaled, not kAbandoned.
    EXPECT_EQ(waiter.Wait(kInfinite), WaitResult::kSignaled);
    EXPECT_EQ(waiter.ExitCode(), static_cast<std::uint32_t>(WaitResult::kSignaled));

    EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
    EXPECT_TRUE(m.Release());
    m.Close();
    waiter.Close();  // its body held the other handle of this process
    NamedMutex::Create(u"OVPSP:PollingMutex", &exists);
    EXPECT_FALSE(exists);  // the killed process's handle is gone too
}

TEST_F(NamedMutexTest, AnotherProcessSeesItHeldAndFreeAgainAfterRelease) {
    Helper helper;
    ASSERT_TRUE(helper.running());
    NamedMutex m = NamedMutex::Create(u"OVVANTREL::Office Printer");
    ASSERT_EQ(m.Take(0), WaitResult::kSignaled);
    // The helper finds the mutex already made by this process; while this process owns it, a
    // zero-timeout take is busy.
    EXPECT_EQ(helper.Ask("mutex OVVANTREL::Office Printer"), "1 busy");
    EXPECT_TRUE(m.Release());
    // The helper's second mutex command replaces its stored handle for this name and takes the now
    // free mutex, so this process is kept out in turn.
    EXPECT_EQ(helper.Ask("mutex OVVANTREL::Office Printer"), "1 taken");
    EXPECT_EQ(m.Take(0), WaitResult::kTimedOut);
    EXPECT_EQ(helper.Ask("release OVVANTREL::Office Printer"), "1");
    EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
    EXPECT_TRUE(m.Release());
}

TEST_F(NamedMutexTest, ProcessesStartedMeanwhileDoNotInheritIt) {
    NamedMutex m = NamedMutex::Create(u"OVVANTREL::Office");
    ASSERT_EQ(m.Take(0), WaitResult::kSignaled);
    Helper child;  // started while this process has the mutex open and owned
    ASSERT_TRUE(child.running());
    m.Close();  // the last handle: ownership goes with it
    // Once the parent drops its only handle, the name no longer exists in the child either, so the
    // child inherited neither a handle nor ownership.
    EXPECT_EQ(child.Ask("mutex OVVANTREL::Office"), "0 taken");
}

TEST_F(NamedMutexTest, NamesMapToDistinctFilesInsideTheRuntimeFolder) {
    // long_b differs from long_a only in its last unit and long_c only in its first, so a mapping
    // that shortened long names would make two of them collide.
    const std::u16string long_a(300, u'a');
    const std::u16string long_b = long_a.substr(0, 299) + u'b';
    const std::u16string long_c = u'c' + long_a.substr(1);
    const std::u16string names[] = {
        u"../x",
        u"a/b",
        u"a\\b",
        u"a%2Fb",
        u"a%2fb",
        u"a_b",
        u"A/b",
        u"\\",
        u"/",
        u".",
        u"..",
        u"../../../../tmp/escape",
        std::u16string(u"nul\0inside", 10),
        u"nul",
        u"\u00e9t\u00e9",
        u"%E9t%E9",
        u"\U0001F5A8 printer",
        long_a,
        long_b,
        long_c,
    };
    // Every mutex stays open and owned, so none is freed before later names are created or before
    // the folder walk and the helper checks.
    std::vector<NamedMutex> held;
    for (const auto& name : names) {
        SCOPED_TRACE(text::ToUtf8(name));
        bool exists = true;
        NamedMutex m = NamedMutex::Create(name, &exists);
        ASSERT_TRUE(m);
        EXPECT_FALSE(exists);  // no two of these names share a mutex
        EXPECT_EQ(m.Take(0), WaitResult::kSignaled);
        held.push_back(m);
    }

    const fs::path run = paths::RuntimeDir();
    // The recursive walk does not list root_ itself, so the runtime folder must be the only
    // directory under it and hold every file directly. A name that produced a subfolder or a file
    // elsewhere under root_ fails here.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (entry.is_directory()) {
            EXPECT_EQ(entry.path(), run);
        } else {
            EXPECT_EQ(entry.path().parent_path(), run) << entry.path();
        }
    }

    Helper helper;
    ASSERT_TRUE(helper.running());
    // Another process resolves the same names to the same mutexes, each existing and busy because
    // this process still owns it.
    EXPECT_EQ(helper.Ask("mutex ../x"), "1 busy");
    EXPECT_EQ(helper.Ask("mutex ../../../../tmp/escape"), "1 busy");
    EXPECT_EQ(helper.Ask("mutex " + text::ToUtf8(long_b)), "1 busy");
}

// -------------------------------------------------------------------- atoms

const ProcessKey kA{100, 1}, kB{200, 2}, kC{300, 3};

TEST(AtomTableTest, NamesIgnoreCaseAndAtomsAreReferenceCounted) {
    AtomTable table;
    const Atom office = table.Add(u"Office Printer", kA);
    EXPECT_GE(office, kFirstAtom);
    EXPECT_EQ(table.Find(u"OFFICE printer"), office);
    // Adding in another case returns the same atom with one more reference, so two Deletes are
    // needed below.
    EXPECT_EQ(table.Add(u"office PRINTER", kA), office);
    EXPECT_EQ(table.Name(office), u"Office Printer");  // the first spelling stays
    EXPECT_EQ(table.Find(u"\u00c9t\u00e9"), 0);
    const Atom ete = table.Add(u"\u00c9T\u00c9", kB);
    EXPECT_EQ(table.Find(u"\u00e9t\u00e9"), ete);
    EXPECT_NE(ete, office);

    EXPECT_TRUE(table.Delete(office, kA));
    EXPECT_EQ(table.Find(u"Office Printer"), office);
    EXPECT_TRUE(table.Delete(office, kA));
    EXPECT_EQ(table.Find(u"Office Printer"), 0);
    EXPECT_EQ(table.Name(office), u"");
    EXPECT_FALSE(table.Delete(office, kA));
    EXPECT_FALSE(table.Delete(0x1234, kA));

    // A deleted id is not handed out again at once.
    EXPECT_NE(table.Add(u"next", kA), office);
}

TEST(AtomTableTest, RejectsEmptyAndOverlongNames) {
    AtomTable table;
    // longest has exactly kMaxAtomName units and is accepted; one more unit, or none at all, is
    // refused by Add and never found.
    const std::u16string longest(kMaxAtomName, u'x');
    for (const auto& bad : {std::u16string(), longest + u'x'}) {
        EXPECT_EQ(table.Add(bad, kA), 0);
        EXPECT_EQ(table.Find(bad), 0);
    }
    EXPECT_NE(table.Add(longest, kA), 0);
}

TEST(AtomTableTest, EveryIdCanBeUsedThenAddingFails) {
    AtomTable table;
    std::set<Atom> ids;
    for (unsigned i = 0; i <= kLastAtom - kFirstAtom; ++i)
        ids.insert(table.Add(u"n" + text::FromUtf8(std::to_string(i)), kA));
    // 0x4000 distinct ids from kFirstAtom to kLastAtom means every id was handed out once. A
    // failed Add would have put 0 first in the set.
    EXPECT_EQ(ids.size(), 0x4000u);
    EXPECT_EQ(*ids.begin(), kFirstAtom);
    EXPECT_EQ(*ids.rbegin(), kLastAtom);

    EXPECT_EQ(table.Add(u"one more", kA), 0);
    EXPECT_EQ(table.Add(u"N7", kB), table.Find(u"n7"));  // existing names still count up
    // n9 has one reference, so one Delete frees its id and "one more" fits again.
    ASSERT_TRUE(table.Delete(table.Find(u"n9"), kA));
    EXPECT_NE(table.Add(u"one more", kA), 0);
}

TEST(AtomTableTest, ReferencesOfEndedProcessesAreDropped) {
    AtomTable table;
    const Atom shared = table.Add(u"shared", kA);
    table.Add(u"shared", kB);
    const Atom only_a = table.Add(u"only A", kA);
    table.Add(u"only A", kA);

    // The predicate answers whether a process still runs. When every process does, nothing is
    // dropped and the call reports no change.
    EXPECT_FALSE(table.DropEndedProcesses([](const ProcessKey&) { return true; }));
    // With kA treated as ended, both of its references to "only A" go and the atom disappears,
    // while "shared" keeps kB's reference.
    EXPECT_TRUE(table.DropEndedProcesses([](const ProcessKey& p) { return p != kA; }));
    EXPECT_EQ(table.Find(u"only A"), 0);
    EXPECT_EQ(table.Name(only_a), u"");
    EXPECT_EQ(table.Find(u"shared"), shared);

    // The count is the atom's: a process without references of its own may
    // still delete, as the sender/receiver pattern of atoms relies on.
    EXPECT_TRUE(table.Delete(shared, kC));
    EXPECT_EQ(table.Find(u"shared"), 0);
}

TEST(AtomTableTest, ParseReadsBackWhatSerializeWroteAndNothingElse) {
    AtomTable table;
    // Each name stresses the text format: a space, a newline, colons, a character outside the
    // basic plane and an unpaired surrogate.
    const std::u16string odd[] = {u"with space", u"line\nbreak", u"a:b:c", u"\U0001F5A8",
                                  u"\xD800 lone"};
    for (const auto& name : odd)
        table.Add(name, kA);
    // A second process's reference on one name, so Serialize must carry several references for an
    // atom.
    table.Add(u"with space", kB);
    const std::string text = table.Serialize();
    auto back = AtomTable::Parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Serialize(), text);
    for (const auto& name : odd)
        EXPECT_EQ(back->Name(back->Find(name)), name);

    const std::string header = "OVATOMS 1 C001\n";
    // Each input breaks one rule of the format, and Parse must return nothing for every one.
    const std::string bad[] = {
        "",
        "garbage",
        "OVATOMS 1 C001",  // no end of line
        "OVATOMS 2 C001\n",
        "OVATOMS 1 0001\n",
        header + "C000 0041 100:1:1",  // truncated
        header + "C000 0041 100:1:1\n\n",
        header + "BFFF 0041 100:1:1\n",
        header + "C000 0041\n",                                       // no references
        header + "C000 0041 100:1:0\n",                               // zero count
        header + "C000 0041 0:1:1\n",                                 // no process
        header + "C000 0041 -5:1:1\n",                                // negative process
        header + "C000 0041 100:1:1 100:1:2\n",                       // one process twice
        header + "C000 0041 100:1:1x\n",                              // trailing junk
        header + "C000 004 100:1:1\n",                                // half a unit
        header + "C000 00g1 100:1:1\n",                               // not hex
        header + "C000  100:1:1\n",                                   // empty name
        header + "C000 0041 100:1:1\nC000 0042 100:1:1\n",            // id twice
        header + "C000 0041 100:1:1\nC001 0061 100:1:1\n",            // name twice, ignoring case
        header + "C000 " + std::string(4 * 256, 'A') + " 100:1:1\n",  // name too long
        header + "C000 0041 100:1:99999999999\n",                     // count overflows
    };
    for (const auto& b : bad)
        EXPECT_FALSE(AtomTable::Parse(b)) << b;
}

using SystemAtomsTest = SyncTest;

TEST_F(SystemAtomsTest, BasicsAreTheSameInMemoryAndShared) {
    auto memory = MakeMemoryAtoms();
    // The same steps run against a table in memory and against the shared system table, which must
    // behave alike.
    for (GlobalAtoms* atoms : {memory.get(), &SystemAtoms()}) {
        SCOPED_TRACE(atoms == memory.get() ? "memory" : "system");
        const Atom a = atoms->GlobalAddAtomW(u"Office Printer");
        EXPECT_GE(a, kFirstAtom);
        EXPECT_EQ(atoms->GlobalAddAtomW(u"OFFICE PRINTER"), a);
        EXPECT_EQ(atoms->GlobalFindAtomW(u"office printer"), a);
        EXPECT_EQ(atoms->GlobalGetAtomNameW(a), u"Office Printer");
        EXPECT_EQ(atoms->GlobalAddAtomW(u""), 0);
        EXPECT_EQ(atoms->GlobalAddAtomW(std::u16string(256, u'x')), 0);
        EXPECT_TRUE(atoms->GlobalDeleteAtom(a));
        EXPECT_TRUE(atoms->GlobalDeleteAtom(a));
        EXPECT_FALSE(atoms->GlobalDeleteAtom(a));
        EXPECT_EQ(atoms->GlobalFindAtomW(u"office printer"), 0);
        EXPECT_EQ(atoms->GlobalGetAtomNameW(a), u"");
    }
}

TEST_F(SystemAtomsTest, AnotherProcessReadsAndDeletesAtoms) {
    Helper helper;
    ASSERT_TRUE(helper.running());
    const Atom mine = SystemAtoms().GlobalAddAtomW(u"Office Printer \u00e9");
    ASSERT_NE(mine, 0);
    // The other process finds the atom in a different case, including the non-ASCII letter, so
    // lookups ignore case across processes too.
    EXPECT_EQ(helper.Ask("find OFFICE PRINTER \u00c9"), std::to_string(mine));
    // The helper puts ">" before the name, so an empty name still gives a non-empty answer line.
    EXPECT_EQ(helper.Ask("name " + std::to_string(mine)), ">Office Printer \u00e9");

    const Atom theirs = static_cast<Atom>(std::stoi(helper.Ask("add /P:Office Printer")));
    ASSERT_NE(theirs, 0);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"/p:office printer"), theirs);
    EXPECT_EQ(SystemAtoms().GlobalGetAtomNameW(theirs), u"/P:Office Printer");

    // Deleted by the other process at reference count 0.
    EXPECT_EQ(helper.Ask("delete " + std::to_string(mine)), "1");
    EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"Office Printer \u00e9"), 0);
    EXPECT_EQ(helper.Ask("name " + std::to_string(mine)), ">");
    EXPECT_EQ(helper.Ask("delete " + std::to_string(mine)), "0");
}

TEST_F(SystemAtomsTest, AtomsOfAKilledProcessAreReclaimed) {
    Helper helper;
    ASSERT_TRUE(helper.running());
    // The helper adds Orphan twice, the second time in another case, so both references belong to
    // the helper.
    ASSERT_NE(helper.Ask("add Orphan"), "0");
    ASSERT_NE(helper.Ask("add orphan"), "0");
    const Atom shared = SystemAtoms().GlobalAddAtomW(u"Shared");
    ASSERT_EQ(helper.Ask("add shared"), std::to_string(shared));
    helper.Kill();

    ASSERT_NE(SystemAtoms().GlobalAddAtomW(u"Other"), 0);  // any change tidies the table
    // Orphan was referenced only by the killed process, so it is gone.
    EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"Orphan"), 0);
    EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"Shared"), shared);  // still referenced here
    // Only this process's reference is left, so one Delete removes Shared.
    EXPECT_TRUE(SystemAtoms().GlobalDeleteAtom(shared));
    EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"Shared"), 0);
}

TEST_F(SystemAtomsTest, ADamagedTableIsStartedAgainEmpty) {
    using Damage = std::function<void(const fs::path&)>;
    const Damage half = [](const fs::path& file) {
        fs::resize_file(file, fs::file_size(file) / 2);
    };
    // Overwrites the file with junk; the explicit length of 9 keeps the embedded NUL in what is
    // written.
    const Damage junk = [](const fs::path& file) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << std::string("\x7f\0\xff junk\n", 9);
    };
    // Grows the file by 100u << 20 bytes, that is 100 MiB, past its real content.
    const Damage huge = [](const fs::path& file) {  // sparse, so cheap to make
        fs::resize_file(file, fs::file_size(file) + (100u << 20));
    };
    // Each damage hits a table the previous round had already started again, so recovery must work
    // repeatedly.
    for (const Damage& damage : {half, junk, huge}) {
        ASSERT_NE(SystemAtoms().GlobalAddAtomW(u"before"), 0);
        for (const auto& entry : fs::directory_iterator(paths::RuntimeDir()))
            damage(entry.path());
        // The damaged table was dropped, so the earlier atom is gone, while new atoms still work.
        EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"before"), 0);
        const Atom after = SystemAtoms().GlobalAddAtomW(u"after");
        ASSERT_NE(after, 0);
        EXPECT_EQ(SystemAtoms().GlobalGetAtomNameW(after), u"after");
        EXPECT_TRUE(SystemAtoms().GlobalDeleteAtom(after));
    }
}

TEST_F(SystemAtomsTest, ConcurrentChangesFromTwoProcessesAreAllKept) {
    constexpr int kEach = 100;
    Helper helper;
    ASSERT_TRUE(helper.running());
    // All commands are sent before any answer is read, so the helper's adds run while this process
    // makes its own.
    for (int i = 0; i < kEach; ++i)
        helper.Send("add theirs " + std::to_string(i));
    std::vector<Atom> mine;
    for (int i = 0; i < kEach; ++i)
        mine.push_back(SystemAtoms().GlobalAddAtomW(u"mine " + text::FromUtf8(std::to_string(i))));
    for (int i = 0; i < kEach; ++i)
        ASSERT_NE(helper.Read(), "0");

    std::set<Atom> all(mine.begin(), mine.end());
    for (int i = 0; i < kEach; ++i) {
        const auto n = text::FromUtf8(std::to_string(i));
        EXPECT_EQ(SystemAtoms().GlobalFindAtomW(u"mine " + n), mine[i]);
        const Atom theirs = SystemAtoms().GlobalFindAtomW(u"theirs " + n);
        EXPECT_NE(theirs, 0);
        all.insert(theirs);
    }
    // 200 distinct atoms, each still found by name, means neither process lost an add to the
    // other's concurrent change.
    EXPECT_EQ(all.size(), 2u * kEach);
}

}  // namespace
}  // namespace ov::sync
