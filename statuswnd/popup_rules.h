#pragma once
// When the status window shows or hides itself: the two user settings (own
// jobs, other users' jobs), the decision for a hidden window (show it, maybe
// minimized) and for a visible one (close it or keep it), and the flags that
// remember that the user closed a window the rules had opened.

#include <cstdint>

#include "platform/registry/registry.h"
#include "statuswnd/job_counters.h"

namespace ov::sw {

// What one setting asks for. Only the first of the bits 0x1, 0x2, 0x4 counts;
// 0x10000 turns 0x2 into "while jobs exist". A value with none of them (the
// default 8) turns the rules of that setting off.
enum class PopUpRule { kOff, kOnArrival, kOnArrivalMinimized, kWhileJobs, kOnError };
PopUpRule PopUpRuleOf(std::uint32_t setting);

struct PopUpSettings {
    std::uint32_t own = 0;     // "PopUpCondition"
    std::uint32_t others = 0;  // "PopUpConditionEx"
    friend bool operator==(const PopUpSettings&, const PopUpSettings&) = default;
};

// HKCU "Software\Orvo\Vigilor\PSW": a value that is missing or not a 32-bit
// number takes its default (4 and 8).
PopUpSettings ReadPopUpSettings(reg::Registry& registry);

// The settings are read again when the own or the overall total went from 0
// to more or back, or when the status is an error.
bool ShouldReloadPopUpSettings(const JobCounts& now, const JobCounts& before, bool error);

// User-closed flags.
inline constexpr std::uint32_t kUserClosedOwn = 0x1;
inline constexpr std::uint32_t kUserClosedOthers = 0x2;

// After a queue change: all flags go once no job is left, the own flag once
// no own job is left.
std::uint32_t UserClosedAfterQueueChange(std::uint32_t flags, const JobCounts& now);

struct PopUpInputs {
    JobCounts now;
    JobCounts before;
    bool error = false;             // the status is an error
    bool polling = false;           // the service polls the printer by itself
    bool popup_class_bit = false;   // bit 0 of the status's pop-up class
    std::uint32_t user_closed = 0;  // kUserClosed* flags
};

struct PopUpDecision {
    bool show = false;
    bool minimized = false;    // the show-minimized flag
    bool toner_alert = false;  // run the toner-alert evaluation (show mode) instead
    friend bool operator==(const PopUpDecision&, const PopUpDecision&) = default;
};

// The window is hidden: whether it shows itself.
PopUpDecision DecidePopUp(const PopUpSettings& settings, const PopUpInputs& in);

// The window is visible: true when it closes itself; otherwise the toner
// alert is evaluated in show mode.
bool DecideClose(const PopUpSettings& settings, const PopUpInputs& in);

}  // namespace ov::sw
