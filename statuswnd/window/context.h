#pragma once
// StatusWindowContext: everything one status window knows, created by
// InitializeStatusWindowEx, owned by the main window and released exactly
// once, after the main window's last message.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "statuswnd/status_manager.h"
#include "statuswnd/status_state.h"
#include "statuswnd/window/srm_binding.h"

namespace ov::sw {

// Dialog and control ids.
inline constexpr int kBaseDialog = 151;
inline constexpr int kStatusPage = 153;
inline constexpr int kMessagePage = 154;
inline constexpr int kOrderingPage = 155;
inline constexpr int kRecoveryPage = 156;
inline constexpr int kConsumablesPage = 157;
inline constexpr int kButtonBar = 158;
inline constexpr int kTonerAlertDialog = 351;
inline constexpr int kTabControl = 159;
inline constexpr int kStatusText = 201;
inline constexpr int kJobLine = 202;

// Commands of the main window.
inline constexpr int kCmdClose = 8;
inline constexpr int kCmdOrderOnline = 135;
inline constexpr int kCmdShowMeHow = 212;
inline constexpr int kCmdUsersGuide = 213;
inline constexpr int kCmdRefresh = 301;
inline constexpr int kCmdHelp = 302;
inline constexpr int kCmdViewQueue = 303;

// Icons and bitmaps.
inline constexpr int kWindowIcon = 20001;
inline constexpr int kLogoBitmap = 10011;

// Strings.
inline constexpr std::uint32_t kStrWindowTitle = 1001;  // "Printer Status for %s"
inline constexpr std::uint32_t kStrStatusTab = 1002;
inline constexpr std::uint32_t kStrConsumablesTab = 1003;

// Pixel sizes of the logo strip and the printer picture.
inline constexpr int kLogoWidth = 900;
inline constexpr int kLogoHeight = 46;
inline constexpr int kPictureWidth = 225;
inline constexpr int kPictureHeight = 160;

// Pages in the order of kPageIds.
enum PageIndex : int { kPage153 = 0, kPage154, kPage155, kPage156, kPage157, kPage158 };
inline constexpr std::array<int, 6> kPageIds = {kStatusPage,   kMessagePage,     kOrderingPage,
                                                kRecoveryPage, kConsumablesPage, kButtonBar};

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
    bool show_minimized = false;
    int layout_state = 0;
    bool consumable_low = false;
    bool colour_out = false;

    // Windows.
    ui::HWND main = 0;
    ui::HWND base = 0;
    ui::HWND tab = 0;
    std::array<ui::HWND, 6> pages{};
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

    ui::HWND page(PageIndex i) const { return pages[static_cast<std::size_t>(i)]; }
};

}  // namespace ov::sw
