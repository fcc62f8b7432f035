/*
 * Maps a POSIX locale name to a Windows language id. The name is split into a language and a
 * territory, and both are looked up, ignoring ASCII case, in one fixed table. The matching row's
 * primary and sub numbers are then packed into a 16-bit id. The environment reader takes the first
 * non-empty locale variable and passes it to the same lookup.
 */
#include "statuswnd/window/user_language.h"

#include <array>
#include <cstdlib>

namespace ov::sw {
namespace {

// Windows primary language and sublanguage numbers of the locales people run;
// a row without a territory gives the language's default sublanguage.
struct LocaleRow {
    std::string_view language;
    std::string_view territory;
    std::uint16_t primary;
    std::uint16_t sub;
};
// The search returns the first row where both language and territory match. A name with only a
// language matches the row whose territory is empty, so a language is found without a territory
// only if it has such a row.
constexpr std::array<LocaleRow, 90> kLocales = {{
    {"cs", "", 0x05, 1},    {"cs", "CZ", 0x05, 1},  {"da", "", 0x06, 1},    {"da", "DK", 0x06, 1},
    {"de", "", 0x07, 1},    {"de", "DE", 0x07, 1},  {"de", "CH", 0x07, 2},  {"de", "AT", 0x07, 3},
    {"de", "LU", 0x07, 4},  {"de", "LI", 0x07, 5},  {"el", "", 0x08, 1},    {"el", "GR", 0x08, 1},
    {"en", "", 0x09, 1},    {"en", "US", 0x09, 1},  {"en", "GB", 0x09, 2},  {"en", "AU", 0x09, 3},
    {"en", "CA", 0x09, 4},  {"en", "NZ", 0x09, 5},  {"en", "IE", 0x09, 6},  {"en", "ZA", 0x09, 7},
    {"en", "IN", 0x09, 16}, {"es", "", 0x0A, 3},    {"es", "ES", 0x0A, 3},  {"es", "MX", 0x0A, 2},
    {"es", "GT", 0x0A, 4},  {"es", "CR", 0x0A, 5},  {"es", "PA", 0x0A, 6},  {"es", "DO", 0x0A, 7},
    {"es", "VE", 0x0A, 8},  {"es", "CO", 0x0A, 9},  {"es", "PE", 0x0A, 10}, {"es", "AR", 0x0A, 11},
    {"es", "EC", 0x0A, 12}, {"es", "CL", 0x0A, 13}, {"es", "UY", 0x0A, 14}, {"es", "PY", 0x0A, 15},
    {"es", "BO", 0x0A, 16}, {"es", "SV", 0x0A, 17}, {"es", "HN", 0x0A, 18}, {"es", "NI", 0x0A, 19},
    {"es", "PR", 0x0A, 20}, {"es", "US", 0x0A, 21}, {"fi", "", 0x0B, 1},    {"fi", "FI", 0x0B, 1},
    {"fr", "", 0x0C, 1},    {"fr", "FR", 0x0C, 1},  {"fr", "BE", 0x0C, 2},  {"fr", "CA", 0x0C, 3},
    {"fr", "CH", 0x0C, 4},  {"fr", "LU", 0x0C, 5},  {"fr", "MC", 0x0C, 6},  {"hu", "", 0x0E, 1},
    {"hu", "HU", 0x0E, 1},  {"is", "", 0x0F, 1},    {"is", "IS", 0x0F, 1},  {"it", "", 0x10, 1},
    {"it", "IT", 0x10, 1},  {"it", "CH", 0x10, 2},  {"ja", "", 0x11, 1},    {"ja", "JP", 0x11, 1},
    {"ko", "", 0x12, 1},    {"ko", "KR", 0x12, 1},  {"nl", "", 0x13, 1},    {"nl", "NL", 0x13, 1},
    {"nl", "BE", 0x13, 2},  {"nb", "", 0x14, 1},    {"nb", "NO", 0x14, 1},  {"no", "", 0x14, 1},
    {"no", "NO", 0x14, 1},  {"nn", "", 0x14, 2},    {"nn", "NO", 0x14, 2},  {"pl", "", 0x15, 1},
    {"pl", "PL", 0x15, 1},  {"pt", "", 0x16, 1},    {"pt", "BR", 0x16, 1},  {"pt", "PT", 0x16, 2},
    {"ru", "", 0x19, 1},    {"ru", "RU", 0x19, 1},  {"sk", "", 0x1B, 1},    {"sk", "SK", 0x1B, 1},
    {"sv", "", 0x1D, 1},    {"sv", "SE", 0x1D, 1},  {"sv", "FI", 0x1D, 2},  {"tr", "", 0x1F, 1},
    {"tr", "TR", 0x1F, 1},  {"zh", "", 0x04, 2},    {"zh", "TW", 0x04, 1},  {"zh", "CN", 0x04, 2},
    {"zh", "HK", 0x04, 3},  {"zh", "SG", 0x04, 4},
}};

// Folds only the ASCII letters A to Z. Strings of different length never match. Two empty strings
// do match, which is how an absent territory finds a row with an empty one.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

constexpr std::uint16_t MakeLanguageId(std::uint16_t primary, std::uint16_t sub) {
    // The sublanguage goes in the bits from 10 up and the primary in the low bits. For example, pt
    // with BR (0x16, 1) gives 1024 + 22 = 1046.
    return static_cast<std::uint16_t>((sub << 10) | primary);
}

}  // namespace

std::uint16_t LanguageIdOfLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]; a '-' between language and
    // territory is taken as well.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Only the first '_' or '-' splits. "zh-Hant-TW" gives territory "Hant-TW", which no row
    // holds, so the result is 0.
    const std::size_t sep = locale.find_first_of("_-");
    const std::string_view language = locale.substr(0, sep);
    const std::string_view territory =
        sep == std::string_view::npos ? std::string_view() : locale.substr(sep + 1);
    // Trace: "en_US.UTF-8" is cut to "en_US", split into "en" and "US", and matches (0x09, 1),
    // giving 1033. "C" keeps its whole text as the language and matches nothing.
    for (const LocaleRow& r : kLocales)
        if (EqualsIgnoreCase(r.language, language) && EqualsIgnoreCase(r.territory, territory))
            return MakeLanguageId(r.primary, r.sub);
    return 0;
}

std::uint16_t UserDefaultUiLanguage() {
    // Only the first variable that is set and non-empty counts. LC_ALL=C gives 0 even when LANG
    // names a known locale, because the loop returns at once.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return LanguageIdOfLocale(value);
    }
    return 0;
}

}  // namespace ov::sw
