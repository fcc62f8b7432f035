#pragma once
// The text file of a printer's settings that export writes and import reads
// (the format is described in tool/cli/README.md):
//
//   VANTREL-SETTINGS 1
//   # model: <driver name>
//   POWERSAVETIME=3
//   INTRAY1SIZE=A4
//
// The first line names the format and its version. Every other line is
// blank, a comment ("#" first), or SETTING=VALUE with the printer's value
// (upper-case PJL words, numbers); blanks around the name and the value are
// dropped. The file is UTF-8; values are ASCII.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::cli {

inline constexpr std::string_view kFormatName = "VANTREL-SETTINGS";
inline constexpr int kFormatVersion = 1;

struct FileEntry {
    std::u16string name;
    std::u16string value;
    std::size_t line = 0;
};

// Why a file was refused, and where.
struct FileError {
    enum class Kind {
        kWrongVersion,    // the first line is not the format's, or another version
        kSyntax,          // a line that is not SETTING=VALUE
        kUnknownSetting,  // a setting this printer family does not have
        kDuplicate,       // a setting given twice
    };
    Kind kind;
    std::size_t line;
    std::u16string name;  // the setting, for kUnknownSetting and kDuplicate
};

struct ParsedFile {
    std::vector<FileEntry> entries;
    std::optional<FileError> error;
};

// Parses a whole file. `known` says whether a name is a setting; the first
// fault ends the parse (nothing is taken from a refused file).
ParsedFile ParseSettingsFile(std::string_view text,
                             const std::function<bool(std::u16string_view)>& known);

// The file for `entries` (in their order), with a comment line naming the
// model when one is given.
std::string WriteSettingsFile(const std::vector<FileEntry>& entries, std::u16string_view model);

}  // namespace ov::cli
