// The Color Registration Adjustment page's tables, its adjustment lines and
// the exchanges of its Apply and Start buttons.

#include "tool/pages/color_registration.h"

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/page_logic.h"
#include "tool/pages/reply_check.h"

namespace ov::pages::color_registration {

namespace {

namespace ids = res::vantrel;

constexpr QueryRecord kQuery[] = {
    Presence(u"@PJL DINQUIRE IWAAUTOREG\r\n"),
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

constexpr ValueEntry kOffsets[] = {
    {ids::str::kOffsetMinus9, u"0xF7"}, {ids::str::kOffsetMinus8, u"0xF8"},
    {ids::str::kOffsetMinus7, u"0xF9"}, {ids::str::kOffsetMinus6, u"0xFA"},
    {ids::str::kOffsetMinus5, u"0xFB"}, {ids::str::kOffsetMinus4, u"0xFC"},
    {ids::str::kOffsetMinus3, u"0xFD"}, {ids::str::kOffsetMinus2, u"0xFE"},
    {ids::str::kOffsetMinus1, u"0xFF"}, {ids::str::kOffset0, u"0x00"},
    {ids::str::kOffsetPlus1, u"0x01"},  {ids::str::kOffsetPlus2, u"0x02"},
    {ids::str::kOffsetPlus3, u"0x03"},  {ids::str::kOffsetPlus4, u"0x04"},
    {ids::str::kOffsetPlus5, u"0x05"},  {ids::str::kOffsetPlus6, u"0x06"},
    {ids::str::kOffsetPlus7, u"0x07"},  {ids::str::kOffsetPlus8, u"0x08"},
    {ids::str::kOffsetPlus9, u"0x09"},
};
static_assert(std::size(kOffsets) == 19);

// One part of an adjustment line per list, with the list it takes its value
// from, in the order of the line.
struct Part {
    Offset offset;
    std::u16string_view format;
};
constexpr Part kProcessParts[] = {
    {Offset::kProcessYellow, u" ADJY=%s"},
    {Offset::kProcessMagenta, u" ADJM=%s"},
    {Offset::kProcessCyan, u" ADJC=%s"},
};
// The right side comes first.
constexpr Part kLateralParts[] = {
    {Offset::kRightYellow, u" ADJRY=%s"}, {Offset::kRightMagenta, u" ADJRM=%s"},
    {Offset::kRightCyan, u" ADJRC=%s"},   {Offset::kLeftYellow, u" ADJLY=%s"},
    {Offset::kLeftMagenta, u" ADJLM=%s"}, {Offset::kLeftCyan, u" ADJLC=%s"},
};
constexpr std::u16string_view kProcessLine = u"@PJL REGIADJUSTMENT DIRECTION=PROCESS";
constexpr std::u16string_view kLateralStart = u"@PJL REGIADJUSTMENT";
constexpr std::u16string_view kLateralEnd = u" DIRECTION=LATERAL\r\n";

const std::u16string& ValueOf(const OffsetValues& offsets, Offset o) {
    return offsets[static_cast<std::size_t>(o)];
}

// A list counts as set when it selects an offset other than 0.
bool IsSet(std::u16string_view value) {
    return !value.empty() && !text::EqualsIgnoreAsciiCase(value, kNoOffset);
}

// The parts of one line and whether any of their lists is set. A list at 0,
// or without selection, gives its part with "0x00".
struct Parts {
    std::u16string text;
    bool any_set = false;
};
template <std::size_t N>
Parts BuildParts(const Part (&parts)[N], const OffsetValues& offsets) {
    Parts out;
    for (const Part& p : parts) {
        const std::u16string& v = ValueOf(offsets, p.offset);
        const bool set = IsSet(v);
        out.any_set = out.any_set || set;
        out.text += text::Format(p.format, {set ? std::u16string_view(v) : kNoOffset});
    }
    return out;
}

}  // namespace

QueryTable Query() {
    return kQuery;
}

ValueTable Offsets() {
    return kOffsets;
}

Adjustment BuildAdjustment(const OffsetValues& offsets) {
    Adjustment a;
    if (const Parts p = BuildParts(kProcessParts, offsets); p.any_set)
        a.process = std::u16string(kProcessLine) + p.text + u"\r\n";
    // Only a line with its parts: without them it would be the automatic
    // correction.
    if (const Parts p = BuildParts(kLateralParts, offsets); p.any_set)
        a.lateral = std::u16string(kLateralStart) + p.text + std::u16string(kLateralEnd);
    return a;
}

link::ExchangeRequest ManualApply::Request(int restart_now) const {
    link::ExchangeRequest r;
    r.mode = link::ExchangeMode::kApply;
    r.readiness_class = adjusts ? link::ReadinessClass::kIdle : link::ReadinessClass::kAnyState;
    r.restart_now = restart_now;
    r.flags = 0;
    r.command = command;
    r.follow_up = follow_up;
    return r;
}

ManualApply PlanManualApply(std::u16string_view auto_line, bool auto_pending,
                            const OffsetValues& offsets, bool restart_now) {
    ManualApply plan;
    const Adjustment a = BuildAdjustment(offsets);
    plan.command = std::u16string(auto_line) + a.process + a.lateral;
    plan.adjusts = a.Any();
    if (auto_pending) plan.follow_up = QueryCommandText(kQuery);
    plan.needed = auto_pending || plan.adjusts || restart_now;
    return plan;
}

link::ExchangeRequest AutoCorrectRequest() {
    link::ExchangeRequest r = OneWayRequest(std::u16string(kAutoCorrectCommand));
    r.readiness_class = link::ReadinessClass::kIdle;
    r.flags = link::kFlagRefuseSsfPaperRegistration;
    return r;
}

link::ExchangeRequest ChartRequest() {
    link::ExchangeRequest r = OneWayRequest(std::u16string(kChartCommand));
    r.readiness_class = link::ReadinessClass::kAnyState;
    return r;
}

ListsAfterApply AfterApply(bool exchange_done, bool command_delivered) {
    return exchange_done || command_delivered ? ListsAfterApply::kReset : ListsAfterApply::kKeep;
}

}  // namespace ov::pages::color_registration
