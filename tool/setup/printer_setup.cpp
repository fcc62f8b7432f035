// Registering a printer: queue, PPD, registry values, spooler choice.

#include "tool/setup/printer_setup.h"

#include <arpa/inet.h>

#include "platform/paths/paths.h"
#include "platform/res/language.h"
#include "platform/res/res.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "resources/setup_ids.h"
#include "tool/setup/model_registration.h"

namespace ov::setup {

namespace {

bool IsHostName(std::string_view name) {
    // The 253 limit is checked before a trailing dot is removed.
    if (name.empty() || name.size() > 253) return false;
    if (name.back() == '.') name.remove_suffix(1);  // a fully qualified name
    std::size_t start = 0;
    // Using <= lets a name ending in a dot after removal, or containing "..", yield an empty label
    // and fail; for "a.b" the labels are "a" (start becomes 2) and "b" (start becomes 4 > 3, so
    // the loop ends).
    while (start <= name.size()) {
        auto dot = name.find('.', start);
        if (dot == std::string_view::npos) dot = name.size();
        const std::string_view label = name.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        }
        start = dot + 1;
    }
    return true;
}

// A PPD string value: no quotes, no line breaks.
std::string PpdText(std::string_view s) {
    // Quotes and line breaks become spaces, so a value can neither close its PPD string nor begin
    // a new keyword line.
    std::string out;
    for (char c : s)
        out += (c == '"' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

}  // namespace

bool IsUsableAddress(std::string_view address) {
    const std::string a(address);
    in6_addr v6{};
    in_addr v4{};
    // A colon admits only IPv6, so "host:port" is rejected.
    if (a.find(':') != std::string::npos) return ::inet_pton(AF_INET6, a.c_str(), &v6) == 1;
    // All digits and dots: an IPv4 address, or nothing usable.
    if (a.find_first_not_of("0123456789.") == std::string::npos)
        return ::inet_pton(AF_INET, a.c_str(), &v4) == 1;
    return IsHostName(address);
}

std::string ModelPpd(std::string_view driver, std::string_view model) {
    const std::string d = PpdText(driver), m = PpdText(model);
    // The driver fills ModelName and NickName, the model Product and ShortNickName; the page sizes
    // and imageable areas are fixed to A4 and Letter.
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"ORVO.PPD\"\n"
           "*Manufacturer: \"Orvo\"\n"
           "*Product: \"(" +
           m +
           ")\"\n"
           "*ModelName: \"" +
           d +
           "\"\n"
           "*ShortNickName: \"" +
           m +
           "\"\n"
           "*NickName: \"" +
           d +
           "\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: True\n"
           "*DefaultColorSpace: RGB\n"
           "*FileSystem: False\n"
           "*Throughput: \"30\"\n"
           "*OpenUI *PageSize/Page Size: PickOne\n"
           "*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"\"\n"
           "*PageSize Letter/Letter: \"\"\n"
           "*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n"
           "*ImageableArea A4/A4: \"12 12 583 830\"\n"
           "*ImageableArea Letter/Letter: \"12 12 600 780\"\n"
           "*DefaultPaperDimension: A4\n"
           "*PaperDimension A4/A4: \"595 842\"\n"
           "*PaperDimension Letter/Letter: \"612 792\"\n";
}

std::string DefaultQueueName(std::string_view model) {
    std::string out;
    // Each byte is judged alone, so a multi-byte UTF-8 character becomes several underscores.
    for (char c : model) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out += ok ? c : '_';
    }
    return out;
}

std::u16string Message(std::uint16_t lang_id, std::uint32_t id,
                       const std::vector<std::u16string>& args) {
    const auto found = res::FindString("setup", lang_id, id);
    // A string missing in the requested language falls back to English, and one missing in both
    // gives an empty text.
    const auto text = found ? *found : res::FindString("setup", res::kEnglish, id).value_or(u"");
    const std::u16string none;
    // Missing arguments are filled in as empty strings, and only the first five are used.
    const auto arg = [&](std::size_t i) -> const std::u16string& {
        return i < args.size() ? args[i] : none;
    };
    return text::Format(text, {arg(0), arg(1), arg(2), arg(3), arg(4)});
}

SetupResult SetUpPrinter(const PrinterSetup& setup) {
    namespace str = res::setup::str;
    const auto fail = [](SetupOutcome outcome, std::uint32_t message,
                         std::vector<std::u16string> args = {}) {
        return SetupResult{outcome, message, std::move(args)};
    };
    const auto u16 = [](const std::string& s) { return text::FromUtf8(s); };
    // Checks run in order and the first failure is reported, before anything is written.
    if (!IsUsableAddress(setup.address))
        return fail(SetupOutcome::kBadArguments, str::kNotAnAddress, {u16(setup.address)});
    if (setup.port == 0) return fail(SetupOutcome::kBadArguments, str::kBadPort);
    // Backslash, quote and line breaks are rejected rather than left for PpdText to blank out.
    if (setup.model.empty() || setup.model.size() > 260 ||
        setup.model.find_first_of("\\\"\r\n") != std::string::npos)
        return fail(SetupOutcome::kBadArguments, str::kBadModel);
    const std::string driver = setup.driver.empty() ? setup.model + kDriverSuffix : setup.driver;
    // The limit applies to the derived name too: with the default suffix of 19 characters, a model
    // longer than 48 characters fails here as a bad driver.
    if (driver.size() > 67 || driver.find_first_of("\\\"\r\n") != std::string::npos)
        return fail(SetupOutcome::kBadArguments, str::kBadDriver);
    const std::string queue = setup.queue.empty() ? DefaultQueueName(setup.model) : setup.queue;
    if (!spool::IsValidCupsQueueName(queue))
        return fail(SetupOutcome::kBadArguments, str::kBadQueueName, {u16(queue)});

    spool::CupsSpoolerOptions server;
    server.server = setup.server;
    spool::NewQueue q;
    q.name = queue;
    q.device_uri = spool::cups::SocketUri(setup.address, setup.port);
    q.info = driver;
    q.ppd = ModelPpd(driver, setup.model);
    // The queue is added first; a later failure returns without removing it.
    if (const spool::Status added = spool::AddCupsQueue(server, q); !added) {
        switch (added.error()) {
            case spool::kErrorServerUnavailable:
            case sys::kErrorTimeout:
                // Without an explicit server the message names none, since the user's default is
                // used.
                if (setup.server.empty()) return fail(SetupOutcome::kQueueFailed, str::kServerDown);
                return fail(SetupOutcome::kQueueFailed, str::kServerDownAt, {u16(setup.server)});
            case spool::kErrorAccessDenied:
                return fail(SetupOutcome::kQueueFailed, str::kNotAllowed);
            default:
                // Any other refusal reports the queue name and the numeric error.
                return fail(SetupOutcome::kQueueFailed, str::kQueueRefused,
                            {u16(queue), u16(std::to_string(added.error()))});
        }
    }

    // The status service takes the raw port of a TCP/IP port from the spooler
    // configuration; the port goes there too (no queue: the queues are CUPS's).
    const auto config_folder = paths::SpoolerDir();
    // The callback's status from SetPort is the status of the whole update; the port is named from
    // the address and raw port.
    const spool::Status port_written =
        spool::UpdateSpoolerConfig(config_folder, [&](spool::SpoolerConfig& config) {
            spool::PortConfig port;
            port.name = spool::cups::TcpPortName(setup.address, setup.port);
            port.transport = spool::PortTransport::kTcp;
            port.host = u16(setup.address);
            port.raw_port = setup.port;
            return config.SetPort(port);
        });
    if (!port_written)
        return fail(SetupOutcome::kRegistryFailed, str::kChoiceFailed,
                    {u16(spool::SpoolerConfigPath(config_folder).string())});

    // A language of 0 falls back to the locale, and an empty data root to the state root's "data"
    // folder.
    const std::uint16_t lang = setup.lang_id ? setup.lang_id : LanguageOfUserLocale();
    const auto data_root = setup.data_root.empty() ? paths::Root() / "data" : setup.data_root;
    const auto source = setup.data_source.empty() ? InstalledDataDir() : setup.data_source;
    std::string why;
    if (!RegisterModel(data_root, u16(driver), u16(setup.model), lang, source, &why))
        return fail(SetupOutcome::kRegistryFailed, str::kDataFailed, {u16(data_root.string())});
    // The spooler choice is made last, only after the queue, port and registry steps have
    // succeeded.
    if (const spool::Status chosen = spool::SelectCupsSpooler(setup.server); !chosen)
        return fail(SetupOutcome::kRegistryFailed, str::kChoiceFailed,
                    {u16(spool::CupsSpoolerChoicePath().string())});
    // These four arguments fill the kDone message: queue, address, port and the path of the
    // spooler choice.
    return SetupResult{SetupOutcome::kDone,
                       str::kDone,
                       {u16(queue), u16(setup.address), u16(std::to_string(setup.port)),
                        u16(spool::CupsSpoolerChoicePath().string())}};
}

}  // namespace ov::setup
