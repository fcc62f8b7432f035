// The dialog template parser.

#include "platform/ui/dialog_template.h"

#include <charconv>
#include <cstring>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace ov::ui {

namespace {

// Size limits the parser enforces: the whole text in bytes (checked before a byte order mark is
// removed), one line in bytes excluding its '\n', the number of control statements, and the UTF-8
// byte length of font faces and class names.
constexpr std::size_t kMaxText = 1 << 20;
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxControls = 1024;
constexpr std::size_t kMaxName = 256;

// One blank-separated item of a line; `quoted` lets a caller tell a literal such as "7421" from
// the string-table id 7421.
struct Token {
    std::string key;    // for key=value tokens: the key; empty otherwise
    std::string value;  // the word, number or the literal (unescaped)
    bool quoted = false;
};

struct Fail {
    std::string message;
};

// Splits a line into tokens. Returns an error message or empty.
std::string Tokenize(std::string_view line, std::vector<Token>* out) {
    // Each pass skips blanks and scans a word up to a blank, '=' or quote. If '=' follows, the
    // word becomes the key and scanning goes on after the '='; otherwise it rewinds to the word's
    // start. The value is then either a quoted literal or a bare run up to the next blank.
    // Example: text="A b" gives key text, value A b, quoted. On error `out` keeps the tokens
    // pushed so far.
    std::size_t i = 0;
    // '\n' never reaches here because lines are split on it; counting '\r' as blank lets CRLF
    // lines tokenize like LF lines.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i >= line.size()) break;
        Token t;
        // A key=value token: key is a word.
        std::size_t start = i;
        while (i < line.size() && !blank(line[i]) && line[i] != '=' && line[i] != '"')
            ++i;
        // Stopping on a blank or quote means no key: `default` and "OK" are plain values.
        if (i < line.size() && line[i] == '=') {
            t.key.assign(line.substr(start, i - start));
            // For example "=5" has no name before the '=' and fails the whole line.
            if (t.key.empty()) return "'=' without a name";
            ++i;
        } else {
            i = start;
        }
        if (i < line.size() && line[i] == '"') {
            ++i;
            t.quoted = true;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only the five escapes below are known; any other backslash sequence fails the
                // line.
                if (c == '\\') {
                    if (i >= line.size()) return "unfinished escape";
                    char e = line[i++];
                    switch (e) {
                        case '"':
                            t.value += '"';
                            break;
                        case '\\':
                            t.value += '\\';
                            break;
                        case 'n':
                            t.value += '\n';
                            break;
                        case 'r':
                            t.value += '\r';
                            break;
                        case 't':
                            t.value += '\t';
                            break;
                        default:
                            return "unknown escape";
                    }
                    continue;
                }
                t.value += c;
            }
            if (!closed) return "unterminated string";
            // A quoted token must end at a blank or the line end, so "OK"x is rejected rather than
            // split into two tokens.
            if (i < line.size() && !blank(line[i])) return "text after a closing quote";
        } else {
            // A bare value may hold neither '=' nor '"': a=b=c takes a as key and then fails on
            // the second '='. "key=" at the line end, or followed by a blank, gives an empty value
            // and fails.
            std::size_t s = i;
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == '"' || line[i] == '=') return "unexpected character";
                ++i;
            }
            t.value.assign(line.substr(s, i - s));
            if (t.value.empty()) return "empty value";
        }
        out->push_back(std::move(t));
    }
    return {};
}

