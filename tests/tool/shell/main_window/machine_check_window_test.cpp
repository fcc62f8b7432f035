// A machine check running under the main window: the tabs and a command line
// forwarded by another Vantrel leave the page alone while it runs, and once a
// printer that stopped reporting has been given up the page may go again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock/clock.h"
#include "platform/sync/atoms.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/main_window/main_window_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/main_window.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using ui::testing::DialogDriver;

bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (ui::PumpPending() == 0) SystemClock().SleepMs(10);
    }
    return true;
}

void Forward(ui::HWND window, int tab, int page) {
    auto& atoms = sync::SystemAtoms();
    const std::string line = "/G:Model /T:" + std::to_string(tab) + " /D:" + std::to_string(page);
    const auto atom = atoms.GlobalAddAtomW(std::u16string(line.begin(), line.end()));
    ui::SendMessage(window, vantrel::VLM_FORWARD_COMMAND_LINE, atom, 0);
    atoms.GlobalDeleteAtom(atom);
}

std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> texts;
    for (const auto& b : ui::testing::Boxes())
        texts.push_back(b.text);
    ui::testing::ClearBoxes();
    return texts;
}

class MachineCheckWindowTest : public testing::MainWindowFixture {};

TEST_F(MachineCheckWindowTest, ForwardedCommandLineLeavesARunningCheckAlone) {
    // The printer knows itself, starts the check and then never reports.
    fake.SetResponder([](const std::u16string& request) -> std::vector<std::string> {
        if (request.find(u"@PJL INFO IWADEVICE\r\n") != std::u16string::npos)
            return {"@PJL INFO IWADEVICE\r\nSERVICETAG=SIM7K42\r\n\r\n\f"};
        if (request.find(u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n") != std::u16string::npos)
            return {"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n0\r\n\r\n\f"};
        return {};
    });
    VantrelServices app_services;
    app_services.spooler = &spooler;
    app_services.resolver = &resolver;
    VantrelApp app(app_services);
    MainWindowServices services = Services();
    services.app = &app;
    MainWindow window(Start(2, ids::dlg::kMachineCheckPage), UiLanguage(), services,
                      [](const link::LinkServices& s) -> PageFactory {
                          return [s](int id) { return pages::MakeVantrelPage(id, s); };
                      });
    const std::u16string test_running = UiLanguage().LoadString(ids::str::kTestRunning);
    const std::u16string exit_question =
        text::Format(UiLanguage().LoadString(ids::str::kExitQuestion),
                     {UiLanguage().LoadString(ids::str::kVantrelCaption)});
    const std::u16string failed = UiLanguage().LoadString(ids::str::kSendFailed);
    RunWith(window,
            {// The page's device read runs behind the progress dialog.
             [&](DialogDriver& progress) {
                 EXPECT_EQ(ui::GetDialogTemplateId(progress.hwnd()), ids::dlg::kProgressDialog);
                 // Once the reply is taken the dialog ends when its loop runs again.
                 ASSERT_TRUE(PumpUntil([&] { return window.context().service_tag == u"SIM7K42"; }));
             },
             [&](DialogDriver& d) {
                 const ui::HWND page = window.host().current_page_window();
                 ASSERT_NE(page, ui::HWND{0});
                 DialogDriver p(page);
                 ASSERT_TRUE(PumpUntil([&] { return p.Enabled(ids::ctl::kMachineCheckStart); }));
                 ui::testing::ClearBoxes();
                 ASSERT_TRUE(p.Click(ids::ctl::kMachineCheckStart));
                 ASSERT_TRUE(window.context().test_running.load());

                 Forward(d.hwnd(), 0, 0);
                 EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{test_running});
                 EXPECT_EQ(window.host().current_page_window(), page);
                 EXPECT_TRUE(ui::IsWindow(page));
                 EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 2);
                 EXPECT_FALSE(p.Enabled(ids::ctl::kMachineCheckStart));

                 // The printer stays silent: the check is given up and the tabs are free.
                 ASSERT_TRUE(PumpUntil([&] { return !window.context().test_running.load(); }));
                 EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{failed});
                 EXPECT_TRUE(p.Enabled(ids::ctl::kMachineCheckStart));
                 EXPECT_EQ(p.Text(ids::ctl::kMachineCheckResult), u"");
                 // Closing asks the usual question again, not the test's refusal.
                 ui::testing::AnswerNextBoxes({ui::IDOK});
                 d.Close();
                 EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{exit_question});
             }});
}

}  // namespace
}  // namespace ov::shell
