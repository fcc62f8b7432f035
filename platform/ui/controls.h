#pragma once
// The built-in controls: class names, styles, notification records and the
// thin calls that operate them.
//
// Every control keeps its state in the window system (so the implementation
// mirrors it and tests read it back). The thin calls may be made from any
// thread. What a user does to a control (input.h) changes the same state and
// notifies the parent. Programmatic changes notify the parent only where the
// platform's controls do: SetWindowText on a single-line edit (EN_CHANGE),
// list-view item state changes (LVN_ITEMCHANGING/LVN_ITEMCHANGED). Selecting a
// combo item, a tab, a time or an address in code sends nothing.
//
// Notifications go to the parent with SendMessage: WM_COMMAND with
// MAKEWPARAM(id, code) and the control in lParam, or WM_NOTIFY with the id in
// wParam and a pointer to the record below in lParam (valid during the call).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace ov::ui {

// Class names of the built-in controls (CreateWindow and GetClassName).
inline constexpr std::u16string_view kStaticClass = u"Static";
inline constexpr std::u16string_view kButtonClass = u"Button";
inline constexpr std::u16string_view kEditClass = u"Edit";
inline constexpr std::u16string_view kComboBoxClass = u"ComboBox";
inline constexpr std::u16string_view kListViewClass = u"ListView";
inline constexpr std::u16string_view kTabClass = u"TabControl";
inline constexpr std::u16string_view kProgressClass = u"ProgressBar";
inline constexpr std::u16string_view kDateTimeClass = u"DateTimePicker";
inline constexpr std::u16string_view kIpAddressClass = u"IpAddress";

// The kind of a window (Window for plain windows of registered classes).
ControlKind GetControlKind(HWND hwnd);

// ---------------------------------------------------------------------------
// Styles (low 16 bits, by kind).
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;

inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_MULTILINE = 0x2000;

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;

inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;

// ---------------------------------------------------------------------------
// Notification records.
struct NMHDR {
    HWND hwndFrom = 0;
    std::uint64_t idFrom = 0;
    int code = 0;
};

inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIF_STATE = 0x0008;
// LVN_ITEMCHANGING / LVN_ITEMCHANGED. Per change of one row's state.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = LVIF_STATE;
    LPARAM lParam = 0;  // the row's item data
};
// NM_CLICK / NM_DBLCLK from a list view: the row and column hit (-1: none).
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    POINT ptAction;
};
// LVN_KEYDOWN / TCN_KEYDOWN.
struct NMKEY {
    NMHDR hdr;
    UINT wVKey = 0;
};
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
// DTN_DATETIMECHANGE.
struct NMDATETIMECHANGE {
    NMHDR hdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st;
};
// IPN_FIELDCHANGED: field 0..3 and its new value (-1: blank).
struct NMIPADDRESS {
    NMHDR hdr;
    int iField = 0;
    int iValue = 0;
};

// ---------------------------------------------------------------------------
// Buttons.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
namespace button {
int GetCheck(HWND hwnd);
bool SetCheck(HWND hwnd, int state);
// The button's style bits (BS_DEFPUSHBUTTON on/off keeps the rest).
bool SetDefaultStyle(HWND hwnd, bool is_default);
bool IsDefault(HWND hwnd);
}  // namespace button
bool CheckDlgButton(HWND dialog, int id, int state);
int IsDlgButtonChecked(HWND dialog, int id);

// ---------------------------------------------------------------------------
// Statics with a picture.
namespace stat {
bool SetImage(HWND hwnd, ImagePtr image);
ImagePtr GetImage(HWND hwnd);
}  // namespace stat

// ---------------------------------------------------------------------------
// Edit fields. The text is the window text.
namespace edit {
// Maximum length in characters (0: no limit beyond 32767).
bool SetLimitText(HWND hwnd, int limit);
int GetLimitText(HWND hwnd);
bool SetReadOnly(HWND hwnd, bool read_only);
// Character shown instead of each typed one with ES_PASSWORD (0: none).
bool SetPasswordChar(HWND hwnd, char16_t c);
char16_t GetPasswordChar(HWND hwnd);
// Selects characters [start, end) (end -1: to the end); typing replaces them.
bool SetSel(HWND hwnd, int start, int end);
// Number of lines (multi-line) and the first visible one.
int GetLineCount(HWND hwnd);
int GetFirstVisibleLine(HWND hwnd);
// Scrolls a multi-line edit so that its last line is visible.
bool ScrollToEnd(HWND hwnd);
}  // namespace edit

