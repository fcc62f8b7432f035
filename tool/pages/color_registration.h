#pragma once
// The Color Registration Adjustment page's tables and rules, apart from its
// window: the printer's automatic registration (IWAAUTOREG) and the manual
// offsets along the process direction (yellow, magenta, cyan) and the lateral
// direction (left and right side). The offsets are one-shot corrections: the
// printer never reports them, and once their line has reached it the lists go
// back to 0 so that the same correction is never sent twice.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tool/link/exchange_types.h"
#include "tool/pages/tables.h"

namespace ov::pages::color_registration {

// The read, also the re-query after switching automatic registration.
QueryTable Query();
// The 19 offsets from -9 to +9: display text -> the offset as an 8-bit two's
// complement number ("0xF7" .. "0x09").
ValueTable Offsets();
// The printer value of offset 0: a list at 0 adds nothing.
inline constexpr std::u16string_view kNoOffset = u"0x00";

inline constexpr std::u16string_view kAutoRegistrationFormat = u"@PJL DEFAULT IWAAUTOREG=%s\r\n";
// The automatic correction; the same text as a lateral adjustment without
// parts, which is why such an adjustment is never sent.
inline constexpr std::u16string_view kAutoCorrectCommand =
    u"@PJL REGIADJUSTMENT DIRECTION=LATERAL\r\n";
inline constexpr std::u16string_view kChartCommand = u"@PJL REPORTPRINT COLORREGI\r\n";

// The nine offset lists, in the order of their controls.
enum class Offset {
    kProcessYellow,
    kProcessMagenta,
    kProcessCyan,
    kLeftYellow,
    kLeftMagenta,
    kLeftCyan,
    kRightYellow,
    kRightMagenta,
    kRightCyan,
};
inline constexpr std::size_t kOffsetCount = 9;
// The printer value each list selects; "" when a list has no selection,
// which counts as 0.
using OffsetValues = std::array<std::u16string, kOffsetCount>;

// The adjustment lines for these offsets: a PROCESS line when a process
// offset is set (parts Y, M, C, direction first), a LATERAL line when a
// lateral offset is set (parts of the right side first, direction last);
// each empty when none of its offsets is set.
struct Adjustment {
    std::u16string process;
    std::u16string lateral;
    bool Any() const { return !process.empty() || !lateral.empty(); }
};
Adjustment BuildAdjustment(const OffsetValues& offsets);

// The exchange of an Apply with automatic registration off: the OFF line
// (when the check builder gave it) and the adjustment lines, read back when
// IWAAUTOREG is waiting for the printer's confirmation.
struct ManualApply {
    std::u16string command;
    std::u16string follow_up;
    bool adjusts = false;  // an adjustment line is part of the command
    // Whether an exchange is asked for at all.
    bool needed = false;
    link::ExchangeRequest Request(int restart_now) const;
};
// `auto_line` is what the check builder gave for IWAAUTOREG (maybe empty),
// `auto_pending` whether IWAAUTOREG now waits for the printer's confirmation.
ManualApply PlanManualApply(std::u16string_view auto_line, bool auto_pending,
                            const OffsetValues& offsets, bool restart_now);

// The Start buttons: the automatic correction (only while the printer is
// idle, and refused while paper lies in the single-sheet feeder) and the
// registration chart.
link::ExchangeRequest AutoCorrectRequest();
link::ExchangeRequest ChartRequest();

// What becomes of the offset lists after an apply exchange: back to 0 once
// the adjustment reached the printer, even when the read-back of IWAAUTOREG
// then failed (that failure is still reported); kept when nothing reached it.
enum class ListsAfterApply { kReset, kKeep };
ListsAfterApply AfterApply(bool exchange_done, bool command_delivered);

}  // namespace ov::pages::color_registration
