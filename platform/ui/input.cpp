// User actions, as the implementation reports them and tests perform them.

#include "platform/ui/input.h"

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace input {

using namespace detail;

namespace {

// A window a user can reach: of this thread, visible and enabled together
// with every ancestor.
bool Reachable(HWND hwnd) {
    // Checks the window's thread and state, then walks up through parents while WS_CHILD is set.
    // It stops at the first window without WS_CHILD, whose owner is not examined. If the parent
    // lookup gives null, the walk ends and the window counts as reachable.
    if (!hwnd || !IsLocalHandle(hwnd)) return false;
    const ThreadId me = GetCurrentThreadId();
    return ReadWindow(hwnd, false, [&](Window& w) {
        if (w.thread != me || w.destroying) return false;
        for (Window* p = &w; p;) {
            if (!(p->style & WS_VISIBLE) || (p->style & WS_DISABLED)) return false;
            if (!(p->style & WS_CHILD)) break;
            p = FindLocked(p->parent);
        }
        return true;
    });
}

// Statics without SS_NOTIFY and group boxes let the mouse through.
bool Transparent(HWND hwnd) {
    // Used by Deepest to skip such windows in hit testing and by PressControl to pass a press to
    // the parent.
    ControlKind k = GetControlKind(hwnd);
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    if (k == ControlKind::GroupBox) return true;
    if (k == ControlKind::Static || k == ControlKind::Icon || k == ControlKind::Bitmap)
        return !(style & SS_NOTIFY);
    return false;
}

// The deepest child under a client point of `hwnd`, and the point in its
// client coordinates.
HWND Deepest(HWND hwnd, POINT* p) {
    // Descends one level at a time, taking the first visible, non-transparent child in GetChildren
    // order whose rect holds the point. The point is shifted by the difference of the two client
    // origins in screen coordinates: a child origin at (110, 220) under a parent origin at (100,
    // 200) turns (15, 30) into (5, 10). Disabled children are not skipped, so Press then fails
    // instead of reaching the parent.
    HWND cur = hwnd;
    for (;;) {
        HWND next = 0;
        for (HWND c : GetChildren(cur)) {
            DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
            if (!(style & WS_VISIBLE) || Transparent(c)) continue;
            RECT r;
            if (!WithWindow(c, [&](Window& w) { r = w.rect; })) continue;
            if (r.Contains(*p)) {
                POINT origin{0, 0};
                ClientToScreen(c, &origin);
                POINT parent_origin{0, 0};
                ClientToScreen(cur, &parent_origin);
                p->x -= origin.x - parent_origin.x;
                p->y -= origin.y - parent_origin.y;
                next = c;
                break;
            }
        }
        if (!next) return cur;
        cur = next;
    }
}

// Activates the top window above `hwnd` only when it is not already the active one.
void ActivateFor(HWND hwnd) {
    HWND root = GetAncestorRoot(hwnd);
    if (root && GetActiveWindow() != root) SetActiveWindow(root);
}

// For example a 50x14 client area gives (25, 7).
POINT Center(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return POINT{rc.Width() / 2, rc.Height() / 2};
}

// After each message the target is checked again, because a handler may destroy it, such as a
// button that ends its dialog. A double click sends down, up, double-click, up, with wParam 1
// (MK_LBUTTON) while the button is held. Returns true once the first message was sent.
bool Press(HWND hwnd, POINT p, bool twice) {
    HWND target = Deepest(hwnd, &p);
    if (!Reachable(target)) return false;
    ActivateFor(target);
    LPARAM at = MAKEPOINTLPARAM(p.x, p.y);
    SendMessage(target, WM_LBUTTONDOWN, 1, at);
    if (!IsWindow(target)) return true;
    SendMessage(target, WM_LBUTTONUP, 0, at);
    if (twice && IsWindow(target)) {
        SendMessage(target, WM_LBUTTONDBLCLK, 1, at);
        if (IsWindow(target)) SendMessage(target, WM_LBUTTONUP, 0, at);
    }
    return true;
}

// A transparent control would be skipped by Deepest, so its centre is mapped into the parent and
// pressed there. The press lands on whatever else the parent has at that point.
bool PressControl(HWND control, bool twice) {
    if (!Reachable(control)) return false;
    POINT p = Center(control);
    if (Transparent(control)) {
        HWND parent = GetParent(control);
        MapWindowPoints(control, parent, &p, 1);
        return Press(parent, p, twice);
    }
    return Press(control, p, twice);
}

// Scrolls the row into view before asking for its rect. x is 4 pixels in from the left edge but
// stays inside the row (width 3 gives offset 2); y is the vertical middle.
bool RowPoint(HWND list, int row, POINT* p) {
    if (GetControlKind(list) != ControlKind::ListView || !Reachable(list)) return false;
    listview::EnsureVisible(list, row);
    RECT r;
    if (!listview::GetItemRect(list, row, &r)) return false;
    *p = POINT{r.left + std::min(4, std::max(0, r.Width() - 1)), (r.top + r.bottom) / 2};
    return true;
}

}  // namespace

bool ClickAt(HWND hwnd, POINT client_point) {
    if (!Reachable(hwnd)) return false;
    return Press(hwnd, client_point, false);
}

bool Click(HWND control) {
    return PressControl(control, false);
}

bool DoubleClick(HWND control) {
    return PressControl(control, true);
}

bool ClickListRow(HWND list, int row) {
    POINT p;
    return RowPoint(list, row, &p) && Press(list, p, false);
}

bool DoubleClickListRow(HWND list, int row) {
    POINT p;
    return RowPoint(list, row, &p) && Press(list, p, true);
}

// Tab widths are laid out from x = 2. With widths {40, 60}, index 1 is pressed at (2 + 40 + 30, 4)
// = (72, 4). Returns whether the selection really moved to `index`, so a tab change that does not
// happen gives false.
bool SelectTab(HWND tab, int index) {
    if (GetControlKind(tab) != ControlKind::Tab || !Reachable(tab)) return false;
    auto widths = UserTabWidths(tab);
    if (index < 0 || index >= static_cast<int>(widths.size())) return false;
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += widths[static_cast<std::size_t>(i)];
    POINT p{x + widths[static_cast<std::size_t>(index)] / 2, 4};
    ActivateFor(tab);
    LPARAM at = MAKEPOINTLPARAM(p.x, p.y);
    SendMessage(tab, WM_LBUTTONDOWN, 1, at);
    if (IsWindow(tab)) SendMessage(tab, WM_LBUTTONUP, 0, at);
    return tab::GetCurSel(tab) == index;
}

bool SelectComboItem(HWND combo, int index) {
    ControlKind k = GetControlKind(combo);
    if ((k != ControlKind::ComboBox && k != ControlKind::DropDownList) || !Reachable(combo))
        return false;
    ActivateFor(combo);
    SetFocus(combo);
    return UserSelectCombo(combo, index);
}

// With `replace` everything is selected first so typing overwrites it. Each UTF-16 unit goes as
// its own WM_CHAR, so a surrogate pair takes two messages; no key-down messages are sent.
bool TypeText(HWND edit, std::u16string_view text, bool replace) {
    if (GetControlKind(edit) != ControlKind::Edit || !Reachable(edit)) return false;
    ActivateFor(edit);
    SetFocus(edit);
    if (replace) edit::SetSel(edit, 0, -1);
    for (char16_t c : text)
        SendMessage(edit, WM_CHAR, c, 0);
    return true;
}

// Compares year through second (not milliseconds or weekday) before and after setting. The change
// is notified only if these differ, with the value the picker actually holds.
bool SetDateTime(HWND picker, const SYSTEMTIME& st) {
    if (GetControlKind(picker) != ControlKind::DateTime || !Reachable(picker)) return false;
    if (!ValidSystemTime(st)) return false;
    ActivateFor(picker);
    SetFocus(picker);
    SYSTEMTIME before, after;
    datetime::GetSystemTime(picker, &before);
    datetime::SetSystemTime(picker, st);
    datetime::GetSystemTime(picker, &after);
    if (before.wYear != after.wYear || before.wMonth != after.wMonth || before.wDay != after.wDay ||
        before.wHour != after.wHour || before.wMinute != after.wMinute ||
        before.wSecond != after.wSecond) {
        NMDATETIMECHANGE nm;
        nm.hdr.code = DTN_DATETIMECHANGE;
        nm.dwFlags = GDT_VALID;
        nm.st = after;
        NotifyParent(picker, &nm.hdr);
    }
    return true;
}

bool SetIpField(HWND ip, int field, int value) {
    if (GetControlKind(ip) != ControlKind::IpAddress || !Reachable(ip)) return false;
    if (field < 0 || field > 3 || value < -1) return false;
    ActivateFor(ip);
    SetFocus(ip);
    // -1 is accepted as a value. If UserSetIpField returns false, nothing is notified but the call
    // still returns true.
    if (!UserSetIpField(ip, field, value)) return true;
    NMIPADDRESS nm;
    nm.hdr.code = IPN_FIELDCHANGED;
    nm.iField = field;
    nm.iValue = ipaddr::GetField(ip, field);
    int sent = nm.iValue;
    NotifyParent(ip, &nm.hdr);
    // The parent may correct the value.
    if (nm.iValue != sent && IsWindow(ip)) UserSetIpField(ip, field, nm.iValue);
    if (IsWindow(ip)) NotifyCommand(ip, EN_CHANGE);
    return true;
}

// The messages are posted, not sent, so nothing happens until the thread's message loop retrieves
// them; with kAlt they go as WM_SYSKEYDOWN/WM_SYSKEYUP.
bool KeyPress(HWND hwnd, UINT vk, UINT modifiers) {
    if (!Reachable(hwnd)) return false;
    LPARAM l = KeyLParam(modifiers);
    bool alt = (modifiers & kAlt) != 0;
    PostMessage(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, l);
    PostMessage(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, l);
    return true;
}

// Falls back to the active window when nothing has the focus.
bool KeyPressFocused(UINT vk, UINT modifiers) {
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    return target && KeyPress(target, vk, modifiers);
}

// The delta is cut to 16 bits in the high word of wParam: -120 becomes 0xFF88. lParam (the cursor
// position) is 0.
bool Wheel(HWND hwnd, int delta) {
    if (!Reachable(hwnd)) return false;
    SendMessage(hwnd, WM_MOUSEWHEEL,
                MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta))), 0);
    return true;
}

