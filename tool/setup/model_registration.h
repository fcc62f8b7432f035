#pragma once
// The per-model registry values a printer of the family needs, as the Windows
// installer wrote them, and the data folders they name:
//
//   HKLM SOFTWARE\Orvo\Vigilor                    "LangID", "DIRPATH"
//   HKLM SOFTWARE\Orvo\Vigilor\Printers\<driver>  "PrinterModel", "LangID",
//                                                 "CHARTPATH", "WAVPATH"
//
// CHARTPATH and WAVPATH are the folders "chart" and "wav" of the data root,
// each ending in "/", filled with the files of the same folders of a data
// source (the build's or the installed data). "HELPPATH" is not written: the
// Vantrel then opens the help installed beside it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ov::setup {

// Registers `driver` as a driver of `model` with data under `data_root`.
// False with `why` set on failure.
bool RegisterModel(const std::filesystem::path& data_root, const std::u16string& driver,
                   const std::u16string& model, std::uint16_t lang_id,
                   const std::filesystem::path& data_source, std::string* why);

// The data files beside the running program: <program folder>/../data when
// it exists (a build), else <program folder>/../share/orvo/data (an install).
std::filesystem::path InstalledDataDir();

// The user-interface language of the user's locale (LC_ALL, LC_MESSAGES,
// LANG, the first one set): one of the nine, English otherwise.
std::uint16_t LanguageOfUserLocale();

}  // namespace ov::setup
