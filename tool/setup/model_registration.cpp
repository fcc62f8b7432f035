// Writing the per-model registry values and their data folders.

#include "tool/setup/model_registration.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/res/language.h"
#include "platform/text/text.h"

namespace ov::setup {

namespace {

// Copies the regular files of `from` into `to` (made already), replacing
// older copies; a missing `from` copies nothing.
bool CopyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* why) {
    std::error_code ec;
    // A source that is missing or not a folder copies nothing and still succeeds; the error code
    // absorbs the failure of the check.
    if (from.empty() || !std::filesystem::is_directory(from, ec)) return true;
    // With an error code, an iterator that cannot open the folder equals the end iterator, so the
    // loop does not run and the copy succeeds.
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        // Subfolders and other entries are skipped: the copy is one level deep.
        if (!entry.is_regular_file()) continue;
        std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        // The first failed copy stops the loop; files already copied stay in place.
        if (ec) {
            *why = "cannot copy " + entry.path().string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint16_t LanguageOfUserLocale() {
    // The first non-empty variable decides, even when its locale is not supported; later variables
    // are not consulted then.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return res::SupportedLanguageOfLocale(value);
    }
    return res::kEnglish;
}

std::filesystem::path InstalledDataDir() {
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    // A failed readlink gives an empty path, with which CopyDataFiles copies nothing.
    if (n <= 0) return {};
    exe.resize(static_cast<std::size_t>(n));
    // Two levels up from the program: /opt/x/bin/ovsetup gives /opt/x, then /opt/x/data if that
    // folder exists, else /opt/x/share/orvo/data, whose existence is not checked.
    const auto prefix = std::filesystem::path(exe).parent_path().parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(prefix / "data", ec)) return prefix / "data";
    return prefix / "share" / "orvo" / "data";
}

bool RegisterModel(const std::filesystem::path& data_root, const std::u16string& driver,
                   const std::u16string& model, std::uint16_t lang_id,
                   const std::filesystem::path& data_source, std::string* why) {
    auto& r = reg::DefaultRegistry();
    // Both folders are made and filled before any registry value is written, so a copy failure
    // leaves the registry untouched.
    for (const char* name : {"chart", "wav"}) {
        if (!paths::EnsureDir(data_root / name)) {
            *why = "cannot make the folder " + (data_root / name).string();
            return false;
        }
        if (!data_source.empty() && !CopyDataFiles(data_source / name, data_root / name, why))
            return false;
    }
    // The folders of the data files end in a separator: the Vantrel appends
    // the file name to them directly.
    const auto dir = [&](const char* name) {
        // An empty name gives the data root itself, written as DIRPATH without a trailing
        // separator.
        return text::FromUtf8((*name ? data_root / name : data_root).string());
    };
    const std::u16string vigilor = u"SOFTWARE\\Orvo\\Vigilor";
    const std::u16string model_key = vigilor + u"\\Printers\\" + driver;
    // All six writes run before any result is checked, so one failure does not stop the later
    // writes; the first failing code is reported.
    const reg::LONG results[] = {
        reg::WriteDword(r, reg::HKEY_LOCAL_MACHINE, vigilor, u"LangID", lang_id),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, vigilor, u"DIRPATH", dir("")),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"PrinterModel", model),
        reg::WriteDword(r, reg::HKEY_LOCAL_MACHINE, model_key, u"LangID", lang_id),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"CHARTPATH", dir("chart") + u"/"),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"WAVPATH", dir("wav") + u"/"),
    };
    for (const reg::LONG result : results) {
        if (result != reg::ERROR_SUCCESS) {
            *why = "cannot write the registry (error " + std::to_string(result) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace ov::setup
