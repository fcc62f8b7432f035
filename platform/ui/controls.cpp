// The built-in controls: their behaviour (ControlProc) and the thin calls.

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/input.h"
#include "platform/ui/internal.h"

namespace ov::ui {
namespace detail {

namespace {

// Keeps the state and behaviour of the built-in controls (buttons, statics, edits, combo boxes,
// list views, tabs, progress bars, date-time pickers and IP address fields) in each window's
// shared `Window` record. Every access goes through `Read` or `Mutate`, which run a callback on
// the window only when its `ControlKind` matches, and `Mutate` then reports a change mask through
// `Changed`. `ControlProc` routes mouse, key and focus messages by kind to helpers that change
// that state and tell the parent through `NotifyCommand` (WM_COMMAND) or `NotifyParent`
// (WM_NOTIFY). Notifications are always sent after the `Read` or `Mutate` call has returned.
// User-driven tab and list-row changes send a refusable "changing" notice before the change and a
// "changed" notice after it. The combo and tab setters change state without notifying anyone.
bool IsPushType(DWORD style) {
    DWORD t = style & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Whether a window is of one of `kinds` (any kind when empty).
bool OfKind(const Window& w, std::initializer_list<ControlKind> kinds) {
    // An empty list matches every kind, so `{}` in a call means "any control".
    return !kinds.size() || std::find(kinds.begin(), kinds.end(), w.kind) != kinds.end();
}

// What `f` makes of the window when it is of one of `kinds`, `fallback`
// otherwise.
template <class R, class F>
R Read(HWND hwnd, std::initializer_list<ControlKind> kinds, R fallback, F&& f) {
    // `fallback` is used twice: when `ReadWindow` does not run the callback, and when the window
    // runs it but is of the wrong kind.
    return ReadWindow(hwnd, fallback,
                      [&](Window& w) { return OfKind(w, kinds) ? f(w) : fallback; });
}

// Runs `f` on the window when it is of one of `kinds`; when `f` says it
// changed something, the implementation hears of `changes`.
template <class F>
bool Mutate(HWND hwnd, std::initializer_list<ControlKind> kinds, std::uint32_t changes, F&& f) {
    // `f` returns bool, so `Read` with a `false` fallback yields true only when the window exists,
    // matches `kinds`, and `f` reported a change. `Changed` is called only in that case. A
    // `changes` mask of 0 is still passed on.
    const bool ok = Read(hwnd, kinds, false, f);
    if (ok) Changed(hwnd, changes);
    return ok;
}

// Both combo kinds share the item list, selection and `SyncText` logic below, so the combo
// functions accept either one.
constexpr auto kCombos = {ControlKind::ComboBox, ControlKind::DropDownList};

FontMetrics MetricsOf(HWND hwnd) {
    // Metrics come from the window's own font, so row, header and tab heights follow whatever font
    // is set on the control.
    return GetFontMetrics(GetWindowFont(hwnd));
}

}  // namespace

// `*builtin` is set to true first and cleared only when no class name matches. Such a window comes
// back as the plain `Window` kind, which `ControlProc` passes straight to `DefWindowProc`.
ControlKind KindOfClass(std::u16string_view name, DWORD style, bool* builtin) {
    *builtin = true;
    if (name == kStaticClass) {
        // A static's kind is chosen from the low style bits: icon and bitmap types get their own
        // kinds, and every other static type is `Static`.
        DWORD t = style & 0x1F;
        if (t == SS_ICON) return ControlKind::Icon;
        if (t == SS_BITMAP) return ControlKind::Bitmap;
        return ControlKind::Static;
    }
    if (name == kButtonClass) {
        // Only the auto check box type becomes `CheckBox`, and it is the only kind that toggles
        // its check on a click. Every other button type that is not a group box or owner-draw,
        // push or not, becomes `Button`.
        switch (style & BS_TYPEMASK) {
            case BS_AUTOCHECKBOX:
                return ControlKind::CheckBox;
            case BS_GROUPBOX:
                return ControlKind::GroupBox;
            case BS_OWNERDRAW:
                return ControlKind::OwnerDraw;
            default:
                return ControlKind::Button;
        }
    }
    if (name == kEditClass) return ControlKind::Edit;
    // The low two style bits decide whether a combo box takes typed text (`ComboBox`) or only
    // picks from its list (`DropDownList`). `SyncText` and `SetLimitText` treat the two
    // differently.
    if (name == kComboBoxClass)
        return (style & 0x3) == CBS_DROPDOWNLIST ? ControlKind::DropDownList
                                                 : ControlKind::ComboBox;
    if (name == kListViewClass) return ControlKind::ListView;
    if (name == kTabClass) return ControlKind::Tab;
    if (name == kProgressClass) return ControlKind::Progress;
    if (name == kDateTimeClass) return ControlKind::DateTime;
    if (name == kIpAddressClass) return ControlKind::IpAddress;
    *builtin = false;
    return ControlKind::Window;
}

namespace {

// The parent and id of a child control, what its notifications carry; false
// for a window that is gone or not a child.
bool ParentAndId(HWND control, HWND* parent, int* id) {
    // The empty kind list accepts any window. A window without `WS_CHILD` gives false, so
    // top-level windows never send WM_COMMAND or WM_NOTIFY to anyone.
    return Read(control, {}, false, [&](Window& w) {
        if (!(w.style & WS_CHILD)) return false;
        *parent = w.parent;
        *id = w.id;
        return true;
    });
}

}  // namespace

LRESULT NotifyCommand(HWND control, WORD code) {
    HWND parent = 0;
    int id = 0;
    // A window that is gone or not a child returns 0 without sending anything. Callers cannot tell
    // that result apart from a parent that answered 0.
    if (!ParentAndId(control, &parent, &id)) return 0;
    // The id is cut to its low 16 bits for the low word of wParam, and the notification code goes
    // in the high word. The control's handle travels in lParam.
    return SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                       static_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR* hdr) {
    HWND parent = 0;
    int id = 0;
    if (!ParentAndId(control, &parent, &id)) return 0;
    hdr->hwndFrom = control;
    // The id goes through `std::uint32_t` before widening. A negative id therefore fills only the
    // low 32 bits: -1 becomes 0xFFFFFFFF, not a value with all 64 bits set.
    hdr->idFrom = static_cast<std::uint64_t>(static_cast<std::uint32_t>(id));
    // `hdr` must be the first member of the larger notification struct the caller built. The
    // parent receives its address and may read the rest through it.
    return SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(static_cast<std::uint32_t>(id)),
                       static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(hdr)));
}

namespace {

// One row's state change with its two notifications. False when refused or
// the row is gone.
bool ChangeRowState(HWND hwnd, int row, UINT state, UINT mask) {
    NMLISTVIEW nm;
    // The old and new states are worked out under `Read`. The parent is only notified after `Read`
    // returns. Example: old state SELECTED|FOCUSED, mask SELECTED and state 0 give a new state of
    // FOCUSED.
    const bool exists = Read(hwnd, {}, false, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        const ListRow& r = w.ctl.rows[static_cast<std::size_t>(row)];
        nm.uOldState = r.state;
        nm.uNewState = (r.state & ~mask) | (state & mask);
        nm.lParam = r.data;
        return true;
    });
    if (!exists) return false;
    // A change that alters no bit counts as success and sends no notification at all.
    if (nm.uOldState == nm.uNewState) return true;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.hdr.code = LVN_ITEMCHANGING;
    // A nonzero answer to LVN_ITEMCHANGING refuses the change, and the row keeps its old state.
    if (NotifyParent(hwnd, &nm.hdr) != 0) return false;
    const bool changed = Mutate(hwnd, {}, kChangeSelection, [&](Window& w) {
        // The row count is checked again because the parent ran code during LVN_ITEMCHANGING and
        // may have deleted rows. Only the upper bound is checked, since `row` was already known to
        // be non-negative.
        if (row >= static_cast<int>(w.ctl.rows.size())) return false;
        w.ctl.rows[static_cast<std::size_t>(row)].state = nm.uNewState;
        return true;
    });
    if (!changed) return false;
    nm.hdr.code = LVN_ITEMCHANGED;
    // LVN_ITEMCHANGED reuses the same struct, so the parent sees the same old and new states it
    // was asked about.
    NotifyParent(hwnd, &nm.hdr);
    return true;
}

// Returns a copy of the matching row indices. Callers can then call `ChangeRowState` on each one,
// which sends messages and changes rows, without iterating live state. Passing -1 for `except`
// excludes no row.
std::vector<int> RowsWith(HWND hwnd, UINT bit, int except) {
    return Read<std::vector<int>>(hwnd, {ControlKind::ListView}, {}, [&](Window& w) {
        std::vector<int> out;
        for (std::size_t i = 0; i < w.ctl.rows.size(); ++i)
            if ((w.ctl.rows[i].state & bit) && static_cast<int>(i) != except)
                out.push_back(static_cast<int>(i));
        return out;
    });
}

// `cur` is read before the range check, but it is only used after the check passes. A request for
// the tab that is already current succeeds with no notification.
bool SelectTabByUser(HWND hwnd, int index) {
    int cur = tab::GetCurSel(hwnd);
    if (index < 0 || index >= tab::GetItemCount(hwnd)) return false;
    if (index == cur) return true;
    NMHDR nm;
    nm.code = TCN_SELCHANGING;
    // A nonzero answer to TCN_SELCHANGING keeps the current tab. `NotifyParent` fills in the
    // header's sender fields, so only `code` needs setting here.
    if (NotifyParent(hwnd, &nm) != 0) return false;
    tab::SetCurSel(hwnd, index);
    nm.code = TCN_SELCHANGE;
    NotifyParent(hwnd, &nm);
    // The parent may have changed the selection again while handling TCN_SELCHANGE. The result
    // says whether `index` is still the current tab.
    return tab::GetCurSel(hwnd) == index;
}

// Unlike tabs, there is no "changing" notice for combo boxes. CBN_SELCHANGE is sent even when
// `index` was already selected.
bool SelectComboByUser(HWND hwnd, int index) {
    if (index < 0 || index >= combo::GetCount(hwnd)) return false;
    combo::SetCurSel(hwnd, index);
    NotifyCommand(hwnd, CBN_SELCHANGE);
    return true;
}

// Width of each tab in pixels (the headers sit side by side from x = 2).
std::vector<int> TabWidths(HWND hwnd) {
    // Each header is as wide as its text plus 12 pixels, but never narrower than the tab control's
    // `min_tab_width`. Example: text 40 px wide with a minimum of 0 gives 52; with a minimum of 80
    // it gives 80.
    auto items = tab::GetItems(hwnd);
    int min_width =
        Read<int>(hwnd, {ControlKind::Tab}, 0, [](Window& w) { return w.ctl.min_tab_width; });
    FontSpec font = GetWindowFont(hwnd);
    std::vector<int> widths;
    for (const auto& t : items)
        widths.push_back(std::max(min_width, GetTextExtent(font, t).cx + 12));
    return widths;
}

int TabHeaderHeight(HWND hwnd) {
    // The header strip is the font's character height plus 8 pixels. Both the click hit test in
    // `ControlProc` and `tab::AdjustRect` use this value.
    return MetricsOf(hwnd).char_height + 8;
}

bool EditChar(HWND hwnd, char16_t c) {
    // The empty kind list means this runs for any window. Only `ControlProc`'s Edit branch calls
    // it.
    const bool changed = Mutate(hwnd, {}, kChangeText, [&](Window& w) {
        if (w.style & ES_READONLY) return false;
        auto& text = w.text;
        int len = static_cast<int>(text.size());
        // The selection may be stored backwards, with `sel_end` before `sel_start`, and may lie
        // beyond the text. It is sorted and clamped first. Example: start 5, end 2 on a
        // 4-character text gives a = 2 and b = 4.
        int a = std::clamp(std::min(w.ctl.sel_start, w.ctl.sel_end), 0, len);
        int b = std::clamp(std::max(w.ctl.sel_start, w.ctl.sel_end), 0, len);
        const bool multiline = (w.style & ES_MULTILINE) != 0;
        // This character code deletes the selection, or, when the selection is empty, the one
        // character before the caret. At position 0 with nothing selected it changes nothing and
        // sends no EN_CHANGE.
        if (c == 0x08) {
            if (a == b && a > 0) --a;
            if (a == b) return false;
            text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            w.ctl.sel_start = w.ctl.sel_end = a;
            return true;
        }
        std::u16string insert;
        // Both CR and LF insert a full CRLF pair, and only in a multiline edit. A single-line edit
        // ignores them. Other control characters below space are dropped.
        if (c == u'\r' || c == u'\n') {
            if (!multiline) return false;
            insert = u"\r\n";
        } else if (c < 0x20) {
            return false;
        } else {
            // With `ES_NUMBER`, only the ASCII digits are accepted. Everything else, including
            // signs and separators, is refused.
            if ((w.style & ES_NUMBER) && (c < u'0' || c > u'9')) return false;
            insert = std::u16string(1, c);
        }
        int limit = w.ctl.limit > 0 ? w.ctl.limit : 32767;
        // The length after the edit is the current length, minus the replaced selection, plus the
        // inserted text. Example: limit 10, length 10, one character selected, one typed gives 10
        // - 1 + 1 = 10, which is allowed. A CRLF counts as two characters.
        if (len - (b - a) + static_cast<int>(insert.size()) > limit) return false;
        text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
        // After an insert or delete the selection collapses to a caret just past the new text.
        w.ctl.sel_start = w.ctl.sel_end = a + static_cast<int>(insert.size());
        return true;
    });
    // EN_CHANGE goes out only after `Mutate` has returned, and only when the text really changed.
    if (changed) NotifyCommand(hwnd, EN_CHANGE);
    return changed;
}

void ListClick(HWND hwnd, LPARAM point, bool press) {
    POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // `HitTest` returns -1 for points in the header, past the last row or past the columns.
    int row = listview::HitTest(hwnd, p);
    if (press) {
        SetFocus(hwnd);
        if (row >= 0) {
            // Pressing a row selects and focuses it through `SetItemState`, which also takes
            // selection away from other rows in single-selection lists. Every change goes through
            // the parent's refusable notifications.
            listview::SetItemState(hwnd, row, LVIS_SELECTED | LVIS_FOCUSED,
                                   LVIS_SELECTED | LVIS_FOCUSED);
            listview::EnsureVisible(hwnd, row);
        } else {
            // A click beside the rows takes the selection away.
            for (int r : RowsWith(hwnd, LVIS_SELECTED, -1))
                ChangeRowState(hwnd, r, 0, LVIS_SELECTED);
        }
        return;
    }
    // On release, NM_CLICK is sent with the row under the pointer, or -1 when there is none.
    NMITEMACTIVATE nm;
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    nm.ptAction = p;
    NotifyParent(hwnd, &nm.hdr);
}

void ListKey(HWND hwnd, UINT vk) {
    NMKEY key;
    key.hdr.code = LVN_KEYDOWN;
    key.wVKey = vk;
    // LVN_KEYDOWN is sent for every key before anything else happens, including keys this function
    // then ignores and keys pressed on an empty list.
    NotifyParent(hwnd, &key.hdr);
    int count = listview::GetItemCount(hwnd);
    if (count == 0) return;
    // `cur` is -1 when no row has focus. Every navigation key then goes to row 0, except End,
    // which goes to the last row.
    int cur = listview::GetNextItem(hwnd, -1, LVNI_FOCUSED);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int rh = std::max(1, listview::GetRowHeight(hwnd));
    // A page is the number of whole rows that fit below the header, at least 1. Example: client
    // height 200, header 20, rows 18 high gives 180 / 18 = 10 rows.
    int page = std::max(1, (rc.Height() - listview::GetHeaderHeight(hwnd)) / rh);
    int next = cur;
    switch (vk) {
        case VK_DOWN:
            next = cur < 0 ? 0 : cur + 1;
            break;
        case VK_UP:
            next = cur < 0 ? 0 : cur - 1;
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count - 1;
            break;
        case VK_NEXT:
            next = cur < 0 ? 0 : cur + page;
            break;
        case VK_PRIOR:
            next = cur < 0 ? 0 : cur - page;
            break;
        default:
            return;
    }
    // Moves past either end stop at the first or last row. Example: 5 rows, focus on 3, Page Down
    // with a page of 10 lands on 4.
    next = std::clamp(next, 0, count - 1);
    // Nothing is sent when focus would stay on a row that is already selected. A focused row that
    // is not selected still gets selected. `next` is at least 0 here, so `cur` is a real row
    // whenever the two are equal.
    if (next == cur && (listview::GetItemState(hwnd, cur, LVIS_SELECTED) & LVIS_SELECTED)) return;
    listview::SetItemState(hwnd, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    listview::EnsureVisible(hwnd, next);
}

}  // namespace

// Unknown windows return 0 without reaching `DefWindowProc`. Every message a kind does not handle,
// and every message to a kind with no case, falls through to `DefWindowProc` at the end.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControlKind kind;
    DWORD style;
    // Kind and style are copied out once, before any handler runs. Handlers that change the style
    // afterwards do not affect the copies used in this call.
    const bool found = WithWindow(hwnd, [&](Window& w) {
        kind = w.kind;
        style = w.style;
        if (msg == WM_CREATE) {
            // On creation, a password edit gets '*' as its mask character, and a date-time
            // picker's time is reset to a zeroed SYSTEMTIME.
            if (kind == ControlKind::Edit && (style & ES_PASSWORD)) w.ctl.password_char = u'*';
            if (kind == ControlKind::DateTime) w.ctl.time = SYSTEMTIME{};
        }
    });
    if (!found) return 0;
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::OwnerDraw:
            switch (msg) {
                case WM_GETDLGCODE:
                    // Only the `Button` kind tells the dialog manager whether it is the default
                    // push button. Check boxes and owner-draw buttons report only that they are
                    // buttons.
                    if (kind != ControlKind::Button) return DLGC_BUTTON;
                    return DLGC_BUTTON |
                           ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                      : DLGC_UNDEFPUSHBUTTON);
                case WM_LBUTTONDOWN:
                    SetFocus(hwnd);
                    return 0;
                case WM_LBUTTONUP:
                case WM_LBUTTONDBLCLK:
                    // A double click does nothing here. That keeps a check box from toggling a
                    // third time, since the release of the first click already toggled it.
                    if (msg == WM_LBUTTONDBLCLK) return 0;
                    // A check box flips its own check before BN_CLICKED is sent, so the parent
                    // reads the new state when it handles the click.
                    if (kind == ControlKind::CheckBox)
                        button::SetCheck(hwnd,
                                         button::GetCheck(hwnd) ? BST_UNCHECKED : BST_CHECKED);
                    NotifyCommand(hwnd, BN_CLICKED);
                    return 0;
                case WM_KEYDOWN:
                    // Space acts exactly like a mouse release: it toggles a check box and sends
                    // BN_CLICKED. Other keys go to `DefWindowProc`.
                    if (wParam == VK_SPACE) {
                        if (kind == ControlKind::CheckBox)
                            button::SetCheck(hwnd,
                                             button::GetCheck(hwnd) ? BST_UNCHECKED : BST_CHECKED);
                        NotifyCommand(hwnd, BN_CLICKED);
                        return 0;
                    }
                    break;
                default:
                    break;
            }
            break;
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            if (msg == WM_GETDLGCODE) return DLGC_STATIC;
            // A static sends STN_CLICKED on mouse release only when it has `SS_NOTIFY`. Otherwise
            // the release goes to `DefWindowProc`.
            if (msg == WM_LBUTTONUP && (style & SS_NOTIFY)) {
                NotifyCommand(hwnd, STN_CLICKED);
                return 0;
            }
            break;
        case ControlKind::Edit:
            switch (msg) {
                case WM_GETDLGCODE:
                    return DLGC_WANTCHARS | DLGC_WANTARROWS |
                           ((style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
                case WM_LBUTTONDOWN:
                    SetFocus(hwnd);
                    return 0;
                case WM_CHAR:
                    // `EditChar` makes the change and sends EN_CHANGE itself when the text
                    // changed.
                    EditChar(hwnd, static_cast<char16_t>(wParam));
                    return 0;
                case WM_SETFOCUS:
                    NotifyCommand(hwnd, EN_SETFOCUS);
                    return 0;
                case WM_KILLFOCUS:
                    NotifyCommand(hwnd, EN_KILLFOCUS);
                    return 0;
                default:
                    break;
            }
            break;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            switch (msg) {
                case WM_GETDLGCODE:
                    return DLGC_WANTARROWS | DLGC_WANTCHARS;
                case WM_LBUTTONDOWN:
                    SetFocus(hwnd);
                    return 0;
                case WM_SETFOCUS:
                    NotifyCommand(hwnd, CBN_SETFOCUS);
                    return 0;
                case WM_KILLFOCUS:
                    NotifyCommand(hwnd, CBN_KILLFOCUS);
                    return 0;
                case WM_KEYDOWN: {
                    int count = combo::GetCount(hwnd), cur = combo::GetCurSel(hwnd), next = cur;
                    // Down from no selection gives -1 + 1 = 0, the first item. Up from no
                    // selection also goes to the first item.
                    if (wParam == VK_DOWN) next = cur + 1;
                    if (wParam == VK_UP) next = cur < 0 ? 0 : cur - 1;
                    if (wParam == VK_HOME) next = 0;
                    if (wParam == VK_END) next = count - 1;
                    // A move outside 0..count-1 is dropped. Example: 3 items with item 2 selected,
                    // Down gives 3, so nothing changes and no CBN_SELCHANGE is sent.
                    if (next != cur && next >= 0 && next < count) SelectComboByUser(hwnd, next);
                    return 0;
                }
                default:
                    break;
            }
            break;
        case ControlKind::ListView:
            switch (msg) {
                case WM_GETDLGCODE:
                    return DLGC_WANTARROWS | DLGC_WANTCHARS;
                case WM_LBUTTONDOWN:
                    ListClick(hwnd, lParam, true);
                    return 0;
                case WM_LBUTTONUP:
                    ListClick(hwnd, lParam, false);
                    return 0;
                case WM_LBUTTONDBLCLK: {
                    NMITEMACTIVATE nm;
                    nm.hdr.code = NM_DBLCLK;
                    nm.ptAction = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                    // NM_DBLCLK carries the row under the pointer, or -1 off the rows. The
                    // selection is not changed here.
                    nm.iItem = listview::HitTest(hwnd, nm.ptAction);
                    NotifyParent(hwnd, &nm.hdr);
                    return 0;
                }
                case WM_KEYDOWN:
                    ListKey(hwnd, static_cast<UINT>(wParam));
                    // After the list has handled it, F1 alone also goes on to `DefWindowProc`. All
                    // other keys stop here.
                    if (wParam == VK_F1) break;
                    return 0;
                case WM_SETFOCUS:
                case WM_KILLFOCUS: {
                    NMHDR nm;
                    nm.code = msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS;
                    NotifyParent(hwnd, &nm);
                    return 0;
                }
                default:
                    break;
            }
            break;
        case ControlKind::Tab:
            switch (msg) {
                case WM_GETDLGCODE:
                    return DLGC_WANTARROWS;
                case WM_LBUTTONDOWN: {
                    SetFocus(hwnd);
                    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
                    // Presses below the header strip only take focus.
                    if (y < 0 || y >= TabHeaderHeight(hwnd)) return 0;
                    int left = 2;
                    auto widths = TabWidths(hwnd);
                    // Headers run side by side from x = 2. Example: widths 52 and 60 make the
                    // first tab cover x 2..53 and the second x 54..113.
                    for (std::size_t i = 0; i < widths.size(); ++i) {
                        if (x >= left && x < left + widths[i]) {
                            SelectTabByUser(hwnd, static_cast<int>(i));
                            break;
                        }
                        left += widths[i];
                    }
                    return 0;
                }
                case WM_KEYDOWN: {
                    NMKEY key;
                    key.hdr.code = TCN_KEYDOWN;
                    key.wVKey = static_cast<UINT>(wParam);
                    NotifyParent(hwnd, &key.hdr);
                    int cur = tab::GetCurSel(hwnd);
                    // Left and Right move to the neighbouring tab. `SelectTabByUser` rejects
                    // indices past either end, so the selection does not wrap around.
                    if (wParam == VK_RIGHT) SelectTabByUser(hwnd, cur + 1);
                    if (wParam == VK_LEFT) SelectTabByUser(hwnd, cur - 1);
                    if (wParam == VK_F1) break;
                    return 0;
                }
                default:
                    break;
            }
            break;
        case ControlKind::DateTime:
            if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (msg == WM_LBUTTONDOWN) {
                SetFocus(hwnd);
                return 0;
            }
            break;
        case ControlKind::IpAddress:
            if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (msg == WM_LBUTTONDOWN) {
                SetFocus(hwnd);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Used by input.cpp.
bool UserSelectTab(HWND hwnd, int index) {
    return SelectTabByUser(hwnd, index);
}
bool UserSelectCombo(HWND hwnd, int index) {
    return SelectComboByUser(hwnd, index);
}
std::vector<int> UserTabWidths(HWND hwnd) {
    return TabWidths(hwnd);
}

}  // namespace detail

using namespace detail;

// Windows that are gone report the plain `Window` kind.
ControlKind GetControlKind(HWND hwnd) {
    return Read<ControlKind>(hwnd, {}, ControlKind::Window, [](Window& w) { return w.kind; });
}

// ---------------------------------------------------------------------------
// Buttons and statics.

namespace button {

// Plain `Button` kinds are also accepted, so a button that is not an auto check box can hold a
// check state set by code. Unknown or other kinds read as 0.
int GetCheck(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::CheckBox, ControlKind::Button}, 0,
                     [](Window& w) { return w.ctl.check; });
}

bool SetCheck(HWND hwnd, int state) {
    return Mutate(hwnd, {ControlKind::CheckBox, ControlKind::Button}, kChangeSelection,
                  [&](Window& w) {
                      // Any nonzero `state` is stored as `BST_CHECKED`. Only checked and unchecked
                      // are ever kept.
                      w.ctl.check = state ? BST_CHECKED : BST_UNCHECKED;
                      return true;
                  });
}

bool SetDefaultStyle(HWND hwnd, bool is_default) {
    return Mutate(hwnd, {ControlKind::Button}, kChangeStyle, [&](Window& w) {
        // Only push types (normal or default) are changed. Returning false here means no
        // `kChangeStyle` is reported and the call fails.
        if (!IsPushType(w.style)) return false;
        // Only the button-type bits are replaced, so every other style bit stays.
        w.style = (w.style & ~BS_TYPEMASK) | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        return true;
    });
}

bool IsDefault(HWND hwnd) {
    return Read<bool>(hwnd, {ControlKind::Button}, false,
                      [](Window& w) { return (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; });
}

}  // namespace button

bool CheckDlgButton(HWND dialog, int id, int state) {
    // Works through the dialog's child with that id. The result is whatever `button::SetCheck`
    // gives for that handle.
    return button::SetCheck(GetDlgItem(dialog, id), state);
}

int IsDlgButtonChecked(HWND dialog, int id) {
    return button::GetCheck(GetDlgItem(dialog, id));
}

namespace stat {

bool SetImage(HWND hwnd, ImagePtr image) {
    // Images are accepted on the static kinds and also on plain and owner-draw buttons. `image` is
    // moved into the window only when the kind matches.
    bool ok = Mutate(hwnd,
                     {ControlKind::Static, ControlKind::Icon, ControlKind::Bitmap,
                      ControlKind::Button, ControlKind::OwnerDraw},
                     kChangeImage, [&](Window& w) {
                         w.ctl.image = std::move(image);
                         return true;
                     });
    return ok;
}

ImagePtr GetImage(HWND hwnd) {
    // The empty kind list means any window's stored image is returned. Windows that are gone give
    // null.
    return Read<ImagePtr>(hwnd, {}, nullptr, [](Window& w) { return w.ctl.image; });
}

}  // namespace stat

// ---------------------------------------------------------------------------
// Edits.

namespace edit {

namespace {

// A CRLF pair counts as one line break, and so does a lone CR or a lone LF. Empty text is one
// line. Example: "a", CR, LF, "b", LF, "c" counts 3 lines.
int CountLines(const std::u16string& t) {
    int lines = 1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r') {
            ++lines;
            if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
        } else if (t[i] == u'\n') {
            ++lines;
        }
    }
    return lines;
}

}  // namespace

