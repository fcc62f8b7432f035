/*
 * Converts custom-size numbers between the text a list shows and the printer's whole-number value,
 * using a numeric mode (the tray lists use 2 for inches and 3 for millimetres), and checks field
 * texts against character sets. Reading follows the lenient rules of _wtof and _wtoi, so text that
 * is no number becomes 0 instead of failing. Decimals are read and written with "." whatever the
 * locale. Empty input and unknown modes give an empty string.
 */
#include "tool/pages/units.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "platform/text/text.h"

namespace ov::pages {

namespace {

// Reads a decimal fraction the way _wtof does: leading blanks, a sign, digits,
// a point and more digits; reading stops at the first other character and no
// digits read as 0.
double ReadFraction(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r')))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) number += static_cast<char>(s[i++]);
    auto digits = [&] {
        // The length cap keeps the text handed to from_chars bounded.
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9' && number.size() < 400; ++i)
            number += static_cast<char>(s[i]);
    };
    digits();
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        ++i;
        digits();
    }
    // from_chars rounds the decimal text correctly, as the C library's reader
    // does, and always reads "." as the decimal point, whatever the locale.
    const char* first = number.c_str();
    const char* last = first + number.size();
    // from_chars takes no leading '+', so it is skipped. Text with no digits, such as "abc" or
    // ".", fails to parse and gives 0, while "  -3.5x" gives -3.5.
    if (first != last && *first == '+') ++first;
    double v = 0.0;
    if (std::from_chars(first, last, v).ec != std::errc()) return 0.0;
    return std::isfinite(v) ? v : 0.0;
}

// The field's format of a number: "%.<n>f" with "." as the decimal point
// whatever the locale; other formats as text::Format writes them.
std::u16string FormatFraction(std::u16string_view format, double v) {
    // Only "%.<digits>f" with a precision up to 60 goes through to_chars, so "%.1f" of 8.5 gives
    // "8.5"; any other format, or a failed write, falls back to text::Format.
    if (format.size() >= 4 && format.substr(0, 2) == u"%." && format.back() == u'f') {
        int precision = 0;
        bool digits = true;
        for (char16_t c : format.substr(2, format.size() - 3)) {
            if (c < u'0' || c > u'9')
                digits = false;
            else
                precision = precision * 10 + (c - u'0');
        }
        if (digits && precision <= 60) {
            char buffer[400];
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, v,
                                         std::chars_format::fixed, precision);
            if (r.ec == std::errc()) return text::FromUtf8(std::string_view(buffer, r.ptr));
        }
    }
    return text::Format(format, {v});
}

// Reads an integer the way _wtoi does, saturating at the 32-bit limits.
std::int64_t ReadInt(std::u16string_view s) {
    const long v = text::ToLong(s);
    return std::clamp<long>(v, INT_MIN, INT_MAX);
}

std::optional<std::int64_t> Truncate(double v) {
    // Values that do not fit a 32-bit int give nothing; the cast truncates toward zero, so 7019.9
    // becomes 7019.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::u16string Decimal(std::int64_t v) {
    return text::Format(u"%lld", {static_cast<long long>(v)});
}

}  // namespace

// Mode 2 turns "8.5" into 8.5 times 600 = 5100. Mode 3 turns "297" into (297 * 60000 / 254 + 5) /
// 10 = (70157 + 5) / 10 = 7016, rounding the tenths half up. Only the fraction modes can end empty
// for a huge number, because the integer modes multiply the clamped int in 64 bits.
std::u16string ToPrinterUnit(int mode, std::u16string_view text) {
    if (text.empty()) return {};
    std::optional<std::int64_t> p;
    switch (mode) {
        case 0:
            p = Truncate(ReadFraction(text) * 6000);
            break;
        case 1:
            p = ReadInt(text) * 60000 / 254;
            break;
        case 2:
        case 4:
            p = Truncate(ReadFraction(text) * 600);
            break;
        case 3:
            p = (ReadInt(text) * 60000 / 254 + 5) / 10;
            break;
        case 5:
            p = ReadInt(text) * 6000 / 254;
            break;
        default:
            break;
    }
    return p ? Decimal(*p) : std::u16string();
}

// Converts first and only then clamps to [min, max] in the list's unit. Mode 3 turns "7016" into
// (7016 * 254 / 600 + 5) / 10 = (2970 + 5) / 10 = 297, inside 127..355; mode 2 turns "5100" into
// 8.5, written with `format`.
std::u16string FromPrinterUnit(int mode, std::u16string_view printer_value, double min, double max,
                               std::u16string_view format) {
    if (printer_value.empty()) return {};
    auto clamp = [&](double v) { return std::max(min, std::min(max, v)); };
    auto clamp_int = [&](std::int64_t v) {
        return static_cast<long long>(std::llround(clamp(static_cast<double>(v))));
    };
    switch (mode) {
        case 0:
            return FormatFraction(format,
                                  clamp(ReadFraction(printer_value) * 0.00016666666666666666));
        case 2:
        case 4:
            return FormatFraction(format,
                                  clamp(ReadFraction(printer_value) * 0.0016666666666666668));
        case 1:
            return text::Format(u"%lld",
                                {clamp_int((ReadInt(printer_value) * 254 / 6000 + 5) / 10)});
        case 3:
        case 5:
            return text::Format(u"%lld",
                                {clamp_int((ReadInt(printer_value) * 254 / 600 + 5) / 10)});
        default:
            return {};
    }
}

bool AllCharsIn(std::u16string_view text, std::u16string_view allowed) {
    return std::all_of(text.begin(), text.end(),
                       [&](char16_t c) { return allowed.find(c) != std::u16string_view::npos; });
}

bool AllCharsInRange(std::u16string_view text, char16_t low, char16_t high) {
    return std::all_of(text.begin(), text.end(), [&](char16_t c) { return c >= low && c <= high; });
}

// True only for exactly eight characters, each '0' or '1', such as "01100001"; AllCharsIn on its
// own accepts an empty text.
bool IsBase2Field(std::u16string_view text) {
    return text.size() == 8 && AllCharsIn(text, u"01");
}

}  // namespace ov::pages
