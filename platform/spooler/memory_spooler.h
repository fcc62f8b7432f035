#pragma once
// A spooler held in memory, for tests: queues, ports and jobs are set up by
// the test, what the code under test writes can be read back, and any call can
// be made to fail. Changes made through the test functions (UpdateQueue,
// RemoveQueue, ...) signal change notifications as changes by another process would.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spooler_core.h"

namespace ov::spool {

class MemorySpooler final : public detail::SpoolerCore {
  public:
    struct PrintedJob {
        std::uint32_t id = 0;
        std::u16string printer_name;
        std::u16string port_name;
        std::string document_name;
        std::string datatype;
        std::string data;  // the bytes, as written
    };

    MemorySpooler();
    ~MemorySpooler() override;

    // Adds a queue, or replaces the one of that name (a change).
    void AddQueue(PrinterInfo2 queue);
    // Changes a queue as another program would (no access check); false if absent.
    bool UpdateQueue(const PrinterInfo2& queue);
    bool RemoveQueue(std::u16string_view name);
    // The queue as it is now, job count included.
    std::optional<PrinterInfo2> Queue(std::u16string_view name) const;

    // Ports. A TCP/IP port (monitor kTcpMonitorName) holds `address` for XcvDataW.
    void AddTcpPort(std::u16string name, std::u16string address);
    // Any other port, shown with `monitor` in the port list.
    void AddLocalPort(std::u16string name, std::u16string monitor = u"Local Port");
    void AddPort(PortConfig port);
    bool RemovePort(std::u16string_view name);

    // Opening `queue` with administer access fails with ERROR_ACCESS_DENIED.
    void DenyAdministration(std::u16string_view queue, bool deny = true);
    // `call` fails with `error` until cleared with error 0.
    void FailCall(SpoolerCall call, std::uint32_t error);
    // Jobs for `port` fail: StartDocPrinterA with `error` (0: they succeed again).
    void FailPort(std::u16string_view port, std::uint32_t error);

    // A job of another program waiting in `queue`; gives its id.
    std::uint32_t AddJob(std::u16string_view queue, JobInfo1 job);
    bool RemoveJob(std::uint32_t id);
    // Jobs delivered to their port, in order.
    std::vector<PrintedJob> PrintedJobs() const;
    // Every queue SetPrinterW wrote, in order, as written.
    std::vector<PrinterInfo2> SetPrinterCalls() const;

  protected:
    Result<detail::Snapshot> Load() override;
    Status Store(const PrinterInfo2& queue) override;
    bool MayAdminister(const PrinterInfo2& queue) override;
    Result<std::vector<JobInfo1>> Jobs() override;
    Result<detail::BegunJob> BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                      const DocInfo1& doc) override;
    std::uint32_t InjectedFailure(SpoolerCall call) override;
    std::uint32_t PollIntervalMs() const override;
    bool ConfirmDeletion() const override { return false; }

  private:
    struct State;
    class Job;
    std::shared_ptr<State> state_;
};

}  // namespace ov::spool
