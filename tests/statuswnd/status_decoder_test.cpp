// Choosing the status index from the CurrentStatus bits, and the texts shown
// for it: the error code, the detail number, the advice with the requested
// paper, and the consumables line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/status_decoder.h"
#include "tests/statuswnd/fakes.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

using testing::ByteVector;
using testing::NoPaper;
using testing::Words;

// Converts to UTF-8 so that a failed comparison prints readable text rather than UTF-16 units.
std::string Utf8(std::u16string_view s) {
    return text::ToUtf8(s);
}

// The rows are tried in a fixed order, and the first whose bits match sets the index; 38 is what
// remains when none matches. Each case's what string names the interaction between rows that it
// pins down.
TEST(ChooseStatusIndexTest, FirstMatchingRowWins) {
    const struct {
        const char* what;
        ByteVector status;
        std::uint32_t own_total;
        int index;
    } cases[] = {
        {"all words zero", Words(0, 0, 0, 0, 0, 0), 0, 38},
        {"no information before a hardware error", Words(0, 0x1080, 0, 0, 0, 0), 0, 1},
        {"hardware error alone", Words(0, 0x80, 0, 0, 0, 0), 0, 7},
        {"deleting jobs without own jobs is not the user's concern", Words(0, 0, 0, 0, 0, 0x4), 0,
         38},
        {"deleting jobs with own jobs", Words(0, 0, 0, 0, 0, 0x4), 1, 4},
        {"deleting jobs without own jobs falls to the next row", Words(0, 0, 0, 0, 0, 0x4 | 0x2), 0,
         27},
        {"printer error before printing", Words(0, 0, 0x8 | 0x1000, 0, 0, 0), 0, 26},
        {"printing before a warning", Words(0, 0, 0x8 | 0x2, 0, 0, 0), 0, 29},
        {"warning before power saving", Words(0x100, 0, 0x40, 0, 0, 0), 0, 34},
        {"ready", Words(0, 0, 0x1, 0, 0, 0), 0, 36},
        {"acquiring information", Words(0, 0x800, 0, 0, 0, 0), 0, 37},
        {"word 5 names no row", Words(0, 0, 0, 0, 0xFFFFFFFF, 0), 0, 38},
        {"bits no row tests", Words(0x1, 0x2, 0x4, 0x8, 0, 0x1), 0, 38},
    };
    // own_total is the user's own job count. With 0x4 in word 6 it decides between index 4 and
    // falling through; for example, 0x4 | 0x2 with no own jobs goes on to 27.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseStatusIndex(c.status, c.own_total), c.index) << c.what;
}

// Six 32-bit words make 24 bytes. Cut to 21, word 6 is incomplete and reads as 0, so the paused
// bit that gave 27 is lost and the index falls to 38, the same as for no bytes at all.
TEST(ChooseStatusIndexTest, ShortValueReadsMissingWordsAsZero) {
    ByteVector status = Words(0, 0, 0, 0, 0, 0x2);  // word 6: print job paused
    EXPECT_EQ(ChooseStatusIndex(status, 0), 27);
    status.resize(21);  // word 6 torn off
    EXPECT_EQ(ChooseStatusIndex(status, 0), 38);
    EXPECT_EQ(ChooseStatusIndex({}, 0), 38);
}

// Only for index 9 is the code text looked at: "142-700" makes it a warning and any other code
// keeps it an error, while the same code on index 7 is still an error. Index 36 is normal, and -1
// and 39 read as no information.
TEST(SeverityTest, OverheatWithCode142700IsAWarning) {
    EXPECT_EQ(Severity(9, u"142-700"), kSeverityWarning);
    EXPECT_EQ(Severity(9, u"042-700"), kSeverityError);
    EXPECT_EQ(Severity(7, u"142-700"), kSeverityError);
    EXPECT_EQ(Severity(36, u""), kSeverityNormal);
    EXPECT_EQ(Severity(-1, u""), kSeverityNoInformation);
    EXPECT_EQ(Severity(39, u""), kSeverityNoInformation);
}

// The chain is the high 16 bits and the link the low 16, each printed in decimal and padded to at
// least three digits. (16 << 16) | 700 gives 016-700, and 0xFFFF0001 gives 65535-001 with nothing
// cut.
TEST(ErrorCodeTextTest, ChainAndLinkAtLeastThreeDigits) {
    EXPECT_EQ(ErrorCodeText((16u << 16) | 700), u"016-700");
    EXPECT_EQ(ErrorCodeText((142u << 16) | 700), u"142-700");
    EXPECT_EQ(ErrorCodeText(0), u"000-000");
    EXPECT_EQ(ErrorCodeText(0xFFFF0001u), u"65535-001");
}

