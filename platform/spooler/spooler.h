#pragma once
// The print spooler: printer queues, their ports, change notifications and raw
// print jobs, with the calls of the Windows spooler API that the system uses.
//
// Calls return values instead of filling caller buffers: where a Windows
// caller asks for the size and then reads the data, it makes one call that
// either gives the data or fails. Failures carry the error code that
// GetLastError() would have given (ERROR_INVALID_PRINTER_NAME, ERROR_ACCESS_
// DENIED, ...). Handles are plain values; a handle that was never opened, or
// was closed, makes every call fail with ERROR_INVALID_HANDLE.
//
// Implementations:
//   FileSpooler (file_spooler.h)     queues and ports described in a text file
//                                    under ov::paths::SpoolerDir(); raw jobs go
//                                    straight to the port.
//   MemorySpooler (memory_spooler.h) everything in memory, for tests.
// DefaultSpooler() is the one the process uses unless a test sets another.
//
// Every call is safe from any thread. Waits go through ov::SystemClock().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/result.h"

namespace ov::spool {

using sys::Fail;
using sys::Result;
using sys::Status;

// Errors (GetLastError values) besides the common ones of platform/sys/result.h.
inline constexpr std::uint32_t kErrorInvalidHandle = sys::kErrorInvalidHandle;
inline constexpr std::uint32_t kErrorAccessDenied = sys::kErrorAccessDenied;
inline constexpr std::uint32_t kErrorInvalidParameter = sys::kErrorInvalidParameter;
inline constexpr std::uint32_t kErrorNotSupported = sys::kErrorNotSupported;
inline constexpr std::uint32_t kErrorInsufficientBuffer = sys::kErrorInsufficientBuffer;
inline constexpr std::uint32_t kErrorInvalidLevel = 124;          // ERROR_INVALID_LEVEL
inline constexpr std::uint32_t kErrorInvalidFlags = 1004;         // ERROR_INVALID_FLAGS
inline constexpr std::uint32_t kErrorUnknownPort = 1796;          // ERROR_UNKNOWN_PORT
inline constexpr std::uint32_t kErrorInvalidPrinterName = 1801;   // ERROR_INVALID_PRINTER_NAME
inline constexpr std::uint32_t kErrorInvalidDatatype = 1804;      // ERROR_INVALID_DATATYPE
inline constexpr std::uint32_t kErrorPrinterDeleted = 1905;       // ERROR_PRINTER_DELETED
inline constexpr std::uint32_t kErrorInvalidPrinterState = 1906;  // ERROR_INVALID_PRINTER_STATE
inline constexpr std::uint32_t kErrorSpoolFileNotFound = 3002;    // ERROR_SPOOL_FILE_NOT_FOUND

// EnumPrintersW flags.
inline constexpr std::uint32_t kPrinterEnumDefault = 0x01;
inline constexpr std::uint32_t kPrinterEnumLocal = 0x02;
inline constexpr std::uint32_t kPrinterEnumConnections = 0x04;
inline constexpr std::uint32_t kPrinterEnumName = 0x08;

// OpenPrinterW access rights. 0 asks for nothing beyond use.
inline constexpr std::uint32_t kPrinterAccessAdminister = 0x04;
inline constexpr std::uint32_t kPrinterAccessUse = 0x08;
inline constexpr std::uint32_t kPrinterAllAccess = 0x000F000C;

// PRINTER_INFO_2 attributes.
inline constexpr std::uint32_t kPrinterAttributeQueued = 0x001;
inline constexpr std::uint32_t kPrinterAttributeDirect = 0x002;
inline constexpr std::uint32_t kPrinterAttributeDefault = 0x004;
inline constexpr std::uint32_t kPrinterAttributeShared = 0x008;
inline constexpr std::uint32_t kPrinterAttributeNetwork = 0x010;
inline constexpr std::uint32_t kPrinterAttributeHidden = 0x020;
inline constexpr std::uint32_t kPrinterAttributeLocal = 0x040;
inline constexpr std::uint32_t kPrinterAttributeWorkOffline = 0x400;
inline constexpr std::uint32_t kPrinterAttributeEnableBidi = 0x800;

// PRINTER_INFO_2 status bits.
inline constexpr std::uint32_t kPrinterStatusPaused = 0x001;
inline constexpr std::uint32_t kPrinterStatusError = 0x002;
inline constexpr std::uint32_t kPrinterStatusPendingDeletion = 0x004;
inline constexpr std::uint32_t kPrinterStatusOffline = 0x080;

// JOB_INFO_1 status bits.
inline constexpr std::uint32_t kJobStatusPaused = 0x001;
inline constexpr std::uint32_t kJobStatusError = 0x002;
inline constexpr std::uint32_t kJobStatusDeleting = 0x004;
inline constexpr std::uint32_t kJobStatusSpooling = 0x008;
inline constexpr std::uint32_t kJobStatusPrinting = 0x010;
inline constexpr std::uint32_t kJobStatusOffline = 0x020;
inline constexpr std::uint32_t kJobStatusPrinted = 0x080;

// PORT_INFO_2 port types.
inline constexpr std::uint32_t kPortTypeWrite = 0x1;
inline constexpr std::uint32_t kPortTypeRead = 0x2;
inline constexpr std::uint32_t kPortTypeRedirected = 0x4;
inline constexpr std::uint32_t kPortTypeNetAttached = 0x8;

// Printer change notification filter and result bits.
inline constexpr std::uint32_t kPrinterChangeSetPrinter = 0x00000002;
inline constexpr std::uint32_t kPrinterChangeDeletePrinter = 0x00000004;

// The monitor name of ports of the standard TCP/IP port monitor.
inline constexpr std::u16string_view kTcpMonitorName = u"TCPMON.DLL";
// The object name prefix that opens a port for XcvDataW: ",XcvPort <port name>".
inline constexpr std::u16string_view kXcvPortPrefix = u",XcvPort ";

// PRINTER_INFO_2, the fields this system reads or writes back.
struct PrinterInfo2 {
    std::u16string server_name;  // empty: this machine
    std::u16string printer_name;
    std::u16string share_name;
    std::u16string port_name;
    std::u16string driver_name;
    std::u16string comment;
    std::u16string location;
    std::uint32_t attributes = 0;
    std::uint32_t priority = 1;
    std::uint32_t status = 0;
    std::uint32_t jobs = 0;  // cJobs: jobs in the queue now

