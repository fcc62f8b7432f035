// The Tray Settings page's window: its lists, what it shows after a read,
// the refused size and type pairs and the reading of its controls for an
// Apply.

#include "tool/pages/tray_settings_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/tray_values.h"

namespace ov::pages {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

// What Apply reads from the page's window.
class TraySettingsPage::WindowControls final : public tray::ApplyControls {
  public:
    // Keeps a reference to the page, so it must not outlive it; ValidateInputs and BuildCommands
    // each build one as a temporary for a single call.
    explicit WindowControls(const TraySettingsPage& page) : page_(page) {}

    // Returns the printer value stored with the selected entry; a list with no selection gives
    // nothing, not its default.
    std::optional<std::u16string> Choice(int control) const override {
        const ComboModel combo = page_.ReadCombo(control);
        const ComboItem* item = combo.Selected();
        if (!item) return std::nullopt;
        return item->value;
    }
    std::u16string ShownText(int control) const override {
        const ComboModel combo = page_.ReadCombo(control);
        const ComboItem* item = combo.Selected();
        return item ? item->text : std::u16string();
    }
    // Compares the list's current text with the one ShowDimension recorded: kTray1HeightList
    // against shown_height_, and any other control against shown_width_. An empty or unchanged
    // text gives nothing, so BuildCommands leaves the printer's exact value alone. If the list
    // showed "11.7" after the read and now shows "12.0", "12.0" is returned.
    std::optional<std::u16string> EditedDimension(int control) const override {
        const std::u16string text = ShownText(control);
        const std::u16string& shown =
            control == ctl::kTray1HeightList ? page_.shown_height_ : page_.shown_width_;
        if (text.empty() || text == shown) return std::nullopt;
        return text;
    }
    // A missing control gives nothing, which differs from an unchecked box; only BST_CHECKED reads
    // as true.
    std::optional<bool> Checked(int control) const override {
        if (!page_.Item(control)) return std::nullopt;
        return ui::IsDlgButtonChecked(page_.hwnd(), control) == ui::BST_CHECKED;
    }

  private:
    const TraySettingsPage& page_;
};

TraySettingsPage::TraySettingsPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kTraySettingsPage, services, tray::kSettingCount) {}

TraySettingsPage::~TraySettingsPage() = default;

// Replaces both custom-size lists with a unit's entries, which carry no printer value, and
// preselects each list's default text, such as "297" and "210" for millimetres.
void TraySettingsPage::FillCustomSizeLists(const values::LengthUnitLists& lists) {
    const auto fill = [&](int list_id, const values::CustomSizeList& list) {
        ComboModel combo;
        for (auto& t : values::CustomSizeTexts(list))
            combo.items.push_back({std::move(t), {}});
        combo.selected = combo.FindText(list.default_text);
        SetCombo(list_id, std::move(combo));
    };
    fill(ctl::kTray1HeightList, lists.height);
    fill(ctl::kTray1WidthList, lists.width);
}

// The millimetre lists go in first because no length unit has been read yet; ShowValues refills
// them for the printer's unit.
void TraySettingsPage::InitControls() {
    FillCustomSizeLists(values::kMillimeterLists);
    FillFromValues(ctl::kTray1TypeList, values::kTray1Media, std::size(values::kTray1Media),
                   values::kDefaultMedia);
    FillFromValues(ctl::kTray1SizeList, values::kTray1Size, std::size(values::kTray1Size),
                   values::kDefaultSize);
    FillFromValues(ctl::kTray2TypeList, values::kTray2Media, std::size(values::kTray2Media),
                   values::kDefaultMedia);
    FillFromValues(ctl::kTray2SizeList, values::kTray2Size, std::size(values::kTray2Size),
                   values::kDefaultSize);
}

// The selection is read back instead of keeping the computed text, so `shown` holds whatever entry
// SelectByText ended on and an untouched list compares equal in EditedDimension.
void TraySettingsPage::ShowDimension(int list_id, std::u16string_view printer_value,
                                     const values::CustomSizeList& list, int conversion_mode,
                                     std::u16string& shown) {
    SelectByText(list_id, tray::ShownDimension(printer_value, list, conversion_mode),
                 list.default_text);
    const ComboModel combo = ReadCombo(list_id);
    const ComboItem* item = combo.Selected();
    shown = item ? item->text : std::u16string();
}

