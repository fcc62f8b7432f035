#pragma once
// Helpers the Vantrel's windows share for their controls: combo-box fillers
// for numeric ranges and value tables, and fitting a static control to its
// text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "tool/shell/link_list.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

// The text of `value` as the range fillers show it: `format` ("%d", ...) of
// the number, with a leading "+" for positive numbers when `sign` is set.
std::u16string FormatRangeValue(int value, std::u16string_view format, bool sign);
// "%.1f" of a value in tenths, "+%.1f" for positive values when `sign` is set.
std::u16string FormatTenths(int tenths, bool sign);

// Adds first, first + step, ... up to last, then selects the entry that
// begins with the current value's text. True only when every entry was added
// and the current one found and selected. A step of 0 or less adds nothing.
bool FillIntegerRange(ui::HWND combo, int first, int last, int step, int current,
                      std::u16string_view format, bool sign);
// One entry per step (callers use one tenth) from first to last, shown with
// one decimal; selects the entry that begins with the current value's text.
// Values are counted in tenths so that no rounding drift creeps in.
bool FillDecimalRange(ui::HWND combo, double first, double last, double step, double current,
                      bool sign);
// Adds the text of each row's id with its value as item data and selects
// the entry whose text is that of `current_id`.
bool FillValueTable(ui::HWND combo, std::span<const ValueRow> rows, std::uint32_t current_id,
                    const UiLanguage& language);

// Sizes the control to the extent of `text` in its font plus the extras,
// keeping its position.
bool FitControlToText(ui::HWND control, std::u16string_view text, int extra_width,
                      int extra_height);
// Gives the control a font derived from its own (underline, height in
// pixels, weight) and, with `fit`, fits it to its text with 4 pixels of
// extra height. Returns the font set.
ui::FontSpec SetDerivedFont(ui::HWND control, bool underline, int height, int weight, bool fit);

}  // namespace ov::shell
