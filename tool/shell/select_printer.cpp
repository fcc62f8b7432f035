/*
 * Runs a modal dialog listing the local print queues whose driver belongs to the filtered model.
 * Each row shows the queue's port address and is marked choosable when the printer can be served.
 * Dialog handles one run: WM_INITDIALOG fills the list through Initialise, OK, a double-click or
 * VLM_LIST_ACTIVATE go to Choose, and End records the code. SelectPrinterDialog::RunTemplate owns
 * the Dialog on its stack and tidies the result it leaves.
 */
#include "tool/shell/select_printer.h"

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/ports.h"
#include "tool/shell/dialog_resources.h"
#include "tool/shell/link_list.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Lives only for one RunTemplate call; the lambda passed to DialogBoxIndirectParam forwards every
// message to Proc.
class Dialog {
  public:
    Dialog(SelectPrinterServices& services, const UiLanguage& language, std::u16string_view filter)
        : services_(services), language_(language), filter_(filter), list_(language) {}

    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
        switch (msg) {
            case ui::WM_INITDIALOG:
                hwnd_ = hwnd;
                // While this is set, End records that the dialog closed before the user could see
                // it, which RunTemplate turns into shown() == false.
                initialising_ = true;
                {
                    const bool focus_default = Initialise();
                    initialising_ = false;
                    // A nonzero answer asks the dialog manager to focus the default control.
                    // Initialise answers false both when it failed and when it focused the list
                    // itself.
                    return focus_default ? 1 : 0;
                }
            case ui::WM_COMMAND:
                if (ui::LOWORD(wParam) == ui::IDOK) {
                    Choose();
                    return 1;
                }
                if (ui::LOWORD(wParam) == ui::IDCANCEL) {
                    // Choose stores the selected name before checking whether the row can be
                    // chosen, so Cancel clears it.
                    result_.printer.clear();
                    End(ui::IDCANCEL);
                    return 1;
                }
                return 0;
            case ui::WM_NOTIFY: {
                const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
                if (hdr &&
                    hdr->idFrom == static_cast<std::uint64_t>(ids::ctl::kSelectPrinterList) &&
                    hdr->code == ui::NM_DBLCLK)
                    Choose();
                return 0;
            }
            // The list was set up in Initialise to send this message when a row is activated.
            case vantrel::VLM_LIST_ACTIVATE:
                Choose();
                return 0;
            default:
                return 0;
        }
    }

    SelectPrinterResult& result() { return result_; }
    bool closed_in_init() const { return closed_in_init_; }
    bool ended() const { return ended_; }

  private:
    void End(int code) {
        ended_ = true;
        if (initialising_) closed_in_init_ = true;
        result_.code = code;
        // result_.code is set here too, but RunTemplate rechecks it against the code the dialog
        // box returns.
        ui::EndDialog(hwnd_, code);
    }

    void NoPrinters() {
        ui::MessageBox(hwnd_, language_.LoadString(ids::str::kNoSupportedPrinters),
                       language_.LoadString(ids::str::kVantrelCaption),
                       ui::MB_OK | ui::MB_ICONWARNING);
    }

    // Returns what WM_INITDIALOG answers: whether the dialog manager should
    // focus the first control.
    bool Initialise() {
        const ui::HWND list = ui::GetDlgItem(hwnd_, ids::ctl::kSelectPrinterList);
        // If the list control cannot be attached or set up, the dialog ends with Cancel without a
        // message.
        if (!list || !list_.Attach(list) || !list_.Configure(vantrel::VLM_LIST_ACTIVATE, 0)) {
            End(ui::IDCANCEL);
            return false;
        }
        ui::RECT client;
        ui::GetClientRect(list, &client);
        // The second column is narrowed by the scrollbar width so the two columns fit the list:
        // with a client width of 400 and a scrollbar of 17, they get 250 and 133.
        const int half = client.Width() / 2;
        if (ui::listview::InsertColumn(list, 0, language_.LoadString(ids::str::kPrinterNameHeading),
                                       half + 50) < 0 ||
            ui::listview::InsertColumn(list, 1, language_.LoadString(ids::str::kConnectedToHeading),
                                       half - ui::GetSystemMetrics(ui::SM_CXHSCROLL) - 50) < 0) {
            End(ui::IDCANCEL);
            return false;
        }

        auto queues = services_.spooler.EnumPrintersW(spool::kPrinterEnumLocal);
        if (!queues || queues->empty()) {
            NoPrinters();
            result_.printer.clear();
            End(ui::IDCANCEL);
            return false;
        }
        // A failed driver lookup ends the dialog silently, unlike the empty-spooler case above.
        const auto drivers = DriversOfModel(services_.registry, filter_);
        if (!drivers) {
            result_.printer.clear();
            End(ui::IDCANCEL);
            return false;
        }

        // Keeps the names in the list's order so SortedInsertIndex can place the next queue.
        std::vector<std::u16string> rows;
        std::u16string last_listed;
        for (const spool::PrinterInfo2& q : *queues) {
            if (std::find(drivers->begin(), drivers->end(), q.driver_name) == drivers->end())
                continue;
            const int at = SortedInsertIndex(rows, q.printer_name);
            const int row = ui::listview::InsertItem(list, at, q.printer_name, 0);
            if (row < 0) {
                End(ui::IDCANCEL);
                return false;
            }
            // Uses the index the list actually returned, so `rows` stays in step with the control.
            rows.insert(rows.begin() + row, q.printer_name);
            bool found = false;
            const std::u16string address =
                link::PortAddressText(services_.spooler, services_.resolver, q.port_name, &found);
            if (!ui::listview::SetItemText(list, row, 1, address)) {
                End(ui::IDCANCEL);
                return false;
            }
            const bool available =
                found && IsPrinterAvailable(services_.status_manager, q.printer_name,
                                            services_.refresh_wait_ms);
            // Item data 1 is the only mark Choose accepts.
            ui::listview::SetItemData(list, row, available ? 1 : 0);
            // Overwritten for each listed queue, so it ends up holding the last listed queue's
            // availability, which the single-queue case below relies on.
            result_.available = available;
            last_listed = q.printer_name;
        }

        if (rows.empty()) {
            NoPrinters();
            result_.printer.clear();
            End(ui::IDCANCEL);
            return false;
        }
        // With one queue the dialog closes with Cancel but keeps that queue's name and
        // availability in the result, and it warns when that printer cannot be served.
        if (rows.size() == 1) {
            result_.printer = last_listed;
            if (!result_.available) NoPrinters();
            End(ui::IDCANCEL);
            return false;
        }
        const ui::UINT both = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
        // Selects and focuses the first row by hand, which is why this path also returns false.
        ui::listview::SetItemState(list, 0, both, both);
        ui::SetFocus(list);
        return false;
    }

    void Choose() {
        const ui::HWND list = ui::GetDlgItem(hwnd_, ids::ctl::kSelectPrinterList);
        const int row = ui::listview::GetNextItem(list, -1, ui::LVNI_SELECTED);
        // Without a selected row nothing happens and the dialog stays open.
        if (row < 0) return;
        result_.printer = ui::listview::GetItemText(list, row, 0);
        // Rows that cannot be served leave the dialog open, though their name is already stored.
        if (ui::listview::GetItemData(list, row) != 1) return;
        result_.available = true;
        End(ui::IDOK);
    }

    SelectPrinterServices& services_;
    const UiLanguage& language_;
    std::u16string filter_;
    LinkListControl list_;
    ui::HWND hwnd_ = 0;
    SelectPrinterResult result_;
    bool initialising_ = false;
    bool closed_in_init_ = false;
    bool ended_ = false;
};

}  // namespace

