#pragma once
// The value tables of the paper trays: paper types and sizes of Tray 1 and
// Tray 2 (display text -> printer value, in list order), the page-only
// landscape sizes that stand for a size plus a feed direction, the custom-size
// lists of each length unit, and the size/type pairs a tray cannot feed. The
// Tray Settings page edits these settings and the Menu Settings overview shows
// them, both through these tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "resources/vantrel_ids.h"
#include "tool/pages/tables.h"

namespace ov::pages::values {

namespace tray_str = res::vantrel::str;

// IWAINTRAY1MEDIA. The list starts on "Plain".
inline constexpr ValueEntry kTray1Media[] = {
    {tray_str::kMediaPlain, u"NORMAL"},
    {tray_str::kMediaPlainThick, u"FINE"},
    {tray_str::kMediaCovers, u"THICK"},
    {tray_str::kMediaCoversThick, u"THICK2"},
    {tray_str::kMediaLabel, u"LABEL"},
    {tray_str::kMediaEnvelope, u"ENVELOPE"},
    {tray_str::kMediaRecycled, u"RECYCLED"},
    {tray_str::kMediaLetterhead, u"LETTERHEAD"},
    {tray_str::kMediaPreprinted, u"PREPRINTED"},
    {tray_str::kMediaPrepunched, u"PREPUNCHED"},
    {tray_str::kMediaColor, u"COLOR"},
    {tray_str::kMediaPlainSide2, u"NORMALREV"},
    {tray_str::kMediaPlainThickSide2, u"HIGHQUALITYREV"},
    {tray_str::kMediaRecycledSide2, u"RECYCLEREV"},
    {tray_str::kMediaColorSide2, u"COLORREV"},
};
static_assert(std::size(kTray1Media) == 15);

// IWAINTRAY2MEDIA: Tray 2 feeds no covers, labels or envelopes.
inline constexpr ValueEntry kTray2Media[] = {
    {tray_str::kMediaPlain, u"NORMAL"},
    {tray_str::kMediaPlainThick, u"FINE"},
    {tray_str::kMediaRecycled, u"RECYCLED"},
    {tray_str::kMediaLetterhead, u"LETTERHEAD"},
    {tray_str::kMediaPreprinted, u"PREPRINTED"},
    {tray_str::kMediaPrepunched, u"PREPUNCHED"},
    {tray_str::kMediaColor, u"COLOR"},
    {tray_str::kMediaPlainSide2, u"NORMALREV"},
    {tray_str::kMediaPlainThickSide2, u"HIGHQUALITYREV"},
    {tray_str::kMediaRecycledSide2, u"RECYCLEREV"},
    {tray_str::kMediaColorSide2, u"COLORREV"},
};
static_assert(std::size(kTray2Media) == 11);

inline constexpr std::uint32_t kDefaultMedia = tray_str::kMediaPlain;

// The printer's size of the custom-size entry.
inline constexpr std::u16string_view kCustomSizeValue = u"UNIVERSAL";

// INTRAY1SIZE together with IWAINTRAY1DIRECTION. "MONARCH_LEF" and "DL_LEF"
// exist only in this list (kLandscapeSizes); every other entry is its size
// fed short edge first. The list starts on "A4".
inline constexpr ValueEntry kTray1Size[] = {
    {tray_str::kPaperA4, u"A4"},
    {tray_str::kPaperA5, u"A5"},
    {tray_str::kPaperB5, u"JISB5"},
    {tray_str::kPaperLetter, u"LETTER"},
    {tray_str::kPaperFolio, u"FOLIO"},
    {tray_str::kPaperLegal, u"LEGAL"},
    {tray_str::kPaperExecutive, u"EXECUTIVE"},
    {tray_str::kPaperEnvelope10, u"COM10"},
    {tray_str::kPaperMonarch, u"MONARCH"},
    {tray_str::kPaperMonarchLandscape, u"MONARCH_LEF"},
    {tray_str::kPaperDl, u"DL"},
    {tray_str::kPaperDlLandscape, u"DL_LEF"},
    {tray_str::kPaperC5, u"C5"},
    {tray_str::kPaperCustomSize, kCustomSizeValue},
};
static_assert(std::size(kTray1Size) == 14);

// INTRAY2SIZE: the first seven Tray 1 sizes, "A4" to "Executive".
inline constexpr ValueEntry kTray2Size[] = {
    {tray_str::kPaperA4, u"A4"},
    {tray_str::kPaperA5, u"A5"},
    {tray_str::kPaperB5, u"JISB5"},
    {tray_str::kPaperLetter, u"LETTER"},
    {tray_str::kPaperFolio, u"FOLIO"},
    {tray_str::kPaperLegal, u"LEGAL"},
    {tray_str::kPaperExecutive, u"EXECUTIVE"},
};
static_assert(std::size(kTray2Size) == 7);

inline constexpr std::uint32_t kDefaultSize = tray_str::kPaperA4;

// Feed directions (IWAINTRAY1DIRECTION, IWAINTRAY2DIRECTION).
inline constexpr std::u16string_view kShortEdgeFirst = u"SEF";
inline constexpr std::u16string_view kLongEdgeFirst = u"LEF";

// A list value that stands for a printer size fed long edge first.
struct LandscapeSize {
    std::u16string_view list_value;    // in kTray1Size
    std::u16string_view printer_size;  // INTRAY1SIZE, with the direction "LEF"
};
inline constexpr LandscapeSize kLandscapeSizes[] = {
    {u"MONARCH_LEF", u"MONARCH"},
    {u"DL_LEF", u"DL"},
};

// One custom-size list: the numbers first..last in steps of one `tenths`
// (10: whole numbers; 1: tenths), printed with `format`; a printer value is
// shown clamped to the list's bounds.
struct CustomSizeList {
    int first_tenths;
    int last_tenths;
    int step_tenths;
    std::u16string_view format;        // "%d" or "%.1f"
    std::u16string_view default_text;  // selected when the printer has no value
    double Min() const { return first_tenths / 10.0; }
    double Max() const { return last_tenths / 10.0; }
    int Count() const { return (last_tenths - first_tenths) / step_tenths + 1; }
};

// The length unit (IWALENGTHUNIT) chooses the custom-size lists, the label
// beside them and how their numbers convert to 1/600 inch (units.h).
struct LengthUnitLists {
    std::u16string_view unit_value;  // as the printer names it
    std::uint32_t label_id;          // beside the height and the width
    int conversion_mode;
    CustomSizeList height;
    CustomSizeList width;
};

inline constexpr LengthUnitLists kMillimeterLists = {
    u"MILLIMETER",
    tray_str::kMillimeters,
    3,
    {1270, 3550, 10, u"%d", u"297"},
    {770, 2150, 10, u"%d", u"210"},
};
inline constexpr LengthUnitLists kInchLists = {
    u"INCH", tray_str::kInches, 2, {50, 140, 1, u"%.1f", u"11.7"}, {30, 85, 1, u"%.1f", u"8.3"},
};

// A (size, type) pair of display texts a tray refuses, by their string ids.
struct RefusedPair {
    std::uint32_t size_id;
    std::uint32_t type_id;
};

namespace tray_detail {

// Sizes that take no letterhead, preprinted or prepunched paper.
inline constexpr std::uint32_t kNoFormsSizes[] = {tray_str::kPaperA5, tray_str::kPaperB5,
                                                  tray_str::kPaperExecutive};
inline constexpr std::uint32_t kFormsTypes[] = {
    tray_str::kMediaLetterhead, tray_str::kMediaPreprinted, tray_str::kMediaPrepunched};
// The envelope sizes take only covers and envelopes.
inline constexpr std::uint32_t kEnvelopeSizes[] = {
    tray_str::kPaperMonarch, tray_str::kPaperMonarchLandscape,
    tray_str::kPaperDl,      tray_str::kPaperDlLandscape,
    tray_str::kPaperC5,      tray_str::kPaperEnvelope10,
};
inline constexpr std::uint32_t kNoEnvelopeTypes[] = {
    tray_str::kMediaPlain,           tray_str::kMediaPlainThick,    tray_str::kMediaLabel,
    tray_str::kMediaRecycled,        tray_str::kMediaLetterhead,    tray_str::kMediaPreprinted,
    tray_str::kMediaPrepunched,      tray_str::kMediaColor,         tray_str::kMediaPlainSide2,
    tray_str::kMediaPlainThickSide2, tray_str::kMediaRecycledSide2, tray_str::kMediaColorSide2,
};

// Every size with every type, size by size, appended at `out`.
template <std::size_t N, std::size_t S, std::size_t T>
constexpr std::size_t AddPairs(std::array<RefusedPair, N>& pairs, std::size_t out,
                               const std::uint32_t (&sizes)[S], const std::uint32_t (&types)[T]) {
    for (auto size : sizes)
        for (auto type : types)
            pairs[out++] = {size, type};
    return out;
}

constexpr std::array<RefusedPair, 81> MakeTray1Refused() {
    std::array<RefusedPair, 81> pairs{};
    auto n = AddPairs(pairs, 0, kNoFormsSizes, kFormsTypes);
    AddPairs(pairs, n, kEnvelopeSizes, kNoEnvelopeTypes);
    return pairs;
}

constexpr std::array<RefusedPair, 9> MakeTray2Refused() {
    std::array<RefusedPair, 9> pairs{};
    AddPairs(pairs, 0, kNoFormsSizes, kFormsTypes);
    return pairs;
}

}  // namespace tray_detail

// The pairs each tray refuses, in the order they are checked.
inline constexpr std::array<RefusedPair, 81> kTray1Refused = tray_detail::MakeTray1Refused();
inline constexpr std::array<RefusedPair, 9> kTray2Refused = tray_detail::MakeTray2Refused();

// The Tray 1 size list's value for the printer's size and direction:
// "MONARCH_LEF" or "DL_LEF" for those sizes fed long edge first, else the size
// itself (compared ignoring case).
std::u16string_view Tray1SizeListValue(std::u16string_view size, std::u16string_view direction);

// What a Tray 1 size list value stands for at the printer.
struct Tray1SizeTarget {
    std::u16string_view size;
    std::u16string_view direction;
};
Tray1SizeTarget Tray1SizeFromListValue(std::u16string_view list_value);

// The custom-size lists of a length unit: inches for "INCH" (ignoring case),
// millimetres for any other value, an empty one too.
const LengthUnitLists& ListsForUnit(std::u16string_view unit);

// The entries of a custom-size list, "%d" or "%.1f" of each number, always
// with "." as the decimal point.
std::vector<std::u16string> CustomSizeTexts(const CustomSizeList& list);

}  // namespace ov::pages::values
