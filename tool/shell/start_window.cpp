/*
 * Runs the starting main window as a modal dialog. On initialisation it sets the application icon
 * and a "printer - address" title and registers itself as the application's main window. It
 * answers printer queries with the start printer's name and keeps the last command line forwarded
 * to it that parsed. It ends on Cancel and unregisters itself when destroyed.
 */
#include "tool/shell/start_window.h"

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/shell/dialog_resources.h"

namespace ov::shell {

namespace ids = res::vantrel;

// Example: printer "Office" on port "USB001" gives "Office - USB001".
std::u16string MainWindowTitle(std::u16string_view printer, std::u16string_view address) {
    return text::Format(u"%s - %s", {printer, address});
}

StartWindow::StartWindow(VantrelApp& app, StartValues start)
    : app_(app), start_(std::move(start)) {}

ui::INT_PTR StartWindow::Run(const ui::DialogTemplate& tmpl, const UiLanguage& language) {
    // Only a pointer is kept, so `language` must outlive this call; Proc uses it when the dialog
    // initialises.
    language_ = &language;
    return ui::DialogBoxIndirectParam(
        tmpl, DialogResourcesFor(language), 0,
        [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) { return Proc(h, m, w, l); });
}

ui::INT_PTR StartWindow::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM) {
    switch (msg) {
        case ui::WM_INITDIALOG:
            hwnd_ = hwnd;
            if (auto icon = LoadImage(*language_, ids::img::kAppIcon, ui::Image::Kind::Icon))
                ui::SetWindowIcon(hwnd, ui::ICON_BIG, std::move(icon));
            ui::SetWindowText(hwnd, MainWindowTitle(start_.printer_name, start_.address));
            app_.SetMainWindow(hwnd);
            return 1;
        case ui::WM_COMMAND:
            if (ui::LOWORD(wParam) == ui::IDCANCEL) {
                ui::EndDialog(hwnd, ui::IDCANCEL);
                return 1;
            }
            return 0;
        case vantrel::VLM_QUERY_PRINTER:
            return AnswerQueryPrinter(app_.atoms(), wParam, start_.printer_name);
        case vantrel::VLM_FORWARD_COMMAND_LINE:
            if (auto f = ParseForwardedCommandLine(ReadForwardedLine(app_.atoms(), wParam)))
                forwarded_ = f;
            return 0;
        case vantrel::VLM_KEY_ACTIVITY:
            return 0;  // no pages to pass it on to yet
        case ui::WM_DESTROY:
            // Clears the registration only if it still points at this window, so a main window
            // registered later stays registered.
            if (app_.main_window() == hwnd) app_.SetMainWindow(0);
            return 0;
        default:
            return 0;
    }
}

}  // namespace ov::shell
