// Message queues: sent and posted messages between threads, releases of
// waiting senders, quit, timers on the scaled clock, destruction order.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/internal.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A plain top-level window whose procedure is a test's lambda.
class TestWindow {
  public:
    // Registers a window class whose name is unique to this object, then creates the window on the
    // calling thread. The class procedure captures `this`, so the TestWindow object has to outlive
    // its window.
    explicit TestWindow(Handler h, HWND parent = 0, DWORD style = WS_OVERLAPPED)
        : handler_(std::move(h)) {
        // Shared by every TestWindow on every thread, which is why it is atomic. The first window
        // gets class u"TestWindow0", the second u"TestWindow1", so a later RegisterClass never
        // reuses an earlier name.
        static std::atomic<int> n{0};
        name_ = u"TestWindow" + text_suffix(n++);
        WNDCLASS wc;
        wc.name = name_;
        // With an empty handler the procedure falls back to DefWindowProc, so messages are still
        // answered.
        wc.proc = [this](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (handler_) return handler_(hwnd, m, w, l);
            return DefWindowProc(hwnd, m, w, l);
        };
        RegisterClass(wc);
        // A nonzero parent with WS_CHILD makes a child window; with WS_POPUP the
        // DestructionOrderAndDeadHandles test expects GetParent to report that window as the
        // owner.
        hwnd_ = CreateWindow(name_, u"", style, 0, 0, 100, 100, parent, 0);
    }
    // Skips windows already destroyed (directly, through a parent, or when their thread ended) and
    // windows created on another thread, because DestroyWindow from a foreign thread fails.
    ~TestWindow() {
        if (IsWindow(hwnd_) && GetWindowThreadId(hwnd_) == GetCurrentThreadId())
            DestroyWindow(hwnd_);
    }
    HWND hwnd() const { return hwnd_; }
    const std::u16string& class_name() const { return name_; }

  private:
    // Copies each ASCII digit of the decimal form as one char16_t, so 12 becomes u"12".
    static std::u16string text_suffix(int n) {
        std::u16string s;
        for (char c : std::to_string(n))
            s += static_cast<char16_t>(c);
        return s;
    }
    Handler handler_;
    std::u16string name_;
    HWND hwnd_ = 0;
};

// Runs GetMessage on the current thread until `done` holds.
void LoopUntil(const std::atomic<bool>& done) {
    auto q = detail::CurrentQueue();
    MSG msg;
    while (!done.load()) {
        // The predicate lets a blocking fetch return once `done` is set, provided the queue is
        // woken. Results other than Fetch::Message just go round the loop so `done` is re-checked.
        auto f = detail::FetchMessage(*q, &msg, true, [&] { return done.load(); });
        if (f == detail::Fetch::Message) DispatchMessage(&msg);
    }
}

// Waits (yielding) until the window's thread has `n` sent messages queued.
void WaitForQueuedSends(ThreadId owner, std::size_t n) {
    auto q = detail::QueueOf(owner);
    for (;;) {
        {
            // The inbox is read under the queue's own mutex, the same lock the sending side must
            // take to queue into it.
            std::lock_guard lk(q->mu);
            if (q->inbox.size() >= n) return;
        }
        // Busy-waits with yields; there is no notification for a send arriving.
        std::this_thread::yield();
    }
}

class QueueTest : public ::testing::Test {
  protected:
    // As a fixture member it is constructed before, and destroyed after, each test body.
    testing::UiTestScope scope_;
};

// The worker blocks in SendMessage while the main thread, which owns w, pumps. The handler answers
// 20 * 2 + 2 = 42.
TEST_F(QueueTest, CrossThreadSendRunsOnTheWindowsThreadAndReturnsItsResult) {
    ThreadId handled_on = 0;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_USER + 1) {
            handled_on = GetCurrentThreadId();
            return static_cast<LRESULT>(wp) * 2 + l;
        }
        return DefWindowProc(h, m, wp, l);
    });
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessage(w.hwnd(), WM_USER + 1, 20, 2);
        done = true;
        // Setting `done` alone does not wake a main thread blocked in FetchMessage; the wake makes
        // it re-check the predicate and leave LoopUntil.
        detail::WakeQueue(*detail::QueueOf(GetWindowThreadId(w.hwnd())));
    });
    LoopUntil(done);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handled_on, GetCurrentThreadId());
}

