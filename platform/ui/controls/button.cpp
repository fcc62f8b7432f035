// Buttons: push buttons, check boxes and owner-drawn buttons. A click or the
// space bar sends BN_CLICKED; a check box flips its check first.

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

// Only the two push-button types pass after the type bits are masked, so SetDefaultStyle leaves
// check boxes and every other button type as they are.
bool IsPushType(DWORD style) {
    DWORD t = style & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// What a click does: a check box flips, then the parent hears of it.
void Press(const ControlMessage& m) {
    // The check flips before BN_CLICKED goes out, so a parent that calls IsDlgButtonChecked in its
    // handler sees the new state. Any nonzero check counts as set and becomes BST_UNCHECKED.
    if (m.kind == ControlKind::CheckBox)
        button::SetCheck(m.hwnd, button::GetCheck(m.hwnd) ? BST_UNCHECKED : BST_CHECKED);
    NotifyCommand(m.hwnd, BN_CLICKED);
}

}  // namespace

// A returned value means the message was handled here; std::nullopt passes it on to default
// processing.
ControlResult ButtonProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_GETDLGCODE:
            // Only ControlKind::Button reports whether it is the default push button; a check box
            // gets plain DLGC_BUTTON.
            if (m.kind != ControlKind::Button) return DLGC_BUTTON;
            return DLGC_BUTTON |
                   ((m.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                : DLGC_UNDEFPUSHBUTTON);
        // Pressing down only takes focus; the press itself happens on button up.
        case WM_LBUTTONDOWN:
            return TakeFocus(m);
        case WM_LBUTTONUP:
            Press(m);
            return 0;
        // The double click is handled as a no-op, so it neither takes focus nor presses.
        case WM_LBUTTONDBLCLK:
            return 0;
        case WM_KEYDOWN:
            // Only the space bar presses; any other key falls through.
            if (m.wParam != VK_SPACE) return std::nullopt;
            Press(m);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace detail

using namespace detail;

namespace button {

int GetCheck(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::CheckBox, ControlKind::Button}, 0,
                     [](Window& w) { return w.ctl.check; });
}

// Any nonzero state, such as 2, is stored as BST_CHECKED, so the check has just two states.
bool SetCheck(HWND hwnd, int state) {
    return Mutate(hwnd, {ControlKind::CheckBox, ControlKind::Button}, kChangeSelection,
                  [&](Window& w) {
                      w.ctl.check = state ? BST_CHECKED : BST_UNCHECKED;
                      return true;
                  });
}

bool SetDefaultStyle(HWND hwnd, bool is_default) {
    return Mutate(hwnd, {ControlKind::Button}, kChangeStyle, [&](Window& w) {
        // Non-push buttons are refused before any style bit changes.
        if (!IsPushType(w.style)) return false;
        // Only the type bits are swapped; all other style bits are kept.
        w.style = (w.style & ~BS_TYPEMASK) | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        return true;
    });
}

bool IsDefault(HWND hwnd) {
    return Read<bool>(hwnd, {ControlKind::Button}, false,
                      [](Window& w) { return (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; });
}

}  // namespace button

// The id is resolved with GetDlgItem and passed straight on, so it must name a check box or plain
// button.
bool CheckDlgButton(HWND dialog, int id, int state) {
    return button::SetCheck(GetDlgItem(dialog, id), state);
}

int IsDlgButtonChecked(HWND dialog, int id) {
    return button::GetCheck(GetDlgItem(dialog, id));
}

}  // namespace ov::ui
