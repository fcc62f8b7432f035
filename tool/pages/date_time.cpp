// The Date & Time page's tables, the reading of the printer's clock and the
// lines an Apply sends.

#include "tool/pages/date_time.h"

#include <chrono>
#include <optional>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/setting_values.h"

namespace ov::pages::date_time {

namespace {

namespace ids = res::vantrel;
namespace str = res::vantrel::str;
namespace ctl = res::vantrel::ctl;

// One CLOCKSETTING read asks for every clock key, plus the service tag and a presence check of the
// options. The same table serves the re-query after an apply.
constexpr QueryRecord kQuery[] = {
    {{u"@PJL INFO CLOCKSETTING\r\n", u"DATE_FORMAT=", u"TIME_FORMAT=", u"YEAR=", u"MON=", u"MDAY=",
      u"HOUR=", u"MIN=", u"SEC=", u"TZ_HOUR=", u"TZ_MIN="}},
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

// The labels and buttons get captions, while the lists and pickers keep kNoCaption.
constexpr ControlEntry kControls[] = {
    {ctl::kDateFormatLabel, str::kDateFormat, false},
    {ctl::kTimeFormatLabel, str::kTimeFormat, false},
    {ctl::kTimeZoneLabel, str::kTimeZone, false},
    {ctl::kSetDateLabel, str::kSetDate, false},
    {ctl::kSetTimeLabel, str::kSetTime, false},
    {ctl::kDateFormatList, kNoCaption, false},
    {ctl::kTimeFormatList, kNoCaption, false},
    {ctl::kTimeZoneList, kNoCaption, false},
    {ctl::kAmPmList, kNoCaption, false},
    {ctl::kDatePicker, kNoCaption, false},
    {ctl::kTimePicker, kNoCaption, false},
    {ctl::kApplyButton, str::kApplyNewSettings, false},
    {ctl::kRestartButton, str::kRestartToApply, false},
};

// Start of the zone line; BuildCommands appends the hour, " TZ_MIN=" and the padded minute.
constexpr std::u16string_view kZoneFormat = u"@PJL IWACLOCKSETTING TZ_HOUR=";
// Start of the date-time line; the YEAR/MON/MDAY and HOUR/MIN/SEC parts follow, each with its
// leading space.
constexpr std::u16string_view kClockLine = u"@PJL IWACLOCKSETTING";

// The fallback date of the pickers.
constexpr DateTime kFirstDay{};

bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

// A decimal number with an optional sign and leading zeros.
std::optional<int> ParseNumber(std::u16string_view s) {
    // The sign is taken off first, so "+5", "-03" and "05" give 5, -3 and 5. A lone sign leaves
    // nothing and fails.
    bool negative = false;
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
    }
    // At most nine digits keeps n below 1,000,000,000, inside int, so the loop cannot overflow.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int n = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return negative ? -n : n;
}

std::u16string Decimal(int n) {
    return text::FromUtf8(std::to_string(n));
}

// "%02s": left-padded with "0" to two characters.
std::u16string PadTwo(std::u16string s) {
    // "5" becomes "05"; a text of two or more characters stays as it is.
    while (s.size() < 2)
        s.insert(s.begin(), u'0');
    return s;
}

bool InRange(std::optional<int> n, int low, int high) {
    return n && *n >= low && *n <= high;
}

// Marks the zone part as sent when it differs from the printer's (as a
// number) or still waits for the printer's confirmation.
bool ZonePartDiffers(SettingRef s, std::u16string_view value) {
    // Because both sides are compared as plain numbers, a stored "05" and a choice of "5" count as
    // equal.
    return s.changed || PlainNumber(value) != PlainNumber(s.stored);
}

}  // namespace

QueryTable Query() {
    return kQuery;
}
ControlTable Controls() {
    return kControls;
}
ValueTable DateFormats() {
    return values::kDateFormats;
}
ValueTable TimeFormats() {
    return values::kTimeFormats;
}
ValueTable AmPm() {
    return values::kAmPm;
}
ValueTable Zones() {
    return values::kZones;
}

std::u16string PlainNumber(std::u16string_view text) {
    const auto n = ParseNumber(text);
    // A text that ParseNumber rejects, such as one with ten digits or a space, is returned
    // unchanged.
    return n ? Decimal(*n) : std::u16string(text);
}

std::u16string ZoneValue(std::u16string_view hour, std::u16string_view minute) {
    if (hour.empty() || minute.empty()) return {};
    // Hour "+5" and minute "30" give "5:30".
    return PlainNumber(hour) + u":" + PadTwo(PlainNumber(minute));
}

void StoreClock(std::u16string_view body, Verification& verify, StoredSettings& settings,
                int& second) {
    struct Field {
        Setting setting;
        std::u16string_view key;
        bool number;
    };
    static constexpr Field kFields[] = {
        {kYear, u"YEAR=", false},
        {kMonth, u"MON=", false},
        {kDay, u"MDAY=", false},
        {kHour, u"HOUR=", false},
        {kMinute, u"MIN=", false},
        {kDateFormat, u"DATE_FORMAT=", false},
        {kTimeFormat, u"TIME_FORMAT=", false},
        {kZoneHour, u"TZ_HOUR=", true},
        {kZoneMinute, u"TZ_MIN=", true},
    };
    // Only the zone parts are turned into plain numbers before verification, so the zone matches
    // what BuildCommands sent however the printer pads it. The other fields are passed on as read.
    for (const Field& f : kFields) {
        const std::u16string value = ExtractField(body, f.key);
        verify.Take(settings.At(f.setting), f.number ? PlainNumber(value) : value);
    }
    // A missing or unreadable SEC reads as 0.
    second = ParseNumber(ExtractField(body, u"SEC=")).value_or(0);
}

bool DateExists(int year, int month, int day) {
    using namespace std::chrono;
    // year_month_day::ok rejects dates that do not exist, such as February 29 of a non-leap year
    // or the 31st of a 30-day month.
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

std::optional<DateTime> ClockDate(std::u16string_view year, std::u16string_view month,
                                  std::u16string_view day) {
    const auto y = ParseNumber(year);
    const auto m = ParseNumber(month);
    const auto d = ParseNumber(day);
    // All three parts must parse and fall in range before DateExists is called, since it
    // dereferences them.
    if (!InRange(y, 100, 9999) || !InRange(m, 1, 12) || !InRange(d, 1, 31) ||
        !DateExists(*y, *m, *d))
        return std::nullopt;
    DateTime t;
    t.year = *y;
    t.month = *m;
    t.day = *d;
    return t;
}

std::optional<DateTime> ClockTime(std::u16string_view hour, std::u16string_view minute) {
    const auto h = ParseNumber(hour);
    const auto m = ParseNumber(minute);
    if (!InRange(h, 0, 23) || !InRange(m, 0, 59)) return std::nullopt;
    DateTime t;
    t.hour = *h;
    t.minute = *m;
    return t;
}

DateTime ShownDate(const StoredSettings& settings) {
    const auto& v = settings.values;
    // When any stored part is unusable, kFirstDay is shown instead.
    return ClockDate(v[kYear], v[kMonth], v[kDay]).value_or(kFirstDay);
}

DateTime ShownTime(const StoredSettings& settings) {
    return ClockTime(settings.values[kHour], settings.values[kMinute]).value_or(DateTime{});
}

std::u16string_view DatePicture(std::u16string_view date_format) {
    if (Same(date_format, u"MDY")) return u"MM/dd/yy";
    if (Same(date_format, u"DMY")) return u"dd/MM/yy";
    // Every other value, including an empty one, gets the year-first picture.
    return u"yy/MM/dd";
}

bool TwelveHours(std::u16string_view time_format) {
    return Same(time_format, u"12H");
}

int HourForHalf(int hour, bool pm) {
    // With PM, 3 becomes 15; with AM, 15 becomes 3 and 12 becomes 0. A PM hour of 12 or more and
    // an AM hour below 12 stay as they are.
    if (pm && hour < 12) return hour + 12;
    if (!pm && hour >= 12) return hour - 12;
    return hour;
}

DateTime Advance(const DateTime& t, std::uint64_t ms) {
    using namespace std::chrono;
    // The date becomes a count of days, so the sum carries over days, months and years.
    const sys_days day{year_month_day{std::chrono::year{t.year},
                                      std::chrono::month{static_cast<unsigned>(t.month)},
                                      std::chrono::day{static_cast<unsigned>(t.day)}}};
    // Milliseconds are cut to whole seconds, so 1999 ms adds 1 second. For example, 23:59:30 on a
    // year's last day plus 45000 ms gives 00:00:15 on the next year's first day.
    const sys_seconds then = day + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
                             duration_cast<seconds>(milliseconds{ms});
    // Flooring to days splits the moment into its date and a time of day, which hh_mm_ss breaks
    // into hours, minutes and seconds.
    const sys_days new_day = floor<days>(then);
    const year_month_day ymd{new_day};
    const hh_mm_ss clock{then - new_day};
    DateTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(clock.hours().count());
    out.minute = static_cast<int>(clock.minutes().count());
    out.second = static_cast<int>(clock.seconds().count());
    return out;
}

std::u16string BuildCommands(const ClockChoice& choice, const ClockShown& shown,
                             std::uint64_t now_ms, StoredSettings& settings) {
    std::u16string out;
    // Each format goes through BuildCommand with a case-insensitive comparison against its stored
    // setting.
    out += BuildCommand(choice.date_format, settings.At(kDateFormat),
                        u"@PJL IWACLOCKSETTING DATE_FORMAT=%s\r\n", Compare::kIgnoreCase);
    out += BuildCommand(choice.time_format, settings.At(kTimeFormat),
                        u"@PJL IWACLOCKSETTING TIME_FORMAT=%s\r\n", Compare::kIgnoreCase);

    // A list without a selection (a zone the list does not have) sends no zone.
    bool zone_sent = false;
    if (!choice.zone.empty()) {
        const std::u16string hour = TimeValuePart(choice.zone, TimePart::kHour);
        const std::u16string minute = TimeValuePart(choice.zone, TimePart::kMinute);
        SettingRef h = settings.At(kZoneHour);
        SettingRef m = settings.At(kZoneMinute);
        // The zone is sent only when both parts are usable PJL values and either part differs from
        // the printer's or still awaits confirmation. Since one line sets both parts, both are
        // then marked pending together.
        if (IsUsablePjlValue(hour) && IsUsablePjlValue(minute) &&
            (ZonePartDiffers(h, hour) || ZonePartDiffers(m, minute))) {
            h.pending = hour;
            h.changed = true;
            m.pending = minute;
            m.changed = true;
            // The minute is padded, so a minute part of "0" is sent as "TZ_MIN=00".
            out += std::u16string(kZoneFormat) + hour + u" TZ_MIN=" + PadTwo(minute) + u"\r\n";
            zone_sent = true;
        }
    }

    // The date and time go when the user changed them; a new zone sends them
    // as well, the clock the pickers showed moved on to now.
    const DateTime now = Advance({shown.date.year, shown.date.month, shown.date.day,
                                  shown.time.hour, shown.time.minute, shown.second},
                                 now_ms > shown.at_ms ? now_ms - shown.at_ms : 0);
    // Edits are judged against what the pickers were set to, not against the printer's stored
    // values. The fallback `now` is the shown clock moved on by now_ms minus at_ms, or by nothing
    // when at_ms is later.
    const bool date_edited = choice.date.year != shown.date.year ||
                             choice.date.month != shown.date.month ||
                             choice.date.day != shown.date.day;
    const bool time_edited =
        choice.time.hour != shown.time.hour || choice.time.minute != shown.time.minute;
    std::u16string date_part;
    std::u16string time_part;
    if (date_edited || zone_sent) {
        // An edited date is sent as picked; otherwise a zone change sends the date of the advanced
        // clock.
        const DateTime& d = date_edited ? choice.date : now;
        date_part =
            u" YEAR=" + Decimal(d.year) + u" MON=" + Decimal(d.month) + u" MDAY=" + Decimal(d.day);
    }
    if (time_edited || zone_sent) {
        const DateTime& t = time_edited ? choice.time : now;
        // Seconds always go as 00, even when the time comes from the advanced clock.
        time_part = u" HOUR=" + Decimal(t.hour) + u" MIN=" + Decimal(t.minute) + u" SEC=00";
    }
    // Both parts share one line. A zone change alone fills it with the date and time of the
    // advanced clock; with no edit and no zone change, no clock line is sent.
    if (!date_part.empty() || !time_part.empty())
        out += std::u16string(kClockLine) + date_part + time_part + u"\r\n";
    return out;
}

}  // namespace ov::pages::date_time
