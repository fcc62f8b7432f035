#pragma once
// The panel-lock password: its encoding for "@PJL IWAPWD PNLENCRYPTPWD=...",
// the scrambling key setting, and the check that runs before most exchanges.
//
// Encoding. The text is converted to the ANSI code page, XORed with a
// repeating 4-byte key (byte i with key byte i mod 4) and written in standard
// Base64 (RFC 4648 alphabet, "=" padding). For a four-digit entry the text is
// its number times 100 in six digits: "1234" travels as the encoding of
// "123400".
//
// The scrambling key (registry value "PanelKey"). The printer's firmware knows
// the same key, so it is the same in every installation; it is still read
// from the per-model key rather than built in:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\Orvo\Vigilor\Printers\<driver name>
//       "PanelKey"   REG_BINARY, exactly 4 bytes, the key bytes in order
//
// When the key or the value is missing, or the value is not REG_BINARY of
// exactly 4 bytes, the default key 5A C3 96 3C is used. The Vantrel only reads
// the value; an administrator sets it when a printer uses another key.
//
// The encoded password of the last accepted entry is kept in memory only, in
// the PrinterContext, for the Vantrel's run. It is never written to a file, a
// log or the screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace ov::link {

class ExchangeRequester;

using PanelKey = std::array<std::uint8_t, 4>;

// The key the printers use unless the registry names another.
inline constexpr PanelKey kDefaultPanelKey = {0x5A, 0xC3, 0x96, 0x3C};
inline constexpr std::u16string_view kPanelKeyValue = u"PanelKey";

// The key of the per-model registry key of `driver_name`, or the default.
PanelKey ReadPanelKey(reg::Registry& registry, std::u16string_view driver_name);

// Largest text the scrambler takes, in bytes.
inline constexpr std::size_t kPanelTextCapacity = 260;

// Refusals of the scrambler and the encoder.
inline constexpr int kNullBuffer = -1;
inline constexpr int kEmptyBuffer = -2;    // input length or output capacity below 1
inline constexpr int kShortCapacity = -3;  // output capacity too small

// XORs `size` bytes of `in` with the repeating key into `out` of `capacity`
// bytes (in and out may be the same buffer). Returns the byte count, or a
// refusal.
int ScramblePanelBytes(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                       std::size_t capacity, const PanelKey& key);

// Base64 of `in` into `out` of `capacity` characters with a terminating NUL.
// Returns the character count, or a refusal (null output: kNullBuffer;
// capacity below what the text and its NUL need: kShortCapacity).
int Base64EncodeInto(std::span<const std::uint8_t> in, char* out, std::size_t capacity);
// The same as a string.
std::string Base64Encode(std::span<const std::uint8_t> in);

// The encoded form of `text`, or nothing when the scrambler refuses it (an
// empty text, or one longer than kPanelTextCapacity bytes in the ANSI code
// page).
std::optional<std::u16string> EncodePanelPassword(std::u16string_view text,
                                                  const PanelKey& key = kDefaultPanelKey);

// The text sent for a four-digit entry: its number times 100, padded on the
// left with "0" to six characters. Nothing unless `entry` is exactly four
// decimal digits.
std::optional<std::u16string> PanelPlainText(std::u16string_view entry);

// The command that submits an encoded password.
std::u16string PanelPasswordCommand(std::u16string_view encoded);
// The command that asks whether the panel is locked.
inline constexpr std::u16string_view kPanelLockQuery = u"@PJL DINQUIRE IWAPANELLOCK\r\n";

// The panel-lock check for a requester, on the user-interface thread: runs
// the Password dialog modally (over the progress dialog when one is open,
// else over the requester's window). OK: the panel-lock state becomes 1 and
// the result is true. Cancel: a state of -1 becomes 0 and the result is false.
bool CheckPanelLock(ExchangeRequester& requester);

}  // namespace ov::link