// The thumb position is likewise cut to 16 bits in the high word.
bool Scroll(HWND hwnd, WORD request, int thumb_pos) {
    if (!Reachable(hwnd)) return false;
    SendMessage(hwnd, WM_VSCROLL, MAKEWPARAM(request, static_cast<WORD>(thumb_pos)), 0);
    return true;
}

bool CloseBox(HWND top) {
    return SysCommand(top, SC_CLOSE);
}

bool SysCommand(HWND top, WPARAM sc) {
    // Only for a window that is its own root.
    if (GetAncestorRoot(top) != top || !Reachable(top)) return false;
    SendMessage(top, WM_SYSCOMMAND, sc, 0);
    return true;
}

// The defaults come from the primary monitor's area, with the maximum track size widened by two
// frame widths. WM_GETMINMAXINFO lets the window change them. The upper bound is raised to the
// minimum when it is smaller, as std::clamp needs: min 200 and max 100 give exactly 200.
bool ResizeByUser(HWND top, int width, int height) {
    if (GetAncestorRoot(top) != top || !Reachable(top)) return false;
    MINMAXINFO mmi;
    MonitorInfo m = GetPrimaryMonitor();
    mmi.ptMaxSize = POINT{m.area.Width(), m.area.Height()};
    mmi.ptMaxTrackSize = POINT{m.area.Width() + 2 * GetSystemMetrics(SM_CXFRAME),
                               m.area.Height() + 2 * GetSystemMetrics(SM_CYFRAME)};
    mmi.ptMinTrackSize = POINT{0, 0};
    SendMessage(top, WM_GETMINMAXINFO, 0,
                static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(&mmi)));
    width = std::clamp(width, mmi.ptMinTrackSize.x,
                       std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    height = std::clamp(height, mmi.ptMinTrackSize.y,
                        std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    return SetWindowPos(top, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

// Unlike a resize, the position is neither clamped nor offered to the window first.
bool MoveByUser(HWND top, int x, int y) {
    if (GetAncestorRoot(top) != top || !Reachable(top)) return false;
    return SetWindowPos(top, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool Activate(HWND top) {
    if (!Reachable(top)) return false;
    return SetForegroundWindow(top);
}

// Returns whether the focus really ended on the control, since a handler may move it elsewhere.
bool Focus(HWND control) {
    if (!Reachable(control)) return false;
    ActivateFor(control);
    SetFocus(control);
    return GetFocus() == control;
}

}  // namespace input
}  // namespace ov::ui
