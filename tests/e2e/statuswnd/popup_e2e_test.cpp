// The automatic pop-up end to end: with the default settings a job of the
// user that waits in a printer with an open cover brings the window up, and
// once the cover is closed and the job printed the window hides itself. A
// window the user closed stays closed until the rules let it come back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/backend.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"

namespace ov::sw::e2e {
namespace {

namespace ids = res::statuswnd;

constexpr std::uint32_t kPollMs = 100'000;

class PopUpEndToEndTest : public StatusWindowE2eTest {
  protected:
    // The status text once it is no longer "Ready to print".
    void WaitUntilNotReady(ui::HWND main) {
        const ui::HWND text = PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
        ASSERT_NE(text, 0u);
        ASSERT_TRUE(PumpUntil([&] { return ui::GetWindowText(text) != kReady; }));
    }
    // The number of jobs in the printer's queue, as the service has it.
    int PrinterJobs() {
        srm::testing::Handle handle(env().srm(), kQueueW);
        std::vector<std::uint8_t> bytes;
        if (handle.Read(u"PrinterQueue", &bytes) != OVSRM_OK || bytes.size() < 4) return -1;
        return static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24));
    }
};

TEST_F(PopUpEndToEndTest, AnOwnJobBehindAnOpenCoverPopsTheWindowUpUntilItPrinted) {
    ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs));
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;

    // The open cover alone (no job) keeps the window hidden.
    ASSERT_GE(PumpUntilStatusText(main, kReady), 0);
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "open"}));
    ASSERT_NO_FATAL_FAILURE(WaitUntilNotReady(main));
    EXPECT_FALSE(ui::IsWindowVisible(main));

    const std::string user = LoginName();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "add", user, "doc"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(main); }))
        << "the window never popped up";

    ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "close"}));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowVisible(main); }))
        << "the window stayed up after the job printed";

    Destroy(main);
}

// Shown minimised on the arrival of an own job ("PopUpCondition" 2): the
// window appears in the task bar and the user's window keeps the keyboard.
TEST_F(PopUpEndToEndTest, AMinimisedPopUpLeavesTheKeyboardWithTheUsersWindow) {
    ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs, {"print_ms = 100000000"}));
    ASSERT_NO_FATAL_FAILURE(SetPopUpSetting(u"PopUpCondition", 2));
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    ASSERT_GE(PumpUntilStatusText(main, kReady), 0);

    ui::WNDCLASS wc;
    wc.name = u"OvswE2eUserWork";
    wc.proc = ui::DefWindowProc;
    ui::RegisterClass(wc);
    const ui::HWND work =
        ui::CreateWindowEx(0, wc.name, u"Letter", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_VISIBLE, 0,
                           0, 300, 200, 0, 0, 0);
    ASSERT_TRUE(work);
    ui::SetFocus(work);

    const std::string user = LoginName();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "add", user, "doc"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(main); }))
        << "the own job's arrival did not pop the window up";
    EXPECT_TRUE(ui::IsIconic(main));
    EXPECT_EQ(ui::GetActiveWindow(), work) << "the minimised pop-up took the keyboard";
    EXPECT_EQ(ui::GetFocus(), work);
    ui::WindowSnapshot shot;
    ASSERT_TRUE(ui::GetWindowSnapshot(main, &shot));
    EXPECT_TRUE(shot.shown_inactive) << "the desktop would activate it";

    ui::DestroyWindow(work);
    Destroy(main);
}

// Shown on the arrival of an own job ("PopUpCondition" 1): closed by the
// user, the window stays closed while own jobs remain, through another job and
// a change of the status; once the user's jobs are gone, the next one that
// reaches the printer brings it back.
TEST_F(PopUpEndToEndTest, AWindowTheUserClosedStaysClosedUntilTheUsersJobsAreGone) {
    // Jobs take long enough to print that they stay in the printer's queue.
    ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs, {"print_ms = 100000000"}));
    ASSERT_NO_FATAL_FAILURE(SetPopUpSetting(u"PopUpCondition", 1));
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    ASSERT_GE(PumpUntilStatusText(main, kReady), 0);
    EXPECT_FALSE(ui::IsWindowVisible(main));

    const std::string user = LoginName();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "add", user, "first"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(main); }))
        << "the own job's arrival did not pop the window up";

    // The user closes it with the close box.
    ASSERT_TRUE(ui::input::CloseBox(main));
    ui::PumpPending();
    ASSERT_FALSE(ui::IsWindowVisible(main));

    // Another own job and an error: the window stays closed.
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "add", user, "second"}));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"jam", "tray1"}));
    ASSERT_GE(PumpUntilStatusText(main, u"Paper Jam has occurred at the Tray 1\n071-100"), 0)
        << text::ToUtf8(
               ui::GetWindowText(PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText)));
    EXPECT_FALSE(ui::IsWindowVisible(main)) << "the window came back after the user closed it";

    // The user's jobs are gone (seen by the service before the next one
    // comes); the next own job brings the window back.
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "clear"}));
    ASSERT_TRUE(PumpUntil([&] { return PrinterJobs() == 0; }));
    EXPECT_FALSE(ui::IsWindowVisible(main));
    ASSERT_TRUE(env().sim().Ctl(kQueue, {"queue", "add", user, "third"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(main); }))
        << "the next own job did not bring the window back";

    Destroy(main);
}

}  // namespace
}  // namespace ov::sw::e2e
