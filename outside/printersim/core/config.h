#pragma once
// The configuration of a simulator process: which printers it serves, on which
// ports, with which identity, options, timings and faults. The file format is
// described in outside/printersim/README.md.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outside/printersim/core/password.h"

namespace ov::printersim {

// How a printer misbehaves on its PJL ports.
enum class Fault {
    None,
    Silent,   // reads everything, never answers
    Slow,     // answers one byte at a time
    Cut,      // sends half of a reply, then closes the connection
    Garbage,  // sends bytes that follow no grammar instead of a reply
    Unknown,  // answers "?" to every query
};
std::optional<Fault> ParseFault(std::string_view name);
std::string_view FaultName(Fault fault);

// Where a correct panel password counts: on the connection that sent it, or
// on every connection to the printer until the lock changes or it restarts.
enum class PanelAuth { Connection, Printer };

struct PrinterConfig {
    std::string name;
    int tcp_port = 0;                  // 0: the system picks a free port
    std::string unix_socket;           // empty: none
    std::filesystem::path state_file;  // empty: <root>/printersim/<name>/state
    std::filesystem::path output_dir;  // empty: <root>/printersim/<name>/output
    std::filesystem::path scenario;    // empty: none

    PanelKey panel_key = kDefaultPanelKey;
    std::string panel_password;  // four digits, or empty
    bool panel_lock = false;
    PanelAuth panel_auth = PanelAuth::Connection;

    // Timings in milliseconds of system time.
    std::uint32_t reboot_offline_ms = 3000;
    std::uint32_t warmup_ms = 10000;
    std::uint32_t print_ms = 2000;
    std::uint32_t maintenance_ms = 5000;
    std::uint32_t iot_step_ms = 1000;
    std::uint32_t iot_steps = 3;
    std::uint32_t slow_byte_ms = 50;

    Fault fault = Fault::None;
    // false: the printer does not know this family's status query (it answers
    // "?" as another make would) and gives its state by PJL INFO STATUS only.
    bool status_query = true;
    std::size_t max_job_bytes = 16u << 20;

    // INFO IWADEVICE keys and values in reply order; INFO IWAOPTIONS words.
    std::vector<std::pair<std::string, std::string>> device;
    std::vector<std::string> options;
    std::string model;
    std::string temperature = "25";
    std::string humidity = "40";
    std::array<std::uint8_t, 4> toner = {100, 100, 100, 100};  // yellow, magenta, cyan, black
    // Paper size codes of the paper loaded in Tray 1, Tray 2 and the
    // single-sheet feeder; none: the tray's setting (the feeder: A4).
    std::array<std::optional<std::uint16_t>, 3> paper_size{};
};

// Index into PrinterConfig::paper_size and the printer's trays of "tray1",
// "tray2" or "ssf".
std::optional<int> TrayIndex(std::string_view name);

struct SimConfig {
    std::filesystem::path control_dir;  // empty: <runtime dir>/printersim
    std::vector<PrinterConfig> printers;
};

// A printer with the default identity and settings.
PrinterConfig DefaultPrinterConfig(std::string name);

struct ConfigResult {
    std::optional<SimConfig> config;
    std::string error;  // "line N: ..." when config is empty
};
// Relative paths in the text are taken relative to `base_dir`.
ConfigResult ParseConfig(std::string_view text, const std::filesystem::path& base_dir);
ConfigResult LoadConfig(const std::filesystem::path& file);

// Fills the empty state, output and control paths from the state root.
void ResolveDefaultPaths(SimConfig& config);

// A printer name: 1 to 64 characters of A-Z, a-z, 0-9, ".", "_" and "-".
bool IsValidPrinterName(std::string_view name);

}  // namespace ov::printersim