// The main thread sits in SendMessage while the worker's handler sends back to it. The reply can
// only come if a waiting sender still handles sends queued to its own thread: 4 becomes 40, then
// 41, then 82.
TEST_F(QueueTest, ThreadsSendingToEachOtherDoNotDeadlock) {
    // The main thread sends to a worker's window; that handler sends back to
    // the main thread's window while the main thread still waits.
    TestWindow mine([](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_USER + 2) return static_cast<LRESULT>(wp) + 1;
        return DefWindowProc(h, m, wp, l);
    });
    std::atomic<HWND> theirs{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
            if (m == WM_USER + 3) return SendMessage(mine.hwnd(), WM_USER + 2, wp * 10) * 2;
            return DefWindowProc(h, m, wp, l);
        });
        theirs = w.hwnd();
        LoopUntil(stop);
    });
    // The worker publishes its window's handle only after creating it, so the send below cannot
    // target a handle that is still 0.
    while (!theirs.load())
        std::this_thread::yield();
    EXPECT_EQ(SendMessage(theirs.load(), WM_USER + 3, 4), (4 * 10 + 1) * 2);
    stop = true;
    // Same reason as in the first test: without the wake the worker may stay blocked and join
    // would hang.
    detail::WakeQueue(*detail::QueueOf(GetWindowThreadId(theirs.load())));
    worker.join();
}

// All 500 posts come from one thread and must be dispatched first-in, first-out. WM_USER + 5 is
// posted last, so the quit it triggers follows every WM_USER + 4.
TEST_F(QueueTest, PostedMessagesKeepTheirOrder) {
    std::vector<WPARAM> seen;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_USER + 4) seen.push_back(wp);
        if (m == WM_USER + 5) PostQuitMessage(0);
        return DefWindowProc(h, m, wp, l);
    });
    constexpr int kCount = 500;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            PostMessage(w.hwnd(), WM_USER + 4, static_cast<WPARAM>(i));
        PostMessage(w.hwnd(), WM_USER + 5);
    });
    MSG msg;
    while (GetMessage(&msg))
        DispatchMessage(&msg);
    worker.join();
    // ASSERT_EQ stops at the first bad index instead of reporting up to 500 failures.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], static_cast<WPARAM>(i));
}

// The quit is requested between two posts, yet GetMessage returns false only after both are
// dispatched. The quit code 7 comes back in msg.wParam.
TEST_F(QueueTest, QuitComesAfterThePostedMessagesWithItsCode) {
    std::vector<UINT> seen;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m >= WM_USER) seen.push_back(m);
        return DefWindowProc(h, m, wp, l);
    });
    PostMessage(w.hwnd(), WM_USER + 1);
    PostQuitMessage(7);
    PostMessage(w.hwnd(), WM_USER + 2);
    MSG msg;
    while (GetMessage(&msg))
        DispatchMessage(&msg);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

// A window on its own thread that does not run its loop until told to.
struct BlockedOwner {
    // Each field is written on the owner thread and read on the test thread, hence the atomics.
    std::atomic<HWND> hwnd{0};
    std::atomic<ThreadId> thread{0};
    std::atomic<bool> handled{false};
    std::thread t;
};

// The owner never pumps. It waits until the send is queued and then destroys the window. The
// sender must be released with false and a result of 0 (r starts at 99 to show it is overwritten),
// and the handler must not have run.
TEST_F(QueueTest, DestroyingTheTargetReleasesAWaitingSender) {
    BlockedOwner owner;
    owner.t = std::thread([&] {
        TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
            if (m == WM_USER + 6) owner.handled = true;
            return DefWindowProc(h, m, wp, l);
        });
        owner.thread = GetCurrentThreadId();
        owner.hwnd = w.hwnd();
        // Guarantees the destruction happens while the sender is already waiting, not before it
        // sends.
        WaitForQueuedSends(owner.thread, 1);
        DestroyWindow(w.hwnd());
    });
    while (!owner.hwnd.load())
        std::this_thread::yield();
    LRESULT r = 99;
    bool delivered = SendMessageTimeout(owner.hwnd, WM_USER + 6, 0, 0, SMTO_NORMAL, kInfinite, &r);
    owner.t.join();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(owner.handled);
    EXPECT_FALSE(IsWindow(owner.hwnd));
    // Later sends return at once.
    EXPECT_EQ(SendMessage(owner.hwnd, WM_USER + 6), 0);
}