// Equal names, ignoring case, go after the existing ones: with rows "Alpha", "beta", "Delta", the
// name "Beta" gets index 2.
int SortedInsertIndex(const std::vector<std::u16string>& rows, std::u16string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (text::CompareIgnoreCase(rows[i], name) > 0) return static_cast<int>(i);
    return static_cast<int>(rows.size());
}

SelectPrinterDialog::SelectPrinterDialog(SelectPrinterServices services, UiLanguage language)
    : services_(services), language_(std::move(language)) {}

SelectPrinterResult SelectPrinterDialog::Run(std::u16string_view filter, ui::HWND owner) {
    const auto tmpl = LoadDialogTemplate(language_, ids::dlg::kSelectPrinterDialog);
    // A missing template gives the default result: Cancel with no printer.
    if (!tmpl) return SelectPrinterResult{};
    return RunTemplate(*tmpl, filter, owner);
}

SelectPrinterResult SelectPrinterDialog::RunTemplate(const ui::DialogTemplate& tmpl,
                                                     std::u16string_view filter, ui::HWND owner) {
    // Reset so a failed run does not report an earlier dialog as shown.
    shown_ = false;
    Dialog dialog(services_, language_, filter);
    const ui::INT_PTR code =
        ui::DialogBoxIndirectParam(tmpl, DialogResourcesFor(language_), owner,
                                   [&dialog](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
                                       return dialog.Proc(h, m, w, l);
                                   });
    SelectPrinterResult result = dialog.result();
    if (code == -1 || !dialog.ended()) {
        // Not created, or ended from outside (the program is quitting): no
        // choice was made, whatever a click left behind.
        result = SelectPrinterResult{};
        result.code = code == -1 ? -1 : ui::IDCANCEL;
        return result;
    }
    // Any code other than IDOK is reported as Cancel.
    result.code = code == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
    // The dialog counts as shown only when it ended after its initialisation.
    shown_ = !dialog.closed_in_init();
    return result;
}

}  // namespace ov::shell