// Accepts an optional leading '+', no trailing characters and only values in lo..hi; `out` is
// written only on success. Examples: "+42" in 0..65535 gives 42, "1e3" fails because parsing stops
// at 'e', "" and "+" fail. The 12-character cap rejects long digit strings before conversion.
bool ParseInt(const std::string& s, long long lo, long long hi, int* out) {
    if (s.empty() || s.size() > 12) return false;
    long long v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e) return false;
    if (v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// A quoted token becomes a literal converted from UTF-8 to UTF-16; a bare one must be a
// string-table id in 0..65535. An empty literal "" is stored as an empty string, so the text does
// not count as empty().
bool ParseText(const Token& t, TemplateText* out) {
    if (t.quoted) {
        out->value = text::FromUtf8(t.value);
        return true;
    }
    int id = 0;
    if (!ParseInt(t.value, 0, 65535, &id)) return false;
    out->value = id;
    return true;
}

// Maps a control keyword to its kind and whether that kind starts out as a tab stop.
struct KindName {
    const char* name;
    ControlKind kind;
    bool tabstop;
};
constexpr KindName kKinds[] = {
    {"static", ControlKind::Static, false},       {"icon", ControlKind::Icon, false},
    {"bitmap", ControlKind::Bitmap, false},       {"button", ControlKind::Button, true},
    {"checkbox", ControlKind::CheckBox, true},    {"groupbox", ControlKind::GroupBox, false},
    {"ownerdraw", ControlKind::OwnerDraw, false}, {"edit", ControlKind::Edit, true},
    {"combobox", ControlKind::ComboBox, true},    {"dropdownlist", ControlKind::DropDownList, true},
    {"listview", ControlKind::ListView, true},    {"tab", ControlKind::Tab, true},
    {"progress", ControlKind::Progress, false},   {"datetime", ControlKind::DateTime, true},
    {"ipaddress", ControlKind::IpAddress, true},  {"custom", ControlKind::Custom, false},
};

// A flag keyword and the bits it ORs into the window style, the extended style and the control's
// own extended style.
struct Flag {
    const char* name;
    DWORD style;
    DWORD ex_style;
    DWORD control_ex;
};

constexpr Flag kDialogFlags[] = {
    {"popup", WS_POPUP, 0, 0},           {"child", WS_CHILD, 0, 0},
    {"caption", WS_CAPTION, 0, 0},       {"sysmenu", WS_SYSMENU, 0, 0},
    {"modalframe", DS_MODALFRAME, 0, 0}, {"minimizebox", WS_MINIMIZEBOX, 0, 0},
    {"visible", WS_VISIBLE, 0, 0},       {"disabled", WS_DISABLED, 0, 0},
    {"vscroll", WS_VSCROLL, 0, 0},       {"controlparent", 0, WS_EX_CONTROLPARENT, 0},
    {"center", DS_CENTER, 0, 0},         {"thickframe", WS_THICKFRAME, 0, 0},
    {"border", WS_BORDER, 0, 0},
};

// Flags every control kind accepts; they are looked up before the kind's own table.
constexpr Flag kCommonFlags[] = {
    {"disabled", WS_DISABLED, 0, 0},
    {"tabstop", WS_TABSTOP, 0, 0},
    {"group", WS_GROUP, 0, 0},
    {"border", WS_BORDER, 0, 0},
    {"vscroll", WS_VSCROLL, 0, 0},
    {"hscroll", WS_HSCROLL, 0, 0},
    {"clientedge", 0, WS_EX_CLIENTEDGE, 0},
};

// Shared by static, icon and bitmap controls.
constexpr Flag kStaticFlags[] = {
    {"left", SS_LEFT, 0, 0},
    {"center", SS_CENTER, 0, 0},
    {"right", SS_RIGHT, 0, 0},
    {"noprefix", SS_NOPREFIX, 0, 0},
    {"endellipsis", SS_ENDELLIPSIS, 0, 0},
    {"notify", SS_NOTIFY, 0, 0},
    {"sunken", SS_SUNKEN, 0, 0},
    {"centerimage", SS_CENTERIMAGE, 0, 0},
    {"etchedhorz", SS_ETCHEDHORZ, 0, 0},
};
constexpr Flag kButtonFlags[] = {
    {"default", BS_DEFPUSHBUTTON, 0, 0},
    {"multiline", BS_MULTILINE, 0, 0},
};
constexpr Flag kEditFlags[] = {
    {"number", ES_NUMBER, 0, 0},           {"password", ES_PASSWORD, 0, 0},
    {"readonly", ES_READONLY, 0, 0},       {"multiline", ES_MULTILINE, 0, 0},
    {"autovscroll", ES_AUTOVSCROLL, 0, 0}, {"autohscroll", ES_AUTOHSCROLL, 0, 0},
};
constexpr Flag kListFlags[] = {
    {"report", LVS_REPORT, 0, 0},
    {"singlesel", LVS_SINGLESEL, 0, 0},
    {"showselalways", LVS_SHOWSELALWAYS, 0, 0},
    {"nocolumnheader", LVS_NOCOLUMNHEADER, 0, 0},
    {"noscroll", LVS_NOSCROLL, 0, 0},
    {"fullrow", 0, 0, LVS_EX_FULLROWSELECT},
};
constexpr Flag kComboFlags[] = {
    {"sort", CBS_SORT, 0, 0},
};
constexpr Flag kDateFlags[] = {
    {"updown", DTS_UPDOWN, 0, 0},
    {"showcheck", DTS_SHOWNONE, 0, 0},
};

// Linear, case-sensitive search; the first entry with the name wins, nullptr when none matches.
template <std::size_t N>
const Flag* FindFlag(const Flag (&table)[N], const std::string& name) {
    for (const auto& f : table)
        if (name == f.name) return &f;
    return nullptr;
}

// Kinds without a table here (groupbox, ownerdraw, tab, progress, ipaddress, custom) accept only
// the common flags.
const Flag* FindKindFlag(ControlKind kind, const std::string& name) {
    switch (kind) {
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            return FindFlag(kStaticFlags, name);
        case ControlKind::Button:
        case ControlKind::CheckBox:
            return FindFlag(kButtonFlags, name);
        case ControlKind::Edit:
            return FindFlag(kEditFlags, name);
        case ControlKind::ListView:
            return FindFlag(kListFlags, name);
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            return FindFlag(kComboFlags, name);
        case ControlKind::DateTime:
            return FindFlag(kDateFlags, name);
        default:
            return nullptr;
    }
}

// toks[0] is the "control" keyword; toks[1..6] must be bare values. Example: `control button 1 75
// 40 50 14 text="OK" default` gives kind Button, id 1, position 75,40, size 50x14, the literal
// text OK, and style WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_DEFPUSHBUTTON.
std::string ParseControl(const std::vector<Token>& toks, ControlTemplate* c) {
    if (toks.size() < 7) return "control needs kind, id, x, y, width and height";
    for (std::size_t i = 1; i < 7; ++i)
        if (!toks[i].key.empty() || toks[i].quoted) return "bad control header";
    const KindName* kind = nullptr;
    // The names are distinct, so at most one entry matches even though the loop does not stop
    // early.
    for (const auto& k : kKinds)
        if (toks[1].value == k.name) kind = &k;
    if (!kind) return "unknown control kind";
    c->kind = kind->kind;
    if (!ParseInt(toks[2].value, -1, 65535, &c->id)) return "bad control id";
    if (!ParseInt(toks[3].value, -32768, 32767, &c->x) ||
        !ParseInt(toks[4].value, -32768, 32767, &c->y) ||
        !ParseInt(toks[5].value, 0, 32767, &c->cx) || !ParseInt(toks[6].value, 0, 32767, &c->cy))
        return "bad control position or size";
    // Starting style before the trailing attributes and flags, which may then come in any order.
    c->style = WS_CHILD | WS_VISIBLE | (kind->tabstop ? WS_TABSTOP : 0);
    bool seen_text = false, seen_image = false, seen_class = false;
    for (std::size_t i = 7; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.key == "text") {
            if (seen_text) return "duplicate text=";
            seen_text = true;
            if (!ParseText(t, &c->text)) return "bad text=";
        } else if (t.key == "image") {
            // The image id must be a bare number from 1 to 65535; it is accepted for every kind.
            if (seen_image || t.quoted) return "bad image=";
            seen_image = true;
            if (!ParseInt(t.value, 1, 65535, &c->image_id)) return "bad image=";
        } else if (t.key == "class") {
            // Only a non-empty quoted name of at most kMaxName bytes, and only once.
            if (seen_class || !t.quoted || t.value.empty() || t.value.size() > kMaxName)
                return "bad class=";
            if (c->kind != ControlKind::Custom) return "class= only for custom controls";
            seen_class = true;
            c->class_name = text::FromUtf8(t.value);
        } else if (!t.key.empty() || t.quoted) {
            return "unknown attribute";
        } else if (t.value == "hidden") {
            c->style &= ~WS_VISIBLE;
        } else if (t.value == "notabstop") {
            c->style &= ~WS_TABSTOP;
        } else if (const Flag* f = FindFlag(kCommonFlags, t.value)) {
            c->style |= f->style;
            c->ex_style |= f->ex_style;
        } else if (const Flag* kf = FindKindFlag(c->kind, t.value)) {
            // Flags whose value does not exceed SS_RIGHT count as alignments; one is rejected
            // while the low two style bits already hold an alignment.
            if (c->kind == ControlKind::Static || c->kind == ControlKind::Icon ||
                c->kind == ControlKind::Bitmap) {
                // Alignment values are exclusive.
                if (kf->style <= SS_RIGHT && (c->style & 0x3)) return "two alignments";
            }
            c->style |= kf->style;
            c->ex_style |= kf->ex_style;
            c->control_ex_style |= kf->control_ex;
        } else {
            return "unknown flag '" + t.value + "'";
        }
    }
    if (c->kind == ControlKind::Custom && !seen_class) return "custom control without class=";
    return {};
}

}  // namespace

