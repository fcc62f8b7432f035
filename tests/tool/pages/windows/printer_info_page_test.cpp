// The Printer Information page as a window, on a printer that answers with a
// recorded reply, and the page factory.

#include "tool/pages/printer_info_page.h"

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/page_registry.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;

namespace {

using ui::testing::DialogDriver;

// What a colour printer with duplex unit, second tray and IPv6 answers to
// the page's two queries, as it arrives (ANSI, CR LF, form feeds).
constexpr std::string_view kReply =
    "@PJL INFO IWADEVICE\r\n"
    "SERVICETAG=7HQ2K3J\r\n"
    "EXPCODE=16738194751\r\n"
    "SERIALNUM=CN0J5W12480\r\n"
    "PRINTERTYPE=COLOR\r\n"
    "ASSETNUM=\r\n"
    "TOTALMEMORY=512\r\n"
    "PROCESSER=533\r\n"
    "FWVER=201402101200\r\n"
    "NICVER=7.52\r\n"
    "MCUVER=1.04\r\n"
    "COLORSPEED=30\r\n"
    "MONOSPEED=31\r\n"
    "AUTOPOWEROFF=ON\r\n"
    "\r\n\f"
    "@PJL INFO IWAOPTIONS\r\n"
    "DUPLEX TRAY2 IPV6\r\n"
    "\f";

using Rows = std::vector<std::vector<std::u16string>>;

Rows Expected(std::initializer_list<std::u16string_view> values) {
    const char16_t* labels[] = {u"Orvo Service Tag Number",  u"Express Service Code",
                                u"Printer Serial Number",    u"Printer Type",
                                u"Asset Tag Number",         u"Memory Capacity",
                                u"Processor Speed",          u"Firmware Version",
                                u"Network Firmware Version", u"MCU Firmware Version",
                                u"Printing Speed (Color)",   u"Printing Speed (Monochrome)"};
    Rows rows;
    std::size_t i = 0;
    for (auto v : values)
        rows.push_back({labels[i++], std::u16string(v)});
    return rows;
}

const Rows kNothingRead =
    Expected({u"--", u"--", u"--", u"--", u"--", u"--", u"--", u"--", u"--", u"--", u"--", u"--"});

class PrinterInfoPageTest : public PageWindowTest {
  protected:
    PrinterInfoPageTest() {
        fake_.SetResponder([this](const std::u16string& request) -> std::vector<std::string> {
            if (silent || request.find(u"@PJL INFO IWADEVICE") == std::u16string::npos) return {};
            return {std::string(kReply)};
        });
        page = MakeVantrelPage(ids::dlg::kPrinterInfoPage, {});
    }
    ui::HWND ShowPage() {
        hwnd = Show(*page);
        return hwnd;
    }
    void Reload() {
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        Pump();
    }
    Rows List() const { return DialogDriver(hwnd).Rows(ids::ctl::kPrinterInfoList); }

