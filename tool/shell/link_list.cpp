/*
 * Wraps a report-view list so that one column can act as links. Attach subclasses the list and
 * routes its messages through Proc. Configure chooses link or plain mode, copies the list's font
 * as an underlined link font, reads the system colours, and installs or clears a custom-draw
 * callback that asks CellStyle about each cell. In link mode Proc tracks the pointer with
 * IsOverLink to switch the cursor, and posts the configured notification to the parent on a left
 * press. The fill and edit methods find rows by their string-table text, cut by RowText, and
 * resize the list after each change.
 */
#include "tool/shell/link_list.h"

#include <algorithm>

#include "platform/ui/paint.h"
#include "resources/vantrel_ids.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

// Link text: blue, 2 pixels from the cell's left edge.
constexpr ui::COLORREF kLinkColor = ui::RGB(0, 0, 255);
// Horizontal offset of the link text within its cell. IsOverLink adds it to the column's left
// edge, so it must match where the text is drawn.
constexpr int kTextInset = 2;

}  // namespace

LinkListControl::LinkListControl(UiLanguage language) : language_(std::move(language)) {}

// The list is restored only while it still exists. Proc zeroes hwnd_ on WM_NCDESTROY, so a list
// destroyed first is left alone here.
LinkListControl::~LinkListControl() {
    if (hwnd_ && ui::IsWindow(hwnd_)) {
        ui::listview::SetCustomDraw(hwnd_, {});
        ui::SubclassWindow(hwnd_, previous_);
    }
}

// A second Attach is refused. hwnd_ is set only after the subclass succeeds, so a failed attach
// leaves the object unattached and its destructor does nothing.
bool LinkListControl::Attach(ui::HWND list) {
    if (hwnd_ || ui::GetControlKind(list) != ui::ControlKind::ListView) return false;
    previous_ = ui::SubclassWindow(list, [this](ui::HWND h, ui::UINT m, ui::WPARAM w,
                                                ui::LPARAM l) { return Proc(h, m, w, l); });
    if (!previous_) return false;
    hwnd_ = list;
    return true;
}

// Called both by Configure and on WM_SYSCOLORCHANGE, so CellStyle follows colour-scheme changes
// without reconfiguring.
void LinkListControl::ReadColors() {
    window_color_ = ui::GetSysColor(ui::COLOR_WINDOW);
    text_color_ = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
}

// Any negative column becomes -1, which is plain mode. That clears the custom draw so the list
// paints itself. The result is that of SetCustomDraw, so a failed install reports false even
// though the fonts and colours were updated.
bool LinkListControl::Configure(ui::UINT notification, int link_column) {
    if (!hwnd_) return false;
    notification_ = notification;
    link_column_ = link_column < 0 ? -1 : link_column;
    normal_font_ = ui::GetWindowFont(hwnd_);
    link_font_ = normal_font_;
    link_font_.underline = true;
    ReadColors();
    over_link_ = false;
    if (link_column_ < 0) return ui::listview::SetCustomDraw(hwnd_, {});
    return ui::listview::SetCustomDraw(
        hwnd_, [this](ui::HWND, int row, int column) { return CellStyle(row, column); });
}

// A row counts as a link only when its link-column text is non-empty and its item data is not 0.
// For example, a ValueRow with value 0 is drawn as plain text and gives no hand cursor.
bool LinkListControl::IsLinkRow(int row) const {
    if (link_column_ < 0 || row < 0) return false;
    return !ui::listview::GetItemText(hwnd_, row, link_column_).empty() &&
           ui::listview::GetItemData(hwnd_, row) != 0;
}

// With no link column the default style is returned unchanged. Otherwise every cell uses the
// window colours, and only cells in column 0 of link rows get the link flag and blue text.
ui::ListCellStyle LinkListControl::CellStyle(int row, int column) const {
    ui::ListCellStyle style;
    if (link_column_ < 0) return style;
    // The selection shows as a focus rectangle around the first column's
    // text only; no row is highlighted.
    style.focus_rect_only = true;
    style.background = window_color_;
    style.text_color = text_color_;
    if (column == 0 && IsLinkRow(row)) {
        style.link = true;
        style.text_color = kLinkColor;
    }
    return style;
}

