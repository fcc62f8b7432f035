// List views in report view: columns, rows with their texts, data and state,
// the custom-draw hook, and what clicks and keys do to the selection. Every
// row state change is announced with LVN_ITEMCHANGING (refusable) and
// LVN_ITEMCHANGED, whether the user or code made it.

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

// One row's state change with its two notifications. False when refused or
// the row is gone.
bool ChangeRowState(HWND hwnd, int row, UINT state, UINT mask) {
    NMLISTVIEW nm;
    // The old and new states are worked out first: bits in mask come from state, others are kept,
    // so clearing LVIS_SELECTED from a selected, focused row leaves it focused.
    const bool exists = Read(hwnd, {}, false, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        const ListRow& r = w.ctl.rows[static_cast<std::size_t>(row)];
        nm.uOldState = r.state;
        nm.uNewState = (r.state & ~mask) | (state & mask);
        nm.lParam = r.data;
        return true;
    });
    if (!exists) return false;
    // A change that alters nothing counts as success and sends nothing.
    if (nm.uOldState == nm.uNewState) return true;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.hdr.code = LVN_ITEMCHANGING;
    // Any nonzero answer to LVN_ITEMCHANGING refuses the change, and the row keeps its state.
    if (NotifyParent(hwnd, &nm.hdr) != 0) return false;
    const bool changed = Mutate(hwnd, {}, kChangeSelection, [&](Window& w) {
        // The row count is checked again because it may have shrunk while the parent handled
        // LVN_ITEMCHANGING; the state written is the one announced, not recomputed.
        if (row >= static_cast<int>(w.ctl.rows.size())) return false;
        w.ctl.rows[static_cast<std::size_t>(row)].state = nm.uNewState;
        return true;
    });
    if (!changed) return false;
    // The same structure goes out again with only the code changed, so LVN_ITEMCHANGED carries the
    // old and new states the parent saw.
    nm.hdr.code = LVN_ITEMCHANGED;
    NotifyParent(hwnd, &nm.hdr);
    return true;
}

// Indexes of rows with the bit set, in order; except skips one row, and -1 skips none.
std::vector<int> RowsWith(HWND hwnd, UINT bit, int except) {
    return Read<std::vector<int>>(hwnd, {ControlKind::ListView}, {}, [&](Window& w) {
        std::vector<int> out;
        for (std::size_t i = 0; i < w.ctl.rows.size(); ++i)
            if ((w.ctl.rows[i].state & bit) && static_cast<int>(i) != except)
                out.push_back(static_cast<int>(i));
        return out;
    });
}

