/*
 * Reads the UI language value, the help file path and the drivers of a model from keys under
 * HKEY_LOCAL_MACHINE through the reg::Registry it is given. Per-model reads build their key path
 * with ModelKeyPath. ReadHelpFilePath joins the registry folder with UiLanguage's help file table.
 * ReadLangId returns the three-way result that UiLanguage::SelectLanguage consumes.
 */
#include "tool/shell/vigilor_registry.h"

#include "platform/text/text.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

namespace {

// Byte limit for the "HELPPATH" read; 520 bytes are 260 UTF-16 characters.
constexpr reg::DWORD kHelpPathMaxBytes = 520;
// "PrinterModel" holds at most 260 characters.
constexpr reg::DWORD kPrinterModelMaxBytes = 2 * (260 + 1);

}  // namespace

std::u16string ModelKeyPath(std::u16string_view model_key) {
    std::u16string path(kPrintersKey);
    path += u'\\';
    path += model_key;
    return path;
}

res::LangIdRead ReadLangId(reg::Registry& registry, std::u16string_view key_path) {
    reg::UniqueKey key;
    // A key that fails to open gives NoKey, which makes SelectLanguage return English without
    // trying the global key. A failed value read gives NoValue, which lets it fall back to the
    // global key.
    if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, key_path, reg::KEY_READ, &key) !=
        reg::ERROR_SUCCESS)
        return res::LangIdRead::NoKey();
    reg::DWORD value = 0;
    if (reg::QueryDword(registry, key.get(), u"LangID", &value) != reg::ERROR_SUCCESS)
        return res::LangIdRead::NoValue();
    return res::LangIdRead::Value(value);
}

std::u16string ReadHelpFilePath(reg::Registry& registry, std::u16string_view model_key,
                                std::uint16_t lang_id) {
    std::u16string folder;
    if (reg::ReadString(registry, reg::HKEY_LOCAL_MACHINE, ModelKeyPath(model_key), u"HELPPATH",
                        kHelpPathMaxBytes, &folder) != reg::ERROR_SUCCESS)
        return {};
    const std::u16string_view file = UiLanguage::HelpFileName(lang_id);
    if (file.empty()) return {};
    // The folder and file name are joined with nothing between them, so the folder must end in its
    // own separator. For example, "C:\Help\" with 1033 gives "C:\Help\OVTB27E.CHM".
    return folder + std::u16string(file);
}

std::optional<std::vector<std::u16string>> DriversOfModel(reg::Registry& registry,
                                                          std::u16string_view model) {
    reg::UniqueKey printers;
    if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, kPrintersKey, reg::KEY_READ, &printers) !=
        reg::ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::u16string> drivers;
    for (reg::DWORD index = 0;; ++index) {
        // Both are reset on each pass, because chars carries the buffer size in and the name
        // length out and must be set again before every call.
        char16_t name[reg::kMaxKeyNameChars + 1] = {};
        reg::DWORD chars = reg::kMaxKeyNameChars + 1;
        // Any enumeration error, not only the end of the list, stops the loop and returns the
        // drivers found so far.
        if (registry.RegEnumKeyExW(printers.get(), index, name, &chars) != reg::ERROR_SUCCESS)
            break;
        // The name is built from the returned length rather than from the terminator.
        const std::u16string driver(name, chars);
        reg::UniqueKey sub;
        if (reg::OpenKey(registry, printers.get(), driver, reg::KEY_READ, &sub) !=
            reg::ERROR_SUCCESS)
            continue;
        std::u16string printer_model;
        if (reg::QueryString(registry, sub.get(), u"PrinterModel", kPrinterModelMaxBytes,
                             &printer_model) != reg::ERROR_SUCCESS)
            continue;
        // Several drivers may share one model, so every matching subkey is kept.
        if (text::EqualsIgnoreCase(printer_model, model)) drivers.push_back(driver);
    }
    return drivers;
}

}  // namespace ov::shell
