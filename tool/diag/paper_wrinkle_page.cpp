// PaperWrinkleCheckPage: the three lists, the rear-side rule and the job.

#include "tool/diag/paper_wrinkle_page.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"

namespace ov::diag {

namespace ids = res::vantrel;

namespace {

// An empty string when nothing is selected; Start then sends no job.
std::u16string SelectedValue(const pages::ComboModel& list) {
    const pages::ComboItem* item = list.Selected();
    return item ? item->value : std::u16string();
}

}  // namespace

PaperWrinkleCheckPage::PaperWrinkleCheckPage(link::LinkServices services)
    : DiagnosisPage(ids::dlg::kPaperWrinkleCheckModePage, std::move(services)) {}

// Each list starts at its table's first entry. The rear-side box is then set to fit that first
// type.
void PaperWrinkleCheckPage::InitControls() {
    const pages::ValueTable sizes = WrinkleSizes();
    const pages::ValueTable types = WrinkleTypes();
    const pages::ValueTable modes = WrinkleColorModes();
    FillFromValues(ids::ctl::kWrinkleSizeList, sizes, sizes.size(),
                   static_cast<std::uint32_t>(sizes[0].string_id));
    FillFromValues(ids::ctl::kWrinkleTypeList, types, types.size(),
                   static_cast<std::uint32_t>(types[0].string_id));
    FillFromValues(ids::ctl::kWrinkleColorList, modes, modes.size(),
                   static_cast<std::uint32_t>(modes[0].string_id));
    ApplyRearSideRule();
}

// A selection of -1 (none) counts as not allowed. The box is unchecked before it is disabled, so
// the user cannot leave a checked box that Start would then act on.
void PaperWrinkleCheckPage::ApplyRearSideRule() {
    const int position = ReadCombo(ids::ctl::kWrinkleTypeList).selected;
    const bool allowed = position >= 0 && RearSideAllowed(static_cast<std::size_t>(position));
    const ui::HWND box = Item(ids::ctl::kWrinkleRearSide);
    if (!allowed) ui::CheckDlgButton(hwnd(), ids::ctl::kWrinkleRearSide, ui::BST_UNCHECKED);
    ui::EnableWindow(box, allowed);
}

void PaperWrinkleCheckPage::OnEdited(int control_id, int code) {
    // Runs on every type change, so the box always follows the current type.
    if (control_id == ids::ctl::kWrinkleTypeList && code == ui::CBN_SELCHANGE) ApplyRearSideRule();
    if (control_id == ids::ctl::kWrinkleStart && code == ui::BN_CLICKED) Start();
}

// Nothing is sent if any of the three values is empty. With the box checked, the type value is
// replaced by the rear-side value at the same list position: position 2 selected sends
// RearSideTypeValue(2), or the type's own value when it has no variant.
void PaperWrinkleCheckPage::Start() {
    const std::u16string size = SelectedValue(ReadCombo(ids::ctl::kWrinkleSizeList));
    const pages::ComboModel types = ReadCombo(ids::ctl::kWrinkleTypeList);
    std::u16string type = SelectedValue(types);
    const std::u16string mode = SelectedValue(ReadCombo(ids::ctl::kWrinkleColorList));
    if (size.empty() || type.empty() || mode.empty()) return;
    if (ui::IsDlgButtonChecked(hwnd(), ids::ctl::kWrinkleRearSide) == ui::BST_CHECKED)
        type = std::u16string(RearSideTypeValue(static_cast<std::size_t>(types.selected)));
    const std::vector<std::uint8_t> job = WrinkleJobBytes(mode, size, type);
    // The job is sent only with the idle readiness class.
    SendJob(job, link::ReadinessClass::kIdle, 0);
}

}  // namespace ov::diag
