// The control procedure: finds the kind of a built-in control and hands the
// message to that kind's procedure. Also the helpers every kind uses:
// notifications to the parent, kinds of class names, font metrics.

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

// An empty list matches every kind; otherwise the window's kind must be one of those listed.
bool OfKind(const Window& w, std::initializer_list<ControlKind> kinds) {
    return !kinds.size() || std::find(kinds.begin(), kinds.end(), w.kind) != kinds.end();
}

FontMetrics MetricsOf(HWND hwnd) {
    return GetFontMetrics(GetWindowFont(hwnd));
}

// Pads on the left with zeros up to width: DecimalText(7, 3) gives "007", and a width no larger
// than the digit count adds nothing.
std::u16string DecimalText(int v, int width) {
    std::u16string s = text::FromUtf8(std::to_string(v));
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), u'0');
    return s;
}

// Only a name that matches none of the built-in classes sets *builtin to false and returns
// ControlKind::Window; for a built-in class the style picks the kind.
ControlKind KindOfClass(std::u16string_view name, DWORD style, bool* builtin) {
    *builtin = true;
    if (name == kStaticClass) {
        // The low five style bits hold the static type; any type other than icon or bitmap is a
        // plain static.
        DWORD t = style & 0x1F;
        if (t == SS_ICON) return ControlKind::Icon;
        if (t == SS_BITMAP) return ControlKind::Bitmap;
        return ControlKind::Static;
    }
    if (name == kButtonClass) {
        // Only auto check boxes, group boxes and owner-draw buttons get kinds of their own; every
        // other button type is a Button.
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
    // The low two style bits pick the combo type; only a drop-down list differs from ComboBox.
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
    // The empty kind list accepts a control of any kind; a window without WS_CHILD gives false and
    // leaves parent and id unwritten.
    return Read(control, {}, false, [&](Window& w) {
        if (!(w.style & WS_CHILD)) return false;
        *parent = w.parent;
        *id = w.id;
        return true;
    });
}

// The procedure of each kind (null: the kind only shows what it holds).
ControlResult (*ProcOf(ControlKind kind))(const ControlMessage&) {
    switch (kind) {
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            return StaticProc;
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::OwnerDraw:
            return ButtonProc;
        case ControlKind::Edit:
            return EditProc;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            return ComboProc;
        case ControlKind::ListView:
            return ListViewProc;
        case ControlKind::Tab:
            return TabProc;
        case ControlKind::DateTime:
            return DateTimeProc;
        case ControlKind::IpAddress:
            return IpAddressProc;
        default:
            // Group boxes and progress bars.
            return nullptr;
    }
}

}  // namespace

// The WM_COMMAND carries the id in the low word and the code in the high word, with the control as
// lParam; when the control has no parent to tell, nothing is sent and 0 comes back.
LRESULT NotifyCommand(HWND control, WORD code) {
    HWND parent = 0;
    int id = 0;
    if (!ParentAndId(control, &parent, &id)) return 0;
    return SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                       static_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR* hdr) {
    HWND parent = 0;
    int id = 0;
    if (!ParentAndId(control, &parent, &id)) return 0;
    hdr->hwndFrom = control;
    // The id goes through an unsigned 32-bit type so a negative id is not sign-extended: id -1
    // becomes 0xFFFFFFFF, not a 64-bit all-ones value.
    hdr->idFrom = static_cast<std::uint64_t>(static_cast<std::uint32_t>(id));
    return SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(static_cast<std::uint32_t>(id)),
                       static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(hdr)));
}

// Returning 0 marks the message handled, so DefWindowProc does not also see it.
ControlResult TakeFocus(const ControlMessage& m) {
    SetFocus(m.hwnd);
    return 0;
}

// Any message other than WM_SETFOCUS sends kill_code.
ControlResult NotifyFocus(const ControlMessage& m, WORD set_code, WORD kill_code) {
    NotifyCommand(m.hwnd, m.msg == WM_SETFOCUS ? set_code : kill_code);
    return 0;
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControlMessage m{hwnd, msg, wParam, lParam};
    // Only kind and style are taken from the window record; the kind's procedure gets them in m.
    const bool found = WithWindow(hwnd, [&](Window& w) {
        m.kind = w.kind;
        m.style = w.style;
    });
    // A handle with no window record gets 0 and no default processing.
    if (!found) return 0;
    auto proc = ProcOf(m.kind);
    // An empty result means the procedure left the message alone, and DefWindowProc handles it;
    // kinds with a null procedure always fall through.
    if (proc)
        if (ControlResult handled = proc(m)) return *handled;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace detail

using namespace detail;

// ControlKind::Window is the fallback, so an unknown handle reads as a plain window.
ControlKind GetControlKind(HWND hwnd) {
    return Read<ControlKind>(hwnd, {}, ControlKind::Window, [](Window& w) { return w.kind; });
}

}  // namespace ov::ui
