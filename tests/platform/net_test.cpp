#include <gtest/gtest.h>

#include "platform/net/resolver.h"

namespace ov::net {
namespace {

Address V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    Address x;
    x.family = Family::kInet;
    x.bytes = {a, b, c, d};
    return x;
}

TEST(NumericAddressTest, ParsesOnlyNumericAddresses) {
    struct Case {
        const char* text;
        Family family;  // kUnspec: not numeric
        const char* formatted;
    };
    const Case cases[] = {
        {"192.0.2.10", Family::kInet, "192.0.2.10"},
        {"2001:db8::1", Family::kInet6, "2001:db8::1"},
        {"2001:DB8:0:0:0:0:0:1", Family::kInet6, "2001:db8::1"},
        {"fe80::1%7", Family::kInet6, nullptr},
        {"::ffff:192.0.2.1", Family::kInet6, "::ffff:192.0.2.1"},
        {"printer.example", Family::kUnspec, nullptr},
        {"192.0.2.300", Family::kUnspec, nullptr},
        {"192.0.2", Family::kUnspec, nullptr},
        {" 192.0.2.10", Family::kUnspec, nullptr},
        {"fe80::1%", Family::kUnspec, nullptr},
        {"", Family::kUnspec, nullptr},
    };
    for (const auto& c : cases) {
        auto a = ParseNumericAddress(c.text);
        if (c.family == Family::kUnspec) {
            EXPECT_FALSE(a) << c.text;
            continue;
        }
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->family, c.family) << c.text;
        if (c.formatted) {
            EXPECT_EQ(FormatNumericAddress(*a), c.formatted) << c.text;
        }
    }
    EXPECT_EQ(ParseNumericAddress("fe80::1%7")->scope_id, 7u);
}

TEST(PosixResolverTest, NumericHostFlagResolvesAddressesAndRefusesNames) {
    PosixResolver resolver;
    AddrInfoHints numeric;
    numeric.flags = kAiNumericHost;

    auto v4 = resolver.GetAddrInfo("192.0.2.10", "", &numeric);
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->front().family, Family::kInet);
    auto v6 = resolver.GetAddrInfo("2001:db8::1", "", &numeric);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->front().family, Family::kInet6);
    EXPECT_EQ(resolver.GetAddrInfo("printer.example", "", &numeric).error(), kEaiNoName);
    EXPECT_EQ(resolver.GetAddrInfo("", "", nullptr).error(), kEaiNoName);

    auto name = resolver.GetNameInfo(v6->front().address, kNiNumericHost);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->host, "2001:db8::1");
    auto with_port = resolver.GetAddrInfo("127.0.0.1", "9100", &numeric);
    ASSERT_TRUE(with_port);
    EXPECT_EQ(with_port->front().address.port, 9100);
}

TEST(ScriptedResolverTest, CountsEveryAttempt) {
    ScriptedResolver resolver;
    resolver.AddHost("printer.example", {V4(192, 0, 2, 10), V4(192, 0, 2, 11)});
    resolver.FailHost("flaky.example", kEaiAgain);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(resolver.GetAddrInfo("never.example", "", nullptr).error(), kEaiNoName);
    EXPECT_EQ(resolver.GetAddrInfo("flaky.example", "", nullptr).error(), kEaiAgain);
    EXPECT_EQ(resolver.AddrInfoCalls("never.example"), 7);
    EXPECT_EQ(resolver.AddrInfoCalls(), 8);

    auto found = resolver.GetAddrInfo("printer.example", "9100", nullptr);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ(FormatNumericAddress((*found)[0].address), "192.0.2.10");
    EXPECT_EQ((*found)[1].address.port, 9100);

    // The numeric-host flag refuses names even when they are scripted.
    AddrInfoHints numeric;
    numeric.flags = kAiNumericHost;
    EXPECT_EQ(resolver.GetAddrInfo("printer.example", "", &numeric).error(), kEaiNoName);
    EXPECT_TRUE(resolver.GetAddrInfo("2001:db8::1", "", &numeric));
    EXPECT_EQ(resolver.Calls().back().flags, kAiNumericHost);
}

TEST(ScriptedResolverTest, ReverseLookupsAreNumericUnlessScripted) {
    ScriptedResolver resolver;
    resolver.AddReverse(V4(192, 0, 2, 10), "printer.example");
    EXPECT_EQ(resolver.GetNameInfo(V4(192, 0, 2, 10), kNiNumericHost)->host, "192.0.2.10");
    EXPECT_EQ(resolver.GetNameInfo(V4(192, 0, 2, 10), 0)->host, "printer.example");
    EXPECT_EQ(resolver.GetNameInfo(V4(192, 0, 2, 99), 0)->host, "192.0.2.99");
    EXPECT_EQ(resolver.GetNameInfo(V4(192, 0, 2, 99), kNiNameReqd).error(), kEaiNoName);
    EXPECT_EQ(resolver.NameInfoCalls(), 4);
}

TEST(DefaultResolverTest, CanBeReplacedAndRestored) {
    auto scripted = std::make_shared<ScriptedResolver>();
    scripted->AddHost("printer.example", {V4(192, 0, 2, 10)});
    SetDefaultResolver(scripted);
    EXPECT_TRUE(DefaultResolver().GetAddrInfo("printer.example", "", nullptr));
    EXPECT_EQ(scripted->AddrInfoCalls(), 1);
    SetDefaultResolver(nullptr);
    EXPECT_NE(dynamic_cast<PosixResolver*>(&DefaultResolver()), nullptr);
}

}  // namespace
}  // namespace ov::net
