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

// With no supply errors, only the class and the firmware code decide; kAnyState and kAnyStateSpare
// accept every code tested, kNever accepts none, and classes cast from -1 or 6 are not ready.
TEST(ReadinessTest, TableByClass) {
    const ErrSupplies none{};
    struct Case {
        ReadinessClass readiness_class;
        std::uint32_t firmware;
        bool ready;
    };
    // kIdle accepts 187 and 201 but not 196 or 0; kMachineCheck refuses 180, 177 and 89 but
    // accepts 176 and 0, while kEnvironmentSensor refuses 176 and accepts 180.
    const Case cases[] = {
        {ReadinessClass::kAnyState, 0, true},
        {ReadinessClass::kAnyState, 180, true},
        {ReadinessClass::kAnyState, 999, true},  // always ready
        {ReadinessClass::kIdle, 187, true},
        {ReadinessClass::kIdle, 201, true},
        {ReadinessClass::kIdle, 196, false},
        {ReadinessClass::kIdle, 0, false},
        {ReadinessClass::kNever, 0, false},
        {ReadinessClass::kNever, 187, false},  // never
        {ReadinessClass::kMachineCheck, 180, false},
        {ReadinessClass::kMachineCheck, 177, false},
        {ReadinessClass::kMachineCheck, 89, false},
        {ReadinessClass::kMachineCheck, 176, true},
        {ReadinessClass::kMachineCheck, 0, true},
        {ReadinessClass::kEnvironmentSensor, 176, false},
        {ReadinessClass::kEnvironmentSensor, 180, true},
        {ReadinessClass::kAnyStateSpare, 176, true},
        {ReadinessClass::kAnyStateSpare, 0, true},
        {static_cast<ReadinessClass>(-1), 0, false},
        {static_cast<ReadinessClass>(6), 0, false},  // outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReady(c.readiness_class, c.firmware, none), c.ready)
            << "class " << static_cast<int>(c.readiness_class) << " firmware " << c.firmware;
}

// Under kIdle, codes 185 and 186 are the ones here whose readiness also depends on the four supply
// error bytes.
TEST(ReadinessTest, IdleCodes185And186DependOnSupplyErrors) {
    for (std::uint32_t code : {185u, 186u}) {
        EXPECT_TRUE(NeedsSupplyErrors(ReadinessClass::kIdle, code));
        EXPECT_TRUE(IsReady(ReadinessClass::kIdle, code, {0, 0, 0, 0}));
        EXPECT_TRUE(IsReady(ReadinessClass::kIdle, code, {1, 3, 9, 255}));
        // Errors 2, 10, 14 and 17 in either the first or the last byte make the printer not ready,
        // while 0, 1, 3, 9 and 255 do not.
        for (std::uint8_t e : {2, 10, 14, 17}) {
            EXPECT_FALSE(IsReady(ReadinessClass::kIdle, code, {0, 0, 0, e}))
                << code << " with error " << int{e};
            EXPECT_FALSE(IsReady(ReadinessClass::kIdle, code, {e, 0, 0, 0}))
                << code << " with error " << int{e};
        }
    }
    EXPECT_FALSE(NeedsSupplyErrors(ReadinessClass::kIdle, 187));
    EXPECT_TRUE(IsReady(ReadinessClass::kIdle, 187, {10, 10, 10, 10}))
        << "other codes ignore supply errors";
    // The need for supply errors depends on the class: the same code under kAnyState does not ask
    // for them.
    EXPECT_FALSE(NeedsSupplyErrors(ReadinessClass::kAnyState, 185));
}

TEST(ReadinessTest, StatusBits) {
    // Builds status words from the second to fourth values only, which are the ones these tests
    // vary; the rest stay zero.
    auto words = [](std::uint32_t w2, std::uint32_t w3, std::uint32_t w4) {
        return StatusWords{0, w2, w3, w4, 0, 0};
    };
    EXPECT_FALSE(ServiceBusy(words(0, 0, 0)));
    // Bit 0x8 of word 3 or bit 0x2 of word 4 marks the service busy; as the last case shows, the
    // same bits in other words do not count.
    EXPECT_TRUE(ServiceBusy(words(0, 0x8, 0)));
    EXPECT_TRUE(ServiceBusy(words(0, 0, 0x2)));
    EXPECT_FALSE(ServiceBusy(words(0x8, 0x10, 0x8)));

    // Bit 0x100 or 0x10000 in word 2 means off or unknown, but 0x400 in word 2 with 0x100 in word
    // 3 does not.
    EXPECT_TRUE(PrinterOffOrUnknown(words(0x100, 0, 0)));
    EXPECT_TRUE(PrinterOffOrUnknown(words(0x10000, 0, 0)));
    EXPECT_FALSE(PrinterOffOrUnknown(words(0x400, 0x100, 0)));

    EXPECT_FALSE(BusyForReadyWait(words(0, 0, 0x2))) << "word 4 does not hold the ready wait";
    // The ready wait treats the off-or-unknown bits of word 2 and bits 0x8 and 0x10 of word 3 as
    // busy.
    for (const StatusWords& w :
         {words(0x100, 0, 0), words(0x10000, 0, 0), words(0, 0x8, 0), words(0, 0x10, 0)})
        EXPECT_TRUE(BusyForReadyWait(w));
}

// A busy outcome picks the query or send text by mode; a refusal picks by its flags, with
// 0x1000000 winning over 0x20000 in 0x1020000; a failure in the kFailed state gives the
// authentication text; a Done outcome for a query still counts as a failed query.
TEST(FailureTextTest, ByOutcomeModeAndPanelLockState) {
    struct Case {
        const char* name;
        Outcome outcome;
        ExchangeMode mode;
        vantrel::PanelLockState panel_state;
        int text;
    };
    const Case cases[] = {
        {"busy query", Outcome::Busy(), ExchangeMode::kQuery, vantrel::PanelLockState::kUnknown,
         ids::str::kQueryBusy},
        {"busy apply", Outcome::Busy(), ExchangeMode::kApply, vantrel::PanelLockState::kUnknown,
         ids::str::kSendBusy},
        {"busy chart", Outcome::Busy(), ExchangeMode::kSendFile, vantrel::PanelLockState::kUnknown,
         ids::str::kSendBusy},
        {"registration feeder", Outcome::Refused(0x1000000), ExchangeMode::kOneWay,
         vantrel::PanelLockState::kUnknown, ids::str::kSsfRegistration},
        {"registration feeder wins", Outcome::Refused(0x1020000), ExchangeMode::kOneWay,
         vantrel::PanelLockState::kUnknown, ids::str::kSsfRegistration},
        {"clean developer feeder", Outcome::Refused(0x20000), ExchangeMode::kOneWay,
         vantrel::PanelLockState::kUnknown, ids::str::kSsfCleanDeveloper},
        {"paper size", Outcome::Refused(0x40000), ExchangeMode::kSendFile,
         vantrel::PanelLockState::kUnknown, ids::str::kWrongPaperSize},
        {"refused chart print", Outcome::Refused(0x4040000), ExchangeMode::kSendFile,
         vantrel::PanelLockState::kUnknown, ids::str::kWrongPaperSize},
        {"authentication", Outcome::Failed(), ExchangeMode::kOneWay,
         vantrel::PanelLockState::kFailed, ids::str::kAuthFailed},
        {"query failed", Outcome::Failed(), ExchangeMode::kQuery, vantrel::PanelLockState::kUnknown,
         ids::str::kQueryFailed},
        {"reader ran out", Outcome::Done(), ExchangeMode::kQuery, vantrel::PanelLockState::kUnknown,
         ids::str::kQueryFailed},
        {"send failed", Outcome::Failed(), ExchangeMode::kApply,
         vantrel::PanelLockState::kAbandoned, ids::str::kSendFailed},
        {"closing notice carries no flags", Outcome::Closing(), ExchangeMode::kOneWay,
         vantrel::PanelLockState::kUnknown, ids::str::kSendFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureTextId(c.outcome, c.mode, c.panel_state), c.text) << c.name;
}

// An Outcome travels as a WPARAM: Failed as 0, Done as 1, Busy as 2, a refusal as its flag bits,
// such as 0x4040000 for kFlagChoosePaperSize with kFlagSpoolFile, and Closing as 32 set bits;
// decoding must give the same Outcome back.
TEST(OutcomeTest, TravelsAsTheMessageParameter) {
    const struct {
        Outcome outcome;
        ui::WPARAM param;
    } cases[] = {
        {Outcome::Failed(), 0},
        {Outcome::Done(), 1},
        {Outcome::Busy(), 2},
        {Outcome::Refused(kFlagChoosePaperSize | kFlagSpoolFile), 0x4040000},
        {Outcome::Closing(), 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.outcome.ToParam(), c.param);
        EXPECT_EQ(Outcome::FromParam(c.param), c.outcome) << c.param;
    }
    // Decoding falls back to Failed for a value that matches none of the fixed codes.
    EXPECT_EQ(Outcome::FromParam(3), Outcome::Failed()) << "no flag below the request flags";
}

}  // namespace
}  // namespace ov::link