// The owner thread returns with its window alive and one send pending. Ending the thread has to
// release the sender with 0 and destroy the window, so a later post is refused.
TEST_F(QueueTest, AnEndedThreadReleasesAWaitingSenderAndTakesItsWindows) {
    BlockedOwner owner;
    owner.t = std::thread([&] {
        // The window is left behind when the thread ends.
        WNDCLASS wc;
        wc.name = u"LeftBehind";
        RegisterClass(wc);
        owner.hwnd = CreateWindow(u"LeftBehind", u"", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0);
        owner.thread = GetCurrentThreadId();
        WaitForQueuedSends(owner.thread, 1);
    });
    while (!owner.hwnd.load())
        std::this_thread::yield();
    EXPECT_EQ(SendMessage(owner.hwnd, WM_USER + 7), 0);
    owner.t.join();
    EXPECT_FALSE(IsWindow(owner.hwnd));
    EXPECT_FALSE(PostMessage(owner.hwnd, WM_USER + 7));
}

// At a scale of 0.01 the 500 ms timeout passes in about 5 ms of real time. The owner pumps only
// after the sender has given up, and the timed-out message must not reach the handler then.
TEST_F(QueueTest, SendTimeoutGivesUpAndTheMessageIsNotHandledLater) {
    ScopedScaledClock clock(0.01);
    BlockedOwner owner;
    std::atomic<bool> go{false};
    owner.t = std::thread([&] {
        TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
            if (m == WM_USER + 8) owner.handled = true;
            return DefWindowProc(h, m, wp, l);
        });
        owner.hwnd = w.hwnd();
        while (!go.load())
            std::this_thread::yield();
        PumpPending();
    });
    while (!owner.hwnd.load())
        std::this_thread::yield();
    LRESULT r = 5;
    // r is preset to 5 to show that a timeout writes 0.
    EXPECT_FALSE(SendMessageTimeout(owner.hwnd, WM_USER + 8, 0, 0, SMTO_NORMAL, 500, &r));
    EXPECT_EQ(r, 0);
    go = true;
    owner.t.join();
    EXPECT_FALSE(owner.handled);
}

// Timer 3 fires every 1000 ms of system time. The third firing kills it and arms timer 4, whose
// firing quits the loop. Firing i (from 0) must come at least 1000 * (i + 1) ms after start.
TEST_F(QueueTest, TimersFireOnTheSystemClockUntilKilled) {
    ScopedScaledClock clock(0.01);  // 1 s of system time in 10 ms
    std::vector<std::uint64_t> fired_at;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_TIMER && wp == 3) {
            fired_at.push_back(SystemClock().NowMs());
            if (fired_at.size() == 3) {
                KillTimer(h, 3);
                SetTimer(h, 4, 2000);  // ends the loop
            }
        }
        if (m == WM_TIMER && wp == 4) PostQuitMessage(0);
        return DefWindowProc(h, m, wp, l);
    });
    std::uint64_t start = SystemClock().NowMs();
    // SetTimer returns the timer id it was given.
    ASSERT_EQ(SetTimer(w.hwnd(), 3, 1000), 3u);
    MSG msg;
    while (GetMessage(&msg))
        DispatchMessage(&msg);
    ASSERT_EQ(fired_at.size(), 3u);
    for (std::size_t i = 0; i < fired_at.size(); ++i)
        EXPECT_GE(fired_at[i] - start, 1000 * (i + 1));
}

// w arms a 100 ms timer and is destroyed at the end of the inner block. other's 1000 ms timer ends
// the loop; by then w's timer would have had about ten periods to fire had it survived the
// destruction.
TEST_F(QueueTest, TimersOfADestroyedWindowStop) {
    ScopedScaledClock clock(0.01);
    int fired = 0;
    TestWindow other([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_TIMER) PostQuitMessage(0);
        return DefWindowProc(h, m, wp, l);
    });
    {
        TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
            if (m == WM_TIMER) ++fired;
            return DefWindowProc(h, m, wp, l);
        });
        SetTimer(w.hwnd(), 1, 100);
    }
    SetTimer(other.hwnd(), 1, 1000);
    MSG msg;
    while (GetMessage(&msg))
        DispatchMessage(&msg);
    EXPECT_EQ(fired, 0);
}

