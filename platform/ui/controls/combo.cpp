// Combo boxes and drop-down lists: the entries, the selection (which is also
// the window text) and what the arrow keys do. The user's selection sends
// CBN_SELCHANGE; a selection made in code sends nothing.

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

// Most combo calls accept either kind, since both keep their entries, selection and item data in
// the same fields.
constexpr auto kCombos = {ControlKind::ComboBox, ControlKind::DropDownList};

// This is the user path: it checks the range first and then sends CBN_SELCHANGE, unlike
// combo::SetCurSel, which sends nothing. The arrow keys and UserSelectCombo both come through
// here.
bool SelectComboByUser(HWND hwnd, int index) {
    if (index < 0 || index >= combo::GetCount(hwnd)) return false;
    combo::SetCurSel(hwnd, index);
    NotifyCommand(hwnd, CBN_SELCHANGE);
    return true;
}

// The window text follows the selection (a drop-down list without one shows
// nothing).
void SyncText(Window& w) {
    // A ComboBox with no valid selection keeps whatever text it has; only a DropDownList is
    // blanked.
    if (w.ctl.cur_sel >= 0 && w.ctl.cur_sel < static_cast<int>(w.ctl.combo_items.size()))
        w.text = w.ctl.combo_items[static_cast<std::size_t>(w.ctl.cur_sel)].text;
    else if (w.kind == ControlKind::DropDownList)
        w.text.clear();
}

// The search is circular: it starts just after start and wraps, so each entry is tested once; a
// start of -1 or out of range begins at 0. Example: with 3 entries and start 1 it tests 2, 0, then
// 1. Matching ignores case, and an empty prefix matches the first entry tested.
int Find(HWND hwnd, int start, std::u16string_view s, bool exact) {
    // It scans a copy of the entries taken through GetItems.
    auto items = combo::GetItems(hwnd);
    int n = static_cast<int>(items.size());
    if (n == 0) return CB_ERR;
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

ControlResult ComboProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_GETDLGCODE:
            // Arrow keys and characters stay with the combo instead of being used for dialog
            // navigation.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            return TakeFocus(m);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return NotifyFocus(m, CBN_SETFOCUS, CBN_KILLFOCUS);
        case WM_KEYDOWN: {
            const HWND hwnd = m.hwnd;
            // With no selection, cur is -1, so both Down and Up give 0 and select the first entry.
            // End on an empty list gives -1, which the range test then rejects.
            int count = combo::GetCount(hwnd), cur = combo::GetCurSel(hwnd), next = cur;
            if (m.wParam == VK_DOWN) next = cur + 1;
            if (m.wParam == VK_UP) next = cur < 0 ? 0 : cur - 1;
            if (m.wParam == VK_HOME) next = 0;
            if (m.wParam == VK_END) next = count - 1;
            // A key that does not move the selection, or would move it past either end (Down on
            // the last entry), does nothing and sends no notification.
            if (next != cur && next >= 0 && next < count) SelectComboByUser(hwnd, next);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

bool UserSelectCombo(HWND hwnd, int index) {
    return SelectComboByUser(hwnd, index);
}

}  // namespace detail

using namespace detail;

namespace combo {

int InsertString(HWND hwnd, int index, std::u16string_view text) {
    int at = CB_ERR;
    Mutate(hwnd, kCombos, kChangeItems | kChangeSelection, [&](Window& w) {
        auto& items = w.ctl.combo_items;
        int n = static_cast<int>(items.size());
        // A negative index or index == n appends; anything above n is refused and CB_ERR comes
        // back.
        if (index > n) return false;
        at = index < 0 ? n : index;
        items.insert(items.begin() + at, ComboItem{std::u16string(text), 0});
        // Inserting at or before the selected entry shifts the index up, so it still names the
        // same entry and the text need not change.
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
        // With CBS_SORT the new entry goes before the first entry that compares greater ignoring
        // case, so equal entries keep their insertion order. Example: adding "b" to A, B, c lands
        // at index 2.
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
        // Removing the selected entry clears the selection; removing one above it shifts the index
        // down to keep naming the same entry.
        if (w.ctl.cur_sel == index)
            w.ctl.cur_sel = -1;
        else if (w.ctl.cur_sel > index)
            --w.ctl.cur_sel;
        // After a selected entry is removed, a drop-down list shows empty text here.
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
    // A bad index and a window of the wrong kind both return CB_ERR.
    return Read<LPARAM>(hwnd, kCombos, CB_ERR, [&](Window& w) -> LPARAM {
        if (index < 0 || index >= static_cast<int>(w.ctl.combo_items.size())) return CB_ERR;
        return w.ctl.combo_items[static_cast<std::size_t>(index)].data;
    });
}

int SetCurSel(HWND hwnd, int index) {
    int result = CB_ERR;
    // Selection made in code sends no CBN_SELCHANGE.
    Mutate(hwnd, kCombos, kChangeSelection | kChangeText, [&](Window& w) {
        // Any out-of-range index, including -1, clears the selection and returns CB_ERR. For
        // example, SetCurSel(h, -1) empties the selection and still reports CB_ERR.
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
    return Read<std::u16string>(hwnd, kCombos, {}, [&](Window& w) {
        if (index < 0 || index >= static_cast<int>(w.ctl.combo_items.size()))
            return std::u16string();
        return w.ctl.combo_items[static_cast<std::size_t>(index)].text;
    });
}

int FindString(HWND hwnd, int start, std::u16string_view prefix) {
    return Find(hwnd, start, prefix, false);
}

int FindStringExact(HWND hwnd, int start, std::u16string_view text) {
    return Find(hwnd, start, text, true);
}

// This selects the first prefix match after start and returns its index; with no match the
// selection is left as it was.
int SelectString(HWND hwnd, int start, std::u16string_view prefix) {
    int i = FindString(hwnd, start, prefix);
    if (i == CB_ERR) return CB_ERR;
    return SetCurSel(hwnd, i);
}

std::vector<ComboItem> GetItems(HWND hwnd) {
    return Read<std::vector<ComboItem>>(hwnd, kCombos, {},
                                        [](Window& w) { return w.ctl.combo_items; });
}

bool SetRedraw(HWND hwnd, bool on) {
    // Turning redraw on reports kChangeItems as well as kChangeRedraw; turning it off reports only
    // kChangeRedraw.
    return Mutate(hwnd, kCombos, kChangeRedraw | (on ? kChangeItems : 0u), [&](Window& w) {
        w.ctl.redraw = on;
        return true;
    });
}

}  // namespace combo

}  // namespace ov::ui
