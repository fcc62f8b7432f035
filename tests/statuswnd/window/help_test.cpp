// Help and the user's guide as the window opens them: the guide's page for
// the printer's error through the desktop, the "not installed" dialog when
// the guide went away (and a window destroyed while it is up), and a help
// that cannot be opened telling the user.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sys/shell.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "tests/statuswnd/window/library_fixture.h"

namespace ov::sw::testing {
namespace {

namespace ids = res::statuswnd;
using status::ValueId;

// The top-level windows of this thread made from template `id`.
ui::HWND DialogOf(int id) {
    ui::HWND found = 0;
    ui::EnumWindows(
        [&](ui::HWND h, ui::LPARAM) {
            if (ui::GetDialogTemplateId(h) == id && ui::IsWindowVisible(h)) found = h;
            return found == 0;
        },
        0);
    return found;
}

class HelpTest : public StatusWindowLibraryTest {
  protected:
    void SetUp() override {
        StatusWindowLibraryTest::SetUp();
        sys::SetDefaultShell(shell_);
        ServeReadyPrinter();
        std::filesystem::create_directories(guide_);
        const std::u16string model_key =
            std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver;
        ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE, model_key, u"PrinterModel",
                                   u"Orvo 7730cx"),
                  reg::ERROR_SUCCESS);
        ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE,
                                   u"Software\\Orvo\\Users Guide\\Orvo 7730cx", u"GUIDEPATH",
                                   guide_.u16string()),
                  reg::ERROR_SUCCESS);
    }
    void TearDown() override {
        ui::SetThreadIdleHook({});
        sys::SetDefaultShell(nullptr);
        std::filesystem::remove_all(guide_.parent_path());
        StatusWindowLibraryTest::TearDown();
    }
    void Command(ui::HWND main, int id) {
        ui::SendMessage(main, ui::WM_COMMAND, ui::MAKEWPARAM(id, 0));
    }

    std::filesystem::path guide_ = std::filesystem::temp_directory_path() /
                                   ("ovsw-guide-" + std::to_string(::getpid())) / "ug.CHM";
    std::shared_ptr<sys::RecordingShell> shell_ = std::make_shared<sys::RecordingShell>();
};

TEST_F(HelpTest, ShowMeHowOpensTheGuideAtThePageOfTheError) {
    Serve(ValueId::ErrHWError, U32((77u << 16) | 300u));
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    Command(h.main, ids::ctl::kShowMeHow);
    Command(h.main, ids::ctl::kUsersGuide);
    const auto calls = shell_->HelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, guide_);
    EXPECT_EQ(calls[0].page, u"ug_ab.htm");
    EXPECT_EQ(calls[1].page, u"ug_bfbegin.htm");
    Destroy(h.main);
}

TEST_F(HelpTest, AGuideRemovedAfterStartShowsTheNotInstalledDialog) {
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    std::filesystem::remove_all(guide_);
    int seen = 0;
    ui::SetThreadIdleHook([&] {
        const ui::HWND dialog = DialogOf(ids::dlg::kGuideMissingDialog);
        if (!dialog) return false;
        ++seen;
        ui::SendMessage(dialog, ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0));
        return true;
    });
    Command(h.main, ids::ctl::kShowMeHow);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(shell_->HelpCalls().empty());
    Destroy(h.main);
}

TEST_F(HelpTest, TheWindowDestroyedWhileTheDialogIsUpIsLeftAlone) {
    const StatusWindowHandles h = Initialize();
    std::filesystem::remove_all(guide_);
    bool destroyed = false;
    ui::SetThreadIdleHook([&] {
        if (destroyed || !DialogOf(ids::dlg::kGuideMissingDialog)) return false;
        destroyed = true;
        EXPECT_EQ(destroy_(h.main), 0);
        return true;
    });
    Command(h.main, ids::ctl::kShowMeHow);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ui::IsWindow(h.main));
    // The end of the window asked this thread's loop to end: the request is
    // still there after the dialog's loop.
    bool quit = false;
    ui::MSG m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        quit = quit || m.message == ui::WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(HelpTest, HelpThatCannotBeOpenedTellsTheUser) {
    const StatusWindowHandles h = Initialize();
    shell_->SetFailure(2);
    ui::msgbox::ClearRecords();
    ui::SendMessage(h.main, VLM_STATUS_WINDOW_HELP);
    const auto boxes = ui::msgbox::Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with(u"The help could not be opened:"));
    Destroy(h.main);
}

// The desktop's opener finds no browser and ends with a failure after the
// help or guide was handed over: the user is told, once, on the window's
// thread. An opener that ends well says nothing; one that fails after the
// window is gone tells nobody.
TEST_F(HelpTest, AnOpenerThatFailsAfterItStartedTellsTheUser) {
    const std::filesystem::path help = guide_.parent_path() / "help";
    std::filesystem::create_directories(help / "OVSW27E.CHM");
    ASSERT_EQ(reg::WriteString(*registry_, reg::HKEY_LOCAL_MACHINE,
                               std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver,
                               u"HELPPATH", help.u16string() + u"/"),
              reg::ERROR_SUCCESS);
    struct Case {
        const char* name;
        bool guide;
        int exit_code;
        bool destroy_first;
        const char16_t* told;  // the start of the message, or null for none
    };
    const Case cases[] = {
        {"help, no browser", false, 3, false, u"The help could not be opened:"},
        {"guide, no browser", true, 4, false, u"The User's Guide could not be opened:"},
        {"guide shown", true, 0, false, nullptr},
        {"window gone first", true, 3, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = shell_->HelpCalls().size();
        const StatusWindowHandles h = Initialize();
        ASSERT_EQ(h.result, 0);
        ui::msgbox::ClearRecords();
        if (c.guide)
            Command(h.main, ids::ctl::kShowMeHow);
        else
            ui::SendMessage(h.main, VLM_STATUS_WINDOW_HELP);
        const auto calls = shell_->HelpCalls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_TRUE(ui::msgbox::Records().empty()) << "told before the opener ended";
        if (c.destroy_first) Destroy(h.main);
        calls.back().opener.FinishFake(c.exit_code);
        if (c.told) {
            ASSERT_TRUE(PumpUntil([] { return !ui::msgbox::Records().empty(); }));
            const auto boxes = ui::msgbox::Records();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.starts_with(c.told));
            EXPECT_NE(boxes[0].text.find(c.guide ? guide_.u16string() : u"OVSW27E.CHM"),
                      std::u16string::npos);
        }
        // The window's end stops the watch: nothing is posted after it.
        if (!c.destroy_first) Destroy(h.main);
        Pump();
        EXPECT_EQ(ui::msgbox::Records().size(), c.told ? 1u : 0u);
    }
}

}  // namespace
}  // namespace ov::sw::testing
