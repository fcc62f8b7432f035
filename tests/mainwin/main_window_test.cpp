/*
 * Drives MainWindow through scripted modal steps. The tests check its title, tabs and start page,
 * a forwarded start request, the exit question, the refusals while a test runs, and how status
 * changes and hidden entries reach the hosted page. Each test builds StartValues, loads the main
 * dialog template for the UI language and runs the window while steps act on the live dialog. Each
 * run ends either by answering the exit question with OK or by setting the context's closing flag
 * before Close.
 */
#include "tool/shell/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/ui/testing/harness.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {
namespace {

using ui::testing::DialogDriver;
using ui::testing::Step;

class MainWindowTest : public ::testing::Test {
  protected:
    ui::testing::UiTestScope scope;

    // Runs the window modally while the steps act on it; result keeps -1 unless Run returns a
    // value inside that run.
    ui::INT_PTR RunWith(MainWindow& window, std::vector<Step> steps) {
        auto tmpl = LoadDialogTemplate(UiLanguage(), kMainWindowDialogId);
        EXPECT_TRUE(tmpl.has_value());
        ui::INT_PTR result = -1;
        ui::testing::WithModalSteps(std::move(steps), [&] { result = window.Run(*tmpl); });
        return result;
    }
    // -1 for the tab or page requests nothing; with no request the window selects tab 0, as the
    // blocking test shows.
    static StartValues Start(int tab = -1, int page = -1) {
        StartValues s;
        s.printer_name = u"Office Color";
        s.address = u"192.0.2.7";
        s.port_kind = link::PortKind::Network;
        s.initial_tab = tab;
        s.initial_page = page;
        return s;
    }
};

TEST_F(MainWindowTest, ShowsTabsTitleAndTheRequestedPage) {
    // Tab 2 is opened straight on page 125 rather than on the tab's first page.
    MainWindow window(Start(2, 125), UiLanguage());
    RunWith(window, {[&](DialogDriver& d) {
                EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Office Color - 192.0.2.7");
                EXPECT_EQ(d.Tabs(kTabControlId),
                          (std::vector<std::u16string>{u"Printer Settings Report",
                                                       u"Printer Maintenance", u"Diagnosis"}));
                EXPECT_EQ(d.TabSelection(kTabControlId), 2);
                EXPECT_EQ(window.host().current_page_id(), 125);
                // A forwarded request for tab 0 switches to its first page.
                window.ApplyForwardedStart(0, 0);
                EXPECT_EQ(d.TabSelection(kTabControlId), 0);
                // 103 is the first page of tab 0, so page 0 stands for the first page.
                EXPECT_EQ(window.host().current_page_id(), 103);
                EXPECT_TRUE(d.SelectTab(kTabControlId, 1));
                // The network port gives the maintenance tab eleven rows, Network Settings
                // included.
                EXPECT_EQ(window.host().rows().size(), 11u);
                // Queues OK for the exit question that Close raises.
                ui::testing::AnswerNextBoxes({ui::IDOK});
                d.Close();
            }});
}

TEST_F(MainWindowTest, RunningTestBlocksTabChangesAndClosing) {
    MainWindow window(Start(), UiLanguage());
    RunWith(
        window, {[&](DialogDriver& d) {
            window.context().test_running = true;
            // The tab change is refused, and the selection stays on tab 0.
            EXPECT_FALSE(d.SelectTab(kTabControlId, 1));
            EXPECT_EQ(d.TabSelection(kTabControlId), 0);
            d.Close();
            // Close only showed a message; the dialog is still alive.
            EXPECT_TRUE(ui::IsWindow(d.hwnd()));
            auto boxes = ui::testing::Boxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, u"The operation is not possible while the test is running.");
            EXPECT_EQ(boxes[1].text, u"The Vantrel cannot be closed while the test is running.");
            // The closing flag (a lost printer) ends it even during a test.
            window.context().closing = true;
            d.Close();
        }});
    // Closing with the flag set asks no exit question, so the count stays at two.
    EXPECT_EQ(ui::testing::Boxes().size(), 2u);
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
    MainWindow window(Start(), UiLanguage());
    RunWith(window, {[&](DialogDriver& d) {
                ui::testing::AnswerNextBoxes({ui::IDCANCEL});
                d.Close();
                // Cancel leaves the flag unset and the window open for the second try.
                EXPECT_FALSE(window.context().closing.load());
                ui::testing::AnswerNextBoxes({ui::IDOK});
                d.Close();
            }});
    auto boxes = ui::testing::Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to exit Vantrel?");
    EXPECT_EQ(boxes[0].caption, u"Vantrel");
    EXPECT_TRUE(window.context().closing.load());
}

}  // namespace
}  // namespace ov::shell

namespace ov::shell {
namespace {

// A record that says the cover is open, then paper jam.
class ScriptedReader : public StatusValueReader {
  public:
    // Third CurrentStatus word: 0x8000 is what the cover-open line is expected from, and 0x10000
    // gives the paper jam later.
    std::uint32_t word3 = 0x8000;
    std::optional<std::uint32_t> Read(std::u16string_view name,
                                      std::span<std::uint8_t> buffer) override {
        // Every value is zero-filled. Only PrinterExtStatus gets its first byte set, and
        // CurrentStatus gets word3 at bytes 8 to 11, its third 32-bit word. Each read reports the
        // whole buffer as filled.
        std::fill(buffer.begin(), buffer.end(), 0);
        if (name == u"PrinterExtStatus") buffer[0] = 7;
        if (name == u"CurrentStatus") std::memcpy(buffer.data() + 8, &word3, 4);
        return static_cast<std::uint32_t>(buffer.size());
    }
    bool connected() const override { return true; }
    std::optional<bool> QueueWorksOffline() override { return false; }
};

TEST(MainWindowStatus, StatusChangesReachTheStatusLine) {
    ui::testing::UiTestScope scope;
    StartValues start;
    start.printer_name = u"Lab";
    MainWindow window(start, UiLanguage());
    auto reader = std::make_unique<ScriptedReader>();
    auto* script = reader.get();
    window.SetStatusReader(std::move(reader));
    auto tmpl = LoadDialogTemplate(UiLanguage(), kMainWindowDialogId);
    ui::testing::WithModalSteps(
        {[&](DialogDriver& d) {
            // The status line belongs to the hosted page's window, not to the main dialog.
            DialogDriver host(window.host().hwnd());
            EXPECT_EQ(host.Text(kStatusLineId), u"Printer Status: Cover is Open");
            script->word3 = 0x10000;
            // The posted message makes the window read the values again, and Pump delivers it.
            ui::PostMessage(d.hwnd(), ui::VLM_STATUS_CHANGED);
            d.Pump();
            EXPECT_EQ(host.Text(kStatusLineId), u"Printer Status: Paper Jam");
            // A page hides an entry through the main window.
            ui::PostMessage(d.hwnd(), ui::VLM_HIDE_PAGE_ENTRY, kTcpIpSettingsText);
            d.Pump();
            // The hide request is relayed to the page host and takes one row off the list it
            // shows.
            EXPECT_EQ(window.host().rows().size(), 3u);
            // Set so that Close ends the run without the exit question.
            window.context().closing = true;
            d.Close();
        }},
        [&] { window.Run(*tmpl); });
}

}  // namespace
}  // namespace ov::shell
