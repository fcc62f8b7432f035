// The System Settings page's window: its lists, what it shows after a read,
// the timer check and the reading of its controls for an Apply.

#include "tool/pages/system_settings_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/setting_values.h"

namespace ov::pages {

namespace ids = res::vantrel;
namespace sys = system_settings;

namespace {

// The timer field takes at most this many digits.
constexpr int kTimerDigits = 4;

// The match ignores case, so "off" and "Off" also count as off. Both the timer check and the
// enabling of the timer group rely on this.
bool IsOff(std::u16string_view value) {
    return text::EqualsIgnoreAsciiCase(value, u"OFF");
}

// Only the new-firmware table offers "Auto Detect"; older firmware knows IWAOFFMODESW alone.
ValueTable AutoOffTable(bool new_firmware) {
    return new_firmware ? ValueTable(values::kAutoOff) : ValueTable(values::kAutoOffOldFirmware);
}

// The default must be an entry of the matching AutoOffTable, so "On" is the default for older
// firmware.
std::uint32_t AutoOffDefault(bool new_firmware) {
    return new_firmware ? ids::str::kAutoOffAutoDetect : ids::str::kAutoOffOn;
}

}  // namespace

// What Apply reads from the page's window.
class SystemSettingsPage::WindowControls final : public sys::ApplyControls {
  public:
    explicit WindowControls(const SystemSettingsPage& page) : page_(page) {}

    std::u16string Choice(int control) const override {
        const ComboModel combo = page_.ReadCombo(control);
        const ComboItem* item = combo.Selected();
        return item ? item->value : std::u16string();
    }
    // An edit field's text is returned even when it is empty. A number list kept in stand_ins_
    // returns nothing, so Apply sends no line for a default that stands in for an unlisted printer
    // value.
    std::optional<std::u16string> Text(int control) const override {
        const ui::HWND h = page_.Item(control);
        if (!h) return std::nullopt;
        if (ui::GetControlKind(h) == ui::ControlKind::Edit) return ui::GetWindowText(h);
        if (page_.stand_ins_.contains(control)) return std::nullopt;
        const ComboModel combo = page_.ReadCombo(control);
        const ComboItem* item = combo.Selected();
        if (!item) return std::nullopt;
        return item->text;
    }
    std::optional<bool> Checked(int control) const override {
        if (!page_.Item(control)) return std::nullopt;
        return ui::IsDlgButtonChecked(page_.hwnd(), control) == ui::BST_CHECKED;
    }
    // A control that is missing counts as disabled.
    bool Enabled(int control) const override {
        const ui::HWND h = page_.Item(control);
        return h && ui::IsWindowEnabled(h);
    }

  private:
    const SystemSettingsPage& page_;
};

SystemSettingsPage::SystemSettingsPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kSystemSettingsPage, services, sys::kSettingCount) {}

SystemSettingsPage::~SystemSettingsPage() = default;

// For example, with_zero, from 1 and to 3 give the entries 0, 1, 2, 3, with default_text selected.
// If default_text is not among them, the selection is -1.
void SystemSettingsPage::FillNumbers(const sys::SettingInfo& info) {
    ComboModel combo;
    if (info.with_zero) combo.items.push_back({u"0", {}});
    pages::FillRange(combo, info.from, info.to, 1, info.from);
    combo.selected = combo.FindText(info.default_text);
    SetCombo(info.control, std::move(combo));
}

void SystemSettingsPage::FillAutoOff() {
    // TakeFirmwareDate sets this flag in phase one, so the list follows the firmware of the last
    // read.
    const bool new_firmware = context().new_firmware.load();
    FillFromValues(ids::ctl::kAutoOffList, AutoOffTable(new_firmware),
                   AutoOffTable(new_firmware).size(), AutoOffDefault(new_firmware));
    // The four-digit limit matches the 1 to 4 digits that IsValidAutoOffTimer accepts.
    if (const ui::HWND timer = Item(ids::ctl::kAutoOffTimerEdit))
        ui::edit::SetLimitText(timer, kTimerDigits);
}

// Fills every list with its defaults before any reply arrives. The auto-off controls are filled
// only when the context already knows the printer has the timer.
void SystemSettingsPage::InitControls() {
    stand_ins_.clear();
    if (HasAutoOff(context().auto_power_off)) {
        FillAutoOff();
        SetText(ids::ctl::kAutoOffTimerEdit, sys::Info(sys::kOffModeTime).default_text, u"");
    }
    for (std::size_t i = 0; i < sys::kSettingCount; ++i) {
        const sys::SettingInfo& info = sys::Info(static_cast<sys::Setting>(i));
        if (info.editor == sys::Editor::kNumberList) FillNumbers(info);
        if (info.editor == sys::Editor::kValueList)
            FillFromValues(info.control, info.values, info.values.size(), info.default_id);
    }
    // An empty RAMDISKDEF gives the list used before the printer is read; ShowValues refills it
    // once RAMDISKDEF is known.
    const sys::RamDiskList ram = sys::RamDiskListFor(u"");
    FillFromValues(ids::ctl::kRamDiskList, values::kRamDisk, ram.entries, ram.default_id);
}

// A stored value that the list lacks (for example "7" on a 0 to 5 list) shows the default. The
// control is then marked so that Apply leaves that value alone.
void SystemSettingsPage::ShowNumber(sys::Setting setting) {
    const sys::SettingInfo& info = sys::Info(setting);
    const std::u16string& value = settings().values[setting];
    SelectByText(info.control, value, info.default_text);
    if (!value.empty() && ReadCombo(info.control).FindText(value) < 0)
        stand_ins_.insert(info.control);
}

