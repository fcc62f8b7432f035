// The Menu Settings page as a window: its seven lists under their captions,
// the rows a printer's options remove and a later read brings back with the
// lists below following, and a read that fails on an answer the printer
// does not know.

#include "tool/pages/menu_settings_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;
namespace menu = menu_settings;

namespace {

using ui::testing::DialogDriver;
using Rows = std::vector<std::vector<std::u16string>>;

constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kOptions[] = u"@PJL INFO IWAOPTIONS\r\n";

// The page, counting the replies it took.
class CountingPage : public MenuSettingsPage {
  public:
    int reads = 0;

  protected:
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override {
        ++reads;
        return MenuSettingsPage::StoreReply(list, verify);
    }
};

class MenuSettingsPageTest : public PageWindowTest {
  protected:
    MenuSettingsPageTest() {
        // Every query of the longest list gets an answer; the two INFO
        // categories that matter here are set below.
        for (const auto& r : menu::QueryLists().with_auto_off)
            printer_.bodies[std::u16string(r.Query())] = "";
        printer_.bodies[u"@PJL DINQUIRE POWERSAVETIME\r\n"] = "7";
        printer_.bodies[u"@PJL DINQUIRE IWAERRTIMEOUT\r\n"] = "0";
        printer_.bodies[u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"] = "OFF";
        printer_.bodies[u"@PJL DINQUIRE IWAOFFMODESW\r\n"] = "ON";
        printer_.bodies[u"@PJL DINQUIRE OFFMODETIME\r\n"] = "240";
        printer_.bodies[u"@PJL DINQUIRE IWACBANNER\r\n"] = "STARTEND";
        printer_.bodies[u"@PJL DINQUIRE IWAALTITUDE\r\n"] = "1";
        printer_.bodies[u"@PJL DINQUIRE IWATRAY2POP\r\n"] = "OFF";
        printer_.bodies[u"@PJL INFO CLOCKSETTING\r\n"] =
            "DATE_FORMAT=DMY\r\nTIME_FORMAT=12H\r\nYEAR=2014\r\nMON=3\r\nMDAY=7\r\nHOUR=13\r\n"
            "MIN=5\r\nSEC=0\r\nTZ_HOUR=1\r\nTZ_MIN=0";
        Printer(true, "DUPLEX\r\nTRAY2");
    }
    ~MenuSettingsPageTest() override {
        if (hwnd) ui::DestroyWindow(hwnd);
    }

    void Printer(bool auto_off, const std::string& options) {
        printer_.bodies[kDevice] = std::string("SERVICETAG=7HQ2K3J\r\nFWVER=201402101200\r\n") +
                                   "AUTOPOWEROFF=" + (auto_off ? "ON" : "OFF") +
                                   "\r\nRAMDISKDEF=450";
        printer_.bodies[kOptions] = options;
    }

    void ShowPage() { hwnd = Show(page, 400); }
    // A read as the main window asks for one; true once its reply was taken.
    bool Read() {
        const int before = page.reads;
        ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
        return PumpUntil([&] { return page.reads > before && ui::IsWindowEnabled(hwnd); });
    }

    Rows List(int id) const { return DialogDriver(hwnd).Rows(id); }
    std::vector<std::u16string> Labels(int id) const {
        std::vector<std::u16string> out;
        for (const auto& row : List(id))
            out.push_back(row.at(0));
        return out;
    }
    ui::RECT Rect(int id) const {
        ui::RECT rc{};
        ui::GetWindowRect(ui::GetDlgItem(hwnd, id), &rc);
        ui::MapWindowRect(0, hwnd, &rc);
        return rc;
    }
    // Each caption 8 pixels below the list above it, each list right under
    // its caption and as high as its rows; the scroll range ends 8 pixels
    // below the last list.
    void ExpectStacked() const {
        int below = -1;
        for (const auto& info : menu::Lists()) {
            SCOPED_TRACE(info.list_control);
            const ui::RECT cap = Rect(info.caption_control);
            const ui::RECT list = Rect(info.list_control);
            if (below >= 0) {
                EXPECT_EQ(cap.top, below + 8);
            }
            EXPECT_EQ(list.top, cap.bottom);
            const ui::HWND h = ui::GetDlgItem(hwnd, info.list_control);
            EXPECT_EQ(list.bottom - list.top, ui::listview::ApproximateViewRect(h, -1).cy);
            below = list.bottom;
        }
        ui::SCROLLINFO si;
        si.fMask = ui::SIF_RANGE;
        ASSERT_TRUE(ui::GetScrollInfo(hwnd, ui::SB_VERT, &si));
        EXPECT_EQ(si.nMax + 1, below + 8);
    }

    CountingPage page;
    ui::HWND hwnd = 0;
};

TEST_F(MenuSettingsPageTest, ShowsEveryListUnderItsCaption) {
    ShowPage();
    const std::size_t rows[] = {28, 5, 2, 1, 1, 1, 8};
    for (std::size_t i = 0; i < menu::Lists().size(); ++i) {
        const auto& info = menu::Lists()[i];
        EXPECT_EQ(ui::GetDlgItemText(hwnd, info.caption_control), Text(info.caption_id));
        const Rows list = List(info.list_control);
        ASSERT_EQ(list.size(), rows[i]);
        for (const auto& row : list)
            EXPECT_EQ(row.at(1), u"--") << "before the first read";
    }
    ExpectStacked();

    ASSERT_TRUE(Read());
    const Rows system = List(ctl::kMenuSystemList);
    ASSERT_EQ(system.size(), 28u);
    EXPECT_EQ(system[0], (std::vector<std::u16string>{Text(str::kRowSleep), u"7 minutes"}));
    EXPECT_EQ(system[1][1], u"") << "the printer answered nothing";
    EXPECT_EQ(system[2][1], u"On (240 minutes)");
    EXPECT_EQ(system[13], (std::vector<std::u16string>{Text(str::kRowFaultTimeout), u"Off"}));
    EXPECT_EQ(system[19][1], u"Front & Back");
    const Rows clock = List(ctl::kMenuDateTimeList);
    EXPECT_EQ(clock[2][1], u"UTC +1:00");
    EXPECT_EQ(clock[3][1], u"07/03/14");
    EXPECT_EQ(clock[4][1], u"01:05 PM");
    EXPECT_EQ(List(ctl::kMenuAltitudeList)[0][1], u"1000 meters");
    EXPECT_EQ(List(ctl::kMenuTrayList)[7][1], u"Off");
    EXPECT_EQ(List(ctl::kMenuTrayList)[2][1], u"--") << "no custom size";
    ExpectStacked();
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hwnd, ctl::kMenuTrayList)));
}

