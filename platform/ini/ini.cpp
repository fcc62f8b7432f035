/*
 * Decodes INI bytes to UTF-16, parses them into ordered sections of key-value entries, and answers
 * the profile calls from that parse. Parse scans the text line by line, keeping a pointer to the
 * section that the last header opened or resumed. Find, KeyNames and Value search those sections
 * by case-insensitive name. The GetPrivateProfile* calls use CopyList or CopyText to fill the
 * caller's buffer, and the file-path overloads parse the whole file again on every call.
 */
#include "platform/ini/ini.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/text/text.h"

namespace ov::ini {

namespace {

std::u16string Decode(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::u16string out;
    // Bytes FF FE mean little-endian UTF-16 and FE FF big-endian; an odd trailing byte is dropped.
    if (bytes.size() >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(little ? static_cast<char16_t>(byte(i) | (byte(i + 1) << 8))
                                 : static_cast<char16_t>((byte(i) << 8) | byte(i + 1)));
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        out = text::FromUtf8(bytes.substr(3));
    } else if (std::u16string utf8 = text::FromUtf8(bytes); text::ToUtf8(utf8) == bytes) {
        out = std::move(utf8);
    } else {
        out = text::FromAnsi(bytes);
    }
    // NUL characters are removed whichever decoding was chosen.
    std::erase(out, u'\0');
    return out;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Copies a list of names the way the profile calls return lists.
DWORD CopyList(const std::vector<std::u16string>& names, char16_t* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::u16string list;
    for (const auto& name : names) {
        list += name;
        list.push_back(0);
    }
    // Fits with room for the extra terminator: for {"ab","cd"} the list is "ab\0cd\0" (6
    // characters), so size 7 copies it, adds the final NUL and returns 6.
    if (list.size() + 1 <= size) {
        std::copy(list.begin(), list.end(), buffer);
        buffer[list.size()] = 0;
        // An empty list still ends with two NULs when there is room for them.
        if (list.empty() && size >= 2) buffer[1] = 0;
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // Too small: with the list above and size 5, "ab\0" is copied, two NULs follow, and the result
    // is 3.
    std::copy_n(list.begin(), size - 2, buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

DWORD CopyText(std::u16string_view text, char16_t* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    // Keeps at most size - 1 characters: "hello" with size 4 gives "hel" and returns 3.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    const std::u16string text = Decode(bytes);
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string_view line = Trim(std::u16string_view(text).substr(pos, end - pos));
        // Steps over the CR or LF that ended the line; the next step also takes an LF after a CR,
        // so CR LF is one break, while LF LF leaves an empty line.
        pos = end + 1;
        if (end < text.size() && text[end] == u'\r' && pos < text.size() && text[pos] == u'\n')
            ++pos;

        // The test runs after trimming, so an indented ";" still marks a comment.
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            const std::size_t close = line.find(u']');
            // Without a "]", the rest of the line after "[" is the name.
            const std::u16string_view name =
                Trim(line.substr(1, close == line.npos ? line.npos : close - 1));
            current = nullptr;
            // A repeated header resumes the earlier section. current stays valid because sections_
            // only grows here, and current is pointed at the new last element right after.
            for (Section& s : ini.sections_)
                if (text::EqualsIgnoreCase(s.name, name)) current = &s;
            if (!current) {
                ini.sections_.push_back(Section{std::u16string(name), {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        // Key lines before any header are dropped.
        if (!current) continue;
        const std::size_t eq = line.find(u'=');
        if (eq == line.npos) continue;
        const std::u16string_view key = Trim(line.substr(0, eq));
        std::u16string_view value = Trim(line.substr(eq + 1));
        if (key.empty()) continue;
        // Quotes come off only when both ends hold the same one: "x" and 'x' give x, while "x'
        // stays as written.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Later duplicates of a key, in any case, are ignored, so the first value wins.
        const bool known =
            std::any_of(current->entries.begin(), current->entries.end(),
                        [&](const Entry& e) { return text::EqualsIgnoreCase(e.key, key); });
        if (!known) current->entries.push_back(Entry{std::u16string(key), std::u16string(value)});
    }
    return ini;
}

bool IniFile::Load(const std::filesystem::path& file, IniFile* out) {
    *out = IniFile();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() catches a read error partway through the file.
    if (in.bad()) return false;
    *out = Parse(bytes);
    return true;
}

const IniFile::Section* IniFile::Find(std::u16string_view section) const {
    for (const Section& s : sections_)
        if (text::EqualsIgnoreCase(s.name, section)) return &s;
    return nullptr;
}

std::vector<std::u16string> IniFile::SectionNames() const {
    std::vector<std::u16string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::u16string> IniFile::KeyNames(std::u16string_view section) const {
    std::vector<std::u16string> names;
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            names.push_back(e.key);
    return names;
}

std::optional<std::u16string> IniFile::Value(std::u16string_view section,
                                             std::u16string_view key) const {
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (text::EqualsIgnoreCase(e.key, key)) return e.value;
    return std::nullopt;
}

DWORD GetPrivateProfileStringW(const IniFile& ini, const char16_t* section, const char16_t* key,
                               const char16_t* default_value, char16_t* buffer, DWORD size) {
    // A null section lists the section names and a null key lists that section's key names;
    // default_value is not used in either case.
    if (!section) return CopyList(ini.SectionNames(), buffer, size);
    if (!key) return CopyList(ini.KeyNames(section), buffer, size);
    if (auto value = ini.Value(section, key)) return CopyText(*value, buffer, size);
    std::u16string_view fallback = default_value ? default_value : u"";
    // Only trailing spaces are cut from the default, not tabs; a found value is copied as stored.
    while (!fallback.empty() && fallback.back() == u' ')
        fallback.remove_suffix(1);
    return CopyText(fallback, buffer, size);
}

DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key,
                               const char16_t* default_value, char16_t* buffer, DWORD size,
                               const std::filesystem::path& file) {
    IniFile ini;
    // The result of Load is ignored: an unreadable file leaves ini empty, so the call yields the
    // default or an empty list.
    IniFile::Load(file, &ini);
    return GetPrivateProfileStringW(ini, section, key, default_value, buffer, size);
}

DWORD GetPrivateProfileSectionNamesW(const IniFile& ini, char16_t* buffer, DWORD size) {
    return CopyList(ini.SectionNames(), buffer, size);
}

DWORD GetPrivateProfileSectionNamesW(char16_t* buffer, DWORD size,
                                     const std::filesystem::path& file) {
    IniFile ini;
    IniFile::Load(file, &ini);
    return GetPrivateProfileSectionNamesW(ini, buffer, size);
}

}  // namespace ov::ini
