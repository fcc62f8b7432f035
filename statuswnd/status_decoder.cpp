/*
 * Turns fields of the printer status record into the status window's texts. ChooseStatusIndex
 * picks a row of kStatusTable from the CurrentStatus words, and Severity and PopupClass read from
 * that row. ComposeStatusTexts loads the row's strings. For detail rows it matches the printer's
 * error code against the row's detail list, appends the code, and fills paper names into some
 * advice. Every string passes through LoadStatusString and Cut, which keep it within the page
 * limits.
 */
#include "statuswnd/status_decoder.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/res/res.h"
#include "platform/text/text.h"
#include "resources/statuswnd_ids.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

// Module whose string table every text here is loaded from.
constexpr std::string_view kModule = "statuswnd";

// The bit of word 6 that reports deleted print jobs; it concerns the user only
// while the user has jobs of their own.
constexpr std::uint16_t kJobsWord = 6;
// Mask bit within word kJobsWord that ChooseStatusIndex ignores while own_total is 0.
constexpr std::uint32_t kOwnJobsBit = 0x4;

constexpr std::u16string_view kOverheatWarningCode = u"142-700";

// Indices outside 0..kStatusRowCount-1 fall back to no information, pop-up class 0 and empty
// texts.
bool InTable(int index) {
    return index >= 0 && index < kStatusRowCount;
}

// Cuts `s` to `max_chars` code units without leaving half a surrogate pair.
void Cut(std::u16string& s, std::size_t max_chars) {
    if (s.size() <= max_chars) return;
    s.resize(max_chars);
    // Example: "ab" followed by a surrogate pair, cut to 3 units, leaves "ab" plus a lone high
    // surrogate, which is then dropped to give "ab".
    if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();
}

struct PaperSize {
    std::uint16_t code;
    std::uint32_t name;
    std::uint32_t landscape;  // 0: the size has no landscape name
};
// Searched linearly by code; a code not listed gives str::kUnknown.
constexpr std::array<PaperSize, 12> kPaperSizes = {{
    {1, ids::str::kPaperSizeLetter, 0},
    {9, ids::str::kPaperSizeA4, 0},
    {11, ids::str::kPaperSizeA5, 0},
    {13, ids::str::kPaperSizeB5, 0},
    {41, ids::str::kPaperSizeFolio, 0},
    {5, ids::str::kPaperSizeLegal, 0},
    {7, ids::str::kPaperSizeExecutive, 0},
    {20, ids::str::kPaperSizeEnvelopeNo10, 0},
    {37, ids::str::kPaperSizeMonarch, ids::str::kPaperSizeMonarchLandscape},
    {28, ids::str::kPaperSizeC5, 0},
    {27, ids::str::kPaperSizeDl, ids::str::kPaperSizeDlLandscape},
    {256, ids::str::kPaperSizeCustom, 0},
}};

struct PaperType {
    std::uint8_t code;
    std::uint32_t name;
};
constexpr std::array<PaperType, 17> kPaperTypes = {{
    {0, ids::str::kPaperTypePlain},
    {23, ids::str::kPaperTypePlainThick},
    {4, ids::str::kPaperTypeRecycled},
    {1, ids::str::kPaperTypeCovers},
    {13, ids::str::kPaperTypeCoversThick},
    {6, ids::str::kPaperTypeLabel},
    {12, ids::str::kPaperTypeCoated},
    {24, ids::str::kPaperTypeCoatedThick},
    {7, ids::str::kPaperTypeEnvelope},
    {29, ids::str::kPaperTypePlainSide2},
    {32, ids::str::kPaperTypePlainThickSide2},
    {31, ids::str::kPaperTypeRecycledSide2},
    {39, ids::str::kPaperTypeLetterhead},
    {40, ids::str::kPaperTypePreprinted},
    {10, ids::str::kPaperTypePrepunched},
    {41, ids::str::kPaperTypeColor},
    {42, ids::str::kPaperTypeColorSide2},
}};

// Chain or link numbers that mean "no real code" for the hardware error row.
bool IsPlaceholder(std::uint32_t part) {
    return part == 0 || part == 255 || part == 65535;
}

// Decides whether the detail word is appended to the error code in the status text.
bool HasDetail(std::uint32_t detail) {
    return detail != 0 && detail != 0xFFFFFFFFu;
}

// The rows whose advice names the requested paper ("%s" size, "%s" type).
bool AdviceNamesPaper(int index) {
    return index == kIndexPaperMismatch17 || index == kIndexPaperMismatch18 ||
           index == kIndexNoPaper;
}

}  // namespace

std::u16string LoadStatusString(std::uint16_t lang_id, std::uint32_t id, std::size_t max_chars) {
    // Id 0 stands for "no string" and is never looked up.
    if (id == 0) return {};
    const auto found = res::FindString(kModule, lang_id, id);
    if (!found) return {};
    std::u16string s(*found);
    Cut(s, max_chars);
    return s;
}

int ChooseStatusIndex(status::Bytes current_status, std::uint32_t own_total) {
    for (const StatusRow& row : kStatusTable) {
        if (row.word == 0) continue;
        // Rows are tried in table order and the first with a set mask bit wins; rows with word 0
        // never match.
        if ((status::StatusWord(current_status, row.word) & row.mask) == 0) continue;
        // Example: only the word 6 bit 0x4 is set and own_total is 0, so this row is skipped and a
        // later row or kIndexNoStatus is chosen.
        if (row.word == kJobsWord && (row.mask & kOwnJobsBit) != 0 && own_total == 0) continue;
        return static_cast<int>(row.index);
    }
    return kIndexNoStatus;
}

