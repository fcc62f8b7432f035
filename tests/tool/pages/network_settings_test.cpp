// The address the Network Settings page opens for a port address: IPv6 in
// brackets and cut before a prefix length or zone, and no address at all for
// a port that is no TCP/IP port, an empty text or a host that is no host.
// And what the page reads for the options the printer reported.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/link/ports.h"
#include "tool/pages/network_settings_page.h"

namespace ov::pages {
namespace {

TEST(NetworkSettingsAddressTest, OnlyRealHostsGetTheReportAddress) {
    struct Case {
        int kind;
        std::u16string address;
        std::optional<std::u16string> expected;
    };
    const Case cases[] = {
        {link::kAddressIpv4, u"192.168.0.7", u"http://192.168.0.7/setting/rptsvr.htm"},
        {link::kAddressNotNumeric, u"printer.example",
         u"http://printer.example/setting/rptsvr.htm"},
        {link::kAddressIpv6, u"fe80::1%3", u"http://[fe80::1]/setting/rptsvr.htm"},
        {link::kAddressIpv6, u"2001:db8::5/64", u"http://[2001:db8::5]/setting/rptsvr.htm"},
        {link::kAddressIpv6, u"2001:db8::5/64%eth0", u"http://[2001:db8::5]/setting/rptsvr.htm"},
        // A port of another monitor gives its name, not an address.
        {link::kAddressNotTcp, u"USB001", std::nullopt},
        {link::kAddressNotNumeric, u"", std::nullopt},
        {link::kAddressIpv6, u"%3", std::nullopt},
        {link::kAddressNotNumeric, u"my printer", std::nullopt},
        {link::kAddressNotNumeric, u"a\"b", std::nullopt},
        {link::kAddressNotNumeric, u"a\nb", std::nullopt},
        {link::kAddressNotNumeric, u"host/evil?x", std::nullopt},
        {link::kAddressNotNumeric, u"user@host", std::nullopt},
        {link::kAddressIpv4, u"10.0.0.1:8080", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(network_settings::ReportAddress(c.kind, c.address), c.expected)
            << std::string(c.address.begin(), c.address.end());
}

// Until the options are known both switches are read; then only the one of
// the printer's interface, so that a printer answering "?" for the switch of
// the interface it lacks stays readable.
TEST(NetworkSettingsQueryTest, OnlyTheSwitchOfTheKnownInterfaceIsRead) {
    struct Case {
        std::u16string_view options;
        std::vector<std::u16string_view> queries;
    };
    constexpr std::u16string_view kWired = u"@PJL DINQUIRE IWAHTTP\r\n";
    constexpr std::u16string_view kWireless = u"@PJL DINQUIRE IWAWIRELESSHTTP\r\n";
    constexpr std::u16string_view kDevice = u"@PJL INFO IWADEVICE\r\n";
    constexpr std::u16string_view kOptions = u"@PJL INFO IWAOPTIONS\r\n";
    const Case cases[] = {
        {u"", {kWired, kWireless, kDevice, kOptions}},
        {u"DUPLEX\r\nTRAY2\r\nMPC", {kWired, kDevice, kOptions}},
        {u"DUPLEX\r\nTRAY2", {kWireless, kDevice, kOptions}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string_view> queries;
        for (const QueryRecord& r : network_settings::QueryFor(c.options))
            queries.push_back(r.Query());
        EXPECT_EQ(queries, c.queries) << std::string(c.options.begin(), c.options.end());
    }
}

}  // namespace
}  // namespace ov::pages
