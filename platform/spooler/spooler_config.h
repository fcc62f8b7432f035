#pragma once
// The spooler configuration file of FileSpooler: the printer queues and ports
// of a machine without the Windows spooler, in a text file that people edit.
//
// File: <spooler folder>/printers.conf (UTF-8). Example:
//
//     # Lines starting with '#' or ';' are comments; blank lines are ignored.
//     # A printer on the network, spoken to with the raw protocol: its host
//     # name or address and its raw port (default 9100).
//     [port IP_192.0.2.10]
//     type = tcp
//     host = 192.0.2.10
//     port = 9100
//     # Optional: where the printer answers IPP, for its status when it does
//     # not answer the status query of this family.
//     ipp_uri = ipp://192.0.2.10:631/ipp/print
//
//     # Any other port: jobs go to an AF_UNIX socket, a device, a file (each
//     # job replaces it) or a folder (one file per job). Without a path, jobs
//     # are files in <spooler folder>/jobs/<port name>/. The monitor name is
//     # what the port list shows (default "Local Port").
//     [port USB001]
//     type = local
//     path = /run/user/1000/printer.sock
//     monitor = USB Monitor
//
//     [queue Office Printer]
//     driver = Orvo 7730cx Color Printer PCL6
//     port = IP_192.0.2.10
//     attributes = 0x00000A40
//     status = 0
//     comment =
//     location =
//     share =
//     priority = 1
//
// Queue keys: driver, port, attributes (PRINTER_ATTRIBUTE_* bits, decimal or
// 0x hex), status (PRINTER_STATUS_* bits), comment, location, share, priority.
//
// A section starts with "[queue NAME]" or "[port NAME]"; the lines after it
// are "key = value" with blanks around the key and the value trimmed; '#' and ';'
// start a comment only at the start of a line (values may hold them). Queue
// names are compared ignoring case, and so are port names. When a name or key
// appears twice, the first one counts. Unknown keys and sections are kept.
//
// Programs change the file by rewriting only the lines whose values change,
// so comments, order and unknown keys survive. Changes are made under an
// exclusive flock on <spooler folder>/printers.lock and written atomically
// (temporary file, fsync, rename), so two processes never lose each other's
// change and a reader never sees half a file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler.h"

namespace ov::spool {

enum class PortTransport {
    kTcp,    // host + raw port
    kLocal,  // path: socket, device, file or folder
};

struct PortConfig {
    std::u16string name;
    PortTransport transport = PortTransport::kLocal;
    std::u16string host;            // kTcp
    std::uint16_t raw_port = 9100;  // kTcp
    std::string ipp_uri;            // kTcp, optional: "ipp://HOST[:PORT]/PATH"
    std::string path;               // kLocal; bytes of the file name
    std::u16string monitor;         // kLocal; empty: "Local Port"
    std::u16string description;     // empty: the monitor's usual description

    // The port as EnumPortsW reports it.
    PortInfo2 Info() const;
    friend bool operator==(const PortConfig&, const PortConfig&) = default;
};

class SpoolerConfig {
  public:
    // An empty configuration (no lines).
    SpoolerConfig() = default;
    // Reads a configuration text. Never fails: what cannot be understood is
    // kept as it stands and otherwise ignored.
    static SpoolerConfig Parse(std::string_view text);
    // A new file: the comment block that explains the format, nothing else.
    static SpoolerConfig NewFile();

    std::string Text() const;

    // Queues in file order; `jobs` is 0 and `server_name` empty.
    std::vector<PrinterInfo2> Queues() const;
    std::vector<PortConfig> Ports() const;
    std::optional<PrinterInfo2> FindQueue(std::u16string_view name) const;
    std::optional<PortConfig> FindPort(std::u16string_view name) const;

    // Writes a queue: updates the section of that name in place (only the
    // lines whose values differ), or appends a new section. Fails with
    // ERROR_INVALID_PRINTER_NAME for an unusable name and
    // ERROR_INVALID_PARAMETER for texts with control characters.
    Status SetQueue(const PrinterInfo2& queue);
    bool RemoveQueue(std::u16string_view name);
    // The same for ports (ERROR_INVALID_NAME for an unusable port name).
    Status SetPort(const PortConfig& port);
    bool RemovePort(std::u16string_view name);

  private:
    struct Section;
    std::vector<Section> Sections() const;
    std::optional<Section> FindSection(std::u16string_view kind, std::u16string_view name) const;
    // Calls `visit` with the name and the "key = value" lines of each section
    // of `kind` in file order.
    using SectionVisitor =
        std::function<void(const std::u16string& name,
                           const std::vector<std::pair<std::string, std::string_view>>& keys)>;
    void VisitSections(std::string_view kind, const SectionVisitor& visit) const;
    void WriteKeys(std::string_view kind, std::u16string_view name,
                   const std::vector<std::pair<std::string, std::string>>& values,
                   const std::vector<bool>& optional);
    bool RemoveSection(std::u16string_view kind, std::u16string_view name);

    std::vector<std::string> lines_;
};

// True for a usable queue name: not empty, at most 259 characters, no control
// characters, no ',' or '\', no blanks at either end.
bool IsValidQueueName(std::u16string_view name);
// True for a usable port name: as above, ',' and '\' allowed except ',' first.
bool IsValidPortName(std::u16string_view name);

// <folder>/printers.conf.
std::filesystem::path SpoolerConfigPath(const std::filesystem::path& folder);
// Reads the configuration of a spooler folder; a missing file is an empty
// configuration. ERROR_ACCESS_DENIED (or another read error) when it exists
// but cannot be read.
Result<SpoolerConfig> LoadSpoolerConfig(const std::filesystem::path& folder);
// Changes the configuration of a spooler folder: under the lock, reads the
// current file, lets `change` modify it and, when `change` succeeds and the
// text differs, writes it back atomically. The folder is created if needed.
Status UpdateSpoolerConfig(const std::filesystem::path& folder,
                           const std::function<Status(SpoolerConfig&)>& change);

}  // namespace ov::spool
