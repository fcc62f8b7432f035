/*
 * Converts IPv4 addresses between the printer's hexadecimal text and dotted quads, and checks them
 * against the address and mask rules. SplitQuad does the shared syntax pass; ParseDottedQuad,
 * IsValidAddress and IsValidMask add their range checks on top of it. BuildFromAddress combines
 * PrinterFromDotted with the rule of its kind to decide whether a control yields a command, an
 * error or nothing.
 */
#include "tool/pages/ip_address.h"

#include <algorithm>
#include <array>

#include "platform/text/text.h"

namespace ov::pages {

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The four parts of a dotted quad with 1-3 digits each, values unchecked.
std::optional<std::array<int, 4>> SplitQuad(std::u16string_view s) {
    std::array<int, 4> parts{};
    std::size_t part = 0, digits = 0;
    int value = 0;
    for (char16_t c : s) {
        if (c == u'.') {
            // A dot with no digit before it, as in "1..2", or a fourth dot rejects the text.
            if (digits == 0 || part == 3) return std::nullopt;
            parts[part++] = value;
            value = 0;
            digits = 0;
        } else if (c >= u'0' && c <= u'9') {
            // A fourth digit rejects, so "0010" fails and no part ever exceeds 999.
            if (++digits > 3) return std::nullopt;
            value = value * 10 + (c - u'0');
        } else {
            return std::nullopt;
        }
    }
    // The text needs exactly three dots and digits after the last one, so both "1.2.3." and
    // "1.2.3" fail.
    if (part != 3 || digits == 0) return std::nullopt;
    parts[3] = value;
    return parts;
}

}  // namespace

std::u16string DottedFromPrinter(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    // The 0x prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0.
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') &&
        i + 2 < s.size() && HexDigit(s[i + 2]) >= 0)
        i += 2;
    std::uint64_t v = 0;
    for (; i < s.size() && HexDigit(s[i]) >= 0; ++i)
        v = std::min<std::uint64_t>(v * 16 + static_cast<unsigned>(HexDigit(s[i])), 0x100000000ull);
    std::uint32_t n = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    // A saturated value stays 0xffffffff even when negative; otherwise the sign wraps modulo 2^32,
    // so "-1" gives 255.255.255.255.
    if (negative && v <= 0xFFFFFFFFull) n = static_cast<std::uint32_t>(0u - n);
    return text::Format(u"%u.%u.%u.%u", {n >> 24, (n >> 16) & 0xFFu, (n >> 8) & 0xFFu, n & 0xFFu});
}

std::optional<std::uint32_t> ParseDottedQuad(std::u16string_view dotted) {
    const auto parts = SplitQuad(dotted);
    if (!parts) return std::nullopt;
    std::uint32_t n = 0;
    for (int p : *parts) {
        if (p > 255) return std::nullopt;
        n = (n << 8) | static_cast<std::uint32_t>(p);
    }
    return n;
}

std::u16string PrinterFromDotted(std::u16string_view dotted) {
    const auto n = ParseDottedQuad(dotted);
    return n ? text::Format(u"%08x", {*n}) : std::u16string();
}

bool IsValidAddress(std::u16string_view dotted) {
    const auto parts = SplitQuad(dotted);
    if (!parts) return false;
    // Every part, the last one included, must fit a byte.
    for (int p : *parts)
        if (p > 255) return false;
    return (*parts)[0] != 127;
}

bool IsValidMask(std::u16string_view dotted) {
    if (dotted == u"255.255.255.255") return false;
    const auto parts = SplitQuad(dotted);
    if (!parts) return false;
    bool below = false;
    for (int p : *parts) {
        if (below) {
            if (p != 0) return false;
            continue;
        }
        switch (p) {
            case 255:
                break;
            case 0:
            case 128:
            case 192:
            case 224:
            case 240:
            case 248:
            case 252:
            case 254:
                below = true;
                break;
            default:
                return false;
        }
    }
    return true;
}

AddressCommand BuildFromAddress(std::u16string_view dotted, AddressKind kind,
                                std::u16string& stored, std::u16string_view format, bool& changed,
                                bool force) {
    AddressCommand out;
    const std::u16string printer = PrinterFromDotted(dotted);
    // Case is ignored, so stored text such as "C0A80001" counts as unchanged against "c0a80001".
    const bool differs = !text::EqualsIgnoreAsciiCase(printer, stored);
    if (differs || force) {
        const bool valid =
            kind == AddressKind::kMask ? IsValidMask(dotted) : IsValidAddress(dotted);
        // On error, `stored` and `changed` are left as they were and no command is returned.
        if (!valid || printer.empty()) {
            out.error = true;
            return out;
        }
        stored = printer;
        changed = true;
        out.command = text::Format(format, {printer});
        return out;
    }
    // An unchanged value is still sent when `changed` was already set on entry, provided the text
    // converts.
    if (changed && !printer.empty()) out.command = text::Format(format, {printer});
    return out;
}

}  // namespace ov::pages
