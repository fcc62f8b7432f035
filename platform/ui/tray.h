#pragma once
// The desktop's notification area ("system tray"): small icons that a program
// puts there for its windows, with a tooltip, and that report the user's
// clicks to their window as a message.
//
// An icon is named by its window and a number of the program's choosing
// (hWnd, uID). NIM_ADD puts it there, NIM_MODIFY changes what uFlags names,
// NIM_DELETE takes it away. A click arrives as the icon's callback message,
// posted to hWnd with wParam = uID and lParam = the mouse message
// (WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK), as the platform call does.
//
// Shell_NotifyIconW returns false when the desktop has no notification area
// (callers go on without an icon), for a window that is not a live window of
// this process, for NIM_ADD of an icon that is already there, and for
// NIM_MODIFY or NIM_DELETE of one that is not. Any thread may call it.
//
// The window system keeps the icons; the implementation (backend.h) shows
// them and reports clicks through ClickTrayIcon, which tests call as well.
// The headless implementation has a notification area that shows nothing.
// Icons of a window that was destroyed without NIM_DELETE are dropped the next
// time the icons are touched.

#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/types.h"

namespace ov::ui {

inline constexpr UINT WM_RBUTTONUP = 0x0205;

inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

// Longest tooltip in characters (longer ones are cut).
inline constexpr std::size_t kTrayTipMax = 127;

struct NOTIFYICONDATAW {
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;            // NIF_* naming the fields below that count
    UINT uCallbackMessage = 0;  // NIF_MESSAGE; 0 = no messages
    ImagePtr hIcon;             // NIF_ICON
    std::u16string szTip;       // NIF_TIP
};

// NIM_ADD, NIM_MODIFY or NIM_DELETE (see the introduction).
bool Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW& data);

// An icon as the window system keeps it.
struct TrayIconSnapshot {
    HWND hwnd = 0;
    UINT id = 0;
    UINT callback_message = 0;
    ImagePtr icon;
    std::u16string tip;
};
// The icons there now, in the order they were added.
std::vector<TrayIconSnapshot> GetTrayIcons();
// One icon; false when it is not there.
bool GetTrayIcon(HWND hwnd, UINT id, TrayIconSnapshot* out);

// The user clicked the icon: posts its callback message with `mouse_message`
// (WM_LBUTTONUP, WM_RBUTTONUP or WM_LBUTTONDBLCLK). False when the icon is not
// there, its window is gone, it has no callback message or `mouse_message` is
// none of those. Any thread.
bool ClickTrayIcon(HWND hwnd, UINT id, UINT mouse_message);

// Tests: act as if the desktop had no notification area (true), or ask the
// implementation again (false).
void SetNoNotificationAreaForTesting(bool none);

}  // namespace ov::ui
