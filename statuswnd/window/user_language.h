#pragma once
// The user's default user-interface language as a Windows language id, taken
// from the POSIX locale of the messages category: LC_ALL, else LC_MESSAGES,
// else LANG (the first one that is set and not empty), in the form
// language[_TERRITORY][.codeset][@modifier].

#include <cstdint>
#include <string_view>

namespace ov::sw {

// The language id of a locale name: the primary language of its language
// code and the sublanguage of its territory ("de_DE" 1031, "en_GB" 2057,
// "pt_PT" 2070; a language without territory takes its default
// sublanguage). 0 for "C", "POSIX", an empty name and any language or
// territory not in the tables.
std::uint16_t LanguageIdOfLocale(std::string_view locale);

// LanguageIdOfLocale of the locale the environment names; 0 when none.
std::uint16_t UserDefaultUiLanguage();

}  // namespace ov::sw