TEST_F(MenuSettingsPageTest, RowsGoAndComeBackWithThePrinter) {
    ShowPage();
    const std::vector<std::u16string> all = Labels(ctl::kMenuSystemList);
    ASSERT_EQ(all.size(), 28u);
    const int tray_top = Rect(ctl::kMenuTrayCaption).top;

    // A printer without the timer and without duplex.
    Printer(false, "MPC");
    ASSERT_TRUE(Read());
    std::vector<std::u16string> expected;
    for (const auto& label : all) {
        if (label != Text(str::kRowAutoOff) && label != Text(str::kRowBannerPosition) &&
            label != Text(str::kRowBannerTray) && label != Text(str::kRowLetterhead))
            expected.push_back(label);
    }
    EXPECT_EQ(Labels(ctl::kMenuSystemList), expected);
    EXPECT_LT(Rect(ctl::kMenuTrayCaption).top, tray_top) << "the lists below moved up";
    EXPECT_EQ(List(ctl::kMenuTrayList)[5][1], u"--") << "no Tray 2";
    ExpectStacked();

    // The printer gets them back: so do the rows, each at its place.
    Printer(true, "DUPLEX\r\nTRAY2");
    ASSERT_TRUE(Read());
    EXPECT_EQ(Labels(ctl::kMenuSystemList), all);
    EXPECT_EQ(List(ctl::kMenuSystemList)[19][1], u"Front & Back");
    EXPECT_EQ(Rect(ctl::kMenuTrayCaption).top, tray_top);
    ExpectStacked();

    // The next visit shows the printer as last read at once.
    Printer(false, "MPC");
    ASSERT_TRUE(Read());
    ui::DestroyWindow(hwnd);
    ShowPage();
    EXPECT_EQ(Labels(ctl::kMenuSystemList).size(), 24u);
    EXPECT_EQ(List(ctl::kMenuSystemList)[0][1], u"7 minutes");
    ExpectStacked();
}

TEST_F(MenuSettingsPageTest, AnAnswerThePrinterDoesNotKnowFailsTheRead) {
    ShowPage();
    ASSERT_TRUE(Read());
    TakeBoxes();

    // One "?" among the answers: the read fails, nothing half read shows.
    printer_.bodies[u"@PJL DINQUIRE IWAALTITUDE\r\n"] = "?";
    ui::PostMessage(hwnd, vantrel::VLM_PAGE_RELOAD);
    ASSERT_TRUE(PumpUntil([&] { return !page.values().data_acquired; }));
    Pump();
    EXPECT_EQ(TakeBoxes(), std::vector<std::u16string>{Text(str::kQueryFailed)});
    for (const auto& info : menu::Lists()) {
        for (const auto& row : List(info.list_control))
            EXPECT_EQ(row.at(1), u"--") << text::ToUtf8(row.at(0));
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hwnd, info.list_control)));
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hwnd, info.caption_control)));
    }
    EXPECT_TRUE(OneWay().empty()) << "a read sends no settings";

    // The next read of a printer that answers shows everything again.
    printer_.bodies[u"@PJL DINQUIRE IWAALTITUDE\r\n"] = "1";
    ASSERT_TRUE(Read());
    EXPECT_EQ(List(ctl::kMenuAltitudeList)[0][1], u"1000 meters");
    EXPECT_EQ(List(ctl::kMenuSystemList)[0][1], u"7 minutes");
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hwnd, ctl::kMenuSystemList)));
}

TEST(MenuSettingsFactoryTest, TheFactoryMakesThePage) {
    auto page = MakeVantrelPage(ids::dlg::kMenuSettingsPage, {});
    ASSERT_NE(dynamic_cast<MenuSettingsPage*>(page.get()), nullptr);
    EXPECT_FALSE(page->reads_device_data()) << "until its window is made";
}

}  // namespace
}  // namespace ov::pages::testing
