// The Machine Check rules: the printer's answer to the check command, and how
// its running reports build the result text and keep the exchange reading.

#include "tool/diag/machine_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/vantrel_ids.h"

namespace ov::diag {
namespace {

namespace ids = res::vantrel;
using vantrel::ReplyAnswer;

// Exercises the Machine Check reply rules without a window. ReadCheckAnswer classifies one answer
// value, and ApplyCheckReply folds a delivered ReplyList into a CheckProgress. ApplyCheckReply
// takes the list, the result text so far and the Checking text. It returns the exchange answer
// (incomplete keeps it reading), the new result text and whether device information arrived. A
// caller feeds each call's result back into the next, which is how the diag-status test chains
// several deliveries. List wraps entries into a ReplyList in the order given.
link::ReplyList List(std::vector<link::ReplyEntry> entries) {
    link::ReplyList l;
    l.Append(std::move(entries));
    return l;
}

// This is the check command whose answer the reply rules read. kDiag is the key of the running
// reports that follow it.
constexpr std::u16string_view kCheck = u"@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n";
constexpr std::u16string_view kDiag = u"@PJL USTATUS IWADIAG\r\n";
// This is passed both as the previous result and as the Checking text. The expected results never
// contain it, so that text is replaced rather than kept.
constexpr std::u16string_view kChecking = u"Checking...";

TEST(MachineCheckAnswer, OnlyDigitsAreANumber) {
    struct Case {
        std::u16string_view value;
        CheckAnswer::Kind kind;
        std::u16string_view text;
    };
    // Trailing line breaks are ignored before classifying. One or more zeros mean running, with no
    // text, and 1 to 7 become "NG(n)". Larger digit runs are shown as they are, even a 20-digit
    // one that no 64-bit integer holds.
    const Case cases[] = {
        {u"", CheckAnswer::Kind::kEmpty, u""},
        {u"\r\n", CheckAnswer::Kind::kEmpty, u""},
        {u"0\r\n", CheckAnswer::Kind::kRunning, u""},
        {u"00", CheckAnswer::Kind::kRunning, u""},
        {u"1", CheckAnswer::Kind::kNg, u"NG(1)"},
        {u"3\r\n", CheckAnswer::Kind::kNg, u"NG(3)"},
        {u"7", CheckAnswer::Kind::kNg, u"NG(7)"},
        {u"8", CheckAnswer::Kind::kShown, u"8"},
        {u"12\r\n", CheckAnswer::Kind::kShown, u"12"},
        {u"99999999999999999999", CheckAnswer::Kind::kShown, u"99999999999999999999"},
        // Text that a number parser would read as 0 or 3: shown, never "running".
        {u"BUSY", CheckAnswer::Kind::kShown, u"BUSY"},
        {u"-1", CheckAnswer::Kind::kShown, u"-1"},
        {u" 3", CheckAnswer::Kind::kShown, u" 3"},
        {u"3A", CheckAnswer::Kind::kShown, u"3A"},
        {u"%s%d", CheckAnswer::Kind::kShown, u"%s%d"},
    };
    for (const Case& c : cases) {
        const CheckAnswer a = ReadCheckAnswer(c.value);
        // The value is narrowed only for the failure message; the values are ASCII.
        EXPECT_EQ(a.kind, c.kind) << std::string(c.value.begin(), c.value.end());
        EXPECT_EQ(a.text, c.text);
    }
}

TEST(MachineCheckReply, CommandAnswerDecidesTheResult) {
    struct Case {
        std::u16string_view value;
        ReplyAnswer answer;
        std::u16string_view result;
    };
    // A running answer "0" keeps the exchange reading with an empty result. Every other value,
    // empty or text, ends it and becomes the result as ReadCheckAnswer shows it, without its line
    // break.
    const Case cases[] = {
        {u"0\r\n", ReplyAnswer::kIncomplete, u""},
        {u"3\r\n", ReplyAnswer::kAccepted, u"NG(3)"},
        {u"12\r\n", ReplyAnswer::kAccepted, u"12"},
        {u"", ReplyAnswer::kAccepted, u""},
        {u"NOT SUPPORTED\r\n", ReplyAnswer::kAccepted, u"NOT SUPPORTED"},
    };
    for (const Case& c : cases) {
        const CheckProgress p = ApplyCheckReply(
            List({{std::u16string(kCheck), std::u16string(c.value)}}), kChecking, kChecking);
        EXPECT_EQ(p.answer, c.answer);
        EXPECT_EQ(p.result, c.result);
        // A check answer alone leaves device_info unset.
        EXPECT_FALSE(p.device_info);
    }
}

TEST(MachineCheckReply, DiagBlocksAccumulateUntilTheFinalStatus) {
    // The running answer clears the Checking text, so the first report block below starts the
    // result with no separator.
    CheckProgress p = ApplyCheckReply(List({{std::u16string(kCheck), u"0"}}), kChecking, kChecking);
    ASSERT_EQ(p.answer, ReplyAnswer::kIncomplete);
    EXPECT_EQ(p.result, u"");

    // DIAGSTATUS=6 keeps reading, and this first block's text becomes the result unchanged.
    p = ApplyCheckReply(List({{std::u16string(kDiag), u"DIAGSTATUS=6\r\nSTEP 1"}}), p.result,
                        kChecking);
    EXPECT_EQ(p.answer, ReplyAnswer::kIncomplete);
    EXPECT_EQ(p.result, u"DIAGSTATUS=6\r\nSTEP 1");

    // Two blocks in one delivery, the earlier text ending in line breaks.
    p = ApplyCheckReply(List({{std::u16string(kDiag), u"DIAGSTATUS=7\r\nSTEP 2\r\n"},
                              {std::u16string(kDiag), u"DIAGSTATUS=6\r\nSTEP 3"}}),
                        p.result, kChecking);
    // Blocks are joined by one \r\n: the earlier block's own trailing \r\n after STEP 2 does not
    // add a second break. DIAGSTATUS=7, like 6, keeps the exchange reading.
    EXPECT_EQ(p.answer, ReplyAnswer::kIncomplete);
    EXPECT_EQ(p.result,
              u"DIAGSTATUS=6\r\nSTEP 1\r\nDIAGSTATUS=7\r\nSTEP 2\r\nDIAGSTATUS=6\r\nSTEP 3");

    // The caller's text ends in \r\n, yet only one break comes before the final block.
    // DIAGSTATUS=1 accepts the reply and ends the check with everything gathered so far.
    p = ApplyCheckReply(List({{std::u16string(kDiag), u"DIAGSTATUS=1\r\nDONE"}}),
                        p.result + u"\r\n", kChecking);
    EXPECT_EQ(p.answer, ReplyAnswer::kAccepted);
    EXPECT_EQ(p.result,
              u"DIAGSTATUS=6\r\nSTEP 1\r\nDIAGSTATUS=7\r\nSTEP 2\r\nDIAGSTATUS=6\r\nSTEP 3\r\n"
              u"DIAGSTATUS=1\r\nDONE");
}

TEST(MachineCheckReply, OtherReportsSteerWithoutShowing) {
    // A status block of another key ends or continues the check but is not shown;
    // "ID=" lines keep it reading whatever the status said.
    CheckProgress p =
        ApplyCheckReply(List({{u"@PJL USTATUS DEVICE\r\n", u"DIAGSTATUS=2\r\n"}}), u"", kChecking);
    // Under another key, DIAGSTATUS=2 ends the exchange but adds nothing to the result.
    EXPECT_EQ(p.answer, ReplyAnswer::kAccepted);
    EXPECT_EQ(p.result, u"");
    p = ApplyCheckReply(List({{u"@PJL USTATUS DEVICE\r\n", u"DIAGSTATUS=2\r\nID=1\r\nSTATUS=0"}}),
                        u"", kChecking);
    // The ID= line keeps the exchange reading, although the same status ended it above.
    EXPECT_EQ(p.answer, ReplyAnswer::kIncomplete);
}

TEST(MachineCheckReply, EmptyListAndDeviceInformation) {
    // An empty ReplyList gives kNothingToDo rather than accepting or continuing.
    EXPECT_EQ(ApplyCheckReply({}, kChecking, kChecking).answer, ReplyAnswer::kNothingToDo);
    const CheckProgress p = ApplyCheckReply(
        List({{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG=X\r\n"}, {std::u16string(kCheck), u"3"}}),
        kChecking, kChecking);
    // The IWADEVICE entry before the check answer sets device_info for the caller.
    EXPECT_TRUE(p.device_info);
}

TEST(MachineCheckTable, FeedRollAsksAndDispenseChecksShareTheirSound) {
    const auto checks = MachineChecks();
    // There are eight checks. Exactly one, Feed Roll, asks for the tray to be removed first, and
    // every command carries its own \r\n terminator.
    ASSERT_EQ(checks.size(), 8u);
    int asking = 0;
    for (const MachineCheck& c : checks) {
        if (AsksToRemoveTray(c)) {
            ++asking;
            EXPECT_EQ(c.command, u"@PJL IWAIOTCHECK FUNCTION=FEEDROLL\r\n");
        }
        EXPECT_TRUE(c.command.ends_with(u"\r\n"));
    }
    EXPECT_EQ(asking, 1);
    // The checks at positions 4 to 7, the dispense checks, share one sound file.
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_EQ(checks[i].sound, u"MOTORT.WAV");
    // This replaces the resource text lookup. Only the fuser check's id gets a real name, so
    // FindCheck can match nothing else.
    const auto text_of = [](std::uint32_t id) {
        return id == ids::str::kCheckFuserMotor ? std::u16string(u"Fuser Motor Operation Check")
                                                : std::u16string(u"other");
    };
    // FindCheck compares the given text with each check's looked-up name regardless of case, so
    // "FUSER motor operation check" finds the fuser check.
    const MachineCheck* found = FindCheck(u"FUSER motor operation check", text_of);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sound, u"FUSER.WAV");
    // Text that matches no check's name gives nullptr.
    EXPECT_EQ(FindCheck(u"nothing", text_of), nullptr);
}

}  // namespace
}  // namespace ov::diag
