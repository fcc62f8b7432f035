#pragma once
// PrinterContext: the Vantrel's record of the printer it serves. The main
// window owns it for its whole life and hands it to every page and to the
// printer link, which sit above this folder and share it without knowing each
// other.
//
// Threads. The first block of fields belongs to the user-interface thread: it
// changes them, and the exchange workers read them only while no change can
// happen (a worker reaches the user-interface thread through sent messages
// for everything it needs to change). The second block holds the few flags
// and numbers that the status threads and the exchange workers set or read
// while the user-interface thread runs; they are atomics.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "platform/sync/thread.h"
#include "platform/ui/types.h"
#include "tool/base/port_kind.h"

namespace ov::vantrel {

class StatusManager;

// The connection to the status manager that the main window opened.
struct StatusManagerConnection {
    const StatusManager* manager = nullptr;
    OVSRM_HANDLE handle = nullptr;
};

// Where the panel-lock check stands for this run.
enum class PanelLockState : int {
    kUnknown = -1,       // not checked since the last exchange
    kAbandoned = 0,      // the user cancelled the password dialog
    kAuthenticated = 1,  // the printer took the password; kept for the run
    kServiceBusy = 2,    // the Vigilor service was busy with the printer
    kFailed = 3,         // three wrong passwords
};

struct PrinterContext {
    // ---- Owned by the user-interface thread.

    // The served queue; replaced when the status manager reports a new name.
    std::u16string printer_name;
    // The port's address text; replaced when the port changes.
    std::u16string address;
    PortKind port_kind = PortKind::Usb;
    // What the printer reported about itself (Printer Information and the
    // two-phase reads): its service tag, its "IWAOPTIONS" body (option words
    // such as "DUPLEX", "TRAY2", "IPV6") and its "AUTOPOWEROFF=" value.
    std::u16string service_tag;
    std::u16string printer_options;
    std::u16string auto_power_off;
    // The main window's connection, recorded when it registers notifications.
    StatusManagerConnection status_manager;
    // The status refresh thread last started.
    sync::Thread refresh_thread;
    // "PrinterBinConfig", read on request.
    std::vector<std::uint8_t> tray_configuration;
    // Kept by the password flow for the run; never stored.
    std::u16string panel_lock_password;

    // A query failed or was cancelled: what the printer said about itself is
    // no longer known (the two-phase read then treats auto power-off as off).
    void ForgetPrinterFacts() {
        service_tag.clear();
        printer_options.clear();
        auto_power_off = u"OFF";
    }

    // ---- Shared with the status threads and the exchange workers.

    // String id of the status-line text last computed; 0 before.
    std::atomic<std::uint32_t> status_text_id{0};
    // State of the panel-lock check.
    std::atomic<PanelLockState> panel_lock_state{PanelLockState::kUnknown};
    // The main window once it has initialised; 0 again when the Vantrel shuts
    // down, which tells the printer link to stop notifying it.
    std::atomic<ui::HWND> owner_window{0};
    // Words 1 to 6 of the last "CurrentStatus" (index 0 = word 1); word 5 is
    // never copied and stays 0.
    std::array<std::atomic<std::uint32_t>, 6> status_copy{};
    // Set by the diagnosis pages while a test runs: blocks page and tab
    // changes and closing.
    std::atomic<bool> test_running{false};
    // The user confirmed leaving, or the printer was lost.
    std::atomic<bool> closing{false};
    // The printer's address changed; the printer link clears it once seen.
    std::atomic<bool> address_changed{false};
    // "FWStatus" read with the status.
    std::atomic<std::uint32_t> firmware_status{0};
    // A status refresh could not be requested because the service was polling.
    std::atomic<bool> monitor_busy{false};
    // Set when a second progress request arrives while one runs.
    std::atomic<bool> interrupted{false};
    // The progress window of a running exchange; told to end at shutdown.
    std::atomic<ui::HWND> progress_window{0};
    // The page list never shows "TCP/IP Settings".
    std::atomic<bool> tcpip_page_hidden{false};
    // The port-change handling treats the printer as reachable.
    std::atomic<bool> skip_reachability_check{false};
    // The firmware is of the newer generation (until the Printer Information
    // page has read its date, it counts as new).
    std::atomic<bool> new_firmware{true};
};

}  // namespace ov::vantrel
