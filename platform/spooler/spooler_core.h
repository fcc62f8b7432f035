#pragma once
// What the spooler implementations share: handles, the checks of each call,
// change notifications and the bookkeeping of open jobs. An implementation
// supplies the queues and ports (Load), stores a changed queue (Store), lists
// the jobs and opens the way to a port (BeginJob).
//
// Change notifications compare a queue with what the notification saw last.
// Implementations that learn of every change themselves call
// CheckForChanges() after it; those that share their state with other
// processes also have waits look again every PollIntervalMs().

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_config.h"

namespace ov::spool {

// Names of the calls, for failures injected by test implementations.
enum class SpoolerCall {
    kEnumPrinters,
    kOpenPrinter,
    kGetPrinter,
    kSetPrinter,
    kGetPrinterDriver,
    kEnumPorts,
    kXcvData,
    kEnumJobs,
    kFindFirstChange,
    kFindNextChange,
    kStartDoc,
    kWritePrinter,
    kEndDoc,
};

inline constexpr std::uint32_t kErrorUnknownPrinterDriver = 1797;  // ERROR_UNKNOWN_PRINTER_DRIVER
inline constexpr std::uint32_t kErrorSplNoStartDoc = 3003;         // ERROR_SPL_NO_STARTDOC

namespace detail {

// The queues and ports at one moment. Queue job counts are 0.
struct Snapshot {
    std::vector<PrinterInfo2> queues;
    std::vector<PortConfig> ports;

    const PrinterInfo2* FindQueue(std::u16string_view name) const;
    const PortConfig* FindPort(std::u16string_view name) const;
};

// A raw job on its way to the port. It must not refer to the spooler object
// that made it: it may be ended after that object is gone.
class OpenJob {
  public:
    virtual ~OpenJob() = default;
    virtual Status Write(const void* data, std::size_t size) = 0;
    // The job is complete: deliver what remains. It leaves the queue.
    virtual Status Finish() = 0;
    // The job is abandoned. It leaves the queue.
    virtual void Abort() = 0;
};

struct BegunJob {
    std::uint32_t id = 0;
    std::unique_ptr<OpenJob> job;
};

class SpoolerCore : public Spooler {
  public:
    ~SpoolerCore() override;

    Result<std::vector<PrinterInfo2>> EnumPrintersW(std::uint32_t flags) override;
    Result<PrinterHandle> OpenPrinterW(std::u16string_view name, std::uint32_t access = 0) override;
    Status ClosePrinter(PrinterHandle printer) override;
    Result<PrinterInfo2> GetPrinterW(PrinterHandle printer) override;
    Status SetPrinterW(PrinterHandle printer, const PrinterInfo2& info) override;
    Result<DriverInfo1> GetPrinterDriverW(PrinterHandle printer) override;
    Result<std::vector<PortInfo2>> EnumPortsW() override;
    Result<std::u16string> XcvDataW(PrinterHandle xcv, std::u16string_view data_name) override;
    Result<std::vector<JobInfo1>> EnumJobsW(PrinterHandle printer, std::uint32_t first_job = 0,
                                            std::uint32_t count = 0xFFFFFFFFu) override;
    Result<ChangeHandle> FindFirstPrinterChangeNotification(PrinterHandle printer,
                                                            std::uint32_t filter) override;
    WaitResult WaitForPrinterChange(ChangeHandle change, std::uint32_t ms) override;
    Result<std::uint32_t> FindNextPrinterChangeNotification(ChangeHandle change) override;
    Status FindClosePrinterChangeNotification(ChangeHandle change) override;
    Result<std::uint32_t> StartDocPrinterA(PrinterHandle printer, const DocInfo1& doc) override;
    Result<std::uint32_t> WritePrinter(PrinterHandle printer, const void* data,
                                       std::uint32_t size) override;
    Status EndDocPrinter(PrinterHandle printer) override;

    // Printer handles open now.
    int OpenPrinterHandles() const;
    // Change notifications open now, the threads waiting on them, and how
    // often changes were collected from one (FindNextPrinterChangeNotification
    // with something to report): what a test waits for to know that a watcher
    // watches, waits, or took a change.
    struct ChangeNotificationCounts {
        int open = 0;
        int waiting = 0;
        int collected = 0;
    };
    ChangeNotificationCounts ChangeNotifications() const;

  protected:
    virtual Result<Snapshot> Load() = 0;
    // Writes a queue whose name exists (ERROR_PRINTER_DELETED if it has gone).
    virtual Status Store(const PrinterInfo2& queue) = 0;
    virtual bool MayAdminister(const PrinterInfo2& queue) = 0;
    // All jobs of all queues (position not set).
    virtual Result<std::vector<JobInfo1>> Jobs() = 0;
    virtual Result<BegunJob> BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                      const DocInfo1& doc) = 0;
    // A failure to report instead of doing `call` (0: none).
    virtual std::uint32_t InjectedFailure(SpoolerCall) { return 0; }
    // How often waits look for changes made elsewhere; kInfinite: never.
    virtual std::uint32_t PollIntervalMs() const = 0;
    // True when a queue seen missing once must be seen missing again before
    // it counts as deleted (a file being rewritten by an editor).
    virtual bool ConfirmDeletion() const = 0;

    // Compares the queues of notifications with the current state and signals
    // the notifications whose queue changed or went.
    void CheckForChanges();

  private:
    struct PrinterObject;
    struct Notification;

    std::shared_ptr<PrinterObject> FindPrinter(PrinterHandle h) const;
    std::shared_ptr<Notification> FindNotification(ChangeHandle h) const;
    Result<std::uint32_t> JobCount(std::u16string_view queue);

    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<PrinterObject>> printers_;
    std::map<std::uint64_t, std::shared_ptr<Notification>> notifications_;
    std::atomic<int> changes_collected_{0};
};

}  // namespace detail
}  // namespace ov::spool