bool SetLimitText(HWND hwnd, int limit) {
    // Applies to editable combo boxes too, but not to drop-down lists, since `kinds` names only
    // `ComboBox`.
    return Mutate(hwnd, {ControlKind::Edit, ControlKind::ComboBox}, kChangeStyle, [&](Window& w) {
        // A limit of 0 or less stores 32767. Text already longer than a new limit is kept;
        // `EditChar` only refuses further growth.
        w.ctl.limit = limit <= 0 ? 32767 : limit;
        return true;
    });
}

int GetLimitText(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Edit, ControlKind::ComboBox}, 0,
                     [](Window& w) { return w.ctl.limit > 0 ? w.ctl.limit : 32767; });
}

bool SetReadOnly(HWND hwnd, bool read_only) {
    return Mutate(hwnd, {ControlKind::Edit}, kChangeStyle, [&](Window& w) {
        if (read_only)
            w.style |= ES_READONLY;
        else
            w.style &= ~ES_READONLY;
        return true;
    });
}

bool SetPasswordChar(HWND hwnd, char16_t c) {
    // The text is reported as changed as well, because the character masks how it is shown. A zero
    // character also clears `ES_PASSWORD`.
    return Mutate(hwnd, {ControlKind::Edit}, kChangeStyle | kChangeText, [&](Window& w) {
        w.ctl.password_char = c;
        if (c)
            w.style |= ES_PASSWORD;
        else
            w.style &= ~ES_PASSWORD;
        return true;
    });
}

