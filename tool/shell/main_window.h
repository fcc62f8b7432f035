#pragma once
// MainWindow: the Vantrel's top-level window (template 101). It owns the
// PrinterContext and the PageHost under its three tabs, refuses tab changes
// while a test runs or the current page holds unsaved changes, answers other
// Vantrels (VLM_QUERY_PRINTER, VLM_FORWARD_COMMAND_LINE) and closes only
// through its closing rule.

#include <memory>

#include "platform/ui/dialog.h"
#include "tool/shell/page_host.h"
#include "tool/shell/printer_context.h"
#include "tool/shell/status_line.h"
#include "tool/shell/status_line_watch.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

inline constexpr int kTabControlId = 1103;
inline constexpr int kHelpLinkId = 1102;
inline constexpr std::uint32_t kCloseDuringTestText = 7798;
inline constexpr std::uint32_t kExitQuestionText = 7800;

class MainWindow {
  public:
    // `app` may be null (tests): then no other Vantrel is answered and the
    // key filter is not told about the window.
    MainWindow(StartValues start, UiLanguage language, PageFactory factory = MakeEmptyPage,
               VantrelApp* app = nullptr);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Runs the window modally; returns the EndDialog result (-1 when it
    // could not be created).
    ui::INT_PTR Run(const ui::DialogTemplate& tmpl);

    ui::HWND hwnd() const { return hwnd_; }
    PrinterContext& context() { return context_; }
    PageHost& host() { return *host_; }

    // Where the status computation reads its values (default: the window's
    // status-manager connection and the application's spooler).
    void SetStatusReader(std::unique_ptr<StatusValueReader> reader) { reader_ = std::move(reader); }
    // VLM_STATUS_CHANGED: recomputes the status text, stores it and tells
    // PageHost.
    void OnStatusChanged();

    // The closing rule: true when the window ended.
    bool RequestClose();
    // Selects tab `tab` (when it exists) and shows its pages from `page`.
    void ApplyForwardedStart(int tab, int page);

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    bool OnInit(ui::HWND hwnd);
    ui::INT_PTR OnTabNotify(const ui::NMHDR& hdr);
    void End();

    StartValues start_;
    UiLanguage language_;
    VantrelApp* app_;
    PrinterContext context_;
    std::unique_ptr<PageHost> host_;
    std::unique_ptr<StatusValueReader> reader_;
    std::unique_ptr<StatusWatch> watch_;
    ui::HWND hwnd_ = 0;
    ui::HWND tabs_ = 0;
};

// Runs MainWindow for VantrelApp::SetMainWindowRunner.
void RunMainWindow(VantrelApp& app, const StartValues& start, const ui::DialogTemplate& tmpl);

}  // namespace ov::shell