// Order matters: the custom-size lists are refilled for the stored unit before the dimensions are
// selected in them, and the size list is set before ApplyCustomSizeRule reads it.
void TraySettingsPage::ShowValues() {
    const auto& v = settings().values;
    const values::LengthUnitLists& lists = values::ListsForUnit(v[tray::kLengthUnit]);
    FillCustomSizeLists(lists);
    const std::u16string unit = language().LoadString(lists.label_id);
    SetText(ctl::kTray1HeightUnit, unit, u"");
    SetText(ctl::kTray1WidthUnit, unit, u"");

    EnableControls(tray::Tray2Group(), tray::HasTray2(context().printer_options));

    SelectByValue(ctl::kTray1TypeList, v[tray::kTray1Media], values::kDefaultMedia);
    // Size and direction select one entry together: "MONARCH" with "LEF" selects "MONARCH_LEF",
    // while "MONARCH" with "SEF" selects "MONARCH".
    SelectByValue(ctl::kTray1SizeList,
                  values::Tray1SizeListValue(v[tray::kTray1Size], v[tray::kTray1Direction]),
                  values::kDefaultSize);
    ShowDimension(ctl::kTray1HeightList, v[tray::kTray1Height], lists.height, lists.conversion_mode,
                  shown_height_);
    ShowDimension(ctl::kTray1WidthList, v[tray::kTray1Width], lists.width, lists.conversion_mode,
                  shown_width_);
    SetCheckFromValue(ctl::kTray1PopupCheck, v[tray::kTray1Popup], true);
    SelectByValue(ctl::kTray2TypeList, v[tray::kTray2Media], values::kDefaultMedia);
    SelectByValue(ctl::kTray2SizeList, v[tray::kTray2Size], values::kDefaultSize);
    SetCheckFromValue(ctl::kTray2PopupCheck, v[tray::kTray2Popup], true);
    ApplyCustomSizeRule();
}

// With no selection, CustomSizeEnabled returns nothing and the group keeps its state; a selected
// "UNIVERSAL" enables it, and any other non-empty value disables it.
void TraySettingsPage::ApplyCustomSizeRule() {
    const ComboModel sizes = ReadCombo(ctl::kTray1SizeList);
    const ComboItem* item = sizes.Selected();
    const auto enabled = tray::CustomSizeEnabled(
        item ? std::u16string_view(item->value) : std::u16string_view(), item != nullptr);
    if (enabled) EnableControls(tray::CustomSizeGroup(), *enabled);
}

// The reply is always reported as accepted; what it holds is judged inside tray::StoreReply
// through `verify`.
vantrel::ReplyAnswer TraySettingsPage::StoreReply(const ReplyList& list, Verification& verify) {
    tray::StoreReply(list, verify, settings(), context());
    return vantrel::ReplyAnswer::kAccepted;
}

// A refused pair stops Apply: the tray's message gets the size and type texts for its two %s and
// is shown as a warning, then the focus moves to that tray's size list before false is returned.
bool TraySettingsPage::ValidateInputs() {
    const auto refusal =
        tray::CheckPairs(WindowControls(*this), context().printer_options, strings());
    if (!refusal) return true;
    const std::u16string message =
        text::Format(language().LoadString(refusal->tray2 ? ids::str::kTray2PairRefused
                                                          : ids::str::kTray1PairRefused),
                     {refusal->size_text, refusal->type_text});
    ui::MessageBox(hwnd(), message, language().LoadString(ids::str::kVantrelCaption),
                   ui::MB_ICONWARNING | ui::MB_OK);
    if (const ui::HWND list = Item(refusal->focus_control)) ui::SetFocus(list);
    return false;
}

std::u16string TraySettingsPage::BuildCommands(bool restart_now) {
    (void)restart_now;
    return tray::BuildCommands(WindowControls(*this), settings(), context().printer_options);
}

// Any edit reruns the rule, so picking or leaving Custom Size switches the custom-size group at
// once.
void TraySettingsPage::OnEdited(int control_id, int code) {
    (void)control_id;
    (void)code;
    ApplyCustomSizeRule();
}

}  // namespace ov::pages
