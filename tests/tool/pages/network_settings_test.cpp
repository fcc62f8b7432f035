// The address the Network Settings page opens for a port address: IPv6 in
// brackets and cut before a prefix length or zone, and no address at all for
// a port that is no TCP/IP port, an empty text or a host that is no host.

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace ov::pages
