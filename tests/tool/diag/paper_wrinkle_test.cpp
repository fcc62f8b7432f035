// The Paper Wrinkle Check Mode job: its bytes exactly, the values put in
// literally, and the rear-side rule by the type's position.

#include "tool/diag/paper_wrinkle.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::diag {
namespace {

// Pins the bytes of the Paper Wrinkle Check Mode job that WrinkleJobBytes builds from a color
// mode, a paper size and a paper type. It also checks the lists and the rear-side rule the page
// draws those values from. The job is a fixed PJL header, three lines carrying the chosen values,
// a fixed input-tray line and language switch, then a trailing frame. Bytes turns a job into a
// std::string so whole jobs compare at once. The type's position in its table, not its name,
// decides whether a rear-side value exists.
std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// The job opens with the escape sequence and these job lines, all fixed whatever is chosen.
const std::string kHeader =
    "\x1b%-12345X@PJL JOB MODE=PRINTER\n"
    "@PJL COMMENT DNAME=Paper Wrinkle Check Mode\n"
    "@PJL SET IWAJAMRECOVERY=OFF\n"
    "@PJL SET IWASTOPRSV=ON\n";

TEST(PaperWrinkleJob, BytesAreFramedExactly) {
    struct Case {
        std::u16string_view mode, size, type;
        std::string lines;
    };
    const Case cases[] = {
        {u"COLOR", u"A4", u"NORMAL",
         "@PJL SET RENDERMODE=COLOR\n@PJL SET PAPER=A4\n@PJL SET JOBATTR=\"@APSP=NORMAL\"\n"},
        {u"GRAYSCALE", u"LETTER", u"HIGHQUALITYREV",
         "@PJL SET RENDERMODE=GRAYSCALE\n@PJL SET PAPER=LETTER\n"
         "@PJL SET JOBATTR=\"@APSP=HIGHQUALITYREV\"\n"},
        // Values are put in as they are: no conversion is read in them.
        {u"%s", u"%d%-12345X", u"%s",
         "@PJL SET RENDERMODE=%s\n@PJL SET PAPER=%d%-12345X\n@PJL SET JOBATTR=\"@APSP=%s\"\n"},
    };
    for (const Case& c : cases) {
        const std::string text =
            kHeader + c.lines + "@PJL SET JOBATTR=\"@INPT=INTRAY1\"\n@PJL ENTER LANGUAGE=PCL\n";
        // After the text comes one 0xFF byte, then the 9-byte "\x1b%-12345X" and the 9-byte "@PJL
        // EOJ\n". That gives the 1 + 9 + 9 below.
        const std::string expected = text + '\xff' + "\x1b%-12345X" + "@PJL EOJ\n";
        const auto job = WrinkleJobBytes(c.mode, c.size, c.type);
        EXPECT_EQ(Bytes(job), expected);
        EXPECT_EQ(job.size(), text.size() + 1 + 9 + 9);
        // The job ends in a newline, so nothing follows the end-of-job line.
        EXPECT_EQ(job.back(), '\n');
    }
}

TEST(PaperWrinkleJob, NonAsciiGoesToTheAnsiCodePage) {
    const auto job = WrinkleJobBytes(u"COLOR", u"\u00c9", u"NORMAL");
    // É (U+00C9) becomes the single byte 0xC9 rather than UTF-8's two bytes.
    EXPECT_NE(Bytes(job).find("PAPER=\xc9\n"), std::string::npos);
}

TEST(PaperWrinkleLists, RearSideFollowsTheTypePosition) {
    const auto types = WrinkleTypes();
    ASSERT_EQ(types.size(), 11u);
    struct Case {
        std::size_t position;
        std::u16string_view type;
        bool allowed;
        std::u16string_view rear;
    };
    // A rear side exists only at positions 0, 1, 5 and 10, each with its own value. That value is
    // not always the type plus REV: FINE maps to HIGHQUALITYREV. Everywhere else the rear value is
    // the type's own value.
    const Case cases[] = {
        {0, u"NORMAL", true, u"NORMALREV"},       {1, u"FINE", true, u"HIGHQUALITYREV"},
        {2, u"THICK", false, u"THICK"},           {3, u"THICK2", false, u"THICK2"},
        {4, u"LABEL", false, u"LABEL"},           {5, u"RECYCLED", true, u"RECYCLEREV"},
        {6, u"ENVELOPE", false, u"ENVELOPE"},     {7, u"LETTERHEAD", false, u"LETTERHEAD"},
        {8, u"PREPRINTED", false, u"PREPRINTED"}, {9, u"PREPUNCHED", false, u"PREPUNCHED"},
        {10, u"COLOR", true, u"COLORREV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(types[c.position].printer_value, c.type);
        EXPECT_EQ(RearSideAllowed(c.position), c.allowed) << c.position;
        EXPECT_EQ(RearSideTypeValue(c.position), c.rear);
    }
    // Position 11 is one past the 11 types, and it gives neither permission nor a value.
    EXPECT_FALSE(RearSideAllowed(11));
    EXPECT_TRUE(RearSideTypeValue(11).empty());
    // Sizes and color modes are plain tables; these spot checks fix one entry of each.
    EXPECT_EQ(WrinkleSizes().size(), 11u);
    EXPECT_EQ(WrinkleSizes()[2].printer_value, u"JISB5");
    EXPECT_EQ(WrinkleColorModes()[1].printer_value, u"GRAYSCALE");
}

}  // namespace
}  // namespace ov::diag
