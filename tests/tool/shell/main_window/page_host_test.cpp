/*
 * Tests PageHost, which builds a page list, title, status line and printer picture inside a parent
 * dialog and shows one hosted page at a time. Each test creates a host through the fixture's Make
 * and then drives it with a DialogDriver or with messages sent to its window. Which rows the list
 * holds depends on the tab and on the context's port kind. Leaving a page is checked against
 * unsaved changes and a running test, and the harness answers the message boxes that result. The
 * tests change the fixture's context after creating the host and expect later clicks and messages
 * to see the change.
 */
#include "tool/shell/page_host.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/paint.h"
#include "resources/vantrel_ids.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/messages.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using ui::testing::DialogDriver;

// A settings page whose apply button 50 is enabled: it holds unsaved changes.
class DirtyPage : public HostedPage {
  public:
    // Builds a child dialog with an enabled control 50 titled Apply. The dialog procedure returns
    // 0 for every message, so the page never handles anything itself.
    ui::HWND CreatePageWindow(ui::HWND parent, vantrel::PrinterContext&,
                              const UiLanguage&) override {
        auto t = ui::ParseDialogTemplate(
            "dialog 1\nsize 100 50\nstyle child\ncontrol static 54 0 0 0 0\n"
            "control button 50 5 5 40 14 text=\"Apply\"\n");
        return ui::CreateDialogIndirectParam(
            *t.dialog, ui::testing::ResourcesFrom({}), parent,
            [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) { return ui::INT_PTR{0}; });
    }
    bool reads_device_data() const override { return false; }
};

// Swaps in DirtyPage only for System Settings. Every other id gets the default empty page, so the
// rows and their order stay as in the other tests.
std::unique_ptr<HostedPage> DirtySystemSettings(int id) {
    if (id == ids::dlg::kSystemSettingsPage) return std::make_unique<DirtyPage>();
    return MakeEmptyPage(id);
}

class PageHostTest : public ::testing::Test {
  protected:
    // Declared first so that it is constructed before, and destroyed after, the context and the
    // parent window, since members are destroyed in reverse order.
    ui::testing::UiTestScope scope;
    vantrel::PrinterContext context;
    // Every host is created inside this popup dialog, whose procedure ignores all messages.
    DialogDriver parent = DialogDriver::Create(
        "dialog 1\nsize 520 360\nstyle popup caption visible\n",
        [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) { return ui::INT_PTR{0}; });

    // An initial page of 0 asks for no particular page. Tests then expect the first row to be
    // selected.
    std::unique_ptr<PageHost> Make(int tab, int initial_page = 0,
                                   PageFactory factory = MakeEmptyPage,
                                   UiLanguage language = UiLanguage()) {
        auto host = std::make_unique<PageHost>(context, language, factory);
        // The initial page is set before Create. The tests read the selected row right after Make,
        // so the request must already be in effect once the window exists.
        host->SetInitialPage(initial_page);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. The host is returned even if creation failed.
        EXPECT_NE(host->Create(parent.hwnd(), tab), ui::HWND{0});
        return host;
    }
};

// On every tab, after any other, the page list shows all its rows without a
// scroll bar and is wide enough for its longest text where the page's icon
// leaves room (French has the longest).
TEST_F(PageHostTest, ThePageListFitsItsRowsOnEveryTab) {
    // A network port gives the maintenance tab its extra row, so the longest list is the one
    // measured.
    context.port_kind = vantrel::PortKind::Network;
    for (std::uint16_t lang : {std::uint16_t{1033}, std::uint16_t{1036}, std::uint16_t{1031}}) {
        SCOPED_TRACE(lang);
        const UiLanguage language(lang);
        auto host = Make(0, 0, MakeEmptyPage, language);
        const ui::HWND list = ui::GetDlgItem(host->hwnd(), ids::ctl::kPageList);
        const ui::HWND icon = ui::GetDlgItem(host->hwnd(), ids::ctl::kPageIcon);
        // Each tab is revisited after a different one, so a size left over from the previous tab
        // would show up as a failure.
        for (int tab : {0, 2, 1, 0, 2}) {
            SCOPED_TRACE(tab);
            ASSERT_TRUE(host->ShowTab(tab));
            ui::RECT client{};
            ui::GetClientRect(list, &client);
            const int rows = ui::listview::GetItemCount(list);
            ASSERT_EQ(static_cast<std::size_t>(rows), host->rows().size());
            // For example, 11 rows of 16 pixels need at least 176 pixels of client height.
            EXPECT_GE(client.Height(), rows * ui::listview::GetRowHeight(list)) << "rows hidden";
            int widest = 0;
            for (int i = 0; i < rows; ++i)
                widest = std::max(widest,
                                  ui::GetTextExtent(list, ui::listview::GetItemText(list, i, 0)).cx);
            EXPECT_GE(ui::listview::GetColumnWidth(list, 0), widest) << "a text is cut";
            ui::RECT l{}, i{};
            ui::GetWindowRect(list, &l);
            ui::GetWindowRect(icon, &i);
            EXPECT_LT(l.right, i.left) << "the list reaches under the page's icon";
        }
    }
}

