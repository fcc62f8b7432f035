/*
 * Turns the simulator's line-based configuration text into a SimConfig. Section headers switch
 * between the global section and a new printer that starts from DefaultPrinterConfig, and each
 * "key = value" inside a printer section goes to ApplyPrinterKey. The device_omit words gathered
 * in a section are removed from that printer's device list only when the section ends, so they
 * also remove device keys set later in the same section. Once parsing finishes, checks across
 * printers reject reused ports and sockets. LoadConfig reads a file and resolves relative paths
 * against its directory, and ResolveDefaultPaths fills in the paths still left empty.
 */
#include "outside/printersim/core/config.h"

#include <sys/un.h>
#include <fstream>
#include <set>
#include <sstream>

#include "outside/printersim/core/conditions.h"
#include "outside/printersim/core/text_util.h"
#include "platform/paths/paths.h"

namespace ov::printersim {

namespace {

// ParseFault (case-insensitive) and FaultName both search this table, so a pair added here becomes
// both parseable and printable.
constexpr std::pair<Fault, std::string_view> kFaults[] = {
    {Fault::None, "none"}, {Fault::Silent, "silent"},   {Fault::Slow, "slow"},
    {Fault::Cut, "cut"},   {Fault::Garbage, "garbage"}, {Fault::Unknown, "unknown"},
};

// Any other text yields nullopt so that the caller can report it; the words match in any case.
std::optional<bool> ParseBool(std::string_view v) {
    if (EqualsNoCase(v, "on") || EqualsNoCase(v, "yes") || EqualsNoCase(v, "true") || v == "1")
        return true;
    if (EqualsNoCase(v, "off") || EqualsNoCase(v, "no") || EqualsNoCase(v, "false") || v == "0")
        return false;
    return std::nullopt;
}

// With base "/etc/sim", "out" becomes "/etc/sim/out", while "/var/out" passes unchanged.
std::filesystem::path MakePath(std::string_view v, const std::filesystem::path& base) {
    std::filesystem::path p{std::string(v)};
    return p.is_relative() ? base / p : p;
}

// Applies one "key = value" of a printer section; returns an error text.
std::string ApplyPrinterKey(PrinterConfig& p, std::string_view key, std::string_view value,
                            const std::filesystem::path& base, std::vector<std::string>& omitted) {
    // Leaves `out` untouched when parsing fails and returns the error text; an empty text means
    // success.
    auto number = [&](std::uint32_t& out) -> std::string {
        auto n = ParseNumber(value);
        if (!n) return "not a number: " + std::string(value);
        out = *n;
        return {};
    };
    if (key == "tcp_port") {
        auto n = ParseNumber(value);
        // Port 0 is accepted, and the duplicate check in ParseConfig skips it.
        if (!n || *n > 65535) return "bad port: " + std::string(value);
        p.tcp_port = static_cast<int>(*n);
    } else if (key == "unix_socket") {
        // An empty value clears the socket. The length check uses >= so that sun_path keeps room
        // for a terminating zero byte.
        p.unix_socket = value.empty() ? std::string() : MakePath(value, base).string();
        if (p.unix_socket.size() >= sizeof(sockaddr_un{}.sun_path))
            return "socket path too long: " + p.unix_socket;
    } else if (key == "state_file") {
        p.state_file = MakePath(value, base);
    } else if (key == "output_dir") {
        p.output_dir = MakePath(value, base);
    } else if (key == "scenario") {
        p.scenario = value.empty() ? std::filesystem::path() : MakePath(value, base);
    } else if (key == "panel_key") {
        auto k = ParsePanelKey(value);
        if (!k) return "panel_key needs 8 hexadecimal digits";
        p.panel_key = *k;
    } else if (key == "panel_password") {
        // An empty value clears the password; ParseConfig then rejects panel_lock on without one.
        if (!value.empty() && !IsValidPanelPassword(value)) return "panel_password needs 4 digits";
        p.panel_password = std::string(value);
    } else if (key == "panel_lock") {
        auto b = ParseBool(value);
        if (!b) return "panel_lock is on or off";
        p.panel_lock = *b;
    } else if (key == "panel_auth") {
        if (value == "connection")
            p.panel_auth = PanelAuth::Connection;
        else if (value == "printer")
            p.panel_auth = PanelAuth::Printer;
        else
            return "panel_auth is connection or printer";
    } else if (key == "reboot_offline_ms") {
        return number(p.reboot_offline_ms);
    } else if (key == "warmup_ms") {
        return number(p.warmup_ms);
    } else if (key == "print_ms") {
        return number(p.print_ms);
    } else if (key == "maintenance_ms") {
        return number(p.maintenance_ms);
    } else if (key == "iot_step_ms") {
        return number(p.iot_step_ms);
    } else if (key == "iot_steps") {
        auto e = number(p.iot_steps);
        // The range is only checked when the number parsed. An out-of-range value is already
        // stored, but the error makes ParseConfig return no config.
        if (e.empty() && (p.iot_steps < 1 || p.iot_steps > 100)) return "iot_steps is 1 to 100";
        return e;
    } else if (key == "slow_byte_ms") {
        return number(p.slow_byte_ms);
    } else if (key == "max_job_bytes") {
        // Parses into a local so the field is only assigned on success.
        std::uint32_t n = 0;
        if (auto e = number(n); !e.empty()) return e;
        p.max_job_bytes = n;
    } else if (key == "status_query") {
        // Only lowercase "on" and "off" are accepted here, unlike panel_lock, which goes through
        // ParseBool.
        if (value == "on")
            p.status_query = true;
        else if (value == "off")
            p.status_query = false;
        else
            return "status_query is on or off";
    } else if (key == "fault") {
        auto f = ParseFault(value);
        if (!f) return "unknown fault: " + std::string(value);
        p.fault = *f;
    } else if (key == "options") {
        // Replaces the whole list. Each word is upper-cased before it is checked and stored, so
        // "duplex" is kept as "DUPLEX".
        p.options.clear();
        for (auto w : SplitWords(value)) {
            if (!IsDeviceKey(UpperAscii(w))) return "bad option word: " + std::string(w);
            p.options.push_back(UpperAscii(w));
        }
    } else if (key == "model") {
        if (!IsReplyText(value)) return "bad model text";
        p.model = std::string(value);
    } else if (key == "temperature") {
        if (!IsReplyText(value)) return "bad temperature text";
        p.temperature = std::string(value);
    } else if (key == "humidity") {
        if (!IsReplyText(value)) return "bad humidity text";
        p.humidity = std::string(value);
    } else if (key == "toner") {
        auto w = SplitWords(value);
        // Takes exactly four words in Cartridge order, each 0-255. A bad word returns after the
        // earlier levels have already been written.
        if (w.size() != 4) return "toner needs four levels: yellow magenta cyan black";
        for (int i = 0; i < 4; ++i) {
            auto n = ParseNumber(w[i]);
            if (!n || *n > 255) return "bad toner level: " + std::string(w[i]);
            p.toner[i] = static_cast<std::uint8_t>(*n);
        }
    } else if (StartsWithNoCase(key, "paper_size.")) {
        // substr(11) drops the 11 characters of "paper_size.". The prefix matches in any case, so
        // "PAPER_SIZE.Tray2" works too; "auto" clears the size that was set by hand.
        const auto tray = TrayIndex(key.substr(11));
        if (!tray) return "paper_size.TRAY is tray1, tray2 or ssf";
        if (EqualsNoCase(value, "auto")) {
            p.paper_size[*tray].reset();
        } else if (auto code = ParsePaperSize(value)) {
            p.paper_size[*tray] = *code;
        } else {
            return "bad paper size: " + std::string(value);
        }
    } else if (key == "device_omit") {
        // Appends, so several device_omit lines add up; finish_printer applies them when the
        // section ends.
        for (auto w : SplitWords(value))
            omitted.push_back(UpperAscii(w));
    } else if (StartsWithNoCase(key, "device.")) {
        // substr(7) drops "device.". An existing key is replaced where it stands; a new one is
        // appended at the end.
        const std::string k = UpperAscii(key.substr(7));
        if (!IsDeviceKey(k)) return "bad device key: " + k;
        if (!IsReplyText(value)) return "bad device value for " + k;
        bool found = false;
        for (auto& [dk, dv] : p.device)
            if (dk == k) {
                dv = std::string(value);
                found = true;
            }
        if (!found) p.device.emplace_back(k, std::string(value));
    } else {
        return "unknown key: " + std::string(key);
    }
    return {};
}

}  // namespace

std::optional<Fault> ParseFault(std::string_view name) {
    for (const auto& [f, n] : kFaults)
        if (EqualsNoCase(n, name)) return f;
    return std::nullopt;
}

// A value missing from kFaults is reported as "none".
std::string_view FaultName(Fault fault) {
    for (const auto& [f, n] : kFaults)
        if (f == fault) return n;
    return "none";
}

// The indices follow the order of Conditions::trays: Tray 1, Tray 2, SSF.
std::optional<int> TrayIndex(std::string_view name) {
    if (EqualsNoCase(name, "tray1")) return 0;
    if (EqualsNoCase(name, "tray2")) return 1;
    if (EqualsNoCase(name, "ssf")) return 2;
    return std::nullopt;
}

bool IsValidPrinterName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    // "." and ".." are refused because ResolveDefaultPaths uses the name as a directory component.
    return name != "." && name != "..";
}

