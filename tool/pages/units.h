#pragma once
// Unit conversion of edit fields whose printer unit differs from the one shown
// (the tray page's paper sizes), and the character checks of edit fields.
//
// Mode | to the printer value               | from the printer value p
//  0   | v as a decimal fraction x 6000     | p / 6000, field format
//  1   | v as an integer x 60000 / 254      | (p x 254 / 6000 + 5) / 10, "%d"
//  2,4 | v as a decimal fraction x 600      | p / 600, field format
//  3   | (v as an integer x 60000/254 + 5)/10 | (p x 254 / 600 + 5) / 10, "%d"
//  5   | v as an integer x 6000 / 254       | (p x 254 / 600 + 5) / 10, "%d"
// Results are truncated toward zero; displayed values are clamped to the
// field's [min, max]. An empty text converts to an empty value, and so does an
// unknown mode or a number too large to convert.
// Numbers are read and written with "." as the decimal point, whatever the
// locale of the process.

#include <string>
#include <string_view>

namespace ov::pages {

std::u16string ToPrinterUnit(int mode, std::u16string_view text);
std::u16string FromPrinterUnit(int mode, std::u16string_view printer_value, double min, double max,
                               std::u16string_view format);

// Every character of `text` occurs in `allowed`.
bool AllCharsIn(std::u16string_view text, std::u16string_view allowed);
// Every character code of `text` lies within [low, high].
bool AllCharsInRange(std::u16string_view text, char16_t low, char16_t high);
// The base-2 field: exactly 8 characters, each "0" or "1".
bool IsBase2Field(std::u16string_view text);

}  // namespace ov::pages
