// The System Settings page's logic: tables, reply storage, display choices
// and the commands of an Apply.

#include "tool/pages/system_settings.h"

#include <array>
#include <iterator>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/setting_values.h"
#include "tool/pages/system_settings_queries.h"

namespace ov::pages::system_settings {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;

namespace {

// The reply entries are keyed by the full query line, CR LF included, and are matched with Same,
// so only the letter case may differ from what was asked.
constexpr std::u16string_view kDeviceQuery = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";
// The prefix of each per-setting query. SettingOfQuery strips it and kLineEnd from a reply key to
// find the variable name.
constexpr std::u16string_view kInquire = u"@PJL DINQUIRE ";
constexpr std::u16string_view kLineEnd = u"\r\n";
// The words of the auto-off and RAM disk switches. They are always compared with Same, so a reply
// of "on" counts as kOn.
constexpr std::u16string_view kOn = u"ON";
constexpr std::u16string_view kOff = u"OFF";

// The auto power-off timer the printer takes, in minutes, and its longest text.
constexpr int kTimerMinMinutes = 60;
// IsValidAutoOffTimer accepts only this range. The OFFMODETIME default text "1440" in kSettings is
// its upper end.
constexpr int kTimerMaxMinutes = 1440;
// Checking the length before parsing keeps the running value at most 9999, so it cannot overflow
// an int. For example, "01440" is rejected for its length alone.
constexpr std::size_t kTimerMaxDigits = 4;

// A setting edited through a combo box of numbers from `from` to `to`. Members not named keep the
// values SettingInfo gives them, as for any designated initialiser.
constexpr SettingInfo Numbers(std::u16string_view variable, int control, int from, int to,
                              std::u16string_view default_text, bool with_zero = false) {
    return {.variable = variable,
            .control = control,
            .editor = Editor::kNumberList,
            .from = from,
            .to = to,
            .with_zero = with_zero,
            .default_text = default_text};
}

// A setting whose combo box is filled from a value table. Its default is given by a string id
// rather than by a printer value.
constexpr SettingInfo Values(std::u16string_view variable, int control, ValueTable values,
                             std::uint32_t default_id) {
    return {.variable = variable,
            .control = control,
            .editor = Editor::kValueList,
            .values = values,
            .default_id = default_id};
}

// A setting shown as a check box, with the state used when the printer gives no value.
constexpr SettingInfo Check(std::u16string_view variable, int control, bool default_checked) {
    return {.variable = variable,
            .control = control,
            .editor = Editor::kCheck,
            .default_checked = default_checked};
}

// One of two settings that share one control: kAutoOffList holds the two auto-off switches, and
// kRamDiskList holds the RAM disk switch and size. They carry no default, and BuildCommands builds
// them with BuildAutoOffPair and BuildRamDisk instead of the per-setting builders.
constexpr SettingInfo Combined(std::u16string_view variable, int control) {
    return {.variable = variable, .control = control, .editor = Editor::kCombined};
}

// In the order of Setting.
constexpr std::array<SettingInfo, kSettingCount> kSettings = {{
    Numbers(u"POWERSAVETIME", ctl::kSleepList, 1, 30, u"3"),
    Numbers(u"IWADEEPSLEEPTIME", ctl::kDeepSleepList, 5, 60, u"10"),
    Combined(u"IWAOFFMODEAUTOSW", ctl::kAutoOffList),
    Combined(u"IWAOFFMODESW", ctl::kAutoOffList),
    {.variable = u"OFFMODETIME",
     .control = ctl::kAutoOffTimerEdit,
     .editor = Editor::kText,
     .default_text = u"1440"},
    Values(u"SYS_SET_AT_RST", ctl::kAutoResetList, values::kAutoReset, str::kAutoReset45Seconds),
    Numbers(u"IWAERRTIMEOUT", ctl::kFaultTimeoutList, 3, 300, u"60", true),
    Numbers(u"TIMEOUT", ctl::kJobTimeoutList, 5, 300, u"30", true),
    Values(u"SYS_SET_PNL_SLT_TONE", ctl::kPanelSelectToneList, values::kTone, str::kToneOff),
    Values(u"SYS_SET_PNL_ART_TONE", ctl::kInvalidKeyToneList, values::kTone, str::kToneOff),
    Values(u"SYS_SET_MCHN_RDY_TONE", ctl::kMachineReadyToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_OTHER_JOB_TONE", ctl::kJobCompletedToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_FAULT_TONE", ctl::kFaultToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_ALT_TONE", ctl::kAlertToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_OUT_PAPER_TONE", ctl::kOutOfPaperToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_LOW_TONER_TONE", ctl::kLowTonerToneList, values::kTone, str::kToneOn),
    Values(u"SYS_SET_AT_CLR_ART_TONE", ctl::kAutoClearAlertToneList, values::kTone, str::kToneOff),
    Values(u"IWALENGTHUNIT", ctl::kLengthUnitList, values::kLengthUnit, str::kMillimeters),
    Values(u"IWADEFAULTPAPER", ctl::kDefaultPaperList, values::kDefaultPaper, str::kPaperA4),
    Check(u"IWAAUTOLOG", ctl::kAutoLogCheck, false),
    Values(u"IWAIDPRINT", ctl::kIdPrintList, values::kIdPrint, str::kIdPrintOff),
    Check(u"IWATEXTPRINT", ctl::kTextPrintCheck, true),
    Values(u"IWACBANNER", ctl::kBannerPositionList, values::kBannerPosition, str::kBannerOff),
    Values(u"IWABANNERTRAY", ctl::kBannerTrayList, values::kBannerTray, str::kBannerTray1),
    Combined(u"IWAMEMFSSW", ctl::kRamDiskList),
    Combined(u"IWAMEMFS_SIZE", ctl::kRamDiskList),
    Values(u"IWASPSE", ctl::kSubstituteTrayList, values::kSubstituteTray, str::kSubstituteNearest),
    Check(u"IWATALLYMONREPORT", ctl::kTallyReportCheck, false),
    Values(u"IWALETTERHEADDM", ctl::kLetterheadList, values::kEnableDisable, str::kDisable),
    Check(u"IWADISPLAYWARNING", ctl::kDisplayWarningCheck, true),
    Values(u"LANG", ctl::kPanelLanguageList, values::kPanelLanguage, str::kLanguageEnglish),
}};

// The page's control table: group and label captions, check box captions, the plain edit controls,
// then the four apply buttons. The base captions, enables and disables exactly these.
constexpr ControlEntry kControls[] = {
    Caption(ctl::kPowerSaverGroup, str::kPowerSaverTimer),
    Caption(ctl::kAudioToneGroup, str::kAudioTone),
    Caption(ctl::kBannerGroup, str::kBannerSheet),
    Caption(ctl::kSleepLabel, str::kSleep),
    Caption(ctl::kSleepUnit, str::kSleepRange),
    Caption(ctl::kDeepSleepLabel, str::kDeepSleep),
    Caption(ctl::kDeepSleepUnit, str::kDeepSleepRange),
    Caption(ctl::kAutoOffLabel, str::kAutoOffTimer),
    Caption(ctl::kAutoOffTimerUnit, str::kAutoOffTimerRange),
    Caption(ctl::kAutoResetLabel, str::kAutoReset),
    Caption(ctl::kPanelSelectToneLabel, str::kPanelSelectTone),
    Caption(ctl::kInvalidKeyToneLabel, str::kInvalidKeyTone),
    Caption(ctl::kMachineReadyToneLabel, str::kMachineReadyTone),
    Caption(ctl::kJobCompletedToneLabel, str::kJobCompletedTone),
    Caption(ctl::kFaultToneLabel, str::kFaultTone),
    Caption(ctl::kAlertToneLabel, str::kAlertTone),
    Caption(ctl::kOutOfPaperToneLabel, str::kOutOfPaperTone),
    Caption(ctl::kLowTonerToneLabel, str::kLowTonerTone),
    Caption(ctl::kAutoClearAlertToneLabel, str::kAutoClearAlertTone),
    Caption(ctl::kFaultTimeoutLabel, str::kFaultTimeout),
    Caption(ctl::kFaultTimeoutUnit, str::kFaultTimeoutRange),
    Caption(ctl::kJobTimeoutLabel, str::kJobTimeout),
    Caption(ctl::kJobTimeoutUnit, str::kJobTimeoutRange),
    Caption(ctl::kAutoLogLabel, str::kAutoLogPrint),
    Caption(ctl::kIdPrintLabel, str::kPrintId),
    Caption(ctl::kTextPrintLabel, str::kPrintText),
    Caption(ctl::kBannerPositionLabel, str::kInsertPosition),
    Caption(ctl::kBannerTrayLabel, str::kSpecifyTray),
    Caption(ctl::kRamDiskLabel, str::kRamDisk),
    Caption(ctl::kSubstituteTrayLabel, str::kSubstituteTray),
    Caption(ctl::kLengthUnitLabel, str::kLengthUnit),
    Caption(ctl::kDefaultPaperLabel, str::kDefaultPaperSize),
    Caption(ctl::kTallyReportLabel, str::kTallyErrorReport),
    Caption(ctl::kLetterheadLabel, str::kLetterheadDuplexMode),
    Caption(ctl::kDisplayWarningLabel, str::kLowTonerAlertMessage),
    Caption(ctl::kPanelLanguageLabel, str::kPanelLanguage),
    Caption(ctl::kAutoLogCheck, str::kCheckOn, true),
    Caption(ctl::kTextPrintCheck, str::kCheckOn, true),
    Caption(ctl::kTallyReportCheck, str::kCheckOn, true),
    Caption(ctl::kDisplayWarningCheck, str::kCheckOn, true),
    Plain(ctl::kSleepList),
    Plain(ctl::kDeepSleepList),
    Plain(ctl::kAutoResetList),
    Plain(ctl::kPanelSelectToneList),
    Plain(ctl::kInvalidKeyToneList),
    Plain(ctl::kMachineReadyToneList),
    Plain(ctl::kJobCompletedToneList),
    Plain(ctl::kFaultToneList),
    Plain(ctl::kAlertToneList),
    Plain(ctl::kOutOfPaperToneList),
    Plain(ctl::kLowTonerToneList),
    Plain(ctl::kAutoClearAlertToneList),
    Plain(ctl::kFaultTimeoutList),
    Plain(ctl::kJobTimeoutList),
    Plain(ctl::kIdPrintList),
    Plain(ctl::kBannerPositionList),
    Plain(ctl::kBannerTrayList),
    Plain(ctl::kRamDiskList),
    Plain(ctl::kSubstituteTrayList),
    Plain(ctl::kLengthUnitList),
    Plain(ctl::kDefaultPaperList),
    Plain(ctl::kLetterheadList),
    Plain(ctl::kPanelLanguageList),
    Plain(ctl::kAutoOffTimerEdit),
    Plain(ctl::kAutoOffList),
    Caption(ids::ctl::kApplyButton, str::kApplyNewSettings),
    Caption(ids::ctl::kSecondApplyButton, str::kApplyNewSettings),
    Caption(ids::ctl::kRestartButton, str::kRestartToApply),
    Caption(ids::ctl::kSecondRestartButton, str::kRestartToApply),
};
// Adding or removing a table entry stops the build until this count is updated, so a lost line
// cannot slip through unnoticed.
static_assert(std::size(kControls) == 69);

// Control groups that can be shown, hidden, enabled or disabled as one table.
constexpr ControlEntry kAutoOffGroup[] = {Plain(ctl::kAutoOffLabel), Plain(ctl::kAutoOffTimerEdit),
                                          Plain(ctl::kAutoOffTimerUnit), Plain(ctl::kAutoOffList)};
// The duplex group holds the banner controls and the letterhead duplex controls. BuildCommands
// sends the letterhead setting only when the options name DUPLEX.
constexpr ControlEntry kDuplexGroup[] = {
    Plain(ctl::kBannerGroup),     Plain(ctl::kBannerPositionLabel), Plain(ctl::kBannerTrayLabel),
    Plain(ctl::kLetterheadLabel), Plain(ctl::kBannerPositionList),  Plain(ctl::kBannerTrayList),
    Plain(ctl::kLetterheadList),
};
// The same banner controls without letterhead. The banner settings are sent only when the options
// name both DUPLEX and TRAY2.
constexpr ControlEntry kTray2Group[] = {
    Plain(ctl::kBannerGroup),        Plain(ctl::kBannerPositionLabel), Plain(ctl::kBannerTrayLabel),
    Plain(ctl::kBannerPositionList), Plain(ctl::kBannerTrayList),
};
constexpr ControlEntry kRamDiskGroup[] = {Plain(ctl::kRamDiskLabel), Plain(ctl::kRamDiskList)};
// Only the timer edit and its unit, without the auto-off label and list.
constexpr ControlEntry kTimerGroup[] = {Plain(ctl::kAutoOffTimerUnit),
                                        Plain(ctl::kAutoOffTimerEdit)};

// The three phase-2 lists, in this order: without auto-off, with auto-off, and with auto-off for
// old firmware. A complete read asks for one of them, chosen by AutoPowerOff and the firmware
// date.
constexpr PhaseTwoLists kLists{kQueriesWithoutAutoOff, kQueriesWithAutoOff,
                               kQueriesWithAutoOffOldFirmware};

// Every key, value and switch word on this page is compared through this function, ignoring ASCII
// case only.
bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

// The value of `key` when the body has a line that starts with it.
std::optional<std::u16string> FieldIfPresent(std::u16string_view body, std::u16string_view key) {
    // Each occurrence of the key is tried in turn. A match counts only at the start of the body or
    // right after CR or LF, so "XFWVER=" inside another field is skipped. Example: in
    // "MODEL=A\r\nFWVER=2", the find at 9 follows '\n' and is taken.
    for (std::size_t pos = body.find(key); pos != std::u16string_view::npos;
         pos = body.find(key, pos + 1)) {
        if (pos == 0 || body[pos - 1] == u'\n' || body[pos - 1] == u'\r')
            return ExtractField(body.substr(pos), key);
    }
    // Absent is kept apart from an empty value, so callers can leave what they already hold
    // untouched.
    return std::nullopt;
}

// The setting a DINQUIRE reply entry answers.
std::optional<Setting> SettingOfQuery(std::u16string_view key) {
    // The key must be longer than prefix plus line end, which leaves a name of at least one
    // character. The prefix ignores case, but the line end must match exactly. Example: "@PJL
    // DINQUIRE TIMEOUT\r\n" yields "TIMEOUT".
    if (key.size() <= kInquire.size() + kLineEnd.size() ||
        !Same(key.substr(0, kInquire.size()), kInquire) || !key.ends_with(kLineEnd))
        return std::nullopt;
    const std::u16string_view name =
        key.substr(kInquire.size(), key.size() - kInquire.size() - kLineEnd.size());
    // The index is the Setting because kSettings is in Setting order. Each variable name appears
    // once, so a reply maps to at most one setting.
    for (std::size_t i = 0; i < kSettingCount; ++i)
        if (Same(kSettings[i].variable, name)) return static_cast<Setting>(i);
    return std::nullopt;
}

// A setting that this Apply does not send: nothing of it stays pending, so
// the read-back does not wait for a value that was never sent.
void Drop(SettingRef setting) {
    // With no pending value and no flag left, the verification compares nothing for this setting.
    setting.pending.clear();
    setting.changed = false;
}

// The value the printer will hold once what is pending is confirmed.
std::u16string_view Effective(const SettingRef& setting) {
    // Example: the user picks OFF in this Apply, so pending is "OFF" and the timer line is
    // skipped. With nothing pending, the printer's stored value decides.
    return setting.changed ? std::u16string_view(setting.pending)
                           : std::u16string_view(setting.stored);
}

// Sets a pending value chosen by the page itself (a constant word of its
// tables) and gives its line.
std::u16string Send(Setting setting, SettingRef ref, std::u16string_view value) {
    // Marks the value as sent, so the read-back verifies it. The line is the setting's DEFAULT
    // format with the value in its %s.
    ref.pending.assign(value);
    ref.changed = true;
    return text::Format(DefaultFormat(setting), {value});
}

// The auto-off list on new firmware: a choice other than the printer's pair
// (or a pair still waiting for the printer) sends both lines.
std::u16string BuildAutoOffPair(std::u16string_view choice, SettingRef auto_switch,
                                SettingRef off_mode) {
    // A choice that is none of AUTO, ON or OFF sends nothing and leaves neither setting pending.
    const std::optional<AutoOffPair> pair = ExpandAutoOff(choice);
    if (!pair) {
        Drop(auto_switch);
        Drop(off_mode);
        return {};
    }
    // While either line is still unconfirmed, the stored pair does not show what the printer will
    // hold, so both lines are sent again.
    const bool waiting = auto_switch.changed || off_mode.changed;
    // Example: stored OFF/ON combines to "ON", and choosing "ON" sends nothing. Choosing "AUTO"
    // expands to ON/ON and sends IWAOFFMODEAUTOSW=ON, then IWAOFFMODESW=ON.
    if (!waiting && Same(CombineAutoOff(auto_switch.stored, off_mode.stored), choice)) return {};
    return Send(kAutoOffSwitch, auto_switch, pair->auto_switch) +
           Send(kOffModeSwitch, off_mode, pair->off_mode);
}

// The RAM disk list: "OFF" switches the disk off; a size switches it on
// when it is off and sets the size when it differs.
std::u16string BuildRamDisk(std::u16string_view choice, SettingRef ram_switch,
                            SettingRef ram_size) {
    // A choice that IsUsablePjlValue rejects sends neither line and drops both settings.
    if (!IsUsablePjlValue(choice)) {
        Drop(ram_switch);
        Drop(ram_size);
        return {};
    }
    // Switching off never sends a size. The switch line is left out only when the printer already
    // reports OFF and no switch value is pending.
    if (Same(choice, kOff)) {
        Drop(ram_size);
        if (!ram_switch.changed && Same(ram_switch.stored, kOff)) return {};
        return Send(kRamDiskSwitch, ram_switch, kOff);
    }
    std::u16string out;
    // Example: stored switch OFF, size 300, choice 300 sends the switch ON and then the size 300.
    // Stored switch ON, size 300, choice 450 sends only the size.
    const bool switch_on = ram_switch.changed || Same(ram_switch.stored, kOff);
    if (switch_on) out += Send(kRamDiskSwitch, ram_switch, kOn);
    if (switch_on || ram_size.changed || !Same(ram_size.stored, choice))
        out += Send(kRamDiskSize, ram_size, choice);
    return out;
}

}  // namespace

// at() throws std::out_of_range for a value outside the table rather than reading past it.
const SettingInfo& Info(Setting setting) {
    return kSettings.at(setting);
}

// Example: kJobTimeout gives "@PJL DEFAULT TIMEOUT=%s\r\n".
std::u16string DefaultFormat(Setting setting) {
    return u"@PJL DEFAULT " + std::u16string(Info(setting).variable) + u"=%s\r\n";
}

// The arrays are constexpr objects at namespace scope, so the tables returned here outlive every
// caller.
ControlTable PageControls() {
    return kControls;
}
ControlTable AutoOffGroup() {
    return kAutoOffGroup;
}
ControlTable DuplexGroup() {
    return kDuplexGroup;
}
ControlTable Tray2Group() {
    return kTray2Group;
}
ControlTable RamDiskGroup() {
    return kRamDiskGroup;
}
ControlTable TimerGroup() {
    return kTimerGroup;
}

const PhaseTwoLists& QueryLists() {
    return kLists;
}

// A copy of the printer facts that GroupsFor and BuildCommands decide by. new_firmware is read
// with load().
PrinterFacts FactsOf(const vantrel::PrinterContext& context) {
    return {context.auto_power_off, context.printer_options, context.new_firmware.load()};
}

// A plain, case-sensitive substring search, so the option also matches inside a longer word of the
// options text.
bool HasOption(std::u16string_view options, std::u16string_view option) {
    return options.find(option) != std::u16string_view::npos;
}

// ---------------------------------------------------------------------------
// Reading.

void TakeFirmwareDate(const ReplyList& probe, vantrel::PrinterContext& context) {
    // The firmware flag changes only when the probe holds a device reply with an FWVER line.
    // Otherwise the previous value stays.
    const ReplyEntry* device = probe.Find(kDeviceQuery);
    if (!device) return;
    if (const auto version = FieldIfPresent(device->value, u"FWVER="))
        context.new_firmware.store(IsNewFirmware(*version));
}

void StoreReply(const ReplyList& list, Verification& verify, StoredSettings& settings,
                vantrel::PrinterContext& context, std::u16string& ram_disk_default) {
    // The list this reply answers was chosen by these two.
    const bool new_firmware = context.new_firmware.load();
    const bool auto_off = HasAutoOff(context.auto_power_off);
    for (const ReplyEntry& entry : list) {
        if (Same(entry.key, kDeviceQuery)) {
            const std::u16string_view body = entry.value;
            // A printer that does not name the timer keeps "OFF" from the probe.
            if (auto v = FieldIfPresent(body, u"AUTOPOWEROFF=")) context.auto_power_off = *v;
            if (auto v = FieldIfPresent(body, u"SERVICETAG=")) context.service_tag = *v;
            // Unlike the fields above, the RAM disk default is replaced on every device reply.
            ram_disk_default = ExtractField(body, u"RAMDISKDEF=");
        } else if (Same(entry.key, kOptionsQuery)) {
            // The options text is replaced as a whole. HasOption later searches it.
            context.printer_options = entry.value;
        } else if (const std::optional<Setting> s = SettingOfQuery(entry.key)) {
            // Entries for settings that this list did not ask for are ignored, so their stored
            // values and pending flags stay as they were and verification does not compare them.
            if (*s == kAutoOffSwitch && !new_firmware) continue;
            if ((*s == kOffModeSwitch || *s == kOffModeTime) && !auto_off) continue;
            // On a verification pass, Take compares the reported value with what was sent.
            verify.Take(settings.At(*s), entry.value);
        }
    }
}

// ---------------------------------------------------------------------------
// Display.

Groups GroupsFor(const PrinterFacts& facts, std::u16string_view ram_disk_default) {
    // An empty auto-off or options text leaves the matching flags at Groups' own values.
    Groups g;
    if (!facts.auto_power_off.empty()) g.auto_off_shown = HasAutoOff(facts.auto_power_off);
    if (!facts.options.empty()) {
        g.duplex_shown = HasOption(facts.options, u"DUPLEX");
        g.tray2_enabled = HasOption(facts.options, u"TRAY2");
    }
    // Any default but "0", including an empty one, enables the RAM disk list.
    g.ram_disk_enabled = ram_disk_default != u"0";
    return g;
}

RamDiskList RamDiskListFor(std::u16string_view ram_disk_default) {
    // Only "200" and "450" get their own list. Any other default, including an empty one, takes
    // the 300 MB entry.
    if (ram_disk_default == u"200") return {6, str::kRamDisk200MBytes};
    if (ram_disk_default == u"450") return {16, str::kRamDisk450MBytes};
    return {11, str::kRamDisk300MBytes};
}

std::u16string RamDiskShown(std::u16string_view ram_switch, std::u16string_view ram_size,
                            std::u16string_view ram_disk_default) {
    // A reported OFF is shown as the printer wrote it, whatever its case. A default of "0" shows
    // OFF even when the printer reports the disk on.
    if (Same(ram_switch, kOff)) return std::u16string(ram_switch);
    // A printer without room for a RAM disk cannot have one switched on.
    if (ram_disk_default == u"0") return std::u16string(kOff);
    return std::u16string(ram_size);
}

// The mapping is (switch ON, mode ON) gives AUTO, (OFF, ON) gives ON, and (OFF, OFF) gives OFF.
// Any other pair, such as (ON, OFF), gives an empty string. ExpandAutoOff is its inverse.
std::u16string CombineAutoOff(std::u16string_view auto_switch, std::u16string_view off_mode) {
    if (Same(off_mode, kOn)) {
        if (Same(auto_switch, kOn)) return u"AUTO";
        if (Same(auto_switch, kOff)) return u"ON";
    } else if (Same(off_mode, kOff) && Same(auto_switch, kOff)) {
        return u"OFF";
    }
    return {};
}

std::optional<AutoOffPair> ExpandAutoOff(std::u16string_view choice) {
    if (Same(choice, u"AUTO")) return AutoOffPair{kOn, kOn};
    if (Same(choice, kOn)) return AutoOffPair{kOff, kOn};
    if (Same(choice, kOff)) return AutoOffPair{kOff, kOff};
    return std::nullopt;
}

// Old firmware shows the off-mode value alone: empty, ON or OFF as reported, and anything else is
// nullopt. New firmware shows an empty string when both values are empty, the combined word for a
// known pair, and nullopt for any other pair.
std::optional<std::u16string> AutoOffShown(std::u16string_view auto_switch,
                                           std::u16string_view off_mode, bool new_firmware) {
    if (!new_firmware) {
        if (off_mode.empty() || Same(off_mode, kOn) || Same(off_mode, kOff))
            return std::u16string(off_mode);
        return std::nullopt;
    }
    if (auto_switch.empty() && off_mode.empty()) return std::u16string();
    std::u16string choice = CombineAutoOff(auto_switch, off_mode);
    if (choice.empty()) return std::nullopt;
    return choice;
}

// Only plain decimal digits count, so "+60" and " 60" fail. "0060" passes as 60, "59" and "1441"
// fail, and "1440" passes.
bool IsValidAutoOffTimer(std::u16string_view text) {
    if (text.empty() || text.size() > kTimerMaxDigits) return false;
    int minutes = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        minutes = minutes * 10 + (c - u'0');
    }
    return minutes >= kTimerMinMinutes && minutes <= kTimerMaxMinutes;
}

// ---------------------------------------------------------------------------
// Apply.

ApplyCommands BuildCommands(const ApplyControls& controls, StoredSettings& settings,
                            const PrinterFacts& facts, bool restart_now) {
    // Lines are appended in the order of the calls below, and settings left unsent are dropped, so
    // after the call the pending settings are exactly those whose lines are in the text.
    ApplyCommands out;
    std::u16string& text = out.text;
    const auto control = [](Setting s) { return Info(s).control; };
    // A setting is pending exactly when this Apply sends its line.
    const auto add = [&](Setting s, std::u16string line) {
        if (line.empty()) Drop(settings.At(s));
        text += line;
    };
    // When the control gives no text, nothing is sent for the setting.
    const auto by_text = [&](Setting s) {
        const auto t = controls.Text(control(s));
        add(s, t ? BuildFromText(*t, settings.At(s), DefaultFormat(s)) : std::u16string());
    };
    // Asks BuildCommand for a comparison that ignores case, for choices made in the setting's
    // list.
    const auto by_choice = [&](Setting s) {
        add(s, BuildCommand(controls.Choice(control(s)), settings.At(s), DefaultFormat(s),
                            Compare::kIgnoreCase));
    };
    const auto by_check = [&](Setting s) {
        const auto checked = controls.Checked(control(s));
        add(s, checked ? BuildFromCheck(*checked, settings.At(s), DefaultFormat(s))
                       : std::u16string());
    };
    const auto skip = [&](std::initializer_list<Setting> list) {
        for (Setting s : list)
            Drop(settings.At(s));
    };
    // Must run after the settings named have been built, so `changed` reflects this Apply. A
    // Restart-and-apply never sets the advice.
    const auto advise_when_changed = [&](std::initializer_list<Setting> list) {
        for (Setting s : list)
            if (settings.changed.at(s) && !restart_now) out.restart_advised = true;
    };

    by_text(kPowerSaveTime);
    by_text(kDeepSleepTime);

    // The auto-off settings are built only when the printer reports an auto-off timer. New
    // firmware sends the switch pair, and old firmware sends the off-mode setting alone.
    if (HasAutoOff(facts.auto_power_off)) {
        if (facts.new_firmware)
            text += BuildAutoOffPair(controls.Choice(ctl::kAutoOffList),
                                     settings.At(kAutoOffSwitch), settings.At(kOffModeSwitch));
        else
            by_choice(kOffModeSwitch);
        // Decides by the value the printer will hold after this Apply: a pending or stored OFF
        // leaves the timer unsent.
        if (Same(Effective(settings.At(kOffModeSwitch)), kOff))
            skip({kOffModeTime});
        else
            by_text(kOffModeTime);
    } else {
        // Without auto-off, none of the three stays pending, so the read-back of a list without
        // them does not wait for them.
        skip({kAutoOffSwitch, kOffModeSwitch, kOffModeTime});
    }

    // The reset time and the nine tones are all built from their combo choices in this fixed
    // order.
    for (Setting s :
         {kAutoReset, kPanelSelectTone, kPanelAlertTone, kMachineReadyTone, kOtherJobTone,
          kFaultTone, kAlertTone, kOutOfPaperTone, kLowTonerTone, kAutoClearAlertTone})
        by_choice(s);
    by_text(kErrorTimeout);
    by_text(kJobTimeout);

    // A changed auto-log setting advises a restart unless one was asked for.
    by_check(kAutoLog);
    advise_when_changed({kAutoLog});
    by_choice(kIdPrint);
    by_check(kTextPrint);

    // Computed once: the banner settings need both DUPLEX and TRAY2, while letterhead needs only
    // DUPLEX.
    const bool duplex = HasOption(facts.options, u"DUPLEX");
    if (duplex && HasOption(facts.options, u"TRAY2")) {
        by_choice(kBannerPosition);
        by_choice(kBannerTray);
    } else {
        skip({kBannerPosition, kBannerTray});
    }

    // Here the RAM disk follows the list's enabled state rather than the printer facts.
    if (controls.Enabled(ctl::kRamDiskList)) {
        text += BuildRamDisk(controls.Choice(ctl::kRamDiskList), settings.At(kRamDiskSwitch),
                             settings.At(kRamDiskSize));
        advise_when_changed({kRamDiskSwitch, kRamDiskSize});
    } else {
        skip({kRamDiskSwitch, kRamDiskSize});
    }

    by_choice(kSubstituteTray);
    by_choice(kLengthUnit);
    by_choice(kDefaultPaper);
    by_check(kTallyReport);
    advise_when_changed({kTallyReport});

    // Letterhead duplex goes with the duplex group; without DUPLEX it is dropped.
    if (duplex)
        by_choice(kLetterheadDuplex);
    else
        skip({kLetterheadDuplex});

    by_check(kDisplayWarning);
    by_choice(kPanelLanguage);
    // The caller gets the text and the restart advice together. An empty text means nothing
    // differs from what the printer holds or has pending.
    return out;
}

}  // namespace ov::pages::system_settings
