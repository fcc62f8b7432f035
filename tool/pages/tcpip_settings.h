#pragma once
// The printer's IPv4 configuration as both TCP/IP Settings pages read it: one
// INFO IWATCPIP block holds a wired set (IPMODE, IPADDRESS, SNMADDRESS,
// GTWADDRESS) and a wireless set (the same keys with "WL" in front). A
// printer with "MPC" in its options is shown and set by its wired set, any
// other by its wireless set.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pages/tables.h"

namespace ov::pages::tcpip {

// The four values of one set, in this order.
enum class Field { kMode, kAddress, kMask, kGateway };
inline constexpr std::size_t kFieldCount = 4;

enum class Interface { kWired, kWireless };
// Both sets: the wired values at 0-3, the wireless ones at 4-7.
inline constexpr std::size_t kSettingCount = 2 * kFieldCount;

// The set the pages use for a printer with these options.
Interface ChosenInterface(std::u16string_view printer_options);
// Where a value of a set is stored.
std::size_t SettingIndex(Interface set, Field field);

// The read, also the re-query after an apply.
QueryTable Query();
// The address modes in list order: display text -> the printer's word.
ValueTable Modes();

// The eight values of an IWATCPIP block into `values` (kSettingCount of
// them, in SettingIndex order); a missing key gives "".
void TakeTcpIp(std::u16string_view body, std::vector<std::u16string>& values);

// The dotted quad of a printer address, "" for an empty one: an address the
// printer did not report is unknown, not 0.0.0.0.
std::u16string ShownAddress(std::u16string_view printer_text);

}  // namespace ov::pages::tcpip
