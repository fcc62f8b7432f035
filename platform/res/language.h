#pragma once
// The user-interface languages of both deliverables and the rules that pick
// one of them from the "LangID" registry values.
//
// A language id is a 16-bit Windows language id: primary language in the low
// 10 bits, sublanguage in the high 6 bits. Registry values are 32-bit; only
// their low 16 bits name the language.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ov::res {

// The language used whenever no supported one is asked for.
inline constexpr std::uint16_t kEnglish = 1033;

struct LanguageInfo {
    std::uint16_t id;
    std::uint16_t primary;
    std::uint16_t sub;
};

// The supported languages, in their fixed order.
inline constexpr std::array<LanguageInfo, 9> kLanguages = {{
    {1033, 9, 1},   // English (United States)
    {1036, 12, 1},  // French
    {1040, 16, 1},  // Italian
    {1031, 7, 1},   // German
    {3082, 10, 3},  // Spanish (modern sort)
    {1030, 6, 1},   // Danish
    {1043, 19, 1},  // Dutch
    {1044, 20, 1},  // Norwegian (Bokmål)
    {1053, 29, 1},  // Swedish
}};

constexpr std::uint16_t PrimaryLanguage(std::uint16_t id) {
    return id & 0x3FF;
}
constexpr std::uint16_t SubLanguage(std::uint16_t id) {
    return id >> 10;
}

// True when `id` is exactly one of the supported language ids.
constexpr bool IsSupportedLanguage(std::uint32_t id) {
    for (const LanguageInfo& l : kLanguages)
        if (l.id == id) return true;
    return false;
}

// The Status Window's acceptance rule: the candidate (its low 16 bits) is
// taken when both its primary language and its sublanguage equal those of a
// supported row; anything else, 0 included, gives 1033. So 2057 (English,
// United Kingdom) gives 1033.
std::uint16_t AcceptLanguage(std::uint32_t candidate);

// The supported language closest to a POSIX locale name
// ("language[_TERRITORY][.codeset][@modifier]"): the one of the same language
// whatever the territory ("fr_CA.UTF-8" gives 1036; "nb", "nn" and "no" give
// Norwegian), English for any other language, "C", "POSIX" or nothing.
std::uint16_t SupportedLanguageOfLocale(std::string_view locale);

// What reading one "LangID" value found: whether its key could be opened and,
// if so, the value when it is there.
struct LangIdRead {
    bool key_opened = false;
    std::optional<std::uint32_t> value;

    static LangIdRead NoKey() { return {}; }
    static LangIdRead NoValue() { return {true, std::nullopt}; }
    static LangIdRead Value(std::uint32_t v) { return {true, v}; }
};

// Reads one "LangID" value (the per-model key or the global key). An empty
// function counts as a key that cannot be opened.
using LangIdSource = std::function<LangIdRead()>;

// The user's default user-interface language id, as the system reports it.
using UserLanguageSource = std::function<std::uint32_t()>;

// The Status Window's language choice for a printer whose driver name is
// known (without a driver name the language is simply 1033):
//   (a) the per-model "LangID" when it is there;
//   (b) otherwise 1033 when the global key cannot be opened;
//   (c) otherwise the global "LangID" when it is there;
//   (d) otherwise the user's default user-interface language.
// Whatever is found goes through AcceptLanguage. The sources are called only
// as far as the steps need them.
std::uint16_t ChooseStatusWindowLanguage(const LangIdSource& model, const LangIdSource& global,
                                         const UserLanguageSource& user_default);

}  // namespace ov::res
