// The Date & Time page's logic: the clock read from a CLOCKSETTING body, the
// dates the pickers show for it, and the lines an Apply makes of the lists
// and pickers, the zone split and the clock moved on since the read.

#include "tool/pages/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::pages::date_time {
namespace {

constexpr char16_t kBody[] =
    u"DATE_FORMAT=YMD\r\nTIME_FORMAT=24H\r\nYEAR=2026\r\nMON=12\r\nMDAY=31\r\nHOUR=23\r\n"
    u"MIN=55\r\nSEC=30\r\nTZ_HOUR=-5\r\nTZ_MIN=0";

// A printer read: settings and what the pickers were set to, at 1000 ms.
struct Read {
    StoredSettings settings{kSettingCount};
    ClockShown shown;

    explicit Read(std::u16string_view body = kBody) {
        Verification verify(false);
        StoreClock(body, verify, settings, shown.second);
        shown.date = ShownDate(settings);
        shown.time = ShownTime(settings);
        shown.at_ms = 1000;
    }
    // The controls as shown, the zone list on the printer's zone.
    ClockChoice Unchanged() const {
        return {settings.values[kDateFormat], settings.values[kTimeFormat],
                ZoneValue(settings.values[kZoneHour], settings.values[kZoneMinute]), shown.date,
                shown.time};
    }
};

TEST(DateTimeRead, StoresTheClockAndTheZoneAsNumbers) {
    Read r(
        u"DATE_FORMAT=DMY\r\nTIME_FORMAT=12H\r\nYEAR=2026\r\nMON=05\r\nMDAY=07\r\nHOUR=09\r\n"
        u"MIN=05\r\nSEC=07\r\nTZ_HOUR=+05\r\nTZ_MIN=00");
    EXPECT_EQ(r.settings.values[kZoneHour], u"5");
    EXPECT_EQ(r.settings.values[kZoneMinute], u"0");
    EXPECT_EQ(ZoneValue(u"5", u"0"), u"5:00");
    EXPECT_EQ(r.shown.date.month, 5);
    EXPECT_EQ(r.shown.date.day, 7);
    EXPECT_EQ(r.shown.time.hour, 9);
    EXPECT_EQ(r.shown.second, 7);
    // "HOUR=" is not taken from "TZ_HOUR=" that comes first.
    Read zone_first(u"TZ_HOUR=3\r\nTZ_MIN=30\r\nHOUR=8\r\nMIN=1\r\nYEAR=2030\r\nMON=1\r\nMDAY=2");
    EXPECT_EQ(zone_first.settings.values[kHour], u"8");
    EXPECT_EQ(zone_first.settings.values[kMinute], u"1");
}

TEST(DateTimeRead, DatesThePickersCannotShowFallBack) {
    struct Case {
        std::u16string_view year, month, day;
        int shown_year, shown_month, shown_day;
    };
    const Case cases[] = {
        {u"0", u"1", u"1", 2001, 1, 1},       {u"2024", u"2", u"30", 2001, 1, 1},
        {u"2024", u"2", u"29", 2024, 2, 29},  {u"2026", u"13", u"1", 2001, 1, 1},
        {u"x", u"1", u"1", 2001, 1, 1},       {u"", u"", u"", 2001, 1, 1},
        {u"2150", u"06", u"15", 2150, 6, 15},  // the picker brings it into its range
    };
    for (const Case& c : cases) {
        StoredSettings s(kSettingCount);
        s.values[kYear] = c.year;
        s.values[kMonth] = c.month;
        s.values[kDay] = c.day;
        const DateTime d = ShownDate(s);
        EXPECT_EQ(d.year, c.shown_year) << std::string(c.year.begin(), c.year.end());
        EXPECT_EQ(d.month, c.shown_month);
        EXPECT_EQ(d.day, c.shown_day);
    }
}

TEST(DateTimeRead, HalfOfTheDayMovesTheHour) {
    EXPECT_EQ(HourForHalf(0, false), 0);
    EXPECT_EQ(HourForHalf(12, false), 0);
    EXPECT_EQ(HourForHalf(0, true), 12);
    EXPECT_EQ(HourForHalf(11, true), 23);
    EXPECT_EQ(HourForHalf(23, true), 23);
}

TEST(DateTimeApply, OnlyWhatChangedIsSent) {
    struct Case {
        const char* name;
        void (*change)(ClockChoice&);
        std::u16string lines;
    };
    const Case cases[] = {
        {"nothing", [](ClockChoice&) {}, u""},
        {"time format", [](ClockChoice& c) { c.time_format = u"12H"; },
         u"@PJL IWACLOCKSETTING TIME_FORMAT=12H\r\n"},
        {"date format", [](ClockChoice& c) { c.date_format = u"DMY"; },
         u"@PJL IWACLOCKSETTING DATE_FORMAT=DMY\r\n"},
        {"minute", [](ClockChoice& c) { c.time.minute = 10; },
         u"@PJL IWACLOCKSETTING HOUR=23 MIN=10 SEC=00\r\n"},
        {"day", [](ClockChoice& c) { c.date.day = 1; },
         u"@PJL IWACLOCKSETTING YEAR=2026 MON=12 MDAY=1\r\n"},
        // A zone the list does not have: no selection, no zone, no date.
        {"no zone selected", [](ClockChoice& c) { c.zone.clear(); }, u""},
        {"zone -3:30", [](ClockChoice& c) { c.zone = u"-3:30"; },
         u"@PJL IWACLOCKSETTING TZ_HOUR=-3 TZ_MIN=30\r\n"
         u"@PJL IWACLOCKSETTING YEAR=2026 MON=12 MDAY=31 HOUR=23 MIN=55 SEC=00\r\n"},
        {"zone 0:00", [](ClockChoice& c) { c.zone = u"0:00"; },
         u"@PJL IWACLOCKSETTING TZ_HOUR=0 TZ_MIN=00\r\n"
         u"@PJL IWACLOCKSETTING YEAR=2026 MON=12 MDAY=31 HOUR=23 MIN=55 SEC=00\r\n"},
        // An edited picker is sent as picked along with the zone.
        {"zone and hour",
         [](ClockChoice& c) {
             c.zone = u"5:45";
             c.time.hour = 7;
         },
         u"@PJL IWACLOCKSETTING TZ_HOUR=5 TZ_MIN=45\r\n"
         u"@PJL IWACLOCKSETTING YEAR=2026 MON=12 MDAY=31 HOUR=7 MIN=55 SEC=00\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r;
        ClockChoice choice = r.Unchanged();
        c.change(choice);
        EXPECT_EQ(BuildCommands(choice, r.shown, r.shown.at_ms, r.settings), c.lines);
    }
}

// A page left open: a new zone sends the clock the pickers showed, moved on
// by the time since the read, over midnight and the year's end here.
TEST(DateTimeApply, ZoneChangeSendsTheClockMovedOn) {
    Read r;
    ClockChoice choice = r.Unchanged();
    choice.zone = u"5:45";
    const std::uint64_t ten_minutes = 10 * 60 * 1000;
    EXPECT_EQ(BuildCommands(choice, r.shown, r.shown.at_ms + ten_minutes, r.settings),
              u"@PJL IWACLOCKSETTING TZ_HOUR=5 TZ_MIN=45\r\n"
              u"@PJL IWACLOCKSETTING YEAR=2027 MON=1 MDAY=1 HOUR=0 MIN=5 SEC=00\r\n");
}

// The zone sent stays pending until the printer confirms it: a read-back
// with leading zeros confirms it, the next Apply sends nothing.
TEST(DateTimeApply, ZoneIsConfirmedAsANumber) {
    Read r;
    ClockChoice choice = r.Unchanged();
    choice.zone = u"5:00";
    ASSERT_FALSE(BuildCommands(choice, r.shown, r.shown.at_ms, r.settings).empty());
    Verification verify(true);
    int second = 0;
    StoreClock(
        u"DATE_FORMAT=YMD\r\nTIME_FORMAT=24H\r\nYEAR=2026\r\nMON=12\r\nMDAY=31\r\n"
        u"HOUR=23\r\nMIN=56\r\nSEC=0\r\nTZ_HOUR=05\r\nTZ_MIN=00",
        verify, r.settings, second);
    EXPECT_FALSE(verify.Failed());
    verify.Commit();
    r.settings.ClearChanged();
    EXPECT_EQ(r.settings.values[kMinute], u"56");  // the read-back's clock
    r.shown.time.minute = 56;
    choice.time.minute = 56;
    EXPECT_EQ(BuildCommands(choice, r.shown, r.shown.at_ms, r.settings), u"");
}

TEST(DateTimeApply, ZoneThePrinterKeepsFailsTheReadBack) {
    Read r;
    ClockChoice choice = r.Unchanged();
    choice.zone = u"1:00";
    ASSERT_FALSE(BuildCommands(choice, r.shown, r.shown.at_ms, r.settings).empty());
    Verification verify(true);
    int second = 0;
    StoreClock(kBody, verify, r.settings, second);
    EXPECT_TRUE(verify.Failed());
}

}  // namespace
}  // namespace ov::pages::date_time
