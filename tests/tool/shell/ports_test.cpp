// Port addresses and kinds over an in-memory spooler and a scripted resolver.

#include "tool/link/ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/spooler/memory_spooler.h"
#include "platform/text/text.h"
#include "tests/tool/shell/test_support.h"

namespace ov::link {
namespace {

using shell::testing::V4;
using ::testing::ElementsAre;

// Each test gets a fresh spooler and resolver. Of the TCP ports, only IP_printer's host is known
// to the resolver. IP_gone's host never resolves, IP_v6 carries an IPv6 address, and USB_over_ip
// has a USB-like name behind a TCP port.
class PortsTest : public ::testing::Test {
  protected:
    PortsTest() {
        spooler_.AddLocalPort(u"USB001", u"USB Monitor");
        spooler_.AddLocalPort(u"LPT1");
        spooler_.AddTcpPort(u"IP_192.0.2.10", u"192.0.2.10");
        spooler_.AddTcpPort(u"IP_v6", u"2001:db8::1");
        spooler_.AddTcpPort(u"IP_printer", u"printer.example");
        spooler_.AddTcpPort(u"IP_gone", u"gone.example");
        spooler_.AddTcpPort(u"USB_over_ip", u"192.0.2.30");
        // Two addresses for one host, so that resolution can be checked to take the first:
        // IP_printer is expected to come back as 192.0.2.20.
        resolver_.AddHost("printer.example", {V4(20), V4(21)});
    }

    // Gives the node names the resolver was asked for, in call order, so that tests can check the
    // exact sequence of lookups and not just their result.
    std::vector<std::string> Nodes() const {
        std::vector<std::string> nodes;
        for (const auto& c : resolver_.Calls())
            nodes.push_back(c.node);
        return nodes;
    }

    spool::MemorySpooler spooler_;
    net::ScriptedResolver resolver_;
};

// Each row pairs a port with the text already in the caller's string, the code GetPortAddress
// returns, and the text left behind. Listed ports replace the text with their address; an unlisted
// one leaves it.
TEST_F(PortsTest, GetPortAddressResults) {
    const struct {
        std::u16string_view port;
        std::u16string_view caller_text;  // what the caller's text holds before
        int result;
        std::u16string_view address;
    } cases[] = {
        {u"USB001", u"", kAddressNotTcp, u"USB001"},
        {u"LPT1", u"", kAddressNotTcp, u"LPT1"},
        {u"IP_192.0.2.10", u"", kAddressIpv4, u"192.0.2.10"},
        {u"IP_v6", u"", kAddressIpv6, u"2001:db8::1"},
        {u"IP_printer", u"", kAddressNotNumeric, u"printer.example"},
        // A port missing from the list leaves the caller's text, which is
        // then what is checked.
        {u"NOT_LISTED", u"", kAddressNotNumeric, u""},
        {u"NOT_LISTED", u"192.0.2.9", kAddressIpv4, u"192.0.2.9"},
        // Port names are compared exactly.
        {u"usb001", u"", kAddressNotNumeric, u""},
    };
    // A fresh resolver per test means every call recorded below comes from this loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.port));
        std::u16string address(c.caller_text);
        EXPECT_EQ(GetPortAddress(spooler_, resolver_, c.port, &address), c.result);
        EXPECT_EQ(address, c.address);
    }
    // The numeric check never looks a name up.
    for (const auto& call : resolver_.Calls())
        EXPECT_EQ(call.flags, net::kAiNumericHost) << call.node;
}

// When the port list cannot be read, the result differs from a port that is simply not listed.
// LookUpPortAddress returns kLookUpFailed and empties the string, GetPortAddress then checks that
// empty text, and GetPortKind has no kind at all, where NOT_LISTED yields Usb in PortKinds.
TEST_F(PortsTest, UnreadablePortListIsAFailureNotAnotherMonitor) {
    spooler_.FailCall(spool::SpoolerCall::kEnumPorts, sys::kErrorAccessDenied);
    std::u16string address = u"left over";
    EXPECT_EQ(LookUpPortAddress(spooler_, u"USB001", &address), kLookUpFailed);
    EXPECT_EQ(address, u"");
    address = u"left over";
    EXPECT_EQ(GetPortAddress(spooler_, resolver_, u"USB001", &address), kAddressNotNumeric);
    EXPECT_EQ(address, u"");
    EXPECT_EQ(GetPortKind(spooler_, u"USB001"), std::nullopt);
}

// If only the monitor query fails, the port is still recognized as TCP from the list, but no
// address is read, so the text is emptied, not kept.
TEST_F(PortsTest, MonitorThatCannotBeAskedGivesAnEmptyAddress) {
    spooler_.FailCall(spool::SpoolerCall::kXcvData, sys::kErrorNotSupported);
    std::u16string address = u"left over";
    EXPECT_EQ(LookUpPortAddress(spooler_, u"IP_192.0.2.10", &address), kLookUpTcpPort);
    EXPECT_EQ(address, u"");
}

// The port name IP_printer is not a host, so that attempt fails; the monitor's host name then
// resolves, and exactly one name-info call follows the success.
TEST_F(PortsTest, ResolveTriesThePortNameThenTheMonitorsHostName) {
    std::u16string address;
    EXPECT_TRUE(ResolvePortAddress(spooler_, resolver_, u"IP_printer", &address));
    EXPECT_EQ(address, u"192.0.2.20");  // the first address
    EXPECT_THAT(Nodes(), ElementsAre("IP_printer", "printer.example"));
    EXPECT_EQ(resolver_.NameInfoCalls(), 1);
}

// One attempt on the port name plus six on the monitor's host make seven node lookups in all. With
// nothing resolved, no name-info call is made.
TEST_F(PortsTest, ResolveGivesUpAfterSevenAttempts) {
    std::u16string address;
    EXPECT_FALSE(ResolvePortAddress(spooler_, resolver_, u"IP_gone", &address));
    EXPECT_THAT(Nodes(), ElementsAre("IP_gone", "gone.example", "gone.example", "gone.example",
                                     "gone.example", "gone.example", "gone.example"));
    EXPECT_EQ(resolver_.NameInfoCalls(), 0);
}

// lab-printer is not a listed port, yet it resolves as a host on the first address lookup, so no
// further attempt is made.
TEST_F(PortsTest, ResolveOfAPortNameThatIsAHostNeedsOneAttempt) {
    resolver_.AddHost("lab-printer", {V4(40)});
    std::u16string address;
    EXPECT_TRUE(ResolvePortAddress(spooler_, resolver_, u"lab-printer", &address));
    EXPECT_EQ(address, u"192.0.2.40");
    EXPECT_EQ(resolver_.AddrInfoCalls(), 1);
}

TEST_F(PortsTest, AnOverlongHostNameIsNeverCut) {
    // 258 characters: a valid address text, but more than a node name holds.
    const std::u16string long_host = std::u16string(250, u'a') + u".example";
    // 250 characters plus ".example" is 258.
    spooler_.AddTcpPort(u"IP_long", long_host);
    // A host named by the cut text must not be found through it.
    const std::string cut = std::string(250, 'a') + ".exam";
    // The cut text is 250 plus ".exam", 255 characters. Registering it as a real host means any
    // truncation would show up as a successful lookup.
    resolver_.AddHost(cut, {V4(50)});
    std::u16string address;
    EXPECT_EQ(GetPortAddress(spooler_, resolver_, u"IP_long", &address), kAddressNotNumeric);
    address.clear();
    // The overlong name fails both the numeric check and resolution outright. The zero call count
    // for the cut name shows it was never shortened and looked up.
    EXPECT_FALSE(ResolvePortAddress(spooler_, resolver_, u"IP_long", &address));
    EXPECT_EQ(resolver_.AddrInfoCalls(cut), 0);
}

// PortAddressText gives the text to show for a port and reports through found whether an address
// was found.
TEST_F(PortsTest, AddressTextAsShown) {
    const struct {
        std::u16string_view port;
        std::u16string_view text;
        bool found;
    } cases[] = {
        {u"USB001", u"USB001", true},
        {u"IP_192.0.2.10", u"192.0.2.10", true},
        {u"IP_printer", u"192.0.2.20", true},
        // Not resolvable: the monitor's host name is what is left to show.
        {u"IP_gone", u"gone.example", false},
        {u"NOT_LISTED", u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.port));
        // found starts as the opposite of the expected value, so each row proves the function
        // writes it.
        bool found = !c.found;
        EXPECT_EQ(PortAddressText(spooler_, resolver_, c.port, &found), c.text);
        EXPECT_EQ(found, c.found);
    }
}

