// The status window's pop-up rules. See popup_rules.h.
#include "statuswnd/popup_rules.h"

#include <string_view>

namespace ov::sw {

namespace {

constexpr std::u16string_view kPopUpKey = u"Software\\Orvo\\Vigilor\\PSW";
// Used when a value cannot be read: 4 is the own on-error rule, and 8 sets none of the tested
// bits, so others are off.
constexpr std::uint32_t kDefaultOwn = 4;
constexpr std::uint32_t kDefaultOthers = 8;
constexpr std::uint32_t kWhileJobsBit = 0x10000;

bool Arrived(std::uint32_t before, std::uint32_t now) {
    // Only a rise from zero counts; 2 to 3 is not an arrival.
    return before == 0 && now > 0;
}

bool Flipped(std::uint32_t before, std::uint32_t now) {
    // True for either crossing between zero and non-zero.
    return (before == 0) != (now == 0);
}

bool IsArrivalRule(PopUpRule r) {
    return r == PopUpRule::kOnArrival || r == PopUpRule::kOnArrivalMinimized;
}

}  // namespace

PopUpRule PopUpRuleOf(std::uint32_t setting) {
    // Bits are tested in this order, so 0x5 is kOnArrival, 0x2 kOnArrivalMinimized and 0x10002
    // kWhileJobs.
    if (setting & 0x1) return PopUpRule::kOnArrival;
    if (setting & 0x2)
        return (setting & kWhileJobsBit) ? PopUpRule::kWhileJobs : PopUpRule::kOnArrivalMinimized;
    if (setting & 0x4) return PopUpRule::kOnError;
    return PopUpRule::kOff;
}

PopUpSettings ReadPopUpSettings(reg::Registry& registry) {
    // Each value keeps its own default when its read fails.
    PopUpSettings out{kDefaultOwn, kDefaultOthers};
    reg::DWORD value = 0;
    if (reg::ReadDword(registry, reg::HKEY_CURRENT_USER, kPopUpKey, u"PopUpCondition", &value) ==
        reg::ERROR_SUCCESS)
        out.own = value;
    if (reg::ReadDword(registry, reg::HKEY_CURRENT_USER, kPopUpKey, u"PopUpConditionEx", &value) ==
        reg::ERROR_SUCCESS)
        out.others = value;
    return out;
}

bool ShouldReloadPopUpSettings(const JobCounts& now, const JobCounts& before, bool error) {
    // Settings are reread when either total crosses zero, or while an error is present.
    return Flipped(before.own_total, now.own_total) ||
           Flipped(before.overall_total, now.overall_total) || error;
}

std::uint32_t UserClosedAfterQueueChange(std::uint32_t flags, const JobCounts& now) {
    // With no jobs at all every closed flag clears. With no own jobs only the own flag clears, so
    // a close stays in force for other users' jobs.
    if (now.overall_total == 0) return 0;
    if (now.own_total == 0) return flags & ~kUserClosedOwn;
    return flags;
}

PopUpDecision DecidePopUp(const PopUpSettings& settings, const PopUpInputs& in) {
    const JobCounts& n = in.now;
    const JobCounts& b = in.before;
    // Spooler jobs count only while polling or when the class bit is clear.
    const bool waiting_ok = in.polling || !in.popup_class_bit;
    PopUpDecision d;

    // The user's own jobs.
    const bool own_closed = (in.user_closed & kUserClosedOwn) != 0;
    // A printer arrival is enough; a spooler arrival also needs an error.
    const bool own_arrived = Arrived(b.own_printer, n.own_printer) ||
                             (Arrived(b.own_spooler, n.own_spooler) && in.error && waiting_ok);
    switch (PopUpRuleOf(settings.own)) {
        case PopUpRule::kOnArrival:
            d.show = own_arrived && !own_closed;
            break;
        case PopUpRule::kWhileJobs:
            if (n.own_printer > 0) {
                d.show = true;
                // Minimized while printing normally, shown in full on an error.
                d.minimized = !in.error;
            } else {
                d.show = n.own_spooler > 0 && in.error && waiting_ok;
            }
            break;
        case PopUpRule::kOnArrivalMinimized:
            if (own_arrived && !own_closed) {
                d.show = true;
                d.minimized = true;
            }
            break;
        case PopUpRule::kOnError:
            d.show =
                (n.own_printer > 0 && in.error) || (n.own_spooler > 0 && in.error && waiting_ok);
            break;
        case PopUpRule::kOff:
            break;
    }

    // Other users' jobs show the window at once.
    const bool others_closed = (in.user_closed & kUserClosedOthers) != 0;
    const bool others_arrived =
        Arrived(b.other_printer, n.other_printer) ||
        (Arrived(b.other_spooler, n.other_spooler) && in.error && waiting_ok);
    // Returns at once, skipping the toner alert. minimized is only ever set, so an own minimized
    // result carries through.
    const auto show_now = [&d](bool minimized) {
        d.show = true;
        if (minimized) d.minimized = true;
        return d;
    };
    switch (PopUpRuleOf(settings.others)) {
        case PopUpRule::kOnArrival:
            if (others_arrived && !others_closed) return show_now(false);
            break;
        case PopUpRule::kWhileJobs:
            if (n.other_printer > 0) return show_now(!in.error);
            if (n.other_spooler > 0 && in.error && waiting_ok) return show_now(false);
            break;
        case PopUpRule::kOnArrivalMinimized:
            if (others_arrived && !others_closed) return show_now(true);
            break;
        case PopUpRule::kOnError:
            // The others' on-error rule applies only while the user has no jobs of their own. When
            // polling, any error shows the window.
            if (n.own_printer == 0 && n.own_spooler == 0) {
                const bool show = in.polling
                                      ? in.error
                                      : (n.all_printer > 0 && in.error) ||
                                            (n.all_spooler > 0 && in.error && !in.popup_class_bit);
                if (show) return show_now(false);
            }
            break;
        case PopUpRule::kOff:
            break;
    }

    // The toner alert is set only when nothing is shown and own jobs are in the printer.
    if (!d.show && n.own_printer > 0) d.toner_alert = true;
    return d;
}

bool DecideClose(const PopUpSettings& settings, const PopUpInputs& in) {
    const JobCounts& n = in.now;
    // Closing is the default; own jobs that still match a rule clear it, and others' matching jobs
    // return false at once.
    bool close = true;
    const PopUpRule own = PopUpRuleOf(settings.own);
    if (IsArrivalRule(own) || own == PopUpRule::kWhileJobs) {
        // Unlike DecidePopUp, spooler jobs with an error keep the window open without waiting_ok.
        if (n.own_printer > 0 || (n.own_spooler > 0 && in.error)) close = false;
    } else if (own == PopUpRule::kOnError) {
        if (in.error && (n.own_printer > 0 || n.own_spooler > 0)) close = false;
    }
    const PopUpRule others = PopUpRuleOf(settings.others);
    if (IsArrivalRule(others) || others == PopUpRule::kWhileJobs) {
        if (n.other_printer > 0 || (n.other_spooler > 0 && in.error)) return false;
    } else if (others == PopUpRule::kOnError && n.own_printer == 0 && n.own_spooler == 0) {
        if (in.polling) {
            if (in.error) return false;
        } else if ((n.all_printer > 0 && in.error) ||
                   (n.all_spooler > 0 && in.error && !in.popup_class_bit)) {
            return false;
        }
    }
    return close;
}

}  // namespace ov::sw
