/*
 * Builds the panel-lock password command. A four-digit entry becomes six-digit text, which is
 * converted to ANSI, XORed with a four-byte key from the per-model registry key or the default,
 * Base64-encoded and wrapped in the PJL command. The scrambler and encoder write into caller
 * buffers and return a count or a negative refusal, while the string wrappers size their own
 * buffers.
 */
#include "tool/link/panel_lock.h"

#include <vector>

#include "platform/text/text.h"

namespace ov::link {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::u16string_view kPrintersKey = u"SOFTWARE\\Orvo\\Vigilor\\Printers\\";

// Characters of the Base64 text of `n` bytes, without the terminator.
std::size_t Base64Length(std::size_t n) {
    // Every started group of three bytes gives four characters: 1 byte gives 4, and 4 bytes give
    // (4+2)/3*4 = 8.
    return (n + 2) / 3 * 4;
}

}  // namespace

PanelKey ReadPanelKey(reg::Registry& registry, std::u16string_view driver_name) {
    // Every missing piece falls back to the default key: an empty driver name, a key that does not
    // open, a failed query, or a value that is not REG_BINARY of exactly four bytes.
    if (driver_name.empty()) return kDefaultPanelKey;
    std::u16string path(kPrintersKey);
    path.append(driver_name);
    reg::UniqueKey key;
    if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, path, reg::KEY_READ, &key) !=
        reg::ERROR_SUCCESS)
        return kDefaultPanelKey;
    reg::DWORD type = 0;
    std::vector<reg::BYTE> bytes;
    if (reg::QueryBinary(registry, key.get(), kPanelKeyValue, &type, &bytes) !=
            reg::ERROR_SUCCESS ||
        type != reg::REG_BINARY || bytes.size() != PanelKey{}.size())
        return kDefaultPanelKey;
    PanelKey result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = bytes[i];
    return result;
}

int ScramblePanelBytes(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                       std::size_t capacity, const PanelKey& key) {
    // Refusals are checked in order: null buffers, then empty input or output, then too small an
    // output. Input past the int range also counts as too small, since the count is returned as an
    // int. Byte 5 takes key byte 1.
    if (!in || !out) return kNullBuffer;
    if (size < 1 || capacity < 1) return kEmptyBuffer;
    if (capacity < size) return kShortCapacity;
    if (size > static_cast<std::size_t>(INT32_MAX)) return kShortCapacity;
    for (std::size_t i = 0; i < size; ++i)
        out[i] = in[i] ^ key[i % key.size()];
    return static_cast<int>(size);
}

int Base64EncodeInto(std::span<const std::uint8_t> in, char* out, std::size_t capacity) {
    if (!out) return kNullBuffer;
    const std::size_t length = Base64Length(in.size());
    // The text and its terminator must fit whole: a capacity worked out as
    // 4/3 of the input falls short for inputs that are not a multiple of 3.
    if (in.size() > static_cast<std::size_t>(INT32_MAX) / 2 || capacity < length + 1)
        return kShortCapacity;
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 0x3F];
        out[o++] = kAlphabet[(v >> 12) & 0x3F];
        out[o++] = kAlphabet[(v >> 6) & 0x3F];
        out[o++] = kAlphabet[v & 0x3F];
    }
    const std::size_t rest = in.size() - i;
    // A one-byte tail gives two characters and "==", and a two-byte tail gives three and "=". Five
    // bytes thus give 4 + 4 = 8 characters, matching Base64Length.
    if (rest > 0) {
        std::uint32_t v = in[i] << 16;
        if (rest == 2) v |= in[i + 1] << 8;
        out[o++] = kAlphabet[(v >> 18) & 0x3F];
        out[o++] = kAlphabet[(v >> 12) & 0x3F];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
    return static_cast<int>(o);
}

std::string Base64Encode(std::span<const std::uint8_t> in) {
    // The extra character holds the encoder's NUL. The text is then cut to the returned count, and
    // a refusal leaves it empty.
    std::string text(Base64Length(in.size()) + 1, '\0');
    const int n = Base64EncodeInto(in, text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::optional<std::u16string> EncodePanelPassword(std::u16string_view text, const PanelKey& key) {
    const std::string ansi = text::ToAnsi(text);
    std::array<std::uint8_t, kPanelTextCapacity> scrambled{};
    const int n = ScramblePanelBytes(reinterpret_cast<const std::uint8_t*>(ansi.data()),
                                     ansi.size(), scrambled.data(), scrambled.size(), key);
    if (n < 1) return std::nullopt;
    const std::string encoded =
        Base64Encode(std::span<const std::uint8_t>(scrambled.data(), static_cast<std::size_t>(n)));
    // Drop the scrambled bytes rather than leave them on the stack.
    scrambled.fill(0);
    return text::FromAnsi(encoded);
}

std::optional<std::u16string> PanelPlainText(std::u16string_view entry) {
    if (entry.size() != 4) return std::nullopt;
    long n = 0;
    for (char16_t c : entry) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    // Four digits keep n within 0 to 9999, so the product is at most 999900. For example, "0012"
    // gives 1200, padded to "001200".
    std::u16string digits = text::Format(u"%d", {n * 100});
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), u'0');
    return digits;
}

std::u16string PanelPasswordCommand(std::u16string_view encoded) {
    std::u16string command = u"@PJL IWAPWD PNLENCRYPTPWD=\"";
    command.append(encoded);
    command.append(u"\"\r\n");
    return command;
}

}  // namespace ov::link
