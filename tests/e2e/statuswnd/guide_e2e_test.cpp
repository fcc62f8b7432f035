// "Show Me How" end to end: the printer's error reaches the window through
// the service, and the button hands the user's guide's page for that error to
// the desktop's opener, here a recording stand-in found first on the PATH. An
// opener that finds no browser and ends with a failure is told to the user;
// a guide that is gone gives the "not installed" dialog, once.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"
#include "tests/platform/scoped_env.h"

namespace ov::sw::e2e {
namespace {

namespace fs = std::filesystem;
namespace ids = res::statuswnd;

// The clock runs ten times faster than real time here: the desktop's opener
// is watched for a failure for 10 s of system time, which leaves a slow
// machine a second of real time to start it.
constexpr double kRealMsPerMs = 0.1;
constexpr std::uint32_t kPollMs = 10'000;
constexpr char16_t kFrontCoverOpen[] = u"Front Cover is open\n077-300";

class GuideEndToEndTest : public StatusWindowE2eTest {
  protected:
    GuideEndToEndTest() : StatusWindowE2eTest(kRealMsPerMs) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(kPollMs));
        const fs::path dir = env().root() / "opener";
        fs::create_directories(dir);
        OpenerEndsWith(0);
        const char* old = std::getenv("PATH");
        path_ = std::make_unique<ov::testing::ScopedEnv>(
            "PATH", dir.string() + (old ? std::string(":") + old : std::string()));
        ui::msgbox::ClearRecords();

        window_ = Initialize();
        ASSERT_EQ(window_.result, 0);
        ASSERT_GE(PumpUntilStatusText(window_.main, kReady), 0);
        ASSERT_EQ(lib().display(window_.main, OVSW_SHOW_REQUESTED), 0);
        ASSERT_TRUE(env().sim().Ctl(kQueue, {"cover", "front", "open"}));
        ASSERT_GE(PumpUntilStatusText(window_.main, kFrontCoverOpen), 0);
    }
    void TearDown() override {
        ui::SetThreadIdleHook({});
        if (window_.main && ui::IsWindow(window_.main)) Destroy(window_.main);
    }

    fs::path record() { return env().root() / "opener" / "opened"; }
    // The desktop's opener: records each document it is handed, one a line,
    // and ends with `code`.
    void OpenerEndsWith(int code) {
        const fs::path script = env().root() / "opener" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>" << record() << "\nexit "
                              << code << '\n';
        ::chmod(script.c_str(), 0700);
    }
    // The documents handed to the opener, in order.
    std::vector<std::string> Opened() {
        std::vector<std::string> lines;
        std::ifstream in(record());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    fs::path Guide() { return env().root() / "data" / "guide" / "UG7730.CHM"; }
    ui::HWND ShowMeHow() {
        return PageControl(window_.main, ids::dlg::kRecoveryPage, ids::ctl::kShowMeHow);
    }

    HostedWindow window_;

  private:
    std::unique_ptr<ov::testing::ScopedEnv> path_;
};

// The top-level window of this thread made from template `id`, while shown.
ui::HWND ShownDialog(int id) {
    ui::HWND found = 0;
    ui::EnumWindows(
        [&](ui::HWND h, ui::LPARAM) {
            if (ui::GetDialogTemplateId(h) == id && ui::IsWindowVisible(h)) found = h;
            return found == 0;
        },
        0);
    return found;
}

TEST_F(GuideEndToEndTest, ShowMeHowOpensTheGuidesPageForTheError) {
    const ui::HWND button = ShowMeHow();
    ASSERT_TRUE(ui::IsWindowVisible(button));
    ASSERT_TRUE(ui::input::Click(button));
    ASSERT_TRUE(PumpUntil([&] { return !Opened().empty(); })) << "nothing was opened";
    EXPECT_EQ(Opened(), std::vector<std::string>{(Guide() / "ug_ab.htm").string()});
    ASSERT_TRUE(fs::exists(Guide() / "ug_ab.htm"));
    EXPECT_TRUE(ui::msgbox::Records().empty());
}

// The opener started but found nothing to show the page with: it says so
// only by its exit status, after the click returned.
TEST_F(GuideEndToEndTest, AnOpenerThatFindsNoBrowserIsToldToTheUser) {
    OpenerEndsWith(3);
    ASSERT_TRUE(ui::input::Click(ShowMeHow()));
    ASSERT_TRUE(PumpUntil([&] { return !ui::msgbox::Records().empty(); }))
        << "the failure was never told";
    const auto boxes = ui::msgbox::Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with(u"The User's Guide could not be opened:"));
    EXPECT_NE(boxes[0].text.find(Guide().u16string()), std::u16string::npos);
    EXPECT_EQ(Opened().size(), 1u);
}

// The guide was removed after the window found it: the "not installed"
// dialog, and a second request while it is up brings the same dialog to the
// front instead of opening another.
TEST_F(GuideEndToEndTest, AGuideThatIsGoneGivesTheNotInstalledDialogOnce) {
    fs::remove_all(Guide());
    int shown = 0;
    int dialogs_after_second_request = 0;
    std::u16string text;
    ui::SetThreadIdleHook([&] {
        const ui::HWND dialog = ShownDialog(ids::dlg::kGuideMissingDialog);
        if (!dialog) return false;
        ++shown;
        text = ui::GetDlgItemText(dialog, ids::ctl::kGuideMissingText);
        ui::SendMessage(window_.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kShowMeHow, 0));
        ui::EnumWindows(
            [&](ui::HWND h, ui::LPARAM) {
                if (ui::GetDialogTemplateId(h) == ids::dlg::kGuideMissingDialog)
                    ++dialogs_after_second_request;
                return true;
            },
            0);
        ui::SendMessage(dialog, ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0));
        return true;
    });
    ASSERT_TRUE(ui::input::Click(ShowMeHow()));
    ui::SetThreadIdleHook({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialogs_after_second_request, 1);
    EXPECT_TRUE(text.starts_with(u"The User's Guide is not installed.")) << text.size();
    EXPECT_FALSE(ShownDialog(ids::dlg::kGuideMissingDialog));
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(ui::IsWindowVisible(window_.main));
}

}  // namespace
}  // namespace ov::sw::e2e