char16_t GetPasswordChar(HWND hwnd) {
    return Read<char16_t>(hwnd, {ControlKind::Edit}, 0,
                          [](Window& w) { return w.ctl.password_char; });
}

bool SetSel(HWND hwnd, int start, int end) {
    // The change mask is 0, so `Changed` still runs but reports no kind of change.
    return Mutate(hwnd, {ControlKind::Edit}, 0, [&](Window& w) {
        int len = static_cast<int>(w.text.size());
        // Any negative `start` collapses the selection to a caret at `sel_start`, and `end` is
        // ignored.
        if (start < 0) {
            // Deselect: the caret stays where the selection started.
            w.ctl.sel_end = w.ctl.sel_start;
            return true;
        }
        w.ctl.sel_start = std::clamp(start, 0, len);
        // A negative `end` selects to the end of the text. Example: 10 characters, SetSel(3, -1)
        // selects 3..10. `start` may be greater than `end`, and the pair is stored unsorted.
        w.ctl.sel_end = end < 0 ? len : std::clamp(end, 0, len);
        return true;
    });
}

int GetLineCount(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Edit}, 0, [](Window& w) { return CountLines(w.text); });
}

int GetFirstVisibleLine(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Edit}, 0,
                     [](Window& w) { return w.ctl.first_visible_line; });
}

