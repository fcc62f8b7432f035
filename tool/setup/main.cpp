// ovsetup: registers a printer of the family for this user's Vantrel and
// Status Window (see --help).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths/paths.h"
#include "tool/setup/printer_setup.h"

namespace {

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitQueue = 2;
constexpr int kExitRegistry = 3;

constexpr char kHelp[] =
    "usage: ovsetup [OPTIONS] ADDRESS\n"
    "\n"
    "Registers the printer at ADDRESS (a host name or an IP address) for the\n"
    "Vantrel and the Status Window of this user:\n"
    "  - creates the CUPS queue QUEUE that sends print jobs unchanged to\n"
    "    socket://ADDRESS:9100, the printer's raw port, with a PPD that names\n"
    "    the printer driver;\n"
    "  - writes the registry values of the model (language, chart and sound\n"
    "    folders) and copies the charts and sounds into the state folder;\n"
    "  - makes this user's programs use the CUPS queues instead of the\n"
    "    file-backed spooler.\n"
    "Creating a queue needs a user allowed to manage printers (the lpadmin\n"
    "group) or root; running it again for the same queue updates it.\n"
    "\n"
    "options:\n"
    "  --queue NAME     the CUPS queue name (default: the model with '_' for\n"
    "                   blanks, \"Orvo_7730cx\")\n"
    "  --model MODEL    the printer model (default \"Orvo 7730cx\")\n"
    "  --driver NAME    the driver name (default MODEL + \" Color Printer PCL6\")\n"
    "  --port N         the printer's raw port (default 9100)\n"
    "  --server HOST[:PORT]\n"
    "                   the CUPS server (default: CUPS_SERVER, client.conf, else\n"
    "                   the local one); the programs use the same server\n"
    "  --language ID    the language id of the model (1033, 1036, 1040, 1031,\n"
    "                   3082, 1030, 1043, 1044, 1053; default: the locale's)\n"
    "  --data DIR       where the data folders go (default: STATE/data)\n"
    "  -h, --help       this text\n"
    "\n"
    "The state folder STATE is $OVROOT, else $XDG_STATE_HOME/orvo, else\n"
    "~/.local/state/orvo.\n"
    "\n"
    "exit status: 0 done; 1 bad arguments (nothing changed); 2 the CUPS server\n"
    "is down or refused the queue (nothing changed); 3 the queue was made but\n"
    "the registry values or data folders could not be written.\n";

bool Number(const char* s, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || errno || v < low || v > high) return false;
    *out = v;
    return true;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "ovsetup: %s\nTry 'ovsetup --help'.\n", message.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    ov::setup::PrinterSetup setup;
    bool have_address = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitDone;
        }
        const bool takes_value = arg == "--queue" || arg == "--model" || arg == "--driver" ||
                                 arg == "--port" || arg == "--server" || arg == "--language" ||
                                 arg == "--data";
        if (takes_value) {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            const char* value = argv[++i];
            long n = 0;
            if (arg == "--queue") {
                setup.queue = value;
            } else if (arg == "--model") {
                setup.model = value;
            } else if (arg == "--driver") {
                setup.driver = value;
            } else if (arg == "--server") {
                setup.server = value;
            } else if (arg == "--data") {
                setup.data_root = value;
            } else if (arg == "--port") {
                if (!Number(value, 1, 65535, &n))
                    return Usage("the port must be a number from 1 to 65535");
                setup.port = static_cast<std::uint16_t>(n);
            } else {
                static constexpr long kLanguages[] = {1033, 1036, 1040, 1031, 3082,
                                                      1030, 1043, 1044, 1053};
                bool known = false;
                if (Number(value, 1, 65535, &n))
                    for (long l : kLanguages)
                        known = known || l == n;
                if (!known) return Usage(std::string("unknown language id ") + value);
                setup.lang_id = static_cast<std::uint16_t>(n);
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (have_address) {
            return Usage("one address only");
        } else {
            setup.address = arg;
            have_address = true;
        }
    }
    if (!have_address) return Usage("the printer's address is missing");

    std::string why;
    switch (ov::setup::SetUpPrinter(setup, &why)) {
        case ov::setup::SetupOutcome::kDone:
            break;
        case ov::setup::SetupOutcome::kBadArguments:
            return Usage(why);
        case ov::setup::SetupOutcome::kQueueFailed:
            std::fprintf(stderr, "ovsetup: %s\n", why.c_str());
            return kExitQueue;
        case ov::setup::SetupOutcome::kRegistryFailed:
            std::fprintf(stderr, "ovsetup: %s\n", why.c_str());
            return kExitRegistry;
    }
    const std::string queue =
        setup.queue.empty() ? ov::setup::DefaultQueueName(setup.model) : setup.queue;
    std::printf(
        "ovsetup: the queue %s prints to %s port %u; the Vantrel and the Status Window of "
        "this user now use the CUPS queues (%s).\n"
        "Start the Vantrel with: ovtb27z \"/G:%s\"\n",
        queue.c_str(), setup.address.c_str(), static_cast<unsigned>(setup.port),
        ov::spool::CupsSpoolerChoicePath().c_str(), setup.model.c_str());
    return kExitDone;
}