// Splits the text on '\n' and handles one statement per line. The first error resets `dialog` and
// returns at once with its line. Empty text yields one empty line and then fails with "no 'dialog'
// statement".
TemplateParseResult ParseDialogTemplate(std::string_view text) {
    TemplateParseResult result;
    auto fail = [&](int line, std::string msg) {
        result.dialog.reset();
        result.error = TemplateError{line, std::move(msg)};
        return result;
    };
    // The limit is checked before the byte order mark is stripped, so the mark's three bytes count
    // toward it.
    if (text.size() > kMaxText) return fail(0, "template too large");
    // A leading UTF-8 byte order mark is dropped.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos) return fail(0, "NUL character in template");

    DialogTemplate d;
    // Each of these flags allows its statement only once; control statements may repeat up to
    // kMaxControls.
    bool seen_dialog = false, seen_caption = false, seen_size = false, seen_font = false,
         seen_style = false, seen_class = false;
    // 1-based and counting every line, comments and blank ones included, so error lines match the
    // text.
    int line_no = 0;
    std::size_t pos = 0;
    // Using <= lets the last line be handled even when the text does not end in '\n'. That line
    // ends where the text does, and the checks on end == text.size() stop the loop after it.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // The length excludes the '\n' but includes any '\r'.
        if (line.size() > kMaxLine) return fail(line_no, "line too long");
        // A comment is free text: it is skipped before tokenising, so an odd
        // quote in it is no error.
        if (std::size_t first = line.find_first_not_of(" \t\r");
            first != std::string_view::npos && line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::vector<Token> toks;
        if (std::string err = Tokenize(line, &toks); !err.empty()) return fail(line_no, err);
        if (toks.empty()) {
            if (end == text.size()) break;
            continue;
        }
        // A line must begin with a bare keyword, not key=value or a quoted literal.
        if (!toks[0].key.empty() || toks[0].quoted) return fail(line_no, "statement expected");
        const std::string& kw = toks[0].value;
        if (!seen_dialog && kw != "dialog")
            return fail(line_no, "the template must start with 'dialog'");
        // True only for an index within the tokens that is neither key=value nor quoted, so a
        // missing token also fails the checks that use it.
        auto plain = [&](std::size_t i) {
            return i < toks.size() && toks[i].key.empty() && !toks[i].quoted;
        };
        if (kw == "dialog") {
            if (seen_dialog) return fail(line_no, "second 'dialog'");
            if (toks.size() != 2 || !plain(1) || !ParseInt(toks[1].value, 0, 65535, &d.id))
                return fail(line_no, "dialog needs an id");
            seen_dialog = true;
        } else if (kw == "caption") {
            if (seen_caption) return fail(line_no, "second 'caption'");
            // A caption may be a quoted literal or a bare string-table id.
            if (toks.size() != 2 || !toks[1].key.empty() || !ParseText(toks[1], &d.caption))
                return fail(line_no, "caption needs a text");
            seen_caption = true;
        } else if (kw == "size") {
            if (seen_size) return fail(line_no, "second 'size'");
            if (toks.size() != 3 || !plain(1) || !plain(2) ||
                !ParseInt(toks[1].value, 0, 32767, &d.cx) ||
                !ParseInt(toks[2].value, 0, 32767, &d.cy))
                return fail(line_no, "size needs width and height");
            seen_size = true;
        } else if (kw == "font") {
            if (seen_font) return fail(line_no, "second 'font'");
            // The face must be a quoted name of 1 to kMaxName bytes, and the point size must be
            // from 1 to 72.
            if (toks.size() != 3 || !toks[1].quoted || !toks[1].key.empty() ||
                toks[1].value.empty() || toks[1].value.size() > kMaxName || !plain(2) ||
                !ParseInt(toks[2].value, 1, 72, &d.font_points))
                return fail(line_no, "font needs a face and a point size");
            d.font_face = text::FromUtf8(toks[1].value);
            seen_font = true;
        } else if (kw == "style") {
            if (seen_style) return fail(line_no, "second 'style'");
            // A bare "style" with no flags is allowed and leaves the style at 0. It still counts
            // as the one style statement.
            seen_style = true;
            for (std::size_t i = 1; i < toks.size(); ++i) {
                const Flag* f = plain(i) ? FindFlag(kDialogFlags, toks[i].value) : nullptr;
                if (!f) return fail(line_no, "unknown dialog flag");
                d.style |= f->style;
                d.ex_style |= f->ex_style;
            }
            // The flags are ORed together first, so the conflict is found whichever order popup
            // and child come in.
            if ((d.style & WS_CHILD) && (d.style & WS_POPUP))
                return fail(line_no, "a dialog is either popup or child");
        } else if (kw == "class") {
            if (seen_class) return fail(line_no, "second 'class'");
            if (toks.size() != 2 || !toks[1].quoted || !toks[1].key.empty() ||
                toks[1].value.empty() || toks[1].value.size() > kMaxName)
                return fail(line_no, "class needs a name");
            d.class_name = text::FromUtf8(toks[1].value);
            seen_class = true;
        } else if (kw == "control") {
            // Checked before parsing, so the 1025th control statement fails.
            if (d.controls.size() >= kMaxControls) return fail(line_no, "too many controls");
            ControlTemplate c;
            if (std::string err = ParseControl(toks, &c); !err.empty()) return fail(line_no, err);
            d.controls.push_back(std::move(c));
        } else {
            // The keyword is cut to its first 40 bytes in the message.
            return fail(line_no, "unknown statement '" + kw.substr(0, 40) + "'");
        }
        if (end == text.size()) break;
    }
    if (!seen_dialog) return fail(0, "no 'dialog' statement");
    if (!seen_size) return fail(0, "no 'size' statement");
    // caption, font, style and class are optional and keep the DialogTemplate defaults.
    result.dialog = std::move(d);
    return result;
}

// The bytes are viewed as characters in place; the view lives only for this call.
TemplateParseResult ParseDialogTemplate(const std::vector<std::uint8_t>& blob) {
    return ParseDialogTemplate(
        std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

}  // namespace ov::ui
