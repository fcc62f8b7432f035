// The TCP/IP block of the printer: which set a printer is shown by, and the
// eight values taken from a block whatever order the printer writes them in.

#include <gtest/gtest.h>

#include "tool/pages/tcpip_settings.h"

namespace ov::pages::tcpip {
namespace {

TEST(TcpIpSettingsTest, OptionsChooseTheSet) {
    EXPECT_EQ(ChosenInterface(u"DUPLEX\r\nTRAY2\r\nMPC\r\n"), Interface::kWired);
    EXPECT_EQ(ChosenInterface(u"DUPLEX\r\nTRAY2\r\n"), Interface::kWireless);
    EXPECT_EQ(ChosenInterface(u""), Interface::kWireless);
    EXPECT_EQ(SettingIndex(Interface::kWired, Field::kGateway), 3u);
    EXPECT_EQ(SettingIndex(Interface::kWireless, Field::kMode), 4u);
}

// A wireless key is never taken for the wired one it ends with, even when the
// wireless set comes first; a key the block lacks is empty.
TEST(TcpIpSettingsTest, TakesEachSetByItsOwnKeys) {
    std::vector<std::u16string> values;
    TakeTcpIp(
        u"WLIPMODE=MANUAL\r\nWLIPADDRESS=0a000001\r\nWLSNMADDRESS=ff000000\r\n"
        u"IPMODE=DHCP\r\nIPADDRESS=c0a80001\r\nGTWADDRESS=c0a800fe",
        values);
    EXPECT_EQ(values, (std::vector<std::u16string>{u"DHCP", u"c0a80001", u"", u"c0a800fe",
                                                   u"MANUAL", u"0a000001", u"ff000000", u""}));
}

TEST(TcpIpSettingsTest, EmptyAddressIsUnknown) {
    EXPECT_EQ(ShownAddress(u""), u"");
    EXPECT_EQ(ShownAddress(u"0a000001"), u"10.0.0.1");
    EXPECT_EQ(ShownAddress(u"00000000"), u"0.0.0.0");
}

}  // namespace
}  // namespace ov::pages::tcpip
