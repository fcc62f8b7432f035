#pragma once
// From the printer status record to what the status window says: the status
// index chosen from the `CurrentStatus` bits, its severity, the status text
// with the printer's error code, the recovery advice and the consumables line.
//
// Everything here is a function of its arguments; texts come from the
// "statuswnd" string table in the language the caller names.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status_record.h"
#include "statuswnd/status_table.h"

namespace ov::sw {

// Longest texts the status page shows, in UTF-16 code units.
inline constexpr std::size_t kMaxMessageChars = 319;
inline constexpr std::size_t kMaxAdviceChars = 255;
inline constexpr std::size_t kMaxConsumablesChars = 255;

// The first row (in index order) whose `CurrentStatus` word has one of the
// row's mask bits set; kIndexNoStatus when none has. The "deleting print jobs"
// bit of word 6 counts only while the user has own jobs (`own_total` > 0).
int ChooseStatusIndex(status::Bytes current_status, std::uint32_t own_total);

// The row's severity, except that an over-temperature error whose code is
// "142-700" counts as a warning. Every "is this an error" test uses this.
std::uint16_t Severity(int index, std::u16string_view error_code);

// Pop-up class of a status index; 0 for an index outside the table.
std::uint16_t PopupClass(int index);

// `ErrHWError` written "%03d-%03d": chain (high 16 bits), then link.
std::u16string ErrorCodeText(std::uint32_t hw_error);

// Paper names for a request of `ErrNoPaper2`: string ids, str::kUnknown for a
// code the tables do not know. The landscape name is used when the low two
// bits of the feed flags equal 2 and the size has one.
std::uint32_t PaperSizeNameId(std::uint16_t size_code, std::uint8_t feed_flags);
std::uint32_t PaperTypeNameId(std::uint8_t type_code);

// What the texts depend on besides the status index.
struct StatusTextInputs {
    int status_index = kIndexNoStatus;
    std::uint32_t hw_error = 0;         // ErrHWError
    std::uint32_t hw_error_detail = 0;  // ErrHWErrorDetail; 0 and 0xFFFFFFFF: none
    status::Bytes no_paper;             // ErrNoPaper2
    bool colour_out = false;            // only black printing is possible
    bool consumable_low = false;        // a cartridge is low or to be replaced
};

struct StatusTexts {
    std::u16string status;         // the message, with the error code for detail rows
    std::u16string advice;         // empty when there is none
    std::u16string consumables;    // empty unless a consumable is low
    std::u16string error_code;     // "%03d-%03d" of ErrHWError
    std::uint32_t message_id = 0;  // string ids behind status and advice (0: none)
    std::uint32_t advice_id = 0;
};

StatusTexts ComposeStatusTexts(const StatusTextInputs& in, std::uint16_t lang_id);

// String `id` of the "statuswnd" table in `lang_id`, cut to `max_chars`;
// empty when the string is missing.
std::u16string LoadStatusString(std::uint16_t lang_id, std::uint32_t id,
                                std::size_t max_chars = kMaxMessageChars);

}  // namespace ov::sw
