// Another Vantrel started for the same printer while a Machine Check runs:
// its command line is refused as a tab click would be, and the check goes on
// in the same page window until the printer reports its end. The printer is
// held between its reports, so the request arrives while the check is known
// to be in the middle, however fast or slow the machine is.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/sync/atoms.h"
#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/main_window/main_window_fixture.h"
#include "tool/base/messages.h"
#include "tool/diag/machine_check_page.h"
#include "tool/link/pjl_message.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/main_window.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;

constexpr char16_t kMainMotor[] = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";

std::string Block(std::string_view header, std::string_view body) {
    return std::string(header) + std::string(body) + "\r\n\f";
}

// The printer: the panel is not locked, the device answers with its service
// tag, and the Main Motor check is accepted as running ("0"); its progress
// reports are queued by the test.
std::vector<std::string> Respond(const std::u16string& framed) {
    std::u16string_view text = framed;
    if (text.starts_with(link::kUel)) text.remove_prefix(link::kUel.size());
    if (text.ends_with(link::kUel)) text.remove_suffix(link::kUel.size());
    std::string reply;
    while (!text.empty()) {
        const std::size_t end = text.find(u"\r\n");
        const std::size_t n = end == std::u16string_view::npos ? text.size() : end + 2;
        const std::u16string line(text.substr(0, n));
        text.remove_prefix(n);
        const std::string ansi = text::ToAnsi(line);
        if (text::EqualsIgnoreAsciiCase(line, u"@PJL DINQUIRE IWAPANELLOCK\r\n"))
            reply += Block(ansi, "OFF");
        else if (text::EqualsIgnoreAsciiCase(line, u"@PJL INFO IWADEVICE\r\n"))
            reply += Block(ansi, "SERVICETAG=SIM7K42\r\n");
        else if (line == kMainMotor)
            reply += Block(ansi, "0");
    }
    if (reply.empty()) return {};
    return {reply};
}

// Another Vantrel started for the same printer hands over its command line.
void Forward(ui::HWND window, int tab, int page) {
    auto& atoms = sync::SystemAtoms();
    const std::string line = "/G:Model /T:" + std::to_string(tab) + " /D:" + std::to_string(page);
    const auto atom = atoms.GlobalAddAtomW(std::u16string(line.begin(), line.end()));
    ui::SendMessage(window, vantrel::VLM_FORWARD_COMMAND_LINE, atom, 0);
    atoms.GlobalDeleteAtom(atom);
}

std::vector<std::u16string> TakeBoxes() {
    std::vector<std::u16string> texts;
    for (const auto& b : ui::testing::Boxes())
        texts.push_back(b.text);
    ui::testing::ClearBoxes();
    return texts;
}

class ForwardedCheckTest : public testing::MainWindowFixture {};

TEST_F(ForwardedCheckTest, ForwardedCommandLineLeavesARunningCheckToFinish) {
    fake.SetResponder(Respond);
    diag::MachineCheckPage* check = nullptr;
    VantrelServices app_services;
    app_services.spooler = &spooler;
    app_services.resolver = &resolver;
    VantrelApp app(app_services);
    MainWindowServices services = Services();
    services.app = &app;
    MainWindow window(Start(2, ids::dlg::kMachineCheckPage), UiLanguage(), services,
                      [&](const link::LinkServices& link) {
                          return [&, link](int id) -> std::unique_ptr<HostedPage> {
                              auto page = pages::MakeVantrelPage(id, link);
                              if (auto* p = dynamic_cast<diag::MachineCheckPage*>(page.get()))
                                  check = p;
                              return page;
                          };
                      });
    const std::u16string test_running = UiLanguage().LoadString(ids::str::kTestRunning);
    const std::u16string block6 = u"FUNCTION=MAINMTR\r\nDIAGSTATUS=6";
    // The user's part, from the main window's loop whenever it has nothing
    // to do; the progress dialog of the page's first query and the message
    // boxes run their own loops meanwhile. Each phase waits for what the
    // page shows, never for a time; a phase that never comes ends the window.
    int phase = 0;
    bool acting = false;
    ui::HWND shown = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto result = [&] { return DialogDriver(shown).Text(ctl::kMachineCheckResult); };
    auto act = [&]() -> bool {
        const ui::HWND main = window.hwnd();
        if (acting || !main || ui::GetActiveWindow() != main || phase == 4) return false;
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "never got past phase " << phase;
            phase = 4;
            fake.HoldReplies(false);
            window.context().closing = true;
            ui::EndDialog(main, -2);
            return true;
        }
        acting = true;
        DialogDriver d(main);
        DialogDriver page(shown);
        switch (phase) {
            case 0:  // the page has read the printer
                shown = window.host().current_page_window();
                if (!check || !shown || !check->data_acquired() || !ui::IsWindowEnabled(shown))
                    break;
                page = DialogDriver(shown);
                ui::testing::ClearBoxes();
                fake.HoldReplies(true);
                EXPECT_TRUE(page.Click(ctl::kMachineCheckStart));
                phase = 1;
                break;
            case 1:  // the printer has taken the check ("Checking..." is gone)
                if (!window.context().test_running.load() || !result().empty()) break;
                fake.QueueReply(
                    Block("@PJL USTATUS IWADIAG\r\n", "FUNCTION=MAINMTR\r\nDIAGSTATUS=6"));
                phase = 2;
                break;
            case 2:  // ... and reported its first step; it holds the next
                if (result() != block6) break;
                EXPECT_TRUE(window.context().test_running.load());
                Forward(main, 2, ids::dlg::kChartPrintPage);
                EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{test_running});
                EXPECT_EQ(window.host().current_page_id(), ids::dlg::kMachineCheckPage);
                EXPECT_EQ(window.host().current_page_window(), shown);
                EXPECT_TRUE(ui::IsWindow(shown));
                EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 2);
                // The printer finishes.
                fake.QueueReply(
                    Block("@PJL USTATUS IWADIAG\r\n", "FUNCTION=MAINMTR\r\nDIAGSTATUS=1"));
                phase = 3;
                break;
            case 3:  // the check ends in the same window, every report shown
                if (window.context().test_running.load() || !page.Enabled(ctl::kMachineCheckStart))
                    break;
                fake.HoldReplies(false);
                EXPECT_EQ(result(), block6 + u"\r\nFUNCTION=MAINMTR\r\nDIAGSTATUS=1");
                EXPECT_TRUE(TakeBoxes().empty());
                EXPECT_EQ(window.host().current_page_window(), shown);
                // Nothing of the refused request is left: the next one is served.
                Forward(main, 2, ids::dlg::kChartPrintPage);
                EXPECT_TRUE(TakeBoxes().empty());
                EXPECT_EQ(window.host().current_page_id(), ids::dlg::kChartPrintPage);
                phase = 4;
                window.context().closing = true;
                d.Close();
                break;
        }
        acting = false;
        std::this_thread::yield();
        return true;
    };
    ui::SetThreadIdleHook(act);
    auto tmpl = LoadDialogTemplate(UiLanguage(), ids::dlg::kMainWindow);
    ASSERT_TRUE(tmpl.has_value());
    window.Run(*tmpl);
    ui::SetThreadIdleHook({});
    EXPECT_EQ(phase, 4);
    EXPECT_TRUE(window.context().closing.load());
}

}  // namespace
}  // namespace ov::shell
