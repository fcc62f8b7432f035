/*
 * Writes the configuration a demonstration environment needs: spooler ports and queues, a
 * registered printer model, a supplies-reordering program with its INI file, and a set of user's
 * guide pages. Each writer returns false and sets why on its first failure. WriteRegistry chains
 * model registration, WriteOrdering and WriteUsersGuide, stopping at the first that fails.
 * Registry values hold absolute paths, so readers do not depend on the current directory.
 */
#include "outside/demo-config/demo_config.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "tool/setup/model_registration.h"

namespace ov::demo {

bool WriteQueues(const std::vector<DemoQueue>& queues, std::string* why) {
    // The callback edits the loaded configuration. The first failing SetPort or SetQueue status
    // ends the loop and is returned from the callback, and it becomes status.
    const auto status =
        spool::UpdateSpoolerConfig(paths::SpoolerDir(), [&](spool::SpoolerConfig& config) {
            for (const auto& q : queues) {
                spool::PortConfig port;
                port.name = q.port;
                // Only the fields of the chosen transport are filled in: host and raw_port for
                // TCP, the socket path and a fixed monitor name for local. The fields of the other
                // transport keep their defaults.
                if (q.tcp) {
                    port.transport = spool::PortTransport::kTcp;
                    port.host = q.host;
                    port.raw_port = q.raw_port;
                } else {
                    port.transport = spool::PortTransport::kLocal;
                    port.path = q.path;
                    port.monitor = u"USB Monitor";
                }
                // The port is set before the queue whose port_name refers to it.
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
    // The numeric error is put into the message so that a caller can report it.
    if (!status)
        *why =
            "cannot write the spooler configuration (error " + std::to_string(status.error()) + ")";
    return status.ok();
}

// Forwards to the set-up code, so the demo picks the same language a real set-up would.
std::uint16_t LanguageOfUserLocale() {
    return setup::LanguageOfUserLocale();
}

std::filesystem::path InstalledDataDir() {
    return setup::InstalledDataDir();
}

bool WriteRegistry(const std::filesystem::path& data_root, const std::u16string& driver,
                   const std::u16string& model, std::string* why, std::uint16_t lang_id,
                   const std::filesystem::path& data_source) {
    // The values a set-up of a real printer writes, and the demo's stand-ins
    // for the supplies ordering and the user's guide.
    return setup::RegisterModel(data_root, driver, model, lang_id, data_source, why) &&
           WriteOrdering(data_root, why) && WriteUsersGuide(data_root, model, why);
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
    // A directory named like a single guide file holds the pages.
    const auto guide = data_root / "guide" / kDemoGuideName;
    // The folder must exist before the pages are opened for writing.
    paths::EnsureDir(guide);
    for (const char* page : kPages) {
        // Each page is truncated and rewritten. Checking the stream after the writes catches a
        // failed open as well as a failed write, and the first failing page ends the loop.
        std::ofstream out(guide / page, std::ios::trunc);
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
            << text::ToUtf8(model) << " User's Guide</title></head>\n<body><h1>" << page
            << "</h1><p>A page of the demonstration user's guide.</p></body></html>\n";
        if (!out) {
            *why = "cannot write the user's guide in " + guide.string();
            return false;
        }
    }
    // The registry key carries the model name, so each model gets its own guide path.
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
        // The script finds its log through the directory of $0, so the log sits beside the program
        // wherever data_root is.
        out << "#!/bin/sh\n"
               "# Stands in for the supplies reordering program: each call appends a line\n"
               "# \"---\" and then its arguments, one a line, to reorder.log beside it.\n"
               "log=\"$(dirname \"$0\")/"
            << kReorderLogName
            << "\"\n"
               "{ echo ---; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >>\"$log\"\n";
        // The INI has sections mapping language IDs to country codes, a default telephone number,
        // numbers shown per country, and a model section adding two countries.
        std::ofstream ini(data_root / "OVRPN.INI", std::ios::trunc);
        ini << "[COUNTRY]\n0x0409=USA\n0x0407=GER\n0x040C=FRA\n0x0809=ENG\n"
               "[Telephone Numbers]\ndefault=1-800-555-0142\n"
               "[Display TelNumber]\nUSA=1-800-555-0142\nCAN=1-800-555-0142\nGER=0800 555 0142\n"
               "FRA=0 800 55 01 42\nENG=DISTRIBUTOR\n"
               "[Orvo 7730cx]\nITA=800 555 142\nESP=900 555 142\n";
        // Both streams are checked only after both have been written.
        if (!out || !ini) {
            *why = "cannot write the ordering files in " + data_root.string();
            return false;
        }
    }
    std::error_code ec;
    // This sets mode 0755 so the script can be run. A failure is stored in ec rather than thrown,
    // so the registry write below is still attempted.
    std::filesystem::permissions(
        program,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec,
        ec);
    const reg::LONG result = reg::WriteString(
        reg::DefaultRegistry(), reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Reorder", u"EXE",
        text::FromUtf8(std::filesystem::absolute(program).string()));
    // A failed permission change and a failed registry write are reported with the same message.
    if (ec || result != reg::ERROR_SUCCESS) {
        *why = "cannot install the reordering program stand-in";
        return false;
    }
    return true;
}

}  // namespace ov::demo
