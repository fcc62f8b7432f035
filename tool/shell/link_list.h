#pragma once
// LinkListControl: a list view in report view that can show one column as
// links. It serves as the Select Printer list (link column 0), the page list
// and the two-column label/value lists of the report pages (plain).
//
// In link mode the list draws the link column of rows whose item data is
// not 0 underlined in blue, shows the hand cursor over that text, and posts
// its notification message to the parent when the left button goes down
// (before the list selects the row, so the parent reads the new selection
// when the message arrives). A selected row is shown by a focus rectangle
// only. In plain mode the list draws and handles the mouse by itself.
//
// The object subclasses the list; it must outlive the list window or be
// destroyed first (it then gives the list its own procedure back).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

// A row of a one-column list: its text id and the value kept as item data.
struct ValueRow {
    std::uint32_t text_id = 0;
    std::int32_t value = 0;
};

// A row of a two-column list: the label's text id and the value's text id.
struct LabelRow {
    std::uint32_t label_id = 0;
    std::uint32_t value_id = 0;
};

// Longest row text taken from the string table, in characters.
inline constexpr std::size_t kMaxRowTextChars = 259;

class LinkListControl {
  public:
    explicit LinkListControl(UiLanguage language = UiLanguage());
    ~LinkListControl();
    LinkListControl(const LinkListControl&) = delete;
    LinkListControl& operator=(const LinkListControl&) = delete;

    // Takes over the list (subclasses it). False for a window that is not a
    // list view, or when one is already attached.
    bool Attach(ui::HWND list);
    ui::HWND hwnd() const { return hwnd_; }

    // Link mode when `link_column` >= 0: `notification` is posted to the
    // parent on a left button press. Reads the fonts and colours.
    bool Configure(ui::UINT notification, int link_column);
    int link_column() const { return link_column_; }
    ui::UINT notification() const { return notification_; }
    bool over_link() const { return over_link_; }
    const ui::FontSpec& link_font() const { return link_font_; }

    // On first use inserts one column with an empty heading as wide as the
    // client area; then adds one row per table row (text of its id, value as
    // item data) with redrawing off, and sizes the list to its rows.
    bool FillOneColumn(std::span<const ValueRow> rows);
    // Two columns with empty headings (half the client width minus and plus
    // `shift`), one row per table row, sized to the rows; moved to
    // (x, y + 3) when x or y is not -1.
    bool FillTwoColumns(std::span<const LabelRow> rows, int x, int y, int shift);
    // Sets column 1 of the row whose column 0 is the label's text; an empty
    // value shows as "" with `blank`, else as "--".
    bool SetValue(std::uint32_t label_id, std::u16string_view value, bool blank);
    // Deletes the row with that text and resizes; false when there is none.
    bool RemoveRow(std::uint32_t text_id);
    // Inserts the table row of that text id at its table index when no row
    // has its text yet, and resizes. True when the row is there afterwards.
    bool InsertRow(std::span<const ValueRow> rows, std::uint32_t text_id);

    // How a cell is drawn (link mode); exposed for tests.
    ui::ListCellStyle CellStyle(int row, int column) const;
    // Whether the client point is over a link's text.
    bool IsOverLink(ui::POINT p) const;

  private:
    ui::LRESULT Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    bool IsLinkRow(int row) const;
    std::u16string RowText(std::uint32_t id) const;
    int FindRow(std::u16string_view text) const;
    void SizeToRows();
    void ReadColors();

    UiLanguage language_;
    ui::HWND hwnd_ = 0;
    ui::WNDPROC previous_;
    int link_column_ = -1;
    ui::UINT notification_ = 0;
    ui::FontSpec normal_font_;
    ui::FontSpec link_font_;
    ui::COLORREF window_color_ = 0;
    ui::COLORREF text_color_ = 0;
    bool over_link_ = false;
    bool column_created_ = false;
};

}  // namespace ov::shell
