// The availability check of the Select Printer dialog and the refresh of one
// value through the status manager, over a fake entry table.

#include "tool/shell/availability.h"
#include "tests/support/tied_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sync/named_mutex.h"
#include "tests/platform/ui/testing/harness.h"
#include "tests/tool/shell/test_support.h"
#include "tool/link/testing/fake_status_manager.h"

// Passed to the spawned helper so that it runs with this process's environment.
extern char** environ;

namespace ov::shell {
namespace {

using link::testing::FakeStatusManager;
using testing::Word;

// The fake stores every value under this printer name.
constexpr char16_t kPrinter[] = u"Office Printer";

// What the answering request entry below saw and does.
struct RequestLog {
    // Set by the fixture for each test, so the request entry can store its answer in that test's
    // fake.
    FakeStatusManager* fake = nullptr;
    // When false, the request succeeds but no value arrives and the event is never set.
    bool answer = true;     // store a ready "PrinterExtStatus" and signal the event
    int result = OVSRM_OK;  // what the entry returns
    int requests = 0;
    std::u16string keys;
    std::uint32_t keys_bytes = 0;
    std::vector<std::uint32_t> released;
};
// Global because the entries are plain functions with no context. The fixture constructor resets
// it for every test.
RequestLog g_log;

// Counts the call and records the keys and their byte length. A non-OK result is returned before
// any id is set. Otherwise the id is 77, and the entry may store PrinterExtStatus 0x07 and set the
// event before returning, so the waiter finds it already signalled.
int AnsweringRequest(OVSRM_HANDLE, const char16_t* request, const char16_t* keys,
                     std::uint32_t keys_bytes, OVSRM_EVENT event, std::uint32_t* id) {
    ++g_log.requests;
    g_log.keys = keys;
    g_log.keys_bytes = keys_bytes;
    EXPECT_EQ(std::u16string(request), u"RefreshStatus");
    if (g_log.result != OVSRM_OK) return g_log.result;
    *id = 77;
    if (g_log.answer) {
        g_log.fake->SetValue(kPrinter, u"PrinterExtStatus", Word(0x07));
        static_cast<sync::Event*>(event)->Set();
    }
    return OVSRM_OK;
}

// Records each released id, so a test can check that request 77 was released exactly once.
int RecordingRelease(OVSRM_HANDLE, std::uint32_t id, std::uint32_t*, std::uint32_t*) {
    g_log.released.push_back(id);
    return OVSRM_OK;
}

// Copies the function pointer's bits into a void*, because standard C++ only conditionally
// supports converting one to the other.
template <class Fn>
void* AsSymbol(Fn fn) {
    void* p = nullptr;
    std::memcpy(&p, &fn, sizeof p);
    return p;
}

class AvailabilityTest : public ::testing::Test {
  protected:
    AvailabilityTest() {
        g_log = RequestLog{};
        g_log.fake = &fake_;
        const vantrel::SymbolLookup fake_lookup = fake_.Lookup();
        // Two entry names are served by the functions above, and every other name goes to the
        // fake's own table.
        srm_.Bind([fake_lookup](const char* name) -> void* {
            if (std::strcmp(name, "SetReqPrinterStatusEventW") == 0)
                return AsSymbol(&AnsweringRequest);
            if (std::strcmp(name, "ResSetPrinterStatus") == 0) return AsSymbol(&RecordingRelease);
            return fake_lookup(name);
        });
    }

    // Only the optional values are stored. CurrentStatus is always 24 zero bytes except bytes 4 to
    // 7, which hold word2 in native byte order.
    void Values(std::optional<std::uint32_t> spooler, std::uint32_t word2,
                std::optional<std::uint32_t> dual, std::optional<std::uint32_t> ext) {
        if (spooler) fake_.SetValue(kPrinter, u"SpoolerStatus", Word(*spooler));
        std::vector<std::uint8_t> status(24, 0);
        std::memcpy(status.data() + 4, &word2, 4);
        fake_.SetValue(kPrinter, u"CurrentStatus", status);
        if (dual) fake_.SetValue(kPrinter, u"DualLM", Word(*dual));
        if (ext) fake_.SetValue(kPrinter, u"PrinterExtStatus", Word(*ext));
    }

