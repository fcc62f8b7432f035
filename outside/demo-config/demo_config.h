#pragma once
// Writes the configuration a demo or test environment needs, through the
// same platform code that reads it: spooler queues and ports, and the
// registry keys of the status service and the deliverables.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ov::demo {

inline constexpr char16_t kDemoModelDriver[] = u"Orvo 7730cx Color Printer PCL6";
inline constexpr char16_t kDemoModel[] = u"Orvo 7730cx";

struct DemoQueue {
    std::u16string queue;
    std::u16string driver = kDemoModelDriver;
    std::u16string port;
    bool tcp = true;
    std::u16string host = u"127.0.0.1";  // tcp
    std::uint16_t raw_port = 9100;       // tcp
    std::string path;                    // local: the printer's socket
};

// Adds or updates the queues and their ports in the spooler configuration of
// the state root. False with `why` set on failure.
bool WriteQueues(const std::vector<DemoQueue>& queues, std::string* why);

// The data files made by the build (build/data beside build/bin and
// build/tests): the chart print files in "chart", the check sounds in "wav".
std::filesystem::path InstalledDataDir();

// HKLM "SOFTWARE\Orvo\Vigilor" (LangID `lang_id`, DIRPATH `data_root`) and
// the per-model key of `driver` (PrinterModel, LangID, CHARTPATH and WAVPATH:
// the folders chart and wav of `data_root`, each ending in "/"), with the
// folders they name created and filled with the files of the same folders of
// `data_source` (none: left empty), the supplies ordering (WriteOrdering) and
// the user's guide (WriteUsersGuide). "HELPPATH" is not written, so that the
// Vantrel uses its installed help.
bool WriteRegistry(const std::filesystem::path& data_root, const std::u16string& driver,
                   const std::u16string& model, std::string* why, std::uint16_t lang_id = 1033,
                   const std::filesystem::path& data_source = InstalledDataDir());

// The supplies ordering of the status window: a stand-in reordering program
// in `data_root` that records its arguments in `data_root`/reorder.log, named
// by HKLM "SOFTWARE\Orvo\Reorder" "EXE", and the telephone-number file
// OVRPN.INI. WriteRegistry writes these too.
inline constexpr char kReorderProgramName[] = "reorder";
inline constexpr char kReorderLogName[] = "reorder.log";
bool WriteOrdering(const std::filesystem::path& data_root, std::string* why);

// A user's guide for the demo model: a folder of pages named like a guide
// file, `data_root`/guide/UG7730.CHM, registered as HKLM "SOFTWARE\Orvo\Users
// Guide\<model>" "GUIDEPATH". WriteRegistry writes it too.
inline constexpr char kDemoGuideName[] = "UG7730.CHM";
bool WriteUsersGuide(const std::filesystem::path& data_root, const std::u16string& model,
                     std::string* why);

// The user-interface language of the user's locale (LC_ALL, LC_MESSAGES,
// LANG, the first one set): one of the nine, English otherwise.
std::uint16_t LanguageOfUserLocale();

}  // namespace ov::demo
