/*
 * Tests PageHost inside a plain popup parent. It covers the page list per tab and port kind, the
 * choice of the first page, the question before leaving a page with unsaved changes, and the
 * refusal while a test runs. It also covers rows hidden and shown by message, the status and tag
 * lines, and the layout of title, picture and focus. Make builds a host on the shared
 * PrinterContext: changing the context before Make decides the list, and changing it afterwards
 * shows how the live host reacts. Pages come from a PageFactory, which is MakeEmptyPage unless
 * DirtySystemSettings swaps in DirtyPage.
 */
#include "tool/shell/page_host.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/paint.h"
#include "tests/ui/testing/harness.h"
#include "tool/base/messages.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {
namespace {

using ui::testing::DialogDriver;

// A settings page whose apply button 50 is enabled: it holds unsaved changes.
class DirtyPage : public HostedPage {
  public:
    // Builds a child dialog from a text template with control 54 and button 50. The procedure
    // handles nothing, so the button stays enabled and the page keeps counting as changed.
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

// Only page 109, the first row of tab 1, is dirty; every other id gets the empty page.
std::unique_ptr<HostedPage> DirtySystemSettings(int id) {
    if (id == 109) return std::make_unique<DirtyPage>();
    return MakeEmptyPage(id);
}

class PageHostTest : public ::testing::Test {
  protected:
    ui::testing::UiTestScope scope;
    vantrel::PrinterContext context;
    DialogDriver parent = DialogDriver::Create(
        "dialog 1\nsize 520 360\nstyle popup caption visible\n",
        [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) { return ui::INT_PTR{0}; });

    // SetInitialPage has to come before Create, which picks the shown page. 0 requests no page, so
    // the first row is chosen.
    std::unique_ptr<PageHost> Make(int tab, int initial_page = 0,
                                   PageFactory factory = MakeEmptyPage) {
        auto host = std::make_unique<PageHost>(context, UiLanguage(), factory);
        host->SetInitialPage(initial_page);
        EXPECT_NE(host->Create(parent.hwnd(), tab), ui::HWND{0});
        return host;
    }
};

TEST_F(PageHostTest, MaintenanceListFollowsThePortKind) {
    context.port_kind = vantrel::PortKind::Usb;
    auto usb = Make(1);
    DialogDriver d(usb->hwnd());
    EXPECT_EQ(d.Rows(kPageListId).size(), 10u);
    EXPECT_EQ(d.SelectedRow(kPageListId), 0);
    EXPECT_EQ(usb->current_page_id(), 109);
    EXPECT_EQ(d.Text(kPageTitleId), u"System Settings");
    // Destroying the first host before making the second keeps a single host under the parent.
    usb.reset();

    context.port_kind = vantrel::PortKind::Network;
    auto tcp = Make(1);
    DialogDriver t(tcp->hwnd());
    ASSERT_EQ(t.Rows(kPageListId).size(), 11u);
    // The network-only row comes last, at index 10.
    EXPECT_EQ(t.Rows(kPageListId)[10][0], u"Network Settings");
}

TEST_F(PageHostTest, RequestedPageSelectsItsRowOrTheFirst) {
    context.port_kind = vantrel::PortKind::Usb;
    // Page 118 has no row on USB, so the first row is selected instead.
    auto absent = Make(1, 118);
    EXPECT_EQ(DialogDriver(absent->hwnd()).SelectedRow(kPageListId), 0);
    absent.reset();
    auto tcpip = Make(1, 117);
    // Page 117 is the tenth row on USB.
    EXPECT_EQ(DialogDriver(tcpip->hwnd()).SelectedRow(kPageListId), 9);
    EXPECT_EQ(tcpip->current_page_id(), 117);
}

TEST_F(PageHostTest, UnsavedChangesAskOncePerClick) {
    auto host = Make(1, 0, DirtySystemSettings);
    DialogDriver d(host->hwnd());
    ASSERT_EQ(host->current_page_id(), 109);

    ui::testing::AnswerNextBoxes({ui::IDCANCEL});
    EXPECT_TRUE(d.SelectRow(kPageListId, 1));
    // One click raises exactly one question.
    EXPECT_EQ(ui::testing::Boxes().size(), 1u);
    EXPECT_EQ(host->current_page_id(), 109);
    // Cancel puts the selection back on the dirty page's row.
    EXPECT_EQ(d.SelectedRow(kPageListId), 0);

    ui::testing::ClearBoxes();
    ui::testing::AnswerNextBoxes({ui::IDOK});
    EXPECT_TRUE(d.SelectRow(kPageListId, 1));
    EXPECT_EQ(ui::testing::Boxes().size(), 1u);
    // OK lets the switch to 110, the page of row 1, happen.
    EXPECT_EQ(host->current_page_id(), 110);
}

TEST_F(PageHostTest, RunningTestKeepsAPageWithoutApplyButton) {
    // Tab 2 pages come from the empty factory and have no apply button, yet a running test still
    // blocks leaving them.
    auto host = Make(2);
    DialogDriver d(host->hwnd());
    context.test_running = true;
    EXPECT_TRUE(d.SelectRow(kPageListId, 1));
    ASSERT_EQ(ui::testing::Boxes().size(), 1u);
    EXPECT_EQ(ui::testing::Boxes()[0].text,
              u"The operation is not possible while the test is running.");
    // 124, the first page of tab 2, stays shown.
    EXPECT_EQ(host->current_page_id(), 124);
    context.test_running = false;
    EXPECT_TRUE(d.SelectRow(kPageListId, 1));
    // With the test over, the same click reaches 125.
    EXPECT_EQ(host->current_page_id(), 125);
}

TEST_F(PageHostTest, EntriesHideAndComeBackOnce) {
    context.port_kind = vantrel::PortKind::Network;
    auto host = Make(1, 118);
    DialogDriver d(host->hwnd());
    // Page 118 is Network Settings, the last row on a network port.
    ASSERT_EQ(d.SelectedRow(kPageListId), 10);
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, kNetworkSettingsText);
    EXPECT_EQ(d.Rows(kPageListId).size(), 10u);
    // Hiding the selected last row moves the selection up to the new last row.
    EXPECT_EQ(d.SelectedRow(kPageListId), 9);
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, kNetworkSettingsText);
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, kNetworkSettingsText);
    // Showing the same entry twice inserts it only once.
    ASSERT_EQ(d.Rows(kPageListId).size(), 11u);
    EXPECT_EQ(d.Rows(kPageListId)[10][0], u"Network Settings");
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, kTcpIpSettingsText);
    ui::SendMessage(host->hwnd(), vantrel::VLM_SHOW_PAGE_ENTRY, kTcpIpSettingsText);
    // TCP/IP Settings returns to its table position, index 9.
    EXPECT_EQ(d.Rows(kPageListId)[9][0], u"TCP/IP Settings");
}

