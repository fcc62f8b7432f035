// The Printer Status Window end to end: a simulated printer, the status
// service watching it, the status manager library loaded by name, and the
// status window library driven through its exports, here in the test as a
// host drives it, or by vigilor-host.
//
// The clock runs a hundred times faster than real time for this process and
// the programs it starts, so a poll interval of 100 s of system time is one
// second of real time.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/ovsw_api.h"
#include "tests/outside/srm/support/srm_env.h"

namespace ov::sw::e2e {

namespace ids = res::statuswnd;

namespace {

using srm::testing::Child;
using srm::testing::Env;
using srm::testing::Eventually;
using srm::testing::ServiceArgs;
using srm::testing::SimPrinter;

// The service's poll interval in system milliseconds.
constexpr std::uint32_t kPollMs = 100'000;

constexpr char kQueue[] = "Office";
constexpr char16_t kReady[] = u"Ready to print";
// Status index 14 (paper jam) for a jam at Tray 1: its message and error code.
constexpr char16_t kJamAtTray1[] = u"Paper Jam has occurred at the Tray 1\n071-100";

std::filesystem::path BuildDir() {
    return std::getenv("OV_TEST_BIN");
}

ServiceArgs PollEvery(std::uint32_t ms) {
    ServiceArgs args;
    args.interval_ms = ms;
    return args;
}

// A control of one of the window's pages (pages are dialogs under the base
// dialog of the main window).
ui::HWND Control(ui::HWND main, int page, int id) {
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return ui::GetDlgItem(p, id);
    return 0;
}

// The status window library as a host holds it: loaded by its file, its
// exports bound by name.
class StatusWindowLibrary {
  public:
    StatusWindowLibrary() {
        module_ = dlopen((BuildDir() / "lib" / "libovsw27z.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module_) return;
        initialize = reinterpret_cast<PFN_InitializeStatusWindowEx>(
            dlsym(module_, "InitializeStatusWindowEx"));
        display = reinterpret_cast<PFN_DisplayStatusWindow>(dlsym(module_, "DisplayStatusWindow"));
        destroy = reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(module_, "DestroyStatusWindow"));
    }
    ~StatusWindowLibrary() {
        if (module_) dlclose(module_);
    }
    bool ok() const { return initialize && display && destroy; }

    PFN_InitializeStatusWindowEx initialize = nullptr;
    PFN_DisplayStatusWindow display = nullptr;
    PFN_DestroyStatusWindow destroy = nullptr;

  private:
    void* module_ = nullptr;
};

class StatusWindowEndToEndTest : public ::testing::Test {
  protected:
    // Makes the queue's window as a host makes it; the library's result.
    static int Initialize(const StatusWindowLibrary& lib, ui::HWND* main) {
        static int host_value = 1;
        ui::HWND pair[2] = {0, 0};
        const ui::AccelTable* accelerators = nullptr;
        std::uint32_t error = 0;
        return lib.initialize(kQueue, 0, &host_value, main, pair, &accelerators, &error);
    }
    // Destroys the window and handles what that posted.
    static void Destroy(const StatusWindowLibrary& lib, ui::HWND main) {
        EXPECT_EQ(lib.destroy(main), 0);
        ui::MSG m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
            if (m.message == ui::WM_QUIT) break;
    }

    ScopedScaledClock clock_{0.01};
};

// Runs this thread's messages (the service's news arrive as posted messages)
// until the status text reads `want`; the system milliseconds that took, or
// -1 when it never did.
std::int64_t PumpUntilStatusText(ui::HWND text, std::u16string_view want) {
    const std::uint64_t start = SystemClock().NowMs();
    const bool seen = Eventually([&] {
        ui::PumpPending();
        return ui::GetWindowText(text) == want;
    });
    return seen ? static_cast<std::int64_t>(SystemClock().NowMs() - start) : -1;
}

TEST_F(StatusWindowEndToEndTest, APaperJamShowsWithinOnePollAndClearingItBringsBackReady) {
    // A printer on a USB-style port, watched by the service.
    Env env({SimPrinter(kQueue, {}, true)}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();
    StatusWindowLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();

    ui::HWND main = 0;
    ASSERT_EQ(Initialize(lib, &main), 0);
    const ui::HWND text = Control(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_NE(text, 0u);

    // The service's first look at the printer reaches the window.
    ASSERT_GE(PumpUntilStatusText(text, kReady), 0) << text::ToUtf8(ui::GetWindowText(text));
    ASSERT_EQ(lib.display(main, OVSW_SHOW_REQUESTED), 0);
    ui::PumpPending();
    EXPECT_TRUE(ui::IsWindowVisible(main));

    // The jam is seen at the service's next look and shown as it arrives,
    // without anybody asking for fresh values.
    const auto within =
        static_cast<std::int64_t>(srm::testing::ShownAfterTheNextLookWithin(kPollMs));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"jam", "tray1"}));
    const std::int64_t jam_ms = PumpUntilStatusText(text, kJamAtTray1);
    ASSERT_GE(jam_ms, 0) << text::ToUtf8(ui::GetWindowText(text));
    EXPECT_LT(jam_ms, within);

