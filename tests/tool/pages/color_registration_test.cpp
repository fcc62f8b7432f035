// The Color Registration Adjustment page's rules without a window: the
// offset table, the adjustment lines an Apply makes from the nine lists, the
// exchange it asks for, the Start buttons' requests, and when the lists go
// back to 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/pages/color_registration.h"
#include "tool/pages/reply_check.h"

namespace ov::pages::color_registration {
namespace {

using O = Offset;

OffsetValues With(std::initializer_list<std::pair<Offset, std::u16string>> set) {
    OffsetValues v;
    v.fill(std::u16string(kNoOffset));
    for (const auto& [o, value] : set)
        v[static_cast<std::size_t>(o)] = value;
    return v;
}

TEST(ColorRegistrationTest, OffsetsAreTwosComplementBytes) {
    const ValueTable t = Offsets();
    ASSERT_EQ(t.size(), 19u);
    // -9 first, +9 last; each entry is the offset as a byte, "0x" and two
    // upper-case digits.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const int offset = static_cast<int>(i) - 9;
        const unsigned byte = static_cast<unsigned>(offset) & 0xFFu;
        const char16_t digits[] = u"0123456789ABCDEF";
        const std::u16string expected =
            std::u16string(u"0x") + digits[byte >> 4] + digits[byte & 0xF];
        EXPECT_EQ(t[i].printer_value, expected) << offset;
    }
}

TEST(ColorRegistrationTest, AdjustmentLines) {
    struct Case {
        const char* name;
        OffsetValues offsets;
        std::u16string process;
        std::u16string lateral;
    };
    const Case cases[] = {
        {"nothing set", With({}), u"", u""},
        {"right yellow -2 alone: one LATERAL line, right side first",
         With({{O::kRightYellow, u"0xFE"}}), u"",
         u"@PJL REGIADJUSTMENT ADJRY=0xFE ADJRM=0x00 ADJRC=0x00 ADJLY=0x00 ADJLM=0x00 "
         u"ADJLC=0x00 DIRECTION=LATERAL\r\n"},
        {"process yellow +3: one PROCESS line", With({{O::kProcessYellow, u"0x03"}}),
         u"@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x03 ADJM=0x00 ADJC=0x00\r\n", u""},
        {"every list in its part",
         With({{O::kProcessYellow, u"0x01"},
               {O::kProcessMagenta, u"0x02"},
               {O::kProcessCyan, u"0x03"},
               {O::kLeftYellow, u"0x04"},
               {O::kLeftMagenta, u"0x05"},
               {O::kLeftCyan, u"0x06"},
               {O::kRightYellow, u"0x07"},
               {O::kRightMagenta, u"0x08"},
               {O::kRightCyan, u"0x09"}}),
         u"@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x01 ADJM=0x02 ADJC=0x03\r\n",
         u"@PJL REGIADJUSTMENT ADJRY=0x07 ADJRM=0x08 ADJRC=0x09 ADJLY=0x04 ADJLM=0x05 "
         u"ADJLC=0x06 DIRECTION=LATERAL\r\n"},
        {"left cyan -9 alone", With({{O::kLeftCyan, u"0xF7"}}), u"",
         u"@PJL REGIADJUSTMENT ADJRY=0x00 ADJRM=0x00 ADJRC=0x00 ADJLY=0x00 ADJLM=0x00 "
         u"ADJLC=0xF7 DIRECTION=LATERAL\r\n"},
        // A list without selection counts as 0 and gives its part with 0x00.
        {"a list without selection", With({{O::kProcessMagenta, u""}, {O::kProcessCyan, u"0xFF"}}),
         u"@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x00 ADJM=0x00 ADJC=0xFF\r\n", u""},
        {"lists without selection only", With({{O::kRightCyan, u""}, {O::kProcessYellow, u""}}),
         u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Adjustment a = BuildAdjustment(c.offsets);
        EXPECT_EQ(a.process, c.process);
        EXPECT_EQ(a.lateral, c.lateral);
        EXPECT_EQ(a.Any(), !c.process.empty() || !c.lateral.empty());
        // A LATERAL line is never the automatic correction.
        EXPECT_NE(a.lateral, kAutoCorrectCommand);
    }
}

TEST(ColorRegistrationTest, ManualApplyExchange) {
    const std::u16string off = u"@PJL DEFAULT IWAAUTOREG=OFF\r\n";
    const std::u16string requery = QueryCommandText(Query());
    ASSERT_EQ(requery,
              u"@PJL DINQUIRE IWAAUTOREG\r\n@PJL INFO IWADEVICE\r\n@PJL INFO IWAOPTIONS\r\n");
    const std::u16string process_y3 =
        u"@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x03 ADJM=0x00 ADJC=0x00\r\n";

    struct Case {
        const char* name;
        std::u16string auto_line;
        bool auto_pending;
        OffsetValues offsets;
        bool restart;
        bool needed;
        std::u16string command;
        std::u16string follow_up;
        link::ReadinessClass readiness;
    };
    const Case cases[] = {
        {"switching off with every offset at 0: the OFF line, read back", off, true, With({}),
         false, true, off, requery, link::ReadinessClass::kAnyState},
        {"offsets of a printer already off: the line alone, while the printer is idle", u"", false,
         With({{O::kProcessYellow, u"0x03"}}), false, true, process_y3, u"",
         link::ReadinessClass::kIdle},
        {"both: OFF first, then the adjustment", off, true, With({{O::kProcessYellow, u"0x03"}}),
         false, true, off + process_y3, requery, link::ReadinessClass::kIdle},
        // IWAAUTOREG still waiting for the printer from an earlier Apply: read
        // back although the check builder gives the line again.
        {"OFF still pending", off, true, With({}), false, true, off, requery,
         link::ReadinessClass::kAnyState},
        {"nothing to send", u"", false, With({}), false, false, u"", u"",
         link::ReadinessClass::kAnyState},
        {"nothing to send but a restart", u"", false, With({}), true, true, u"", u"",
         link::ReadinessClass::kAnyState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ManualApply plan = PlanManualApply(c.auto_line, c.auto_pending, c.offsets, c.restart);
        EXPECT_EQ(plan.needed, c.needed);
        EXPECT_EQ(plan.command, c.command);
        const link::ExchangeRequest r = plan.Request(c.restart ? 1 : 0);
        EXPECT_EQ(r.mode, link::ExchangeMode::kApply);
        EXPECT_EQ(r.command, c.command);
        EXPECT_EQ(r.follow_up, c.follow_up);
        EXPECT_EQ(r.readiness_class, c.readiness);
        EXPECT_EQ(r.restart_now, c.restart ? 1 : 0);
        EXPECT_EQ(r.flags, 0u);
    }
}

TEST(ColorRegistrationTest, StartButtonRequests) {
    const link::ExchangeRequest correct = AutoCorrectRequest();
    EXPECT_EQ(correct.mode, link::ExchangeMode::kOneWay);
    EXPECT_EQ(correct.readiness_class, link::ReadinessClass::kIdle);
    EXPECT_EQ(correct.restart_now, 0);
    // The engine refuses it while paper lies in the single-sheet feeder.
    EXPECT_EQ(correct.flags, link::kFlagRefuseSsfPaperRegistration);
    EXPECT_EQ(correct.command, u"@PJL REGIADJUSTMENT DIRECTION=LATERAL\r\n");
    EXPECT_TRUE(correct.follow_up.empty());

    const link::ExchangeRequest chart = ChartRequest();
    EXPECT_EQ(chart.mode, link::ExchangeMode::kOneWay);
    EXPECT_EQ(chart.readiness_class, link::ReadinessClass::kAnyState);
    EXPECT_EQ(chart.flags, 0u);
    EXPECT_EQ(chart.command, u"@PJL REPORTPRINT COLORREGI\r\n");
    EXPECT_TRUE(chart.follow_up.empty());
}

// An offset is a relative correction: once its line has reached the printer
// the lists go back to 0, also when the read-back of IWAAUTOREG then failed;
// only what never reached the printer stays for the next Apply.
TEST(ColorRegistrationTest, ListsAfterApply) {
    EXPECT_EQ(AfterApply(true, true), ListsAfterApply::kReset);
    EXPECT_EQ(AfterApply(true, false), ListsAfterApply::kReset);  // nothing to read back
    EXPECT_EQ(AfterApply(false, true), ListsAfterApply::kReset);  // read-back differed
    EXPECT_EQ(AfterApply(false, false), ListsAfterApply::kKeep);  // refused, not ready
}

}  // namespace
}  // namespace ov::pages::color_registration
