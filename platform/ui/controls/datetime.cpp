// Date-time pickers: a time kept within an optional range, refused when the
// date does not exist, and shown with a picture format. Code changes send
// nothing; the user's change sends DTN_DATETIMECHANGE (input.cpp).

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Orders times to the second.
std::uint64_t Key(const SYSTEMTIME& st) {
    return ((((static_cast<std::uint64_t>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay) * 24 +
             st.wHour) *
                60 +
            st.wMinute) *
               60 +
           st.wSecond;
}

WORD DayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return static_cast<WORD>((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
}

void ClampTime(ControlState& c) {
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

bool ValidSystemTime(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
           st.wDay >= 1 && st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 &&
           st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

ControlResult DateTimeProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_CREATE:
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

std::u16string FormatDateTime(const SYSTEMTIME& st, std::u16string_view format) {
    std::u16string out;
    std::size_t i = 0;
    while (i < format.size()) {
        char16_t c = format[i];
        if (c == u'\'') {
            // Quoted literal; '' is a quote.
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += format[i++];
            }
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        int count = static_cast<int>(n);
        int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        switch (c) {
            case u'y':
                if (count == 1)
                    out += DecimalText(st.wYear % 10, 1);
                else if (count == 2)
                    out += DecimalText(st.wYear % 100, 2);
                else
                    out += DecimalText(st.wYear, 4);
                break;
            case u'M':
                if (count <= 2)
                    out += DecimalText(st.wMonth, count);
                else if (st.wMonth >= 1 && st.wMonth <= 12)
                    out += count == 3 ? kMonthShort[st.wMonth - 1] : kMonthLong[st.wMonth - 1];
                break;
            case u'd':
                if (count <= 2) {
                    out += DecimalText(st.wDay, count);
                } else {
                    WORD dow = DayOfWeek(st.wYear, std::clamp<int>(st.wMonth, 1, 12), st.wDay);
                    out += count == 3 ? kDayShort[dow] : kDayLong[dow];
                }
                break;
            case u'h':
                out += DecimalText(hour12, std::min(count, 2));
                break;
            case u'H':
                out += DecimalText(st.wHour, std::min(count, 2));
                break;
            case u'm':
                out += DecimalText(st.wMinute, std::min(count, 2));
                break;
            case u's':
                out += DecimalText(st.wSecond, std::min(count, 2));
                break;
            case u't':
                if (count == 1)
                    out += st.wHour < 12 ? u"A" : u"P";
                else
                    out += st.wHour < 12 ? u"AM" : u"PM";
                break;
            default:
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

namespace datetime {

bool SetSystemTime(HWND hwnd, const SYSTEMTIME& st) {
    if (!ValidSystemTime(st)) return false;
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue, [&](Window& w) {
        w.ctl.time = st;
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
    if (GetSystemTime(hwnd, &st) != GDT_VALID) return {};
    std::u16string fmt = GetFormat(hwnd);
    return FormatDateTime(st, fmt.empty() ? u"M/d/yyyy" : fmt);
}

}  // namespace datetime

}  // namespace ov::ui
