#pragma once
// The Paper Wrinkle Check Mode page's lists and the test job it sends: a PJL
// header that switches jam recovery off and selects the paper size, type
// (maybe its rear-side variant) and colour mode from Tray 1, one PCL data
// byte, then the end of job.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pages/tables.h"

namespace ov::diag {

pages::ValueTable WrinkleSizes();
pages::ValueTable WrinkleTypes();
pages::ValueTable WrinkleColorModes();
pages::ControlTable PaperWrinkleControls();

// Whether the type at `position` in the type list may be printed on the rear
// side; false for a position outside the list.
bool RearSideAllowed(std::size_t position);
// The printer value of the type at `position` for the rear side (the type's
// own value where there is no rear-side variant); empty outside the list.
std::u16string_view RearSideTypeValue(std::size_t position);

// The job text before conversion: the framed template with the three values
// in place, each put in literally.
std::u16string WrinkleJobText(std::u16string_view color_mode, std::u16string_view size,
                              std::u16string_view type);
// The job bytes: the text in the ANSI code page without terminator, 0xFF, the
// universal exit and "@PJL EOJ\n".
std::vector<std::uint8_t> WrinkleJobBytes(std::u16string_view color_mode, std::u16string_view size,
                                          std::u16string_view type);

}  // namespace ov::diag
