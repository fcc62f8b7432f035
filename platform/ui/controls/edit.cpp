// Edit fields: typing under the edit's rules (read-only, digits only, length
// limit, one line or many), the password character, the selection typing
// replaces and the first visible line of a multi-line edit, also through the
// edit messages (selection, line count, scrolling by lines and to the caret).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/ui/controls/shared.h"

namespace ov::ui {
namespace detail {

namespace {

// A typed character: replaces the selection (a backspace deletes it, or the
// character before the caret). EN_CHANGE when the text changed.
bool EditChar(HWND hwnd, char16_t c) {
    // The lambda's false means nothing changed, so no EN_CHANGE is sent; the notification goes out
    // only after Mutate has stored the new text.
    const bool changed = Mutate(hwnd, {}, kChangeText, [&](Window& w) {
        if (w.style & ES_READONLY) return false;
        auto& text = w.text;
        int len = static_cast<int>(text.size());
        // The selection may run backwards; a..b is its ordered span clamped to the text, so a
        // selection past the end shrinks to the end.
        int a = std::clamp(std::min(w.ctl.sel_start, w.ctl.sel_end), 0, len);
        int b = std::clamp(std::max(w.ctl.sel_start, w.ctl.sel_end), 0, len);
        const bool multiline = (w.style & ES_MULTILINE) != 0;
        // Backspace with an empty selection takes the one character before the caret; at position
        // 0 it does nothing and returns false.
        if (c == 0x08) {
            if (a == b && a > 0) --a;
            if (a == b) return false;
            text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
            w.ctl.sel_start = w.ctl.sel_end = a;
            return true;
        }
        std::u16string insert;
        // Either line-break character inserts a full "\r\n", two characters that count against the
        // limit; a one-line edit rejects both.
        if (c == u'\r' || c == u'\n') {
            if (!multiline) return false;
            insert = u"\r\n";
        } else if (c < 0x20) {
            return false;
        } else {
            if ((w.style & ES_NUMBER) && (c < u'0' || c > u'9')) return false;
            insert = std::u16string(1, c);
        }
        // A limit of 0 or less means 32767. The check is on the length after replacing: 10
        // characters with 3..5 selected and one typed gives 10 - 2 + 1 = 9.
        int limit = w.ctl.limit > 0 ? w.ctl.limit : 32767;
        if (len - (b - a) + static_cast<int>(insert.size()) > limit) return false;
        text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), insert);
        // The caret lands after the inserted text with nothing selected.
        w.ctl.sel_start = w.ctl.sel_end = a + static_cast<int>(insert.size());
        return true;
    });
    if (changed) NotifyCommand(hwnd, EN_CHANGE);
    return changed;
}

// A "\r\n" pair, a lone "\r" or a lone "\n" each end one line, so "a\r\nb\nc" has 3 lines and
// empty text has 1.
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

// Lines of the edit that fit in its client area (at least one).
int VisibleLines(HWND hwnd) {
    // A client height of 100 with 16-pixel characters gives 6 lines; a failed client-rect read or
    // a zero character height still gives at least 1.
    const FontMetrics fm = MetricsOf(hwnd);
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return 1;
    return std::max(1, rc.Height() / std::max(1, fm.char_height));
}

// The line (from 0) that holds character `pos`.
int LineOf(const std::u16string& t, int pos) {
    const std::size_t end = std::min(t.size(), static_cast<std::size_t>(std::max(0, pos)));
    return CountLines(t.substr(0, end)) - 1;
}

// Moves the top line of a multi-line edit so that `first` is on top, as far
// as the text goes: it never scrolls past the point where its last line is
// at the bottom. False for a one-line edit, which has no lines to scroll.
bool ScrollTopTo(HWND hwnd, const std::function<int(const Window&)>& first) {
    // Measured before Mutate, from the window's font and client area.
    const int visible = VisibleLines(hwnd);
    return Mutate(hwnd, {ControlKind::Edit}, kChangeScroll, [&](Window& w) {
        if (!(w.style & ES_MULTILINE)) return false;
        const int last_top = std::max(0, CountLines(w.text) - visible);
        const int top = std::clamp(first(w), 0, last_top);
        if (top == w.ctl.first_visible_line) return false;
        w.ctl.first_visible_line = top;
        return true;
    });
}

bool IsMultiLine(HWND hwnd) {
    return Read<bool>(hwnd, {ControlKind::Edit}, false,
                      [](Window& w) { return (w.style & ES_MULTILINE) != 0; });
}

}  // namespace

