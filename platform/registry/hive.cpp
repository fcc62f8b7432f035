/*
 * Parses the regedit text form of one hive into a Node tree, and formats a tree back into that
 * text. Parse walks the input line by line: a [key] line selects, creating as needed, the node
 * that the following value lines fill. ReadData turns each value's text into a type and bytes,
 * pulling the continuation lines of a hex list through the same line reader. Format writes a
 * header and comment lines, then FormatNode walks the tree depth first in subkey order. For each
 * value it picks the quoted, dword or hex form that reads back to the same bytes.
 */
#include "platform/registry/hive.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace ov::reg::hive {

namespace {

// Parse requires exactly this first line, and Format writes it.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// The column after which AppendHex breaks a hex list onto a continuation line.
constexpr std::size_t kHexLineLimit = 76;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// Also drops a trailing carriage return, so files with CRLF line ends parse like LF ones.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A line counts as UTF-8 when a round trip through UTF-16 gives back the same bytes.
bool IsValidUtf8(std::string_view s) {
    return text::ToUtf8(text::FromUtf8(s)) == s;
}

// Reads a quoted text starting at `s[0] == '"'`; `rest` receives what follows
// the closing quote.
bool ReadQuoted(std::string_view s, std::string* out, std::string_view* rest, std::string* error) {
    out->clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            *rest = s.substr(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                *error = "a backslash inside quotes must be written \\\\ (or \\\" for a quote)";
                return false;
            }
            out->push_back(s[++i]);
            continue;
        }
        out->push_back(c);
    }
    *error = "missing closing quote";
    return false;
}

// Each comma-separated item is one or two hex digits, with blanks allowed around it, so " 01,
// 2,ff" gives 01 02 ff. An empty item, as in "01,,02" or after a trailing comma, fails; an empty
// list gives no bytes.
bool ReadHexBytes(std::string_view s, std::vector<BYTE>* out, std::string* error) {
    out->clear();
    s = TrimRight(TrimLeft(s));
    if (s.empty()) return true;
    while (true) {
        const std::size_t comma = s.find(',');
        const std::string_view item = TrimRight(TrimLeft(s.substr(0, comma)));
        if (item.empty() || item.size() > 2 || HexDigit(item[0]) < 0 ||
            (item.size() == 2 && HexDigit(item[1]) < 0)) {
            *error = "bad byte \"" + std::string(item) + "\" in a hex list";
            return false;
        }
        int v = HexDigit(item[0]);
        if (item.size() == 2) v = v * 16 + HexDigit(item[1]);
        out->push_back(static_cast<BYTE>(v));
        if (comma == std::string_view::npos) return true;
        s = s.substr(comma + 1);
    }
}

