/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, compares and searches it with ASCII-only
 * or simple Unicode case folding, parses decimals the way atoi does, and formats printf-style
 * specifications. Decoding replaces malformed input with U+FFFD, and encoding to 1252 writes '?'
 * for anything it cannot hold. The case comparisons share one loop shape: fold each code unit,
 * compare the folded values, and when one text is a prefix of the other, order by length. Format
 * walks the format text once, reading flags, width, precision and length modifiers after each '%'.
 * It takes arguments in order and gives each conversion's text to Pad for its width.
 */
#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>

namespace ov::text {

namespace {

// Written for every malformed UTF-8 sequence and every lone surrogate.
constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F. Unassigned bytes keep their C1 value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Assumes cp is at most 0x10FFFF and is not a surrogate, which FromUtf8 checks first. Example:
// U+1F600 becomes 0xF600 after the subtraction, so the high unit is 0xD800+0x3D=0xD83D and the low
// unit is 0xDC00+0x200=0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Uses 1 to 4 bytes depending on the range. Example: U+20AC is below 0x10000, so it takes three
// bytes: 0xE0|2=0xE2, then 0x80|0x02=0x82, then 0x80|0x2C=0xAC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Simple case folding for the scripts printer names are written in: Latin,
// Greek and Cyrillic. Other characters compare as they are.
char16_t FoldCase(char16_t c) {
    if (c < 0x80) return AsciiLower(c);
    // Latin-1 capitals 0xC0-0xDE, except 0xD7, fold 32 places up.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    // In most of Latin Extended-A a capital sits at an even value and its small letter at the next
    // odd one.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return u'i';
        // The only capital in this block whose small letter lies outside it.
        if (c == 0x178) return 0xFF;
        // In these two runs the pairing is shifted: the capital is odd, so 0x139 folds to 0x13A
        // and 0x13A stays.
        const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_upper) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        // These have no partner within the block and fold to themselves.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // Example: 0x100 folds to 0x101, and 0x101 stays as it is.
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    // Greek capitals move 32 places up; 0x3A2 is skipped.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
    // Cyrillic 0x410-0x42F folds to 0x430-0x44F, and the next line folds 0x400-0x40F to
    // 0x450-0x45F.
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

}  // namespace

std::u16string FromUtf8(std::string_view in) {
    std::u16string out;
    // One UTF-16 unit per input byte is an upper bound, since a 4-byte sequence yields only two
    // units.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        int extra = 0;
        char32_t cp = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            // A stray continuation byte or a lead of 0xF8 or above. Only this byte is consumed, so
            // decoding resumes right after it.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The sequence would run past the end. Example: with size 2, i=0 and extra=2, the check
        // 2>=2 holds, so U+FFFD is written and one byte is consumed.
        if (i + extra >= in.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(in[i + k]);
            // A non-continuation byte ends the sequence early. That byte is read again as a new
            // lead on the next pass, because only one byte is consumed.
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point each length may encode. This rejects overlong forms: C0 80
        // decodes to 0, which is below 0x80, so it becomes U+FFFD.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += extra + 1;
    }
    return out;
}

std::string ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate followed by a low one is joined: D83D DE00 gives
        // 0x10000+(0x3D<<10)+0x200=0x1F600, and both units are consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string out;
    // Each byte maps to exactly one unit. Bytes 0x80-0x9F go through the table and the rest keep
    // their Latin-1 value.
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

std::string ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // These units have the same value as their byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Linear search in the table. The index gives the byte: 0x2026 sits at index 5, so it is
        // written as 0x85.
        auto it = std::find(kCp1252High.begin(), kCp1252High.end(), c);
        if (it != kCp1252High.end()) {
            out.push_back(static_cast<char>(0x80 + (it - kCp1252High.begin())));
            continue;
        }
        // A surrogate pair is one character: one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        out.push_back('?');
    }
    return out;
}

char16_t AsciiUpper(char16_t c) {
    // Only a-z change; every other unit, including non-ASCII letters, is returned as it is.
    return (c >= u'a' && c <= u'z') ? c - 32 : c;
}
char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + 32 : c;
}

std::u16string AsciiUpper(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        c = AsciiUpper(c);
    return out;
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    return CompareIgnoreAsciiCase(a, b) == 0;
}

