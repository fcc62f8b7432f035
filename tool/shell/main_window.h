#pragma once
// MainWindow: the Vantrel's top-level window (dlg::kMainWindow). It owns the
// PrinterContext, the page objects and the PageHost under its three tabs;
// refuses tab changes (a click or another Vantrel's request) while a test
// runs or the current page holds unsaved changes; answers other Vantrels
// (VLM_QUERY_PRINTER, VLM_FORWARD_COMMAND_LINE), passes the key filter's
// reports on to the shown page (Page Up, Page Down, Home and End scroll it)
// and closes only through its closing rule.
//
// It keeps its own connection to the status manager for the printer, with
// the notifications of "CurrentStatus", "PrinterName" and "PortEx", and
// answers them: a new status text, a renamed queue (the single-instance
// check again), a new port (a new address, the "Network Settings" row
// following the port kind, or shutdown when the printer cannot be reached
// any more). It answers the printer link's requests for a status refresh and
// for the tray configuration, and opens the help.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/resolver.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/sys/exit_watch.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "tool/base/printer_context.h"
#include "tool/base/status_manager.h"
#include "tool/link/exchange_types.h"
#include "tool/link/platform_spooler.h"
#include "tool/shell/availability.h"
#include "tool/shell/page_host.h"
#include "tool/shell/status_line.h"
#include "tool/shell/status_line_watch.h"
#include "tool/shell/status_refresh.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

inline constexpr int kHelpIconSize = 16;

// The values MainWindow registers for, in the order of their messages
// VLM_STATUS_CHANGED, VLM_PRINTER_NAME_CHANGED and VLM_PORT_CHANGED.
inline constexpr std::u16string_view kNotifiedValues = u"CurrentStatus;PrinterName;PortEx";
// After a port change the printer gets this long before it is checked.
inline constexpr std::uint32_t kPortSettleMs = 1000;
// At shutdown, the longest wait for a running exchange to let go.
inline constexpr std::uint32_t kExchangeReleaseWaitMs = 5000;
// Largest tray configuration taken from the status manager.
inline constexpr std::uint32_t kMaxTrayConfigurationBytes = 1u << 20;

// Window size rules for a screen of `dpi` logical pixels per inch and a work
// area `work_height` pixels high: the fixed width and the height limits.
struct WindowSizeRules {
    int width = 0;
    int min_height = 0;
    int max_height = 0;
};
WindowSizeRules MainWindowSize(int dpi, int work_height);

// Turns the printer link's services into the page objects' factory.
using PageFactoryMaker = std::function<PageFactory(const link::LinkServices&)>;

// What the main window works with. Null members fall back to the
// application's services (or, without one, the process's defaults); a null
// status manager without an application means no connection.
struct MainWindowServices {
    // Answers other Vantrels, the key filter, the single-instance check on a
    // renamed queue, the help path and the panel key's model.
    VantrelApp* app = nullptr;
    const vantrel::StatusManager* status_manager = nullptr;
    spool::Spooler* spooler = nullptr;
    net::Resolver* resolver = nullptr;
    reg::Registry* registry = nullptr;
    sys::Shell* shell = nullptr;
    // Starts the programs that pages open; none: the system's.
    sys::ProcessLauncher* launcher = nullptr;
    // The help file; empty: the application's, else the installed help.
    std::u16string help_file;
    std::u16string polling_mutex = std::u16string(kPollingMutexName);
    std::uint32_t refresh_wait_ms = kRefreshWaitMs;
};