void SystemSettingsPage::ClearSelection(int combo_id) {
    ComboModel combo = ReadCombo(combo_id);
    combo.selected = -1;
    SetCombo(combo_id, std::move(combo));
}

void SystemSettingsPage::ShowValues() {
    const sys::PrinterFacts facts = sys::FactsOf(context());
    const sys::Groups groups = sys::GroupsFor(facts, ram_disk_default_);
    const auto& v = settings().values;
    stand_ins_.clear();

    // An empty optional means the fact is unknown, so the group keeps its current state.
    if (groups.auto_off_shown) {
        EnableControls(sys::AutoOffGroup(), *groups.auto_off_shown);
        ShowControls(sys::AutoOffGroup(), *groups.auto_off_shown);
    }
    if (groups.duplex_shown) {
        EnableControls(sys::DuplexGroup(), *groups.duplex_shown);
        ShowControls(sys::DuplexGroup(), *groups.duplex_shown);
    }
    const sys::RamDiskList ram = sys::RamDiskListFor(ram_disk_default_);
    // The list is refilled before the selection step at the end of this method, so that step
    // chooses from the entries this printer offers.
    EnableControls(sys::RamDiskGroup(), groups.ram_disk_enabled);
    if (groups.ram_disk_enabled)
        FillFromValues(ids::ctl::kRamDiskList, values::kRamDisk, ram.entries, ram.default_id);
    // Skipped while the duplex group is hidden, so that it does not re-enable the banner-sheet
    // controls that the hidden group has just disabled.
    if (!groups.duplex_shown || *groups.duplex_shown)
        EnableControls(sys::Tray2Group(), groups.tray2_enabled);

    if (HasAutoOff(facts.auto_power_off)) {
        // The list follows the firmware the last read found: a page opened
        // before the printer was known to have the timer gets it now.
        FillAutoOff();
        const auto shown =
            sys::AutoOffShown(v[sys::kAutoOffSwitch], v[sys::kOffModeSwitch], facts.new_firmware);
        // With no matching entry, the list is left without a selection; Choice then returns "" and
        // nothing is sent for the pair.
        if (shown)
            SelectByValue(ids::ctl::kAutoOffList, *shown, AutoOffDefault(facts.new_firmware));
        else
            ClearSelection(ids::ctl::kAutoOffList);
        SetText(ids::ctl::kAutoOffTimerEdit, v[sys::kOffModeTime],
                sys::Info(sys::kOffModeTime).default_text);
    }

    for (std::size_t i = 0; i < sys::kSettingCount; ++i) {
        const auto setting = static_cast<sys::Setting>(i);
        const sys::SettingInfo& info = sys::Info(setting);
        switch (info.editor) {
            case sys::Editor::kNumberList:
                ShowNumber(setting);
                break;
            case sys::Editor::kValueList:
                SelectByValue(info.control, v[i], info.default_id);
                break;
            case sys::Editor::kCheck:
                SetCheckFromValue(info.control, v[i], info.default_checked);
                break;
            // These editors are not set here: the auto-off pair, its timer and the RAM disk pair
            // are shown outside the loop.
            case sys::Editor::kText:
            case sys::Editor::kCombined:
                break;
        }
    }
    SelectByValue(
        ids::ctl::kRamDiskList,
        sys::RamDiskShown(v[sys::kRamDiskSwitch], v[sys::kRamDiskSize], ram_disk_default_),
        ram.default_id);
}

vantrel::ReplyAnswer SystemSettingsPage::StoreReply(const ReplyList& list, Verification& verify) {
    sys::StoreReply(list, verify, settings(), context(), ram_disk_default_);
    // The reply is always accepted; any mismatch is recorded through `verify` by sys::StoreReply.
    return vantrel::ReplyAnswer::kAccepted;
}

void SystemSettingsPage::OnPhaseOneReply(const ReplyList& list) {
    sys::TakeFirmwareDate(list, context());
}

std::u16string SystemSettingsPage::AutoOffChoice() const {
    return WindowControls(*this).Choice(ids::ctl::kAutoOffList);
}

// The timer is checked only when its field exists, the printer has auto-off and the choice is not
// OFF; an empty choice is still checked. For example, "45" fails because it is under 60, while
// "90" passes.
bool SystemSettingsPage::ValidateInputs() {
    const ui::HWND timer = Item(ids::ctl::kAutoOffTimerEdit);
    if (!timer || !HasAutoOff(context().auto_power_off) || IsOff(AutoOffChoice())) return true;
    if (sys::IsValidAutoOffTimer(ui::GetWindowText(timer))) return true;
    ShowMessage(ids::str::kAutoOffTimerWrong, ids::str::kVantrelCaption, ui::MB_ICONWARNING);
    ui::SetFocus(timer);
    return false;
}

std::u16string SystemSettingsPage::BuildCommands(bool restart_now) {
    sys::ApplyCommands commands =
        sys::BuildCommands(WindowControls(*this), settings(), sys::FactsOf(context()), restart_now);
    // This only ever sets the advice; a later Apply that advises no restart does not clear it.
    if (commands.restart_advised) SetRestartAdvised(true);
    return std::move(commands.text);
}

void SystemSettingsPage::OnEdited(int control_id, int code) {
    if (code != ui::CBN_SELCHANGE) return;
    // Once the user picks an entry, its text is sent, even if that entry is the default that had
    // stood in.
    stand_ins_.erase(control_id);
    if (control_id != ids::ctl::kAutoOffList || !HasAutoOff(context().auto_power_off)) return;
    const std::u16string choice = AutoOffChoice();
    // With no selection, the timer group stays as it is; "OFF" disables the timer and its unit.
    if (!choice.empty()) EnableControls(sys::TimerGroup(), !IsOff(choice));
}

}  // namespace ov::pages
