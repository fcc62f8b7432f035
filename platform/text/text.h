#pragma once
// Text primitives. User and PJL texts are UTF-16 (std::u16string); PJL crosses
// the relay and the spooler as 8-bit text in the "ANSI code page", which is
// Windows-1252 here.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace ov::text {

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; nothing is dropped silently.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// Windows-1252 <-> UTF-16. ASCII is unchanged; 0x80-0x9F map as 1252 maps them
// (the five unassigned bytes map to the C1 control of the same value). A
// character that 1252 cannot hold becomes '?'.
std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

// ASCII-only case handling: what "ignoring case" means for PJL words.
char16_t AsciiUpper(char16_t c);
char16_t AsciiLower(char16_t c);
std::u16string AsciiUpper(std::u16string_view s);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
// Position of `needle` in `hay` at or after `from`, ignoring ASCII case; npos when absent.
std::size_t FindIgnoreAsciiCase(std::u16string_view hay, std::u16string_view needle,
                                std::size_t from = 0);
bool StartsWithIgnoreAsciiCase(std::u16string_view s, std::u16string_view prefix);

// Unicode case-insensitive comparison (simple case folding), for printer names
// and other user texts compared "ignoring case" (lstrcmpiW).
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// Decimal conversion as atoi/wtoi does it: leading blanks skipped, an optional
// sign, conversion stops at the first non-digit, no digits give 0. Saturates.
long ToLong(std::u16string_view s);

// Removes trailing white space (blank, tab, CR, LF, VT, FF).
std::u16string_view TrimRight(std::u16string_view s);

// One argument of Format.
class FormatArg {
  public:
    FormatArg(int v) : v_(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : v_(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : v_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : v_(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long v) : v_(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long long v) : v_(static_cast<std::uint64_t>(v)) {}
    FormatArg(double v) : v_(v) {}
    FormatArg(const char16_t* v) : v_(std::u16string_view(v ? v : u"")) {}
    FormatArg(std::u16string_view v) : v_(v) {}
    FormatArg(const std::u16string& v) : v_(std::u16string_view(v)) {}

    using Value = std::variant<std::int64_t, std::uint64_t, double, std::u16string_view>;
    const Value& value() const { return v_; }

  private:
    Value v_;
};

// printf-style formatting of the format texts in the string tables: flags
// "-", "+", " ", "0", "#", width and precision (also "*"), conversions
// d i u x X o c s f e g %. Arguments are taken in order; a conversion with no
// argument left formats as an empty text or 0, an argument of the wrong kind is
// converted sensibly ("%d" of a text gives its decimal value, "%s" of a number
// its decimal text), a malformed specification is copied as it stands. Never
// reads past `args`, never throws.
std::u16string Format(std::u16string_view fmt, std::initializer_list<FormatArg> args);

}  // namespace ov::text