    bool silent = false;
    std::unique_ptr<shell::HostedPage> page;
    ui::HWND hwnd = 0;
};

TEST_F(PrinterInfoPageTest, ShowsThePrinterAndRecordsItsFacts) {
    ASSERT_NE(dynamic_cast<PrinterInfoPage*>(page.get()), nullptr);
    ShowPage();
    EXPECT_TRUE(page->reads_device_data());
    EXPECT_EQ(List(), kNothingRead) << "before the first read";

    Reload();

    EXPECT_EQ(List(), Expected({u"7HQ2K3J", u"16738194751", u"CN0J5W12480", u"Color Laser", u"",
                                u"512 MBytes", u"533 MHertz", u"201402101200", u"7.52", u"1.04",
                                u"30 Pages/Minute (Max)", u"31 Pages/Minute (Max)"}));
    EXPECT_TRUE(DialogDriver(hwnd).Enabled(ids::ctl::kPrinterInfoList));
    EXPECT_EQ(ctx_.service_tag, u"7HQ2K3J");
    EXPECT_EQ(ctx_.auto_power_off, u"ON");
    EXPECT_EQ(ctx_.printer_options, u"DUPLEX TRAY2 IPV6");
    EXPECT_TRUE(ctx_.new_firmware.load());
    EXPECT_EQ(TakePosts(), (std::vector<PostedMessage>{
                               {vantrel::VLM_UPDATE_STATUS_TEXT, 0},
                               {vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings},
                           }));
    EXPECT_TRUE(TakeBoxes().empty());

    // The same printer read again: nothing new to tell the main window.
    Reload();
    EXPECT_TRUE(TakePosts().empty());

    // Columns: the labels get half the width plus 20 pixels.
    const ui::HWND list = ui::GetDlgItem(hwnd, ids::ctl::kPrinterInfoList);
    EXPECT_EQ(ui::listview::GetColumnWidth(list, 0) - ui::listview::GetColumnWidth(list, 1), 40);
    // The page is as tall as the list and a margin: its scroll range.
    ui::RECT rc{};
    ui::GetWindowRect(list, &rc);
    ui::MapWindowRect(0, hwnd, &rc);
    ui::SCROLLINFO si;
    ASSERT_TRUE(ui::GetScrollInfo(hwnd, ui::SB_VERT, &si));
    EXPECT_EQ(si.nMax + 1, rc.bottom + 8);
}

TEST_F(PrinterInfoPageTest, FailedReadShowsDashesAndDisablesTheList) {
    ShowPage();
    Reload();
    TakePosts();

    silent = true;
    Reload();

    EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
    EXPECT_EQ(List(), kNothingRead);
    EXPECT_FALSE(DialogDriver(hwnd).Enabled(ids::ctl::kPrinterInfoList));
    EXPECT_TRUE(ctx_.new_firmware.load()) << "kept from the last read";
}

TEST_F(PrinterInfoPageTest, NextVisitShowsTheLastValuesAtOnce) {
    ShowPage();
    Reload();
    ui::DestroyWindow(hwnd);

    ShowPage();
    const Rows rows = List();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[3][1], u"Color Laser");
    EXPECT_EQ(rows[4][1], u"") << "read as empty, not unknown";
}

// Every page that a page list offers is built; only an id that no list
// offers gives the empty page.
TEST(PageFactoryTest, EveryListedPageIsBuilt) {
    for (int tab = 0; tab < shell::kTabCount; ++tab) {
        for (const shell::PageRow& row :
             shell::PageListRows(tab, false, vantrel::PortKind::Network)) {
            SCOPED_TRACE(row.dialog_id);
            auto page = MakeVantrelPage(row.dialog_id, {});
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(dynamic_cast<shell::EmptyPage*>(page.get()), nullptr);
        }
    }
    auto page = MakeVantrelPage(ids::dlg::kEmptyPage, {});
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<shell::EmptyPage*>(page.get()), nullptr);
    EXPECT_FALSE(page->reads_device_data());
}

}  // namespace
}  // namespace ov::pages::testing

namespace ov::pages::testing {
namespace {

TEST_F(PrinterInfoPageTest, RunsInThePageHost) {
    shell::PageHost host(ctx_, shell::UiLanguage(),
                         [](int id) { return MakeVantrelPage(id, link::LinkServices{}); });
    ASSERT_NE(host.Create(main_.hwnd(), 0), ui::HWND{0});
    ASSERT_EQ(host.current_page_id(), ids::dlg::kPrinterInfoPage);
    hwnd = host.current_page_window();
    Pump();  // the host posts the reload

    EXPECT_EQ(List()[0][1], u"7HQ2K3J");
    // The page area is the page's parent; the main window above it hears from the page.
    EXPECT_EQ(TakePosts(), (std::vector<PostedMessage>{
                               {vantrel::VLM_UPDATE_STATUS_TEXT, 0},
                               {vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings},
                           }));
}

}  // namespace
}  // namespace ov::pages::testing
