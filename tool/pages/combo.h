#pragma once
// The contents of a page's lists and what they select, kept apart from the
// window that shows them: a ComboModel is what a combo box holds (item texts,
// each with its attached printer value) and which item is selected. The
// window glue copies a model into its combo box and reads the selection back.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pages/page_strings.h"
#include "tool/pages/tables.h"

namespace ov::pages {

struct ComboItem {
    std::u16string text;
    std::u16string value;  // attached printer value; empty for numeric lists
};

struct ComboModel {
    std::vector<ComboItem> items;
    int selected = -1;  // -1: nothing selected

    const ComboItem* Selected() const;
    void Clear() {
        items.clear();
        selected = -1;
    }
    // Index of the first item with exactly this text; -1 when none.
    int FindText(std::u16string_view text) const;
};

// The printer value of a table entry: its own field, or the English text of
// its string id when the field is empty.
std::u16string PrinterValue(const ValueEntry& entry, const StringSource& strings);

// "" for an empty value; else the display text of the first of the first
// `count` entries whose printer value equals `value` ignoring case; "" when
// none does.
std::u16string MapToDisplay(std::u16string_view value, ValueTable table, std::size_t count,
                            const StringSource& strings);

// Adds "%d" of every number from `from` to `to` by `step` ("+" before positive
// numbers with `plus_sign`), then selects the item of `default_number`.
void FillRange(ComboModel& combo, int from, int to, int step, int default_number,
               bool plus_sign = false);

// Adds the display text of each of the first `count` entries with its printer
// value attached, then selects the item whose text is that of `default_id`.
void FillFromValues(ComboModel& combo, ValueTable table, std::size_t count,
                    std::uint32_t default_id, const StringSource& strings);

// Lists filled from a value table: a non-empty `value` selects the first item
// whose attached value equals it ignoring case, or nothing when none does; an
// empty value selects the item whose text is `default_text`.
void SelectByValue(ComboModel& combo, std::u16string_view value, std::u16string_view default_text);

// Numeric lists: selects the item whose text equals `value` exactly; an empty
// value or one not listed selects the item whose text is `default_text`.
void SelectByText(ComboModel& combo, std::u16string_view value, std::u16string_view default_text);

// Check boxes: with a value, checked exactly when it is "ON" (ignoring case);
// without, `default_state`.
bool CheckFromValue(std::u16string_view value, bool default_state);

// The value, or `fallback` when it is empty.
std::u16string TextOrFallback(std::u16string_view value, std::u16string_view fallback);

}  // namespace ov::pages
