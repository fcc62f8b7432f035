// Date-time pickers: a time kept within an optional range, refused when the
// date does not exist, and shown with a picture format. Code changes send
// nothing; the user's change sends DTN_DATETIMECHANGE (input.cpp).

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

bool IsLeap(int y) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, so ValidSystemTime rejects every day in it.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Orders times to the second.
std::uint64_t Key(const SYSTEMTIME& st) {
    // The result is a mixed-radix number: multiplying by 13 for months and by 32 for days leaves
    // room for months up to 12 and days up to 31, so a larger field always outweighs all smaller
    // ones. Milliseconds and day of week are ignored, so two times in the same second compare
    // equal.
    return ((((static_cast<std::uint64_t>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay) * 24 +
             st.wHour) *
                60 +
            st.wMinute) *
               60 +
           st.wSecond;
}

WORD DayOfWeek(int y, int m, int d) {
    // It yields 0 for Sunday through 6 for Saturday, matching kDayShort and kDayLong. January and
    // February count as months of the year before. Example: for 2024-01-01, y becomes 2023, and
    // 2023+505-20+5+0+1 = 2514, which is 1 mod 7, so Monday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return static_cast<WORD>((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
}

void ClampTime(ControlState& c) {
    // The minimum is applied first and then the maximum, so if min exceeds max the time ends at
    // max.
    if (c.has_min && Key(c.time) < Key(c.time_min)) c.time = c.time_min;
    if (c.has_max && Key(c.time) > Key(c.time_max)) c.time = c.time_max;
}

const char16_t* const kMonthShort[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const kMonthLong[] = {u"January",   u"February", u"March",    u"April",
                                      u"May",       u"June",     u"July",     u"August",
                                      u"September", u"October",  u"November", u"December"};
const char16_t* const kDayShort[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const kDayLong[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                    u"Thursday", u"Friday", u"Saturday"};

}  // namespace

// The day is checked against the month's length, so February 29 passes only in leap years;
// wDayOfWeek is not checked.
bool ValidSystemTime(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
           st.wDay >= 1 && st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 &&
           st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

ControlResult DateTimeProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_CREATE:
            // On creation the stored time is reset to all zeros, and the message still goes on to
            // default processing.
            Mutate(m.hwnd, {}, 0, [](Window& w) {
                w.ctl.time = SYSTEMTIME{};
                return true;
            });
            return std::nullopt;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            return TakeFocus(m);
        default:
            return std::nullopt;
    }
}

}  // namespace detail

using namespace detail;

std::vector<DateTimeFormatPiece> ReadDateTimeFormat(std::u16string_view format) {
    // Only these letters form fields; any other unquoted character is copied as literal text.
    static constexpr std::u16string_view kLetters = u"yMdhHmst";
    // An empty format falls back to month/day/year.
    if (format.empty()) format = u"M/d/yyyy";
    std::vector<DateTimeFormatPiece> pieces;
    std::u16string literal;
    auto end_literal = [&] {
        // Literal pieces carry letter 0, so FormatDateTimePiece's default case returns their text
        // unchanged.
        if (!literal.empty()) pieces.push_back(DateTimeFormatPiece{0, std::move(literal)});
        literal.clear();
    };
    std::size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        // Example: "h 'o''clock'" gives a field h and the literal " o'clock". A quote with no
        // closing quote runs to the end of the format.
        if (c == u'\'') {
            // Quoted literal; '' inside it is a quote.
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format[i++];
            }
            continue;
        }
        if (kLetters.find(c) == std::u16string_view::npos) {
            literal += c;
            ++i;
            continue;
        }
        // A run of the same letter becomes one piece, so "yyyy" is a single y piece and "MMdd" is
        // two pieces.
        end_literal();
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        pieces.push_back(DateTimeFormatPiece{c, std::u16string(format.substr(i, n))});
        i += n;
    }
    end_literal();
    return pieces;
}

