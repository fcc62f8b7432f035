/*
 * Implements the panel-password encoding. A four-digit PIN becomes six decimal digits, is XORed
 * byte by byte with the 4-byte key and is Base64-encoded. PanelPasswordMatches runs the same steps
 * backwards on a received value and compares the result. Keys are read and printed as eight hex
 * digits. The Base64 codec is local and strict on decode, so a match depends on the exact received
 * text and not only on the bytes it decodes to.
 */
#include "outside/printersim/core/password.h"

#include <cstdio>

namespace ov::printersim {

namespace {

// The position of a character in this string is its 6-bit value, so Base64Value is a plain find.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Upper- and lower-case hex digits are both accepted; anything else gives -1, so the caller
// rejects the key.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Base64Value(char c) {
    const auto pos = kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

std::optional<PanelKey> ParsePanelKey(std::string_view hex) {
    if (hex.size() != 8) return std::nullopt;
    PanelKey key{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Each pair of digits is one key byte, high digit first: "3C" gives 3*16+12 = 60.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::string PanelKeyText(const PanelKey& key) {
    char buf[9];
    // Digits are printed in upper case, so a key parsed from lower-case text comes back in upper
    // case.
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", key[0], key[1], key[2], key[3]);
    return buf;
}

void Scramble(std::span<std::uint8_t> bytes, const PanelKey& key) {
    // The key repeats every four bytes: byte 5 uses key[1], since 5 % 4 = 1.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % key.size()];
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Every started group of three bytes becomes four characters: 6 bytes give 8 characters and 7
    // bytes give 12.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit value, which is cut into four 6-bit indexes from the top.
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and one "=".
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding is only looked for in the last group; an "=" anywhere else is not in the
        // alphabet and fails the decode.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            int d = 0;
            // Padded positions add zero bits, so v still holds 24 bits with the data at the top.
            if (j < 4 - static_cast<std::size_t>(pad)) {
                d = Base64Value(text[i + j]);
                if (d < 0) return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Bits that the padding drops must be zero, so that every byte string
        // has exactly one encoding.
        if (pad == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        if (pad == 1 && (v & 0xFF) != 0) return std::nullopt;
        // With two padding signs only the top byte is kept, with one the top two, with none all
        // three.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

bool IsValidPanelPassword(std::string_view pin) {
    if (pin.size() != 4) return false;
    for (char c : pin)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string PanelPlainText(std::string_view pin) {
    // Non-digit characters are skipped here; callers that need exactly four digits check
    // IsValidPanelPassword first.
    long n = 0;
    for (char c : pin)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    char buf[32];
    // Multiplying by 100 and padding to six digits turns "0042" into 4200 and then "004200".
    std::snprintf(buf, sizeof buf, "%06ld", n * 100);
    return buf;
}

std::string EncodePanelPassword(std::string_view pin, const PanelKey& key) {
    const std::string plain = PanelPlainText(pin);
    std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    Scramble(bytes, key);
    return Base64Encode(bytes);
}

bool PanelPasswordMatches(std::string_view encoded, std::string_view pin, const PanelKey& key) {
    if (!IsValidPanelPassword(pin)) return false;
    // Only a pair of surrounding double quotes is stripped; a quote at one end only stays and then
    // fails the strict decode.
    if (encoded.size() >= 2 && encoded.front() == '"' && encoded.back() == '"')
        encoded = encoded.substr(1, encoded.size() - 2);
    auto bytes = Base64Decode(encoded);
    if (!bytes) return false;
    // XOR undoes itself, so scrambling the decoded bytes again yields the plain text the host
    // built.
    Scramble(*bytes, key);
    const std::string expected = PanelPlainText(pin);
    if (bytes->size() != expected.size()) return false;
    // A differing bit in any byte leaves diff non-zero.
    unsigned diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned>((*bytes)[i] ^ static_cast<std::uint8_t>(expected[i]));
    return diff == 0;
}

}  // namespace ov::printersim
