// Dialogs: creation from templates, modal loops, the dialog manager's
// defaults and dialog keys.

#include <algorithm>

#include "platform/ui/controls/shared.h"
#include "platform/ui/input.h"
#include "platform/ui/internal.h"

namespace ov::ui {
namespace detail {

namespace {

// Used once the dialog's own procedure answers zero: WM_CLOSE is posted back as a click on
// IDCANCEL, the listed messages get the window defaults, and all others are answered 0.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        static_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
            return 0;
        case WM_NCCREATE:
        case WM_SYSCOMMAND:
        case WM_KEYDOWN:
        case WM_HELP:
        case WM_MOUSEWHEEL:
        case WM_PAINT:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        default:
            return 0;
    }
}

// Kinds without a built-in class, Custom among them, give an empty name; creation then uses the
// template's class for Custom and skips the rest.
std::u16string_view BuiltinClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            return kStaticClass;
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
        case ControlKind::OwnerDraw:
            return kButtonClass;
        case ControlKind::Edit:
            return kEditClass;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            return kComboBoxClass;
        case ControlKind::ListView:
            return kListViewClass;
        case ControlKind::Tab:
            return kTabClass;
        case ControlKind::Progress:
            return kProgressClass;
        case ControlKind::DateTime:
            return kDateTimeClass;
        case ControlKind::IpAddress:
            return kIpAddressClass;
        default:
            return {};
    }
}

// The style bits that select the kind within its class.
DWORD KindBits(ControlKind kind, DWORD style) {
    // Replaces the class's type bits with the kind's type; a Button keeps BS_DEFPUSHBUTTON when
    // the template asked for it, which later marks it as the dialog's default button.
    switch (kind) {
        case ControlKind::Icon:
            return (style & ~0x1Fu) | SS_ICON;
        case ControlKind::Bitmap:
            return (style & ~0x1Fu) | SS_BITMAP;
        case ControlKind::Button:
            return (style & ~BS_TYPEMASK) |
                   ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        case ControlKind::CheckBox:
            return (style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
        case ControlKind::GroupBox:
            return (style & ~BS_TYPEMASK) | BS_GROUPBOX;
        case ControlKind::OwnerDraw:
            return (style & ~BS_TYPEMASK) | BS_OWNERDRAW;
        case ControlKind::ComboBox:
            return (style & ~0x3u) | CBS_DROPDOWN;
        case ControlKind::DropDownList:
            return (style & ~0x3u) | CBS_DROPDOWNLIST;
        default:
            return style;
    }
}

// A numeric text is looked up through the string loader, giving empty text without one; a string
// is used as it stands.
std::u16string Resolve(const TemplateText& t, const StringLoader& strings) {
    if (const int* id = std::get_if<int>(&t.value)) return strings ? strings(*id) : u"";
    if (const auto* s = std::get_if<std::u16string>(&t.value)) return *s;
    return {};
}

// The innermost dialog containing `hwnd`, not above `top`.
HWND InnermostDialog(HWND hwnd, HWND top) {
    // Climbs parents while the window is a child; meeting a top-level window or `top` itself gives
    // `top`, so the result is a dialog below `top` or `top`.
    HWND h = hwnd;
    while (h && h != top) {
        if (IsDialog(h)) return h;
        if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) break;
        h = GetParent(h);
    }
    return top;
}

