/*
 * Maps language ids and locale names onto the fixed set in kLanguages and chains the LangID
 * sources into the Status Window's choice. Every path that finds no supported language falls back
 * to 1033.
 */
#include "platform/res/language.h"

namespace ov::res {

std::uint16_t AcceptLanguage(std::uint32_t candidate) {
    // Only the low 16 bits count, so 0x10409 matches 1033 because its low word is 0x0409.
    const auto id = static_cast<std::uint16_t>(candidate & 0xFFFF);
    for (const LanguageInfo& l : kLanguages)
        if (PrimaryLanguage(id) == l.primary && SubLanguage(id) == l.sub) return l.id;
    return kEnglish;
}

std::uint16_t SupportedLanguageOfLocale(std::string_view locale) {
    // Cuts at the first of "_-.@", so "fr_CA.UTF-8" gives "fr"; when none is found, the whole
    // string is kept.
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    static constexpr struct {
        std::string_view code;
        std::uint16_t id;
    } kCodes[] = {{"en", 1033}, {"fr", 1036}, {"it", 1040}, {"de", 1031},
                  {"es", 3082}, {"da", 1030}, {"nl", 1043}, {"nb", 1044},
                  {"nn", 1044}, {"no", 1044}, {"sv", 1053}};
    for (const auto& c : kCodes) {
        if (language.size() != c.code.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < language.size(); ++i)
            same = same && (language[i] | 0x20) == c.code[i];
        if (same) return c.id;
    }
    return kEnglish;
}

std::uint16_t ChooseStatusWindowLanguage(const LangIdSource& model, const LangIdSource& global,
                                         const UserLanguageSource& user_default) {
    const LangIdRead per_model = model ? model() : LangIdRead::NoKey();
    if (per_model.value) return AcceptLanguage(*per_model.value);
    const LangIdRead all = global ? global() : LangIdRead::NoKey();
    // A missing per-model key falls through to the global one, but a global key that cannot be
    // opened ends the choice before the user default is asked.
    if (!all.key_opened) return kEnglish;
    if (all.value) return AcceptLanguage(*all.value);
    return user_default ? AcceptLanguage(user_default()) : kEnglish;
}

}  // namespace ov::res
