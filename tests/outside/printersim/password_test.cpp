/*
 * Tests the Base64 codec and the panel-password scheme built on it. PanelPlainText turns four
 * digits into the text that gets scrambled, and EncodePanelPassword scrambles that text under a
 * PanelKey and encodes it in Base64. PanelPasswordMatches checks a value sent by the host against
 * the stored password and key.
 */
#include "outside/printersim/core/password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::printersim {
namespace {

// Copies the characters of s as raw bytes, including any zero bytes, so that byte vectors can be
// compared.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // The last vector gives its length explicitly so that the embedded zero byte is kept.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string_view("\xff\xfe\x00", 3), "//4A"},
    };
    // Each case checks encoding, then checks that decoding gives back the original bytes exactly.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(Bytes(plain)), encoded) << encoded;
        const auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, Bytes(plain)) << encoded;
    }
}

// The refused texts include wrong or missing padding, characters outside the alphabet, data after
// padding and an embedded space.
TEST(Base64Test, RefusesMalformedText) {
    for (std::string_view bad :
         {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zm=v", "Zh==", "Zm9=", "====", "Zg==Zg==", "a/GlCGr z"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

// The host and the printer must agree on these exact texts, so they are
// spelled out rather than computed.
TEST(PanelPasswordTest, EncodesTheDigitsTimesHundredWithTheDefaultKey) {
    // Two zeros are appended, and leading zeros of the digits are kept.
    EXPECT_EQ(PanelPlainText("1234"), "123400");
    EXPECT_EQ(PanelPlainText("0012"), "001200");
    EXPECT_EQ(EncodePanelPassword("1234", kDefaultPanelKey), "a/GlCGrz");
    EXPECT_EQ(EncodePanelPassword("0012", kDefaultPanelKey), "avOnDmrz");
    EXPECT_EQ(EncodePanelPassword("1234", PanelKey{1, 2, 3, 4}), "MDAwMDEy");
}

TEST(PanelPasswordTest, AcceptsOnlyTheEncodingOfThePasswordUnderTheKey) {
    const PanelKey other{1, 2, 3, 4};
    struct Case {
        std::string_view sent;
        std::string_view pin;
        PanelKey key;
        bool match;
    };
    // Matching fails for a different password, for a different key, for a value that is not
    // Base64, and for an empty value or an empty stored password. Surrounding double quotes are
    // accepted.
    const Case cases[] = {
        {"a/GlCGrz", "1234", kDefaultPanelKey, true},
        {"\"a/GlCGrz\"", "1234", kDefaultPanelKey, true},  // quoted as in the PJL line
        {"MDAwMDEy", "1234", other, true},
        {"a/GlCGrz", "1235", kDefaultPanelKey, false},  // wrong password
        {"a/GlCGrz", "1234", other, false},             // wrong key
        {"avOnDmrz", "1234", kDefaultPanelKey, false},
        {"a/GlCGr", "1234", kDefaultPanelKey, false},  // not Base64
        {"", "1234", kDefaultPanelKey, false},
        {"a/GlCGrz", "", kDefaultPanelKey, false},          // no password set
        {"MTIzNDAw", "1234", PanelKey{0, 0, 0, 0}, true},   // "123400" unscrambled
        {"MTIzNA==", "1234", PanelKey{0, 0, 0, 0}, false},  // the bare digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(PanelPasswordMatches(c.sent, c.pin, c.key), c.match) << c.sent << " " << c.pin;
}

TEST(PanelPasswordTest, KeysAreEightHexDigits) {
    // Either letter case is read, while PanelKeyText always writes upper case.
    EXPECT_EQ(ParsePanelKey("5AC3963C"), kDefaultPanelKey);
    EXPECT_EQ(ParsePanelKey("5ac3963c"), kDefaultPanelKey);
    EXPECT_EQ(PanelKeyText(kDefaultPanelKey), "5AC3963C");
    // Seven digits, nine digits and a non-hex character are all refused.
    EXPECT_FALSE(ParsePanelKey("5AC3963"));
    EXPECT_FALSE(ParsePanelKey("5AC3963CC"));
    EXPECT_FALSE(ParsePanelKey("5AC3963G"));
}

}  // namespace
}  // namespace ov::printersim