// The font metrics and client size are read before `Mutate`, outside window access. A failed
// `GetClientRect` fails the call with no change.
bool ScrollToEnd(HWND hwnd) {
    FontMetrics fm = MetricsOf(hwnd);
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return false;
    int visible = std::max(1, rc.Height() / std::max(1, fm.char_height));
    return Mutate(hwnd, {ControlKind::Edit}, kChangeScroll, [&](Window& w) {
        w.ctl.first_visible_line = std::max(0, CountLines(w.text) - visible);
        int len = static_cast<int>(w.text.size());
        // The caret also moves to the very end of the text.
        w.ctl.sel_start = w.ctl.sel_end = len;
        return true;
    });
}

}  // namespace edit

// ---------------------------------------------------------------------------
// Combo boxes.

namespace combo {

namespace {

// A valid selection copies that item's text into the window text. With no selection, a drop-down
// list shows nothing, while an editable combo box keeps whatever text it had.
void SyncText(Window& w) {
    if (w.ctl.cur_sel >= 0 && w.ctl.cur_sel < static_cast<int>(w.ctl.combo_items.size()))
        w.text = w.ctl.combo_items[static_cast<std::size_t>(w.ctl.cur_sel)].text;
    else if (w.kind == ControlKind::DropDownList)
        w.text.clear();
}

}  // namespace

int InsertString(HWND hwnd, int index, std::u16string_view text) {
    int at = CB_ERR;
    Mutate(hwnd, kCombos, kChangeItems | kChangeSelection, [&](Window& w) {
        auto& items = w.ctl.combo_items;
        int n = static_cast<int>(items.size());
        // An index past the end fails and the function returns `CB_ERR`. Any negative index, not
        // just -1, appends.
        if (index > n) return false;
        at = index < 0 ? n : index;
        items.insert(items.begin() + at, ComboItem{std::u16string(text), 0});
        // A selection at or after the insert point moves down with its item. Example: item 2
        // selected, insert at 1, so item 3 is selected, the same string.
        if (w.ctl.cur_sel >= at) ++w.ctl.cur_sel;
        return true;
    });
    return at;
}

int AddString(HWND hwnd, std::u16string_view text) {
    int at = CB_ERR;
    Mutate(hwnd, kCombos, kChangeItems | kChangeSelection, [&](Window& w) {
        auto& items = w.ctl.combo_items;
        at = static_cast<int>(items.size());
        // In a `CBS_SORT` combo the new string goes before the first item that sorts after it,
        // ignoring case. It therefore lands after any equal items. Example: "apple", "cherry" plus
        // "Banana" inserts at 1.
        if (w.style & CBS_SORT) {
            auto it = std::find_if(items.begin(), items.end(), [&](const ComboItem& item) {
                return text::CompareIgnoreCase(item.text, text) > 0;
            });
            at = static_cast<int>(it - items.begin());
        }
        items.insert(items.begin() + at, ComboItem{std::u16string(text), 0});
        if (w.ctl.cur_sel >= at) ++w.ctl.cur_sel;
        return true;
    });
    return at;
}

bool DeleteString(HWND hwnd, int index) {
    return Mutate(hwnd, kCombos, kChangeItems | kChangeSelection | kChangeText, [&](Window& w) {
        auto& items = w.ctl.combo_items;
        if (index < 0 || index >= static_cast<int>(items.size())) return false;
        items.erase(items.begin() + index);
        // Deleting the selected item leaves no selection. Deleting one before it shifts the
        // selection up so it stays on the same string.
        if (w.ctl.cur_sel == index)
            w.ctl.cur_sel = -1;
        else if (w.ctl.cur_sel > index)
            --w.ctl.cur_sel;
        SyncText(w);
        return true;
    });
}

bool SetItemData(HWND hwnd, int index, LPARAM data) {
    return Mutate(hwnd, kCombos, kChangeItems, [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.ctl.combo_items.size())) return false;
        w.ctl.combo_items[static_cast<std::size_t>(index)].data = data;
        return true;
    });
}

