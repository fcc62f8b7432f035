/*
 * ASCII-only helpers over string_view: case folding and comparison, trimming and word splitting,
 * checks for device keys and reply values, bounded decimal and hexadecimal parsing, hex dumping
 * and KEY=VALUE splitting. Up and Low change only the 26 ASCII letters, so bytes above 127 pass
 * unchanged and compare byte for byte. The views returned by Trim, SplitWords, Unquote and
 * SplitKeyValue point into the caller's string and are valid only while it is.
 */
#include "outside/printersim/core/text_util.h"

namespace ov::printersim {

namespace {
char Up(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char Low(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding keeps one byte per byte, so strings of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}

bool IsDeviceKey(std::string_view key) {
    // Lower-case letters are rejected here, not folded, so "abc" fails while "ABC_1" passes.
    if (key.empty() || key.size() > 32) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool IsReplyText(std::string_view v) {
    for (char c : v)
        if (c == '\r' || c == '\n' || c == '\f' || c == '\0') return false;
    // The length check comes after the scan; an empty value passes.
    return v.size() <= 200;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    // Only the first prefix.size() bytes are compared, so an empty prefix matches every string.
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = Up(c);
    return out;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = Low(c);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // Each pass skips a run of blanks and tabs and then takes the next run of other bytes;
    // trailing blanks give an empty run, which the i > start check drops. For example " a  b "
    // gives "a" and "b". CR and LF are not separators and stay inside words.
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

std::optional<long> ParseDecimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // At most nine digits keeps the magnitude below 10^9, which fits in any long. A lone sign is
    // rejected, and "-0" gives 0.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

std::optional<std::uint32_t> ParseNumber(std::string_view s) {
    // The "0x" form needs at least one digit after it; a bare "0x" falls through to the decimal
    // path and fails at 'x'. Eight hex digits fill exactly 32 bits, so n cannot overflow.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        if (s.size() > 8) return std::nullopt;
        std::uint32_t n = 0;
        for (char c : s) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            n = n * 16 + static_cast<std::uint32_t>(d);
        }
        return n;
    }
    // Ten decimal digits can exceed 32 bits, so the value is summed in 64 bits and checked at the
    // end: "4294967295" passes and "4294967296" fails. No sign is accepted.
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High nibble first, so byte 0x3C gives "3C".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string_view Unquote(std::string_view s) {
    // Exactly one pair of quotes is stripped; a lone '"' is returned unchanged.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

std::optional<KeyValue> SplitKeyValue(std::string_view word) {
    const auto eq = word.find('=');
    // A word that starts with '=' has an empty key and is rejected, while an empty value is
    // allowed. Only the first '=' splits, so "A=B=C" gives key "A" and value "B=C".
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return KeyValue{word.substr(0, eq), Unquote(word.substr(eq + 1))};
}

}  // namespace ov::printersim