// Parses the data part of a value line (after "="). `more` supplies the
// continuation lines of a hex list.
bool ReadData(std::string_view s, const std::function<bool(std::string_view*)>& more, DWORD* type,
              std::vector<BYTE>* data, std::string* error) {
    // A quoted value becomes REG_SZ: the UTF-8 text converted to UTF-16LE with a terminating NUL.
    if (!s.empty() && s.front() == '"') {
        std::string raw;
        std::string_view rest;
        if (!ReadQuoted(s, &raw, &rest, error)) return false;
        if (!TrimRight(rest).empty()) {
            *error = "unexpected text after the closing quote";
            return false;
        }
        *type = REG_SZ;
        *data = StringData(text::FromUtf8(raw));
        return true;
    }
    if (s.starts_with("dword:")) {
        const std::string_view digits = TrimRight(s.substr(6));
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigit(c) >= 0; })) {
            *error = "dword: needs 1 to 8 hexadecimal digits";
            return false;
        }
        // Example: dword:00000409 gives v = 0x409 and the little-endian bytes 09 04 00 00. Because
        // at most 8 digits are accepted, v cannot overflow.
        DWORD v = 0;
        for (char c : digits)
            v = v * 16 + static_cast<DWORD>(HexDigit(c));
        *type = REG_DWORD;
        *data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                 static_cast<BYTE>(v >> 24)};
        return true;
    }
    // Plain hex: means REG_BINARY. hex(n): takes its type from the hexadecimal number n in the
    // brackets.
    if (s.starts_with("hex")) {
        std::string_view rest = s.substr(3);
        DWORD t = REG_BINARY;
        if (rest.starts_with("(")) {
            const std::size_t close = rest.find(')');
            const std::string_view digits =
                close == std::string_view::npos ? std::string_view() : rest.substr(1, close - 1);
            if (digits.empty() || digits.size() > 8 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return HexDigit(c) >= 0; })) {
                *error = "hex(type): needs a hexadecimal type number";
                return false;
            }
            t = 0;
            for (char c : digits)
                t = t * 16 + static_cast<DWORD>(HexDigit(c));
            rest = rest.substr(close + 1);
        }
        if (!rest.starts_with(":")) {
            *error = "hex data needs a \":\"";
            return false;
        }
        std::string list(TrimRight(rest.substr(1)));
        // A trailing backslash continues the list on the next line. The backslash is dropped and
        // the next line is trimmed and appended, repeating until a line no longer ends with one.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            std::string_view next;
            // more is the parser's own line reader, so continuation lines advance the line counter
            // and are not read again as key or value lines.
            if (!more(&next)) {
                *error = "hex list continued past the end of the file";
                return false;
            }
            list += TrimRight(TrimLeft(next));
        }
        *type = t;
        return ReadHexBytes(list, data, error);
    }
    // Deletion syntax gets its own message, clearer than the general one below.
    if (TrimRight(s) == "-") {
        *error = "value deletion (=-) is not allowed in a hive";
        return false;
    }
    *error = "value data must be \"text\", dword:, hex: or hex(type):";
    return false;
}

std::string Quote(std::u16string_view s) {
    std::string out = "\"";
    for (char c : text::ToUtf8(s)) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// The text of REG_SZ data when it can be written as "text" and read back to
// the same bytes.
bool AsPlainText(const std::vector<BYTE>& data, std::u16string* text) {
    // Example: the bytes 41 00 00 00 give the text "A"; the loop stops before the final pair,
    // which must be the NUL. Odd lengths, a missing terminator, an embedded NUL or other control
    // character except tab, and text that fails the UTF-8 round trip are refused, so such a value
    // is written as hex instead.
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    text->clear();
    for (std::size_t i = 0; i + 2 < data.size(); i += 2)
        text->push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
    for (char16_t c : *text)
        if (c < 0x20 && c != u'\t') return false;
    return text::FromUtf8(text::ToUtf8(*text)) == *text;
}

void AppendHex(std::string& out, std::size_t prefix_len, const std::vector<BYTE>& data) {
    std::size_t col = prefix_len;
    char buf[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        const bool last = i + 1 == data.size();
        std::snprintf(buf, sizeof buf, last ? "%02x" : "%02x,", data[i]);
        out += buf;
        col += last ? 2 : 3;
        if (!last && col >= kHexLineLimit) {
            out += "\\\n  ";
            col = 2;
        }
    }
}

// The root's own [ ] line is written only when the root holds values, while every other key gets
// one even when empty, so empty keys survive a round trip. Children follow in the map's
// case-insensitive order, each path built as parent\child.
void FormatNode(const Node& node, const std::string& path, bool is_root, std::string& out) {
    if (!is_root || !node.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const Value& v : node.values) {
            std::string line = v.name.empty() ? "@=" : Quote(v.name) + "=";
            std::u16string plain;
            char buf[32];
            // REG_SZ is written as text only when that text reads back to the same bytes, and
            // REG_DWORD as dword: only with exactly 4 bytes. Anything else goes out as hex, so no
            // data is lost.
            if (v.type == REG_SZ && AsPlainText(v.data, &plain)) {
                line += Quote(plain);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                // The bytes are little-endian. The top byte is cast to DWORD before the shift by
                // 24.
                const DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                                (static_cast<DWORD>(v.data[3]) << 24);
                std::snprintf(buf, sizeof buf, "dword:%08x", d);
                line += buf;
            } else {
                if (v.type == REG_BINARY) {
                    line += "hex:";
                } else {
                    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
                    line += buf;
                }
                // The hex list starts after the name and type prefix, so line wrapping counts that
                // prefix.
                const std::size_t prefix = line.size();
                AppendHex(line, prefix, v.data);
            }
            out += line;
            out += '\n';
        }
    }
    for (const auto& [name, child] : node.subkeys)
        FormatNode(*child, path + "\\" + text::ToUtf8(child->name), false, out);
}

}  // namespace