// Orders by the lowercased unit values. When one text is a prefix of the other, the shorter one
// sorts first, so "ab" < "ABC" gives -1.
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::size_t FindIgnoreAsciiCase(std::u16string_view hay, std::u16string_view needle,
                                std::size_t from) {
    // Also makes the loop bound below safe from i + needle.size() overflowing for short haystacks.
    if (needle.size() > hay.size()) return std::u16string_view::npos;
    // A naive scan. An empty needle matches at `from` whenever from <= hay.size(). A `from` past
    // the end fails the loop condition and gives npos.
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && AsciiLower(hay[i + k]) == AsciiLower(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::u16string_view::npos;
}

bool StartsWithIgnoreAsciiCase(std::u16string_view s, std::u16string_view prefix) {
    // Without the size check, substr would return a shorter view and the comparison would simply
    // fail.
    return s.size() >= prefix.size() && EqualsIgnoreAsciiCase(s.substr(0, prefix.size()), prefix);
}

// Orders by folded code unit values. Outside ASCII this is a consistent order, not an alphabetical
// one.
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    // FoldCase maps one unit to one unit, so texts of different lengths can never be equal, and
    // the size test decides that early.
    return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

long ToLong(std::u16string_view s) {
    std::size_t i = 0;
    // Skips blanks and \t through \r, which covers tab, LF, VT, FF and CR.
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    // kLimit is the magnitude of LONG_MIN, one more than LONG_MAX. The value accumulates unsigned
    // and saturates there.
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(LONG_MAX) + 1;
    unsigned long long value = 0;
    // Once the value reaches kLimit/10+1, another digit would exceed kLimit, so it sticks at
    // kLimit. Otherwise value*10+digit still fits in unsigned long long before the min clamps it.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = value >= kLimit / 10 + 1
                    ? kLimit
                    : std::min(value * 10 + static_cast<unsigned>(s[i] - u'0'), kLimit);
    // Only a magnitude of exactly kLimit needs LONG_MIN; every smaller one negates within long.
    // With a 64-bit long, "-9223372036854775808" gives LONG_MIN and "9223372036854775808" gives
    // LONG_MAX.
    if (negative) return value == kLimit ? LONG_MIN : -static_cast<long>(value);
    return value >= kLimit ? LONG_MAX : static_cast<long>(value);
}

std::u16string_view TrimRight(std::u16string_view s) {
    // Returns a view into the caller's storage, which must outlive it.
    while (!s.empty() && (s.back() == u' ' || (s.back() >= u'\t' && s.back() <= u'\r')))
        s.remove_suffix(1);
    return s;
}

// ---------------------------------------------------------------- Format

namespace {

// A parsed specification. A width or precision of -1 means none was given.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
};

std::int64_t AsSigned(const FormatArg::Value& v) {
    // Unsigned values are converted by a plain cast. Doubles give 0 for NaN, saturate beyond about
    // ±9.2e18, and otherwise truncate toward zero.
    if (auto p = std::get_if<std::int64_t>(&v)) return *p;
    if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*p);
    if (auto p = std::get_if<double>(&v)) {
        if (std::isnan(*p)) return 0;
        if (*p >= 9.2e18) return INT64_MAX;
        if (*p <= -9.2e18) return INT64_MIN;
        return static_cast<std::int64_t>(*p);
    }
    // A text argument is read with ToLong, so "12abc" gives 12.
    return ToLong(std::get<std::u16string_view>(v));
}

double AsDouble(const FormatArg::Value& v) {
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
    // Texts also go through ToLong, so "1.5" gives 1.0.
    return static_cast<double>(ToLong(std::get<std::u16string_view>(v)));
}

void Pad(std::u16string& out, std::u16string_view body, const Spec& spec, bool numeric_zero_pad,
         std::size_t sign_len) {
    // Without a positive width there is no padding; a body longer than the width is never cut.
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    if (body.size() >= width) {
        out.append(body);
        return;
    }
    const std::size_t fill = width - body.size();
    // Left alignment takes precedence over the zero flag.
    if (spec.left) {
        out.append(body);
        out.append(fill, u' ');
    } else if (spec.zero && numeric_zero_pad) {
        // The sign or radix prefix stays in front of the zeros: "-42" with width 6 and sign_len 1
        // becomes "-00042".
        out.append(body.substr(0, sign_len));
        out.append(fill, u'0');
        out.append(body.substr(sign_len));
    } else if (spec.zero) {
        // "%02s": the system's formatter pads texts with zeros as well.
        out.append(fill, u'0');
        out.append(body);
    } else {
        out.append(fill, u' ');
        out.append(body);
    }
}