TEST_F(PageHostTest, MaintenanceListFollowsThePortKind) {
    context.port_kind = vantrel::PortKind::Usb;
    auto usb = Make(1);
    DialogDriver d(usb->hwnd());
    // With no requested page, row 0 is selected, and the title names that row's page.
    EXPECT_EQ(d.Rows(ids::ctl::kPageList).size(), 10u);
    EXPECT_EQ(d.SelectedRow(ids::ctl::kPageList), 0);
    EXPECT_EQ(usb->current_page_id(), ids::dlg::kSystemSettingsPage);
    EXPECT_EQ(d.Text(ids::ctl::kPageTitle), u"System Settings");
    usb.reset();

    // A network port adds an eleventh row at index 10.
    context.port_kind = vantrel::PortKind::Network;
    auto tcp = Make(1);
    DialogDriver t(tcp->hwnd());
    ASSERT_EQ(t.Rows(ids::ctl::kPageList).size(), 11u);
    EXPECT_EQ(t.Rows(ids::ctl::kPageList)[10][0], u"Network Settings");
}

TEST_F(PageHostTest, RequestedPageSelectsItsRowOrTheFirst) {
    context.port_kind = vantrel::PortKind::Usb;
    // Network Settings is not listed for a USB port, so the request falls back to row 0. TCP/IP
    // Settings is listed, at row 9.
    auto absent = Make(1, ids::dlg::kNetworkSettingsPage);
    EXPECT_EQ(DialogDriver(absent->hwnd()).SelectedRow(ids::ctl::kPageList), 0);
    absent.reset();
    auto tcpip = Make(1, ids::dlg::kTcpIpSettingsPage);
    EXPECT_EQ(DialogDriver(tcpip->hwnd()).SelectedRow(ids::ctl::kPageList), 9);
    EXPECT_EQ(tcpip->current_page_id(), ids::dlg::kTcpIpSettingsPage);
}

TEST_F(PageHostTest, UnsavedChangesAskOncePerClick) {
    auto host = Make(1, 0, DirtySystemSettings);
    DialogDriver d(host->hwnd());
    ASSERT_EQ(host->current_page_id(), ids::dlg::kSystemSettingsPage);

    // The harness replies to the next box with Cancel. The click is then undone: the page stays
    // and the selection returns to row 0.
    ui::testing::AnswerNextBoxes({ui::IDCANCEL});
    EXPECT_TRUE(d.SelectRow(ids::ctl::kPageList, 1));
    EXPECT_EQ(ui::testing::Boxes().size(), 1u);
    EXPECT_EQ(host->current_page_id(), ids::dlg::kSystemSettingsPage);
    EXPECT_EQ(d.SelectedRow(ids::ctl::kPageList), 0);

    ui::testing::ClearBoxes();
    // Clearing the record makes the count below cover only this click. OK lets the switch go ahead
    // to row 1.
    ui::testing::AnswerNextBoxes({ui::IDOK});
    EXPECT_TRUE(d.SelectRow(ids::ctl::kPageList, 1));
    EXPECT_EQ(ui::testing::Boxes().size(), 1u);
    EXPECT_EQ(host->current_page_id(), ids::dlg::kDateTimePage);
}

TEST_F(PageHostTest, RunningTestKeepsAPageWithoutApplyButton) {
    auto host = Make(2);
    DialogDriver d(host->hwnd());
    // The empty pages have no apply button, so the box that follows comes only from the running
    // test.
    context.test_running = true;
    EXPECT_TRUE(d.SelectRow(ids::ctl::kPageList, 1));
    ASSERT_EQ(ui::testing::Boxes().size(), 1u);
    EXPECT_EQ(ui::testing::Boxes()[0].text,
              u"The operation is not possible while the test is running.");
    EXPECT_EQ(host->current_page_id(), ids::dlg::kChartPrintPage);
    context.test_running = false;
    EXPECT_TRUE(d.SelectRow(ids::ctl::kPageList, 1));
    EXPECT_EQ(host->current_page_id(), ids::dlg::kMachineCheckPage);
}

