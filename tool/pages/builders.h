#pragma once
// Change-driven commands. On Apply a page walks its settings in a fixed order
// and asks a builder for each one's command. Each setting of a page has three
// parts (SettingRef):
//   - stored: the value the printer last reported (empty after a failed read);
//     only a read of the printer writes it;
//   - pending: the value sent, or about to be sent, that the printer has not
//     confirmed yet;
//   - changed: a pending value waits for the printer's confirmation.
// A builder takes the new value from the control, the setting and a format
// with one "%s" (for example "@PJL DEFAULT TIMEOUT=%s\r\n"):
//   - no usable new value: no command;
//   - flag already set: the command with the new value, which becomes the
//     pending value;
//   - new value differs from the stored one: the command, the value pending,
//     the flag set;
//   - otherwise no command.
// A usable value is a non-empty PJL word: printable, without control
// characters, so that no text typed into a page can end the line and add
// commands of its own. Until the printer confirms it, a value that was not
// applied stays pending, and the next Apply sends it again.
//
// Verification after Apply: the re-read passes every setting through a
// Verification, which compares each pending value with what the printer
// reports now.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pages/combo.h"

namespace ov::pages {

// True when `value` may be put into a PJL line.
bool IsUsablePjlValue(std::u16string_view value);

enum class Compare { kIgnoreCase, kExact };

// One setting of a page, as the builders and the verification see it.
struct SettingRef {
    std::u16string& stored;   // as the printer last reported it
    std::u16string& pending;  // sent or to be sent, not confirmed yet
    bool& changed;            // `pending` waits for the printer's confirmation
};

// The rule shared by every builder; `new_value` empty means none.
std::u16string BuildCommand(std::u16string_view new_value, SettingRef setting,
                            std::u16string_view format, Compare compare);

// Combo: the printer value attached to the selected item.
std::u16string BuildFromCombo(const ComboModel& combo, SettingRef setting,
                              std::u16string_view format);

// Combo whose values are "h:mm" (time zones): the part before or after ":".
// A part longer than one character loses one leading "0", then one leading "+".
enum class TimePart { kHour, kMinute };
std::u16string TimeValuePart(std::u16string_view value, TimePart part);
std::u16string BuildFromTimeCombo(const ComboModel& combo, TimePart part, SettingRef setting,
                                  std::u16string_view format);

// Text field (and combos with numeric lists): compared exactly.
std::u16string BuildFromText(std::u16string_view text, SettingRef setting,
                             std::u16string_view format);

// Text field whose printer unit differs from the one shown (units.h).
std::u16string BuildFromUnitText(std::u16string_view text, int mode, SettingRef setting,
                                 std::u16string_view format);

// Text field holding a base-2 number, sent as a decimal number.
std::u16string Base2ToDecimal(std::u16string_view text);
std::u16string BuildFromBase2Text(std::u16string_view text, SettingRef setting,
                                  std::u16string_view format);

// Check box: "ON" or "OFF".
std::u16string BuildFromCheck(bool checked, SettingRef setting, std::u16string_view format);

// Date-time picker: one field of the picked time, decimal without leading zeros.
struct DateTime {
    int year = 2001;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
enum class DateTimeField { kYear, kMonth, kDay, kHour, kMinute, kSecond };
std::u16string BuildFromDateTime(const DateTime& picked, DateTimeField field, SettingRef setting,
                                 std::u16string_view format);

// Appends the non-empty commands in order.
std::u16string JoinCommands(std::initializer_list<std::u16string_view> commands);

// What a reply value does to a setting.
enum class VerifyStep {
    kTaken,     // normal read: the stored value is now the reply value
    kMatched,   // verification of a changed setting: the printer has the pending value
    kMismatch,  // verification of a changed setting: the printer holds another value
    kDeferred,  // verification of an unchanged setting: taken once the whole pass matched
};

// A normal read takes the reply value as stored, whatever the flag (the page
// then shows the printer's values and drops what was pending). A verification
// pass compares the pending value of a changed setting with the reply value,
// ignoring case, and stores the reply value: the printer holds it either way;
// the pending value and the flag stay for the page to clear or to send again.
// An unchanged setting is left to the end of the pass (kDeferred).
VerifyStep TakeReplyValue(SettingRef setting, std::u16string_view reply_value, bool verify_pass);

// Collects the steps of one reply, while the page handles it: failed when any
// setting mismatched. An unchanged setting takes its reply value only when
// Commit ends a pass that found no difference: after a failed pass the page
// is not shown again, and a stored value that left its control behind would
// be sent back by the next Apply over a change made at the printer.
class Verification {
  public:
    explicit Verification(bool verify_pass) : verify_pass_(verify_pass) {}
    VerifyStep Take(SettingRef setting, std::u16string_view reply_value);
    bool Failed() const { return failed_; }
    bool IsVerifyPass() const { return verify_pass_; }
    // The pass found no difference: the unchanged settings take their reply
    // values. Nothing happens after a failed pass or a normal read.
    void Commit();

  private:
    struct Deferred {
        std::u16string* stored;
        std::u16string value;
    };
    bool verify_pass_;
    bool failed_ = false;
    std::vector<Deferred> deferred_;
};

}  // namespace ov::pages
