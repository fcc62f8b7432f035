#pragma once
// The toner alert's rules without windows: the alert level of each cartridge,
// the remembered reminder state ("CraRemainToner") and how an evaluation
// moves it on, the layout state that follows, and the arguments of the
// reordering program with the record kept for the printer's service tag.
//
// Levels and the reminder state hold one byte per cartridge in the order of
// TonerRemain: byte 0 yellow, 1 magenta, 2 cyan, 3 black.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status_record.h"

namespace ov::sw {

// Alert level of one cartridge.
inline constexpr std::uint8_t kAlertNone = 0;
inline constexpr std::uint8_t kAlertLow = 1;    // 16-20 %
inline constexpr std::uint8_t kAlertLower = 2;  // 6-15 %
inline constexpr std::uint8_t kAlertEmpty = 4;  // 0-5 %
inline constexpr std::uint8_t kAlertUnknown = 0xFF;

// Bit 7 of a reminder byte: the user asked not to be reminded.
inline constexpr std::uint8_t kAlreadyOrdered = 0x80;

struct AlertLevels {
    std::uint32_t levels = 0xFFFFFFFFu;  // one alert level per byte
    bool colour_out = false;             // only black printing is possible
    friend bool operator==(const AlertLevels&, const AlertLevels&) = default;
};

// The byte of cartridge `index` (0 yellow .. 3 black) of a packed value.
constexpr std::uint8_t ByteOf(std::uint32_t packed, int index) {
    return static_cast<std::uint8_t>(packed >> (8 * index));
}

// Alert levels from TonerRemain and ErrSupplies. A value that was never read
// (no bytes) is unknown: its cartridges take level 0xFF and count as out only
// for what the other value says.
AlertLevels ComputeAlertLevels(status::Bytes toner_remain, status::Bytes err_supplies);

enum class AlertMode {
    kShow,        // may open the alert
    kQuiet,       // after the alert was closed; never opens it
    kBackground,  // the window is hidden: only forgets levels that went down
};

struct ReminderUpdate {
    std::uint32_t state = 0;   // the reminder state to store
    bool alert = false;        // a cartridge reached a level not yet alerted
    bool still_empty = false;  // an empty cartridge was alerted before
};

// Moves the stored reminder state on for the current alert levels.
ReminderUpdate UpdateReminder(std::uint32_t levels, std::uint32_t stored, AlertMode mode);

// The reminder state after the alert was closed with "already ordered"
// checked: each cartridge with an alert level becomes that level with bit 7
// set; one whose level is unknown keeps what was stored for it; the others
// are cleared.
std::uint32_t ReminderAlreadyOrdered(std::uint32_t levels, std::uint32_t stored);

// The layout state of the status tab after an evaluation.
struct LayoutInputs {
    bool other_port = false;  // connection state 2
    bool error = false;       // the status is an error (severity 0)
    bool alert = false;
    bool still_empty = false;
    bool alert_hidden = true;
};
int LayoutStateAfterAlert(const LayoutInputs& in);

// The toner icon of the alert: the empty one while any cartridge is empty.
bool AnyCartridgeEmpty(std::uint32_t levels);

// The panel language code for a DisplayLang value ("99" for none or unknown).
std::u16string PanelLanguageCode(std::optional<std::uint32_t> display_lang);

// The reordering program's arguments for one printer: `text` as stored in the
// reordering record (each argument separated by one blank, with its quotes),
// and `argv` as the program receives them (quotes removed, as its command line
// would be split).
struct ReorderArguments {
    std::u16string text;
    std::vector<std::u16string> argv;
};

// Nothing when there is no printer name, or when the printer name or the
// service tag holds a double quote (the command line could not keep it one
// argument). `toner_remain` empty (never read) fills every level and yield
// with nothing, as for an unknown level.
std::optional<ReorderArguments> BuildReorderArguments(std::u16string_view printer_name,
                                                      std::u16string_view service_tag,
                                                      std::optional<std::uint32_t> display_lang,
                                                      status::Bytes toner_remain);

// The reordering program as configured: an absolute path to it, at most 259
// characters; anything else (relative, empty, too long) is no program.
std::optional<std::u16string> UsableReorderProgram(std::optional<std::u16string> configured);

}  // namespace ov::sw
