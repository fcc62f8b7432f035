/*
 * Tests the two-way conversion between the printer's eight-hex-digit address text and dotted-quad
 * text, the separate validity rules for addresses and subnet masks, and the builder that turns an
 * edited dotted address into an IWASETTCPIP line. The builder updates the caller's stored text and
 * changed flag in place, so each builder case checks the command, the error, the stored text
 * afterwards and the flag together.
 */
#include "tool/pages/ip_address.h"

#include <gtest/gtest.h>

namespace ov::pages {
namespace {

TEST(IpAddressTest, PrinterTextAndDottedQuad) {
    struct Case {
        std::u16string_view printer, dotted;
    };
    // These round-trip: the printer text gives the dotted form, and the dotted form gives back the
    // same lower-case printer text.
    const Case both_ways[] = {
        {u"c0a80001", u"192.168.0.1"},
        {u"0a000001", u"10.0.0.1"},
        {u"00000000", u"0.0.0.0"},
        {u"ffffff00", u"255.255.255.0"},
    };
    for (const auto& c : both_ways) {
        EXPECT_EQ(DottedFromPrinter(c.printer), c.dotted);
        EXPECT_EQ(PrinterFromDotted(c.dotted), c.printer);
    }
    // Printer text is read loosely: upper case, a 0x prefix, fewer than eight digits, more than
    // eight digits and stray characters all still give an address; "c0a8zz" keeps its valid prefix
    // as the number, so c0a8 lands in the low bytes as 0.0.192.168.
    const Case to_dotted[] = {
        {u"", u"0.0.0.0"},
        {u"a000001", u"10.0.0.1"},
        {u"C0A80001", u"192.168.0.1"},
        {u"0xc0a80001", u"192.168.0.1"},
        {u"123456789", u"255.255.255.255"},
        {u"zz", u"0.0.0.0"},
        {u"c0a8zz", u"0.0.192.168"},
        {u" 1", u"0.0.0.1"},
    };
    for (const auto& c : to_dotted)
        EXPECT_EQ(DottedFromPrinter(c.printer), c.dotted);
    // Dotted text is read strictly: the wrong number of parts, an empty part, a part over 255 or
    // longer than three digits, letters or a leading space each give an empty result.
    for (std::u16string_view bad : {u"", u"1.2.3", u"1.2.3.4.5", u"1.2.3.256", u"1..2.3",
                                    u"1.2.3.0004", u"a.b.c.d", u" 1.2.3.4"})
        EXPECT_EQ(PrinterFromDotted(bad), u"") << std::string(bad.begin(), bad.end());
}

TEST(IpAddressTest, AddressAndMaskRules) {
    struct Case {
        std::u16string_view text;
        bool address, mask;
    };
    const Case cases[] = {
        {u"192.168.0.10", true, false},
        {u"127.0.0.1", false, false},
        {u"10.0.0.256", false, false},  // the last part is checked too
        {u"256.0.0.1", false, false},
        {u"1.2.3", false, false},
        {u"", false, false},
        {u"1.2.3.4.", false, false},
        {u"1.2.3.1234", false, false},
        {u"255.255.255.255", true, false},
        {u"255.255.255.0", true, true},
        {u"255.255.252.0", true, true},
        {u"0.0.0.0", true, true},
        {u"255.255.255.254", true, true},
        {u"255.0.255.0", true, false},
        {u"255.255.253.0", true, false},
        {u"128.0.0.1", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidAddress(c.text), c.address) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(IsValidMask(c.text), c.mask) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(IpAddressTest, Builder) {
    const std::u16string fmt = u"@PJL IWASETTCPIP IPADDRESS=%s\r\n";
    struct Case {
        const char* name;
        std::u16string_view dotted;
        AddressKind kind;
        std::u16string stored;
        bool changed, force;
        std::u16string command;
        bool error;
        std::u16string stored_after;
    };
    const Case cases[] = {
        {"changed address", u"10.0.0.1", AddressKind::kAddress, u"c0a80001", false, false,
         u"@PJL IWASETTCPIP IPADDRESS=0a000001\r\n", false, u"0a000001"},
        {"unchanged, compared ignoring case", u"192.168.0.1", AddressKind::kAddress, u"C0A80001",
         false, false, u"", false, u"C0A80001"},
        {"forced", u"192.168.0.1", AddressKind::kAddress, u"c0a80001", false, true,
         u"@PJL IWASETTCPIP IPADDRESS=c0a80001\r\n", false, u"c0a80001"},
        {"loopback refused", u"127.0.0.1", AddressKind::kAddress, u"c0a80001", false, false, u"",
         true, u"c0a80001"},
        {"all-ones mask refused", u"255.255.255.255", AddressKind::kMask, u"ffffff00", false, false,
         u"", true, u"ffffff00"},
        {"flag already set", u"255.255.255.0", AddressKind::kMask, u"ffffff00", true, false,
         u"@PJL IWASETTCPIP IPADDRESS=ffffff00\r\n", false, u"ffffff00"},
        {"unchanged but invalid is not checked", u"127.0.0.1", AddressKind::kAddress, u"7f000001",
         false, false, u"", false, u"7f000001"},
        {"forced invalid", u"127.0.0.1", AddressKind::kAddress, u"7f000001", false, true, u"", true,
         u"7f000001"},
    };
    for (const auto& c : cases) {
        std::u16string stored = c.stored;
        bool changed = c.changed;
        const AddressCommand r = BuildFromAddress(c.dotted, c.kind, stored, fmt, changed, c.force);
        EXPECT_EQ(r.command, c.command) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(stored, c.stored_after) << c.name;
        // The builder sets the changed flag whenever it makes a command and never clears one that
        // was already set.
        EXPECT_EQ(changed, c.changed || !c.command.empty()) << c.name;
    }
}

}  // namespace
}  // namespace ov::pages