// ---------------------------------------------------------------------------
// Combo boxes and drop-down lists.
inline constexpr int CB_ERR = -1;
struct ComboItem {
    std::u16string text;
    LPARAM data = 0;
};
namespace combo {
// Adds at the end (sorted with CBS_SORT); returns the index or CB_ERR.
int AddString(HWND hwnd, std::u16string_view text);
int InsertString(HWND hwnd, int index, std::u16string_view text);  // -1: at the end
bool DeleteString(HWND hwnd, int index);
bool SetItemData(HWND hwnd, int index, LPARAM data);
LPARAM GetItemData(HWND hwnd, int index);  // CB_ERR for a bad index
// Selects an entry (-1 clears the selection); returns the index or CB_ERR.
int SetCurSel(HWND hwnd, int index);
int GetCurSel(HWND hwnd);
bool ResetContent(HWND hwnd);
int GetCount(HWND hwnd);
std::u16string GetLBText(HWND hwnd, int index);
// First entry at or after `start + 1` whose text begins with `prefix`
// (case-insensitive), wrapping; CB_ERR when none. `start` -1: from the top.
int FindString(HWND hwnd, int start, std::u16string_view prefix);
int FindStringExact(HWND hwnd, int start, std::u16string_view text);
// Selects the entry FindString finds; returns its index or CB_ERR.
int SelectString(HWND hwnd, int start, std::u16string_view prefix);
std::vector<ComboItem> GetItems(HWND hwnd);
// Redraw switch: while off the implementation does not show changes.
bool SetRedraw(HWND hwnd, bool on);
}  // namespace combo

// ---------------------------------------------------------------------------
// List views in report view.
struct ListColumn {
    std::u16string text;
    int width = 0;  // pixels
};
struct ListRow {
    std::vector<std::u16string> texts;  // one per column (column 0 = the item text)
    LPARAM data = 0;
    UINT state = 0;  // LVIS_*
};
// How the implementation draws one cell (the custom-draw hook answers it).
struct ListCellStyle {
    bool link = false;             // underlined, blue, hand cursor over the text
    bool focus_rect_only = false;  // selection shown only as a focus rectangle
    std::optional<COLORREF> text_color;
    std::optional<COLORREF> background;
};
using ListCustomDraw = std::function<ListCellStyle(HWND list, int row, int column)>;
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;
namespace listview {
// Returns the column index or -1.
int InsertColumn(HWND hwnd, int index, std::u16string_view text, int width);
int GetColumnCount(HWND hwnd);
bool SetColumnWidth(HWND hwnd, int column, int width);
int GetColumnWidth(HWND hwnd, int column);
// Inserts a row at `index` (clamped to the end); returns its index or -1.
int InsertItem(HWND hwnd, int index, std::u16string_view text, LPARAM data = 0);
bool SetItemText(HWND hwnd, int row, int column, std::u16string_view text);
std::u16string GetItemText(HWND hwnd, int row, int column);
bool SetItemData(HWND hwnd, int row, LPARAM data);
LPARAM GetItemData(HWND hwnd, int row);
// Changes the bits of `mask` to `state` (row -1: every row). Sends
// LVN_ITEMCHANGING (refusable) and LVN_ITEMCHANGED for each row whose state
// changes. In a single-selection list, selecting a row first deselects the
// selected one; focusing a row first takes the focus from the focused one.
// Returns false when a change was refused or the row does not exist.
bool SetItemState(HWND hwnd, int row, UINT state, UINT mask);
UINT GetItemState(HWND hwnd, int row, UINT mask);
// Next row after `start` (-1: from the top) with the flags (LVNI_*).
int GetNextItem(HWND hwnd, int start, int flags);
bool DeleteItem(HWND hwnd, int row);
bool DeleteAllItems(HWND hwnd);
int GetItemCount(HWND hwnd);
// Row with exactly this column-0 text at or after `start + 1`, -1 when none.
int FindItem(HWND hwnd, int start, std::u16string_view text);
bool SetExtendedStyle(HWND hwnd, DWORD ex_style);
DWORD GetExtendedStyle(HWND hwnd);
// The rectangle of a row (client coordinates, pixels); false for a bad row.
bool GetItemRect(HWND hwnd, int row, RECT* rect);
// Height of one row and of the header (0 with LVS_NOCOLUMNHEADER).
int GetRowHeight(HWND hwnd);
int GetHeaderHeight(HWND hwnd);
// The size the list needs to show `rows` rows (-1: all), header included.
SIZE ApproximateViewRect(HWND hwnd, int rows = -1);
int GetTopIndex(HWND hwnd);
bool EnsureVisible(HWND hwnd, int row);
// The row under a client point (-1 when none).
int HitTest(HWND hwnd, POINT p);
std::vector<ListColumn> GetColumns(HWND hwnd);
std::vector<ListRow> GetRows(HWND hwnd);
// Installs the custom-draw hook; the implementation asks it for every cell
// while drawing (on the window's thread). Empty: default drawing.
bool SetCustomDraw(HWND hwnd, ListCustomDraw hook);
// What the hook says about a cell (default style without a hook).
ListCellStyle GetCellStyle(HWND hwnd, int row, int column);
bool SetRedraw(HWND hwnd, bool on);
}  // namespace listview

