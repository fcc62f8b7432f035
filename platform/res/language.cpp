#include "platform/res/language.h"

namespace ov::res {

std::uint16_t AcceptLanguage(std::uint32_t candidate) {
    const auto id = static_cast<std::uint16_t>(candidate & 0xFFFF);
    for (const LanguageInfo& l : kLanguages)
        if (PrimaryLanguage(id) == l.primary && SubLanguage(id) == l.sub) return l.id;
    return kEnglish;
}

std::uint16_t ChooseStatusWindowLanguage(const LangIdSource& model, const LangIdSource& global,
                                         const UserLanguageSource& user_default) {
    const LangIdRead per_model = model ? model() : LangIdRead::NoKey();
    if (per_model.value) return AcceptLanguage(*per_model.value);
    const LangIdRead all = global ? global() : LangIdRead::NoKey();
    if (!all.key_opened) return kEnglish;
    if (all.value) return AcceptLanguage(*all.value);
    return user_default ? AcceptLanguage(user_default()) : kEnglish;
}

}  // namespace ov::res