std::u16string FormatDateTimePiece(const SYSTEMTIME& st, const DateTimeFormatPiece& piece) {
    const int count = static_cast<int>(piece.text.size());
    // Hours 0 and 12 both show as 12.
    const int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    switch (piece.letter) {
        case u'y':
            // One y gives the last digit (2024 gives 4), yy the last two (24), and a longer run
            // the whole year at width 4.
            if (count == 1) return DecimalText(st.wYear % 10, 1);
            if (count == 2) return DecimalText(st.wYear % 100, 2);
            return DecimalText(st.wYear, 4);
        case u'M':
            // M and MM are numeric, MMM is the short name, and four or more is the full name.
            if (count <= 2) return DecimalText(st.wMonth, count);
            if (st.wMonth < 1 || st.wMonth > 12) return {};
            return count == 3 ? kMonthShort[st.wMonth - 1] : kMonthLong[st.wMonth - 1];
        case u'd': {
            if (count <= 2) return DecimalText(st.wDay, count);
            // The weekday is computed, not stored. The month is clamped to 1..12 so the table
            // index stays in range.
            WORD dow = DayOfWeek(st.wYear, std::clamp<int>(st.wMonth, 1, 12), st.wDay);
            return count == 3 ? kDayShort[dow] : kDayLong[dow];
        }
        case u'h':
            // Runs longer than two use width 2, so "hhh" formats like "hh".
            return DecimalText(hour12, std::min(count, 2));
        case u'H':
            return DecimalText(st.wHour, std::min(count, 2));
        case u'm':
            return DecimalText(st.wMinute, std::min(count, 2));
        case u's':
            return DecimalText(st.wSecond, std::min(count, 2));
        case u't':
            // t gives A or P, and tt or longer gives AM or PM; noon counts as P.
            if (count == 1) return st.wHour < 12 ? u"A" : u"P";
            return st.wHour < 12 ? u"AM" : u"PM";
        default:
            return piece.text;
    }
}

std::u16string FormatDateTime(const SYSTEMTIME& st, std::u16string_view format) {
    std::u16string out;
    for (const DateTimeFormatPiece& piece : ReadDateTimeFormat(format))
        out += FormatDateTimePiece(st, piece);
    return out;
}

namespace datetime {

bool SetSystemTime(HWND hwnd, const SYSTEMTIME& st) {
    // An invalid time is refused before the control is touched. A valid one outside the range is
    // clamped, not refused.
    if (!ValidSystemTime(st)) return false;
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue, [&](Window& w) {
        w.ctl.time = st;
        // The caller's weekday is ignored: it is zeroed on store and recomputed by GetSystemTime.
        w.ctl.time.wDayOfWeek = 0;
        ClampTime(w.ctl);
        return true;
    });
}

DWORD GetSystemTime(HWND hwnd, SYSTEMTIME* st) {
    if (!st) return GDT_NONE;
    bool ok = Read<bool>(hwnd, {ControlKind::DateTime}, false, [&](Window& w) {
        *st = w.ctl.time;
        return true;
    });
    if (!ok) return GDT_NONE;
    st->wDayOfWeek = DayOfWeek(st->wYear, st->wMonth, st->wDay);
    return GDT_VALID;
}

bool SetRange(HWND hwnd, DWORD which, const SYSTEMTIME& min, const SYSTEMTIME& max) {
    if ((which & GDTR_MIN) && !ValidSystemTime(min)) return false;
    if ((which & GDTR_MAX) && !ValidSystemTime(max)) return false;
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue, [&](Window& w) {
        // A bound not named in which is removed, so SetRange(h, GDTR_MIN, ...) drops any existing
        // maximum. The current time is clamped into the new range at once.
        w.ctl.has_min = (which & GDTR_MIN) != 0;
        w.ctl.has_max = (which & GDTR_MAX) != 0;
        if (w.ctl.has_min) w.ctl.time_min = min;
        if (w.ctl.has_max) w.ctl.time_max = max;
        ClampTime(w.ctl);
        return true;
    });
}

DWORD GetRange(HWND hwnd, SYSTEMTIME* min, SYSTEMTIME* max) {
    return Read<DWORD>(hwnd, {ControlKind::DateTime}, 0, [&](Window& w) {
        DWORD r = 0;
        if (w.ctl.has_min) {
            r |= GDTR_MIN;
            // A null pointer skips the copy, but the returned flags still report that the bound
            // exists.
            if (min) *min = w.ctl.time_min;
        }
        if (w.ctl.has_max) {
            r |= GDTR_MAX;
            if (max) *max = w.ctl.time_max;
        }
        return r;
    });
}

bool SetFormat(HWND hwnd, std::u16string_view format) {
    // The format is stored without parsing; ReadDateTimeFormat only reads it when the text is
    // built.
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue | kChangeText, [&](Window& w) {
        w.ctl.format = std::u16string(format);
        return true;
    });
}

std::u16string GetFormat(HWND hwnd) {
    return Read<std::u16string>(hwnd, {ControlKind::DateTime}, {},
                                [](Window& w) { return w.ctl.format; });
}

std::u16string GetDisplayText(HWND hwnd) {
    SYSTEMTIME st;
    // An empty stored format falls back to M/d/yyyy inside ReadDateTimeFormat.
    if (GetSystemTime(hwnd, &st) != GDT_VALID) return {};
    return FormatDateTime(st, GetFormat(hwnd));
}

}  // namespace datetime

}  // namespace ov::ui