std::uint16_t Severity(int index, std::u16string_view error_code) {
    if (!InTable(index)) return kSeverityNoInformation;
    if (index == kIndexOverheat && text::EqualsIgnoreAsciiCase(error_code, kOverheatWarningCode))
        return kSeverityWarning;
    return kStatusTable[index].severity;
}

std::uint16_t PopupClass(int index) {
    return InTable(index) ? kPopupClass[static_cast<std::size_t>(index)] : 0;
}

std::u16string ErrorCodeText(std::uint32_t hw_error) {
    return status::HardwareErrorCode(hw_error);
}

std::uint32_t PaperSizeNameId(std::uint16_t size_code, std::uint8_t feed_flags) {
    for (const PaperSize& p : kPaperSizes) {
        if (p.code != size_code) continue;
        // Example: feed_flags 0x06 has low bits 2, so code 37 yields the landscape name; code 1
        // has none and yields its plain name.
        if ((feed_flags & 0x3) == 2 && p.landscape != 0) return p.landscape;
        return p.name;
    }
    return ids::str::kUnknown;
}

std::uint32_t PaperTypeNameId(std::uint8_t type_code) {
    for (const PaperType& p : kPaperTypes)
        if (p.code == type_code) return p.name;
    return ids::str::kUnknown;
}

StatusTexts ComposeStatusTexts(const StatusTextInputs& in, std::uint16_t lang_id) {
    StatusTexts out;
    out.error_code = ErrorCodeText(in.hw_error);
    const auto load = [lang_id](std::uint32_t id, std::size_t max) {
        return LoadStatusString(lang_id, id, max);
    };

    if (InTable(in.status_index)) {
        const StatusRow& row = kStatusTable[in.status_index];
        const bool detail = HasDetail(in.hw_error_detail);
        // Plain rows, and detail rows without a list, show the row's fixed message; the printing
        // row shows the colour-out message instead when colour_out is set.
        if (row.kind != kKindDetail || row.details == nullptr) {
            out.message_id = row.message;
            if (in.status_index == kIndexPrinting && in.colour_out)
                out.message_id = ids::str::kPrintingColourOut;
            out.status = load(out.message_id, kMaxMessageChars);
        } else {
            const DetailRow* match = nullptr;
            const DetailRow* last = row.details;
            // The list ends at a row whose code starts with 0. The loop always runs to that row,
            // so the first match is kept and `last` ends on the closing row.
            for (; last->code[0] != 0; ++last)
                if (!match && text::EqualsIgnoreAsciiCase(last->code, out.error_code)) match = last;
            if (match) {
                out.message_id = match->message;
                const std::u16string message = load(match->message, kMaxMessageChars);
                // With a detail word the text reads "message\ncode-detail", the detail in
                // hexadecimal; without one, "message\ncode".
                out.status = detail ? text::Format(u"%s\n%s-%x",
                                                   {message, out.error_code, in.hw_error_detail})
                                    : text::Format(u"%s\n%s", {message, out.error_code});
                if (match->advice != kNoAdvice) {
                    out.advice_id = match->advice;
                    out.advice = load(match->advice, kMaxAdviceChars);
                    // For these rows the advice string is itself the format, filled with the size
                    // name and then the type name read from ErrNoPaper2.
                    if (AdviceNamesPaper(in.status_index)) {
                        const status::PaperRequest paper = status::NoPaper(in.no_paper);
                        const std::u16string size = load(
                            PaperSizeNameId(paper.paper_size, paper.feed_flags), kMaxAdviceChars);
                        const std::u16string type =
                            load(PaperTypeNameId(paper.paper_type), kMaxAdviceChars);
                        out.advice = text::Format(out.advice, {size, type});
                    }
                }
            } else {
                // `last` is the closing row with the defaults.
                out.message_id = last->message;
                out.status = load(last->message, kMaxMessageChars);
                // Example: hw_error 0x00C8000A gives chain 200 and link 10, which ErrorCodeText
                // writes as "200-010".
                const std::uint32_t chain = in.hw_error >> 16;
                const std::uint32_t link = in.hw_error & 0xFFFF;
                // Only the hardware-error row with real chain and link numbers gets the code and
                // the default advice; every other unmatched case shows the default message alone.
                if (in.status_index == kIndexHardwareError && !IsPlaceholder(chain) &&
                    !IsPlaceholder(link)) {
                    out.status =
                        detail ? text::Format(u"%s\n%s-0x%08X",
                                              {out.status, out.error_code, in.hw_error_detail})
                               : text::Format(u"%s\n%s", {out.status, out.error_code});
                    if (last->advice != kNoAdvice) {
                        out.advice_id = last->advice;
                        out.advice = load(last->advice, kMaxAdviceChars);
                    }
                }
            }
        }
    }
    // Cut again because formatting can push the text past the page limit.
    Cut(out.status, kMaxMessageChars);
    Cut(out.advice, kMaxAdviceChars);

    // The consumables line depends on the status only for the printing row while colour_out is
    // set.
    if (in.consumable_low) {
        const bool colour_out_printing = in.status_index == kIndexPrinting && in.colour_out;
        out.consumables =
            load(colour_out_printing ? ids::str::kReplaceTonerForColour : ids::str::kConsumablesLow,
                 kMaxConsumablesChars);
    }
    return out;
}

}  // namespace ov::sw
