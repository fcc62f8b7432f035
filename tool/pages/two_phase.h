#pragma once
// The two-phase read of pages whose settings include the auto power-off
// timer: phase 1 asks INFO IWADEVICE whether the printer has the timer; after
// a pause, phase 2 reads the page's list chosen by that answer and by the
// firmware date.

#include <cstdint>
#include <string>
#include <string_view>

#include "tool/base/messages.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/tables.h"

namespace ov::pages {

// Phase 1: one record, INFO IWADEVICE with the AUTOPOWEROFF= marker.
inline constexpr QueryRecord kAutoOffProbe[] = {
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"AUTOPOWEROFF="}},
};

// Pause between the phases, in milliseconds.
inline constexpr std::uint32_t kPhaseTwoDelayMs = 3000;

// The three phase-2 lists of a page.
struct PhaseTwoLists {
    QueryTable without_auto_off;
    QueryTable with_auto_off;               // with IWAOFFMODEAUTOSW
    QueryTable with_auto_off_old_firmware;  // without IWAOFFMODEAUTOSW
};

// True when the AutoPowerOff text means the printer has the timer ("ON").
bool HasAutoOff(std::u16string_view auto_power_off);

// The list that phase 2 reads and checks against; the read-back after an
// apply reads and checks against it too.
QueryTable ChooseQueryList(const PhaseTwoLists& lists, std::u16string_view auto_power_off,
                           bool new_firmware);

struct ProbeOutcome {
    std::u16string auto_power_off;  // the new AutoPowerOff of the printer context
    std::uint32_t defer_message;    // VLM_DEFER_READ_WITH_AUTOOFF or ..._WITHOUT_AUTOOFF
    bool complete;                  // the reply satisfied kAutoOffProbe
};

// Reads a phase-1 reply: AutoPowerOff is "OFF" when the reply does not
// satisfy the probe, else the AUTOPOWEROFF= value.
ProbeOutcome ReadAutoOffProbe(const ReplyList& list);

// The page's phase flag: set when the page is created, so that the next reply
// is a phase-1 reply; cleared by a phase-1 reply, set again by a phase-2 one.
// The read-back after an apply (VERIFY_PASS) is no reply of this read: the
// page compares it without asking the flag, which it leaves as it is.
class TwoPhaseRead {
  public:
    bool ExpectsPhaseOne() const { return phase_one_; }
    // A phase-1 reply arrived: the outcome, and the flag cleared.
    ProbeOutcome OnPhaseOneReply(const ReplyList& list);
    // A phase-2 reply arrived: the flag is set again and the list to check
    // the reply against is returned.
    QueryTable OnPhaseTwoReply(const PhaseTwoLists& lists, std::u16string_view auto_power_off,
                               bool new_firmware);

  private:
    bool phase_one_ = true;
};

}  // namespace ov::pages
