#pragma once
// The System Settings page's logic, apart from its window: its 31 settings
// and the controls that show them, the control tables of the page and of its
// option-dependent groups, what a reply stores, what the page shows for the
// values it holds, and the commands an Apply sends.
//
// Two controls stand for two settings each. The auto power-off list (2178)
// is one choice of "Auto Detect", "On" and "Off" on firmware that knows
// IWAOFFMODEAUTOSW, each the pair (IWAOFFMODEAUTOSW, IWAOFFMODESW); older
// firmware has IWAOFFMODESW alone. The RAM disk list (2153) is "Disable"
// (IWAMEMFSSW OFF) or a size (IWAMEMFSSW ON and IWAMEMFS_SIZE).
//
// A printer value that the page cannot show as an entry of its list leaves
// the list without a selection, or, for number lists, shows the list's
// default in its place; either way nothing is sent for it until the user
// picks an entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tool/base/printer_context.h"
#include "tool/pages/builders.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/settings_page.h"
#include "tool/pages/tables.h"
#include "tool/pages/two_phase.h"

namespace ov::pages::system_settings {

// The settings, in the order of the page's stored values.
enum Setting : std::size_t {
    kPowerSaveTime,
    kDeepSleepTime,
    kAutoOffSwitch,  // IWAOFFMODEAUTOSW
    kOffModeSwitch,  // IWAOFFMODESW
    kOffModeTime,
    kAutoReset,
    kErrorTimeout,
    kJobTimeout,
    kPanelSelectTone,
    kPanelAlertTone,
    kMachineReadyTone,
    kOtherJobTone,
    kFaultTone,
    kAlertTone,
    kOutOfPaperTone,
    kLowTonerTone,
    kAutoClearAlertTone,
    kLengthUnit,
    kDefaultPaper,
    kAutoLog,
    kIdPrint,
    kTextPrint,
    kBannerPosition,
    kBannerTray,
    kRamDiskSwitch,  // IWAMEMFSSW
    kRamDiskSize,    // IWAMEMFS_SIZE
    kSubstituteTray,
    kTallyReport,
    kLetterheadDuplex,
    kDisplayWarning,
    kPanelLanguage,
    kSettingCount
};

// How a setting is shown and edited.
enum class Editor {
    kNumberList,  // a list of numbers, compared by text
    kValueList,   // a list filled from a value table, compared by printer value
    kCheck,       // a check box: "ON" or "OFF"
    kText,        // an edit field
    kCombined,    // one of the two settings of the auto-off or RAM disk list
};

struct SettingInfo {
    std::u16string_view variable;  // the PJL variable
    int control;
    Editor editor;
    // Number lists: from, to (step 1), with a "0" before them.
    int from = 0;
    int to = 0;
    bool with_zero = false;
    // Value lists: the table and the string id of the default entry.
    ValueTable values{};
    std::uint32_t default_id = 0;
    // Number lists and the timer: the text shown when the value is empty;
    // check boxes: the state shown then.
    std::u16string_view default_text{};
    bool default_checked = false;
};

const SettingInfo& Info(Setting setting);
// "@PJL DEFAULT <variable>=%s\r\n".
std::u16string DefaultFormat(Setting setting);

// The page's control table (69 controls) and its groups.
ControlTable PageControls();
ControlTable AutoOffGroup();  // the auto-off label, list, timer and unit
ControlTable DuplexGroup();   // banner sheets and letterhead mode
ControlTable Tray2Group();    // banner sheets
ControlTable RamDiskGroup();  // the RAM disk label and list
ControlTable TimerGroup();    // the auto-off timer and its unit

// The three phase-2 lists.
const PhaseTwoLists& QueryLists();

// What the page knows of the printer besides its settings.
struct PrinterFacts {
    std::u16string_view auto_power_off;  // "AUTOPOWEROFF=" of INFO IWADEVICE
    std::u16string_view options;         // the IWAOPTIONS body
    bool new_firmware = true;
};
PrinterFacts FactsOf(const vantrel::PrinterContext& context);
bool HasOption(std::u16string_view options, std::u16string_view option);

// ---- Reading.

// The phase-1 reply: the firmware date it reports decides the phase-2 list,
// before any other page has read it. A reply without "FWVER=" leaves the
// context's NewFirmware as it is.
void TakeFirmwareDate(const ReplyList& probe, vantrel::PrinterContext& context);

// Stores a complete phase-2 reply (or a read-back): every setting through
// `verify`, IWAOFFMODEAUTOSW only on new firmware, IWAOFFMODESW and
// OFFMODETIME only when the printer has the timer; from INFO IWADEVICE the
// AutoPowerOff (when the body has it), the service tag and RAMDISKDEF; from
// INFO IWAOPTIONS the options.
void StoreReply(const ReplyList& list, Verification& verify, StoredSettings& settings,
                vantrel::PrinterContext& context, std::u16string& ram_disk_default);

// ---- Display.

// Which option-dependent groups show: a group is shown or hidden when the
// fact it depends on is known, and left as it is while that is empty.
struct Groups {
    std::optional<bool> auto_off_shown;
    std::optional<bool> duplex_shown;
    bool tray2_enabled = true;
    bool ram_disk_enabled = true;
};
Groups GroupsFor(const PrinterFacts& facts, std::u16string_view ram_disk_default);

// How much of the RAM disk table the printer offers, and the entry shown
// when nothing is stored.
struct RamDiskList {
    std::size_t entries;
    std::uint32_t default_id;
};
RamDiskList RamDiskListFor(std::u16string_view ram_disk_default);

// The value the RAM disk list selects for the stored pair ("" selects the
// default entry).
std::u16string RamDiskShown(std::u16string_view ram_switch, std::u16string_view ram_size,
                            std::u16string_view ram_disk_default);

// The auto-off choice of a printer pair: "AUTO", "ON", "OFF", or "" for a
// pair that no choice stands for.
std::u16string CombineAutoOff(std::u16string_view auto_switch, std::u16string_view off_mode);
// The pair a choice stands for; nothing for anything else.
struct AutoOffPair {
    std::u16string_view auto_switch;
    std::u16string_view off_mode;
};
std::optional<AutoOffPair> ExpandAutoOff(std::u16string_view choice);
// What the auto-off list selects: a value ("" selects the default entry), or
// nothing when the printer holds a pair or a value that no entry stands for.
std::optional<std::u16string> AutoOffShown(std::u16string_view auto_switch,
                                           std::u16string_view off_mode, bool new_firmware);

// A timer the printer takes: 1 to 4 digits, 60 to 1440 minutes.
bool IsValidAutoOffTimer(std::u16string_view text);

// ---- Apply.

// What Apply reads from the page.
class ApplyControls {
  public:
    virtual ~ApplyControls() = default;
    // The printer value of the selected entry of a list filled from a value
    // table; "" when nothing is selected.
    virtual std::u16string Choice(int control) const = 0;
    // The text of a number list's selection or of an edit field; nothing when
    // the control is missing, has no selection, or shows a default in place
    // of a printer value it cannot show and the user has not chosen since.
    virtual std::optional<std::u16string> Text(int control) const = 0;
    // A check box's state; nothing when it is missing.
    virtual std::optional<bool> Checked(int control) const = 0;
    virtual bool Enabled(int control) const = 0;
};

struct ApplyCommands {
    std::u16string text;           // the "@PJL DEFAULT" lines, in the page's order
    bool restart_advised = false;  // the changes take effect after a restart
};

// The lines of the settings that changed, or that an earlier Apply sent and
// the printer has not confirmed; each of them becomes pending in `settings`.
ApplyCommands BuildCommands(const ApplyControls& controls, StoredSettings& settings,
                            const PrinterFacts& facts, bool restart_now);

}  // namespace ov::pages::system_settings
