#pragma once
// PrinterContext: the Vantrel's record of the printer it serves. The main
// window owns it for its whole life and hands it to every page and to the
// printer link.
//
// Threads. The texts and buffers are changed on the user-interface thread
// only, while no exchange worker runs (the workers read them). The flags and
// numbers that the status threads and the exchange workers set or read while
// the user-interface thread runs are atomics.
//
// Header only, so the printer link can use it without linking the shell.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"
#include "platform/sync/thread.h"
#include "platform/ui/types.h"
#include "tool/link/ports.h"

namespace ov::link {
class StatusManager;
}

namespace ov::shell {

// Index of each text in PrinterContext::device_texts.
inline constexpr std::size_t kPrinterOptionsText = 0;
inline constexpr std::size_t kAutoPowerOffText = 3;

// The connection to the status manager that the main window opened.
struct StatusManagerConnection {
    const link::StatusManager* manager = nullptr;
    OVSRM_HANDLE handle = nullptr;
};

struct PrinterContext {
    // The served queue; replaced when the status manager reports a new name.
    std::u16string printer_name;
    // The port's address text; replaced when the port changes.
    std::u16string address;
    link::PortKind port_kind = link::PortKind::Usb;
    // String id (7736 to 7763) of the status-line text last computed; 0 before.
    std::atomic<int> status_text_id{0};
    // As reported by the device (Printer Information page).
    std::u16string service_tag;
    // PrinterOptions, two identification texts, AutoPowerOff.
    std::array<std::u16string, 4> device_texts;
    // State of the panel-lock check; -1 until checked.
    std::atomic<int> panel_lock_state{-1};
    // The main window's connection, recorded when it registers notifications.
    StatusManagerConnection status_manager;
    // The main window once it has initialised; 0 again when the Vantrel shuts
    // down, which tells the printer link to stop notifying it.
    std::atomic<ui::HWND> owner_window{0};
    // The status refresh thread last started.
    sync::Thread refresh_thread;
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
    std::atomic<std::uint32_t> interrupt_flag{0};
    // "PrinterBinConfig", read on request.
    std::vector<std::uint8_t> tray_configuration;
    // The progress window of a running exchange; told to end at shutdown.
    std::atomic<ui::HWND> progress_window{0};
    // The page list never shows "TCP/IP Settings".
    std::atomic<bool> tcpip_page_hidden{false};
    // Kept by the password flow for the run; never stored.
    std::u16string panel_lock_password;
    // The port-change handling treats the printer as reachable.
    std::atomic<bool> skip_reachability_check{false};
    // 1: the firmware is of the newer generation.
    std::atomic<int> new_firmware{1};
};

}  // namespace ov::shell
