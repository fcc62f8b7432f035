#pragma once
// User actions. The implementation reports what the user does through these
// calls (on the window's thread), and tests act as the user with the same
// calls. Each refuses (returns false, nothing happens) when the target is not
// a window of the calling thread, or is disabled or hidden (itself or an
// ancestor), as a real user could not reach it.
//
// Mouse actions and typing are delivered at once, as the control's own
// handling of the mouse or character messages: the control changes its state
// and sends its notifications to its parent before the call returns. Key
// presses are posted (WM_KEYDOWN then WM_KEYUP) to the window, so that message
// filters, accelerators and dialog keys see them in the message loop; run the
// loop (PumpPending) to deliver them.

#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace ov::ui::input {

// Modifier keys held during a key press.
inline constexpr UINT kShift = 0x1;
inline constexpr UINT kControl = 0x2;
inline constexpr UINT kAlt = 0x4;

// A left click at a client point of `hwnd` (WM_LBUTTONDOWN, WM_LBUTTONUP) on
// the deepest visible and enabled child under the point. Statics without
// SS_NOTIFY let the click through to their parent. Buttons send BN_CLICKED,
// check boxes toggle first, list views select the row under the point.
bool ClickAt(HWND hwnd, POINT client_point);
// A click in the middle of the control.
bool Click(HWND control);
bool DoubleClick(HWND control);
// A click on a list view row (column 0) and a double click on it.
bool ClickListRow(HWND list, int row);
bool DoubleClickListRow(HWND list, int row);
// A click on a tab: TCN_SELCHANGING (refusable), then the change and
// TCN_SELCHANGE. True when the tab is selected afterwards.
bool SelectTab(HWND tab, int index);
// Picks a combo box entry: selection and CBN_SELCHANGE.
bool SelectComboItem(HWND combo, int index);
// Types into an edit (or a drop-down combo's edit field): with `replace` all
// text is selected first; each character goes as WM_CHAR and follows the
// control's rules (digits only, length limit, read-only); EN_CHANGE after
// each accepted character.
bool TypeText(HWND edit, std::u16string_view text, bool replace = true);
// Sets a date-time picker as the user would: the time (kept within the range)
// and DTN_DATETIMECHANGE when it changed.
bool SetDateTime(HWND picker, const SYSTEMTIME& st);
// Types a value into one field of an IP address control (-1: clears it);
// the value is clamped to the field's range; IPN_FIELDCHANGED and EN_CHANGE
// when the field changed.
bool SetIpField(HWND ip, int field, int value);
// A key press: posts WM_KEYDOWN (WM_SYSKEYDOWN with Alt) and WM_KEYUP to
// `hwnd`, the modifiers held meanwhile (GetKeyState).
bool KeyPress(HWND hwnd, UINT vk, UINT modifiers = 0);
// A key press on the window that has the focus on this thread.
bool KeyPressFocused(UINT vk, UINT modifiers = 0);
// The mouse wheel over a window: WM_MOUSEWHEEL with `delta` (120 per notch).
bool Wheel(HWND hwnd, int delta);
// A scroll bar action on a window's vertical bar: WM_VSCROLL.
bool Scroll(HWND hwnd, WORD request, int thumb_pos = 0);
// The close box of a top-level window: WM_SYSCOMMAND SC_CLOSE.
bool CloseBox(HWND top);
// Minimize and restore from the caption buttons.
bool SysCommand(HWND top, WPARAM sc);
// The user drags the frame: WM_GETMINMAXINFO clamps the size, then the
// window is resized (WM_SIZE).
bool ResizeByUser(HWND top, int width, int height);
// The user moves the window by its caption.
bool MoveByUser(HWND top, int x, int y);
// The user activates a window (click on its caption): WM_ACTIVATE.
bool Activate(HWND top);
// The user moves the focus (click into a control, no other effect).
bool Focus(HWND control);

}  // namespace ov::ui::input
