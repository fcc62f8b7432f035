#pragma once
// One hive in memory (a tree of keys with their values) and its text form, the
// regedit export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Orvo\Vigilor]
//   @="default value"
//   "Path"="C:\\Data\\"            strings escape \ and " with a backslash
//   "LangID"=dword:00000409
//   "Blob"=hex:01,02,ff            may continue on the next line after a "\"
//   "Other"=hex(7):41,00,00,00     any other type as its bytes
//
// Lines starting with ";" are comments. Files are read as UTF-8 (a UTF-8 or a
// UTF-16LE byte order mark is honoured, so a file exported by regedit reads
// too) and written as UTF-8. Deletion entries ("[-key]", "name"=-) belong to
// import scripts, not to a hive, and are refused.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace ov::reg::hive {

struct NameLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const {
        return text::CompareIgnoreCase(a, b) < 0;
    }
};

struct Value {
    std::u16string name;  // as first written; "" is the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Node {
    std::u16string name;        // as first created
    std::vector<Value> values;  // in the order they were first written
    std::map<std::u16string, std::unique_ptr<Node>, NameLess> subkeys;

    Value* FindValue(std::u16string_view value_name);
    const Value* FindValue(std::u16string_view value_name) const;
    Node* FindSubkey(std::u16string_view key_name);
    const Node* FindSubkey(std::u16string_view key_name) const;
    // The subkey of that name, created when missing.
    Node& Subkey(std::u16string_view key_name);
    // Sets a value, replacing one of the same name (ignoring case). Returns
    // false when the value already held exactly this type and data.
    bool SetValue(std::u16string_view value_name, DWORD type, std::vector<BYTE> data);
    bool DeleteValue(std::u16string_view value_name);
};

// "HKEY_LOCAL_MACHINE" and so on.
std::u16string_view RootName(HKEY root);

// A name that survives the text form: no control characters, valid UTF-16.
bool IsStorableName(std::u16string_view name);

// The bytes of a REG_SZ value holding `text` (UTF-16LE with a terminating NUL).
std::vector<BYTE> StringData(std::u16string_view text);

struct ParseError {
    std::size_t line = 0;  // 1-based
    std::string message;
};

// Parses the text form of the hive `root_name`. On failure `error` names the
// line and the problem and `out` is left empty.
bool Parse(std::string_view bytes, std::u16string_view root_name, Node* out, ParseError* error);

// The text form of the hive `root_name` (UTF-8).
std::string Format(const Node& root, std::u16string_view root_name);

}  // namespace ov::reg::hive
