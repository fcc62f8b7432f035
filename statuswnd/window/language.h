#pragma once
// The status window's user-interface language, chosen once when the window
// is made: the model's "LangID" under HKLM
// "Software\Orvo\Vigilor\Printers\<driver>", else the global "LangID" under
// "Software\Orvo\Vigilor", else the user's default language (see
// ov::res::ChooseStatusWindowLanguage for the exact steps). A printer whose
// driver is unknown gets English.

#include <cstdint>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/res/language.h"

namespace ov::sw {

inline constexpr std::u16string_view kVigilorMachineKey = u"Software\\Orvo\\Vigilor";
inline constexpr std::u16string_view kPrintersSubkey = u"Printers";
inline constexpr std::u16string_view kLangIdValue = u"LangID";

// HKLM "Software\Orvo\Vigilor\Printers\<driver>".
std::u16string ModelKeyPath(std::u16string_view driver_name);

// `driver_name` empty: the driver is unknown.
std::uint16_t ChooseWindowLanguage(reg::Registry& registry, std::u16string_view driver_name,
                                   const res::UserLanguageSource& user_default);

}  // namespace ov::sw
