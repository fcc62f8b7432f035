// ValuePage: lists and check boxes filled from the printer's DINQUIRE
// answers, and the change-driven lines of their Apply.

#include "tool/pages/value_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"

namespace ov::pages {

namespace {

// A reply entry's key must equal this whole line, with its closing "\r\n", for the entry to be
// taken as this query's answer; only ASCII letter case is ignored.
constexpr std::u16string_view kDeviceQuery = u"@PJL INFO IWADEVICE\r\n";
constexpr std::u16string_view kOptionsQuery = u"@PJL INFO IWAOPTIONS\r\n";

bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

}  // namespace

// The service tag is cut out of the IWADEVICE answer by its "SERVICETAG=" field, while the
// IWAOPTIONS answer is kept whole; true tells StoreReply the entry is used up.
bool TakePrinterFacts(const ReplyEntry& entry, vantrel::PrinterContext& context) {
    if (Same(entry.key, kDeviceQuery)) {
        context.service_tag = ExtractField(entry.value, u"SERVICETAG=");
        return true;
    }
    if (Same(entry.key, kOptionsQuery)) {
        context.printer_options = entry.value;
        return true;
    }
    return false;
}

bool KeepsUnknownCheckValue(std::u16string_view stored, bool pending, bool checked,
                            bool shown_checked) {
    // For example, a stored "AUTO" that is not pending, shown clear and still clear gives true, so
    // nothing is sent; once the user checks the box, checked differs from shown_checked and "ON"
    // is sent.
    const bool known = stored.empty() || Same(stored, u"ON") || Same(stored, u"OFF");
    return !known && !pending && checked == shown_checked;
}

ValuePage::ValuePage(const ValuePageTables& tables, link::LinkServices services)
    : SettingsPage(tables.dialog_id, services, tables.settings.size()), tables_(tables) {}

void ValuePage::InitControls() {
    for (const PageSetting& s : tables_.settings)
        if (s.editor == ValueEditor::kList)
            FillFromValues(s.control, s.values, s.values.size(), s.default_id);
}

void ValuePage::ShowValues() {
    // Rebuilt on each display so its size follows the settings; until the first display it is
    // empty, and KeepsUnknownValue then answers false for every box.
    shown_checked_.assign(tables_.settings.size(), false);
    for (std::size_t i = 0; i < tables_.settings.size(); ++i) {
        const PageSetting& s = tables_.settings[i];
        const std::u16string& value = settings().values[i];
        if (s.editor == ValueEditor::kList) {
            SelectByValue(s.control, value, s.default_id);
        } else {
            // The state is read back from the control rather than assumed, so a value shown clear
            // (anything but "ON") is recorded as unchecked.
            SetCheckFromValue(s.control, value, false);
            shown_checked_[i] = ui::IsDlgButtonChecked(hwnd(), s.control) == ui::BST_CHECKED;
        }
    }
}

vantrel::ReplyAnswer ValuePage::StoreReply(const ReplyList& list, Verification& verify) {
    for (const ReplyEntry& entry : list) {
        // Printer facts are consumed first and never matched against the page's settings.
        if (TakePrinterFacts(entry, context())) continue;
        for (std::size_t i = 0; i < tables_.settings.size(); ++i) {
            if (Same(entry.key, tables_.settings[i].query)) {
                // Only the first setting with this query takes the value; a later setting with the
                // same query gets nothing.
                verify.Take(settings().At(i), entry.value);
                break;
            }
        }
    }
    // The reply is accepted whether or not any entry matched a setting.
    return vantrel::ReplyAnswer::kAccepted;
}

bool ValuePage::KeepsUnknownValue(std::size_t i) const {
    const bool checked =
        ui::IsDlgButtonChecked(hwnd(), tables_.settings[i].control) == ui::BST_CHECKED;
    // Compares against stored() values and their changed flags, so a value still awaiting
    // confirmation is sent again even when its box is as shown.
    return i < shown_checked_.size() &&
           KeepsUnknownCheckValue(stored().values[i], stored().changed[i], checked,
                                  shown_checked_[i]);
}

std::u16string ValuePage::BuildCommands(bool restart_now) {
    (void)restart_now;
    std::u16string commands;
    for (std::size_t i = 0; i < tables_.settings.size(); ++i) {
        const PageSetting& s = tables_.settings[i];
        // A setting whose control is absent from the dialog sends nothing.
        if (!Item(s.control)) continue;
        if (s.editor == ValueEditor::kList)
            commands += BuildFromCombo(ReadCombo(s.control), settings().At(i), s.format);
        else if (KeepsUnknownValue(i))
            continue;
        else
            commands += BuildFromCheck(ui::IsDlgButtonChecked(hwnd(), s.control) == ui::BST_CHECKED,
                                       settings().At(i), s.format);
    }
    return commands;
}

}  // namespace ov::pages
