// The Color Registration Adjustment page's window: its control table, the
// greying of the manual group, the Start buttons and its own Apply.

#include "tool/pages/color_registration_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;
namespace cr = color_registration;

constexpr ControlEntry kControls[] = {
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
    {ids::ctl::kAutoRegistrationLabel, ids::str::kAutoRegistrationAdjustment, true},
    {ids::ctl::kAutoRegistrationCheck, ids::str::kCheckOn, true},
    {ids::ctl::kManualRegistrationGroup, ids::str::kManualRegistrationAdjustments, false},
    {ids::ctl::kAutoCorrectLabel, ids::str::kAutoCorrect, false},
    {ids::ctl::kAutoCorrectButton, ids::str::kStart, false},
    {ids::ctl::kChartLabel, ids::str::kPrintColorRegiChart, false},
    {ids::ctl::kChartButton, ids::str::kChartStart, false},
    {ids::ctl::kProcessYellowLabel, ids::str::kProcessYellow, false},
    {ids::ctl::kProcessYellowList, kNoCaption, false},
    {ids::ctl::kProcessMagentaLabel, ids::str::kProcessMagenta, false},
    {ids::ctl::kProcessMagentaList, kNoCaption, false},
    {ids::ctl::kProcessCyanLabel, ids::str::kProcessCyan, false},
    {ids::ctl::kProcessCyanList, kNoCaption, false},
    {ids::ctl::kLeftYellowLabel, ids::str::kLeftYellow, false},
    {ids::ctl::kLeftYellowList, kNoCaption, false},
    {ids::ctl::kLeftMagentaLabel, ids::str::kLeftMagenta, false},
    {ids::ctl::kLeftMagentaList, kNoCaption, false},
    {ids::ctl::kLeftCyanLabel, ids::str::kLeftCyan, false},
    {ids::ctl::kLeftCyanList, kNoCaption, false},
    {ids::ctl::kRightYellowLabel, ids::str::kRightYellow, false},
    {ids::ctl::kRightYellowList, kNoCaption, false},
    {ids::ctl::kRightMagentaLabel, ids::str::kRightMagenta, false},
    {ids::ctl::kRightMagentaList, kNoCaption, false},
    {ids::ctl::kRightCyanLabel, ids::str::kRightCyan, false},
    {ids::ctl::kRightCyanList, kNoCaption, false},
    {ids::ctl::kRegistrationAdjustmentsLabel, ids::str::kRegistrationAdjustments, false},
};
static_assert(std::size(kControls) == 28);  // the page has one pair of apply buttons

// Enabled exactly while automatic registration is off.
constexpr ControlEntry kManualGroup[] = {
    {ids::ctl::kAutoCorrectLabel, kNoCaption, false},
    {ids::ctl::kChartLabel, kNoCaption, false},
    {ids::ctl::kProcessYellowLabel, kNoCaption, false},
    {ids::ctl::kProcessMagentaLabel, kNoCaption, false},
    {ids::ctl::kProcessCyanLabel, kNoCaption, false},
    {ids::ctl::kLeftYellowLabel, kNoCaption, false},
    {ids::ctl::kLeftMagentaLabel, kNoCaption, false},
    {ids::ctl::kLeftCyanLabel, kNoCaption, false},
    {ids::ctl::kRightYellowLabel, kNoCaption, false},
    {ids::ctl::kRightMagentaLabel, kNoCaption, false},
    {ids::ctl::kRightCyanLabel, kNoCaption, false},
    {ids::ctl::kRegistrationAdjustmentsLabel, kNoCaption, false},
    {ids::ctl::kAutoCorrectButton, kNoCaption, false},
    {ids::ctl::kChartButton, kNoCaption, false},
    {ids::ctl::kProcessYellowList, kNoCaption, false},
    {ids::ctl::kProcessMagentaList, kNoCaption, false},
    {ids::ctl::kProcessCyanList, kNoCaption, false},
    {ids::ctl::kLeftYellowList, kNoCaption, false},
    {ids::ctl::kLeftMagentaList, kNoCaption, false},
    {ids::ctl::kLeftCyanList, kNoCaption, false},
    {ids::ctl::kRightYellowList, kNoCaption, false},
    {ids::ctl::kRightMagentaList, kNoCaption, false},
    {ids::ctl::kRightCyanList, kNoCaption, false},
};
// The count is twelve labels, two Start buttons and nine lists. The group box and the check box
// are not included, so they stay enabled however the box is set.
static_assert(std::size(kManualGroup) == 23);