TEST_F(PageHostTest, StatusLineAndServiceTagFollowTheContext) {
    auto host = Make(0);
    DialogDriver d(host->hwnd());
    context.status_text_id = 7758;
    context.service_tag = u"ABC123\r\n";
    // The host reads the status text and the tag from the context when this message arrives.
    ui::SendMessage(host->hwnd(), vantrel::VLM_UPDATE_STATUS_TEXT);
    EXPECT_EQ(d.Text(kStatusLineId), u"Printer Status: Cover is Open");
    // The trailing CR LF of the tag is dropped.
    EXPECT_EQ(d.Text(kServiceTagId), u"ABC123");
}

TEST_F(PageHostTest, PictureTitleAndFocusOfThePageArea) {
    auto host = Make(1, 109, DirtySystemSettings);
    DialogDriver d(host->hwnd());
    // The title in the bold title font.
    EXPECT_EQ(d.Text(kPageTitleId), u"System Settings");
    const ui::FontSpec title = ui::GetWindowFont(d.Item(kPageTitleId));
    EXPECT_EQ(title.weight, 700);
    // The title height is the host font's point size plus 11.
    EXPECT_EQ(title.height, ui::GetWindowFont(host->hwnd()).points + 11);
    // The printer picture centred under the page list, 24 pixels below it.
    ui::RECT list{}, picture{};
    ui::GetWindowRect(d.Item(kPageListId), &list);
    ui::GetWindowRect(d.Item(kPrinterPictureId), &picture);
    EXPECT_EQ(picture.top, list.bottom + kPictureGap);
    // Sums of edges are doubled centres, so a difference of 1 allows for half a pixel of rounding.
    EXPECT_LE(std::abs((picture.left + picture.right) - (list.left + list.right)), 1);
    EXPECT_GT(picture.Width(), 0);
    // The list is as tall as its rows; the picture follows when a row goes.
    ui::SendMessage(host->hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, kTcpIpSettingsText);
    ui::RECT shorter{};
    ui::GetWindowRect(d.Item(kPageListId), &shorter);
    // The list shrinks with its row count, and the picture moves up with it.
    EXPECT_LT(shorter.Height(), list.Height());
    ui::GetWindowRect(d.Item(kPrinterPictureId), &picture);
    EXPECT_EQ(picture.top, shorter.bottom + kPictureGap);
    // A click on the picture gives the page's focus sink the focus.
    ASSERT_NE(host->current_page_window(), ui::HWND{0});
    EXPECT_TRUE(d.Click(kPrinterPictureId));
    // The focus goes to the kFocusSinkId control inside the page window, not to the picture.
    EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(host->current_page_window(), kFocusSinkId));
}

TEST(PageTitle, AmpersandsAreDoubled) {
    // Doubled so that a static control shows one ampersand instead of underlining the next letter.
    EXPECT_EQ(PageTitleText(u"Date & Time"), u"Date && Time");
    EXPECT_EQ(PageTitleText(u"Reports"), u"Reports");
}

}  // namespace
}  // namespace ov::shell