// Finds the row from the height: row = (y - header) / row_height + top index. With a header of 20,
// rows of 17, y = 60 and top index 5, this gives 40 / 17 = 2, so row 7. The row height comes from
// the top visible item, or from GetRowHeight when that item's rectangle cannot be had. The hit
// span starts after the widths of the earlier columns plus the inset, and is the text's width in
// the link font, capped at the column width. In column 0, 80 pixels of text hit for x from 2 up to
// 82.
bool LinkListControl::IsOverLink(ui::POINT p) const {
    if (link_column_ < 0) return false;
    const int count = ui::listview::GetItemCount(hwnd_);
    if (count <= 0) return false;
    const int header = ui::listview::GetHeaderHeight(hwnd_);
    ui::RECT first;
    int row_height = ui::listview::GetItemRect(hwnd_, ui::listview::GetTopIndex(hwnd_), &first)
                         ? first.Height()
                         : ui::listview::GetRowHeight(hwnd_);
    if (row_height <= 0 || p.y < header) return false;
    const int row = (p.y - header) / row_height + ui::listview::GetTopIndex(hwnd_);
    if (row >= count || !IsLinkRow(row)) return false;
    int left = 0;
    for (int c = 0; c < link_column_; ++c)
        left += ui::listview::GetColumnWidth(hwnd_, c);
    left += kTextInset;
    const std::u16string text = ui::listview::GetItemText(hwnd_, row, link_column_);
    const int width = std::min(ui::GetTextExtent(link_font_, text).cx,
                               ui::listview::GetColumnWidth(hwnd_, link_column_));
    return p.x >= left && p.x < left + width;
}

// Link-mode handling only adds behaviour: every message still goes on to the list's own procedure.
// So the list still selects the row on a left press, and the posted notification arrives after
// that. The notification is posted on any left press, not only over a link.
ui::LRESULT LinkListControl::Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam,
                                  ui::LPARAM lParam) {
    if (link_column_ >= 0) {
        switch (msg) {
            case ui::WM_MOUSEMOVE: {
                over_link_ =
                    IsOverLink(ui::POINT{ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)});
                ui::SetWindowCursor(hwnd, over_link_ ? ui::Cursor::Hand : ui::Cursor::Arrow);
                break;
            }
            case ui::WM_LBUTTONDOWN:
                if (notification_) ui::PostMessage(ui::GetParent(hwnd), notification_, 0, 0);
                break;
            case ui::WM_SYSCOLORCHANGE:
                ReadColors();
                // Gives the list the newly read window colour as its background.
                ui::SetWindowColors(hwnd, ui::WindowColors{std::nullopt, window_color_, false});
                break;
            default:
                break;
        }
    }
    // The window is gone after this: forget it so the destructor leaves it be.
    const ui::WNDPROC previous = previous_;
    // WM_NCDESTROY is the last message the window gets, so the destructor must not touch it
    // afterwards.
    if (msg == ui::WM_NCDESTROY) hwnd_ = 0;
    return ui::CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

// Every row text is cut to kMaxRowTextChars (259). FindRow searches with the same cut text, so
// longer strings still match the rows they filled.
std::u16string LinkListControl::RowText(std::uint32_t id) const {
    std::u16string text = language_.LoadString(id);
    if (text.size() > kMaxRowTextChars) text.resize(kMaxRowTextChars);
    return text;
}

// Searches from the start (-1) for an item with this text. A negative result means no such row.
int LinkListControl::FindRow(std::u16string_view text) const {
    return ui::listview::FindItem(hwnd_, -1, text);
}

