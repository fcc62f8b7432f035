#include "outside/demo-config/demo_config.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/res/language.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"

namespace ov::demo {

bool WriteQueues(const std::vector<DemoQueue>& queues, std::string* why) {
    const auto status =
        spool::UpdateSpoolerConfig(paths::SpoolerDir(), [&](spool::SpoolerConfig& config) {
            for (const auto& q : queues) {
                spool::PortConfig port;
                port.name = q.port;
                if (q.tcp) {
                    port.transport = spool::PortTransport::kTcp;
                    port.host = q.host;
                    port.raw_port = q.raw_port;
                } else {
                    port.transport = spool::PortTransport::kLocal;
                    port.path = q.path;
                    port.monitor = u"USB Monitor";
                }
                if (auto s = config.SetPort(port); !s) return s;
                spool::PrinterInfo2 info;
                info.printer_name = q.queue;
                info.driver_name = q.driver;
                info.port_name = q.port;
                info.attributes = spool::kPrinterAttributeQueued | spool::kPrinterAttributeLocal |
                                  spool::kPrinterAttributeEnableBidi;
                if (auto s = config.SetQueue(info); !s) return s;
            }
            return sys::Status::Ok();
        });
    if (!status)
        *why =
            "cannot write the spooler configuration (error " + std::to_string(status.error()) + ")";
    return status.ok();
}

std::uint16_t LanguageOfUserLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return res::SupportedLanguageOfLocale(value);
    }
    return res::kEnglish;
}

std::filesystem::path InstalledDataDir() {
    // Programs live in build/bin (or build/tests for the test programs); the
    // data files are made into build/data.
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return {};
    exe.resize(static_cast<std::size_t>(n));
    return std::filesystem::path(exe).parent_path().parent_path() / "data";
}

namespace {

// Copies the regular files of `from` into `to` (made already), replacing
// older copies; a missing `from` copies nothing.
bool CopyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* why) {
    std::error_code ec;
    if (from.empty() || !std::filesystem::is_directory(from, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        if (!entry.is_regular_file()) continue;
        std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot copy " + entry.path().string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteRegistry(const std::filesystem::path& data_root, const std::u16string& driver,
                   const std::u16string& model, std::string* why, std::uint16_t lang_id,
                   const std::filesystem::path& data_source) {
    auto& r = reg::DefaultRegistry();
    const auto dir = [&](const char* name) {
        const auto p = *name ? data_root / name : data_root;
        paths::EnsureDir(p);
        return text::FromUtf8(p.string());
    };
    // The folders of the data files end in a separator: the Vantrel appends
    // the file name to them directly.
    const auto data_dir = [&](const char* name) { return dir(name) + u"/"; };
    for (const char* name : {"chart", "wav"}) {
        paths::EnsureDir(data_root / name);
        if (!data_source.empty() && !CopyDataFiles(data_source / name, data_root / name, why))
            return false;
    }
    const std::u16string vigilor = u"SOFTWARE\\Orvo\\Vigilor";
    const std::u16string model_key = vigilor + u"\\Printers\\" + driver;
    // No "HELPPATH": the Vantrel then opens the help installed beside it
    // (build/help), whose folder needs no further set-up.
    const reg::LONG results[] = {
        reg::WriteDword(r, reg::HKEY_LOCAL_MACHINE, vigilor, u"LangID", lang_id),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, vigilor, u"DIRPATH", dir("")),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"PrinterModel", model),
        reg::WriteDword(r, reg::HKEY_LOCAL_MACHINE, model_key, u"LangID", lang_id),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"CHARTPATH", data_dir("chart")),
        reg::WriteString(r, reg::HKEY_LOCAL_MACHINE, model_key, u"WAVPATH", data_dir("wav")),
    };
    for (const reg::LONG result : results) {
        if (result != reg::ERROR_SUCCESS) {
            *why = "cannot write the registry (error " + std::to_string(result) + ")";
            return false;
        }
    }
    return WriteOrdering(data_root, why) && WriteUsersGuide(data_root, model, why);
}

