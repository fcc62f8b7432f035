/*
 * Tests text conversions: single-byte ANSI text using Windows-1252, UTF-8 with replacement of
 * malformed input, ASCII-only and Unicode case-insensitive comparison, ToLong parsing in the
 * manner of strtol, and a printf-like Format. Format takes a braced list of string or number
 * arguments and must cope with missing, mismatched or malformed conversions.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace ov::text {
namespace {

TEST(AnsiTest, BytesAboveAsciiFollowWindows1252) {
    EXPECT_EQ(FromAnsi("\xE9"), u"\u00E9");
    EXPECT_EQ(FromAnsi("\x80"), u"\u20AC");
    EXPECT_EQ(FromAnsi("\x9F"), u"\u0178");
    // An unassigned byte maps to the code point with the same value, which is what lets every byte
    // survive the round trip tested below.
    EXPECT_EQ(FromAnsi("\x81"), u"\u0081");  // unassigned byte keeps its value
    EXPECT_EQ(ToAnsi(u"\u20AC\u00E9A"),
              "\x80\xE9"
              "A");
    EXPECT_EQ(ToAnsi(u"\u0178"), "\x9F");
}

TEST(AnsiTest, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToAnsi(u"a\u4E2Db"), "a?b");
    // The emoji is two UTF-16 units but produces a single question mark.
    EXPECT_EQ(ToAnsi(u"\U0001F600"), "?");  // one character, one mark
}

TEST(AnsiTest, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // All 256 byte values are converted out and back, unassigned ones included.
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Utf8Test, RoundTripAndMalformedInput) {
    const std::u16string text = u"Caf\u00E9 \u20AC \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");           // truncated sequence
    EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");   // overlong
    // Only the last character is checked, so how many replacement characters the encoded surrogate
    // gives is left open.
    EXPECT_EQ(FromUtf8("\xED\xA0\x80x").back(), u'x');  // encoded surrogate
    EXPECT_EQ(ToUtf8(u"\xD800"), "\xEF\xBF\xBD");       // lone surrogate
}

TEST(CaseTest, AsciiFoldingOnlyTouchesAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoreAsciiCase(u"Letter", u"LETTER"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(u"\u00E9", u"\u00C9"));
    EXPECT_EQ(FindIgnoreAsciiCase(u"TZ_HOUR=1\r\nhour=2", u"HOUR="), 3u);
    // Starting at index 4 skips the match at 3 and finds "hour=" just after the CRLF, at 11.
    EXPECT_EQ(FindIgnoreAsciiCase(u"TZ_HOUR=1\r\nhour=2", u"HOUR=", 4), 11u);
    EXPECT_EQ(FindIgnoreAsciiCase(u"ab", u"abc"), std::u16string_view::npos);
    EXPECT_LT(CompareIgnoreAsciiCase(u"alpha", u"Beta"), 0);
}

TEST(CaseTest, PrinterNamesCompareIgnoringUnicodeCase) {
    EXPECT_TRUE(EqualsIgnoreCase(u"B\u00FCro Drucker", u"B\u00DCRO DRUCKER"));
    EXPECT_TRUE(EqualsIgnoreCase(u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179"));
    EXPECT_TRUE(EqualsIgnoreCase(u"\u041F\u0440\u0438\u043D\u0442\u0435\u0440",
                                 u"\u043F\u0420\u0418\u041D\u0422\u0415\u0420"));
    EXPECT_FALSE(EqualsIgnoreCase(u"Office", u"Office 2"));
}

TEST(ToLongTest, BehavesLikeTheDecimalConversion) {
    struct Case {
        const char16_t* in;
        long out;
    } cases[] = {{u"110", 110}, {u"  12", 12}, {u"12ab", 12}, {u"abc", 0},
                 {u"", 0},      {u"-7", -7},   {u"+3", 3},    {u"99999999999999999999", LONG_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(ToLong(c.in), c.out) << ToUtf8(c.in);
}

TEST(FormatTest, Conversions) {
    struct Case {
        const char16_t* fmt;
        std::u16string expected;
        std::u16string got;
    } cases[] = {
        {u"%s - %s", u"Office - 192.0.2.10", Format(u"%s - %s", {u"Office", u"192.0.2.10"})},
        {u"%02s", u"05", Format(u"%02s", {u"5"})},
        {u"%06s", u"001200", Format(u"%06s", {u"1200"})},
        {u"%02d", u"07", Format(u"%02d", {7})},
        {u"%d", u"-42", Format(u"%d", {-42})},
        {u"+%d", u"+3", Format(u"+%d", {3})},
        {u"%x", u"ff", Format(u"%x", {255})},
        {u"%X", u"FFFFFFFF", Format(u"%X", {-1})},
        {u"%08X", u"0000ABCD", Format(u"%08X", {0xABCD})},
        {u"%.1f", u"2.5", Format(u"%.1f", {2.5})},
        {u"%0.0f", u"3", Format(u"%0.0f", {2.7})},
        {u"100%%", u"100%", Format(u"100%%", {})},
        {u"%-4s|", u"ab  |", Format(u"%-4s|", {u"ab"})},
        {u"%+d", u"+5", Format(u"%+d", {5})},
        {u"%05d", u"-0042", Format(u"%05d", {-42})},
        {u"%ld", u"12", Format(u"%ld", {12L})},
        {u"%.2s", u"ab", Format(u"%.2s", {u"abc"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << ToUtf8(c.fmt);
}

TEST(FormatTest, MissingOrMismatchedArgumentsNeverCrash) {
    EXPECT_EQ(Format(u"%s and %s", {u"one"}), u"one and ");
    // A missing number formats as 0 and a missing string as empty, so the output stays well
    // defined.
    EXPECT_EQ(Format(u"%d%%", {}), u"0%");
    // A string argument given to %d, or a number given to %s, is converted and not rejected.
    EXPECT_EQ(Format(u"%d", {u"17"}), u"17");
    EXPECT_EQ(Format(u"%s", {17}), u"17");
    EXPECT_EQ(Format(u"50%", {}), u"50%");         // dangling percent sign
    EXPECT_EQ(Format(u"%q %s", {u"x"}), u"%q x");  // unknown conversion copied
    EXPECT_EQ(Format(u"%*d", {}), u"0");
    // A huge width is clamped, so the output is capped at 4096 units instead of an allocation of
    // that size.
    EXPECT_EQ(Format(u"%99999999d", {1}).size(), 4096u);  // width is bounded
}

}  // namespace
}  // namespace ov::text