ControlResult EditProc(const ControlMessage& m) {
    switch (m.msg) {
        case WM_CREATE:
            // Only at creation does ES_PASSWORD bring the '*' character; the empty result still
            // lets DefWindowProc see WM_CREATE.
            if (m.style & ES_PASSWORD) {
                Mutate(m.hwnd, {}, 0, [](Window& w) {
                    w.ctl.password_char = u'*';
                    return true;
                });
            }
            return std::nullopt;
        case WM_GETDLGCODE:
            // A multi-line edit also asks for all keys, so keys such as Enter reach it instead of
            // the dialog.
            return DLGC_WANTCHARS | DLGC_WANTARROWS |
                   ((m.style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
        case WM_LBUTTONDOWN:
            return TakeFocus(m);
        case WM_CHAR:
            // Returns 0 whether or not the character was taken.
            EditChar(m.hwnd, static_cast<char16_t>(m.wParam));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return NotifyFocus(m, EN_SETFOCUS, EN_KILLFOCUS);
        case EM_GETSEL: {
            const auto sel = Read<std::pair<int, int>>(
                m.hwnd, {ControlKind::Edit}, {0, 0}, [](Window& w) -> std::pair<int, int> {
                    return std::minmax(w.ctl.sel_start, w.ctl.sel_end);
                });
            // Either pointer may be null; the ordered start and end also come back packed into the
            // low and high words of the result.
            if (auto* start = reinterpret_cast<int*>(static_cast<std::uintptr_t>(m.wParam)))
                *start = sel.first;
            if (auto* end = reinterpret_cast<int*>(static_cast<std::uintptr_t>(m.lParam)))
                *end = sel.second;
            return MAKELPARAM(static_cast<WORD>(sel.first), static_cast<WORD>(sel.second));
        }
        case EM_SETSEL:
            // wParam goes through a signed type so -1 reaches SetSel as a deselect.
            edit::SetSel(m.hwnd, static_cast<int>(static_cast<std::intptr_t>(m.wParam)),
                         static_cast<int>(m.lParam));
            return 0;
        case EM_LINESCROLL: {
            // A one-line edit returns 0; a multi-line one returns 1 even when the clamp leaves the
            // top where it was. A negative lParam scrolls up.
            if (!IsMultiLine(m.hwnd)) return 0;
            const int lines = static_cast<int>(m.lParam);
            ScrollTopTo(m.hwnd, [&](const Window& w) { return w.ctl.first_visible_line + lines; });
            return 1;
        }
        case EM_SCROLLCARET: {
            const int visible = VisibleLines(m.hwnd);
            ScrollTopTo(m.hwnd, [&](const Window& w) {
                const int caret = LineOf(w.text, w.ctl.sel_end);
                const int top = w.ctl.first_visible_line;
                if (caret < top) return caret;
                if (caret >= top + visible) return caret - visible + 1;
                return top;
            });
            return 1;
        }
        case EM_GETLINECOUNT:
            return edit::GetLineCount(m.hwnd);
        case EM_GETFIRSTVISIBLELINE:
            return edit::GetFirstVisibleLine(m.hwnd);
        default:
            return std::nullopt;
    }
}

}  // namespace detail

using namespace detail;

namespace edit {

bool SetLimitText(HWND hwnd, int limit) {
    return Mutate(hwnd, {ControlKind::Edit, ControlKind::ComboBox}, kChangeStyle, [&](Window& w) {
        // The limit applies to combo boxes too; 0 or less stores 32767, the same value EditChar
        // falls back to.
        w.ctl.limit = limit <= 0 ? 32767 : limit;
        return true;
    });
}

int GetLimitText(HWND hwnd) {
    // 0 only for a window that is neither an edit nor a combo box.
    return Read<int>(hwnd, {ControlKind::Edit, ControlKind::ComboBox}, 0,
                     [](Window& w) { return w.ctl.limit > 0 ? w.ctl.limit : 32767; });
}

bool SetReadOnly(HWND hwnd, bool read_only) {
    return Mutate(hwnd, {ControlKind::Edit}, kChangeStyle, [&](Window& w) {
        // EditChar checks this bit on every typed character.
        if (read_only)
            w.style |= ES_READONLY;
        else
            w.style &= ~ES_READONLY;
        return true;
    });
}

bool SetPasswordChar(HWND hwnd, char16_t c) {
    return Mutate(hwnd, {ControlKind::Edit}, kChangeStyle | kChangeText, [&](Window& w) {
        w.ctl.password_char = c;
        // Zero clears ES_PASSWORD; any other character sets it.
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
    return Mutate(hwnd, {ControlKind::Edit}, 0, [&](Window& w) {
        int len = static_cast<int>(w.text.size());
        if (start < 0) {
            // Deselect: the caret stays where the selection started.
            w.ctl.sel_end = w.ctl.sel_start;
            return true;
        }
        w.ctl.sel_start = std::clamp(start, 0, len);
        // start and end are not put in order, since readers take their min and max. A negative end
        // selects to the end of the text.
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

// Puts the last line at the bottom and the caret, with nothing selected, at the end of the text;
// unlike EM_LINESCROLL it has no multi-line check. False when the client area can't be read.
bool ScrollToEnd(HWND hwnd) {
    FontMetrics fm = MetricsOf(hwnd);
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return false;
    int visible = std::max(1, rc.Height() / std::max(1, fm.char_height));
    return Mutate(hwnd, {ControlKind::Edit}, kChangeScroll, [&](Window& w) {
        // 12 lines with 5 visible gives top 7; text that fits gives 0.
        w.ctl.first_visible_line = std::max(0, CountLines(w.text) - visible);
        int len = static_cast<int>(w.text.size());
        w.ctl.sel_start = w.ctl.sel_end = len;
        return true;
    });
}

}  // namespace edit

}  // namespace ov::ui