    ui::testing::UiTestScope scope_;  // a fresh runtime folder for the mutex
    ScopedScaledClock clock_{0.001};
    FakeStatusManager fake_;
    vantrel::StatusManager srm_;
};

// With spooler 0x8 and word2 0, DualLM 0x1 or an extended status of 0x07 (also within 0xF7) is
// enough without a refresh. Extended status 0x05, or none at all, triggers one refresh, which
// stores 0x07. A spooler of 0, a missing spooler status or word2 0x400 means unavailable with no
// refresh.
TEST_F(AvailabilityTest, DecidedFromTheStoredValues) {
    const struct {
        const char* name;
        std::optional<std::uint32_t> spooler;
        std::uint32_t word2;
        std::optional<std::uint32_t> dual;
        std::optional<std::uint32_t> ext;
        bool available;
        bool refreshed;
    } cases[] = {
        {"spooler ready, second printer engine", 0x8, 0, 0x1, std::nullopt, true, false},
        {"spooler ready, extended status ready", 0x8, 0, 0x0, 0x07, true, false},
        {"extended status ready among other bits", 0x8, 0, 0x0, 0xF7, true, false},
        {"spooler not ready", 0x0, 0, 0x1, 0x07, false, false},
        {"no spooler status yet", std::nullopt, 0, 0x1, 0x07, false, false},
        {"blocked by the status word", 0x8, 0x400, 0x1, 0x07, false, false},
        {"extended status not ready, refreshed", 0x8, 0, 0x0, 0x05, true, true},
        {"no extended status yet, refreshed", 0x8, 0, std::nullopt, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on its own values: clear what the one before stored.
        g_log.requests = 0;
        // An empty value clears what the case before stored. DualLM is reset to 0 rather than
        // cleared.
        fake_.SetValue(kPrinter, u"SpoolerStatus", {});
        fake_.SetValue(kPrinter, u"DualLM", Word(0));
        fake_.SetValue(kPrinter, u"PrinterExtStatus", {});
        Values(c.spooler, c.word2, c.dual, c.ext);
        EXPECT_EQ(IsPrinterAvailable(srm_, kPrinter), c.available);
        EXPECT_EQ(g_log.requests, c.refreshed ? 1 : 0);
        // Every path closes the connection it opened.
        EXPECT_EQ(fake_.OpenHandles(), 0u);  // closed in every case
    }
}

TEST_F(AvailabilityTest, ConnectionThatDoesNotOpenIsUnavailable) {
    Values(0x8, 0, 0x1, 0x07);
    fake_.SetOpenResult(OVSRM_NO_PRINTER);
    EXPECT_FALSE(IsPrinterAvailable(srm_, kPrinter));
    // An unbound manager fails every call, so the check gives false rather than failing.
    vantrel::StatusManager unbound;  // no library: every call gives -1
    EXPECT_FALSE(IsPrinterAvailable(unbound, kPrinter));
}

// The refresh names the one key. Its byte count is 2*(16+1)=34, which is 16 UTF-16 characters of
// "PrinterExtStatus" plus the terminator.
TEST_F(AvailabilityTest, RefreshAsksForTheOneValueAndReleasesTheRequest) {
    Values(0x8, 0, 0x0, 0x01);
    EXPECT_TRUE(IsPrinterAvailable(srm_, kPrinter));
    EXPECT_EQ(g_log.keys, u"PrinterExtStatus");
    EXPECT_EQ(g_log.keys_bytes, 2u * (16 + 1));
    EXPECT_EQ(g_log.released, std::vector<std::uint32_t>{77});
}

// Without an answer RefreshOneValue waits the full kRefreshWaitMs on the scaled clock, still
// releases request 77 and returns kTimedOut. The old 0x01 stays, so the printer is unavailable.
TEST_F(AvailabilityTest, RefreshWithoutAnAnswerKeepsTheOldValue) {
    Values(0x8, 0, 0x0, 0x01);
    g_log.answer = false;
    OVSRM_HANDLE h = nullptr;
    ASSERT_EQ(srm_.OpenManagerExW(kPrinter, 0, OVSRM_MODE_VANTREL, &h), OVSRM_OK);
    const auto start = SystemClock().NowMs();
    EXPECT_EQ(RefreshOneValue(srm_, h, u"PrinterExtStatus"), RefreshOutcome::kTimedOut);
    EXPECT_GE(SystemClock().NowMs() - start, kRefreshWaitMs);
    EXPECT_EQ(g_log.released, std::vector<std::uint32_t>{77});
    srm_.CloseManager(h);
    EXPECT_FALSE(IsPrinterAvailable(srm_, kPrinter));

    // The mutex is free again for everyone else.
    sync::WaitResult other = sync::WaitResult::kFailed;
    // A separate thread takes the polling mutex with no wait. kSignaled shows that RefreshOneValue
    // released it.
    std::thread([&] {
        auto m = sync::NamedMutex::Create(kPollingMutexName);
        other = m.Take(0);
        if (other == sync::WaitResult::kSignaled) m.Release();
    }).join();
    EXPECT_EQ(other, sync::WaitResult::kSignaled);
}

TEST_F(AvailabilityTest, ARefusedRequestCountsAsAnsweredAtOnce) {
    Values(0x8, 0, 0x0, 0x01);
    g_log.result = OVSRM_BUSY_POLLING;
    OVSRM_HANDLE h = nullptr;
    ASSERT_EQ(srm_.OpenManagerExW(kPrinter, 0, OVSRM_MODE_VANTREL, &h), OVSRM_OK);
    // At real speed for this check: the wait that a refused request must not
    // make would last 30 s, beyond any stall of a loaded machine.
    ScopedScaledClock real_speed(1.0);
    const auto start = SystemClock().NowMs();
    // When the entry refuses the request with OVSRM_BUSY_POLLING, the refresh returns kAnswered at
    // once without waiting for the event.
    EXPECT_EQ(RefreshOneValue(srm_, h, u"PrinterExtStatus"), RefreshOutcome::kAnswered);
    EXPECT_LT(SystemClock().NowMs() - start, kRefreshWaitMs) << "it waited for an answer";
    // The refused request got no id, so there is nothing to release.
    EXPECT_TRUE(g_log.released.empty());  // no request to release
    srm_.CloseManager(h);
}

// The synchronisation helper program, holding the polling mutex for us.
class MutexHolder {
  public:
    // Starts tests/sync-helper from OV_TEST_BIN, or from the current folder, with pipes on its
    // stdin and stdout. O_CLOEXEC keeps the other pipe ends out of the child, and dup2 gives the
    // child its copies without that flag.
    MutexHolder() {
        int in[2], out[2];
        // If a pipe fails, pid_ stays -1 and the streams stay null, and Ask then answers "<not
        // running>".
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        ::ov::testproc::SpawnActions actions;
        actions.Dup2(in[0], 0);
        actions.Dup2(out[1], 1);
        const char* bin = std::getenv("OV_TEST_BIN");
        const std::string path = std::string(bin ? bin : ".") + "/tests/sync-helper";
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        if (::ov::testproc::SpawnTied(&pid_, path.c_str(), &actions, argv, environ) != 0) pid_ = -1;
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~MutexHolder() {
        if (to_) std::fclose(to_);  // the helper ends at the end of its input
        // waitpid is retried while a signal interrupts it, so the helper is always reaped.
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (from_) std::fclose(from_);
    }
    // Sends one command line and reads one answer line, without its newline. It gives "<eof>" once
    // the helper's output is closed.
    std::string Ask(const std::string& command) {
        if (pid_ <= 0 || !to_ || !from_) return "<not running>";
        std::fputs((command + "\n").c_str(), to_);
        std::fflush(to_);
        char line[256];
        if (!std::fgets(line, sizeof line, from_)) return "<eof>";
        std::string answer(line);
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }

  private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// The helper holds the polling mutex in another process. RefreshOneValue returns kMutexBusy
// without making a request, so the stored 0x01 stands and nothing is released.
TEST_F(AvailabilityTest, DoesNotWaitWhileAnotherProcessPolls) {
    MutexHolder holder;
    ASSERT_EQ(holder.Ask("mutex OVPSP:PollingMutex"), "0 taken");
    Values(0x8, 0, 0x0, 0x01);
    OVSRM_HANDLE h = nullptr;
    ASSERT_EQ(srm_.OpenManagerExW(kPrinter, 0, OVSRM_MODE_VANTREL, &h), OVSRM_OK);
    EXPECT_EQ(RefreshOneValue(srm_, h, u"PrinterExtStatus"), RefreshOutcome::kMutexBusy);
    srm_.CloseManager(h);
    // The stored value stands, and nothing was asked of the status manager.
    EXPECT_FALSE(IsPrinterAvailable(srm_, kPrinter));
    EXPECT_EQ(g_log.requests, 0);
    EXPECT_TRUE(g_log.released.empty());
}

}  // namespace
}  // namespace ov::shell
