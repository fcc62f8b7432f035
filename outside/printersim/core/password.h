#pragma once
// The panel-lock password as it travels in "@PJL IWAPWD PNLENCRYPTPWD=...".
//
// The host takes the four digits the user typed, writes their number times 100
// as six decimal digits ("1234" becomes "123400"), XORs the bytes with a
// repeating 4-byte key and encodes the result in standard Base64. The printer
// reverses the two steps and compares the text with its own password.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::printersim {

using PanelKey = std::array<std::uint8_t, 4>;

// The scrambling key both sides use unless the configuration names another.
inline constexpr PanelKey kDefaultPanelKey = {0x5A, 0xC3, 0x96, 0x3C};

// Eight hexadecimal digits ("5AC3963C") to a key.
std::optional<PanelKey> ParsePanelKey(std::string_view hex);
std::string PanelKeyText(const PanelKey& key);

// Repeating XOR with the key; applying it twice gives the input back.
void Scramble(std::span<std::uint8_t> bytes, const PanelKey& key);

// RFC 4648 Base64 with "=" padding. Decoding is strict: the length must be a
// multiple of four, only the alphabet and trailing padding are accepted.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

// A panel password is exactly four decimal digits.
bool IsValidPanelPassword(std::string_view pin);
// The text the host scrambles for `pin`: its number times 100 in six digits.
std::string PanelPlainText(std::string_view pin);
// What the host sends for `pin` (used by tests and by the control client).
std::string EncodePanelPassword(std::string_view pin, const PanelKey& key);
// True when `encoded` is the encoding of `pin` under `key`. Quotes around the
// value are accepted. The comparison does not stop at the first difference.
bool PanelPasswordMatches(std::string_view encoded, std::string_view pin, const PanelKey& key);

}  // namespace ov::printersim