LPARAM GetItemData(HWND hwnd, int index) {
    return Read<LPARAM>(hwnd, kCombos, CB_ERR, [&](Window& w) -> LPARAM {
        if (index < 0 || index >= static_cast<int>(w.ctl.combo_items.size())) return CB_ERR;
        return w.ctl.combo_items[static_cast<std::size_t>(index)].data;
    });
}

int SetCurSel(HWND hwnd, int index) {
    int result = CB_ERR;
    Mutate(hwnd, kCombos, kChangeSelection | kChangeText, [&](Window& w) {
        // Any index outside -1..count-1, and -1 itself, clears the selection. The change is still
        // reported, but `CB_ERR` is returned for all of these, including a deliberate -1.
        if (index >= static_cast<int>(w.ctl.combo_items.size()) || index < -1) {
            w.ctl.cur_sel = -1;
            SyncText(w);
            return true;
        }
        w.ctl.cur_sel = index;
        SyncText(w);
        result = index;
        return true;
    });
    return result;
}

int GetCurSel(HWND hwnd) {
    // Windows that are not combo boxes give `CB_ERR`, not the -1 of "no selection".
    return Read<int>(hwnd, kCombos, CB_ERR, [](Window& w) { return w.ctl.cur_sel; });
}

bool ResetContent(HWND hwnd) {
    return Mutate(hwnd, kCombos, kChangeItems | kChangeSelection | kChangeText, [](Window& w) {
        w.ctl.combo_items.clear();
        w.ctl.cur_sel = -1;
        w.text.clear();
        return true;
    });
}

int GetCount(HWND hwnd) {
    return Read<int>(hwnd, kCombos, 0,
                     [](Window& w) { return static_cast<int>(w.ctl.combo_items.size()); });
}

std::u16string GetLBText(HWND hwnd, int index) {
    // An out-of-range index gives an empty string, the same as an item whose text is empty.
    return Read<std::u16string>(hwnd, kCombos, {}, [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.ctl.combo_items.size()))
            return std::u16string();
        return w.ctl.combo_items[static_cast<std::size_t>(index)].text;
    });
}

namespace {

int Find(HWND hwnd, int start, std::u16string_view s, bool exact) {
    // Searches a copy of the items taken through `GetItems`, so comparisons run outside window
    // access.
    auto items = GetItems(hwnd);
    int n = static_cast<int>(items.size());
    if (n == 0) return CB_ERR;
    // The search starts just after `start` and wraps around, so `start` itself is checked last.
    // Example: 4 items, start 2 checks 3, 0, 1, 2. A negative or out-of-range `start` begins at
    // item 0.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const auto& t = items[static_cast<std::size_t>(i)].text;
        if (exact) {
            if (text::EqualsIgnoreCase(t, s)) return i;
        } else if (t.size() >= s.size() &&
                   text::EqualsIgnoreCase(std::u16string_view(t).substr(0, s.size()), s)) {
            return i;
        }
    }
    return CB_ERR;
}

}  // namespace

int FindString(HWND hwnd, int start, std::u16string_view prefix) {
    return Find(hwnd, start, prefix, false);
}

int FindStringExact(HWND hwnd, int start, std::u16string_view text) {
    return Find(hwnd, start, text, true);
}

int SelectString(HWND hwnd, int start, std::u16string_view prefix) {
    int i = FindString(hwnd, start, prefix);
    if (i == CB_ERR) return CB_ERR;
    // The selection changes through `SetCurSel` without CBN_SELCHANGE. On success the matching
    // index is returned.
    return SetCurSel(hwnd, i);
}

std::vector<ComboItem> GetItems(HWND hwnd) {
    return Read<std::vector<ComboItem>>(hwnd, kCombos, {},
                                        [](Window& w) { return w.ctl.combo_items; });
}

bool SetRedraw(HWND hwnd, bool on) {
    // Turning redraw back on also reports `kChangeItems`, so item changes made while redraw was
    // off are reported along with it.
    return Mutate(hwnd, kCombos, kChangeRedraw | (on ? kChangeItems : 0u), [&](Window& w) {
        w.ctl.redraw = on;
        return true;
    });
}

}  // namespace combo

// ---------------------------------------------------------------------------
// List views.

namespace listview {

int InsertColumn(HWND hwnd, int index, std::u16string_view text, int width) {
    int at = -1;
    Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        auto& cols = w.ctl.columns;
        // Any index, including a negative one, is clamped into 0..column count, so the call always
        // inserts and returns the clamped position.
        at = std::clamp(index, 0, static_cast<int>(cols.size()));
        cols.insert(cols.begin() + at, ListColumn{std::u16string(text), std::max(0, width)});
        // Sub-item texts move with their columns (column 0 is the item text).
        if (at > 0)
            for (auto& r : w.ctl.rows)
                if (static_cast<int>(r.texts.size()) > at)
                    r.texts.insert(r.texts.begin() + at, std::u16string());
        return true;
    });
    return at;
}

int GetColumnCount(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::ListView}, 0,
                     [](Window& w) { return static_cast<int>(w.ctl.columns.size()); });
}

bool SetColumnWidth(HWND hwnd, int column, int width) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        if (column < 0 || column >= static_cast<int>(w.ctl.columns.size())) return false;
        // Negative widths are stored as 0.
        w.ctl.columns[static_cast<std::size_t>(column)].width = std::max(0, width);
        return true;
    });
}

int GetColumnWidth(HWND hwnd, int column) {
    return Read<int>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) {
        // An unknown column reads as width 0, the same as a real zero-width column.
        if (column < 0 || column >= static_cast<int>(w.ctl.columns.size())) return 0;
        return w.ctl.columns[static_cast<std::size_t>(column)].width;
    });
}

int InsertItem(HWND hwnd, int index, std::u16string_view text, LPARAM data) {
    int at = -1;
    Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        auto& rows = w.ctl.rows;
        // A negative index appends, and anything past the end is clamped to append. The new row
        // has only its item text and a state of 0.
        at = std::clamp(index < 0 ? static_cast<int>(rows.size()) : index, 0,
                        static_cast<int>(rows.size()));
        ListRow r;
        r.texts.push_back(std::u16string(text));
        r.data = data;
        rows.insert(rows.begin() + at, std::move(r));
        return true;
    });
    return at;
}

bool SetItemText(HWND hwnd, int row, int column, std::u16string_view text) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        // Column 0 is always allowed, even on a list with no columns. Other columns must exist in
        // `columns`.
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size()) || column < 0 ||
            column >= std::max<int>(1, static_cast<int>(w.ctl.columns.size())))
            return false;
        auto& texts = w.ctl.rows[static_cast<std::size_t>(row)].texts;
        // A row's texts are padded with empty strings up to `column`, so rows can have different
        // numbers of stored texts.
        if (static_cast<int>(texts.size()) <= column)
            texts.resize(static_cast<std::size_t>(column) + 1);
        texts[static_cast<std::size_t>(column)] = std::u16string(text);
        return true;
    });
}

std::u16string GetItemText(HWND hwnd, int row, int column) {
    return Read<std::u16string>(hwnd, {ControlKind::ListView}, {}, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size()) || column < 0)
            return std::u16string();
        const auto& texts = w.ctl.rows[static_cast<std::size_t>(row)].texts;
        // Texts missing at the end of a row read as empty.
        return column < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(column)]
                                                       : std::u16string();
    });
}

bool SetItemData(HWND hwnd, int row, LPARAM data) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        w.ctl.rows[static_cast<std::size_t>(row)].data = data;
        return true;
    });
}

LPARAM GetItemData(HWND hwnd, int row) {
    // Unknown rows read as 0, the same as a row whose data is 0.
    return Read<LPARAM>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) -> LPARAM {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return 0;
        return w.ctl.rows[static_cast<std::size_t>(row)].data;
    });
}

