#pragma once
// The Menu Settings overview's logic, apart from its window: the 56 printer
// values it reads in one two-phase read, the seven lists with their rows, the
// rows a printer without the auto power-off timer or without duplex printing
// does not show, and the text of every value cell.
//
// The overview edits nothing: each value is shown with the display texts of
// the settings page that edits it (setting_values.h and the tray tables). A
// value the printer reports that no table knows, or a clock that makes no
// date or time, shows as an empty cell; before the first read, and after a
// failed one, every cell reads "--".

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/printer_context.h"
#include "tool/pages/page_strings.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/system_settings.h"
#include "tool/pages/tables.h"
#include "tool/pages/two_phase.h"

namespace ov::pages::menu_settings {

// The stored values: first the System Settings page's settings, in that
// page's order (system_settings::Setting), then these.
enum Value : std::size_t {
    kRamDiskDefault = system_settings::kSettingCount,  // RAMDISKDEF of INFO IWADEVICE
    kDateFormat,
    kTimeFormat,
    kZoneHour,
    kZoneMinute,
    kYear,
    kMonth,
    kDay,
    kHour,
    kMinute,
    kSecond,
    kPlainDensity,      // IWANMPAPER_DSTY
    kLabelDensity,      // IWALBPAPER_DSTY
    kAutoRegistration,  // IWAAUTOREG
    kAltitude,          // IWAALTITUDE
    kCustomToner,       // IWACUSTOMTONER
    kTray1Size,         // INTRAY1SIZE
    kTray1Direction,    // IWAINTRAY1DIRECTION
    kTray1Height,       // IWAINTRAY1SIZE_HEIGHT, 1/600 inch
    kTray1Width,        // IWAINTRAY1SIZE_WIDTH, 1/600 inch
    kTray1Media,        // IWAINTRAY1MEDIA
    kTray1Popup,        // IWATRAY1POP
    kTray2Size,         // INTRAY2SIZE
    kTray2Media,        // IWAINTRAY2MEDIA
    kTray2Popup,        // IWATRAY2POP
    kValueCount
};

struct MenuValues {
    std::array<std::u16string, kValueCount> v;
    // The values come from a completed read.
    bool data_acquired = false;
};

// The three phase-2 lists (49, 48 and 45 records).
const PhaseTwoLists& QueryLists();

// Stores a complete phase-2 reply: every value as the printer reports it
// (values the reply does not hold become empty), from INFO IWADEVICE the
// AutoPowerOff (when the body has it), the service tag and RAMDISKDEF, from
// INFO IWAOPTIONS the options. Marks the values as read.
void StoreReply(const ReplyList& list, MenuValues& values, vantrel::PrinterContext& context);

// A failed or cancelled read: every value emptied, nothing read.
void Clear(MenuValues& values);

// ---- The lists.

struct ListInfo {
    int caption_control;
    std::uint32_t caption_id;
    int list_control;
    std::span<const std::uint32_t> rows;  // label string ids, in list order
};
// The seven lists, top to bottom.
std::span<const ListInfo> Lists();

// The 14 controls: the captions with their texts, then the lists.
ControlTable PageControls();

// Whether a row shows for the printer: the auto-off row only when the
// printer has the timer or that is not known yet, the banner and letterhead
// rows only when it prints duplex or its options are not known yet.
bool RowShown(std::uint32_t label_id, const system_settings::PrinterFacts& facts);

// The text of a row's value cell.
std::u16string CellText(std::uint32_t label_id, const MenuValues& values,
                        const system_settings::PrinterFacts& facts, const StringSource& strings);

struct Row {
    std::uint32_t label_id;
    std::u16string value;
    bool operator==(const Row&) const = default;
};
// The rows a list shows, with their cells.
std::vector<Row> ShownRows(const ListInfo& list, const MenuValues& values,
                           const system_settings::PrinterFacts& facts, const StringSource& strings);

// ---- Texts of single cells, for the rows above and their tests.

// The clock's date as YY with MON and MDAY in the order of DATE_FORMAT
// ("MDY" 03/07/14, "DMY" 07/03/14, "YMD" 14/03/07); empty for an unknown
// format or values that make no date.
std::u16string DateText(std::u16string_view date_format, std::u16string_view year,
                        std::u16string_view month, std::u16string_view day);
// The clock's time as hh:mm, with "12H" on the 12-hour clock followed by
// the AM or PM text; empty for values that make no time.
std::u16string TimeText(std::u16string_view time_format, std::u16string_view hour,
                        std::u16string_view minute, const StringSource& strings);

}  // namespace ov::pages::menu_settings
