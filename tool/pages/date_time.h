#pragma once
// The Date & Time page's logic: the printer's clock, its date and time
// formats and its time zone as one CLOCKSETTING read, what the page shows of
// them, and the IWACLOCKSETTING lines an Apply sends for what the user
// changed.
//
// The pickers cannot show every date the printer may report (they hold
// 2001-2099 and only dates that exist), so an Apply compares them with what
// they were set to, not with the printer's values: only an edit of a picker
// or a new time zone sends a date or a time. A new zone needs the date and
// time again; when the user left the pickers alone, the clock they showed is
// moved on by the time since the read, so that a page left open does not set
// the printer's clock back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tool/pages/builders.h"
#include "tool/pages/settings_page.h"
#include "tool/pages/tables.h"

namespace ov::pages::date_time {

// The page's settings, in the order of their changed flags.
enum Setting : std::size_t {
    kYear,
    kMonth,
    kDay,
    kHour,
    kMinute,
    kDateFormat,
    kTimeFormat,
    kZoneHour,
    kZoneMinute,
    kSettingCount
};

// The read, also the re-query after an apply.
QueryTable Query();
ControlTable Controls();
ValueTable DateFormats();
ValueTable TimeFormats();
ValueTable AmPm();
ValueTable Zones();  // "h:mm" values, "UTC -12:00" to "UTC +13:00"

// A number as the printer may write it ("05", "+5", "-03") in its plain
// form ("5", "5", "-3"); a text that is no number stays as it is.
std::u16string PlainNumber(std::u16string_view text);
// The zone list's value for the printer's TZ_HOUR and TZ_MIN ("-5" and "0"
// give "-5:00"); empty when either is empty.
std::u16string ZoneValue(std::u16string_view hour, std::u16string_view minute);

// Stores a CLOCKSETTING body. The formats and the zone pass the verification
// (numbers in their plain form); the date and time are never pending, so a
// read-back takes them once it matched. SEC goes to `second`.
void StoreClock(std::u16string_view body, Verification& verify, StoredSettings& settings,
                int& second);

// What the pickers are set to for the stored values: the date when YEAR is
// 100-9999, MON 1-12 and MDAY 1-31 and the date exists, else 2001-01-01; the
// time when HOUR is 0-23 and MIN 0-59, else 00:00.
DateTime ShownDate(const StoredSettings& settings);
// The printer's date and time as numbers, when they make one: the same
// ranges as above ("+5" and "05" read as 5); nothing for anything else.
std::optional<DateTime> ClockDate(std::u16string_view year, std::u16string_view month,
                                  std::u16string_view day);
std::optional<DateTime> ClockTime(std::u16string_view hour, std::u16string_view minute);
DateTime ShownTime(const StoredSettings& settings);
bool DateExists(int year, int month, int day);

// The date picker's picture for a DATE_FORMAT value.
std::u16string_view DatePicture(std::u16string_view date_format);
// TIME_FORMAT "12H" (any case).
bool TwelveHours(std::u16string_view time_format);
inline constexpr std::u16string_view kTwelveHourPicture = u"hh:mm";
inline constexpr std::u16string_view kTwentyFourHourPicture = u"HH:mm";
// The AM/PM list moves the hour: PM adds 12 to a morning hour, AM takes 12
// from an afternoon hour.
int HourForHalf(int hour, bool pm);

// `t` moved on by `ms` milliseconds, across days, months and years.
DateTime Advance(const DateTime& t, std::uint64_t ms);

// The page's controls at Apply: the printer values of the three lists (empty
// without a selection) and the pickers.
struct ClockChoice {
    std::u16string date_format;
    std::u16string time_format;
    std::u16string zone;
    DateTime date;  // year, month, day
    DateTime time;  // hour, minute
};
// What the pickers were set to at the last display, with the seconds of the
// read and the moment (system milliseconds) of it.
struct ClockShown {
    DateTime date;
    DateTime time;
    int second = 0;
    std::uint64_t at_ms = 0;
};

// The lines of an Apply, in order: date format, time format, zone, then one
// date-time line with the parts to send.
std::u16string BuildCommands(const ClockChoice& choice, const ClockShown& shown,
                             std::uint64_t now_ms, StoredSettings& settings);

}  // namespace ov::pages::date_time
