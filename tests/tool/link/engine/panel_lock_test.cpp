// The panel-lock password's encoding: the scrambler, Base64, the text of a
// four-digit entry, the key setting, and agreement with the printer's side.

#include "tool/link/panel_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/printersim/core/password.h"
#include "platform/registry/memory_registry.h"
#include "platform/text/text.h"

namespace ov::link {
namespace {

// Views the characters of a string as raw bytes so the Base64 tests can feed text vectors to the
// byte encoder; the view borrows s and must not outlive it.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A four-digit entry becomes six characters by appending "00", so 1234 gives 123400 and leading
// zeros survive as in 0012 to 001200; anything that is not exactly four ASCII digits gives an
// empty result, including signs and spaces that a number parser would accept.
TEST(PanelPasswordTest, FourDigitsTravelAsTheirNumberTimesOneHundred) {
    EXPECT_EQ(PanelPlainText(u"1234"), u"123400");
    EXPECT_EQ(PanelPlainText(u"0012"), u"001200");
    EXPECT_EQ(PanelPlainText(u"0000"), u"000000");
    EXPECT_EQ(PanelPlainText(u"9999"), u"999900");
    for (std::u16string_view bad : {u"", u"123", u"12345", u"12a4", u" 123", u"+123", u"-123"})
        EXPECT_FALSE(PanelPlainText(bad)) << text::ToUtf8(bad);

    // A fixed expected value for the default key pins the whole chain of plain text, scrambler and
    // Base64; the command then wraps the encoded text in quotes and ends with CR LF.
    EXPECT_EQ(EncodePanelPassword(u"123400"), u"a/GlCGrz");
    EXPECT_EQ(PanelPasswordCommand(u"a/GlCGrz"), u"@PJL IWAPWD PNLENCRYPTPWD=\"a/GlCGrz\"\r\n");
}

// Compares all 10000 PINs under three keys: the default, all zeros, and one that mixes high and
// low bits, so a sign or bit-order slip in either encoder shows up.
TEST(PanelPasswordTest, AgreesWithThePrinterForEveryPinAndKey) {
    const std::vector<PanelKey> keys = {
        kDefaultPanelKey, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0x01, 0x80, 0x7F}};
    for (const PanelKey& key : keys) {
        printersim::PanelKey sim_key;
        // The simulator has its own key type, so the bytes are copied across rather than the key
        // being passed directly.
        std::copy(key.begin(), key.end(), sim_key.begin());
        for (int n = 0; n <= 9999; ++n) {
            char pin[8];
            // %04d keeps leading zeros, giving "0007" for 7, which is the only form PanelPlainText
            // accepts.
            std::snprintf(pin, sizeof pin, "%04d", n);
            const auto plain = PanelPlainText(text::FromUtf8(pin));
            ASSERT_TRUE(plain) << pin;
            const auto encoded = EncodePanelPassword(*plain, key);
            ASSERT_TRUE(encoded) << pin;
            // The tool encodes to UTF-16 and the simulator to narrow text, so the tool's result is
            // converted before comparing.
            ASSERT_EQ(text::ToAnsi(*encoded), printersim::EncodePanelPassword(pin, sim_key)) << pin;
        }
    }
}

TEST(PanelPasswordTest, EncoderRefusesEmptyAndOverlongTexts) {
    EXPECT_FALSE(EncodePanelPassword(u""));
    // The capacity is inclusive: a text of exactly kPanelTextCapacity characters encodes, and one
    // more is refused.
    EXPECT_TRUE(EncodePanelPassword(std::u16string(kPanelTextCapacity, u'7')));
    EXPECT_FALSE(EncodePanelPassword(std::u16string(kPanelTextCapacity + 1, u'7')));
}

TEST(PanelPasswordTest, ScramblerRefusals) {
    std::uint8_t in[4] = {1, 2, 3, 4};
    std::uint8_t out[4] = {};
    struct Case {
        const char* name;
        const std::uint8_t* in;
        std::size_t size;
        std::uint8_t* out;
        std::size_t capacity;
        int result;
    };
    // Null buffers report kNullBuffer, a zero input size or zero capacity reports kEmptyBuffer,
    // and a capacity below the input size reports kShortCapacity; on success the byte count is
    // returned.
    const Case cases[] = {
        {"null input", nullptr, 4, out, 4, kNullBuffer},
        {"null output", in, 4, nullptr, 4, kNullBuffer},
        {"empty input", in, 0, out, 4, kEmptyBuffer},
        {"no capacity", in, 4, out, 0, kEmptyBuffer},
        {"capacity below input", in, 4, out, 3, kShortCapacity},
        {"fits", in, 4, out, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScramblePanelBytes(c.in, c.size, c.out, c.capacity, kDefaultPanelKey), c.result)
            << c.name;
    // The key repeats every four bytes; scrambling twice gives the input back.
    std::uint8_t five[5] = {0, 0, 0, 0, 0};
    // Input and output may be the same buffer; scrambling zeros makes the output show the
    // per-position pattern directly, so its fifth byte equals the first.
    ASSERT_EQ(ScramblePanelBytes(five, 5, five, 5, kDefaultPanelKey), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(five, five + 5),
              (std::vector<std::uint8_t>{0x5A, 0xC3, 0x96, 0x3C, 0x5A}));
    // A second pass with the same key over the scrambled bytes restores the zeros.
    ASSERT_EQ(ScramblePanelBytes(five, 5, five, 5, kDefaultPanelKey), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(five, five + 5), std::vector<std::uint8_t>(5, 0));
}

TEST(PanelPasswordTest, Base64OfTheStandardVectors) {
    // The vectors cover each padding case: lengths of 1 and 2 modulo 3 need two and one '='
    // respectively, and the bytes above 0x7F check that input is taken as unsigned.
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [in, out] : vectors)
        EXPECT_EQ(Base64Encode(Bytes(in)), out) << in;
}

TEST(PanelPasswordTest, Base64NeedsRoomForTheWholeTextAndItsTerminator) {
    char out[16];
    // Four bytes make eight characters: 4/3 of the input plus one would be
    // six, which does not hold them.
    EXPECT_EQ(Base64EncodeInto(Bytes("abcd"), out, 6), kShortCapacity);
    // Eight places are still short because the terminator needs a ninth; nine succeeds and returns
    // 8, the length without the terminator.
    EXPECT_EQ(Base64EncodeInto(Bytes("abcd"), out, 8), kShortCapacity);
    EXPECT_EQ(Base64EncodeInto(Bytes("abcd"), out, 9), 8);
    EXPECT_STREQ(out, "YWJjZA==");
    // A null output reports kNullBuffer even though the capacity would be enough.
    EXPECT_EQ(Base64EncodeInto(Bytes("abc"), nullptr, 9), kNullBuffer);
}

TEST(PanelPasswordTest, KeyComesFromTheModelKeyOrDefaults) {
    // The driver name selects the registry key under which the panel key is looked up.
    constexpr std::u16string_view kDriver = u"Orvo 7730cx Color Printer PCL6";
    struct Case {
        const char* name;
        const char* reg_text;  // the HKLM hive
        PanelKey key;
    };
    // Only a binary value of exactly four bytes replaces the default; a missing key, a missing
    // value, a three-byte value and a DWORD holding the same digits all fall back to
    // kDefaultPanelKey.
    const Case cases[] = {
        {"no model key", "", kDefaultPanelKey},
        {"no value",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer "
         "PCL6]\n\"PrinterModel\"=\"X\"\n",
         kDefaultPanelKey},
        {"four bytes",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer "
         "PCL6]\n\"PanelKey\"=hex:01,02,03,04\n",
         {1, 2, 3, 4}},
        {"three bytes",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer "
         "PCL6]\n\"PanelKey\"=hex:01,02,03\n",
         kDefaultPanelKey},
        {"a number",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer "
         "PCL6]\n\"PanelKey\"=dword:01020304\n",
         kDefaultPanelKey},
    };
    for (const Case& c : cases) {
        reg::MemoryRegistry registry;
        // Each case gets a fresh registry, and the import needs the .reg header line, so it is
        // prepended to the case's text.
        const std::string hive = std::string("Windows Registry Editor Version 5.00\n") + c.reg_text;
        ASSERT_EQ(registry.ImportText(reg::HKEY_LOCAL_MACHINE, hive), reg::ERROR_SUCCESS)
            << c.name << ": " << registry.HiveError(reg::HKEY_LOCAL_MACHINE);
        EXPECT_EQ(ReadPanelKey(registry, kDriver), c.key) << c.name;
    }
}

}  // namespace
}  // namespace ov::link
