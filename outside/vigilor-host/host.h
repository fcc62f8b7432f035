#pragma once
// vigilor-host: what a Vigilor host does with the Printer Status Window
// library. It loads libovsw27z.so by name, makes one status window per queue
// of a supported printer model (a queue whose driver has a key under HKLM
// "SOFTWARE\Orvo\Vigilor\Printers"), runs their message loop and shows a
// window when asked: by "--show QUEUE", by a second vigilor-host (which hands
// the request to the running one through the window system and ends), or from
// its list of watched printers. SIGINT and SIGTERM end it; it ends and
// destroys the status windows before it goes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/window.h"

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

}  // namespace ov::vigilor
