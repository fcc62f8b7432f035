#pragma once
// What the Vantrel reads from the Vigilor's registry keys (below
// HKEY_LOCAL_MACHINE, read only): the user-interface language, the help
// folder and the printer model of each installed driver.
//
//   SOFTWARE\Orvo\Vigilor                      "LangID"
//   SOFTWARE\Orvo\Vigilor\Printers\<driver>    "LangID", "HELPPATH", "PrinterModel"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/res/language.h"

namespace ov::shell {

inline constexpr std::u16string_view kVigilorKey = u"SOFTWARE\\Orvo\\Vigilor";
inline constexpr std::u16string_view kPrintersKey = u"SOFTWARE\\Orvo\\Vigilor\\Printers";
// The model key in model mode until a printer is chosen.
inline constexpr std::u16string_view kDefaultModelKey = u"Orvo 7730cx Color Printer PCL6";

// "SOFTWARE\Orvo\Vigilor\Printers\<model key>".
std::u16string ModelKeyPath(std::u16string_view model_key);

// The "LangID" of a key: whether the key opened and the value when it is a
// 32-bit number.
res::LangIdRead ReadLangId(reg::Registry& registry, std::u16string_view key_path);

// The help file: "HELPPATH" of the model key (at most 520 bytes) followed
// directly by the language's help file name. Empty when the key or the value
// is missing, too long, or the language has no help file.
std::u16string ReadHelpFilePath(reg::Registry& registry, std::u16string_view model_key,
                                std::uint16_t lang_id);

// The driver names (subkeys of the printers key) whose "PrinterModel" equals
// `model` ignoring case, in enumeration order. Subkeys that cannot be opened
// or read are skipped. Nothing when the printers key cannot be opened.
std::optional<std::vector<std::u16string>> DriversOfModel(reg::Registry& registry,
                                                          std::u16string_view model);

}  // namespace ov::shell
