// Tab controls: the tabs, the selected one and the display area below the
// headers. The user's change is asked of the parent first (TCN_SELCHANGING,
// refusable) and announced after (TCN_SELCHANGE); code changes send nothing.

#include <algorithm>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

// Acts as a user's choice would: an out-of-range index fails before the parent hears anything, and
// choosing the current tab succeeds at once with no notification.
bool SelectTabByUser(HWND hwnd, int index) {
    int cur = tab::GetCurSel(hwnd);
    if (index < 0 || index >= tab::GetItemCount(hwnd)) return false;
    if (index == cur) return true;
    NMHDR nm;
    nm.code = TCN_SELCHANGING;
    // A nonzero answer refuses the change, and TCN_SELCHANGE is not sent.
    if (NotifyParent(hwnd, &nm) != 0) return false;
    tab::SetCurSel(hwnd, index);
    nm.code = TCN_SELCHANGE;
    NotifyParent(hwnd, &nm);
    // The parent may move the selection while handling TCN_SELCHANGE, so success is judged by the
    // selection afterwards.
    return tab::GetCurSel(hwnd) == index;
}

// Width of each tab in pixels (the headers sit side by side from x = 2).
std::vector<int> TabWidths(HWND hwnd) {
    auto items = tab::GetItems(hwnd);
    // Each header is its text width plus 12 pixels, never below the minimum: with a minimum of 50,
    // a 40-pixel label gives 50 and a 60-pixel one gives 72.
    int min_width =
        Read<int>(hwnd, {ControlKind::Tab}, 0, [](Window& w) { return w.ctl.min_tab_width; });
    FontSpec font = GetWindowFont(hwnd);
    std::vector<int> widths;
    for (const auto& t : items)
        widths.push_back(std::max(min_width, GetTextExtent(font, t).cx + 12));
    return widths;
}

// Character height plus 8, e.g. 24 for a 16-pixel font; hit testing and AdjustRect both use it.
int TabHeaderHeight(HWND hwnd) {
    return MetricsOf(hwnd).char_height + 8;
}

// A click on a header selects its tab.
void ClickHeaders(HWND hwnd, LPARAM point) {
    int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    if (y < 0 || y >= TabHeaderHeight(hwnd)) return;
    int left = 2;
    auto widths = TabWidths(hwnd);
    // With widths {50, 72}, tab 0 spans x 2 to 51 and tab 1 spans 52 to 123; a click further right
    // selects nothing.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (x >= left && x < left + widths[i]) {
            SelectTabByUser(hwnd, static_cast<int>(i));
            return;
        }
        left += widths[i];
    }
}

}  // namespace

// Claims the arrow keys from the dialog manager; a button press takes the focus before the header
// under it is selected.
ControlResult TabProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
            SetFocus(m.hwnd);
            ClickHeaders(m.hwnd, m.lParam);
            return 0;
        case WM_KEYDOWN: {
            NMKEY key;
            key.hdr.code = TCN_KEYDOWN;
            key.wVKey = static_cast<UINT>(m.wParam);
            NotifyParent(m.hwnd, &key.hdr);
            // With no selection cur is -1, so Right selects tab 0 and Left is refused; at either
            // end the arrows stop rather than wrap.
            int cur = tab::GetCurSel(m.hwnd);
            if (m.wParam == VK_RIGHT) SelectTabByUser(m.hwnd, cur + 1);
            if (m.wParam == VK_LEFT) SelectTabByUser(m.hwnd, cur - 1);
            // F1 goes on to DefWindowProc, which asks for help.
            if (m.wParam == VK_F1) return std::nullopt;
            return 0;
        }
        default:
            return std::nullopt;
    }
}

bool UserSelectTab(HWND hwnd, int index) {
    return SelectTabByUser(hwnd, index);
}

std::vector<int> UserTabWidths(HWND hwnd) {
    return TabWidths(hwnd);
}

}  // namespace detail

using namespace detail;

namespace tab {

int InsertItem(HWND hwnd, int index, std::u16string_view text) {
    int at = -1;
    Mutate(hwnd, {ControlKind::Tab}, kChangeItems | kChangeSelection, [&](Window& w) {
        auto& tabs = w.ctl.tabs;
        // A negative index appends and a larger one is clamped to the end; -1 is returned only
        // when the window is no tab control.
        at = std::clamp(index < 0 ? static_cast<int>(tabs.size()) : index, 0,
                        static_cast<int>(tabs.size()));
        tabs.insert(tabs.begin() + at, std::u16string(text));
        // The first tab put into an empty control becomes selected; an insert at or before the
        // selection shifts it, e.g. tabs A, B, C with B selected and an insert at 1 move the
        // selection to 2, still B.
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
        // An out-of-range index changes nothing and returns -1, as a previous empty selection
        // would.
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

// Converts between window and display area: 2 pixels of border on the sides and bottom, the header
// plus 2 on top; with 16-pixel text, {0,0,200,100} shrinks to {2,26,198,98}.
bool AdjustRect(HWND hwnd, bool larger, RECT* rect) {
    if (!rect || GetControlKind(hwnd) != ControlKind::Tab) return false;
    int header = TabHeaderHeight(hwnd) + 2;
    if (larger) {
        rect->left -= 2;
        rect->right += 2;
        rect->top -= header;
        rect->bottom += 2;
    } else {
        rect->left += 2;
        // Shrinking never turns the rectangle inside out: right stays at or past left, bottom at
        // or past top.
        rect->right = std::max(rect->left, rect->right - 2);
        rect->top += header;
        rect->bottom = std::max(rect->top, rect->bottom - 2);
    }
    return true;
}

bool SetMinTabWidth(HWND hwnd, int width) {
    return Mutate(hwnd, {ControlKind::Tab}, kChangeItems, [&](Window& w) {
        w.ctl.min_tab_width = std::max(0, width);
        return true;
    });
}

std::vector<std::u16string> GetItems(HWND hwnd) {
    return Read<std::vector<std::u16string>>(hwnd, {ControlKind::Tab}, {},
                                             [](Window& w) { return w.ctl.tabs; });
}

}  // namespace tab

}  // namespace ov::ui
