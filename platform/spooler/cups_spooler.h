#pragma once
// The spooler of a Linux desktop: the queues of a CUPS server, reached through
// libcups. What the Windows calls see is made from the queue attributes:
//
//   printer name   printer-name
//   driver name    printer-make-and-model (a queue made with a PPD reports its
//                  NickName there; ovsetup's PPD names the driver in both)
//   comment        printer-info
//   location       printer-location
//   port           the device URI: socket://HOST[:PORT] is a TCP/IP port
//                  "IP_HOST" (or "IP_HOST_PORT" when PORT is not 9100) with
//                  the address HOST and the monitor TCPMON.DLL; usb://... a
//                  USB port "USB001", "USB002"... in the order of the queue
//                  list; anything else a port named by the URI (its user
//                  name and password left out). A device URI that does not
//                  parse gives the queue no port: its jobs fail with
//                  ERROR_UNKNOWN_PORT, as they do in the file-backed spooler.
//   bidirectional  on for a socket:// queue unless its URI says "snmp=false"
//                  (the back channel the socket backend opens to the printer);
//                  switching it off and on rewrites that option. Other queues
//                  have no such switch: they report it off, so nobody tries.
//   status         printer-state stopped: paused; a reason ending in "-error":
//                  error; "offline-report": offline
//
// Jobs are raw documents (application/vnd.cups-raw) streamed to the server as
// WritePrinter is called; EndDocPrinter succeeds once the server has the whole
// job, as the Windows spooler does. The job list is the server's list of jobs
// not completed. Changes by others (lpadmin, the desktop's printer settings)
// are noticed by waits asking the server again every poll interval.
//
// Every request opens its own connection with bounded connect and read times,
// so a server that is down or stops answering makes the call fail (with
// RPC_S_SERVER_UNAVAILABLE or ERROR_TIMEOUT), never hang. Password prompts
// are never shown: a change the server refuses without a password fails with
// ERROR_ACCESS_DENIED.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler_core.h"

namespace ov::spool {

inline constexpr std::uint32_t kErrorServerUnavailable = 1722;  // RPC_S_SERVER_UNAVAILABLE

struct CupsSpoolerOptions {
    // "HOST", "HOST:PORT" or the path of a local socket; empty: the user's
    // CUPS server (CUPS_SERVER, client.conf, else the local one).
    std::string server;
    std::uint32_t connect_timeout_ms = 5000;
    std::uint32_t io_timeout_ms = 15000;
    // How often waits for printer changes ask the server again (system time).
    std::uint32_t poll_ms = 1000;
};

class CupsSpooler final : public detail::SpoolerCore {
  public:
    explicit CupsSpooler(CupsSpoolerOptions options = CupsSpoolerOptions());
    ~CupsSpooler() override;

    const CupsSpoolerOptions& Options() const { return options_; }

  protected:
    Result<detail::Snapshot> Load() override;
    Status Store(const PrinterInfo2& queue) override;
    bool MayAdminister(const PrinterInfo2& queue) override;
    Result<std::vector<JobInfo1>> Jobs() override;
    Result<detail::BegunJob> BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                      const DocInfo1& doc) override;
    std::uint32_t PollIntervalMs() const override { return options_.poll_ms; }
    bool ConfirmDeletion() const override { return false; }

  private:
    CupsSpoolerOptions options_;
};

// The CUPS spooler when the process should use it: OV_SPOOLER=cups (server
// from CUPS_SERVER or client.conf), or, without OV_SPOOLER, the file
// CupsSpoolerChoicePath() whose first word is "cups", optionally followed by
// the server (what ovsetup writes). Nothing: the file-backed spooler.
std::optional<CupsSpoolerOptions> CupsSpoolerSelected();
// <spooler folder>/backend.
std::filesystem::path CupsSpoolerChoicePath();
// Writes that file: this user's programs use the CUPS server `server` (empty:
// the user's default server).
Status SelectCupsSpooler(const std::string& server);

// A raw queue for a printer: CUPS-Add-Modify-Printer with `device_uri`,
// `info` as its description, the PPD text `ppd` (empty: none), accepting
// jobs and started. Replaces a queue of that name.
struct NewQueue {
    std::string name;
    std::string device_uri;
    std::string info;
    std::string location;
    std::string ppd;
};
Status AddCupsQueue(const CupsSpoolerOptions& server, const NewQueue& queue);
// CUPS-Delete-Printer.
Status DeleteCupsQueue(const CupsSpoolerOptions& server, const std::string& name);
// True for a name CUPS takes for a queue: 1 to 127 printable ASCII
// characters other than blank, '/', '\', '#', '\'' and '"'.
bool IsValidCupsQueueName(std::string_view name);

namespace cups {

// A device URI as the spooler sees it.
struct DeviceUri {
    enum class Kind { kSocket, kUsb, kOther, kInvalid };
    Kind kind = Kind::kInvalid;
    std::string host;        // kSocket
    std::uint16_t port = 0;  // kSocket
    bool snmp = true;        // kSocket: no "snmp=false" option
    std::string shown;       // the URI without user name and password
};
DeviceUri ParseDeviceUri(std::string_view uri);

// `uri` (a socket:// URI) with its back channel switched on or off; other
// URIs unchanged.
std::string WithBackChannel(std::string_view uri, bool on);

// The name of the TCP/IP port of HOST:PORT: "IP_HOST", or "IP_HOST_PORT" when
// PORT is not 9100.
std::u16string TcpPortName(std::string_view host, std::uint16_t port);

// socket://HOST:PORT for a TCP/IP port; empty when `host` is not usable.
std::string SocketUri(std::string_view host, std::uint16_t port);

// What a queue says of itself.
struct QueueAttributes {
    std::string name;
    std::string info;
    std::string location;
    std::string make_and_model;
    std::string device_uri;
    int state = 3;  // printer-state: 3 idle, 4 processing, 5 stopped
    std::vector<std::string> reasons;
    bool shared = false;
    bool is_default = false;
};

// The queues and ports of a server's queue list; the device URI of each port
// name is in `uris` (same order as snapshot ports).
struct Mapped {
    detail::Snapshot snapshot;
    std::vector<std::string> port_uris;
    std::vector<std::string> queue_uris;  // same order as snapshot queues
};
Mapped MapQueues(const std::vector<QueueAttributes>& queues);

// A job state (IPP job-state 3..9) as JOB_INFO_1 status bits.
std::uint32_t JobStatusBits(int job_state);

}  // namespace cups
}  // namespace ov::spool