bool SetItemState(HWND hwnd, int row, UINT state, UINT mask) {
    // Only the selected and focused bits can be changed. Other bits in `mask` are dropped, and so
    // their bits in `state` are ignored.
    mask &= LVIS_SELECTED | LVIS_FOCUSED;
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    int count = GetItemCount(hwnd);
    // Row -1 changes every row, trying them all even after a refusal. The call returns true only
    // if every row's change went through.
    if (row == -1) {
        bool all = true;
        for (int r = 0; r < count; ++r)
            all = ChangeRowState(hwnd, r, state, mask) && all;
        return all;
    }
    if (row < 0 || row >= count) return false;
    // What moves away from other rows first: their selection (single
    // selection) and their focus. Both are announced even when the first is
    // refused, so a parent sees the whole move before deciding.
    bool refused = false;
    // In a single-selection list, selecting a row first deselects the others, and giving a row
    // focus takes focus from the others. Every one of those changes is attempted before the result
    // is judged.
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (style & LVS_SINGLESEL))
        for (int r : RowsWith(hwnd, LVIS_SELECTED, row))
            refused = !ChangeRowState(hwnd, r, 0, LVIS_SELECTED) || refused;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (int r : RowsWith(hwnd, LVIS_FOCUSED, row))
            refused = !ChangeRowState(hwnd, r, 0, LVIS_FOCUSED) || refused;
    // If the parent refused any of those changes, the target row is left as it was. Changes the
    // parent did not refuse stay in effect.
    if (refused) return false;
    return ChangeRowState(hwnd, row, state, mask);
}

UINT GetItemState(HWND hwnd, int row, UINT mask) {
    return Read<UINT>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) -> UINT {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return 0;
        // Only the bits in `mask` are returned. A mask of 0 always gives 0.
        return w.ctl.rows[static_cast<std::size_t>(row)].state & mask;
    });
}

int GetNextItem(HWND hwnd, int start, int flags) {
    return Read<int>(hwnd, {ControlKind::ListView}, -1, [&](Window& w) {
        int n = static_cast<int>(w.ctl.rows.size());
        // Searches forward only, from the row after `start`, and never wraps. Start -1 begins at
        // row 0. Flags 0 return the next row whatever its state. Both flag bits together require a
        // row that is selected and focused.
        for (int i = std::max(0, start + 1); i < n; ++i) {
            UINT st = w.ctl.rows[static_cast<std::size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
            if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
            return i;
        }
        return -1;
    });
}

bool DeleteItem(HWND hwnd, int row) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems | kChangeSelection, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        // No LVN_ITEMCHANGED is sent for the deleted row, even if it was selected or focused.
        w.ctl.rows.erase(w.ctl.rows.begin() + row);
        int n = static_cast<int>(w.ctl.rows.size());
        // The top row is pulled back inside the remaining rows. Example: 5 rows with top 4,
        // deleting one leaves 4 rows and top 3. An empty list gets top 0.
        w.ctl.top_index = std::clamp(w.ctl.top_index, 0, std::max(0, n - 1));
        return true;
    });
}

bool DeleteAllItems(HWND hwnd) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems | kChangeSelection, [](Window& w) {
        w.ctl.rows.clear();
        w.ctl.top_index = 0;
        return true;
    });
}

int GetItemCount(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::ListView}, 0,
                     [](Window& w) { return static_cast<int>(w.ctl.rows.size()); });
}

int FindItem(HWND hwnd, int start, std::u16string_view text) {
    return Read<int>(hwnd, {ControlKind::ListView}, -1, [&](Window& w) {
        int n = static_cast<int>(w.ctl.rows.size());
        for (int i = std::max(0, start + 1); i < n; ++i) {
            const auto& t = w.ctl.rows[static_cast<std::size_t>(i)].texts;
            // Matches the item text (column 0) exactly and with case, unlike the combo searches,
            // which ignore case. The search goes forward from the row after `start` without
            // wrapping.
            if (!t.empty() && t[0] == text) return i;
        }
        return -1;
    });
}

bool SetExtendedStyle(HWND hwnd, DWORD ex_style) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeStyle, [&](Window& w) {
        // The whole extended style is replaced, not merged, so callers must pass every bit they
        // want kept.
        w.ctl.list_ex_style = ex_style;
        return true;
    });
}

DWORD GetExtendedStyle(HWND hwnd) {
    return Read<DWORD>(hwnd, {ControlKind::ListView}, 0,
                       [](Window& w) { return w.ctl.list_ex_style; });
}

int GetRowHeight(HWND hwnd) {
    // Rows are the font's character height plus 2 pixels. `GetItemRect`, `HitTest`,
    // `EnsureVisible` and `ListKey` all use this height.
    return MetricsOf(hwnd).char_height + 2;
}

int GetHeaderHeight(HWND hwnd) {
    // The style is read straight from the window, so a list with `LVS_NOCOLUMNHEADER` puts row 0
    // at y = 0.
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) return 0;
    return MetricsOf(hwnd).char_height + 8;
}

namespace {

int TotalWidth(HWND hwnd) {
    int total = 0;
    // The row width is the sum of every column width. With no columns it is 0.
    for (const auto& c : GetColumns(hwnd))
        total += c.width;
    return total;
}

}  // namespace

bool GetItemRect(HWND hwnd, int row, RECT* rect) {
    if (!rect || row < 0 || row >= GetItemCount(hwnd)) return false;
    int rh = GetRowHeight(hwnd);
    // Rows are laid out from `top_index`, so rows scrolled above it get a top above the header or
    // a negative top. Example: header 20, rows 18, top 2, row 5 gives 20 + 3 * 18 = 74.
    int top = GetHeaderHeight(hwnd) + (row - GetTopIndex(hwnd)) * rh;
    *rect = RECT{0, top, TotalWidth(hwnd), top + rh};
    return true;
}

SIZE ApproximateViewRect(HWND hwnd, int rows) {
    // A negative `rows` means the current number of rows.
    int n = rows < 0 ? GetItemCount(hwnd) : rows;
    return SIZE{TotalWidth(hwnd), GetHeaderHeight(hwnd) + n * GetRowHeight(hwnd)};
}

int GetTopIndex(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::ListView}, 0, [](Window& w) { return w.ctl.top_index; });
}

bool EnsureVisible(HWND hwnd, int row) {
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return false;
    int rh = std::max(1, GetRowHeight(hwnd));
    // Counts whole rows that fit below the header, at least 1, the same page size `ListKey` uses.
    int visible = std::max(1, (rc.Height() - GetHeaderHeight(hwnd)) / rh);
    return Mutate(hwnd, {ControlKind::ListView}, kChangeScroll, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        if (row < w.ctl.top_index) w.ctl.top_index = row;
        // Scrolls as little as possible: up to the row when it is above the view, or until it is
        // the last visible row. Example: 10 visible rows, top 0, row 12 gives top 3.
        if (row >= w.ctl.top_index + visible) w.ctl.top_index = row - visible + 1;
        return true;
    });
}

int HitTest(HWND hwnd, POINT p) {
    int header = GetHeaderHeight(hwnd);
    // Points in the header, or left of the control, hit no row.
    if (p.y < header || p.x < 0) return -1;
    // The row is the top row plus whole row heights below the header. Example: header 20, rows 18,
    // top 0, y = 60 gives (60 - 20) / 18 = row 2.
    int row = GetTopIndex(hwnd) + (p.y - header) / std::max(1, GetRowHeight(hwnd));
    if (row >= GetItemCount(hwnd)) return -1;
    int width = TotalWidth(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Normally only the columns' width counts as inside a row. With `LVS_EX_FULLROWSELECT`, a row
    // also stretches across the whole client width.
    if (GetExtendedStyle(hwnd) & LVS_EX_FULLROWSELECT) width = std::max(width, rc.Width());
    if (p.x >= width) return -1;
    return row;
}

std::vector<ListColumn> GetColumns(HWND hwnd) {
    return Read<std::vector<ListColumn>>(hwnd, {ControlKind::ListView}, {},
                                         [](Window& w) { return w.ctl.columns; });
}

std::vector<ListRow> GetRows(HWND hwnd) {
    return Read<std::vector<ListRow>>(hwnd, {ControlKind::ListView}, {},
                                      [](Window& w) { return w.ctl.rows; });
}

bool SetCustomDraw(HWND hwnd, ListCustomDraw hook) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        w.custom_draw = std::move(hook);
        return true;
    });
}

ListCellStyle GetCellStyle(HWND hwnd, int row, int column) {
    // The hook is copied out and then called after `Read` returns. The hook can therefore call
    // other control functions on the same window.
    ListCustomDraw hook = Read<ListCustomDraw>(hwnd, {ControlKind::ListView}, {},
                                               [](Window& w) { return w.custom_draw; });
    if (!hook) return ListCellStyle{};
    return hook(hwnd, row, column);
}

