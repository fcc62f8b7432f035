#pragma once
// VantrelApp: the entry of the Vantrel. It decides which queue to serve (the
// "/P:" queue, or one chosen in the Select Printer dialog for the "/G:"
// model), keeps a second Vantrel for the same printer from starting (and
// hands its request to the running one), picks the language and help file,
// switches off bidirectional support on the queues sharing the printer's
// port, runs the main window modally and, when it ends (also on SIGTERM,
// SIGINT or SIGHUP), puts back what it changed.
//
// Everything outside the process goes through the platform interfaces; the
// services default to the process-wide ones, and tests hand in-memory ones.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/resolver.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/sync/atoms.h"
#include "platform/sys/library.h"
#include "platform/ui/dialog.h"
#include "tool/base/messages.h"
#include "tool/link/ports.h"
#include "tool/shell/availability.h"
#include "tool/shell/bidi.h"
#include "tool/shell/instance.h"
#include "tool/shell/status_manager_library.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

// Longest printer name served; a longer one is refused rather than cut,
// since a cut name would name another queue.
inline constexpr std::size_t kMaxPrinterNameChars = 259;
// wParam of VLM_KEY_ACTIVITY: the message the main window passes on.
inline constexpr ui::WPARAM kKeyActivityForward = vantrel::VLM_SHOW_FOCUSED;

// What the main window starts with.
struct StartValues {
    std::u16string printer_name;
    std::u16string address;
    vantrel::PortKind port_kind = vantrel::PortKind::Usb;
    int initial_tab = -1;   // only values above 0 have an effect
    int initial_page = -1;  // dialog id of a page; only values above 0 have an effect
};

// The platform services the Vantrel uses; null members mean the process's
// defaults.
struct VantrelServices {
    spool::Spooler* spooler = nullptr;
    reg::Registry* registry = nullptr;
    net::Resolver* resolver = nullptr;
    sys::LibraryLoader* loader = nullptr;
    sync::GlobalAtoms* atoms = nullptr;
    std::uint32_t refresh_wait_ms = kRefreshWaitMs;
    // Where the journal of switched-off siblings lives; empty: the runtime
    // folder when the spooler is the system's, no journal otherwise.
    std::filesystem::path bidi_journal_dir = {};
};

class VantrelApp {
  public:
    // Runs the main window modally from its template and returns when it has
    // ended.
    using MainWindowRunner = std::function<void(VantrelApp& app, const StartValues& start,
                                                const ui::DialogTemplate& tmpl)>;

    explicit VantrelApp(VantrelServices services = {});
    ~VantrelApp();
    VantrelApp(const VantrelApp&) = delete;
    VantrelApp& operator=(const VantrelApp&) = delete;

    // The whole run for one command line; returns the exit code (0).
    int Run(std::u16string_view command_line);

    // Replaces the main window (the default shows the start window).
    void SetMainWindowRunner(MainWindowRunner runner);

    // The single-instance check for `printer`: true when this process may
    // serve it (the instance mutex is held then). Otherwise the Vantrel that
    // serves it is brought to the front and false is returned.
    bool CheckSingleInstance(std::u16string_view printer);

    // The main window, for the key filter: set once it has initialised, 0
    // when it is destroyed.
    void SetMainWindow(ui::HWND hwnd) { main_window_.store(hwnd); }
    ui::HWND main_window() const { return main_window_.load(); }
    // The key filter: a key press for the main window or one of its
    // descendants posts VLM_KEY_ACTIVITY to it, the virtual key in lParam.
    // Never swallows the message.
    bool FilterMessage(const ui::MSG& msg);

    // Ends the run as the user would by closing the main window; callable
    // from any thread (the termination watcher).
    void RequestEnd();
    bool end_requested() const { return end_requested_.load(); }

    // State for the windows and tests.
    std::u16string model_key() const;
    void SetModelKey(std::u16string_view key);
    const std::u16string& command_line() const { return command_line_; }
    const std::u16string& served_printer() const { return served_printer_; }
    bool model_mode() const { return model_mode_; }
    const std::u16string& help_file_path() const { return help_file_path_; }
    const BidiSuspension& bidi() const { return bidi_; }
    bool instance_held() const { return instance_.held(); }
    // The language for a window opened now (follows the model key).
    UiLanguage Language() const { return UiLanguage(); }

    spool::Spooler& spooler() { return *spooler_; }
    reg::Registry& registry() { return *registry_; }
    net::Resolver& resolver() { return *resolver_; }
    sync::GlobalAtoms& atoms() { return *atoms_; }
    // The status manager, loaded and bound at the first use.
    const vantrel::StatusManager& status_manager();

  private:
    void ShowNoPrinters(const UiLanguage& language);
    void RunMainWindow(const StartValues& start, const UiLanguage& language);

    spool::Spooler* spooler_;
    reg::Registry* registry_;
    net::Resolver* resolver_;
    sync::GlobalAtoms* atoms_;
    std::uint32_t refresh_wait_ms_;
    StatusManagerLibrary library_;
    MainWindowRunner runner_;

    mutable std::mutex model_key_mutex_;
    std::u16string model_key_;
    std::u16string command_line_;
    std::u16string served_printer_;
    bool model_mode_ = false;
    std::u16string help_file_path_;
    InstanceLock instance_;
    BidiSuspension bidi_;
    std::filesystem::path bidi_journal_dir_;

    std::atomic<ui::HWND> main_window_{0};
    std::atomic<ui::ThreadId> ui_thread_{0};
    std::atomic<bool> end_requested_{false};
};

}  // namespace ov::shell