// ---------------------------------------------------------------------------
// Tab controls.
namespace tab {
// Returns the index or -1.
int InsertItem(HWND hwnd, int index, std::u16string_view text);
int GetItemCount(HWND hwnd);
std::u16string GetItemText(HWND hwnd, int index);
bool DeleteAllItems(HWND hwnd);
// Selects a tab without notifications; returns the previous selection or -1
// for a bad index.
int SetCurSel(HWND hwnd, int index);
int GetCurSel(HWND hwnd);
// Converts between the window rectangle and the display area below the tabs
// (larger = true: display area to window rectangle). Coordinates as given.
bool AdjustRect(HWND hwnd, bool larger, RECT* rect);
bool SetMinTabWidth(HWND hwnd, int width);
std::vector<std::u16string> GetItems(HWND hwnd);
}  // namespace tab

// ---------------------------------------------------------------------------
// Progress bars.
namespace progress {
bool SetRange(HWND hwnd, int min, int max);
std::pair<int, int> GetRange(HWND hwnd);
// Returns the previous position. The position is kept within the range.
int SetPos(HWND hwnd, int pos);
int GetPos(HWND hwnd);
int SetStep(HWND hwnd, int step);
int StepIt(HWND hwnd);
}  // namespace progress

// ---------------------------------------------------------------------------
// Date-time pickers.
inline constexpr DWORD GDTR_MIN = 0x0001;
inline constexpr DWORD GDTR_MAX = 0x0002;
namespace datetime {
// Sets the time (kept within the range; a date that does not exist is
// refused). No notification.
bool SetSystemTime(HWND hwnd, const SYSTEMTIME& st);
// GDT_VALID with the time (day of week filled in).
DWORD GetSystemTime(HWND hwnd, SYSTEMTIME* st);
// `which`: GDTR_MIN | GDTR_MAX; the current time is brought into the range.
bool SetRange(HWND hwnd, DWORD which, const SYSTEMTIME& min, const SYSTEMTIME& max);
DWORD GetRange(HWND hwnd, SYSTEMTIME* min, SYSTEMTIME* max);
// Display format with the picture letters yyyy yy M MM MMM d dd h hh H HH m mm
// s ss t tt and 'quoted' literal text ("MM/dd/yy", "hh:mm"). Empty: the
// default short date.
bool SetFormat(HWND hwnd, std::u16string_view format);
std::u16string GetFormat(HWND hwnd);
// The time as shown with the format.
std::u16string GetDisplayText(HWND hwnd);
}  // namespace datetime

// One piece of a picture format: a field (a run of one picture letter) or
// literal text.
struct DateTimeFormatPiece {
    char16_t letter = 0;  // the field's picture letter; 0 for literal text
    std::u16string text;  // the field's letters ("MM"), or the literal text unquoted
    bool is_field() const { return letter != 0; }
};
// Reads a picture format into its pieces as the picker reads it: an empty
// format is the default short date ("M/d/yyyy"), and literal text between
// two fields, quoted or not, is one piece. The picker formats with it, and an
// implementation finds the fields the user steps with it.
std::vector<DateTimeFormatPiece> ReadDateTimeFormat(std::u16string_view format);
// One piece as the picker shows it for `st`: the field's value, or the text.
std::u16string FormatDateTimePiece(const SYSTEMTIME& st, const DateTimeFormatPiece& piece);
// Formats `st` with a picture format as the picker shows it.
std::u16string FormatDateTime(const SYSTEMTIME& st, std::u16string_view format);

// ---------------------------------------------------------------------------
// IP address controls: four fields of 0..255 each (or blank).
constexpr LPARAM MAKEIPADDRESS(int a, int b, int c, int d) {
    return (static_cast<LPARAM>(a & 0xFF) << 24) | (static_cast<LPARAM>(b & 0xFF) << 16) |
           (static_cast<LPARAM>(c & 0xFF) << 8) | static_cast<LPARAM>(d & 0xFF);
}
constexpr int FIRST_IPADDRESS(std::uint32_t a) {
    return static_cast<int>((a >> 24) & 0xFF);
}
constexpr int SECOND_IPADDRESS(std::uint32_t a) {
    return static_cast<int>((a >> 16) & 0xFF);
}
constexpr int THIRD_IPADDRESS(std::uint32_t a) {
    return static_cast<int>((a >> 8) & 0xFF);
}
constexpr int FOURTH_IPADDRESS(std::uint32_t a) {
    return static_cast<int>(a & 0xFF);
}
namespace ipaddr {
// Sets all four fields (none blank afterwards). No notification.
bool SetAddress(HWND hwnd, std::uint32_t address);
// Returns the number of non-blank fields; blank fields read as 0.
int GetAddress(HWND hwnd, std::uint32_t* address);
// Blanks every field.
bool ClearAddress(HWND hwnd);
bool IsBlank(HWND hwnd);
// Limits a field to [low, high] (0 <= low <= high <= 255); a typed value
// outside is clamped. The field's current value is clamped too.
bool SetRange(HWND hwnd, int field, int low, int high);
// Field value (-1: blank).
int GetField(HWND hwnd, int field);
// The address as dotted text, blank fields as empty parts ("10..0.1").
std::u16string GetText(HWND hwnd);
}  // namespace ipaddr

}  // namespace ov::ui
