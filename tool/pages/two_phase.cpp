/*
 * Decides the two reads of an auto power-off page. The probe reply yields the AutoPowerOff text
 * and the deferral message to post, and that text, together with the firmware flag, picks one of
 * three phase-2 query lists. TwoPhaseRead only flips its flag: OnPhaseOneReply clears it and
 * OnPhaseTwoReply sets it, so the two calls alternate, starting with phase 1.
 */
#include "tool/pages/two_phase.h"

#include "platform/text/text.h"

namespace ov::pages {

bool HasAutoOff(std::u16string_view auto_power_off) {
    return text::EqualsIgnoreAsciiCase(auto_power_off, u"ON");
}

QueryTable ChooseQueryList(const PhaseTwoLists& lists, std::u16string_view auto_power_off,
                           bool new_firmware) {
    if (!HasAutoOff(auto_power_off)) return lists.without_auto_off;
    return new_firmware ? lists.with_auto_off : lists.with_auto_off_old_firmware;
}

ProbeOutcome ReadAutoOffProbe(const ReplyList& list) {
    ProbeOutcome out;
    // An incomplete probe counts as "OFF", so phase 2 reads the list without the timer.
    out.complete = IsReplyComplete(list, kAutoOffProbe);
    out.auto_power_off = out.complete
                             ? ExtractFromEntry(list, kAutoOffProbe[0].Query(), u"AUTOPOWEROFF=")
                             : std::u16string(u"OFF");
    out.defer_message = HasAutoOff(out.auto_power_off) ? vantrel::VLM_DEFER_READ_WITH_AUTOOFF
                                                       : vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF;
    return out;
}

ProbeOutcome TwoPhaseRead::OnPhaseOneReply(const ReplyList& list) {
    phase_one_ = false;
    return ReadAutoOffProbe(list);
}

QueryTable TwoPhaseRead::OnPhaseTwoReply(const PhaseTwoLists& lists,
                                         std::u16string_view auto_power_off, bool new_firmware) {
    phase_one_ = true;
    return ChooseQueryList(lists, auto_power_off, new_firmware);
}

}  // namespace ov::pages