// Destroying the parent first destroys the window it owns, then sends WM_DESTROY to itself. Its
// children follow in creation order, each with both messages, and the parent's WM_NCDESTROY comes
// last.
TEST_F(QueueTest, DestructionOrderAndDeadHandles) {
    std::vector<std::pair<HWND, UINT>> log;
    auto record = [&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY || m == WM_NCDESTROY) log.emplace_back(h, m);
        return DefWindowProc(h, m, wp, l);
    };
    auto parent = std::make_unique<TestWindow>(record);
    TestWindow child1(record, parent->hwnd(), WS_CHILD);
    TestWindow child2(record, parent->hwnd(), WS_CHILD);
    TestWindow owned(record, parent->hwnd(), WS_POPUP);
    HWND p = parent->hwnd(), c1 = child1.hwnd(), c2 = child2.hwnd(), o = owned.hwnd();
    ASSERT_TRUE(p && c1 && c2 && o);
    EXPECT_EQ(GetParent(c1), p);
    EXPECT_EQ(GetParent(o), p);  // the owner

    // Posted messages for a destroyed window are dropped.
    PostMessage(c1, WM_USER + 9);
    // Run on a separate thread, so it runs on a thread other than the one that created p.
    std::thread([&] { EXPECT_FALSE(DestroyWindow(p)); }).join();  // not the owner thread
    ASSERT_TRUE(DestroyWindow(p));
    EXPECT_EQ(log, (std::vector<std::pair<HWND, UINT>>{{o, WM_DESTROY},
                                                       {o, WM_NCDESTROY},
                                                       {p, WM_DESTROY},
                                                       {c1, WM_DESTROY},
                                                       {c1, WM_NCDESTROY},
                                                       {c2, WM_DESTROY},
                                                       {c2, WM_NCDESTROY},
                                                       {p, WM_NCDESTROY}}));
    for (HWND h : {p, c1, c2, o})
        EXPECT_FALSE(IsWindow(h));
    // A handle that is already dead cannot be destroyed again.
    EXPECT_FALSE(DestroyWindow(p));
    // The message posted to c1 was dropped along with c1, so nothing remains to pump.
    EXPECT_EQ(PumpPending(), 0);

    // New windows never get an old handle.
    TestWindow fresh(record);
    for (HWND h : {p, c1, c2, o})
        EXPECT_NE(fresh.hwnd(), h);
    // Window handles report the id of the process that created them.
    EXPECT_EQ(GetWindowProcessId(fresh.hwnd()), static_cast<std::uint32_t>(::getpid()));
}

// A task posted to a thread joins the same queue as posted messages. Posted between two messages
// from one thread, it runs between them on the target thread, giving 1, 2, 3.
TEST_F(QueueTest, PostTaskRunsOnTheTargetThreadInOrderWithMessages) {
    std::vector<int> order;
    TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM l) -> LRESULT {
        if (m == WM_USER + 1) order.push_back(static_cast<int>(wp));
        return DefWindowProc(h, m, wp, l);
    });
    ThreadId me = GetCurrentThreadId();
    std::thread([&] {
        PostMessage(w.hwnd(), WM_USER + 1, 1);
        PostTask(me, [&] { order.push_back(2); });
        PostMessage(w.hwnd(), WM_USER + 1, 3);
    }).join();
    PumpPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A thread that only posts to another, or ends a message it was sent, wakes
// that thread but never chooses the window system's implementation: the Qt
// one would start on the waking thread, and a process that ends meanwhile
// (a second vigilor-host handing its request over) tore Qt down under it.
// Run in a fresh process, where nothing has chosen an implementation yet.
TEST(QueueWakeDeathTest, WakingAThreadNeverChoosesTheImplementation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the body in a newly started process. It exits 0 only if the
    // posting thread left the implementation unchosen and the posted message still reaches
    // GetMessage.
    EXPECT_EXIT(
        {
            MSG m{};
            PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
            const ThreadId me = GetCurrentThreadId();
            std::thread([me] { PostThreadMessage(me, WM_USER + 7); }).join();
            const bool chosen_by_waker = BackendChosen();
            const bool got = GetMessage(&m) && m.message == WM_USER + 7;
            std::_Exit(!chosen_by_waker && got ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ov::ui
