#pragma once
// The window the Vantrel shows for the served printer until its full main
// window takes over: dlg::kMainWindow run modally, of the class
// "OVVantrelWndClass", titled "<printer> - <address>". It closes with Esc or
// its close box, answers other Vantrels (VLM_QUERY_PRINTER,
// VLM_FORWARD_COMMAND_LINE) and registers itself with the key filter.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"
#include "tool/shell/command_line.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

// The main window's title: "%s - %s" with the printer name and its address.
std::u16string MainWindowTitle(std::u16string_view printer, std::u16string_view address);

class StartWindow {
  public:
    StartWindow(VantrelApp& app, StartValues start);

    // Runs the window modally; returns the EndDialog result (-1 when it
    // could not be created).
    ui::INT_PTR Run(const ui::DialogTemplate& tmpl, const UiLanguage& language);

    ui::HWND hwnd() const { return hwnd_; }
    const StartValues& start() const { return start_; }
    // The last request another Vantrel forwarded.
    const std::optional<ForwardedStart>& forwarded() const { return forwarded_; }

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

    VantrelApp& app_;
    StartValues start_;
    const UiLanguage* language_ = nullptr;
    ui::HWND hwnd_ = 0;
    std::optional<ForwardedStart> forwarded_;
};

}  // namespace ov::shell