bool SetRedraw(HWND hwnd, bool on) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeRedraw | (on ? kChangeItems : 0u),
                  [&](Window& w) {
                      w.ctl.redraw = on;
                      return true;
                  });
}

}  // namespace listview

// ---------------------------------------------------------------------------
// Tabs.

namespace tab {

int InsertItem(HWND hwnd, int index, std::u16string_view text) {
    int at = -1;
    Mutate(hwnd, {ControlKind::Tab}, kChangeItems | kChangeSelection, [&](Window& w) {
        auto& tabs = w.ctl.tabs;
        at = std::clamp(index < 0 ? static_cast<int>(tabs.size()) : index, 0,
                        static_cast<int>(tabs.size()));
        tabs.insert(tabs.begin() + at, std::u16string(text));
        // The first tab added to an empty control becomes the current one. A later insert at or
        // before the current tab moves the selection along with it.
        if (w.ctl.cur_sel < 0)
            w.ctl.cur_sel = 0;
        else if (w.ctl.cur_sel >= at)
            ++w.ctl.cur_sel;
        return true;
    });
    return at;
}

int GetItemCount(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Tab}, 0,
                     [](Window& w) { return static_cast<int>(w.ctl.tabs.size()); });
}

std::u16string GetItemText(HWND hwnd, int index) {
    return Read<std::u16string>(hwnd, {ControlKind::Tab}, {}, [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.ctl.tabs.size())) return std::u16string();
        return w.ctl.tabs[static_cast<std::size_t>(index)];
    });
}

bool DeleteAllItems(HWND hwnd) {
    return Mutate(hwnd, {ControlKind::Tab}, kChangeItems | kChangeSelection, [](Window& w) {
        w.ctl.tabs.clear();
        w.ctl.cur_sel = -1;
        return true;
    });
}

int SetCurSel(HWND hwnd, int index) {
    int previous = -1;
    Mutate(hwnd, {ControlKind::Tab}, kChangeSelection, [&](Window& w) {
        // Out-of-range indices change nothing and return -1. A valid call returns the previous
        // selection and sends no notifications; `SelectTabByUser` sends those.
        if (index < 0 || index >= static_cast<int>(w.ctl.tabs.size())) return false;
        previous = w.ctl.cur_sel;
        w.ctl.cur_sel = index;
        return true;
    });
    return previous;
}

int GetCurSel(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Tab}, -1, [](Window& w) { return w.ctl.cur_sel; });
}

bool AdjustRect(HWND hwnd, bool larger, RECT* rect) {
    if (!rect || GetControlKind(hwnd) != ControlKind::Tab) return false;
    // The border is 2 pixels on the left, right and bottom, and the header strip plus 2 on top.
    // Example: character height 16 gives a header of 26, and the smaller rect of {0,0,100,100}
    // becomes {2,26,98,98}.
    int header = TabHeaderHeight(hwnd) + 2;
    // `larger` turns a display area into the full control rect. Otherwise the control rect shrinks
    // to its display area.
    if (larger) {
        rect->left -= 2;
        rect->right += 2;
        rect->top -= header;
        rect->bottom += 2;
    } else {
        rect->left += 2;
        // When shrinking, right and bottom never pass left and top, so a tiny rect becomes empty
        // instead of inverted.
        rect->right = std::max(rect->left, rect->right - 2);
        rect->top += header;
        rect->bottom = std::max(rect->top, rect->bottom - 2);
    }
    return true;
}

bool SetMinTabWidth(HWND hwnd, int width) {
    return Mutate(hwnd, {ControlKind::Tab}, kChangeItems, [&](Window& w) {
        // Negative widths are stored as 0, which leaves only the text-based width in `TabWidths`.
        w.ctl.min_tab_width = std::max(0, width);
        return true;
    });
}

std::vector<std::u16string> GetItems(HWND hwnd) {
    return Read<std::vector<std::u16string>>(hwnd, {ControlKind::Tab}, {},
                                             [](Window& w) { return w.ctl.tabs; });
}

}  // namespace tab

// ---------------------------------------------------------------------------
// Progress bars.

