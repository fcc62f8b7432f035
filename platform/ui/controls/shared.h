#pragma once
// What the built-in controls share: reading and changing a control's state
// under the window system's lock, the procedure of each kind that the
// control procedure hands messages to, and the user actions input.cpp runs.
// Not part of the public interface.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/internal.h"

namespace ov::ui::detail {

// Whether a window is of one of `kinds` (any kind when empty).
bool OfKind(const Window& w, std::initializer_list<ControlKind> kinds);

// What `f` makes of the control when it is of one of `kinds`, `fallback`
// when it is of another kind or gone.
template <class R, class F>
R Read(HWND hwnd, std::initializer_list<ControlKind> kinds, R fallback, F&& f) {
    return ReadWindow(hwnd, fallback,
                      [&](Window& w) { return OfKind(w, kinds) ? f(w) : fallback; });
}

// Runs `f` on the control when it is of one of `kinds`; when `f` says it
// changed something, the implementation hears of `changes`.
template <class F>
bool Mutate(HWND hwnd, std::initializer_list<ControlKind> kinds, std::uint32_t changes, F&& f) {
    const bool ok = Read(hwnd, kinds, false, f);
    if (ok) Changed(hwnd, changes);
    return ok;
}

// The metrics of the control's font (row heights, tab headers, edit lines).
FontMetrics MetricsOf(HWND hwnd);

// `v` in decimal, zero-padded to `width` digits.
std::u16string DecimalText(int v, int width);

// The procedure of each kind of control: the result of a message the kind
// handles, nothing for one that DefWindowProc handles. `kind` and `style` are
// the control's as the message arrived.
struct ControlMessage {
    HWND hwnd = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ControlKind kind = ControlKind::Window;
    DWORD style = 0;
};
using ControlResult = std::optional<LRESULT>;
ControlResult StaticProc(const ControlMessage& m);
ControlResult ButtonProc(const ControlMessage& m);
ControlResult EditProc(const ControlMessage& m);
ControlResult ComboProc(const ControlMessage& m);
ControlResult ListViewProc(const ControlMessage& m);
ControlResult TabProc(const ControlMessage& m);
ControlResult DateTimeProc(const ControlMessage& m);
ControlResult IpAddressProc(const ControlMessage& m);
// What a press of the mouse button does to most controls: it gives them the
// focus.
ControlResult TakeFocus(const ControlMessage& m);
// WM_SETFOCUS / WM_KILLFOCUS told to the parent as a WM_COMMAND code.
ControlResult NotifyFocus(const ControlMessage& m, WORD set_code, WORD kill_code);

// User actions (input.cpp): what a click or a typed value does, with the
// notifications the parent gets.
bool UserSelectTab(HWND hwnd, int index);
bool UserSelectCombo(HWND hwnd, int index);
// Width of each tab header in pixels (they sit side by side from x = 2).
std::vector<int> UserTabWidths(HWND hwnd);
bool ValidSystemTime(const SYSTEMTIME& st);
// Sets one field of an address as typed (-1: blank), clamped to the field's
// range; true when the value changed.
bool UserSetIpField(HWND hwnd, int field, int value);

}  // namespace ov::ui::detail
