/*
 * Picks the status window's language by handing res::ChooseStatusWindowLanguage a reader for the
 * model's LangID under its own key, a reader for the global LangID under the Vigilor key, and the
 * user's default source. Each reader reports one of three outcomes: the key is missing, the value
 * is missing, or a number.
 */
#include "statuswnd/window/language.h"

#include <string>

namespace ov::sw {
namespace {

// The three outcomes let the chooser tell a key that does not exist apart from a key that exists
// without a LangID value.
res::LangIdRead ReadLangId(reg::Registry& registry, std::u16string_view key_path) {
    reg::UniqueKey key;
    if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, key_path, reg::KEY_READ, &key) !=
        reg::ERROR_SUCCESS)
        return res::LangIdRead::NoKey();
    reg::DWORD type = 0;
    std::vector<reg::BYTE> bytes;
    if (reg::QueryBinary(registry, key.get(), kLangIdValue, &type, &bytes) != reg::ERROR_SUCCESS)
        return res::LangIdRead::NoValue();
    // A value that is there but holds no number names no supported language.
    reg::DWORD value = 0;
    // Only a four-byte REG_DWORD counts, read little-endian: bytes {0x01, 0x02, 0x00, 0x00} give
    // 0x0201. Any other type or size yields Value(0).
    if (type == reg::REG_DWORD && bytes.size() == 4)
        value = static_cast<reg::DWORD>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                        (static_cast<reg::DWORD>(bytes[3]) << 24));
    return res::LangIdRead::Value(value);
}

}  // namespace

std::u16string ModelKeyPath(std::u16string_view driver_name) {
    std::u16string path(kVigilorMachineKey);
    path += u'\\';
    path += kPrintersSubkey;
    path += u'\\';
    path += driver_name;
    return path;
}

std::uint16_t ChooseWindowLanguage(reg::Registry& registry, std::u16string_view driver_name,
                                   const res::UserLanguageSource& user_default) {
    // With no driver name there is no model key, so neither registry value is read.
    if (driver_name.empty()) return res::kEnglish;
    const std::u16string model_key = ModelKeyPath(driver_name);
    // Both lambdas capture registry and model_key by reference, so they must not be kept beyond
    // this call.
    return res::ChooseStatusWindowLanguage([&] { return ReadLangId(registry, model_key); },
                                           [&] { return ReadLangId(registry, kVigilorMachineKey); },
                                           user_default);
}

}  // namespace ov::sw
