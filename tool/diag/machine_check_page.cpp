// MachineCheckPage: the check list, Play of Sound, and the running check with
// its result.

#include "tool/diag/machine_check_page.h"

#include "platform/registry/registry.h"
#include "platform/sys/sound.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/diag/data_files.h"

namespace ov::diag {

namespace ids = res::vantrel;

MachineCheckPage::MachineCheckPage(link::LinkServices services)
    : DiagnosisPage(ids::dlg::kMachineCheckPage, std::move(services)) {}

MachineCheckPage::~MachineCheckPage() {
    // A page going away mid-check must not leave the tabs blocked.
    if (running_) context().test_running.store(false);
}

void MachineCheckPage::InitControls() {
    pages::ComboModel list;
    // Each item carries the check's text in the page's language and its command. The selection
    // starts at the first check.
    for (const MachineCheck& c : MachineChecks())
        list.items.push_back({strings().Text(c.text_id), std::u16string(c.command)});
    list.selected = 0;
    SetCombo(ids::ctl::kMachineCheckList, std::move(list));
    // A check still running from the page's last visit keeps Start off.
    if (running_) ui::EnableWindow(Item(ids::ctl::kMachineCheckStart), false);
}

// The combo's current text is matched back to the table through FindCheck. This gives nullptr when
// nothing is selected or the text matches no check.
const MachineCheck* MachineCheckPage::SelectedCheck() const {
    const pages::ComboModel list = ReadCombo(ids::ctl::kMachineCheckList);
    const pages::ComboItem* item = list.Selected();
    if (!item) return nullptr;
    return FindCheck(item->text, [this](std::uint32_t id) { return strings().Text(id); });
}

void MachineCheckPage::SetResult(std::u16string_view text) {
    ui::SetDlgItemText(hwnd(), ids::ctl::kMachineCheckResult, text);
}

std::u16string MachineCheckPage::Result() const {
    return ui::GetDlgItemText(hwnd(), ids::ctl::kMachineCheckResult);
}

void MachineCheckPage::Warn(std::uint32_t text_id) {
    ShowMessage(text_id, ids::str::kVantrelCaption, ui::MB_ICONWARNING);
}

// Only button clicks act; every other notification code is ignored.
void MachineCheckPage::OnEdited(int control_id, int code) {
    if (code != ui::BN_CLICKED) return;
    if (control_id == ids::ctl::kPlaySoundButton) PlaySound();
    if (control_id == ids::ctl::kMachineCheckStart) StartCheck();
}

// Focus moves to the button before anything else. A sound file that cannot be found under the
// model's WAVPATH shows the help-missing warning.
void MachineCheckPage::PlaySound() {
    ui::SetFocus(Item(ids::ctl::kPlaySoundButton));
    const MachineCheck* check = SelectedCheck();
    if (!check) return;
    const DataFileResult file =
        FindDataFile(reg::DefaultRegistry(), ModelKey(), kWavPathValue, check->sound);
    if (!file.path) {
        Warn(ids::str::kHelpMissing);
        return;
    }
    // Without a player program the sound is simply not heard: no message.
    (void)sys::DefaultSoundPlayer().PlaySoundW(
        *file.path, sys::kSndAsync | sys::kSndNoDefault | sys::kSndFilename);
}

// running_ refuses a second start while a check runs. Both running marks are set before the tray
// prompt, and both are undone if the user does not confirm.
void MachineCheckPage::StartCheck() {
    if (running_) return;
    const MachineCheck* check = SelectedCheck();
    if (!check) return;
    context().test_running.store(true);
    running_ = true;
    // The prompt appears only for the Feed Roll check. Any answer other than OK cancels the start.
    if (AsksToRemoveTray(*check) &&
        ShowMessage(ids::str::kRemoveTrayForFeedRoll, ids::str::kVantrelCaption,
                    ui::MB_ICONWARNING | ui::MB_OKCANCEL) != ui::IDOK) {
        running_ = false;
        context().test_running.store(false);
        return;
    }
    SetResult(strings().Text(ids::str::kChecking));
    ui::SetFocus(Item(ids::ctl::kMachineCheckResult));
    ui::EnableWindow(Item(ids::ctl::kMachineCheckStart), false);

    // The check's command goes out in direct mode with the machine-check readiness class.
    link::ExchangeRequest r;
    r.mode = link::ExchangeMode::kDirect;
    r.readiness_class = link::ReadinessClass::kMachineCheck;
    r.command = std::u16string(check->command);
    // Mode 4 reports its end as VLM_EXCHANGE_DONE; a request that was not
    // started at all ends here.
    if (Exchange(r) != link::ExchangeResult::kDone && Alive() && running_) {
        running_ = false;
        context().test_running.store(false);
        ui::EnableWindow(Item(ids::ctl::kMachineCheckStart), true);
        SetResult({});
    }
}

// When no check runs, replies go through the base table check.
bool MachineCheckPage::ReplyComplete(const pages::ReplyList& list, pages::QueryTable table) const {
    // The check's reports follow no table: StoreReply decides.
    if (running_) return true;
    return DiagnosisPage::ReplyComplete(list, table);
}

// Outside a running check, the base class stores the reply as usual.
vantrel::ReplyAnswer MachineCheckPage::StoreReply(const pages::ReplyList& list,
                                                  pages::Verification& verify) {
    if (!running_) return DiagnosisPage::StoreReply(list, verify);
    const CheckProgress p = ApplyCheckReply(list, Result(), strings().Text(ids::str::kChecking));
    // A device-information delivery is handed to the common step: it stays incomplete until the
    // DeviceInfoQuery table is satisfied, then the base class stores it.
    if (p.device_info) {
        if (!DiagnosisPage::ReplyComplete(list, DeviceInfoQuery()))
            return vantrel::ReplyAnswer::kIncomplete;
        return DiagnosisPage::StoreReply(list, verify);
    }
    // An empty delivery leaves the shown result untouched.
    if (p.answer == vantrel::ReplyAnswer::kNothingToDo) return p.answer;
    SetResult(p.result);
    // The newest report is the one the user waits for: keep the last line in
    // view as the result grows.
    const ui::HWND result = Item(ids::ctl::kMachineCheckResult);
    // EM_LINESCROLL scrolls down by as many lines as the edit holds, which brings the last line
    // into view.
    ui::SendMessage(result, ui::EM_LINESCROLL, 0, ui::SendMessage(result, ui::EM_GETLINECOUNT));
    return p.answer;
}

// Both running marks are cleared before the Alive() check, so the tabs are released even when the
// window is already gone.
void MachineCheckPage::OnExchangeDone(link::Outcome outcome) {
    running_ = false;
    context().test_running.store(false);
    if (!Alive()) return;
    ui::EnableWindow(Item(ids::ctl::kMachineCheckStart), true);
    // Warnings follow an order of precedence: failed authentication, then a busy panel or busy
    // outcome, then a failed send.
    const auto lock = context().panel_lock_state.load();
    if (lock == vantrel::PanelLockState::kFailed)
        Warn(ids::str::kAuthFailed);
    else if (lock == vantrel::PanelLockState::kServiceBusy ||
             outcome.kind() == link::Outcome::Kind::kBusy)
        Warn(ids::str::kSendBusy);
    else if (outcome.kind() == link::Outcome::Kind::kFailed)
        Warn(ids::str::kSendFailed);
    // The result is kept only when the outcome is done; otherwise it is cleared.
    if (!outcome.done()) SetResult({});
    // The panel lock state survives only when it is kAuthenticated; any other state returns to
    // kUnknown.
    if (lock != vantrel::PanelLockState::kAuthenticated)
        context().panel_lock_state.store(vantrel::PanelLockState::kUnknown);
}

// The running marks are cleared by the destructor and OnExchangeDone, not here.
void MachineCheckPage::OnWindowDestroyed() {}

}  // namespace ov::diag
