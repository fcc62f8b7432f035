#pragma once
// vigilor-host: what a Vigilor host does with the Printer Status Window
// library. It loads libovsw27z.so by name, makes one status window per queue
// of a supported printer model (a queue whose driver has a key under HKLM
// "SOFTWARE\Orvo\Vigilor\Printers"), runs their message loop and shows a
// window when asked: by "--show QUEUE", by a second vigilor-host (which hands
// the request to the running one through the window system and ends), or from
// its list of watched printers, or from its icon in the desktop's
// notification area. SIGINT and SIGTERM end it; it ends and destroys the
// status windows before it goes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/sys/library.h"
#include "platform/ui/window.h"
#include "statuswnd/ovsw_api.h"

namespace ov::vigilor {

// Exit codes (the host itself ends with 0, or 1 when it cannot start; the
// others are those of a second invocation).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;       // the library, a window or the running host failed
inline constexpr int kExitUsage = 2;        // bad command line
inline constexpr int kExitNoSuchQueue = 3;  // no watched printer has that name
inline constexpr int kExitNotShown = 4;     // the window could not be shown now

// The list window of a running host; found by its class from other processes.
inline constexpr std::u16string_view kHostWindowClass = u"VigilorHostWndClass";
// To the list window: wParam the atom of a queue name. Answers 1 when the
// window is shown, 2 when it could not be shown, 0 for a queue not watched.
inline constexpr ui::UINT kShowRequest = ui::WM_USER + 0x301;
// To the list window: bring it to the front. Answers 1.
inline constexpr ui::UINT kActivateRequest = ui::WM_USER + 0x302;
// The callback message of the host's icon in the notification area (to the
// list window, wParam the icon's number, lParam the mouse message).
inline constexpr ui::UINT kTrayMessage = ui::WM_USER + 0x303;
inline constexpr ui::UINT kTrayIconId = 1;
// Posted to the loop's thread (no window) to end the host.
inline constexpr ui::UINT kStopRequest = ui::WM_APP + 1;

// String `id` of the library's table in `lang` (empty when missing).
std::u16string Text(std::uint16_t lang, std::uint32_t id);
// "vigilor-host: " and string `id` with `arg` for its %s, on standard error.
void PrintError(std::uint16_t lang, std::uint32_t id, std::u16string_view arg);

struct CommandLine {
    bool valid = true;
    std::optional<std::u16string> show;  // --show QUEUE
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

struct WatchedQueue {
    std::u16string name;
    std::u16string model;  // "PrinterModel" of the model key, else the driver name
};
// Queues of supported models, in the spooler's order. Queues whose name the
// ANSI code page cannot hold are left out: the library takes ANSI names.
std::vector<WatchedQueue> FindWatchedQueues(spool::Spooler& spooler, reg::Registry& registry);

// The exports of the status window library the host calls.
struct Library {
    sys::ModuleHandle module;
    PFN_InitializeStatusWindowEx initialize = nullptr;
    PFN_DisplayStatusWindow display = nullptr;
    PFN_CloseStatusWindow close = nullptr;
    PFN_DestroyStatusWindow destroy = nullptr;
};

// The running host, on the thread that runs its loop: the list window, one
// status window per watched queue and the icon in the notification area.
class Host {
  public:
    Host(const Library& lib, std::uint16_t lang) : lib_(lib), lang_(lang) {}
    ~Host() { End(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Makes the list window, a status window per queue (one whose
    // initialization fails is destroyed again and left out), and the icon
    // when the desktop has a notification area; shows the list and then the
    // window of `cmd.show`. False when the list window cannot be made.
    bool Start(const std::vector<WatchedQueue>& queues, const CommandLine& cmd);
    // Runs the loop until the list window is closed or kStopRequest arrives.
    void RunLoop();
    // Closes and destroys each status window (which saves its position),
    // removes the icon and the list window. Again: nothing.
    void End();

    ui::HWND list_window() const { return list_window_; }
    bool has_tray_icon() const { return tray_icon_; }

  private:
    struct StatusWindow {
        WatchedQueue queue;
        ui::HWND main = 0;
        const ui::AccelTable* accelerators = nullptr;
    };

    ui::LRESULT Handle(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    bool CreateListWindow();
    void CreateStatusWindows(const std::vector<WatchedQueue>& queues);
    void AddTrayIcon();
    // 1 shown, 2 not shown, 0 no such window.
    int Show(std::u16string_view queue);
    void ShowSelected();
    void ShowList();
    void OnTrayClick(ui::LPARAM mouse_message);
    // The next tab of the window shown for pictures; the tour ends back on
    // the first tab.
    void NextTab();

    const Library& lib_;
    const std::uint16_t lang_;
    ui::HWND list_window_ = 0;
    ui::HWND list_ = 0;
    bool class_registered_ = false;
    bool tray_icon_ = false;
    std::vector<StatusWindow> windows_;
    ui::HWND tour_window_ = 0;
    int tour_step_ = 0;
};

}  // namespace ov::vigilor
