#pragma once
// StatusWindowContext: everything one status window knows, created by
// InitializeStatusWindowEx, owned by the main window and released exactly
// once, after the main window's last message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sys/exit_watch.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/picture.h"
#include "statuswnd/popup_rules.h"
#include "statuswnd/status_manager.h"
#include "statuswnd/status_state.h"
#include "statuswnd/window/srm_binding.h"

namespace ov::sw {

// Pixel sizes of the logo strip and the printer picture.
inline constexpr int kLogoWidth = 900;
inline constexpr int kLogoHeight = 46;
inline constexpr int kPictureWidth = 225;
inline constexpr int kPictureHeight = 160;

// The pages under the base dialog: the four panels of the status tab, the
// consumables tab and the button bar below both.
enum class StatusPage { kStatus, kMessage, kOrdering, kRecovery, kConsumables, kButtonBar };
inline constexpr std::size_t kStatusPageCount = 6;

// The slot of `page` in StatusWindowContext::pages.
constexpr std::size_t PageSlot(StatusPage page) {
    return static_cast<std::size_t>(page);
}

// The template of each page, in the order of StatusPage.
inline constexpr std::array<int, kStatusPageCount> kPageTemplates = {
    res::statuswnd::dlg::kStatusPage,      res::statuswnd::dlg::kMessagePage,
    res::statuswnd::dlg::kOrderingPage,    res::statuswnd::dlg::kRecoveryPage,
    res::statuswnd::dlg::kConsumablesPage, res::statuswnd::dlg::kButtonBar};

struct StatusWindowContext {
    StatusWindowContext();
    ~StatusWindowContext();
    StatusWindowContext(const StatusWindowContext&) = delete;
    StatusWindowContext& operator=(const StatusWindowContext&) = delete;

    // Printer and user.
    std::u16string printer_name;  // at most 259 characters
    std::string driver_name;      // ANSI; empty when it could not be read
    std::u16string user_name;
    std::uint16_t lang_id = 1033;
    // Suffix of the window class names (the driver name).
    std::u16string class_suffix;

    // The status manager, the printer status record and what derives from it.
    // `state` exists once the manager was opened.
    std::unique_ptr<SrmBinding> srm;
    SystemNamedMutex polling_mutex;
    std::unique_ptr<SrmEntryManager> manager;
    std::unique_ptr<StatusState> state;

    // Flags of the pop-up rules and the panels.
    std::uint32_t user_closed = 0;  // bit 0 own jobs, bit 1 other users' jobs
    bool display_request = false;   // shown on request
    PopUpSettings popup_settings;   // 0 and 0 until the first evaluation that reloads them
    bool show_minimized = false;
    int layout_state = 0;
    bool consumable_low = false;
    bool colour_out = false;

    // The toner alert: the alert levels last computed (one byte per
    // cartridge, 0xFF unknown) and the reordering program (nothing: none
    // usable is configured, and ordering does nothing).
    std::uint32_t alert_levels = 0xFFFFFFFFu;
    std::optional<std::u16string> reorder_program;

    // The help and the user's guide as last found (empty: not known).
    std::u16string help_path;
    std::u16string guide_path;
    // The desktop's opener of the help or guide last opened, watched for a
    // late failure (no browser), and what it was opening. The watch goes with
    // the window: nothing is told once the window is being destroyed.
    std::unique_ptr<sys::ExitWatch> opener_watch;
    std::u16string opener_document;

    // The status index and CurrentStatus words the status-change step last
    // acted on. Other steps recompute the index too (the connection state on
    // PrinterExtStatus, which the service announces before CurrentStatus), so
    // the step compares with what it acted on, not with the index it finds.
    int acted_index = 0;
    std::array<std::uint32_t, 6> acted_words{};

    // The printer picture: the printer's configuration, and the values it is
    // drawn from as last read; the picture is composed from these when it
    // paints.
    PictureConfig picture_config;
    PictureInputs picture_inputs;

    // Windows.
    ui::HWND main = 0;
    ui::HWND base = 0;
    ui::HWND tab = 0;
    std::array<ui::HWND, kStatusPageCount> pages{};
    ui::HWND alert = 0;
    ui::HWND logo = 0;
    ui::HWND picture = 0;
    std::array<ui::HWND, 2> links{};
    ui::HWND guide_warning = 0;  // the "User's Guide is not installed" dialog while open
    ui::HWND focus_memory = 0;

    // Placement. The position is remembered only once the saved one was read.
    ui::POINT position{-1, -1};
    ui::POINT previous_position{-1, -1};
    int width = 0;
    int height = 0;
    bool position_loaded = false;
    bool was_minimized = false;

    ui::AccelTable accelerators;
    // Icons by resource id and pixel size, and the logo strip's bitmap.
    std::map<std::pair<int, int>, ui::ImagePtr> icons;
    ui::ImagePtr logo_bitmap;
    // Picture and bar bitmaps by id, loaded when first drawn (null: missing).
    std::map<int, ui::ImagePtr> bitmaps;

    ui::HWND page(StatusPage p) const { return pages[PageSlot(p)]; }
};

}  // namespace ov::sw