namespace progress {

bool SetRange(HWND hwnd, int min, int max) {
    return Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        w.ctl.range_min = min;
        // A maximum below the minimum is raised to the minimum. The current position is then
        // pulled into the new range.
        w.ctl.range_max = std::max(min, max);
        w.ctl.pos = std::clamp(w.ctl.pos, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
}

std::pair<int, int> GetRange(HWND hwnd) {
    return Read<std::pair<int, int>>(hwnd, {ControlKind::Progress}, {0, 0}, [](Window& w) {
        return std::pair<int, int>(w.ctl.range_min, w.ctl.range_max);
    });
}

int SetPos(HWND hwnd, int pos) {
    int previous = 0;
    Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        previous = w.ctl.pos;
        // Positions outside the range are clamped. The previous position is returned, or 0 for a
        // non-progress window.
        w.ctl.pos = std::clamp(pos, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
    return previous;
}

int GetPos(HWND hwnd) {
    return Read<int>(hwnd, {ControlKind::Progress}, 0, [](Window& w) { return w.ctl.pos; });
}

int SetStep(HWND hwnd, int step) {
    int previous = 0;
    // The change mask is 0 because the step does not move the bar.
    Mutate(hwnd, {ControlKind::Progress}, 0, [&](Window& w) {
        previous = w.ctl.step;
        w.ctl.step = step;
        return true;
    });
    return previous;
}

int StepIt(HWND hwnd) {
    int previous = 0;
    Mutate(hwnd, {ControlKind::Progress}, kChangeValue, [&](Window& w) {
        previous = w.ctl.pos;
        int next = w.ctl.pos + w.ctl.step;
        // Past the end the bar starts over, as the platform's does.
        if (next > w.ctl.range_max) next = w.ctl.range_min + (next - w.ctl.range_max);
        if (next < w.ctl.range_min) next = w.ctl.range_max - (w.ctl.range_min - next);
        w.ctl.pos = std::clamp(next, w.ctl.range_min, w.ctl.range_max);
        return true;
    });
    return previous;
}

}  // namespace progress

// ---------------------------------------------------------------------------
// Date-time pickers.

namespace {

bool IsLeap(int y) {
    // A century year is a leap year only when it is also divisible by 400.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1..12 have 0 days, so `ValidTime` rejects any day in them.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidTime(const SYSTEMTIME& st) {
    // Only field ranges are checked. `wDayOfWeek` is not checked; `SetSystemTime` clears it and
    // `GetSystemTime` recomputes it.
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
           st.wDay >= 1 && st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 &&
           st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

std::uint64_t Key(const SYSTEMTIME& st) {
    // Packs the fields into one number that sorts in time order. Each field is scaled by a base
    // larger than its range. Milliseconds are left out. Example: the same clock time on
    // consecutive days differs by 24 * 60 * 60 = 86400.
    return ((((static_cast<std::uint64_t>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay) * 24 +
             st.wHour) *
                60 +
            st.wMinute) *
               60 +
           st.wSecond;
}

WORD DayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // The result indexes `kDayShort` and `kDayLong`, where 0 is Sunday.
    if (m < 3) y -= 1;
    return static_cast<WORD>((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
}

void ClampTime(ControlState& c) {
    // The minimum is applied first and the maximum second, so if a minimum lies after the maximum,
    // the maximum wins. Equal keys are not moved, even when their milliseconds differ.
    if (c.has_min && Key(c.time) < Key(c.time_min)) c.time = c.time_min;
    if (c.has_max && Key(c.time) > Key(c.time_max)) c.time = c.time_max;
}

const char16_t* const kMonthShort[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const kMonthLong[] = {u"January",   u"February", u"March",    u"April",
                                      u"May",       u"June",     u"July",     u"August",
                                      u"September", u"October",  u"November", u"December"};
const char16_t* const kDayShort[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const kDayLong[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                    u"Thursday", u"Friday", u"Saturday"};

// Pads with leading zeros up to `width` but never cuts digits off. Example: Num(7, 2) gives "07",
// while Num(1234, 2) stays "1234".
std::u16string Num(int v, int width) {
    std::u16string s = text::FromUtf8(std::to_string(v));
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), u'0');
    return s;
}

}  // namespace

namespace detail {
bool ValidSystemTime(const SYSTEMTIME& st) {
    return ValidTime(st);
}
}  // namespace detail

// Runs of the same letter are read as one field, with the run's length choosing the form. Text in
// single quotes is copied as is, and any other character is copied as is too. Example: "h:mm tt"
// with hour 13, minute 5 gives "1:05 PM".
std::u16string FormatDateTime(const SYSTEMTIME& st, std::u16string_view format) {
    std::u16string out;
    std::size_t i = 0;
    while (i < format.size()) {
        char16_t c = format[i];
        if (c == u'\'') {
            // Quoted literal; '' is a quote.
            ++i;
            // A doubled quote inside quoted text writes one quote. A quote with no closing partner
            // treats the rest of the format as literal.
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += format[i++];
            }
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        int count = static_cast<int>(n);
        // Hours 0 and 12 both show as 12 in the 12-hour form.
        int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        switch (c) {
            case u'y':
                // One y gives the last digit, two give the last two digits padded, and three or
                // more give the year padded to 4 digits.
                if (count == 1)
                    out += Num(st.wYear % 10, 1);
                else if (count == 2)
                    out += Num(st.wYear % 100, 2);
                else
                    out += Num(st.wYear, 4);
                break;
            case u'M':
                // One or two M give the number. Three give the short name and four or more the
                // long name. A month outside 1..12 writes nothing in the name forms.
                if (count <= 2)
                    out += Num(st.wMonth, count);
                else if (st.wMonth >= 1 && st.wMonth <= 12)
                    out += count == 3 ? kMonthShort[st.wMonth - 1] : kMonthLong[st.wMonth - 1];
                break;
            case u'd':
                if (count <= 2) {
                    out += Num(st.wDay, count);
                } else {
                    // The month is clamped only for the weekday lookup. Day and year go in
                    // unchecked.
                    WORD dow = DayOfWeek(st.wYear, std::clamp<int>(st.wMonth, 1, 12), st.wDay);
                    out += count == 3 ? kDayShort[dow] : kDayLong[dow];
                }
                break;
            case u'h':
                // Width is capped at 2, so "hhh" formats like "hh".
                out += Num(hour12, std::min(count, 2));
                break;
            case u'H':
                out += Num(st.wHour, std::min(count, 2));
                break;
            case u'm':
                out += Num(st.wMinute, std::min(count, 2));
                break;
            case u's':
                out += Num(st.wSecond, std::min(count, 2));
                break;
            case u't':
                // One t gives "A" or "P", and two or more give "AM" or "PM".
                if (count == 1)
                    out += st.wHour < 12 ? u"A" : u"P";
                else
                    out += st.wHour < 12 ? u"AM" : u"PM";
                break;
            default:
                // Unrecognised characters are copied once per repeat, so a run of three dashes
                // stays three dashes.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

namespace datetime {

bool SetSystemTime(HWND hwnd, const SYSTEMTIME& st) {
    // Invalid times are refused before the window is touched.
    if (!ValidTime(st)) return false;
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue, [&](Window& w) {
        w.ctl.time = st;
        w.ctl.time.wDayOfWeek = 0;
        // The new time is pulled inside any stored minimum and maximum, so the stored time can
        // differ from `st`.
        ClampTime(w.ctl);
        return true;
    });
}

DWORD GetSystemTime(HWND hwnd, SYSTEMTIME* st) {
    // A null output, or a window that is not a date-time picker, gives `GDT_NONE`.
    if (!st) return GDT_NONE;
    bool ok = Read<bool>(hwnd, {ControlKind::DateTime}, false, [&](Window& w) {
        *st = w.ctl.time;
        return true;
    });
    if (!ok) return GDT_NONE;
    // The weekday is always recomputed from the stored date, whatever was stored.
    st->wDayOfWeek = DayOfWeek(st->wYear, st->wMonth, st->wDay);
    return GDT_VALID;
}

bool SetRange(HWND hwnd, DWORD which, const SYSTEMTIME& min, const SYSTEMTIME& max) {
    // Only the bounds named in `which` are validated. The other argument is ignored.
    if ((which & GDTR_MIN) && !ValidTime(min)) return false;
    if ((which & GDTR_MAX) && !ValidTime(max)) return false;
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue, [&](Window& w) {
        // A bound left out of `which` is removed, not kept. `ClampTime` then applies only the
        // bounds that remain.
        w.ctl.has_min = (which & GDTR_MIN) != 0;
        w.ctl.has_max = (which & GDTR_MAX) != 0;
        if (w.ctl.has_min) w.ctl.time_min = min;
        if (w.ctl.has_max) w.ctl.time_max = max;
        ClampTime(w.ctl);
        return true;
    });
}

DWORD GetRange(HWND hwnd, SYSTEMTIME* min, SYSTEMTIME* max) {
    // Null outputs are skipped. The returned flags still say which bounds exist.
    return Read<DWORD>(hwnd, {ControlKind::DateTime}, 0, [&](Window& w) {
        DWORD r = 0;
        if (w.ctl.has_min) {
            r |= GDTR_MIN;
            if (min) *min = w.ctl.time_min;
        }
        if (w.ctl.has_max) {
            r |= GDTR_MAX;
            if (max) *max = w.ctl.time_max;
        }
        return r;
    });
}

bool SetFormat(HWND hwnd, std::u16string_view format) {
    // Changing the format also reports a text change, because `GetDisplayText` formats with it.
    return Mutate(hwnd, {ControlKind::DateTime}, kChangeValue | kChangeText, [&](Window& w) {
        w.ctl.format = std::u16string(format);
        return true;
    });
}

std::u16string GetFormat(HWND hwnd) {
    return Read<std::u16string>(hwnd, {ControlKind::DateTime}, {},
                                [](Window& w) { return w.ctl.format; });
}

std::u16string GetDisplayText(HWND hwnd) {
    SYSTEMTIME st;
    if (GetSystemTime(hwnd, &st) != GDT_VALID) return {};
    std::u16string fmt = GetFormat(hwnd);
    // An empty stored format falls back to "M/d/yyyy".
    return FormatDateTime(st, fmt.empty() ? u"M/d/yyyy" : fmt);
}

}  // namespace datetime

// ---------------------------------------------------------------------------
// IP address controls.

namespace ipaddr {

bool SetAddress(HWND hwnd, std::uint32_t address) {
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue | kChangeText, [&](Window& w) {
        for (int i = 0; i < 4; ++i)
            w.ctl.ip_fields[i] = static_cast<int>((address >> (24 - 8 * i)) & 0xFF);
        return true;
    });
}

int GetAddress(HWND hwnd, std::uint32_t* address) {
    return Read<int>(hwnd, {ControlKind::IpAddress}, 0, [&](Window& w) {
        std::uint32_t a = 0;
        int filled = 0;
        for (int i = 0; i < 4; ++i) {
            int v = w.ctl.ip_fields[i];
            if (v >= 0) {
                ++filled;
                // Blank fields (-1) add no bits, so they read as 0 in the packed address. The
                // returned count tells how many fields were really filled.
                a |= static_cast<std::uint32_t>(v & 0xFF) << (24 - 8 * i);
            }
        }
        if (address) *address = a;
        return filled;
    });
}

bool ClearAddress(HWND hwnd) {
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue | kChangeText, [](Window& w) {
        // -1 marks a blank field throughout this namespace.
        for (int& f : w.ctl.ip_fields)
            f = -1;
        return true;
    });
}

bool IsBlank(HWND hwnd) {
    // A window that is not an IP address control reads as blank.
    return Read<bool>(hwnd, {ControlKind::IpAddress}, true, [](Window& w) {
        for (int f : w.ctl.ip_fields)
            if (f >= 0) return false;
        return true;
    });
}

bool SetRange(HWND hwnd, int field, int low, int high) {
    // Ranges must lie within 0..255 with `low` not above `high`. A range with low equal to high is
    // allowed.
    if (field < 0 || field > 3 || low < 0 || high > 255 || low > high) return false;
    return Mutate(hwnd, {ControlKind::IpAddress}, kChangeValue, [&](Window& w) {
        w.ctl.ip_low[field] = low;
        w.ctl.ip_high[field] = high;
        // A filled field is pulled into the new range. A blank field stays blank.
        if (w.ctl.ip_fields[field] >= 0)
            w.ctl.ip_fields[field] = std::clamp(w.ctl.ip_fields[field], low, high);
        return true;
    });
}

int GetField(HWND hwnd, int field) {
    if (field < 0 || field > 3) return -1;
    // -1 means either a blank field or a window that is not an IP address control.
    return Read<int>(hwnd, {ControlKind::IpAddress}, -1,
                     [&](Window& w) { return w.ctl.ip_fields[field]; });
}

std::u16string GetText(HWND hwnd) {
    return Read<std::u16string>(hwnd, {ControlKind::IpAddress}, {}, [](Window& w) {
        std::u16string out;
        for (int i = 0; i < 4; ++i) {
            // Dots are always written, and blank fields add nothing between them. Example: only
            // field 0 filled with 10 gives "10...".
            if (i) out += u'.';
            if (w.ctl.ip_fields[i] >= 0) out += Num(w.ctl.ip_fields[i], 1);
        }
        return out;
    });
}

}  // namespace ipaddr

}  // namespace ov::ui