    friend bool operator==(const PrinterInfo2&, const PrinterInfo2&) = default;
};

// DRIVER_INFO_1.
struct DriverInfo1 {
    std::u16string name;
};

// PORT_INFO_2.
struct PortInfo2 {
    std::u16string port_name;
    std::u16string monitor_name;
    std::u16string description;
    std::uint32_t port_type = kPortTypeWrite;

    friend bool operator==(const PortInfo2&, const PortInfo2&) = default;
};

// JOB_INFO_1.
struct JobInfo1 {
    std::uint32_t job_id = 0;
    std::u16string printer_name;
    std::u16string machine_name;
    std::u16string user_name;
    std::u16string document;
    std::u16string datatype;
    std::u16string status_text;
    std::uint32_t status = 0;
    std::uint32_t priority = 1;
    std::uint32_t position = 0;
    std::uint32_t total_pages = 0;
    std::uint32_t pages_printed = 0;
    std::uint64_t submitted_unix_ms = 0;  // when the job was started (UTC)
};

// DOC_INFO_1A: 8-bit texts as StartDocPrinterA takes them. Only raw jobs
// exist here: the data type is empty or "RAW"; an output file is not offered.
struct DocInfo1 {
    std::string document_name;
    std::string datatype;
};

// A printer or port object opened with OpenPrinterW (HANDLE).
struct PrinterHandle {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(PrinterHandle, PrinterHandle) = default;
};

// A printer change notification (the handle FindFirstPrinterChangeNotification gives).
struct ChangeHandle {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ChangeHandle, ChangeHandle) = default;
};

// Outcome of waiting on a change notification (WaitForSingleObject).
enum class WaitResult {
    kSignalled,  // WAIT_OBJECT_0: a change is pending; FindNext tells which
    kTimeout,    // WAIT_TIMEOUT
    kFailed,     // WAIT_FAILED: the handle is invalid or was closed meanwhile
};

class Spooler {
  public:
    virtual ~Spooler() = default;

    // EnumPrintersW level 2 on this machine: the local queues when `flags`
    // holds kPrinterEnumLocal or kPrinterEnumName (no remote connections
    // exist). An empty list is a success.
    virtual Result<std::vector<PrinterInfo2>> EnumPrintersW(std::uint32_t flags) = 0;

    // OpenPrinterW. `name` is a queue name (compared ignoring case) or
    // ",XcvPort <port name>". `access` 0 means use only; kPrinterAllAccess
    // (or kPrinterAccessAdminister) is needed for SetPrinterW and fails with
    // ERROR_ACCESS_DENIED when this user may not change the queue. Unknown
    // names fail with ERROR_INVALID_PRINTER_NAME.
    virtual Result<PrinterHandle> OpenPrinterW(std::u16string_view name,
                                               std::uint32_t access = 0) = 0;
    // ClosePrinter. A job still open on the handle is abandoned: whatever was
    // written of it is not delivered as a complete job.
    virtual Status ClosePrinter(PrinterHandle printer) = 0;

    // GetPrinterW level 2. ERROR_PRINTER_DELETED when the queue has gone.
    virtual Result<PrinterInfo2> GetPrinterW(PrinterHandle printer) = 0;
    // SetPrinterW level 2, command 0: writes attributes, port, driver, share
    // name, comment, location and priority as given; the status and job count
    // are the spooler's and are ignored. The printer name must stay the same
    // (ignoring case); renaming fails with ERROR_NOT_SUPPORTED. A port that
    // does not exist fails with ERROR_UNKNOWN_PORT, texts with control
    // characters with ERROR_INVALID_PARAMETER.
    virtual Status SetPrinterW(PrinterHandle printer, const PrinterInfo2& info) = 0;

