/*
 * Builds the items of a ComboModel from a numeric range or a value table, selects one by printer
 * value or by text, and maps printer values to display texts. A table entry's printer value is its
 * own field or, when that field is empty, the English text of its string id, so filling and lookup
 * agree. The selection helpers fall back to a default item text when the value is empty.
 */
#include "tool/pages/combo.h"

#include <algorithm>

#include "platform/text/text.h"

namespace ov::pages {

namespace {

std::u16string NumberText(int n, bool plus_sign) {
    // With plus_sign, 5 gives "+5", while 0 and -5 give "0" and "-5".
    return text::Format(plus_sign && n > 0 ? u"+%d" : u"%d", {n});
}

}  // namespace

const ComboItem* ComboModel::Selected() const {
    // Any index outside the items, including -1, gives nullptr.
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) return nullptr;
    return &items[static_cast<std::size_t>(selected)];
}

int ComboModel::FindText(std::u16string_view text) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return static_cast<int>(i);
    return -1;
}

std::u16string PrinterValue(const ValueEntry& entry, const StringSource& strings) {
    if (!entry.printer_value.empty()) return std::u16string(entry.printer_value);
    return strings.English(static_cast<std::uint32_t>(entry.string_id));
}

std::u16string MapToDisplay(std::u16string_view value, ValueTable table, std::size_t count,
                            const StringSource& strings) {
    // An empty value maps to "" before any table lookup.
    if (value.empty()) return {};
    // The count is clamped to the table's size, so a larger count reads only the entries that
    // exist.
    count = std::min(count, table.size());
    for (std::size_t i = 0; i < count; ++i)
        if (text::EqualsIgnoreAsciiCase(PrinterValue(table[i], strings), value))
            return strings.Text(static_cast<std::uint32_t>(table[i].string_id));
    return {};
}

void FillRange(ComboModel& combo, int from, int to, int step, int default_number, bool plus_sign) {
    if (step > 0) {
        // A long long counter keeps n += step from overflowing int near the top of the range. A
        // step of zero or less adds nothing. Items are appended to what the combo already holds.
        for (long long n = from; n <= to; n += step)
            combo.items.push_back({NumberText(static_cast<int>(n), plus_sign), {}});
    }
    // The default is found by its formatted text, so default 0 selects "0" even with plus_sign.
    // When no item has that text, the selection is -1.
    combo.selected = combo.FindText(NumberText(default_number, plus_sign));
}

void FillFromValues(ComboModel& combo, ValueTable table, std::size_t count,
                    std::uint32_t default_id, const StringSource& strings) {
    count = std::min(count, table.size());
    for (std::size_t i = 0; i < count; ++i)
        combo.items.push_back({strings.Text(static_cast<std::uint32_t>(table[i].string_id)),
                               PrinterValue(table[i], strings)});
    combo.selected = combo.FindText(strings.Text(default_id));
}

void SelectByValue(ComboModel& combo, std::u16string_view value, std::u16string_view default_text) {
    if (value.empty()) {
        combo.selected = combo.FindText(default_text);
        return;
    }
    // A value with no match leaves nothing selected rather than the default.
    combo.selected = -1;
    for (std::size_t i = 0; i < combo.items.size(); ++i) {
        if (text::EqualsIgnoreAsciiCase(combo.items[i].value, value)) {
            combo.selected = static_cast<int>(i);
            return;
        }
    }
}

void SelectByText(ComboModel& combo, std::u16string_view value, std::u16string_view default_text) {
    // An unlisted value falls back to the default text, unlike SelectByValue.
    const int i = value.empty() ? -1 : combo.FindText(value);
    combo.selected = i >= 0 ? i : combo.FindText(default_text);
}

bool CheckFromValue(std::u16string_view value, bool default_state) {
    // Any non-empty value other than "ON", such as "OFF", unchecks the box.
    if (value.empty()) return default_state;
    return text::EqualsIgnoreAsciiCase(value, u"ON");
}

std::u16string TextOrFallback(std::u16string_view value, std::u16string_view fallback) {
    return std::u16string(value.empty() ? fallback : value);
}

}  // namespace ov::pages
