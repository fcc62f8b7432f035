// The ini file reader and the profile calls on it: sections, keys, encodings,
// buffer conventions, and what it makes of text that is not an ini file.

#include "platform/ini/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ov::ini {
namespace {

namespace fs = std::filesystem;

// A telephone-number file as the installer ships it.
constexpr std::string_view kPhoneBook =
    "; telephone numbers\r\n"
    "orphan=ignored before any section\r\n"
    "[COUNTRY]\r\n"
    "0x0409=USA\r\n"
    "0x0407 = GER \r\n"
    "[Telephone Numbers]\r\n"
    "default=\"1-800-555-0100\"\r\n"
    "[Display TelNumber]\r\n"
    "USA=1-800-555-0100\r\n"
    "GER=DISTRIBUTOR\r\n"
    "FRA=\r\n"
    "no equals sign here\r\n"
    "=no key\r\n"
    "usa=second USA is ignored\r\n"
    "[Orvo 7730cx]\r\n"
    "FRA='01 23 45 67 89'\r\n"
    "[display telnumber]\r\n"
    "ITA=02 1234\r\n";

std::u16string List(const std::vector<std::u16string>& names) {
    std::u16string out;
    for (const auto& n : names)
        out += n + u"|";
    return out;
}

TEST(IniParseTest, SectionsKeysAndValues) {
    const IniFile ini = IniFile::Parse(kPhoneBook);
    EXPECT_EQ(List(ini.SectionNames()),
              u"COUNTRY|Telephone Numbers|Display TelNumber|Orvo 7730cx|");
    EXPECT_EQ(List(ini.KeyNames(u"DISPLAY TELNUMBER")), u"USA|GER|FRA|ITA|");
    EXPECT_EQ(List(ini.KeyNames(u"Missing")), u"");

    struct Case {
        const char16_t* section;
        const char16_t* key;
        std::optional<std::u16string> value;
    } cases[] = {
        {u"country", u"0X0409", u"USA"},
        {u"COUNTRY", u"0x0407", u"GER"},  // blanks around key and value trimmed
        {u"Telephone Numbers", u"default", u"1-800-555-0100"},  // quotes removed
        {u"Orvo 7730cx", u"fra", u"01 23 45 67 89"},
        {u"Display TelNumber", u"FRA", u""},
        {u"Display TelNumber", u"USA", u"1-800-555-0100"},  // the first of two counts
        {u"Display TelNumber", u"ITA", u"02 1234"},         // from the repeated section
        {u"Display TelNumber", u"orphan", std::nullopt},
        {u"Nope", u"USA", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.Value(c.section, c.key), c.value) << std::string(c.key, c.key + 3);
}

TEST(IniParseTest, EncodingsAndLineEnds) {
    auto utf16 = [](std::u16string_view s, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : s) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            out.push_back(little ? lo : hi);
            out.push_back(little ? hi : lo);
        }
        return out;
    };
    struct Case {
        std::string bytes;
        std::u16string value;
    } cases[] = {
        {"[S]\nk=caf\xC3\xA9\n", u"caf\u00E9"},                  // UTF-8
        {"\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9\r\n", u"caf\u00E9"},  // UTF-8 with its mark
        {"[S]\rk=caf\xE9 \x80\r", u"caf\u00E9 \u20AC"},          // Windows-1252, CR only
        {utf16(u"[S]\r\nk=\u0141\u00F3d\u017A\r\n", true), u"\u0141\u00F3d\u017A"},
        {utf16(u"[S]\nk=\u00E9\n", false), u"\u00E9"},
        {std::string("[S]\nk=a\0b\n", 10), u"ab"},  // NUL bytes do not end anything early
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniFile::Parse(c.bytes).Value(u"s", u"K"), c.value);
}