    // GetPrinterDriverW level 1.
    virtual Result<DriverInfo1> GetPrinterDriverW(PrinterHandle printer) = 0;

    // EnumPortsW level 2 on this machine. Ports of the standard TCP/IP port
    // monitor report kTcpMonitorName as their monitor.
    virtual Result<std::vector<PortInfo2>> EnumPortsW() = 0;

    // XcvDataW on a handle opened as ",XcvPort <name>". "IPAddress" gives the
    // host name or address a TCP/IP port sends to, "PortNumber" its raw port
    // in decimal. Other ports fail with ERROR_NOT_SUPPORTED, other data names
    // with ERROR_INVALID_PARAMETER.
    virtual Result<std::u16string> XcvDataW(PrinterHandle xcv, std::u16string_view data_name) = 0;

    // EnumJobsW level 1: the jobs of the queue from position `first_job`
    // (0-based), at most `count` of them.
    virtual Result<std::vector<JobInfo1>> EnumJobsW(PrinterHandle printer,
                                                    std::uint32_t first_job = 0,
                                                    std::uint32_t count = 0xFFFFFFFFu) = 0;

    // FindFirstPrinterChangeNotification on a queue handle; `filter` must hold
    // kPrinterChangeSetPrinter and/or kPrinterChangeDeletePrinter (other bits
    // are ignored; none of these two: ERROR_INVALID_PARAMETER).
    virtual Result<ChangeHandle> FindFirstPrinterChangeNotification(PrinterHandle printer,
                                                                    std::uint32_t filter) = 0;
    // Waits up to `ms` of system time (kInfinite allowed) until a change is
    // pending. Closing the notification from another thread ends the wait
    // with kFailed.
    virtual WaitResult WaitForPrinterChange(ChangeHandle change, std::uint32_t ms) = 0;
    // FindNextPrinterChangeNotification: the changes pending (bits of the
    // filter; 0 if none) and clears them, so the next wait blocks until a new change.
    virtual Result<std::uint32_t> FindNextPrinterChangeNotification(ChangeHandle change) = 0;
    // FindClosePrinterChangeNotification.
    virtual Status FindClosePrinterChangeNotification(ChangeHandle change) = 0;

    // StartDocPrinterA level 1: starts a raw job on the queue; gives the job
    // id. The job shows in EnumJobsW until it has been delivered or abandoned.
    // A second StartDocPrinterA before EndDocPrinter fails with
    // ERROR_INVALID_PRINTER_STATE; a data type other than "RAW" with
    // ERROR_INVALID_DATATYPE.
    virtual Result<std::uint32_t> StartDocPrinterA(PrinterHandle printer, const DocInfo1& doc) = 0;
    // WritePrinter: gives the number of bytes taken, which is all of them on
    // success. A failed write leaves the job failed: EndDocPrinter then reports it.
    virtual Result<std::uint32_t> WritePrinter(PrinterHandle printer, const void* data,
                                               std::uint32_t size) = 0;
    // EndDocPrinter: completes the job; fails when it could not be delivered.
    virtual Status EndDocPrinter(PrinterHandle printer) = 0;
};

// Closes a printer handle when it goes out of scope.
class ScopedPrinter {
  public:
    ScopedPrinter(Spooler& spooler, PrinterHandle handle) : spooler_(&spooler), handle_(handle) {}
    ~ScopedPrinter() { reset(); }
    ScopedPrinter(const ScopedPrinter&) = delete;
    ScopedPrinter& operator=(const ScopedPrinter&) = delete;

    PrinterHandle get() const { return handle_; }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    void reset() {
        if (handle_) spooler_->ClosePrinter(handle_);
        handle_ = {};
    }

  private:
    Spooler* spooler_;
    PrinterHandle handle_;
};

// Closes a change notification when it goes out of scope.
class ScopedChangeNotification {
  public:
    ScopedChangeNotification(Spooler& spooler, ChangeHandle handle)
        : spooler_(&spooler), handle_(handle) {}
    ~ScopedChangeNotification() { reset(); }
    ScopedChangeNotification(const ScopedChangeNotification&) = delete;
    ScopedChangeNotification& operator=(const ScopedChangeNotification&) = delete;

    ChangeHandle get() const { return handle_; }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    void reset() {
        if (handle_) spooler_->FindClosePrinterChangeNotification(handle_);
        handle_ = {};
    }

  private:
    Spooler* spooler_;
    ChangeHandle handle_;
};

// The process-wide spooler: a FileSpooler on ov::paths::SpoolerDir() unless replaced.
Spooler& DefaultSpooler();
// Replaces it (tests); nullptr goes back to the FileSpooler.
void SetDefaultSpooler(std::shared_ptr<Spooler> spooler);

}  // namespace ov::spool
