// The TCP/IP Settings pages' read: the query, the address modes, the keys of
// both sets and how an address is shown.

#include "tool/pages/tcpip_settings.h"

#include <array>

#include "resources/vantrel_ids.h"
#include "tool/pages/ip_address.h"
#include "tool/pages/reply_check.h"

namespace ov::pages::tcpip {

namespace {

namespace ids = res::vantrel;

constexpr QueryRecord kQuery[] = {
    {{u"@PJL INFO IWATCPIP\r\n", u"IPMODE=", u"IPADDRESS=", u"SNMADDRESS=", u"GTWADDRESS="}},
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

constexpr ValueEntry kModes[] = {
    {ids::str::kIpModeAutoIp, u"AUTONET"}, {ids::str::kIpModeBootp, u"BOOTP"},
    {ids::str::kIpModeRarp, u"RARP"},      {ids::str::kIpModeDhcp, u"DHCP"},
    {ids::str::kIpModePanel, u"MANUAL"},
};

// In SettingIndex order. ExtractField finds a key only where a word starts,
// so "IPMODE=" is never taken from "WLIPMODE=".
constexpr std::array<std::u16string_view, kSettingCount> kKeys = {
    u"IPMODE=",   u"IPADDRESS=",   u"SNMADDRESS=",   u"GTWADDRESS=",
    u"WLIPMODE=", u"WLIPADDRESS=", u"WLSNMADDRESS=", u"WLGTWADDRESS=",
};

}  // namespace

Interface ChosenInterface(std::u16string_view printer_options) {
    return printer_options.find(u"MPC") != std::u16string_view::npos ? Interface::kWired
                                                                     : Interface::kWireless;
}

std::size_t SettingIndex(Interface set, Field field) {
    const std::size_t base = set == Interface::kWired ? 0 : kFieldCount;
    return base + static_cast<std::size_t>(field);
}

QueryTable Query() {
    return kQuery;
}

ValueTable Modes() {
    return kModes;
}

void TakeTcpIp(std::u16string_view body, std::vector<std::u16string>& values) {
    values.resize(kSettingCount);
    for (std::size_t i = 0; i < kSettingCount; ++i)
        values[i] = ExtractField(body, kKeys[i]);
}

std::u16string ShownAddress(std::u16string_view printer_text) {
    if (printer_text.empty()) return {};
    return DottedFromPrinter(printer_text);
}

}  // namespace ov::pages::tcpip