// Whatever the bytes, what the parser lists can be read back, names are
// listed once, the profile calls keep to their buffers, and a well-formed
// section after the garbage is read as it would be on its own.
TEST(IniParseTest, GarbageNeverBreaksTheParser) {
    std::mt19937 random(7);
    const std::string alphabet = "[]=;\"'\r\n \tab\xFF\xFE\xEF\xBB\xBF\xC3\x80";
    const auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    // A list call of `size` characters writes the names, each with its NUL,
    // and one NUL more; cut short, the first size - 2 characters of that and
    // two NULs. Nothing past `size` is touched.
    const auto list_is_written = [](const std::vector<std::u16string>& names, DWORD size,
                                    const std::function<DWORD(char16_t*, DWORD)>& call) {
        std::u16string whole;
        for (const auto& n : names)
            whole += n + u'\0';
        whole += u'\0';
        std::u16string buf(size + 8, u'#');
        const DWORD r = call(buf.data(), size);
        const bool fits = whole.size() <= size;
        const std::u16string expected =
            fits ? whole : whole.substr(0, size - 2) + std::u16string(2, 0);
        return r == (fits ? whole.size() - 1 : size - 2) &&
               buf.substr(0, expected.size()) == expected &&
               buf.substr(size) == std::u16string(8, u'#');
    };
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& b : bytes)
            b = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const IniFile ini = IniFile::Parse(bytes);

        std::vector<std::u16string> seen_sections;
        for (const auto& section : ini.SectionNames()) {
            EXPECT_EQ(std::count(seen_sections.begin(), seen_sections.end(), lower(section)), 0)
                << "a section listed twice";
            seen_sections.push_back(lower(section));
            std::vector<std::u16string> seen_keys;
            for (const auto& key : ini.KeyNames(section)) {
                EXPECT_FALSE(key.empty());
                EXPECT_EQ(std::count(seen_keys.begin(), seen_keys.end(), lower(key)), 0)
                    << "a key listed twice";
                seen_keys.push_back(lower(key));
                const auto value = ini.Value(section, key);
                ASSERT_TRUE(value) << "a listed key that cannot be read";
                // The profile call gives the same value, cut to its buffer.
                char16_t big[128];
                const DWORD n = GetPrivateProfileStringW(ini, section.c_str(), key.c_str(),
                                                         u"(missing)", big, 128);
                EXPECT_EQ(std::u16string(big, n), *value);
                char16_t small[4];
                const DWORD cut = GetPrivateProfileStringW(ini, section.c_str(), key.c_str(),
                                                           u"(missing)", small, 4);
                EXPECT_LE(cut, 3u);
                EXPECT_EQ(small[cut], 0);
                EXPECT_EQ(std::u16string(small, cut), value->substr(0, 3));
            }
            for (DWORD size : {3u, 8u, 200u})
                EXPECT_TRUE(list_is_written(ini.KeyNames(section), size,
                                            [&](char16_t* b, DWORD n) {
                                                return GetPrivateProfileStringW(
                                                    ini, section.c_str(), nullptr, u"", b, n);
                                            }))
                    << "keys, " << size;
        }
        for (DWORD size : {3u, 8u, 200u})
            EXPECT_TRUE(list_is_written(
                ini.SectionNames(), size,
                [&](char16_t* b, DWORD n) { return GetPrivateProfileSectionNamesW(ini, b, n); }))
                << "sections, " << size;

        // Unless the garbage claims to be UTF-16, it does not hide what follows it.
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) continue;
        const IniFile more = IniFile::Parse(bytes + "\n[Probe 7]\nzz = value\n");
        EXPECT_EQ(more.Value(u"probe 7", u"ZZ"), u"value");
    }
}

// ---------------------------------------------------------------- Buffer conventions