// Depth-first in child order, which is the Tab order: hidden or disabled windows are skipped with
// all they hold, and dialogs and control parents are no stops but have their stops put in at their
// place.
void CollectTabStops(HWND parent, std::vector<HWND>* out) {
    for (HWND c : GetChildren(parent)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
        DWORD ex = static_cast<DWORD>(GetWindowLongPtr(c, GWL_EXSTYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (IsDialog(c) || (ex & WS_EX_CONTROLPARENT)) {
            CollectTabStops(c, out);
            continue;
        }
        if (style & WS_TABSTOP) out->push_back(c);
    }
}

// The first tab control that the user can reach among the descendants of
// `parent`, looking into child dialogs and other control parents.
HWND FindTabControl(HWND parent) {
    // Unlike the tab-stop walk, this descends into every visible, enabled child, depth-first, and
    // returns the first tab control met.
    for (HWND c : GetChildren(parent)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (GetControlKind(c) == ControlKind::Tab) return c;
        if (HWND inner = FindTabControl(c)) return inner;
    }
    return 0;
}

// Whether a key switches tabs: Ctrl+Tab and Ctrl+Page Down go to the next
// tab, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one.
int TabStepOf(UINT vk, UINT mods) {
    // Alt alongside Ctrl cancels tab switching; Shift only reverses Ctrl+Tab, so Ctrl+Shift+Page
    // Down still goes forward.
    if (!(mods & input::kControl) || (mods & input::kAlt)) return 0;
    if (vk == VK_TAB) return (mods & input::kShift) ? -1 : 1;
    if (vk == VK_NEXT) return 1;
    if (vk == VK_PRIOR) return -1;
    return 0;
}

// Selects the next or previous tab of the window's tab control, round the
// ends, as a click on it would (the parent may refuse). The focus goes to
// the tab control when the page that held it was hidden.
void StepTabs(HWND top, int step) {
    HWND tabs = FindTabControl(top);
    if (!tabs) return;
    const int count = tab::GetItemCount(tabs);
    if (count < 2) return;
    // No selection counts as tab 0; the modulo wraps round, e.g. with 3 tabs, step -1 from tab 0
    // gives (0 - 1 + 3) % 3 = 2.
    const int cur = std::max(0, tab::GetCurSel(tabs));
    if (!UserSelectTab(tabs, (cur + step + count) % count)) return;
    HWND focus = GetFocus();
    if (!focus || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) SetFocus(tabs);
}

void MoveFocus(HWND top, bool back) {
    if (HWND next = GetNextDlgTabItem(top, GetFocus(), back)) {
        SetFocus(next);
        // Landing on an edit control selects all its text.
        if (GetControlKind(next) == ControlKind::Edit) edit::SetSel(next, 0, -1);
    }
}

// Whether a top-level window that is no dialog itself takes dialog keys for
// its controls: it says so (WS_EX_CONTROLPARENT) or holds dialogs (pages).
bool IsControlParentWindow(HWND top) {
    if (IsDialog(top)) return false;
    if (GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) return true;
    for (HWND c : GetChildren(top))
        if (IsDialog(c)) return true;
    return false;
}

}  // namespace

// True means the key was used. Tab switching is tried first, then Tab, then Esc; any other key
// goes back to the caller.
bool ControlParentKey(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const HWND top = GetAncestorRoot(hwnd);
    if (!top || !IsControlParentWindow(top)) return false;
    const UINT vk = static_cast<UINT>(wParam);
    const UINT mods = ModifiersOf(lParam);
    if (const int step = TabStepOf(vk, mods)) {
        StepTabs(top, step);
        return true;
    }
    if (vk == VK_TAB && !(mods & (input::kControl | input::kAlt))) {
        MoveFocus(top, (mods & input::kShift) != 0);
        return true;
    }
    if (vk == VK_ESCAPE && !mods) {
        // A Cancel button of the dialog that holds the focus answers first;
        // otherwise Esc closes the window as its close box does.
        HWND inner = InnermostDialog(GetFocus() ? GetFocus() : hwnd, top);
        // A Cancel button counts only in a dialog nested below the window; focus among the
        // window's own controls goes straight to closing.
        HWND cancel = inner != top ? GetDlgItem(inner, IDCANCEL) : 0;
        if (cancel && IsWindowVisible(cancel)) {
            // A visible but disabled Cancel still swallows Esc, so the window does not close past
            // it.
            if (IsWindowEnabled(cancel))
                SendMessage(inner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            static_cast<LPARAM>(cancel));
        } else {
            SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return true;
    }
    return false;
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Creation messages are answered before the dialog procedure is looked up, so that procedure
    // never sees WM_NCCREATE or WM_CREATE.
    if (msg == WM_NCCREATE) return 1;
    if (msg == WM_CREATE) return 0;
    DLGPROC proc;
    if (!WithWindow(hwnd, [&](Window& w) { proc = w.dlgproc; })) return 0;
    INT_PTR r = proc ? proc(hwnd, msg, wParam, lParam) : 0;
    // A nonzero result is final, and WM_INITDIALOG's answer is returned even when zero, as it only
    // says whether to set the focus; other zero answers fall to DefDlgProc.
    if (r != 0 || msg == WM_INITDIALOG) return r;
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace detail

using namespace detail;

// Dialog units are a quarter of the average character width across and an eighth of the character
// height down: a 7 by 16 font turns a 200 by 100 template into a 350 by 200 client area.
HWND CreateDialogIndirectParam(const DialogTemplate& tmpl, const DialogResources& resources,
                               HWND parent, DLGPROC proc, LPARAM init_param) {
    FontSpec font;
    font.face = tmpl.font_face;
    font.points = tmpl.font_points;
    FontMetrics bu = GetFontMetrics(font);
    // Base units of at least 1 keep a font without metrics from collapsing every size to zero.
    if (bu.avg_char_width <= 0) bu.avg_char_width = 1;
    if (bu.char_height <= 0) bu.char_height = 1;
    const bool child = (tmpl.style & WS_CHILD) != 0;
    if (child && !IsWindow(parent)) return 0;
    // The dialog stays hidden while its controls are built and WM_INITDIALOG runs; it is shown at
    // the end only if the template asked.
    DWORD style = tmpl.style & ~WS_VISIBLE;
    RECT r{0, 0, MulDiv(tmpl.cx, bu.avg_char_width, 4), MulDiv(tmpl.cy, bu.char_height, 8)};
    AdjustWindowRectEx(&r, style, tmpl.ex_style);
    int width = r.Width(), height = r.Height();
    int x = 0, y = 0;
    if (!child) {
        // Top-level dialogs open centred on their owner, else on the screen.
        RECT area = GetPrimaryMonitor().work_area;
        if (parent) GetWindowRect(GetAncestorRoot(parent), &area);
        x = area.left + (area.Width() - width) / 2;
        y = area.top + (area.Height() - height) / 2;
    }
    CreateParams p;
    p.dialog = true;
    p.class_name = tmpl.class_name;
    p.title = Resolve(tmpl.caption, resources.strings);
    p.style = style;
    p.ex_style = tmpl.ex_style;
    p.rect = RECT{x, y, x + width, y + height};
    p.parent = parent;
    p.dialog_id = tmpl.id;
    p.dlgproc = std::move(proc);
    p.font = font;
    p.base_units = bu;
    HWND dlg = CreateWindowInternal(p);
    if (!dlg) return 0;

    // A Custom control whose class is not registered, or any control that fails to create,
    // destroys the whole dialog and returns 0; kinds with no class are skipped.
    for (const auto& c : tmpl.controls) {
        std::u16string cls(BuiltinClass(c.kind));
        if (c.kind == ControlKind::Custom) {
            cls = c.class_name;
            if (!GetClassInfo(cls, nullptr)) {
                DestroyWindow(dlg);
                return 0;
            }
        }
        if (cls.empty()) continue;
        CreateParams cp;
        cp.class_name = cls;
        cp.title = Resolve(c.text, resources.strings);
        cp.style = KindBits(c.kind, c.style) | WS_CHILD;
        cp.ex_style = c.ex_style;
        int cx = MulDiv(c.x, bu.avg_char_width, 4), cy = MulDiv(c.y, bu.char_height, 8);
        cp.rect = RECT{cx, cy, cx + MulDiv(c.cx, bu.avg_char_width, 4),
                       cy + MulDiv(c.cy, bu.char_height, 8)};
        cp.parent = dlg;
        cp.id = c.id;
        cp.font = font;
        HWND ctl = CreateWindowInternal(cp);
        if (!ctl) {
            DestroyWindow(dlg);
            return 0;
        }
        // An image needs both an id and a loader; a Bitmap control gets a bitmap and every other
        // kind an icon.
        if (c.image_id && resources.images) {
            Image::Kind kind =
                c.kind == ControlKind::Bitmap ? Image::Kind::Bitmap : Image::Kind::Icon;
            stat::SetImage(ctl, resources.images(c.image_id, kind));
        }
        if (c.control_ex_style && c.kind == ControlKind::ListView)
            listview::SetExtendedStyle(ctl, c.control_ex_style);
        if (c.kind == ControlKind::Button && (cp.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            WithWindow(dlg, [&](Window& w) { w.default_button = c.id; });
    }

    HWND first = GetNextDlgTabItem(dlg, 0, false);
    LRESULT focus = SendMessage(dlg, WM_INITDIALOG, static_cast<WPARAM>(first), init_param);
    // The dialog procedure may destroy the dialog during WM_INITDIALOG, which gives 0 here.
    if (!IsWindow(dlg)) return 0;
    if (focus && !child) {
        // The first stop is looked up again, so changes WM_INITDIALOG made to the controls count;
        // child dialogs never take the focus here.
        if (HWND f = GetNextDlgTabItem(dlg, 0, false)) SetFocus(f);
    }
    if (tmpl.style & WS_VISIBLE) ShowWindow(dlg, child ? SW_SHOWNA : SW_SHOW);
    return dlg;
}

INT_PTR DialogBoxIndirectParam(const DialogTemplate& tmpl, const DialogResources& resources,
                               HWND parent, DLGPROC proc, LPARAM init_param) {
    HWND owner = parent ? GetAncestorRoot(parent) : 0;
    DialogTemplate t = tmpl;
    // A modal dialog is always top-level and is created hidden whatever the template says.
    t.style &= ~(WS_VISIBLE | WS_CHILD);
    HWND saved_focus = GetFocus();
    HWND dlg = CreateDialogIndirectParam(t, resources, parent, std::move(proc), init_param);
    // -1 marks a dialog that could not be created; a dialog destroyed without EndDialog gives 0
    // instead.
    if (!dlg) return -1;
    WithWindow(dlg, [](Window& w) { w.modal = true; });
    const bool owner_enabled = owner && IsWindowEnabled(owner);
    if (owner_enabled) EnableWindow(owner, false);
    // A destroyed dialog reads as ended, so the loop also stops when the window goes away.
    auto ended = [dlg] { return ReadWindow(dlg, true, [](Window& w) { return w.ended; }); };
    // A dialog ended during WM_INITDIALOG is never shown; otherwise the focus moves to the first
    // tab stop if WM_INITDIALOG left it outside the dialog.
    if (!ended()) {
        ShowWindow(dlg, SW_SHOW);
        HWND f = GetFocus();
        if (!f || (f != dlg && !IsChild(dlg, f))) {
            if (HWND first = GetNextDlgTabItem(dlg, 0, false)) SetFocus(first);
        }
    }
    RunModalLoop(dlg, ended);
    const INT_PTR result =
        ReadWindow(dlg, INT_PTR{0}, [](Window& w) { return w.ended ? w.end_result : 0; });
    if (owner_enabled) EnableWindow(owner, true);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (owner && IsWindow(owner)) {
        SetActiveWindow(owner);
        if (saved_focus && IsWindow(saved_focus) &&
            (saved_focus == owner || IsChild(owner, saved_focus)))
            SetFocus(saved_focus);
    }
    return result;
}

// Marks the dialog ended with its result; a modeless dialog is also hidden, not destroyed, while a
// modal one is destroyed by DialogBoxIndirectParam once its loop sees the flag.
bool EndDialog(HWND dialog, INT_PTR result) {
    bool modal = false;
    ThreadId owner = 0;
    const bool ended = ReadWindow(dialog, false, [&](Window& w) {
        if (w.kind != ControlKind::Dialog) return false;
        w.ended = true;
        w.end_result = result;
        modal = w.modal;
        owner = w.thread;
        return true;
    });
    if (!ended) return false;
    if (!modal) ShowWindow(dialog, SW_HIDE);
    // Waking the dialog's thread makes a waiting modal loop check the flag again.
    if (auto q = QueueOf(owner)) WakeQueue(*q);
    return true;
}

bool IsDialog(HWND hwnd) {
    return GetControlKind(hwnd) == ControlKind::Dialog;
}

int GetDialogTemplateId(HWND hwnd) {
    return ReadWindow(hwnd, 0, [](Window& w) { return w.dialog_id; });
}

bool IsDialogMessage(HWND dialog, MSG* msg) {
    // Messages for other windows return false for the caller to dispatch; every message inside the
    // dialog returns true, handled here or dispatched at the end.
    if (!msg || !msg->hwnd || !dialog) return false;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
    if (msg->message == WM_KEYDOWN) {
        UINT vk = static_cast<UINT>(msg->wParam);
        // The control is asked which keys it wants, with the message itself in lParam so it can
        // judge the key.
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                   static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(msg)));
        HWND inner = InnermostDialog(msg->hwnd, dialog);
        const UINT mods = ModifiersOf(msg->lParam);
        if (const int step = TabStepOf(vk, mods)) {
            StepTabs(dialog, step);
            return true;
        }
        // Tab moves through the whole dialog, nested pages included, while Esc and Enter go to the
        // innermost dialog.
        if (vk == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            MoveFocus(dialog, (mods & input::kShift) != 0);
            return true;
        }
        if (vk == VK_ESCAPE && !(code & DLGC_WANTALLKEYS)) {
            HWND cancel = GetDlgItem(inner, IDCANCEL);
            // A disabled Cancel swallows Esc; with no Cancel the IDCANCEL command is still sent,
            // with no control handle.
            if (cancel && !IsWindowEnabled(cancel)) return true;
            SendMessage(inner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        static_cast<LPARAM>(cancel));
            return true;
        }
        // A focused button inside the innermost dialog is pressed; otherwise its default button,
        // else IDOK, e.g. Enter in an edit with no default button sends IDOK.
        if (vk == VK_RETURN && !(code & DLGC_WANTALLKEYS)) {
            HWND focus = GetFocus();
            int id = 0;
            HWND ctl = 0;
            if (focus && GetControlKind(focus) == ControlKind::Button &&
                (focus == inner || IsChild(inner, focus))) {
                ctl = focus;
                id = GetDlgCtrlID(focus);
            } else {
                id = GetDefaultButton(inner);
                if (!id) id = IDOK;
                ctl = GetDlgItem(inner, id);
            }
            if (ctl && !IsWindowEnabled(ctl)) return true;
            SendMessage(inner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                        static_cast<LPARAM>(ctl));
            return true;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}

HWND GetDlgItem(HWND dialog, int id) {
    // Only direct children are searched and the first with the id wins; 0 when none matches or the
    // dialog is gone.
    return ReadWindow(dialog, HWND{0}, [&](Window& w) -> HWND {
        for (HWND c : w.children) {
            Window* cw = FindLocked(c);
            if (cw && cw->id == id) return c;
        }
        return 0;
    });
}

bool SetDlgItemText(HWND dialog, int id, std::u16string_view text) {
    HWND h = GetDlgItem(dialog, id);
    return h && SetWindowText(h, text);
}

std::u16string GetDlgItemText(HWND dialog, int id) {
    return GetWindowText(GetDlgItem(dialog, id));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

int GetDefaultButton(HWND dialog) {
    return ReadWindow(dialog, 0, [](Window& w) { return w.default_button; });
}

// Records the id first, then takes the default look from the old button and gives it to the new
// one; id 0 only clears it.
bool SetDefaultButton(HWND dialog, int id) {
    int old = 0;
    const bool set = ReadWindow(dialog, false, [&](Window& w) {
        if (w.kind != ControlKind::Dialog) return false;
        old = w.default_button;
        w.default_button = id;
        return true;
    });
    if (!set) return false;
    if (old && old != id) button::SetDefaultStyle(GetDlgItem(dialog, old), false);
    if (id) button::SetDefaultStyle(GetDlgItem(dialog, id), true);
    return true;
}

// Wraps round both ends: with stops a, b, c, the previous of a is c; a control that is no stop, 0
// included, gives the first or, going back, the last.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> stops;
    CollectTabStops(dialog, &stops);
    if (stops.empty()) return 0;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    std::size_t i = static_cast<std::size_t>(it - stops.begin());
    if (previous) return stops[(i + stops.size() - 1) % stops.size()];
    return stops[(i + 1) % stops.size()];
}

// Same conversion as CreateDialogIndirectParam, e.g. 8 units across are 14 pixels with a 7-pixel
// average width.
bool MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect) return false;
    FontMetrics bu = GetDialogBaseUnits(dialog);
    rect->left = MulDiv(rect->left, bu.avg_char_width, 4);
    rect->right = MulDiv(rect->right, bu.avg_char_width, 4);
    rect->top = MulDiv(rect->top, bu.char_height, 8);
    rect->bottom = MulDiv(rect->bottom, bu.char_height, 8);
    return true;
}

FontMetrics GetDialogBaseUnits(HWND dialog) {
    std::optional<FontMetrics> units;
    WithWindow(dialog, [&](Window& w) {
        if (w.kind == ControlKind::Dialog) units = w.base_units;
    });
    return units ? *units : GetFontMetrics(FontSpec{});
}

}  // namespace ov::ui