// Widens each byte to one unit; used for the ASCII-only output of snprintf.
std::u16string Ascii(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

}  // namespace

std::u16string Format(std::u16string_view fmt, std::initializer_list<FormatArg> args) {
    std::u16string out;
    out.reserve(fmt.size() + 16);
    const FormatArg* next = args.begin();
    const FormatArg* const end = args.end();
    // A local value, so the reference returned by take stays valid until Format returns. An
    // exhausted argument list reads as an empty text.
    const FormatArg::Value kNone = std::u16string_view();
    auto take = [&]() -> const FormatArg::Value& {
        if (next == end) return kNone;
        return (next++)->value();
    };

    std::size_t i = 0;
    while (i < fmt.size()) {
        const char16_t c = fmt[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        // start marks the '%', so a malformed or unknown specification can be copied as written.
        const std::size_t start = i++;
        Spec spec;
        for (; i < fmt.size(); ++i) {
            const char16_t f = fmt[i];
            if (f == u'-')
                spec.left = true;
            else if (f == u'+')
                spec.plus = true;
            else if (f == u' ')
                spec.space = true;
            else if (f == u'0')
                spec.zero = true;
            else if (f == u'#')
                spec.alt = true;
            else
                break;
        }
        // '*' takes the next argument, clamped to ±4096. Digits are capped at 4096. With neither,
        // target keeps its previous value.
        auto read_number = [&](int& target) {
            if (i < fmt.size() && fmt[i] == u'*') {
                ++i;
                const std::int64_t v = AsSigned(take());
                target = static_cast<int>(std::clamp<std::int64_t>(v, -4096, 4096));
                return;
            }
            if (i >= fmt.size() || fmt[i] < u'0' || fmt[i] > u'9') return;
            int v = 0;
            for (; i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9'; ++i)
                v = std::min(v * 10 + (fmt[i] - u'0'), 4096);
            target = v;
        };
        read_number(spec.width);
        // A negative '*' width means left alignment with its magnitude. A value of exactly -1
        // stays -1 and so means no width at all.
        if (spec.width < -1) {
            spec.left = true;
            spec.width = -spec.width;
        }
        if (i < fmt.size() && fmt[i] == u'.') {
            ++i;
            // A lone "." sets precision 0, as printf does. A negative '*' precision counts as
            // absent.
            spec.precision = 0;
            read_number(spec.precision);
            if (spec.precision < 0) spec.precision = -1;
        }
        // Length modifiers carry no meaning here: arguments know their kind.
        while (i < fmt.size() &&
               (fmt[i] == u'l' || fmt[i] == u'h' || fmt[i] == u'L' || fmt[i] == u'z' ||
                fmt[i] == u'j' || fmt[i] == u't' || fmt[i] == u'I' || fmt[i] == u'w'))
            ++i;
        // The specification ran to the end of fmt, so it is copied unchanged.
        if (i >= fmt.size()) {
            out.append(fmt.substr(start));
            break;
        }
        const char16_t conv = fmt[i++];
        switch (conv) {
            case u'%':
                out.push_back(u'%');
                break;
            case u's':
            case u'S': {
                const auto& v = take();
                std::u16string owned;
                std::u16string_view body;
                if (auto p = std::get_if<std::u16string_view>(&v)) {
                    body = *p;
                } else {
                    // A numeric argument under %s becomes its decimal text through a nested Format
                    // call.
                    owned = Format(u"%d", {FormatArg(static_cast<long long>(AsSigned(v)))});
                    body = owned;
                }
                // Precision cuts the text to that many UTF-16 units.
                if (spec.precision >= 0 && body.size() > static_cast<std::size_t>(spec.precision))
                    body = body.substr(0, static_cast<std::size_t>(spec.precision));
                Pad(out, body, spec, false, 0);
                break;
            }
            case u'c':
            case u'C': {
                const auto& v = take();
                std::u16string body;
                if (auto p = std::get_if<std::u16string_view>(&v)) {
                    if (!p->empty()) body.push_back(p->front());
                } else {
                    // The numeric value is truncated to 16 bits.
                    body.push_back(static_cast<char16_t>(AsSigned(v)));
                }
                Pad(out, body, spec, false, 0);
                break;
            }
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'o': {
                const auto& v = take();
                const bool is_signed = conv == u'd' || conv == u'i';
                std::int64_t sv = AsSigned(v);
                std::uint64_t magnitude;
                bool negative = false;
                if (is_signed) {
                    negative = sv < 0;
                    // Subtracting from 0 in unsigned arithmetic gives the magnitude even for
                    // INT64_MIN, whose negation does not fit in int64.
                    magnitude = negative ? 0 - static_cast<std::uint64_t>(sv)
                                         : static_cast<std::uint64_t>(sv);
                } else {
                    // Unsigned conversions of a negative 32-bit value show it as
                    // the 32-bit pattern, as the system's formatter does.
                    magnitude = static_cast<std::uint64_t>(sv);
                    // Example: %u of -1 gives 4294967295 and %x of -5 gives fffffffb. Values below
                    // INT32_MIN keep their 64-bit pattern.
                    if (sv < 0 && sv >= INT32_MIN) magnitude &= 0xFFFFFFFFu;
                }
                char digits[72];
                const char* pattern = conv == u'x'   ? "%llx"
                                      : conv == u'X' ? "%llX"
                                      : conv == u'o' ? "%llo"
                                                     : "%llu";
                std::snprintf(digits, sizeof digits, pattern,
                              static_cast<unsigned long long>(magnitude));
                std::u16string number = Ascii(digits);
                if (spec.precision >= 0) {
                    // With precision 0, a zero value prints no digits at all, as in printf.
                    if (spec.precision == 0 && magnitude == 0) number.clear();
                    if (number.size() < static_cast<std::size_t>(spec.precision))
                        number.insert(0, static_cast<std::size_t>(spec.precision) - number.size(),
                                      u'0');
                }
                std::u16string prefix;
                if (negative)
                    prefix = u"-";
                else if (is_signed && spec.plus)
                    prefix = u"+";
                else if (is_signed && spec.space)
                    prefix = u" ";
                // The radix prefix is added only for nonzero values.
                if (spec.alt && magnitude != 0) {
                    if (conv == u'x') prefix += u"0x";
                    if (conv == u'X') prefix += u"0X";
                    if (conv == u'o') prefix += u"0";
                }
                Spec num_spec = spec;
                // An explicit precision turns off zero padding, as in printf.
                if (spec.precision >= 0) num_spec.zero = false;
                // The prefix length acts as sign_len, so the zeros go after it: %#06x of 255 gives
                // "0x00ff".
                Pad(out, prefix + number, num_spec, true, prefix.size());
                break;
            }
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G': {
                const double value = AsDouble(take());
                char pattern[16];
                // Builds a C pattern from the flags and precision; width is left to Pad. Precision
                // is capped at 60 and defaults to 6, so "%+.2f" passes through unchanged.
                std::snprintf(pattern, sizeof pattern, "%%%s%s%s.%d%c", spec.plus ? "+" : "",
                              spec.space ? " " : "", spec.alt ? "#" : "",
                              spec.precision >= 0 ? std::min(spec.precision, 60) : 6,
                              static_cast<char>(conv));
                char buffer[400];
                const int n = std::snprintf(buffer, sizeof buffer, pattern, value);
                // When snprintf fails (n <= 0), the body is empty.
                std::u16string body = n > 0 ? Ascii(buffer) : std::u16string();
                const std::size_t sign_len =
                    (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1
                                                                                               : 0;
                // Only finite values get zeros after the sign. Inf and NaN fall to Pad's text
                // branch.
                Pad(out, body, spec, std::isfinite(value), sign_len);
                break;
            }
            default:
                // Not a conversion: copy the specification as it stands.
                out.append(fmt.substr(start, i - start));
                break;
        }
    }
    return out;
}

}  // namespace ov::text
