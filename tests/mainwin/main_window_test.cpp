#include "tool/shell/main_window.h"

#include <gtest/gtest.h>

#include "tests/ui/testing/harness.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {
namespace {

using ui::testing::DialogDriver;
using ui::testing::Step;

class MainWindowTest : public ::testing::Test {
  protected:
    ui::testing::UiTestScope scope;

    ui::INT_PTR RunWith(MainWindow& window, std::vector<Step> steps) {
        auto tmpl = LoadDialogTemplate(UiLanguage(), kMainWindowDialogId);
        EXPECT_TRUE(tmpl.has_value());
        ui::INT_PTR result = -1;
        ui::testing::WithModalSteps(std::move(steps), [&] { result = window.Run(*tmpl); });
        return result;
    }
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
                EXPECT_EQ(window.host().current_page_id(), 103);
                EXPECT_TRUE(d.SelectTab(kTabControlId, 1));
                EXPECT_EQ(window.host().rows().size(), 11u);
                ui::testing::AnswerNextBoxes({ui::IDOK});
                d.Close();
            }});
}

TEST_F(MainWindowTest, RunningTestBlocksTabChangesAndClosing) {
    MainWindow window(Start(), UiLanguage());
    RunWith(
        window, {[&](DialogDriver& d) {
            window.context().test_running = true;
            EXPECT_FALSE(d.SelectTab(kTabControlId, 1));
            EXPECT_EQ(d.TabSelection(kTabControlId), 0);
            d.Close();
            EXPECT_TRUE(ui::IsWindow(d.hwnd()));
            auto boxes = ui::testing::Boxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, u"The operation is not possible while the test is running.");
            EXPECT_EQ(boxes[1].text, u"The Vantrel cannot be closed while the test is running.");
            // The closing flag (a lost printer) ends it even during a test.
            window.context().closing = true;
            d.Close();
        }});
    EXPECT_EQ(ui::testing::Boxes().size(), 2u);
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
    MainWindow window(Start(), UiLanguage());
    RunWith(window, {[&](DialogDriver& d) {
                ui::testing::AnswerNextBoxes({ui::IDCANCEL});
                d.Close();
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