TEST(ProfileStringTest, ValuesAndDefaultsAreCutToTheBuffer) {
    const IniFile ini = IniFile::Parse("[S]\nk=abcdef\n");
    struct Case {
        const char16_t* key;
        const char16_t* fallback;
        DWORD size;
        DWORD result;
        std::u16string text;
    } cases[] = {
        {u"k", u"x", 7, 6, u"abcdef"},  // exact fit with its NUL
        {u"k", u"x", 6, 5, u"abcde"},   // one short: cut, NUL, size - 1
        {u"k", u"x", 1, 0, u""},
        {u"missing", u"dflt  ", 64, 4, u"dflt"},  // trailing blanks of the default go
        {u"missing", nullptr, 64, 0, u""},
        {u"missing", u"default", 4, 3, u"def"},
    };
    for (const auto& c : cases) {
        std::u16string buf(16, u'#');
        EXPECT_EQ(GetPrivateProfileStringW(ini, u"S", c.key, c.fallback, buf.data(), c.size),
                  c.result);
        EXPECT_EQ(std::u16string(buf.c_str()), c.text);
    }
    char16_t untouched = u'#';
    EXPECT_EQ(GetPrivateProfileStringW(ini, u"S", u"k", u"", &untouched, 0), 0u);
    EXPECT_EQ(untouched, u'#');
}

TEST(ProfileStringTest, ListsEndWithTwoNulsEvenWhenCut) {
    const IniFile ini = IniFile::Parse("[S]\nab=1\ncd=2\n[T]\n");
    using namespace std::string_literals;
    struct Case {
        const char16_t* section;  // null: section names
        DWORD size;
        DWORD result;
        std::u16string content;  // the first `result` + 2 characters of the buffer
    } cases[] = {
        {u"S", 32, 6, u"ab\0cd\0\0"s}, {u"S", 7, 6, u"ab\0cd\0\0"s},  // exact fit
        {u"S", 6, 4, u"ab\0c\0\0"s},  // cut: the last name shortened, two NULs, size - 2
        {u"S", 3, 1, u"a\0\0"s},       {u"T", 8, 0, u"\0\0"s},  // a section without keys
        {u"Missing", 8, 0, u"\0\0"s},  {nullptr, 32, 4, u"S\0T\0\0"s}, {nullptr, 4, 2, u"S\0\0\0"s},
    };
    for (const auto& c : cases) {
        std::u16string buf(32, u'#');
        const DWORD n =
            c.section ? GetPrivateProfileStringW(ini, c.section, nullptr, u"x", buf.data(), c.size)
                      : GetPrivateProfileSectionNamesW(ini, buf.data(), c.size);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(buf.substr(0, c.content.size()), c.content);
        EXPECT_EQ(buf.substr(c.size), std::u16string(32 - c.size, u'#'));  // never past the size
    }
    std::u16string buf(32, u'#');
    EXPECT_EQ(GetPrivateProfileStringW(ini, nullptr, nullptr, nullptr, buf.data(), 32), 4u);
    EXPECT_EQ(buf.substr(0, 5), u"S\0T\0\0"s);
}

TEST(ProfileStringTest, ReadsFilesAndTreatsAMissingOneAsEmpty) {
    const fs::path dir = fs::temp_directory_path() / ("ovini-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "OVRPN.INI";
    {
        std::ofstream out(file, std::ios::binary);
        out << kPhoneBook;
    }
    char16_t buf[64];
    EXPECT_EQ(GetPrivateProfileStringW(u"COUNTRY", u"0x0409", u"", buf, 64, file), 3u);
    EXPECT_EQ(std::u16string(buf), u"USA");
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 64, file), 56u);
    EXPECT_EQ(std::u16string(buf), u"COUNTRY");

    const fs::path missing = dir / "NONE.INI";
    EXPECT_EQ(GetPrivateProfileStringW(u"COUNTRY", u"0x0409", u"none", buf, 64, missing), 4u);
    EXPECT_EQ(std::u16string(buf), u"none");
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 64, missing), 0u);
    EXPECT_EQ(buf[0], 0);
    IniFile ini;
    EXPECT_FALSE(IniFile::Load(missing, &ini));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ov::ini
