// The Date & Time page as a window, on a printer that answers each query
// line from a table: the lists and pickers a read shows, the AM/PM list that
// moves the picked hour, a zone the list does not have, the lines an Apply
// sends, and a read that fails.

#include "tool/pages/date_time_page.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

// The clock query line. The fixture's printer finds its reply by this exact text, so tests rewrite
// this entry to change what a read or a read-back returns.
constexpr char16_t kClock[] = u"@PJL INFO CLOCKSETTING\r\n";

// Builds the clock reply as CR LF separated KEY=value lines. The date is fixed at 2026-05-07, the
// minute at 30 and the second at 0; only the formats, hour and zone vary. ClockBody("YMD", "24H",
// "14") gives 14:30 in zone -5:00, which the zone list shows as "UTC -5:00".
std::string ClockBody(std::string_view date_format, std::string_view time_format,
                      std::string_view hour, std::string_view zone_hour = "-5",
                      std::string_view zone_minute = "0") {
    return "DATE_FORMAT=" + std::string(date_format) +
           "\r\nTIME_FORMAT=" + std::string(time_format) +
           "\r\nYEAR=2026\r\nMON=5\r\nMDAY=7\r\nHOUR=" + std::string(hour) +
           "\r\nMIN=30\r\nSEC=0\r\nTZ_HOUR=" + std::string(zone_hour) +
           "\r\nTZ_MIN=" + std::string(zone_minute);
}

class DateTimePageTest : public PageWindowTest {
  protected:
    DateTimePageTest() {
        printer_.bodies[u"@PJL INFO IWADEVICE\r\n"] = "SERVICETAG=SIM7K42";
        printer_.bodies[u"@PJL INFO IWAOPTIONS\r\n"] = "DUPLEX";
        printer_.bodies[kClock] = ClockBody("YMD", "24H", "14");
    }
    // Destroys the page in the derived destructor, before the base PageWindowTest is torn down.
    ~DateTimePageTest() override { page.reset(); }

    // Makes a fresh page, shows it and posts the reload without waiting. The failed-read test uses
    // this directly and waits on a disabled control, since Open's condition needs acquired data
    // and an enabled window.
    void Show() {
        page = std::make_unique<DateTimePage>();
        d = DialogDriver(PageWindowTest::Show(*page));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    }
    // Makes a new page on every call, so a loop can open once per case. Succeeds only when
    // PumpUntil sees the data acquired and the page window enabled.
    bool Open() {
        Show();
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // Clearing the traffic first means OneWay and Queries afterwards hold only what this click
    // caused. Returns whether the click landed, after pumping.
    bool Apply() {
        ForgetTraffic();
        const bool clicked = d.Click(ctl::kApplyButton);
        Pump();
        return clicked;
    }
    // Reads a picker's current value through its control handle. Fields the picker leaves unset
    // stay zero from the value-initialisation.
    ui::SYSTEMTIME Picked(int id) {
        ui::SYSTEMTIME st{};
        ui::datetime::GetSystemTime(d.Item(id), &st);
        return st;
    }
    // The picker's display format, such as "hh:mm" when the page is in 12-hour mode.
    std::u16string Picture(int id) { return ui::datetime::GetFormat(d.Item(id)); }

    std::unique_ptr<DateTimePage> page;
    DialogDriver d;
};

TEST_F(DateTimePageTest, ReadShowsTheClockInItsFormats) {
    struct Case {
        std::string_view date_format, time_format;
        std::u16string_view date_picture, time_picture;
        bool am_pm_enabled;
        std::u16string_view half;
    };
    // With hour 14, the 12H case enables the AM/PM list and shows PM, while the 24H cases disable
    // it and show AM. Each date order maps to its own picture; DMY gives dd/MM/yy.
    const Case cases[] = {
        {"DMY", "12H", u"dd/MM/yy", u"hh:mm", true, u"PM"},
        {"MDY", "24H", u"MM/dd/yy", u"HH:mm", false, u"AM"},
        {"YMD", "24H", u"yy/MM/dd", u"HH:mm", false, u"AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date_format));
        printer_.bodies[kClock] = ClockBody(c.date_format, c.time_format, "14");
        ASSERT_TRUE(Open());
        EXPECT_EQ(d.Text(ctl::kTimeZoneList), u"UTC -5:00");
        EXPECT_EQ(Picture(ctl::kDatePicker), c.date_picture);
        EXPECT_EQ(Picture(ctl::kTimePicker), c.time_picture);
        EXPECT_EQ(d.Enabled(ctl::kAmPmList), c.am_pm_enabled);
        EXPECT_EQ(d.Text(ctl::kAmPmList), c.half);
        EXPECT_EQ(Picked(ctl::kDatePicker).wDay, 7);
        EXPECT_EQ(Picked(ctl::kTimePicker).wHour, 14);
        EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    }
    // The zone list is checked once, after the loop, as it does not depend on the read; index 22
    // is the only +5:45 checked.
    EXPECT_EQ(d.ComboTexts(ctl::kTimeZoneList).size(), 33u);
    EXPECT_EQ(d.ComboTexts(ctl::kTimeZoneList)[22], u"UTC +5:45");
    EXPECT_EQ(d.Text(ctl::kTimeZoneLabel), u"Time &Zone");
}

// In 12-hour mode at 12:30, AM shows 00:30 and PM 12:30 again; back where
// it was, the time is not sent.
TEST_F(DateTimePageTest, AmPmMovesThePickedHour) {
    // Hour 12 in 12H mode: AM moves the picker to 0 and PM back to 12. The clock then equals what
    // was read, so Apply sends no line.
    printer_.bodies[kClock] = ClockBody("YMD", "12H", "12");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kAmPmList, u"AM"));
    EXPECT_EQ(Picked(ctl::kTimePicker).wHour, 0);
    EXPECT_EQ(Picked(ctl::kTimePicker).wMinute, 30);
    ASSERT_TRUE(d.SelectText(ctl::kAmPmList, u"PM"));
    EXPECT_EQ(Picked(ctl::kTimePicker).wHour, 12);
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(OneWay().empty());
}