void ListClick(HWND hwnd, LPARAM point, bool press) {
    POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // Hit-tested on press and release separately, so NM_CLICK names the row under the release
    // point.
    int row = listview::HitTest(hwnd, p);
    if (press) {
        // Focus moves on every press, on a row or not.
        SetFocus(hwnd);
        if (row >= 0) {
            // Going through SetItemState means a single-selection list drops other selections and
            // the parent can refuse each step.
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
    NMITEMACTIVATE nm;
    // Sent on release even when no row was hit; iItem is then -1.
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    nm.ptAction = p;
    NotifyParent(hwnd, &nm.hdr);
}

void ListKey(HWND hwnd, UINT vk) {
    NMKEY key;
    key.hdr.code = LVN_KEYDOWN;
    key.wVKey = vk;
    // LVN_KEYDOWN goes out for every key first, even in an empty list or for keys that move
    // nothing.
    NotifyParent(hwnd, &key.hdr);
    int count = listview::GetItemCount(hwnd);
    if (count == 0) return;
    int cur = listview::GetNextItem(hwnd, -1, LVNI_FOCUSED);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int rh = std::max(1, listview::GetRowHeight(hwnd));
    // A page is the rows that fit below the header: 200 pixels of client, a 24-pixel header and
    // 18-pixel rows give 9.
    int page = std::max(1, (rc.Height() - listview::GetHeaderHeight(hwnd)) / rh);
    // With no focused row, Down, Up, Page Up and Page Down go to row 0.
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
    // Movement is clamped to the list: 20 rows, focus on 15, Page Down with a page of 8 asks for
    // 23 and gets 19.
    next = std::clamp(next, 0, count - 1);
    // Staying on a row that is already selected does nothing more; a focused but unselected row is
    // selected again.
    if (next == cur && (listview::GetItemState(hwnd, cur, LVIS_SELECTED) & LVIS_SELECTED)) return;
    listview::SetItemState(hwnd, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    listview::EnsureVisible(hwnd, next);
}

// Sum of all column widths, used as the row width in hit tests and item rectangles.
int TotalWidth(HWND hwnd) {
    int total = 0;
    for (const auto& c : listview::GetColumns(hwnd))
        total += c.width;
    return total;
}

}  // namespace

ControlResult ListViewProc(const ControlMessage& m) {
    const HWND hwnd = m.hwnd;
    switch (m.msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
            ListClick(hwnd, m.lParam, true);
            return 0;
        case WM_LBUTTONUP:
            ListClick(hwnd, m.lParam, false);
            return 0;
        // A double-click only reports; it changes no selection.
        case WM_LBUTTONDBLCLK: {
            NMITEMACTIVATE nm;
            nm.hdr.code = NM_DBLCLK;
            nm.ptAction = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            nm.iItem = listview::HitTest(hwnd, nm.ptAction);
            NotifyParent(hwnd, &nm.hdr);
            return 0;
        }
        case WM_KEYDOWN:
            // Every key goes through ListKey first, F1 included.
            ListKey(hwnd, static_cast<UINT>(m.wParam));
            // F1 goes on to DefWindowProc, which asks for help.
            if (m.wParam == VK_F1) return std::nullopt;
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            NMHDR nm;
            nm.code = m.msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS;
            NotifyParent(hwnd, &nm);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace detail

using namespace detail;

namespace listview {

int InsertColumn(HWND hwnd, int index, std::u16string_view text, int width) {
    int at = -1;
    Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        auto& cols = w.ctl.columns;
        // The index is clamped, so 10 with 3 columns appends at 3, and a negative width becomes 0;
        // at stays -1 when the lambda does not run.
        at = std::clamp(index, 0, static_cast<int>(cols.size()));
        // Rows whose texts don't reach the new position are left as they are: [a, b, c] with a
        // column inserted at 1 becomes [a, "", b, c], while a row holding only [a] is unchanged.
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
        w.ctl.columns[static_cast<std::size_t>(column)].width = std::max(0, width);
        return true;
    });
}

int GetColumnWidth(HWND hwnd, int column) {
    return Read<int>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) {
        if (column < 0 || column >= static_cast<int>(w.ctl.columns.size())) return 0;
        return w.ctl.columns[static_cast<std::size_t>(column)].width;
    });
}

int InsertItem(HWND hwnd, int index, std::u16string_view text, LPARAM data) {
    int at = -1;
    Mutate(hwnd, {ControlKind::ListView}, kChangeItems, [&](Window& w) {
        auto& rows = w.ctl.rows;
        // A negative index appends; others are clamped to 0..size.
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
        // Column 0 is accepted even with no columns; a row's text list grows with empty strings up
        // to the column written.
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size()) || column < 0 ||
            column >= std::max<int>(1, static_cast<int>(w.ctl.columns.size())))
            return false;
        auto& texts = w.ctl.rows[static_cast<std::size_t>(row)].texts;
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
        // Columns never written read as empty text.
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
    return Read<LPARAM>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) -> LPARAM {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return 0;
        return w.ctl.rows[static_cast<std::size_t>(row)].data;
    });
}

bool SetItemState(HWND hwnd, int row, UINT state, UINT mask) {
    // Only the selected and focused bits can change; other bits in mask are ignored.
    mask &= LVIS_SELECTED | LVIS_FOCUSED;
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    int count = GetItemCount(hwnd);
    // Row -1 changes every row in turn and goes on after a refusal; the result is true only if
    // none refused.
    if (row == -1) {
        bool all = true;
        for (int r = 0; r < count; ++r)
            all = ChangeRowState(hwnd, r, state, mask) && all;
        return all;
    }
    // A row outside the list changes nothing and returns false.
    if (row < 0 || row >= count) return false;
    // What moves away from other rows first: their selection (single
    // selection) and their focus. Both are announced even when the first is
    // refused, so a parent sees the whole move before deciding.
    bool refused = false;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (style & LVS_SINGLESEL))
        for (int r : RowsWith(hwnd, LVIS_SELECTED, row))
            refused = !ChangeRowState(hwnd, r, 0, LVIS_SELECTED) || refused;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        for (int r : RowsWith(hwnd, LVIS_FOCUSED, row))
            refused = !ChangeRowState(hwnd, r, 0, LVIS_FOCUSED) || refused;
    // When another row refused, the target is left alone, though rows that accepted keep their
    // changes.
    if (refused) return false;
    return ChangeRowState(hwnd, row, state, mask);
}

UINT GetItemState(HWND hwnd, int row, UINT mask) {
    return Read<UINT>(hwnd, {ControlKind::ListView}, 0, [&](Window& w) -> UINT {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return 0;
        return w.ctl.rows[static_cast<std::size_t>(row)].state & mask;
    });
}

