// Reading and writing the settings file.

#include "tool/cli/settings_file.h"

#include <algorithm>

#include "platform/text/text.h"

namespace ov::cli {

namespace {

// Blanks, tabs and carriage returns are cut from both ends, so a file saved with CRLF line ends
// parses like one with LF: "  POWERSAVETIME = 3\r" becomes "POWERSAVETIME = 3".
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Setting names are PJL variables: letters, digits and "_".
bool IsName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Printer values: printable ASCII (a value the printer takes as an English
// text may hold blanks).
bool IsValue(std::string_view s) {
    // Each byte must lie from space to tilde, so a tab or any byte of a UTF-8 sequence fails. Such
    // a byte is negative when char is signed and 127 or more when it is not, so non-ASCII values
    // are refused either way.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= ' ' && c < 127; });
}

}  // namespace

ParsedFile ParseSettingsFile(std::string_view text,
                             const std::function<bool(std::u16string_view)>& known) {
    ParsedFile out;
    // A UTF-8 byte order mark before the header is dropped, so the header comparison still
    // matches.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t line_no = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A last line without a newline is taken whole and leaves the text empty. A final newline
        // also leaves it empty, so no extra blank line is counted.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_no;
        const std::string_view line = Trim(raw);
        if (!header) {
            const std::string expected =
                std::string(kFormatName) + " " + std::to_string(kFormatVersion);
            if (line != expected) {
                out.error = FileError{FileError::Kind::kWrongVersion, line_no, {}};
                return out;
            }
            header = true;
            continue;
        }
        // Also skips the "# model:" line that WriteSettingsFile writes.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        const std::string_view name =
            eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
        // "A=" has an empty value and "A" has no "=", so both are kSyntax. "A=B=C" splits at the
        // first "=" and is accepted as value "B=C", since "=" is printable.
        if (eq == std::string_view::npos || !IsName(name) || !IsValue(value)) {
            out.error = FileError{FileError::Kind::kSyntax, line_no, {}};
            return out;
        }
        const std::u16string name16 = text::FromUtf8(name);
        // The name is checked against `known` before the duplicate check, so an unknown name given
        // twice is reported as kUnknownSetting.
        if (!known(name16)) {
            out.error = FileError{FileError::Kind::kUnknownSetting, line_no, name16};
            return out;
        }
        // Names compare without regard to case, so "PowerSaveTime" after "POWERSAVETIME" is a
        // duplicate.
        for (const FileEntry& e : out.entries)
            if (text::EqualsIgnoreCase(e.name, name16)) {
                out.error = FileError{FileError::Kind::kDuplicate, line_no, name16};
                return out;
            }
        out.entries.push_back({name16, text::FromUtf8(value), line_no});
    }
    if (!header) out.error = FileError{FileError::Kind::kWrongVersion, 1, {}};
    return out;
}

// Values are written as given and are not checked. Every line ends in a single LF, so the parser
// reads the file back line for line.
std::string WriteSettingsFile(const std::vector<FileEntry>& entries, std::u16string_view model) {
    std::string out = std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n";
    if (!model.empty()) out += "# model: " + text::ToUtf8(model) + "\n";
    for (const FileEntry& e : entries)
        out += text::ToUtf8(e.name) + "=" + text::ToUtf8(e.value) + "\n";
    return out;
}

}  // namespace ov::cli
