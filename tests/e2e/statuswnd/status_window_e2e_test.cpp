// The Printer Status Window end to end: a simulated printer, the status
// service watching it, the status manager library loaded by name, and the
// status window library driven through its exports, here in the test as a
// host drives it, or by vigilor-host.
//
// The clock runs a hundred times faster than real time for this process and
// the programs it starts, so a poll interval of 100 s of system time is one
// second of real time.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"

namespace ov::sw::e2e {

namespace ids = res::statuswnd;

namespace {

using srm::testing::Child;

// The service's poll interval in system milliseconds.
constexpr std::uint32_t kPollMs = 100'000;

// Status index 14 (paper jam) for a jam at Tray 1: its message and error code.
constexpr char16_t kJamAtTray1[] = u"Paper Jam has occurred at the Tray 1\n071-100";

class StatusWindowEndToEndTest : public StatusWindowE2eTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs)); }
    // The window's status text, for messages.
    static std::string Shown(ui::HWND main) {
        return text::ToUtf8(
            ui::GetWindowText(PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText)));
    }
};

TEST_F(StatusWindowEndToEndTest, APaperJamShowsWithinOnePollAndClearingItBringsBackReady) {
    // A printer on a USB-style port, watched by the service.
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    ASSERT_NE(PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText), 0u);

    // The service's first look at the printer reaches the window.
    ASSERT_GE(PumpUntilStatusText(main, kReady), 0) << Shown(main);
    ASSERT_EQ(lib().display(main, OVSW_SHOW_REQUESTED), 0);
    ui::PumpPending();
    EXPECT_TRUE(ui::IsWindowVisible(main));

    // The jam is seen at the service's next look and shown as it arrives,
    // without anybody asking for fresh values.
    const auto within =
        static_cast<std::int64_t>(srm::testing::ShownAfterTheNextLookWithin(kPollMs));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"jam", "tray1"}));
    const std::int64_t jam_ms = PumpUntilStatusText(main, kJamAtTray1);
    ASSERT_GE(jam_ms, 0) << Shown(main);
    EXPECT_LT(jam_ms, within);

    ASSERT_TRUE(env().sim().Ctl(kQueue, {"jam", "clear"}));
    const std::int64_t ready_ms = PumpUntilStatusText(main, kReady);
    ASSERT_GE(ready_ms, 0) << Shown(main);
    EXPECT_LT(ready_ms, within);

    Destroy(main);
    EXPECT_FALSE(ui::IsWindow(main));
}

// After an outage the service announces that the status is available again
// before it announces the status itself; the window shows the new status
// all the same.
TEST_F(StatusWindowEndToEndTest, AJamThatHappenedWhileThePrinterWasSilentIsShownWhenItAnswers) {
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    const ui::HWND text = PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_GE(PumpUntilStatusText(main, kReady), 0) << Shown(main);

    ASSERT_TRUE(env().sim().Ctl(kQueue, {"fault", "silent"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::GetWindowText(text) != kReady; }))
        << "the outage never reached the window";
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"jam", "tray1"}));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"fault", "none"}));
    EXPECT_GE(PumpUntilStatusText(main, kJamAtTray1), 0) << Shown(main);

    Destroy(main);
}

// The window calls the status manager only when it is told something; after
// the service was restarted it is told again without anybody's help.
TEST_F(StatusWindowEndToEndTest, AfterTheServiceRestartsTheWindowFollowsThePrinterAgain) {
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    ASSERT_GE(PumpUntilStatusText(w.main, kReady), 0) << Shown(w.main);

    env().StopService();
    ASSERT_TRUE(env().RestartService(PollEvery(kPollMs)));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"jam", "tray1"}));
    EXPECT_GE(PumpUntilStatusText(w.main, kJamAtTray1), 0) << Shown(w.main);

    Destroy(w.main);
}

// vigilor-host with the real status chain: it makes a window for the queue
// of the supported model and shows it when a second invocation asks, once
// the service has told the window that the printer's status is available.
TEST_F(StatusWindowEndToEndTest, VigilorHostShowsTheWindowOfAWatchedPrinterOnRequest) {
    const auto program = HostProgram();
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
