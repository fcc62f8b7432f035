// ovsetup: registers a printer of the family for this user's Vantrel and
// Status Window (see --help); its messages are in resources/setup.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "resources/setup_ids.h"
#include "tool/setup/model_registration.h"
#include "tool/setup/printer_setup.h"

namespace {

namespace str = ov::res::setup::str;

// Exit codes.
constexpr int kExitDone = 0;
// Usage errors, including bad arguments that SetUpPrinter finds, exit with 1; CUPS queue failures
// exit with 2; failures of the spooler configuration, data folders, registry or spooler choice
// exit with 3.
constexpr int kExitUsage = 1;
constexpr int kExitQueue = 2;
constexpr int kExitRegistry = 3;

// Messages speak the language of the user's locale.
const std::uint16_t kLanguage = ov::setup::LanguageOfUserLocale();

// Messages are looked up in the locale's language and converted to UTF-8 for printf.
std::string Text(std::uint32_t id, const std::vector<std::u16string>& args = {}) {
    return ov::text::ToUtf8(ov::setup::Message(kLanguage, id, args));
}

std::u16string U16(const std::string& s) {
    return ov::text::FromUtf8(s);
}

// errno is cleared first because strtol only sets it on overflow; the check rejects an empty
// string, trailing text ("9100x" leaves end on 'x'), overflow and values outside [low, high], so
// "0" fails as a port.
bool Number(const char* s, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || errno || v < low || v > high) return false;
    *out = v;
    return true;
}

// Prints the message and the usage hint to stderr and returns 1, so callers can return it
// directly.
int Usage(std::uint32_t id, const std::vector<std::u16string>& args = {}) {
    std::fprintf(stderr, "ovsetup: %s\n%s\n", Text(id, args).c_str(),
                 Text(str::kUsageHint).c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    ov::setup::PrinterSetup setup;
    bool have_address = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf("%s\n", Text(str::kHelp).c_str());
            return kExitDone;
        }
        const bool takes_value = arg == "--queue" || arg == "--model" || arg == "--driver" ||
                                 arg == "--port" || arg == "--server" || arg == "--language" ||
                                 arg == "--data";
        if (takes_value) {
            // An option that takes a value consumes the next argument; as the last argument it is
            // a usage error.
            if (i + 1 >= argc) return Usage(str::kNeedsValue, {U16(arg)});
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
                // The range 1..65535 makes the cast to uint16_t lossless.
                if (!Number(value, 1, 65535, &n)) return Usage(str::kBadPort);
                setup.port = static_cast<std::uint16_t>(n);
            } else {
                // Only these nine values are accepted; any other number, or text that is not a
                // number, is rejected.
                static constexpr long kLanguages[] = {1033, 1036, 1040, 1031, 3082,
                                                      1030, 1043, 1044, 1053};
                bool known = false;
                // known stays false when the value fails to parse, so it falls through to the
                // unknown-language error.
                if (Number(value, 1, 65535, &n))
                    for (long l : kLanguages)
                        known = known || l == n;
                if (!known) return Usage(str::kUnknownLanguage, {U16(value)});
                setup.lang_id = static_cast<std::uint16_t>(n);
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(str::kUnknownOption, {U16(arg)});
        } else if (have_address) {
            return Usage(str::kOneAddress);
        } else {
            setup.address = arg;
            have_address = true;
        }
    }
    // Only now is the address required, so "--help" anywhere still succeeds without one.
    if (!have_address) return Usage(str::kAddressMissing);

    const ov::setup::SetupResult result = ov::setup::SetUpPrinter(setup);
    switch (result.outcome) {
        case ov::setup::SetupOutcome::kDone:
            // Success goes to stdout with a hint naming the model; all errors go to stderr.
            std::printf("ovsetup: %s\n%s\n", Text(result.message, result.args).c_str(),
                        Text(str::kStartHint, {U16(setup.model)}).c_str());
            return kExitDone;
        case ov::setup::SetupOutcome::kBadArguments:
            return Usage(result.message, result.args);
        case ov::setup::SetupOutcome::kQueueFailed:
            std::fprintf(stderr, "ovsetup: %s\n", Text(result.message, result.args).c_str());
            return kExitQueue;
        case ov::setup::SetupOutcome::kRegistryFailed:
            std::fprintf(stderr, "ovsetup: %s\n", Text(result.message, result.args).c_str());
            return kExitRegistry;
    }
    // Reached only for an outcome value outside the four handled cases.
    return kExitRegistry;
}