int GetNextItem(HWND hwnd, int start, int flags) {
    return Read<int>(hwnd, {ControlKind::ListView}, -1, [&](Window& w) {
        int n = static_cast<int>(w.ctl.rows.size());
        // The search begins just after start, so -1 searches from row 0; flags of 0 take the next
        // row, and both flags need both bits.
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
        // Deleting sends no notifications; the top index is pulled back within the remaining rows,
        // 0 when none remain.
        w.ctl.rows.erase(w.ctl.rows.begin() + row);
        int n = static_cast<int>(w.ctl.rows.size());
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
        // Only the item text is compared, exactly, starting after start.
        for (int i = std::max(0, start + 1); i < n; ++i) {
            const auto& t = w.ctl.rows[static_cast<std::size_t>(i)].texts;
            if (!t.empty() && t[0] == text) return i;
        }
        return -1;
    });
}

bool SetExtendedStyle(HWND hwnd, DWORD ex_style) {
    return Mutate(hwnd, {ControlKind::ListView}, kChangeStyle, [&](Window& w) {
        // Replaces the whole extended style; HitTest reads LVS_EX_FULLROWSELECT from it.
        w.ctl.list_ex_style = ex_style;
        return true;
    });
}

DWORD GetExtendedStyle(HWND hwnd) {
    return Read<DWORD>(hwnd, {ControlKind::ListView}, 0,
                       [](Window& w) { return w.ctl.list_ex_style; });
}

int GetRowHeight(HWND hwnd) {
    // Row height is the font's character height plus 2; a shown header is the character height
    // plus 8.
    return MetricsOf(hwnd).char_height + 2;
}

int GetHeaderHeight(HWND hwnd) {
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) return 0;
    return MetricsOf(hwnd).char_height + 8;
}

bool GetItemRect(HWND hwnd, int row, RECT* rect) {
    if (!rect || row < 0 || row >= GetItemCount(hwnd)) return false;
    int rh = GetRowHeight(hwnd);
    // Rows above the top index get a negative top: header 24, rows 18 high, top index 2, row 5
    // gives 24 + 3 × 18 = 78.
    int top = GetHeaderHeight(hwnd) + (row - GetTopIndex(hwnd)) * rh;
    *rect = RECT{0, top, TotalWidth(hwnd), top + rh};
    return true;
}

SIZE ApproximateViewRect(HWND hwnd, int rows) {
    // A negative count measures the rows the list holds.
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
    int visible = std::max(1, (rc.Height() - GetHeaderHeight(hwnd)) / rh);
    return Mutate(hwnd, {ControlKind::ListView}, kChangeScroll, [&](Window& w) {
        if (row < 0 || row >= static_cast<int>(w.ctl.rows.size())) return false;
        if (row < w.ctl.top_index) w.ctl.top_index = row;
        // Scrolls as little as needed: with top 0 and 10 visible rows, row 14 becomes the bottom
        // row and the top becomes 5; a row already shown leaves the top alone.
        if (row >= w.ctl.top_index + visible) w.ctl.top_index = row - visible + 1;
        return true;
    });
}

int HitTest(HWND hwnd, POINT p) {
    int header = GetHeaderHeight(hwnd);
    // Points in the header or left of the rows hit nothing.
    if (p.y < header || p.x < 0) return -1;
    // Header 24, rows 18 high, top index 3, y 60: 3 + 36 / 18 = row 5.
    int row = GetTopIndex(hwnd) + (p.y - header) / std::max(1, GetRowHeight(hwnd));
    if (row >= GetItemCount(hwnd)) return -1;
    int width = TotalWidth(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // With full-row select the whole client width counts, not just the columns.
    if (GetExtendedStyle(hwnd) & LVS_EX_FULLROWSELECT) width = std::max(width, rc.Width());
    if (p.x >= width) return -1;
    return row;
}

std::vector<ListColumn> GetColumns(HWND hwnd) {
    // Returns the columns by value; later changes to the list do not reach the result.
    return Read<std::vector<ListColumn>>(hwnd, {ControlKind::ListView}, {},
                                         [](Window& w) { return w.ctl.columns; });
}

std::vector<ListRow> GetRows(HWND hwnd) {
    // Returns the rows by value, texts, data and state included.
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
    // The hook is copied out and called after Read returns; with no hook the cell gets a default
    // ListCellStyle.
    ListCustomDraw hook = Read<ListCustomDraw>(hwnd, {ControlKind::ListView}, {},
                                               [](Window& w) { return w.custom_draw; });
    if (!hook) return ListCellStyle{};
    return hook(hwnd, row, column);
}

bool SetRedraw(HWND hwnd, bool on) {
    // Turning redraw on also reports an item change; turning it off reports only the redraw
    // change.
    return Mutate(hwnd, {ControlKind::ListView}, kChangeRedraw | (on ? kChangeItems : 0u),
                  [&](Window& w) {
                      w.ctl.redraw = on;
                      return true;
                  });
}

}  // namespace listview

}  // namespace ov::ui