    ASSERT_TRUE(env.sim().Ctl(kQueue, {"jam", "clear"}));
    const std::int64_t ready_ms = PumpUntilStatusText(text, kReady);
    ASSERT_GE(ready_ms, 0) << text::ToUtf8(ui::GetWindowText(text));
    EXPECT_LT(ready_ms, within);

    Destroy(lib, main);
    EXPECT_FALSE(ui::IsWindow(main));
}

// After an outage the service announces that the status is available again
// before it announces the status itself; the window shows the new status
// all the same.
TEST_F(StatusWindowEndToEndTest, AJamThatHappenedWhileThePrinterWasSilentIsShownWhenItAnswers) {
    Env env({SimPrinter(kQueue, {}, true)}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();
    StatusWindowLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    ui::HWND main = 0;
    ASSERT_EQ(Initialize(lib, &main), 0);
    const ui::HWND text = Control(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_GE(PumpUntilStatusText(text, kReady), 0) << text::ToUtf8(ui::GetWindowText(text));

    ASSERT_TRUE(env.sim().Ctl(kQueue, {"fault", "silent"}));
    ASSERT_TRUE(Eventually([&] {
        ui::PumpPending();
        return ui::GetWindowText(text) != kReady;
    })) << "the outage never reached the window";
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"jam", "tray1"}));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"fault", "none"}));
    EXPECT_GE(PumpUntilStatusText(text, kJamAtTray1), 0) << text::ToUtf8(ui::GetWindowText(text));

    Destroy(lib, main);
}

// The window calls the status manager only when it is told something; after
// the service was restarted it is told again without anybody's help.
TEST_F(StatusWindowEndToEndTest, AfterTheServiceRestartsTheWindowFollowsThePrinterAgain) {
    Env env({SimPrinter(kQueue, {}, true)}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();
    StatusWindowLibrary lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    ui::HWND main = 0;
    ASSERT_EQ(Initialize(lib, &main), 0);
    const ui::HWND text = Control(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_GE(PumpUntilStatusText(text, kReady), 0) << text::ToUtf8(ui::GetWindowText(text));

    env.StopService();
    ASSERT_TRUE(env.RestartService(PollEvery(kPollMs)));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"jam", "tray1"}));
    EXPECT_GE(PumpUntilStatusText(text, kJamAtTray1), 0) << text::ToUtf8(ui::GetWindowText(text));

    Destroy(lib, main);
}

// vigilor-host with the real status chain: it makes a window for the queue
// of the supported model and shows it when a second invocation asks, once
// the service has told the window that the printer's status is available.
TEST_F(StatusWindowEndToEndTest, VigilorHostShowsTheWindowOfAWatchedPrinterOnRequest) {
    Env env({SimPrinter(kQueue, {}, true)}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();
    const auto program = BuildDir() / "bin" / "vigilor-host";
    Child host(program, {});
    ASSERT_TRUE(host.started());
    // Asked before its window is there, a second invocation would find no
    // running host and become the host itself.
    ASSERT_TRUE(Eventually([&] {
        bool found = false;
        ui::EnumWindows(
            [&](ui::HWND h, ui::LPARAM) {
                found = ui::GetWindowProcessId(h) == static_cast<std::uint32_t>(host.pid()) &&
                        ui::GetClassName(h) == vigilor::kHostWindowClass;
                return !found;
            },
            0);
        return found;
    }));

    const auto run = [&](std::vector<std::string> args) { return Child(program, args).Wait(); };
    EXPECT_TRUE(Eventually([&] { return run({"--show", kQueue}) == 0; }));
    EXPECT_EQ(run({"--show", "Elsewhere"}), 3);

    host.Signal(SIGTERM);
    EXPECT_EQ(host.Wait(), 0);
}

}  // namespace
}  // namespace ov::sw::e2e
