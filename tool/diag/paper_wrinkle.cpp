// The Paper Wrinkle Check Mode lists and the bytes of its test job.

#include "tool/diag/paper_wrinkle.h"

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"

namespace ov::diag {

namespace ids = res::vantrel;

namespace {

// String ids are stored as int32 caption fields in the page tables.
constexpr std::int32_t Id(std::uint32_t id) {
    return static_cast<std::int32_t>(id);
}

// The first field is the list's text and the second is the value written into the job's PAPER
// line; for example, B5 sends "JISB5".
constexpr pages::ValueEntry kSizes[] = {
    {Id(ids::str::kPaperA4), u"A4"},
    {Id(ids::str::kPaperA5), u"A5"},
    {Id(ids::str::kPaperB5), u"JISB5"},
    {Id(ids::str::kPaperLetter), u"LETTER"},
    {Id(ids::str::kPaperFolio), u"FOLIO"},
    {Id(ids::str::kPaperLegal), u"LEGAL"},
    {Id(ids::str::kPaperExecutive), u"EXECUTIVE"},
    {Id(ids::str::kPaperEnvelope10), u"COM10"},
    {Id(ids::str::kPaperMonarch), u"MONARCH"},
    {Id(ids::str::kPaperDl), u"DL"},
    {Id(ids::str::kPaperC5), u"C5"},
};

// These values go into the job's "@APSP=" attribute.
constexpr pages::ValueEntry kTypes[] = {
    {Id(ids::str::kMediaPlain), u"NORMAL"},
    {Id(ids::str::kMediaPlainThick), u"FINE"},
    {Id(ids::str::kMediaCovers), u"THICK"},
    {Id(ids::str::kMediaCoversThick), u"THICK2"},
    {Id(ids::str::kMediaLabel), u"LABEL"},
    {Id(ids::str::kMediaRecycled), u"RECYCLED"},
    {Id(ids::str::kMediaEnvelope), u"ENVELOPE"},
    {Id(ids::str::kMediaLetterhead), u"LETTERHEAD"},
    {Id(ids::str::kMediaPreprinted), u"PREPRINTED"},
    {Id(ids::str::kMediaPrepunched), u"PREPUNCHED"},
    {Id(ids::str::kMediaColor), u"COLOR"},
};

// By the position in kTypes.
struct RearSide {
    bool allowed;
    std::u16string_view value;
};
// The rear side is allowed only at positions 0, 1, 5 and 10: plain, plain thick, recycled and
// color. The static_assert keeps both tables the same length.
constexpr RearSide kRearSide[] = {
    {true, u"NORMALREV"},   {true, u"HIGHQUALITYREV"}, {false, u"THICK"},    {false, u"THICK2"},
    {false, u"LABEL"},      {true, u"RECYCLEREV"},     {false, u"ENVELOPE"}, {false, u"LETTERHEAD"},
    {false, u"PREPRINTED"}, {false, u"PREPUNCHED"},    {true, u"COLORREV"},
};
static_assert(std::size(kRearSide) == std::size(kTypes));

// These values fill the job's RENDERMODE line.
constexpr pages::ValueEntry kColorModes[] = {
    {Id(ids::str::kColorModeColor), u"COLOR"},
    {Id(ids::str::kColorModeBlackWhite), u"GRAYSCALE"},
};

constexpr pages::ControlEntry kControls[] = {
    {ids::ctl::kWrinkleSizeLabel, Id(ids::str::kWrinklePaperSize), false},
    {ids::ctl::kWrinkleTypeLabel, Id(ids::str::kWrinklePaperType), false},
    {ids::ctl::kWrinkleColorLabel, Id(ids::str::kWrinkleColorMode), false},
    {ids::ctl::kWrinkleNote, Id(ids::str::kWrinkleLoadTray1), false},
    {ids::ctl::kWrinkleSizeList, pages::kNoCaption, false},
    {ids::ctl::kWrinkleTypeList, pages::kNoCaption, false},
    {ids::ctl::kWrinkleColorList, pages::kNoCaption, false},
    {ids::ctl::kWrinkleRearSide, Id(ids::str::kWrinkleRearSide), false},
    {ids::ctl::kWrinkleStart, Id(ids::str::kStart), false},
};

// The universal exit language sequence: ESC and "%-12345X". Kept apart from
// any formatter, which would read "%-12345X" as a conversion.
constexpr std::u16string_view kUel = u"\x1b%-12345X";

// The three "%s" placeholders are filled in order: RENDERMODE, PAPER, then the APSP attribute.
constexpr std::u16string_view kTemplate =
    u"@PJL JOB MODE=PRINTER\n"
    u"@PJL COMMENT DNAME=Paper Wrinkle Check Mode\n"
    u"@PJL SET IWAJAMRECOVERY=OFF\n"
    u"@PJL SET IWASTOPRSV=ON\n"
    u"@PJL SET RENDERMODE=%s\n"
    u"@PJL SET PAPER=%s\n"
    u"@PJL SET JOBATTR=\"@APSP=%s\"\n"
    u"@PJL SET JOBATTR=\"@INPT=INTRAY1\"\n"
    u"@PJL ENTER LANGUAGE=PCL\n";

constexpr std::u16string_view kEndOfJob = u"@PJL EOJ\n";
constexpr std::uint8_t kDataByte = 0xFF;

}  // namespace

pages::ValueTable WrinkleSizes() {
    return kSizes;
}
pages::ValueTable WrinkleTypes() {
    return kTypes;
}
pages::ValueTable WrinkleColorModes() {
    return kColorModes;
}
pages::ControlTable PaperWrinkleControls() {
    return kControls;
}

// A position past the table gives false, and an empty value in RearSideTypeValue.
bool RearSideAllowed(std::size_t position) {
    return position < std::size(kRearSide) && kRearSide[position].allowed;
}

std::u16string_view RearSideTypeValue(std::size_t position) {
    return position < std::size(kRearSide) ? kRearSide[position].value : std::u16string_view{};
}

std::u16string WrinkleJobText(std::u16string_view color_mode, std::u16string_view size,
                              std::u16string_view type) {
    // The order must match the placeholders in kTemplate: color mode, size, type.
    const std::u16string_view values[] = {color_mode, size, type};
    std::u16string out(kUel);
    std::u16string_view rest = kTemplate;
    // The values go in as they are: a "%" in one is never read again.
    for (std::u16string_view value : values) {
        // Each round copies the text up to the next "%s", appends the value, then skips the two
        // placeholder characters.
        const auto at = rest.find(u"%s");
        out += rest.substr(0, at);
        out += value;
        rest.remove_prefix(at + 2);
    }
    // The tail after the last placeholder is the ENTER LANGUAGE line.
    out += rest;
    return out;
}

// For example, "COLOR", "A4" and "NORMAL" give the UEL, then the header with RENDERMODE=COLOR,
// PAPER=A4 and @APSP=NORMAL, then a single kDataByte, then a second UEL and "@PJL EOJ\n".
std::vector<std::uint8_t> WrinkleJobBytes(std::u16string_view color_mode, std::u16string_view size,
                                          std::u16string_view type) {
    // All parts are converted to ANSI bytes before they are joined, so the job is a plain byte
    // sequence.
    const std::string text = text::ToAnsi(WrinkleJobText(color_mode, size, type));
    const std::string uel = text::ToAnsi(kUel);
    const std::string eoj = text::ToAnsi(kEndOfJob);
    std::vector<std::uint8_t> job(text.begin(), text.end());
    job.push_back(kDataByte);
    job.insert(job.end(), uel.begin(), uel.end());
    job.insert(job.end(), eoj.begin(), eoj.end());
    return job;
}

}  // namespace ov::diag