TEST_F(DateTimePageTest, TimeFormatAloneSendsOneLine) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kTimeFormatList, u"12H"));
    // The picker follows the list before anything is applied.
    EXPECT_EQ(Picture(ctl::kTimePicker), u"hh:mm");
    EXPECT_TRUE(d.Enabled(ctl::kAmPmList));
    EXPECT_EQ(d.Text(ctl::kAmPmList), u"PM");
    // The reply is changed before Apply so the read-back after the send reports the 12H just sent.
    // The one query expected is the page's own date_time::Query.
    printer_.bodies[kClock] = ClockBody("YMD", "12H", "14");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL IWACLOCKSETTING TIME_FORMAT=12H\r\n"});
    EXPECT_EQ(Queries(), Texts{QueryCommandText(date_time::Query())});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// A zone the printer takes but the list does not have: no selection, and an
// Apply of something else sends neither a zone nor a date.
TEST_F(DateTimePageTest, ZoneOutsideTheListIsNotSent) {
    // Zone +14:00 is not among the list entries, so there is no selection. The reply is then
    // updated to DMY for the read-back after the date-format change.
    printer_.bodies[kClock] = ClockBody("YMD", "24H", "14", "14", "0");
    ASSERT_TRUE(Open());
    EXPECT_EQ(d.ComboSelection(ctl::kTimeZoneList), -1);
    ASSERT_TRUE(d.SelectText(ctl::kDateFormatList, u"dd/mm/yy"));
    printer_.bodies[kClock] = ClockBody("DMY", "24H", "14", "14", "0");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL IWACLOCKSETTING DATE_FORMAT=DMY\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
}

// A page left open ten minutes: the new zone goes with the clock the
// pickers showed, moved on by those ten minutes, not set back.
TEST_F(DateTimePageTest, ZoneChangeSendsTheZoneAndTheClockMovedOn) {
    ASSERT_TRUE(Open());
    // The wait runs on the real system clock, measured from when the page recorded being shown.
    // The expected line has MIN=40: the read's 30 plus the ten minutes.
    const std::uint64_t ten_minutes = 10 * 60 * 1000;
    const std::uint64_t until = page->shown().at_ms + ten_minutes;
    ASSERT_TRUE(PumpUntil([&] { return SystemClock().NowMs() >= until; }));
    ASSERT_TRUE(d.SelectText(ctl::kTimeZoneList, u"UTC +5:45"));
    printer_.bodies[kClock] = ClockBody("YMD", "24H", "14", "5", "45");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL IWACLOCKSETTING TZ_HOUR=5 TZ_MIN=45\r\n"
                              u"@PJL IWACLOCKSETTING YEAR=2026 MON=5 MDAY=7 HOUR=14 MIN=40 "
                              u"SEC=00\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(d.Text(ctl::kTimeZoneList), u"UTC +5:45");
}

TEST_F(DateTimePageTest, FailedReadDisablesThePage) {
    // One body with no fields and one with only the formats. Each must raise a single query-failed
    // box and disable the controls, while the zone list still shows "UTC -5:00".
    const std::string bodies[] = {"?", "DATE_FORMAT=YMD\r\nTIME_FORMAT=24H"};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        printer_.bodies[kClock] = body;
        Show();
        ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(ctl::kTimeZoneList); }));
        EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
        for (int id : {ctl::kDatePicker, ctl::kTimePicker, ctl::kAmPmList, ctl::kDateFormatList,
                       ctl::kApplyButton})
            EXPECT_FALSE(d.Enabled(id)) << id;
        EXPECT_EQ(d.Text(ctl::kTimeZoneList), u"UTC -5:00");
    }
}

// The factory, given this dialog id, must return a DateTimePage.
TEST_F(DateTimePageTest, FactoryMakesThePage) {
    auto made = MakeVantrelPage(ids::dlg::kDateTimePage, {});
    EXPECT_NE(dynamic_cast<DateTimePage*>(made.get()), nullptr);
}

}  // namespace
}  // namespace ov::pages::testing