TEST_F(PageHostTest, EntriesHideAndComeBackOnce) {
    context.port_kind = vantrel::PortKind::Network;
    auto host = Make(1, ids::dlg::kNetworkSettingsPage);
    DialogDriver d(host->hwnd());
    ASSERT_EQ(d.SelectedRow(ids::ctl::kPageList), 10);
    // The entry is named by the string id of its row text. Hiding the selected last row moves the
    // selection to the row before it, 10 to 9.
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kNetworkSettings);
    EXPECT_EQ(d.Rows(ids::ctl::kPageList).size(), 10u);
    EXPECT_EQ(d.SelectedRow(ids::ctl::kPageList), 9);
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kNetworkSettings);
    // A second show for an entry that is already shown must not add a duplicate row; the count
    // stays 11.
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kNetworkSettings);
    ASSERT_EQ(d.Rows(ids::ctl::kPageList).size(), 11u);
    EXPECT_EQ(d.Rows(ids::ctl::kPageList)[10][0], u"Network Settings");
    // A shown entry returns to its own place in the list (index 9 here), not to the end.
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings);
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kTcpIpSettings);
    EXPECT_EQ(d.Rows(ids::ctl::kPageList)[9][0], u"TCP/IP Settings");
}

TEST_F(PageHostTest, StatusLineAndServiceTagFollowTheContext) {
    auto host = Make(0);
    DialogDriver d(host->hwnd());
    context.status_text_id = ids::str::kStatusCoverOpen;
    // The trailing CR LF is expected to be dropped from the shown tag.
    context.service_tag = u"ABC123\r\n";
    // Asks the host to read the status id and service tag from the context again.
    ui::SendMessage(host->hwnd(), vantrel::VLM_UPDATE_STATUS_TEXT);
    EXPECT_EQ(d.Text(ids::ctl::kStatusLine), u"Printer Status: Cover is Open");
    EXPECT_EQ(d.Text(ids::ctl::kServiceTag), u"ABC123");
}

TEST_F(PageHostTest, PictureTitleAndFocusOfThePageArea) {
    auto host = Make(1, ids::dlg::kSystemSettingsPage, DirtySystemSettings);
    DialogDriver d(host->hwnd());
    // The title in the bold title font.
    EXPECT_EQ(d.Text(ids::ctl::kPageTitle), u"System Settings");
    const ui::FontSpec title = ui::GetWindowFont(d.Item(ids::ctl::kPageTitle));
    EXPECT_EQ(title.weight, 700);
    // For example, a 9 point dialog font gives a title height of 20.
    EXPECT_EQ(title.height, ui::GetWindowFont(host->hwnd()).points + 11);
    // The printer picture centred under the page list, 24 pixels below it.
    ui::RECT list{}, picture{};
    ui::GetWindowRect(d.Item(ids::ctl::kPageList), &list);
    ui::GetWindowRect(d.Item(ids::ctl::kPrinterPicture), &picture);
    EXPECT_EQ(picture.top, list.bottom + kPictureGap);
    // Comparing the sums of left and right compares twice each centre, so a tolerance of 1 allows
    // half a pixel of rounding.
    EXPECT_LE(std::abs((picture.left + picture.right) - (list.left + list.right)), 1);
    EXPECT_GT(picture.Width(), 0);
    // The list is as tall as its rows; the picture follows when a row goes.
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings);
    ui::RECT shorter{};
    ui::GetWindowRect(d.Item(ids::ctl::kPageList), &shorter);
    // The list shrinks by one row height, and the picture must move up with it, keeping the same
    // gap.
    EXPECT_LT(shorter.Height(), list.Height());
    ui::GetWindowRect(d.Item(ids::ctl::kPrinterPicture), &picture);
    EXPECT_EQ(picture.top, shorter.bottom + kPictureGap);
    // A click on the picture gives the page's focus sink the focus.
    ASSERT_NE(host->current_page_window(), ui::HWND{0});
    EXPECT_TRUE(d.Click(ids::ctl::kPrinterPicture));
    EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(host->current_page_window(), ids::ctl::kFocusSink));
}

TEST(PageTitle, AmpersandsAreDoubled) {
    // A static control would read a single & as a mnemonic prefix. Doubling it shows a literal &,
    // and text without one is left unchanged.
    EXPECT_EQ(PageTitleText(u"Date & Time"), u"Date && Time");
    EXPECT_EQ(PageTitleText(u"Reports"), u"Reports");
}

}  // namespace
}  // namespace ov::shell
