// The notification area's icons: kept here, shown by the implementation.

#include "platform/ui/tray.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

namespace ov::ui {
namespace {

// Keeps this process's notification-area icons in one list, guarded by one mutex and never
// destroyed. Shell_NotifyIconW checks the request, prunes icons whose window is gone, and applies
// the add, change or removal keyed by (hWnd, uID). Only after releasing the lock does it tell the
// backend about each pruned or changed icon. GetTrayIcons prunes the same way before copying,
// while GetTrayIcon and ClickTrayIcon read without pruning. ClickTrayIcon posts the callback
// message from a copy taken under the lock.
struct TrayState {
    std::mutex mu;
    std::vector<TrayIconSnapshot> icons;  // in the order they were added
};

TrayState& T() {
    static TrayState* t = new TrayState();  // never destroyed: threads may run at exit
    return *t;
}

std::atomic<bool> g_none_for_testing{false};

bool HasArea() {
    // The testing switch is checked first, so the backend is not asked while it is set.
    return !g_none_for_testing.load() && GetBackend().HasNotificationArea();
}

// Drops the icons of windows that are gone (their owner never deleted them);
// returns their names so that the implementation can be told.
std::vector<std::pair<HWND, UINT>> DropOrphansLocked(TrayState& t) {
    std::vector<std::pair<HWND, UINT>> dropped;
    std::erase_if(t.icons, [&](const TrayIconSnapshot& i) {
        if (IsWindow(i.hwnd)) return false;
        dropped.emplace_back(i.hwnd, i.id);
        return true;
    });
    return dropped;
}

void Tell(const std::vector<std::pair<HWND, UINT>>& icons) {
    for (const auto& [hwnd, id] : icons)
        GetBackend().OnTrayIconChanged(hwnd, id);
}

void Apply(TrayIconSnapshot& icon, const NOTIFYICONDATAW& data) {
    if (data.uFlags & NIF_MESSAGE) icon.callback_message = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
    if (data.uFlags & NIF_TIP) {
        // The tip is cut at kTrayTipMax units. For example, a 130-unit tip whose 127th unit is a
        // high surrogate (0xD800 to 0xDBFF) keeps 126 units.
        icon.tip = data.szTip.substr(0, kTrayTipMax);
        // Never half a character at the cut.
        if (icon.tip.size() == kTrayTipMax && icon.tip.back() >= 0xD800 && icon.tip.back() < 0xDC00)
            icon.tip.pop_back();
    }
}

}  // namespace

bool Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW& data) {
    if (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE) return false;
    if (!HasArea()) return false;
    // Only a live window of this process receives the clicks.
    if (message != NIM_DELETE && (!IsWindow(data.hWnd) || GetWindowThreadId(data.hWnd) == 0))
        return false;
    auto& t = T();
    std::vector<std::pair<HWND, UINT>> changed;
    bool ok = false;
    {
        std::lock_guard lk(t.mu);
        changed = DropOrphansLocked(t);
        auto it = std::find_if(t.icons.begin(), t.icons.end(), [&](const TrayIconSnapshot& i) {
            return i.hwnd == data.hWnd && i.id == data.uID;
        });
        switch (message) {
            case NIM_ADD:
                if (it != t.icons.end()) break;
                // A new icon starts with no callback, icon or tip, and Apply fills only what
                // uFlags names. A NIM_ADD without NIF_MESSAGE therefore adds an icon that
                // ClickTrayIcon refuses.
                t.icons.push_back(TrayIconSnapshot{data.hWnd, data.uID, 0, nullptr, {}});
                Apply(t.icons.back(), data);
                ok = true;
                break;
            case NIM_MODIFY:
                if (it == t.icons.end()) break;
                Apply(*it, data);
                ok = true;
                break;
            case NIM_DELETE:
                if (it == t.icons.end()) break;
                t.icons.erase(it);
                ok = true;
                break;
        }
    }
    // The icon itself is reported after the pruned ones, also for NIM_DELETE. A failed call
    // reports only the pruned icons.
    if (ok) changed.emplace_back(data.hWnd, data.uID);
    Tell(changed);
    return ok;
}

std::vector<TrayIconSnapshot> GetTrayIcons() {
    auto& t = T();
    std::vector<std::pair<HWND, UINT>> dropped;
    std::vector<TrayIconSnapshot> icons;
    {
        std::lock_guard lk(t.mu);
        dropped = DropOrphansLocked(t);
        icons = t.icons;
    }
    Tell(dropped);
    return icons;
}

bool GetTrayIcon(HWND hwnd, UINT id, TrayIconSnapshot* out) {
    auto& t = T();
    std::lock_guard lk(t.mu);
    for (const TrayIconSnapshot& i : t.icons) {
        if (i.hwnd != hwnd || i.id != id) continue;
        // A matching icon whose window is gone reads as absent, but it stays in the list until the
        // next prune.
        if (!IsWindow(hwnd)) return false;
        if (out) *out = i;
        return true;
    }
    return false;
}

bool ClickTrayIcon(HWND hwnd, UINT id, UINT mouse_message) {
    if (mouse_message != WM_LBUTTONUP && mouse_message != WM_RBUTTONUP &&
        mouse_message != WM_LBUTTONDBLCLK)
        return false;
    TrayIconSnapshot icon;
    if (!GetTrayIcon(hwnd, id, &icon) || icon.callback_message == 0) return false;
    return PostMessage(hwnd, icon.callback_message, id, static_cast<LPARAM>(mouse_message));
}

void SetNoNotificationAreaForTesting(bool none) {
    g_none_for_testing.store(none);
}

}  // namespace ov::ui