// ---------------------------------------------------------------- Node

Value* Node::FindValue(std::u16string_view value_name) {
    // A linear search that ignores case and returns the first match.
    for (Value& v : values)
        if (text::EqualsIgnoreCase(v.name, value_name)) return &v;
    return nullptr;
}

const Value* Node::FindValue(std::u16string_view value_name) const {
    // The const overloads reuse the non-const search, which changes nothing.
    return const_cast<Node*>(this)->FindValue(value_name);
}

Node* Node::FindSubkey(std::u16string_view key_name) {
    // subkeys is ordered by NameLess, so the lookup ignores case and needs no string copy.
    const auto it = subkeys.find(key_name);
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Node* Node::FindSubkey(std::u16string_view key_name) const {
    return const_cast<Node*>(this)->FindSubkey(key_name);
}

// An existing key is returned with its first-written name; a new key stores key_name as given.
Node& Node::Subkey(std::u16string_view key_name) {
    if (Node* existing = FindSubkey(key_name)) return *existing;
    auto child = std::make_unique<Node>();
    child->name = std::u16string(key_name);
    Node& ref = *child;
    subkeys.emplace(std::u16string(key_name), std::move(child));
    return ref;
}

// Returns false without touching the value when the type and bytes are already equal, so a caller
// can report no change. A replaced value keeps its original name spelling and position.
bool Node::SetValue(std::u16string_view value_name, DWORD type, std::vector<BYTE> data) {
    if (Value* v = FindValue(value_name)) {
        if (v->type == type && v->data == data) return false;
        v->type = type;
        v->data = std::move(data);
        return true;
    }
    values.push_back(Value{std::u16string(value_name), type, std::move(data)});
    return true;
}

// Removes the first value whose name matches ignoring case; returns false when none matched.
bool Node::DeleteValue(std::u16string_view value_name) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (text::EqualsIgnoreCase(it->name, value_name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- Helpers

std::u16string_view RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return u"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER) return u"HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return u"HKEY_CLASSES_ROOT";
    return {};
}

// Rejects C0 control characters and DEL, which a text line cannot carry, and any name whose UTF-16
// does not survive conversion to UTF-8 and back.
bool IsStorableName(std::u16string_view name) {
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return text::FromUtf8(text::ToUtf8(name)) == name;
}

// Example: "Hi" gives 48 00 69 00 00 00, two bytes per char16_t plus two for the NUL.
std::vector<BYTE> StringData(std::u16string_view text) {
    std::vector<BYTE> data;
    data.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

// ---------------------------------------------------------------- Parse

bool Parse(std::string_view bytes, std::u16string_view root_name, Node* out, ParseError* error) {
    *out = Node{};
    // out is reset first, so a caller never sees a tree mixed with earlier content.
    out->name = std::u16string(root_name);
    std::string converted;
    // With a UTF-16LE byte order mark, the rest of the file is read as 16-bit little-endian units
    // and converted to UTF-8, and an odd final byte is dropped. A UTF-8 mark is simply skipped.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        converted = text::ToUtf8(wide);
        bytes = converted;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }

    std::size_t pos = 0;
    std::size_t line_no = 0;
    // Yields one line at a time with trailing blanks and CR removed, counting lines from 1.
    // ReadData shares it for hex continuations.
    auto next_line = [&](std::string_view* line) {
        if (pos >= bytes.size()) return false;
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        *line = TrimRight(bytes.substr(pos, end - pos));
        pos = end + 1;
        ++line_no;
        return true;
    };
    // On any error, out is reset to an empty root and the 1-based line and message are recorded.
    auto fail = [&](std::size_t line, std::string message) {
        *out = Node{};
        out->name = std::u16string(root_name);
        error->line = line;
        error->message = std::move(message);
        return false;
    };

    // A file holding only blanks and line ends, or nothing at all, is an empty hive with no header
    // required.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return true;  // an empty file is an empty hive

    std::string_view line;
    next_line(&line);
    if (line != kHeader) return fail(1, "the first line must be \"" + std::string(kHeader) + "\"");

    const std::string root_utf8 = text::ToUtf8(root_name);
    Node* current = nullptr;
    while (next_line(&line)) {
        // Keeps the number of the line that started the item, so an error in a hex continuation is
        // reported on its value line.
        const std::size_t here = line_no;
        if (!IsValidUtf8(line)) return fail(here, "not UTF-8 text");
        line = TrimLeft(line);
        // Leading blanks are allowed; blank lines and lines starting with ; are skipped.
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            if (line.back() != ']') return fail(here, "a key line must end with \"]\"");
            // The bracket contents are split on backslashes. The first name must be the root
            // ignoring case, so [hkey_current_user\Software] is accepted for HKEY_CURRENT_USER,
            // and the root name alone selects the root itself.
            const std::string_view path = line.substr(1, line.size() - 2);
            if (path.starts_with("-")) return fail(here, "key deletion is not allowed in a hive");
            std::vector<std::u16string> names;
            for (std::size_t start = 0;;) {
                const std::size_t end = path.find('\\', start);
                names.push_back(text::FromUtf8(path.substr(start, end - start)));
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
            if (!text::EqualsIgnoreCase(names.front(), root_name))
                return fail(here, "key outside " + root_utf8);
            // Each [key] line starts again from the root and creates missing keys along the path,
            // so keys may appear in any order and the same key more than once.
            current = out;
            for (std::size_t i = 1; i < names.size(); ++i) {
                if (names[i].empty()) return fail(here, "empty key name in the path");
                if (names[i].size() > kMaxKeyNameChars || !IsStorableName(names[i]))
                    return fail(here, "key name too long or holding control characters");
                current = &current->Subkey(names[i]);
            }
            continue;
        }

        if (line.front() != '"' && line.front() != '@')
            return fail(here, "expected a [key] line, a \"name\"= or @= value line, or a comment");
        if (!current) return fail(here, "value before the first [key] line");
        std::string name;
        std::string_view rest;
        std::string why;
        // @ marks the default value, whose name stays empty.
        if (line.front() == '@') {
            rest = line.substr(1);
        } else if (!ReadQuoted(line, &name, &rest, &why)) {
            return fail(here, "value name: " + why);
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=') return fail(here, "expected \"=\" after the name");
        rest = TrimLeft(rest.substr(1));
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        auto more = [&](std::string_view* next) { return next_line(next); };
        if (!ReadData(rest, more, &type, &data, &why)) return fail(here, why);
        const std::u16string value_name = text::FromUtf8(name);
        // The length is checked in UTF-16 units. A name repeated on a later line replaces the
        // earlier value through SetValue.
        if (value_name.size() > kMaxValueNameChars)
            return fail(here, "value name longer than 16383 characters");
        current->SetValue(value_name, type, std::move(data));
    }
    return true;
}

// ---------------------------------------------------------------- Format

std::string Format(const Node& root, std::u16string_view root_name) {
    // The output always holds the header and comment lines, so even an empty hive yields a file
    // that Parse accepts.
    std::string out(kHeader);
    out += "\n; Registry hive ";
    out += text::ToUtf8(root_name);
    out +=
        ", UTF-8 text. Programs rewrite this file as a whole;\n"
        "; edit it only while none of them runs. Inside quotes write \\\\ for \\ and \\\" for "
        "\".\n";
    // The root's path is its own name, so child paths read HKEY_CURRENT_USER\Software and so on.
    FormatNode(root, text::ToUtf8(root_name), true, out);
    return out;
}

}  // namespace ov::reg::hive