bool WriteUsersGuide(const std::filesystem::path& data_root, const std::u16string& model,
                     std::string* why) {
    // The pages the status window opens: the first page, the basic
    // troubleshooting page and the page of each group of error codes.
    static constexpr const char* kPages[] = {"ug_bfbegin.htm",
                                             "ug_trbl_bsc.htm",
                                             "ug_appdx_contact.htm",
                                             "ug_jam_adf.htm",
                                             "ug_ab.htm",
                                             "ug_ab_adf.htm",
                                             "ug_webtool_display.htm",
                                             "ug_panel_keys.htm",
                                             "ug_print_cancel.htm",
                                             "ug_loadmed_ssf.htm",
                                             "ug_loadmed_stand.htm",
                                             "ug_trble_other.htm",
                                             "ug_jam_standad.htm",
                                             "ug_jam_option.htm",
                                             "ug_jam_ssf.htm",
                                             "ug_jam_duplxer.htm",
                                             "ug_jam_fuser.htm",
                                             "ug_mainte_phd_install.htm",
                                             "ug_mainte_inside_ctd.htm",
                                             "ug_mainte_phd_remove.htm",
                                             "ug_mainte_toner_remove.htm",
                                             "ug_mainte_toner_install.htm"};
    const auto guide = data_root / "guide" / kDemoGuideName;
    paths::EnsureDir(guide);
    for (const char* page : kPages) {
        std::ofstream out(guide / page, std::ios::trunc);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
            << text::ToUtf8(model) << " User's Guide</title></head>\n<body><h1>" << page
            << "</h1><p>A page of the demonstration user's guide.</p></body></html>\n";
        if (!out) {
            *why = "cannot write the user's guide in " + guide.string();
            return false;
        }
    }
    if (reg::WriteString(reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE,
                         u"SOFTWARE\\Orvo\\Users Guide\\" + model, u"GUIDEPATH",
                         text::FromUtf8(std::filesystem::absolute(guide).string())) !=
        reg::ERROR_SUCCESS) {
        *why = "cannot register the user's guide";
        return false;
    }
    return true;
}

bool WriteOrdering(const std::filesystem::path& data_root, std::string* why) {
    paths::EnsureDir(data_root);
    const auto program = data_root / kReorderProgramName;
    {
        std::ofstream out(program, std::ios::trunc);
        out << "#!/bin/sh\n"
               "# Stands in for the supplies reordering program: each call appends a line\n"
               "# \"---\" and then its arguments, one a line, to reorder.log beside it.\n"
               "log=\"$(dirname \"$0\")/"
            << kReorderLogName
            << "\"\n"
               "{ echo ---; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >>\"$log\"\n";
        std::ofstream ini(data_root / "OVRPN.INI", std::ios::trunc);
        ini << "[COUNTRY]\n0x0409=USA\n0x0407=GER\n0x040C=FRA\n0x0809=ENG\n"
               "[Telephone Numbers]\ndefault=1-800-555-0142\n"
               "[Display TelNumber]\nUSA=1-800-555-0142\nCAN=1-800-555-0142\nGER=0800 555 0142\n"
               "FRA=0 800 55 01 42\nENG=DISTRIBUTOR\n"
               "[Orvo 7730cx]\nITA=800 555 142\nESP=900 555 142\n";
        if (!out || !ini) {
            *why = "cannot write the ordering files in " + data_root.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::permissions(
        program,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec,
        ec);
    const reg::LONG result = reg::WriteString(
        reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Reorder", u"EXE",
        text::FromUtf8(std::filesystem::absolute(program).string()));
    if (ec || result != reg::ERROR_SUCCESS) {
        *why = "cannot install the reordering program stand-in";
        return false;
    }
    return true;
}

}  // namespace ov::demo
