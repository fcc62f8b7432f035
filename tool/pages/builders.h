#pragma once
// Change-driven commands. On Apply a page walks its settings in a fixed order
// and asks a builder for each one's command. A builder takes the new value
// from the control, the stored value (as last read or sent), a format with
// one "%s" (for example "@PJL DEFAULT TIMEOUT=%s\r\n") and the setting's
// changed flag:
//   - no usable new value: no command;
//   - flag already set: the command with the new value, which is stored;
//   - new value differs from the stored one: the command, the value stored,
//     the flag set;
//   - otherwise no command.
// A usable value is a non-empty PJL word: printable, without control
// characters, so that no text typed into a page can end the line and add
// commands of its own.
//
// Verification after Apply: the re-read passes every setting through
// TakeReplyValue with the changed flags the builders left.

#include <initializer_list>
#include <string>
#include <string_view>

#include "tool/pages/combo.h"

namespace ov::pages {

// True when `value` may be put into a PJL line.
bool IsUsablePjlValue(std::u16string_view value);

enum class Compare { kIgnoreCase, kExact };

// The rule shared by every builder; `new_value` empty means none.
std::u16string BuildCommand(std::u16string_view new_value, std::u16string& stored,
                            std::u16string_view format, bool& changed, Compare compare);

// Combo: the printer value attached to the selected item.
std::u16string BuildFromCombo(const ComboModel& combo, std::u16string& stored,
                              std::u16string_view format, bool& changed);

// Combo whose values are "h:mm" (time zones): the part before or after ":".
// A part longer than one character loses one leading "0", then one leading "+".
enum class TimePart { kHour, kMinute };
std::u16string TimeValuePart(std::u16string_view value, TimePart part);
std::u16string BuildFromTimeCombo(const ComboModel& combo, TimePart part, std::u16string& stored,
                                  std::u16string_view format, bool& changed);

// Text field (and combos with numeric lists): compared exactly.
std::u16string BuildFromText(std::u16string_view text, std::u16string& stored,
                             std::u16string_view format, bool& changed);

// Text field whose printer unit differs from the one shown (units.h).
std::u16string BuildFromUnitText(std::u16string_view text, int mode, std::u16string& stored,
                                 std::u16string_view format, bool& changed);

// Text field holding a base-2 number, sent as a decimal number.
std::u16string Base2ToDecimal(std::u16string_view text);
std::u16string BuildFromBase2Text(std::u16string_view text, std::u16string& stored,
                                  std::u16string_view format, bool& changed);

// Check box: "ON" or "OFF".
std::u16string BuildFromCheck(bool checked, std::u16string& stored, std::u16string_view format,
                              bool& changed);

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
std::u16string BuildFromDateTime(const DateTime& picked, DateTimeField field,
                                 std::u16string& stored, std::u16string_view format, bool& changed);

// Appends the non-empty commands in order.
std::u16string JoinCommands(std::initializer_list<std::u16string_view> commands);

// What a reply value does to a stored value.
enum class VerifyStep {
    kTaken,     // normal read: the stored value is now the reply value
    kMatched,   // verification of a changed setting: the printer has it
    kMismatch,  // verification of a changed setting: the printer differs
    kSkipped,   // anything else: nothing happens
};

// A normal read (not `verify_pass`, flag clear) takes the reply value; a
// verification pass of a changed setting compares ignoring case and keeps the
// stored value; any other combination does nothing.
VerifyStep TakeReplyValue(std::u16string& stored, std::u16string_view reply_value, bool verify_pass,
                          bool changed);

// Collects the steps of one reply: failed when any setting mismatched.
class Verification {
  public:
    explicit Verification(bool verify_pass) : verify_pass_(verify_pass) {}
    VerifyStep Take(std::u16string& stored, std::u16string_view reply_value, bool changed);
    bool Failed() const { return failed_; }
    bool IsVerifyPass() const { return verify_pass_; }

  private:
    bool verify_pass_;
    bool failed_ = false;
};

}  // namespace ov::pages
