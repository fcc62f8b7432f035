// The pop-up rules: which setting bit counts, when a hidden window shows
// itself (and minimized), when a visible one closes, what the user's close
// suppresses, and settings that are missing or of the wrong type.

#include <gtest/gtest.h>

#include "platform/registry/memory_registry.h"
#include "statuswnd/popup_rules.h"

namespace ov::sw::testing {
namespace {

// Counts: own printer, own spooler, other printer, other spooler.
JobCounts Jobs(std::uint32_t op, std::uint32_t os = 0, std::uint32_t xp = 0, std::uint32_t xs = 0) {
    // Derives every total from the four counts so they stay consistent. Jobs(1, 0, 2), for
    // example, gives all_printer 3, all_spooler 0, own_total 1 and overall_total 3.
    JobCounts c;
    c.own_printer = op;
    c.own_spooler = os;
    c.other_printer = xp;
    c.other_spooler = xs;
    c.all_printer = op + xp;
    c.all_spooler = os + xs;
    c.own_total = op + os;
    c.overall_total = c.all_printer + c.all_spooler;
    return c;
}

// The lowest of the bits 1, 2 and 4 picks the rule, and 0x10000 together with bit 2 turns it into
// kWhileJobs. Bit 8, zero, and bits set only above 0xFFFFF all give kOff.
TEST(PopUpRules, FirstBitCounts) {
    EXPECT_EQ(PopUpRuleOf(8), PopUpRule::kOff);
    EXPECT_EQ(PopUpRuleOf(0), PopUpRule::kOff);
    EXPECT_EQ(PopUpRuleOf(0x7), PopUpRule::kOnArrival);
    EXPECT_EQ(PopUpRuleOf(0x6), PopUpRule::kOnArrivalMinimized);
    EXPECT_EQ(PopUpRuleOf(0x10002), PopUpRule::kWhileJobs);
    EXPECT_EQ(PopUpRuleOf(0x10004), PopUpRule::kOnError);
    EXPECT_EQ(PopUpRuleOf(0xFFF00000), PopUpRule::kOff);
}

TEST(PopUpRules, SettingsWithTheirDefaults) {
    reg::MemoryRegistry r;
    // With nothing stored the settings are {4, 8}; storing PopUpCondition as 1 changes only the
    // first.
    EXPECT_EQ(ReadPopUpSettings(r), (PopUpSettings{4, 8}));
    const std::u16string key = u"Software\\Orvo\\Vigilor\\PSW";
    ASSERT_EQ(reg::WriteDword(r, reg::HKEY_CURRENT_USER, key, u"PopUpCondition", 1), 0);
    EXPECT_EQ(ReadPopUpSettings(r), (PopUpSettings{1, 8}));
    // A text where a number belongs takes the default.
    ASSERT_EQ(reg::WriteString(r, reg::HKEY_CURRENT_USER, key, u"PopUpConditionEx", u"1"), 0);
    ASSERT_EQ(reg::WriteString(r, reg::HKEY_CURRENT_USER, key, u"PopUpCondition", u"1"), 0);
    // Once both names hold strings, each reads as its default, so the string replaces the stored
    // 1.
    EXPECT_EQ(ReadPopUpSettings(r), (PopUpSettings{4, 8}));
}

TEST(PopUpRules, HiddenWindowDecision) {
    struct Case {
        const char* what;
        PopUpSettings settings;
        PopUpInputs in;
        PopUpDecision want;
    };
    // Judging by the arrival cases, the first Jobs is the new count and the second the earlier
    // one. The trailing input fields are the error flag, polling, the class bit and the
    // user-closed value 3. A decision of {} means the window stays hidden.
    const PopUpSettings defaults{4, 8};
    const Case cases[] = {
        {"default, own job printing, no error", defaults, {Jobs(1), Jobs(0)}, {false, false, true}},
        {"default, own job in the printer and an error",
         defaults,
         {Jobs(1), Jobs(1), true},
         {true, false, false}},
        {"default, own job waiting in the spooler, error, class bit set, not polling",
         defaults,
         {Jobs(0, 1), Jobs(0, 1), true, false, true},
         {}},
        {"default, own job waiting, error, polling",
         defaults,
         {Jobs(0, 1), Jobs(0, 1), true, true, true},
         {true, false, false}},
        {"arrival", {1, 8}, {Jobs(1), Jobs(0)}, {true, false, false}},
        {"arrival after the user closed",
         {1, 8},
         {Jobs(1), Jobs(0), false, false, false, 3},
         {false, false, true}},
        {"no arrival: job already there", {1, 8}, {Jobs(2), Jobs(1)}, {false, false, true}},
        {"arrival minimized", {2, 8}, {Jobs(1), Jobs(0)}, {true, true, false}},
        {"while jobs, no error: minimized even after the user closed",
         {0x10002, 8},
         {Jobs(1), Jobs(1), false, false, false, 3},
         {true, true, false}},
        {"while jobs, error: normal", {0x10002, 8}, {Jobs(1), Jobs(1), true}, {true, false, false}},
        {"others arrive", {8, 1}, {Jobs(0, 0, 1), Jobs(0)}, {true, false, false}},
        {"others arrive after the user closed",
         {8, 1},
         {Jobs(0, 0, 1), Jobs(0), false, false, false, 3},
         {}},
        {"others on error without own jobs",
         {8, 4},
         {Jobs(0, 0, 1), Jobs(0, 0, 1), true},
         {true, false, false}},
        {"others on error, but own jobs exist", {8, 4}, {Jobs(0, 1, 1), Jobs(0, 1, 1), true}, {}},
        {"others on error, polling without jobs",
         {8, 4},
         {Jobs(0), Jobs(0), true, true},
         {true, false, false}},
        {"settings off", {8, 8}, {Jobs(0, 0, 1), Jobs(0), true}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecidePopUp(c.settings, c.in), c.want) << c.what;
}

TEST(PopUpRules, VisibleWindowDecision) {
    struct Case {
        const char* what;
        PopUpSettings settings;
        PopUpInputs in;
        bool close;
    };
    // A visible window closes once its rule no longer holds: the default rule when the error is
    // gone, arrival when own printer jobs reach zero, and always when both settings are 8.
    const Case cases[] = {
        {"default: the error is gone", {4, 8}, {Jobs(1), Jobs(1), false}, true},
        {"default: error with own jobs", {4, 8}, {Jobs(0, 1), Jobs(0, 1), true}, false},
        {"arrival: own job still in the printer", {1, 8}, {Jobs(1), Jobs(1)}, false},
        {"arrival: own jobs gone", {1, 8}, {Jobs(0), Jobs(1)}, true},
        {"others: their job printing", {8, 2}, {Jobs(0, 0, 1), Jobs(0, 0, 1)}, false},
        {"others on error: error, jobs queued",
         {8, 4},
         {Jobs(0, 0, 1), Jobs(0, 0, 1), true},
         false},
        {"everything off", {8, 8}, {Jobs(1), Jobs(1), true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideClose(c.settings, c.in), c.close) << c.what;
}

TEST(PopUpRules, ReloadAndUserClosedFlags) {
    // A reload follows whenever a count crosses zero in either direction, or when the third
    // argument forces it. Going from one own job to two does not trigger one.
    EXPECT_TRUE(ShouldReloadPopUpSettings(Jobs(1), Jobs(0), false));
    EXPECT_TRUE(ShouldReloadPopUpSettings(Jobs(0), Jobs(0, 1), false));
    EXPECT_TRUE(ShouldReloadPopUpSettings(Jobs(0, 0, 1), Jobs(0), false));
    EXPECT_FALSE(ShouldReloadPopUpSettings(Jobs(2), Jobs(1), false));
    EXPECT_TRUE(ShouldReloadPopUpSettings(Jobs(2), Jobs(1), true));

    // The user-closed value 3 clears to 0 once no jobs remain. It becomes kUserClosedOthers when
    // only others' jobs remain, and it is kept while own jobs remain.
    EXPECT_EQ(UserClosedAfterQueueChange(3, Jobs(0)), 0u);
    EXPECT_EQ(UserClosedAfterQueueChange(3, Jobs(0, 0, 1)), kUserClosedOthers);
    EXPECT_EQ(UserClosedAfterQueueChange(3, Jobs(1)), 3u);
}

}  // namespace
}  // namespace ov::sw::testing