// The offset lists in the order of color_registration::Offset.
constexpr int kOffsetLists[] = {
    ids::ctl::kProcessYellowList, ids::ctl::kProcessMagentaList, ids::ctl::kProcessCyanList,
    ids::ctl::kLeftYellowList,    ids::ctl::kLeftMagentaList,    ids::ctl::kLeftCyanList,
    ids::ctl::kRightYellowList,   ids::ctl::kRightMagentaList,   ids::ctl::kRightCyanList,
};
// ReadOffsets fills values[i] from kOffsetLists[i], so swapping two entries here would send one
// list's value under another list's ADJ part.
static_assert(std::size(kOffsetLists) == cr::kOffsetCount);

// Index of IWAAUTOREG in settings(); StoreReply, AutoRegistrationLine and RunApply all use it.
constexpr std::size_t kAutoRegistration = 0;  // the page's one setting

// A linear search over the nine offset lists.
bool IsOffsetList(int control_id) {
    for (const int id : kOffsetLists)
        if (id == control_id) return true;
    return false;
}

}  // namespace

ColorRegistrationPage::ColorRegistrationPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kColorRegistrationPage, services, 1) {}

ControlTable ColorRegistrationPage::Controls() const {
    return kControls;
}

// Returns false when the page has no window, which sends RunApply down the manual path.
bool ColorRegistrationPage::Checked() const {
    return hwnd() &&
           ui::IsDlgButtonChecked(hwnd(), ids::ctl::kAutoRegistrationCheck) == ui::BST_CHECKED;
}

// All nine lists share the one 19-entry offset table from color_registration.
void ColorRegistrationPage::InitControls() {
    const ValueTable offsets = cr::Offsets();
    for (const int id : kOffsetLists)
        FillFromValues(id, offsets, offsets.size(), ids::str::kOffset0);
}

void ColorRegistrationPage::ShowValues() {
    // shown_checked_ records what the box showed after this read, so AutoRegistrationLine can tell
    // a click by the user from a printer value that showed as clear.
    SetCheckFromValue(ids::ctl::kAutoRegistrationCheck, settings().values[kAutoRegistration], true);
    shown_checked_ = Checked();
    // The group is greyed after the box is set, so it matches the value just shown.
    EnableManualGroup();
}

void ColorRegistrationPage::EnableManualGroup() {
    EnableControls(kManualGroup, !Checked());
}

vantrel::ReplyAnswer ColorRegistrationPage::StoreReply(const ReplyList& list,
                                                       Verification& verify) {
    // This flag is cleared before each manual exchange; a verify reply arriving means the command
    // lines reached the printer, and RunApply counts that as delivered.
    if (verify.IsVerifyPass()) read_back_ = true;
    for (const ReplyEntry& entry : list) {
        // Entries consumed as printer facts are skipped; of the rest, only the key of the first
        // query row (IWAAUTOREG) reaches verify.
        if (TakePrinterFacts(entry, context())) continue;
        if (text::EqualsIgnoreAsciiCase(entry.key, cr::Query()[0].Query()))
            verify.Take(settings().At(kAutoRegistration), entry.value);
    }
    // Every reply is accepted; a mismatch shows only in verify.Failed().
    return vantrel::ReplyAnswer::kAccepted;
}

std::u16string ColorRegistrationPage::AutoRegistrationLine() {
    SettingRef s = settings().At(kAutoRegistration);
    const bool checked = Checked();
    // A printer value other than ON or OFF shows as clear; left so, it is
    // not overwritten.
    if (KeepsUnknownCheckValue(s.stored, s.changed, checked, shown_checked_)) return {};
    // With the box cleared after showing ON, the check builder gives the OFF line and sets the
    // flag.
    return BuildFromCheck(checked, s, cr::kAutoRegistrationFormat);
}

