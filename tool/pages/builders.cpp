/*
 * Turns a control's new value into one PJL line and tracks what the printer has confirmed. Each
 * BuildFrom function converts its control's content to a printer value: a combo item, a time part,
 * a unit, base-2 to decimal, ON/OFF or a date field. It then hands that value to BuildCommand,
 * which uses the setting's stored, pending and changed parts to decide whether a line is due.
 * After an apply, the re-read passes each reply value through a Verification, which records
 * mismatches and holds back unchanged settings until Commit.
 */
#include "tool/pages/builders.h"

#include <algorithm>

#include "platform/text/text.h"
#include "tool/pages/units.h"

namespace ov::pages {

bool IsUsablePjlValue(std::u16string_view value) {
    if (value.empty()) return false;
    // Characters below 0x20 and DEL are refused, so a carriage return or line feed typed into a
    // field cannot end the PJL line early.
    return std::none_of(value.begin(), value.end(),
                        [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

std::u16string BuildCommand(std::u16string_view new_value, SettingRef setting,
                            std::u16string_view format, Compare compare) {
    if (!IsUsablePjlValue(new_value)) return {};
    // Text fields compare exactly, so "on" against a stored "ON" still sends; the other builders
    // treat a change of case as no change.
    const bool differs = compare == Compare::kExact
                             ? new_value != setting.stored
                             : !text::EqualsIgnoreAsciiCase(new_value, setting.stored);
    // A set flag resends even a value equal to the stored one, so an unconfirmed apply goes out
    // again.
    if (!setting.changed && !differs) return {};
    // The stored value stays what the printer reported until it confirms this one.
    setting.pending.assign(new_value);
    setting.changed = true;
    return text::Format(format, {new_value});
}

std::u16string BuildFromCombo(const ComboModel& combo, SettingRef setting,
                              std::u16string_view format) {
    const ComboItem* item = combo.Selected();
    if (!item) return {};
    return BuildCommand(item->value, setting, format, Compare::kIgnoreCase);
}

std::u16string TimeValuePart(std::u16string_view value, TimePart part) {
    const std::size_t colon = value.find(u':');
    std::u16string_view p;
    if (part == TimePart::kHour)
        p = value.substr(0, colon);
    else if (colon != std::u16string_view::npos)
        p = value.substr(colon + 1);
    // Example: "09:30" gives hour "9" and minute "30"; "+5:00" gives hour "5" and minute "0";
    // without a colon the minute part stays empty, which means no command.
    if (p.size() > 1 && p.front() == u'0') p.remove_prefix(1);
    if (p.size() > 1 && p.front() == u'+') p.remove_prefix(1);
    return std::u16string(p);
}

std::u16string BuildFromTimeCombo(const ComboModel& combo, TimePart part, SettingRef setting,
                                  std::u16string_view format) {
    const ComboItem* item = combo.Selected();
    if (!item) return {};
    return BuildCommand(TimeValuePart(item->value, part), setting, format, Compare::kIgnoreCase);
}

std::u16string BuildFromText(std::u16string_view text, SettingRef setting,
                             std::u16string_view format) {
    return BuildCommand(text, setting, format, Compare::kExact);
}

std::u16string BuildFromUnitText(std::u16string_view text, int mode, SettingRef setting,
                                 std::u16string_view format) {
    return BuildCommand(ToPrinterUnit(mode, text), setting, format, Compare::kIgnoreCase);
}

std::u16string Base2ToDecimal(std::u16string_view text) {
    // Leading blanks, then the base-2 digits up to the first other character;
    // more digits than a 32-bit number holds give nothing.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    unsigned long long v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && (text[i] == u'0' || text[i] == u'1'); ++i, ++digits) {
        // A 32nd digit returns nothing, so at most 31 digits pass and the value stays below 2^31;
        // "  101x" skips the blanks, reads 1, 0, 1 and gives "5".
        if (digits >= 31) return {};
        v = v * 2 + (text[i] - u'0');
    }
    // No digit, as in "x1", gives an empty string, which BuildCommand takes as no value.
    if (digits == 0) return {};
    return text::Format(u"%llu", {v});
}

std::u16string BuildFromBase2Text(std::u16string_view text, SettingRef setting,
                                  std::u16string_view format) {
    return BuildCommand(Base2ToDecimal(text), setting, format, Compare::kIgnoreCase);
}

std::u16string BuildFromCheck(bool checked, SettingRef setting, std::u16string_view format) {
    return BuildCommand(checked ? u"ON" : u"OFF", setting, format, Compare::kIgnoreCase);
}

std::u16string BuildFromDateTime(const DateTime& picked, DateTimeField field, SettingRef setting,
                                 std::u16string_view format) {
    int v = 0;
    switch (field) {
        case DateTimeField::kYear:
            v = picked.year;
            break;
        case DateTimeField::kMonth:
            v = picked.month;
            break;
        case DateTimeField::kDay:
            v = picked.day;
            break;
        case DateTimeField::kHour:
            v = picked.hour;
            break;
        case DateTimeField::kMinute:
            v = picked.minute;
            break;
        case DateTimeField::kSecond:
            v = picked.second;
            break;
    }
    // The field is sent without padding: month 3 goes out as "3".
    return BuildCommand(text::Format(u"%d", {v}), setting, format, Compare::kIgnoreCase);
}

std::u16string JoinCommands(std::initializer_list<std::u16string_view> commands) {
    std::u16string out;
    for (auto c : commands)
        out.append(c);
    return out;
}

VerifyStep TakeReplyValue(SettingRef setting, std::u16string_view reply_value, bool verify_pass) {
    if (!verify_pass) {
        // A normal read overwrites stored and leaves pending and changed untouched.
        setting.stored.assign(reply_value);
        return VerifyStep::kTaken;
    }
    if (!setting.changed) return VerifyStep::kDeferred;
    const bool matched = text::EqualsIgnoreAsciiCase(setting.pending, reply_value);
    setting.stored.assign(reply_value);
    return matched ? VerifyStep::kMatched : VerifyStep::kMismatch;
}

VerifyStep Verification::Take(SettingRef setting, std::u16string_view reply_value) {
    const VerifyStep step = TakeReplyValue(setting, reply_value, verify_pass_);
    if (step == VerifyStep::kMismatch) failed_ = true;
    if (step == VerifyStep::kDeferred)
        deferred_.push_back({&setting.stored, std::u16string(reply_value)});
    return step;
}

void Verification::Commit() {
    // After a mismatch the deferred values are neither written nor cleared.
    if (failed_) return;
    for (const Deferred& d : deferred_)
        d.stored->assign(d.value);
    deferred_.clear();
}

}  // namespace ov::pages
