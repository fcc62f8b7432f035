// The Menu Settings overview through the status service to the simulated
// printer: the rows a feeder-only printer shows, values set at the printer
// shown after a refresh, and a printer that does not know one of the
// variables asked for.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/menu_settings_page.h"

namespace ov::e2e {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;

namespace {

using ui::testing::DialogDriver;
using Rows = std::vector<std::vector<std::u16string>>;

// The page, counting the replies it took.
class CountingPage : public pages::MenuSettingsPage {
  public:
    int reads = 0;

  protected:
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList& list,
                                    pages::Verification& verify) override {
        ++reads;
        return MenuSettingsPage::StoreReply(list, verify);
    }
};

class MenuSettingsE2eTest : public E2eTest {
  protected:
    ~MenuSettingsE2eTest() override { page.reset(); }

    void Open(std::vector<std::string> printer = {}, std::vector<std::string> clock = {}) {
        ASSERT_NO_FATAL_FAILURE(Start(std::move(printer)));
        SetClock(std::move(clock));
        page = std::make_unique<CountingPage>();
        ASSERT_NO_FATAL_FAILURE(DrivePage(*page, d));
    }
    // A read as the main window asks for one; true once its reply was taken.
    bool Read() { return ReadCounted(*page); }
    // The value cell of a row.
    std::u16string Cell(int list, std::uint32_t label) const {
        for (const auto& row : d.Rows(list))
            if (row.at(0) == Text(static_cast<int>(label))) return row.at(1);
        return u"(no row)";
    }

    std::unique_ptr<CountingPage> page;
    DialogDriver d;
};

TEST_F(MenuSettingsE2eTest, FeederOnlyPrinterShowsNoDuplexRows) {
    ASSERT_NO_FATAL_FAILURE(Open({"options = MPC"}));
    ASSERT_TRUE(Read());
    const Rows system = d.Rows(ctl::kMenuSystemList);
    EXPECT_EQ(system.size(), 25u);
    for (auto label : {str::kRowBannerPosition, str::kRowBannerTray, str::kRowLetterhead})
        EXPECT_EQ(Cell(ctl::kMenuSystemList, label), u"(no row)") << label;
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowAutoOff), u"Auto Detect (1440 minutes)");
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowRamDisk), u"Disable");
    // Tray 2 has no values on a printer without it.
    for (auto label : {str::kRowTray2Type, str::kRowTray2Size, str::kTray2DisplayPopup})
        EXPECT_EQ(Cell(ctl::kMenuTrayList, label), u"--") << label;
    EXPECT_EQ(Cell(ctl::kMenuTrayList, str::kTray1DisplayPopup), u"On");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(MenuSettingsE2eTest, ValuesSetAtThePrinterShowAfterARefresh) {
    ASSERT_NO_FATAL_FAILURE(
        Open({}, {"DATE_FORMAT=DMY", "TIME_FORMAT=12H", "YEAR=2014", "MON=3", "MDAY=7", "HOUR=0",
                  "MIN=5", "SEC=0", "TZ_HOUR=1", "TZ_MIN=0"}));
    ASSERT_TRUE(Read());
    EXPECT_EQ(d.Rows(ctl::kMenuSystemList).size(), 28u);
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowSleep), u"3 minutes");
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowBannerPosition), u"Off");
    EXPECT_EQ(Cell(ctl::kMenuDateTimeList, str::kRowDate), u"07/03/14");
    const std::u16string time = Cell(ctl::kMenuDateTimeList, str::kRowTime);
    EXPECT_TRUE(time.starts_with(u"12:0") && time.ends_with(u" AM")) << text::ToUtf8(time);
    EXPECT_EQ(Cell(ctl::kMenuDateTimeList, str::kRowTimeZone), u"UTC +1:00");
    EXPECT_EQ(Cell(ctl::kMenuAltitudeList, str::kRowAltitude), u"0 meter");

    Ctl({"set", "POWERSAVETIME", "7"});
    Ctl({"set", "IWACBANNER", "STARTEND"});
    Ctl({"set", "IWAALTITUDE", "2"});
    Ctl({"set", "IWAERRTIMEOUT", "0"});
    Ctl({"set", "IWATRAY2POP", "OFF"});
    ASSERT_TRUE(Read());
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowSleep), u"7 minutes");
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowBannerPosition), u"Front & Back");
    EXPECT_EQ(Cell(ctl::kMenuSystemList, str::kRowFaultTimeout), u"Off");
    EXPECT_EQ(Cell(ctl::kMenuAltitudeList, str::kRowAltitude), u"2000 meters");
    EXPECT_EQ(Cell(ctl::kMenuTrayList, str::kTray2DisplayPopup), u"Off");
    EXPECT_TRUE(BoxTexts().empty());
}

// A printer that does not tell its firmware date is taken for a new one,
// and it does not know the variable only new firmware has.
TEST_F(MenuSettingsE2eTest, AVariableThePrinterDoesNotKnowFailsTheRead) {
    ASSERT_NO_FATAL_FAILURE(Open({"device_omit = FWVER"}));
    // The read fails: the page says so and takes input again.
    ASSERT_TRUE(ReadPage(page->hwnd(), [&] { return !BoxTexts().empty(); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(ids::str::kQueryFailed)});
    EXPECT_EQ(page->reads, 0);
    for (int list : {ctl::kMenuSystemList, ctl::kMenuDateTimeList, ctl::kMenuTrayList}) {
        for (const auto& row : d.Rows(list))
            EXPECT_EQ(row.at(1), u"--") << text::ToUtf8(row.at(0));
        EXPECT_FALSE(d.Enabled(list));
    }
    EXPECT_TRUE(Events(" DEFAULT ").empty()) << "nothing was sent";
}

}  // namespace
}  // namespace ov::e2e