// Kinds come from the listed port's name and monitor together. An unlisted port falls back to Usb,
// while a failed list read gives no kind.
TEST_F(PortsTest, PortKinds) {
    spooler_.AddLocalPort(u"usb002");
    const struct {
        std::u16string_view port;
        vantrel::PortKind kind;
    } cases[] = {
        {u"USB001", vantrel::PortKind::Usb},
        {u"usb002", vantrel::PortKind::Other},  // "USB" counts with its case
        {u"LPT1", vantrel::PortKind::Other},
        {u"IP_192.0.2.10", vantrel::PortKind::Network},
        {u"USB_over_ip", vantrel::PortKind::Network},  // the monitor decides, whatever the name
        {u"NOT_LISTED", vantrel::PortKind::Usb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.port));
        EXPECT_EQ(GetPortKind(spooler_, c.port), c.kind);
    }
    // The same name once listed in lower case: another port, another kind.
    EXPECT_EQ(ClassifyPort({spool::PortInfo2{u"usb001", u"USB Monitor", u"", 1}}, u"usb001"),
              vantrel::PortKind::Other);
    // The same monitor with the exact upper-case name gives Usb, where the lower-case listing just
    // above gives Other.
    EXPECT_EQ(ClassifyPort({spool::PortInfo2{u"USB001", u"USB Monitor", u"", 1}}, u"USB001"),
              vantrel::PortKind::Usb);
    // A monitor name with extra text after the expected one still counts as network, but the
    // lower-case form below does not.
    EXPECT_EQ(ClassifyPort({spool::PortInfo2{u"x", u"TCPMON.DLL v2", u"", 1}}, u"x"),
              vantrel::PortKind::Network);
    EXPECT_EQ(ClassifyPort({spool::PortInfo2{u"x", u"tcpmon.dll", u"", 1}}, u"x"),
              vantrel::PortKind::Other);
}

}  // namespace
}  // namespace ov::link