std::u16string ColorRegistrationPage::BuildCommands(bool restart_now) {
    (void)restart_now;
    return AutoRegistrationLine();
}

cr::OffsetValues ColorRegistrationPage::ReadOffsets() const {
    cr::OffsetValues values;
    for (std::size_t i = 0; i < cr::kOffsetCount; ++i) {
        // The model holds the item: keep it alive while the value is taken.
        const ComboModel list = ReadCombo(kOffsetLists[i]);
        // A list without a selection leaves "", which BuildAdjustment treats as offset 0.
        if (const ComboItem* item = list.Selected()) values[i] = item->value;
    }
    return values;
}

void ColorRegistrationPage::ResetOffsets() {
    // Each list selects its "0x00" item.
    for (const int id : kOffsetLists)
        SelectByValue(id, cr::kNoOffset, ids::str::kOffset0);
}

void ColorRegistrationPage::RunApply(bool restart_now) {
    // Automatic registration on: IWAAUTOREG is all there is to send.
    if (Checked()) {
        // With the box checked the offsets are greyed and never sent.
        SettingsPage::RunApply(restart_now);
        return;
    }
    const std::u16string auto_line = AutoRegistrationLine();
    // The flag is read after AutoRegistrationLine because that builder may have just set it.
    const bool auto_pending = settings().changed[kAutoRegistration];
    const cr::ManualApply plan =
        cr::PlanManualApply(auto_line, auto_pending, ReadOffsets(), restart_now);
    // When nothing is due (no OFF line, nothing pending, every list at 0, no restart), the lists
    // are reset and Apply is disabled without an exchange.
    if (plan.needed) {
        read_back_ = false;
        // Example: the box was just cleared and process yellow is at +2. The command is the OFF
        // line plus "@PJL REGIADJUSTMENT DIRECTION=PROCESS ADJY=0x02 ADJM=0x00 ADJC=0x00\r\n",
        // with readiness kIdle because adjusts is true.
        const link::ExchangeResult r = Exchange(plan.Request(restart_now ? 1 : 0));
        // The page may be gone when the exchange returns; then nothing of it is touched.
        if (!Alive()) return;
        // Only an adjustment that never reached the printer stays in the
        // lists. Once the lines were delivered the printer has applied the
        // offsets, even when IWAAUTOREG is not confirmed afterwards (the
        // read-back differs, or never comes).
        const bool done = r == link::ExchangeResult::kDone;
        const bool delivered = read_back_ || CommandsDelivered();
        // The lists are kept only when the exchange neither finished nor delivered its lines.
        if (cr::AfterApply(done, delivered) == cr::ListsAfterApply::kKeep) return;
        ResetOffsets();
        // IWAAUTOREG not confirmed: it is still to be sent, Apply stays.
        if (!done) return;
    }
    // This is reached when no exchange was needed or after a kDone one; Apply is disabled only
    // here.
    ResetOffsets();
    SetApplyButtons(false);
}

void ColorRegistrationPage::OnEdited(int control_id, int code) {
    // Toggling the box greys or enables the group at once, without waiting for Apply.
    if (control_id == ids::ctl::kAutoRegistrationCheck && code == ui::BN_CLICKED) {
        EnableManualGroup();
        return;
    }
    if (IsOffsetList(control_id) && code == ui::CBN_SELCHANGE) {
        EnableManualGroup();
        return;
    }
    // Other notifications are ignored; only clicks on the two Start buttons are left to handle.
    if (code != ui::BN_CLICKED) return;
    // The engine reports a failure or a refusal itself.
    if (control_id == ids::ctl::kAutoCorrectButton)
        Exchange(cr::AutoCorrectRequest());
    else if (control_id == ids::ctl::kChartButton)
        Exchange(cr::ChartRequest());
}

}  // namespace ov::pages