// Every [printer NAME] section starts from these values; its keys override them, and device_omit
// can drop device entries.
PrinterConfig DefaultPrinterConfig(std::string name) {
    PrinterConfig p;
    p.name = std::move(name);
    p.model = "Simulated Color Laser";
    p.device = {
        {"SERVICETAG", "SIM7K42"}, {"EXPCODE", "15387204611"}, {"SERIALNUM", "SN0000001"},
        {"PRINTERTYPE", "COLOR"},  {"ASSETNUM", "A-0001"},     {"TOTALMEMORY", "512"},
        {"PROCESSER", "800"},      {"FWVER", "201403101200"},  {"NICVER", "1.20"},
        {"MCUVER", "2.31"},        {"COLORSPEED", "25"},       {"MONOSPEED", "25"},
        {"AUTOPOWEROFF", "ON"},    {"RAMDISKDEF", "300"},
    };
    p.options = {"DUPLEX", "TRAY2", "MPC"};
    return p;
}

ConfigResult ParseConfig(std::string_view text, const std::filesystem::path& base_dir) {
    SimConfig sim;
    PrinterConfig* current = nullptr;
    std::vector<std::string> omitted;
    std::set<std::string> names;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        return ConfigResult{std::nullopt, "line " + std::to_string(line_no) + ": " + what};
    };
    auto finish_printer = [&]() {
        if (!current) return;
        for (const auto& k : omitted)
            std::erase_if(current->device, [&](const auto& kv) { return kv.first == k; });
        omitted.clear();
    };

    std::size_t pos = 0;
    // Looping while pos <= size also processes a last line that has no newline. After that line
    // pos becomes size + 1 and the loop ends. Text ending in '\n' yields one last empty line,
    // which is skipped.
    while (pos <= text.size()) {
        const auto end = text.find('\n', pos);
        const auto raw = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++line_no;
        const auto line = Trim(raw);
        // Comments must fill the whole line; a '#' after a value stays part of the value.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail("section header without ]");
            // The header's contents are split into words, so "[printer  lab1 ]" is accepted.
            const auto words = SplitWords(line.substr(1, line.size() - 2));
            // Must run before push_back, because push_back may move the vector's elements and
            // invalidate `current`.
            finish_printer();
            if (words.size() == 1 && words[0] == "global") {
                current = nullptr;
                continue;
            }
            if (words.size() != 2 || words[0] != "printer")
                return fail("expected [global] or [printer NAME]");
            const std::string name(words[1]);
            if (!IsValidPrinterName(name)) return fail("bad printer name: " + name);
            // insert reports false for a name already seen, which catches duplicate sections.
            if (!names.insert(name).second) return fail("printer named twice: " + name);
            sim.printers.push_back(DefaultPrinterConfig(name));
            current = &sim.printers.back();
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return fail("expected key = value");
        const auto key = Trim(line.substr(0, eq));
        const auto value = Trim(line.substr(eq + 1));
        // Before any header or after [global], control_dir is the only key accepted.
        if (!current) {
            if (key == "control_dir")
                sim.control_dir = MakePath(value, base_dir);
            else
                return fail("unknown global key: " + std::string(key));
            continue;
        }
        if (auto e = ApplyPrinterKey(*current, key, value, base_dir, omitted); !e.empty())
            return fail(e);
    }
    // Applies device_omit to the last section, which no later header closes.
    finish_printer();

    std::set<int> ports;
    std::set<std::string> sockets;
    // Ports and sockets are compared across all printers. Socket paths are compared as the strings
    // stored after MakePath.
    for (const auto& p : sim.printers) {
        if (p.panel_lock && p.panel_password.empty())
            return {std::nullopt, "printer " + p.name + ": panel_lock needs a panel_password"};
        if (p.tcp_port != 0 && !ports.insert(p.tcp_port).second)
            return {std::nullopt, "printer " + p.name + ": tcp_port used twice"};
        if (!p.unix_socket.empty() && !sockets.insert(p.unix_socket).second)
            return {std::nullopt, "printer " + p.name + ": unix_socket used twice"};
    }
    // Checked after the other checks, so a text without printers reports this error.
    if (sim.printers.empty()) return {std::nullopt, "no [printer NAME] section"};
    return {std::move(sim), {}};
}

ConfigResult LoadConfig(const std::filesystem::path& file) {
    // Reads in binary so the bytes reach ParseConfig unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    auto base = file.parent_path();
    // A bare file name has no parent path; "." stands for the current directory, and absolute()
    // fixes relative paths at load time.
    if (base.empty()) base = ".";
    auto result = ParseConfig(text.str(), std::filesystem::absolute(base));
    if (!result.config) result.error = file.string() + ": " + result.error;
    return result;
}

// Only fills paths that are still empty: the control directory under the runtime directory, and
// each printer's state file and output directory under Root()/printersim/NAME.
void ResolveDefaultPaths(SimConfig& config) {
    if (config.control_dir.empty()) config.control_dir = paths::RuntimeDir() / "printersim";
    for (auto& p : config.printers) {
        const auto dir = paths::Root() / "printersim" / p.name;
        if (p.state_file.empty()) p.state_file = dir / "state";
        if (p.output_dir.empty()) p.output_dir = dir / "output";
    }
}

}  // namespace ov::printersim
