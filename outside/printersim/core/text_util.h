#pragma once
// Small helpers for the 8-bit texts of PJL lines, configuration and control
// commands. PJL words compare ignoring ASCII case.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::printersim {

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);

// Without blanks, tabs, CR and LF at either end.
std::string_view Trim(std::string_view s);
// Splits at runs of blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view s);

// A key of INFO IWADEVICE or a word of INFO IWAOPTIONS: 1 to 32 upper-case
// letters, digits and "_".
bool IsDeviceKey(std::string_view key);
// A value that goes into a PJL reply line: at most 200 bytes, no line breaks,
// form feeds or NULs.
bool IsReplyText(std::string_view v);

// A decimal number: an optional sign and 1 to 9 digits, nothing else.
std::optional<long> ParseDecimal(std::string_view s);
// A number in decimal or, with "0x", hexadecimal; at most 32 bits.
std::optional<std::uint32_t> ParseNumber(std::string_view s);

// Upper-case hexadecimal, two digits per byte, bytes in order.
std::string HexBytes(std::span<const std::uint8_t> bytes);

// "KEY=VALUE" split at the first "=", the value without surrounding quotes.
struct KeyValue {
    std::string_view key;
    std::string_view value;
};
std::optional<KeyValue> SplitKeyValue(std::string_view word);
std::string_view Unquote(std::string_view s);

}  // namespace ov::printersim
