// The readiness table, the status bits that stop an exchange, and the choice
// of the failure message.

#include "tool/link/readiness.h"

#include <gtest/gtest.h>

#include "resources/vantrel_ids.h"
#include "tool/link/exchange_types.h"
#include "tool/link/progress_dialog.h"

namespace ov::link {

namespace ids = res::vantrel;

namespace {

// Each case pairs a readiness class and a firmware code with the expected answer. Class 0 is ready
// for every code listed, class 2 for none, classes -1 and 6 fall outside the table and are never
// ready, and classes 1, 3 and 4 split by code: for example, class 3 with 176 is ready but with 177
// it is not.
TEST(ReadinessTest, TableByClass) {
    // With no supply errors, the supply check cannot change any answer in this table.
    const ErrSupplies none{};
    struct Case {
        int readiness_class;
        std::uint32_t firmware;
        bool ready;
    };
    const Case cases[] = {
        {0, 0, true},    {0, 180, true},  {0, 999, true},  // class 0 blocks nothing
        {1, 187, true},  {1, 201, true},  {1, 196, false}, {1, 0, false},
        {2, 0, false},   {2, 187, false},  // class 2 allows nothing
        {3, 180, false}, {3, 177, false}, {3, 89, false},  {3, 176, true},
        {3, 0, true},    {4, 176, false}, {4, 180, true},  {5, 176, true},
        {5, 0, true},    {-1, 0, false},  {6, 0, false},  // outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReady(c.readiness_class, c.firmware, none), c.ready)
            << "class " << c.readiness_class << " firmware " << c.firmware;
}

// For class 1, codes 185 and 186 also look at the four supply error bytes. The values 0, 1, 3, 9
// and 255 leave the printer ready. The values 2, 10, 14 and 17 make it not ready whether they sit
// in the first byte or the last.
TEST(ReadinessTest, Class1Codes185And186DependOnSupplyErrors) {
    for (std::uint32_t code : {185u, 186u}) {
        EXPECT_TRUE(NeedsSupplyErrors(1, code));
        EXPECT_TRUE(IsReady(1, code, {0, 0, 0, 0}));
        EXPECT_TRUE(IsReady(1, code, {1, 3, 9, 255}));
        for (std::uint8_t e : {2, 10, 14, 17}) {
            EXPECT_FALSE(IsReady(1, code, {0, 0, 0, e})) << code << " with error " << int{e};
            EXPECT_FALSE(IsReady(1, code, {e, 0, 0, 0})) << code << " with error " << int{e};
        }
    }
    EXPECT_FALSE(NeedsSupplyErrors(1, 187));
    EXPECT_TRUE(IsReady(1, 187, {10, 10, 10, 10})) << "other codes ignore supply errors";
    EXPECT_FALSE(NeedsSupplyErrors(0, 185));
}

// The lambda fills only words 2 to 4, in its own numbering, and leaves the other words zero. Each
// check below looks at its own bits. The same bit value can count in one word and not in another:
// 0x8 marks the service busy in word 3 but not in words 2 or 4.
TEST(ReadinessTest, StatusBits) {
    auto words = [](std::uint32_t w2, std::uint32_t w3, std::uint32_t w4) {
        return StatusWords{0, w2, w3, w4, 0, 0};
    };
    EXPECT_FALSE(ServiceBusy(words(0, 0, 0)));
    EXPECT_TRUE(ServiceBusy(words(0, 0x8, 0)));
    EXPECT_TRUE(ServiceBusy(words(0, 0, 0x2)));
    EXPECT_FALSE(ServiceBusy(words(0x8, 0x10, 0x8)));

    EXPECT_TRUE(PrinterOffOrUnknown(words(0x100, 0, 0)));
    EXPECT_TRUE(PrinterOffOrUnknown(words(0x10000, 0, 0)));
    EXPECT_FALSE(PrinterOffOrUnknown(words(0x400, 0x100, 0)));

    EXPECT_FALSE(BusyForReadyWait(words(0, 0, 0x2))) << "word 4 does not hold the ready wait";
    for (const StatusWords& w :
         {words(0x100, 0, 0), words(0x10000, 0, 0), words(0, 0x8, 0), words(0, 0x10, 0)})
        EXPECT_TRUE(BusyForReadyWait(w));
}

// The outcome and the mode together choose the text. Outcome 2 gives a busy text that depends on
// the mode. Among the feeder flags, 0x1000000 wins over 0x20000, so 0x1020000 still gives the
// registration text. With 0x40000 set, the paper size text is chosen even when 0x4000000 is also
// set.
TEST(FailureTextTest, ByOutcomeModeAndPanelLockState) {
    struct Case {
        const char* name;
        int outcome;
        int mode;
        vantrel::PanelLockState panel_state;
        int text;
    };
    const Case cases[] = {
        {"busy query", 2, kModeQuery, vantrel::PanelLockState::kUnknown, ids::str::kQueryBusy},
        {"busy apply", 2, kModeApply, vantrel::PanelLockState::kUnknown, ids::str::kSendBusy},
        {"busy chart", 2, kModeSendFile, vantrel::PanelLockState::kUnknown, ids::str::kSendBusy},
        {"registration feeder", 0x1000000, kModeOneWay, vantrel::PanelLockState::kUnknown,
         ids::str::kSsfRegistration},
        {"registration feeder wins", 0x1020000, kModeOneWay, vantrel::PanelLockState::kUnknown,
         ids::str::kSsfRegistration},
        {"clean developer feeder", 0x20000, kModeOneWay, vantrel::PanelLockState::kUnknown,
         ids::str::kSsfCleanDeveloper},
        {"paper size", 0x40000, kModeSendFile, vantrel::PanelLockState::kUnknown,
         ids::str::kWrongPaperSize},
        {"refused chart print", 0x4040000, kModeSendFile, vantrel::PanelLockState::kUnknown,
         ids::str::kWrongPaperSize},
        {"authentication", 3, kModeOneWay, vantrel::PanelLockState::kFailed, ids::str::kAuthFailed},
        {"query failed", 0, kModeQuery, vantrel::PanelLockState::kUnknown, ids::str::kQueryFailed},
        {"reader ran out", 1, kModeQuery, vantrel::PanelLockState::kUnknown,
         ids::str::kQueryFailed},
        {"send failed", 0, kModeApply, vantrel::PanelLockState::kAbandoned, ids::str::kSendFailed},
        {"closing notice carries no flags", -1, kModeOneWay, vantrel::PanelLockState::kUnknown,
         ids::str::kSendFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureTextId(c.outcome, c.mode, c.panel_state), c.text) << c.name;
}

}  // namespace
}  // namespace ov::link
