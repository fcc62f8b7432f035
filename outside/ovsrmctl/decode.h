#pragma once
// How ovsrmctl shows a status value: its bytes in hex, and what the layout of
// the printer status record says they mean.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov::srmctl {

// 16 bytes a line: offset, hex.
std::string HexDump(const std::vector<std::uint8_t>& bytes);
// The decoded value, one or more lines; empty for values without a known layout.
std::string Decode(std::u16string_view name, const std::vector<std::uint8_t>& bytes);
// The decoded value on one line (the hex when there is no known layout).
std::string OneLine(std::u16string_view name, const std::vector<std::uint8_t>& bytes);

}  // namespace ov::srmctl