class MainWindow {
  public:
    MainWindow(StartValues start, UiLanguage language, MainWindowServices services = {},
               const PageFactoryMaker& pages = {});
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Runs the window modally; returns the EndDialog result (-1 when it
    // could not be created).
    ui::INT_PTR Run(const ui::DialogTemplate& tmpl);

    ui::HWND hwnd() const { return hwnd_; }
    vantrel::PrinterContext& context() { return context_; }
    PageHost& host() { return *host_; }
    // What the pages' exchanges work with.
    const link::LinkServices& link_services() const { return link_services_; }
    // The help file that Help and F1 open.
    const std::filesystem::path& help_file() const { return help_file_; }
    bool notifications_registered() const { return notification_ != 0; }

    // Where the status computation reads its values (default: the window's
    // status-manager connection and the spooler).
    void SetStatusReader(std::unique_ptr<StatusValueReader> reader) { reader_ = std::move(reader); }
    // VLM_STATUS_CHANGED: recomputes the status text, stores it and tells
    // PageHost. Runs on the user-interface thread and on the status watch.
    void OnStatusChanged();

    // The closing rule: true when the window ended.
    bool RequestClose();
    // Another Vantrel's request: once the current page may be left (the
    // guards of a tab click), selects tab `tab` (when it exists) and shows
    // its pages from `page`. False when refused; nothing changed then.
    bool ApplyForwardedStart(int tab, int page);

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    bool OnInit(ui::HWND hwnd);
    bool Connect();
    // Why Connect failed, on standard error in the user's language.
    void TellWhyNotConnected(std::uint32_t text_id, std::u16string_view arg) const;
    void RegisterNotifications();
    void KillNotifications();
    void StartStatusWatch();
    ui::INT_PTR OnTabNotify(const ui::NMHDR& hdr);
    // Whether the shown tab and page may be left: not while a test runs
    // (which is said), nor when the leave question is answered Cancel.
    bool MayLeaveTab();
    // VLM_KEY_ACTIVITY: passes `message` on to the current page, or a scroll
    // of the page for a scrolling key that the focused control leaves alone.
    void OnKeyActivity(ui::UINT message, ui::LPARAM key);
    void OnRequestRefresh();
    void OnPrinterNameChanged();
    void OnPortChanged();
    void OnBinConfigChanged();
    void OnCheckPrinter();
    void OnPrinterLost();
    bool PrinterReachable();
    void OpenHelp();
    void PlaceInitially();
    void Layout(int width, int height);
    void DrawStrip(const ui::DRAWITEMSTRUCT& item);
    void OnDestroy();
    void End();
    // Reads a value through the window's connection into at most `capacity`
    // bytes; nothing without a connection or when the read fails.
    std::optional<std::vector<std::uint8_t>> ReadValue(std::u16string_view name,
                                                       std::uint32_t capacity);
    bool connected() const { return srm_ && srm_->IsBound() && handle_; }
    std::u16string ServedName() const;

    StartValues start_;
    UiLanguage language_;
    MainWindowServices services_;
    spool::Spooler& spooler_;
    net::Resolver& resolver_;
    sys::Shell& shell_;
    const vantrel::StatusManager* srm_ = nullptr;
    OVSRM_HANDLE handle_ = nullptr;
    std::uint32_t notification_ = 0;
    std::filesystem::path help_file_;
    link::PlatformSpooler link_spooler_;
    link::LinkServices link_services_;
    vantrel::PrinterContext context_;
    std::unique_ptr<PageHost> host_;
    std::unique_ptr<StatusValueReader> reader_;
    std::unique_ptr<StatusWatch> watch_;
    StatusRefresh refresh_;
    // The served queue's name for the status threads (the context's name
    // belongs to the user-interface thread).
    mutable std::mutex name_mutex_;
    std::u16string served_name_;
    std::atomic<ui::HWND> host_window_{0};
    ui::HWND hwnd_ = 0;
    ui::HWND tabs_ = 0;
    ui::ImagePtr banner_, strip_left_, strip_right_, help_icon_;
    int banner_height_ = 0;
    int strip_height_ = 0;
    ui::RECT help_link_{};
    // The program started to open the help, watched for "no browser".
    std::unique_ptr<sys::ExitWatch> help_watch_;
};

// Runs MainWindow for VantrelApp::SetMainWindowRunner, with the page
// objects that `pages` makes (an empty page for each when it is empty).
void RunMainWindow(VantrelApp& app, const StartValues& start, const ui::DialogTemplate& tmpl,
                   const PageFactoryMaker& pages = {});

// A runner for VantrelApp::SetMainWindowRunner that shows the main window
// with the page objects of `pages`.
VantrelApp::MainWindowRunner MainWindowRunner(PageFactoryMaker pages);

}  // namespace ov::shell
