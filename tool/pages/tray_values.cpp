// The rules that go with the tray value tables: the landscape sizes and the
// custom-size lists of each length unit.
#include "tool/pages/tray_values.h"

#include "platform/text/text.h"

namespace ov::pages::values {

// A landscape size is looked up only when the direction is "LEF" in any case: "dl" with "lef"
// gives "DL_LEF", "A4" with "LEF" stays "A4", and any size with "SEF" comes back unchanged.
std::u16string_view Tray1SizeListValue(std::u16string_view size, std::u16string_view direction) {
    if (text::EqualsIgnoreAsciiCase(direction, kLongEdgeFirst)) {
        for (const auto& l : kLandscapeSizes)
            if (text::EqualsIgnoreAsciiCase(size, l.printer_size)) return l.list_value;
    }
    return size;
}

// This is the inverse used on Apply: "DL_LEF" becomes DL with LEF, and every other value, Custom
// Size too, goes out with SEF.
Tray1SizeTarget Tray1SizeFromListValue(std::u16string_view list_value) {
    for (const auto& l : kLandscapeSizes)
        if (text::EqualsIgnoreAsciiCase(list_value, l.list_value))
            return {l.printer_size, kLongEdgeFirst};
    return {list_value, kShortEdgeFirst};
}

const LengthUnitLists& ListsForUnit(std::u16string_view unit) {
    return text::EqualsIgnoreAsciiCase(unit, kInchLists.unit_value) ? kInchLists : kMillimeterLists;
}

// Texts are built by integer arithmetic on tenths instead of formatting doubles, and any format
// other than "%d" gets one decimal: 117 gives "11.7", and 1270 with "%d" gives "127".
std::vector<std::u16string> CustomSizeTexts(const CustomSizeList& list) {
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<std::size_t>(list.Count()));
    const bool tenths = list.format != u"%d";
    for (int t = list.first_tenths; t <= list.last_tenths; t += list.step_tenths) {
        std::u16string s = text::FromUtf8(std::to_string(t / 10));
        if (tenths) {
            s += u'.';
            s += static_cast<char16_t>(u'0' + t % 10);
        }
        texts.push_back(std::move(s));
    }
    return texts;
}

}  // namespace ov::pages::values
