#pragma once
// Dialog templates: the text format the resources store dialogs in, and its
// parser.
//
// A template is UTF-8 text, one statement per line. Blank lines and lines
// starting with '#' are ignored. Tokens are separated by blanks; a text is
// either a number (a string-table id) or a double-quoted literal with the
// escapes \" \\ \n \r \t. Example:
//
//     dialog 100
//     caption 7789
//     size 200 60
//     font "MS Shell Dlg" 8
//     style popup caption sysmenu modalframe
//     class "OVVantrelWndClass"
//     control static   1000  10 10 180 10  text=7421
//     control progress 1001  10 24 180 10
//     control button   1     75 40  50 14  text="OK" default tabstop
//
// Statements:
//   dialog <id>               first statement, exactly once
//   caption <text>            optional
//   size <cx> <cy>            required, dialog units
//   font "<face>" <points>    optional (default "MS Shell Dlg" 8)
//   style <flag>...           window flags of the dialog (see below)
//   class "<name>"            optional window class (a copy of the dialog class)
//   control <kind> <id> <x> <y> <cx> <cy> [text=<text>] [image=<id>]
//           [class="<name>"] [<flag>...]
//
// Control kinds: static, icon, bitmap, button, checkbox, groupbox, ownerdraw,
// edit, combobox (drop-down with an edit field), dropdownlist, listview, tab,
// progress, datetime, ipaddress, custom (needs class=). Ids are -1..65535.
//
// Flags of the dialog: popup child caption sysmenu modalframe minimizebox
// visible disabled vscroll controlparent center thickframe.
// Flags of controls: hidden disabled tabstop notabstop group border clientedge
// vscroll hscroll and,
// by kind: static: left center right noprefix endellipsis notify sunken
// centerimage etchedhorz; button/checkbox: default (default push button),
// multiline; edit: number password readonly multiline autovscroll autohscroll;
// listview: report singlesel showselalways nocolumnheader noscroll fullrow;
// combobox/dropdownlist: sort; datetime: updown showcheck.
// Controls are visible unless "hidden". Buttons, check boxes, edits, combo
// boxes, list views, tab controls, date-time pickers and IP address controls
// are tab stops unless "notabstop"; other kinds only with "tabstop".
//
// The parser never fails in a way worse than an error result: every malformed
// input (bad token, number out of range, missing statement, duplicate
// statement, over-long line, too many controls) gives an error with its line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/types.h"

namespace ov::ui {

enum class ControlKind {
    Window,  // a window of a registered class (not from templates)
    Dialog,
    Static,
    Icon,
    Bitmap,
    Button,
    CheckBox,
    GroupBox,
    OwnerDraw,
    Edit,
    ComboBox,
    DropDownList,
    ListView,
    Tab,
    Progress,
    DateTime,
    IpAddress,
    Custom,
};

// A text in a template: a string-table id or a literal.
struct TemplateText {
    std::variant<std::monostate, int, std::u16string> value;
    bool empty() const { return std::holds_alternative<std::monostate>(value); }
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    TemplateText text;
    int image_id = 0;            // icon/bitmap resource id (0: none)
    std::u16string class_name;   // for custom controls
    DWORD style = 0;             // WS_* and kind-specific flags (controls.h)
    DWORD ex_style = 0;          // WS_EX_*
    DWORD control_ex_style = 0;  // list views: LVS_EX_*
};

struct DialogTemplate {
    int id = 0;
    TemplateText caption;
    int cx = 0, cy = 0;  // dialog units
    std::u16string font_face = u"MS Shell Dlg";
    int font_points = 8;
    DWORD style = 0;  // WS_* and DS_*
    DWORD ex_style = 0;
    std::u16string class_name;  // empty: the dialog class
    std::vector<ControlTemplate> controls;
};

struct TemplateError {
    int line = 0;  // 1-based; 0 when the error concerns the whole text
    std::string message;
};

struct TemplateParseResult {
    std::optional<DialogTemplate> dialog;
    TemplateError error;  // meaningful when `dialog` is empty
};

// Parses a template. Limits: 1 MiB of text, 4096 characters per line, 1024
// controls, coordinates and sizes 0..32767 (x and y may be negative down to
// -32768).
TemplateParseResult ParseDialogTemplate(std::string_view text);
// Convenience for blobs.
TemplateParseResult ParseDialogTemplate(const std::vector<std::uint8_t>& blob);

}  // namespace ov::ui
