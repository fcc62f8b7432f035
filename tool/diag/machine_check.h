#pragma once
// The Machine Check page's tables and the rules of its running check: which
// checks there are, what each sends and plays, and how the printer's reports
// during a check turn into the result text and the answer that keeps the
// exchange reading or ends it.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tool/base/messages.h"
#include "tool/link/pjl_reply.h"
#include "tool/pages/tables.h"

namespace ov::diag {

struct MachineCheck {
    std::uint32_t text_id;        // the list's text
    std::u16string_view command;  // "@PJL IWAIOTCHECK FUNCTION=MAINMTR\r\n"
    std::u16string_view sound;    // file name under WAVPATH
};

// The checks in list order.
std::span<const MachineCheck> MachineChecks();
// The page's controls.
pages::ControlTable MachineCheckControls();
// The check whose text is `shown` (the list's current text, ignoring case);
// `text_of` gives a check's text in the page's language.
const MachineCheck* FindCheck(std::u16string_view shown,
                              const std::function<std::u16string(std::uint32_t)>& text_of);
// The Feed Roll check asks the user to remove the tray first.
bool AsksToRemoveTray(const MachineCheck& check);

// What the printer answered to the check command itself, "\r\n" removed.
struct CheckAnswer {
    enum class Kind {
        kEmpty,    // nothing: done, result emptied
        kRunning,  // 0: the check runs, read on
        kNg,       // 1 to 7: the check failed with that code
        kShown,    // any other number or any other text: shown as it is
    };
    Kind kind = Kind::kEmpty;
    int code = 0;         // kNg
    std::u16string text;  // what the result shows
};
// Only a run of decimal digits is a number; a text with anything else in it
// ("OK", "-1", " 3") is shown as it is and ends the check, so it never reads
// as "still running".
CheckAnswer ReadCheckAnswer(std::u16string_view value);

// One delivery of the printer's reports during a check.
struct CheckProgress {
    vantrel::ReplyAnswer answer = vantrel::ReplyAnswer::kIncomplete;
    std::u16string result;     // the result text afterwards
    bool device_info = false;  // the delivery held the device information:
                               // its answer is the common step's
};
// Applies the entries to the result text `result`, which the page showed
// before (`checking` is the "Checking..." text, emptied on the first report).
CheckProgress ApplyCheckReply(const link::ReplyList& list, std::u16string_view result,
                              std::u16string_view checking);

}  // namespace ov::diag
