#pragma once
// Dialogs from templates: modeless (CreateDialog) and modal (DialogBox), the
// dialog manager's default behaviour, dialog units and dialog keys.
//
// A dialog procedure returns the value SendMessage gives back for the
// message. Returning 0 also lets the dialog manager apply its default, which
// matters for: WM_INITDIALOG (nonzero: a top-level dialog focuses its first
// tab stop control; a child dialog such as a page leaves the focus alone),
// WM_CLOSE (posts WM_COMMAND IDCANCEL), WM_HELP (passes it to the parent).
// Private messages have no default, so a procedure answers 0, -1 or any value
// it likes.

#include <functional>
#include <string>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace ov::ui {

using DLGPROC = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// Resolves the string ids of a template (captions and control texts) in the
// active language. Empty result for unknown ids.
using StringLoader = std::function<std::u16string(int id)>;
// Resolves icon/bitmap ids of a template (image=...). May be empty.
using ImageLoader = std::function<ImagePtr(int id, Image::Kind kind)>;

struct DialogResources {
    StringLoader strings;
    ImageLoader images;
};

// Creates a modeless dialog: the dialog window (of the template's class),
// then its controls in template order with positions converted from dialog
// units, the dialog font set on all of them, then WM_INITDIALOG (lParam =
// `init_param`). The dialog is shown afterwards when its template has
// "visible". `parent` is the parent of a "child" dialog and the owner of any
// other. Returns 0 when a custom control class is unknown or WM_INITDIALOG
// destroyed the dialog.
HWND CreateDialogIndirectParam(const DialogTemplate& tmpl, const DialogResources& resources,
                               HWND parent, DLGPROC proc, LPARAM init_param = 0);

// Creates the dialog as above, disables the owner (the top-level window above
// `parent`), shows the dialog and runs a nested message loop until EndDialog;
// then re-enables the owner, destroys the dialog and returns the EndDialog
// result. -1 when the dialog could not be created. A WM_QUIT met by the loop
// ends the dialog (result 0 unless EndDialog gave one) and is posted again.
INT_PTR DialogBoxIndirectParam(const DialogTemplate& tmpl, const DialogResources& resources,
                               HWND parent, DLGPROC proc, LPARAM init_param = 0);

// Ends a modal dialog with `result` (the dialog goes when its loop next
// looks); for a modeless one only records the result and hides it.
bool EndDialog(HWND dialog, INT_PTR result);

// True for windows created from a template.
bool IsDialog(HWND hwnd);
// Template id of a dialog (0 for other windows).
int GetDialogTemplateId(HWND hwnd);

// Handles the dialog keys of `msg` when it is addressed to `dialog` or one of
// its descendants: Tab and Shift+Tab move the focus between tab stops, Enter
// presses the focused push button or the default button (WM_COMMAND with its
// id, IDOK when there is none), Escape sends WM_COMMAND IDCANCEL, and
// Ctrl+Tab / Ctrl+Page Down (Ctrl+Shift+Tab / Ctrl+Page Up) select the next
// (previous) tab of the dialog's first tab control, round the ends, as a
// click on it would; the message is dispatched otherwise. Returns false when the message is not for
// the dialog (nothing done).
bool IsDialogMessage(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
bool SetDlgItemText(HWND dialog, int id, std::u16string_view text);
std::u16string GetDlgItemText(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// The default push button of a dialog (BS_DEFPUSHBUTTON); setting it moves the
// style from the previous one. 0 when there is none.
int GetDefaultButton(HWND dialog);
bool SetDefaultButton(HWND dialog, int id);
// The next (or previous) tab stop control after `control` in the dialog.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);

// Dialog units to pixels with the dialog's font: x * avg width / 4,
// y * height / 8 (rounded as MulDiv does).
bool MapDialogRect(HWND dialog, RECT* rect);
FontMetrics GetDialogBaseUnits(HWND dialog);

}  // namespace ov::ui
