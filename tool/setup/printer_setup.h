#pragma once
// Registering a printer of the family on a Linux desktop: a raw CUPS queue
// that sends to the printer's raw port (socket://ADDRESS:9100) with a PPD that
// names the printer driver, the TCP/IP port in the spooler configuration
// (where the status service looks up the raw port of a port name), the
// per-model registry values, and the choice of the CUPS spooler for this
// user's programs. ovsetup (main.cpp) runs it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/cups_spooler.h"

namespace ov::setup {

inline constexpr char kDefaultModel[] = "Orvo 7730cx";
inline constexpr char kDriverSuffix[] = " Color Printer PCL6";
inline constexpr std::uint16_t kRawPort = 9100;

// True for a host name (letters, digits and '-' in dot-separated labels of at
// most 63 characters, 253 in all, no label starting or ending with '-') or an
// IPv4 or IPv6 address: what may stand in a URI without quoting.
bool IsUsableAddress(std::string_view address);

// The PPD of a raw queue for `driver`: its ModelName and NickName are the
// driver name, which the CUPS spooler reports as the queue's driver.
std::string ModelPpd(std::string_view driver, std::string_view model);

// The queue name of a model: its letters and digits, others '_' ("Orvo_7730cx").
std::string DefaultQueueName(std::string_view model);

struct PrinterSetup {
    std::string address;
    std::uint16_t port = kRawPort;
    std::string queue;  // empty: DefaultQueueName(model)
    std::string model = kDefaultModel;
    std::string driver;                 // empty: model + kDriverSuffix
    std::string server;                 // CUPS server; empty: the user's default
    std::uint16_t lang_id = 0;          // 0: the user's locale
    std::filesystem::path data_root;    // empty: <state root>/data
    std::filesystem::path data_source;  // empty: InstalledDataDir()
};

enum class SetupOutcome {
    kDone,
    kBadArguments,    // address, port, queue or model unusable
    kQueueFailed,     // the CUPS server is down or refused the queue
    kRegistryFailed,  // registry values or data folders could not be written
};

// What happened, and the message that says so: a string of the resource
// module "setup" and the texts of its conversions.
struct SetupResult {
    SetupOutcome outcome = SetupOutcome::kDone;
    std::uint32_t message = 0;
    std::vector<std::u16string> args;
};

// Does it all.
SetupResult SetUpPrinter(const PrinterSetup& setup);

// String `id` of the module "setup" in `lang_id` with `args` put in.
std::u16string Message(std::uint16_t lang_id, std::uint32_t id,
                       const std::vector<std::u16string>& args = {});

}  // namespace ov::setup
