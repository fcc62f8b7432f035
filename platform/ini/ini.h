#pragma once
// Reading Windows INI files, with the profile calls by name for callers whose
// rules depend on their buffer conventions.
//
// A file is read as bytes: UTF-16LE (or BE) when it starts with a byte order
// mark, UTF-8 when it starts with the UTF-8 mark or is valid UTF-8, otherwise
// Windows-1252. Lines end with CR, LF or CR LF. "[name]" opens a section
// (text after the "]" is ignored); "key=value" lines belong to the last
// section, with blanks trimmed around key and value and one pair of matching
// quotes (" or ') around the value removed; lines starting with ";", lines
// without "=", lines with an empty key and lines before the first section are
// ignored. Section and key names compare ignoring case. A section that
// appears twice is one section; of two equal keys in a section the first counts.
// Any input parses; garbage just yields fewer entries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::ini {

using DWORD = std::uint32_t;

class IniFile {
  public:
    IniFile() = default;

    static IniFile Parse(std::string_view bytes);
    // False when the file cannot be read (then `out` is empty).
    static bool Load(const std::filesystem::path& file, IniFile* out);

    // Section names in file order, as first written.
    std::vector<std::u16string> SectionNames() const;
    // Key names of a section in file order; empty when the section is missing.
    std::vector<std::u16string> KeyNames(std::u16string_view section) const;
    // The value of a key; nothing when the section or key is missing.
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;

  private:
    struct Entry {
        std::u16string key;
        std::u16string value;
    };
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    const Section* Find(std::u16string_view section) const;

    std::vector<Section> sections_;
};

// GetPrivateProfileStringW on a parsed file.
//  - `section` and `key` given: the key's value, or `default_value` (null is
//    "", trailing blanks are removed) when the key is missing. When it does
//    not fit, `size` - 1 characters are copied, then a NUL; returns the number
//    of characters copied without the NUL.
//  - `key` null: the section's key names; `section` null: all section names.
//    Each name is followed by a NUL and the list by one more. When the list
//    does not fit, the last name that fits is cut and followed by two NULs,
//    and the result is `size` - 2. Returns the characters copied without the
//    final NUL (0 for an empty list).
// `size` is in characters; with 0 nothing is written and the result is 0.
DWORD GetPrivateProfileStringW(const IniFile& ini, const char16_t* section, const char16_t* key,
                               const char16_t* default_value, char16_t* buffer, DWORD size);

// The same, reading `file` (a missing file behaves as an empty one).
DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key,
                               const char16_t* default_value, char16_t* buffer, DWORD size,
                               const std::filesystem::path& file);

// GetPrivateProfileSectionNamesW: the list of section names, as above.
DWORD GetPrivateProfileSectionNamesW(const IniFile& ini, char16_t* buffer, DWORD size);
DWORD GetPrivateProfileSectionNamesW(char16_t* buffer, DWORD size,
                                     const std::filesystem::path& file);

}  // namespace ov::ini