// Only flags & 3 is looked at, and only the value 2 there picks a landscape name. 6 & 3 = 2 gives
// Monarch Landscape, while 3 gives plain Monarch. A4 keeps its one name under 2, 256 is Custom,
// and 0 and 999 have no name.
TEST(PaperNamesTest, SizeAndTypeIds) {
    const struct {
        std::uint16_t size;
        std::uint8_t flags;
        std::uint32_t id;
    } sizes[] = {
        {1, 0, ids::str::kPaperSizeLetter},
        {9, 2, ids::str::kPaperSizeA4},  // A4 has no landscape name
        {37, 0, ids::str::kPaperSizeMonarch},
        {37, 2, ids::str::kPaperSizeMonarchLandscape},
        {37, 6, ids::str::kPaperSizeMonarchLandscape},  // only the low two bits count
        {37, 3, ids::str::kPaperSizeMonarch},
        {27, 2, ids::str::kPaperSizeDlLandscape},
        {256, 0, ids::str::kPaperSizeCustom},
        {0, 0, ids::str::kUnknown},
        {999, 2, ids::str::kUnknown},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(PaperSizeNameId(c.size, c.flags), c.id) << c.size << "/" << int(c.flags);
    // Type ids are looked up one by one: 0, 4 and 42 have names, while 2 and 255 fall to kUnknown,
    // so the named ids do not form a continuous range.
    EXPECT_EQ(PaperTypeNameId(0), ids::str::kPaperTypePlain);
    EXPECT_EQ(PaperTypeNameId(4), ids::str::kPaperTypeRecycled);
    EXPECT_EQ(PaperTypeNameId(42), ids::str::kPaperTypeColorSide2);
    EXPECT_EQ(PaperTypeNameId(2), ids::str::kUnknown);
    EXPECT_EQ(PaperTypeNameId(255), ids::str::kUnknown);
}

// The advice shown for a real code on the hardware row when the code has no entry of its own.
constexpr std::u16string_view kReseat =
    u"Turn off the printer, and turn it on again.\nContact customer support if this failure is "
    u"repeated.";

// Packs hw_error as chain << 16 | link, the layout that ErrorCodeText splits again; detail
// defaults to 0.
StatusTextInputs Inputs(int index, std::uint32_t chain, std::uint32_t link,
                        std::uint32_t detail = 0) {
    StatusTextInputs in;
    in.status_index = index;
    in.hw_error = (chain << 16) | link;
    in.hw_error_detail = detail;
    return in;
}

// A listed code shows its detail as bare lower-case hex (0x1A as -1a) along with its own advice.
// An unlisted code on index 7 shows the detail as 0x plus eight upper-case digits, with the
// generic advice. Chain 255, link 65535 or a zero code show neither code nor advice. Other rows
// either ignore codes or show only their default text.
TEST(ComposeStatusTextsTest, ErrorCodesAndAdvice) {
    const struct {
        const char* what;
        StatusTextInputs in;
        std::u16string_view status;
        std::u16string_view advice;
    } cases[] = {
        {"listed code with a detail in lower-case hexadecimal", Inputs(7, 16, 316, 0x1A),
         u"Printer error\n016-316-1a",
         u"Turn off the printer. \nRemove the additional memory module from the slot, and then "
         u"reattach it firmly.\nTurn on the printer. \nContact customer support if this failure "
         u"is repeated."},
        {"listed code, detail 0xFFFFFFFF means none", Inputs(7, 16, 316, 0xFFFFFFFF),
         u"Printer error\n016-316",
         u"Turn off the printer. \nRemove the additional memory module from the slot, and then "
         u"reattach it firmly.\nTurn on the printer. \nContact customer support if this failure "
         u"is repeated."},
        {"unlisted real code on the hardware row", Inputs(7, 16, 999), u"Printer error\n016-999",
         kReseat},
        {"unlisted real code with a detail", Inputs(7, 16, 999, 0xBEEF),
         u"Printer error\n016-999-0x0000BEEF", kReseat},
        {"placeholder chain", Inputs(7, 255, 1), u"Printer error", u""},
        {"placeholder link", Inputs(7, 16, 65535), u"Printer error", u""},
        {"no code at all", Inputs(7, 0, 0, 5), u"Printer error", u""},
        {"unlisted code elsewhere shows only the default", Inputs(14, 77, 999, 3),
         u"Paper Jam has occurred.", u""},
        {"listed code without advice", Inputs(9, 142, 700),
         u"An internal temperature of the printer became a high temperature\n142-700", u""},
        {"listed code with advice", Inputs(9, 42, 700),
         u"An internal temperature of the printer became a high temperature\n042-700",
         u"Please wait for a while until falling in temperature."},
        {"row 34 shares the detail table of row 13", Inputs(34, 92, 310),
         u"CTD Sensor Dirty\n092-310", u"Clean the CTD sensor."},
        {"message row ignores the error code", Inputs(36, 16, 316, 7), u"Ready to print", u""},
        {"index 0 has no message", Inputs(0, 0, 0), u"", u""},
    };
    // 1033 selects the language of the texts, the one the expected strings are written in.
    for (const auto& c : cases) {
        const StatusTexts t = ComposeStatusTexts(c.in, 1033);
        EXPECT_EQ(Utf8(t.status), Utf8(c.status)) << c.what;
        EXPECT_EQ(Utf8(t.advice), Utf8(c.advice)) << c.what;
    }
}

// NoPaper takes tray, size, type and flags in that order, so (2, 27, 0, 2) becomes Tray 2, DL
// Landscape, Plain. The index picks the wording, and some rows add the set-button line. An empty
// value still gives the full sentence, with size Unknown and type Plain.
TEST(ComposeStatusTextsTest, AdviceNamesTheRequestedPaper) {
    const struct {
        const char* what;
        int index;
        std::uint32_t link_chain;  // chain << 16 | link
        ByteVector no_paper;
        std::u16string_view advice;
    } cases[] = {
        {"landscape size, plain paper", 18, (24u << 16) | 911, NoPaper(2, 27, 0, 2),
         u"Load the specified paper in Tray 2.\nPaper Size: DL Landscape\nPaper Type: Plain"},
        {"unknown type", 17, (24u << 16) | 965, NoPaper(1, 9, 200, 0),
         u"Load the specified paper in Tray 1.\nPress Set Button.\nPaper Size: A4\nPaper Type: "
         u"Unknown"},
        {"unknown size, no request read", 24, (24u << 16) | 969, ByteVector{},
         u"Load the specified paper in SSF.\nPress Set Button.\nPaper Size: Unknown\nPaper Type: "
         u"Plain"},
    };
    for (const auto& c : cases) {
        StatusTextInputs in;
        in.status_index = c.index;
        in.hw_error = c.link_chain;
        in.no_paper = c.no_paper;
        EXPECT_EQ(Utf8(ComposeStatusTexts(in, 1033).advice), Utf8(c.advice)) << c.what;
    }
}

// The consumables line prefers the colour-out text over the low-supplies text. Colour out also
// changes the message id, while the status text stays "Printing...". On index 36 colour out is
// ignored and the low-supplies text returns.
TEST(ComposeStatusTextsTest, ColourOutAndConsumablesLine) {
    StatusTextInputs in;
    in.status_index = 29;
    EXPECT_EQ(ComposeStatusTexts(in, 1033).consumables, u"");
    in.consumable_low = true;
    EXPECT_EQ(ComposeStatusTexts(in, 1033).consumables, u"Your consumables are getting low.");
    in.colour_out = true;
    StatusTexts t = ComposeStatusTexts(in, 1033);
    EXPECT_EQ(t.message_id, ids::str::kPrintingColourOut);
    EXPECT_EQ(t.status, u"Printing...");
    EXPECT_EQ(t.consumables, u"Replace the toner to do color printing.");
    in.status_index = 36;  // colour out matters only while printing
    t = ComposeStatusTexts(in, 1033);
    EXPECT_EQ(t.message_id, ids::str::kReadyToPrint);
    EXPECT_EQ(t.consumables, u"Your consumables are getting low.");
}

// 1036 gives the French table with the same advice id as before. 2070 has no table, so every text
// is empty, but the code is still appended after the empty status, which is where the leading
// newline comes from.
TEST(ComposeStatusTextsTest, TextsComeInTheChosenLanguage) {
    StatusTextInputs in = Inputs(7, 16, 316, 0x1A);
    in.consumable_low = true;
    const StatusTexts fr = ComposeStatusTexts(in, 1036);
    EXPECT_EQ(Utf8(fr.status), "Erreur d'imprimante\n016-316-1a");
    EXPECT_EQ(fr.advice_id, ids::str::kMemoryModuleErrorAdvice);
    EXPECT_FALSE(fr.advice.empty());
    EXPECT_EQ(Utf8(fr.consumables), "Vos consommables sont presque épuisés.");
    // A language without a table gives empty texts, never another language's.
    const StatusTexts pt = ComposeStatusTexts(in, 2070);
    EXPECT_EQ(pt.status, u"\n016-316-1a");
    EXPECT_EQ(pt.advice, u"");
    EXPECT_EQ(pt.consumables, u"");
}

}  // namespace
}  // namespace ov::sw