// Fits the list to its rows, with 5 extra pixels of width, keeping its position, stacking order
// and activation.
void LinkListControl::SizeToRows() {
    const ui::SIZE need = ui::listview::ApproximateViewRect(hwnd_, -1);
    ui::SetWindowPos(hwnd_, ui::HWND_TOP, 0, 0, need.cx + 5, need.cy,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

// The column is inserted only on the first successful call. Later calls append rows under it. An
// insert failure stops the loop but keeps the rows already added, and redrawing and sizing are
// restored either way.
bool LinkListControl::FillOneColumn(std::span<const ValueRow> rows) {
    if (!hwnd_) return false;
    if (!column_created_) {
        ui::RECT client;
        ui::GetClientRect(hwnd_, &client);
        if (ui::listview::InsertColumn(hwnd_, 0, u"", client.Width()) < 0) return false;
        column_created_ = true;
    }
    ui::listview::SetRedraw(hwnd_, false);
    bool ok = true;
    for (const ValueRow& r : rows) {
        const int index = ui::listview::GetItemCount(hwnd_);
        if (ui::listview::InsertItem(hwnd_, index, RowText(r.text_id), r.value) < 0) {
            ok = false;
            break;
        }
    }
    ui::listview::SetRedraw(hwnd_, true);
    SizeToRows();
    return ok;
}

// Inserts two new columns on each call, with no guard. For a client width of 300 and shift 20, the
// columns are 130 and 170 wide. A failed column insert returns before any sizing. A failed row
// stops the loop, and the list is still sized and moved.
bool LinkListControl::FillTwoColumns(std::span<const LabelRow> rows, int x, int y, int shift) {
    if (!hwnd_) return false;
    ui::RECT client;
    ui::GetClientRect(hwnd_, &client);
    const int half = client.Width() / 2;
    if (ui::listview::InsertColumn(hwnd_, 0, u"", half - shift) < 0 ||
        ui::listview::InsertColumn(hwnd_, 1, u"", half + shift) < 0)
        return false;
    bool ok = true;
    for (const LabelRow& r : rows) {
        const int index =
            ui::listview::InsertItem(hwnd_, ui::listview::GetItemCount(hwnd_), RowText(r.label_id));
        if (index < 0 || !ui::listview::SetItemText(hwnd_, index, 1, RowText(r.value_id))) {
            ok = false;
            break;
        }
    }
    SizeToRows();
    if (x != -1 || y != -1) {
        ui::SetWindowPos(hwnd_, ui::HWND_TOP, x, y + 3, 0, 0,
                         ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    }
    return ok;
}

// Rows are found by their column-0 label. An empty value becomes the kNoValue string unless
// `blank` is set.
bool LinkListControl::SetValue(std::uint32_t label_id, std::u16string_view value, bool blank) {
    if (!hwnd_) return false;
    const int row = FindRow(RowText(label_id));
    if (row < 0) return false;
    std::u16string shown(value);
    if (shown.empty() && !blank) shown = RowText(ids::str::kNoValue);
    return ui::listview::SetItemText(hwnd_, row, 1, shown);
}

// A missing row and a failed delete both return false, without resizing.
bool LinkListControl::RemoveRow(std::uint32_t text_id) {
    if (!hwnd_) return false;
    const int row = FindRow(RowText(text_id));
    if (row < 0 || !ui::listview::DeleteItem(hwnd_, row)) return false;
    SizeToRows();
    return true;
}

// A row already present counts as success with no change. Otherwise the row goes at its index in
// `rows`, so it lands in table order only when the list holds every earlier table row. For a table
// [A, B, C] and a list holding A and C, B goes to index 1. An id absent from the table gives
// false.
bool LinkListControl::InsertRow(std::span<const ValueRow> rows, std::uint32_t text_id) {
    if (!hwnd_) return false;
    const std::u16string text = RowText(text_id);
    if (FindRow(text) >= 0) return true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].text_id != text_id) continue;
        if (ui::listview::InsertItem(hwnd_, static_cast<int>(i), text, rows[i].value) < 0)
            return false;
        SizeToRows();
        return true;
    }
    return false;
}

}  // namespace ov::shell
