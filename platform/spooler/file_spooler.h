#pragma once
// The spooler of a machine without the Windows spooler: queues and ports come
// from the configuration file described in spooler_config.h, raw jobs go
// straight to the port (port_delivery.h), and several processes share it all
// through the spooler folder:
//
//   printers.conf   queues and ports (people edit it; programs change values)
//   printers.lock   flock taken while the configuration is changed
//   active/<id>.job one file per job being written, held under an flock by the
//                   writing process; what EnumJobsW lists. A file whose lock
//                   nobody holds is left over from a process that ended, and is
//                   removed.
//   jobid           the last job id given, changed under its flock
//   jobs/<port>/    files of jobs for local ports without a path
//
// A job is connected to its port when it starts (StartDocPrinterA fails when
// the printer cannot be reached), its bytes are sent as WritePrinter is
// called, and EndDocPrinter completes the delivery; so a job that does not
// reach the printer is reported as failed rather than lost in a queue no
// daemon will ever empty. Printer changes made by other processes are noticed
// by waits looking at the configuration file every poll interval (its
// identity, size and modification time; the file is read again only when
// they change). A queue that disappears from the file counts as deleted only
// when it is still missing at the next look, so that a file being saved by an
// editor is not mistaken for a deletion.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/resolver.h"
#include "platform/spooler/port_delivery.h"
#include "platform/spooler/spooler_core.h"

namespace ov::spool {

struct FileSpoolerOptions {
    // How often waits for printer changes look at the file (system time).
    std::uint32_t poll_ms = 250;
    detail::DeliveryOptions delivery;
};

class FileSpooler final : public detail::SpoolerCore {
  public:
    // `folder` empty: ov::paths::SpoolerDir() at each call, so the spooler
    // follows OVROOT. `resolver` null: ov::net::DefaultResolver() at each call.
    explicit FileSpooler(std::filesystem::path folder = {},
                         FileSpoolerOptions options = FileSpoolerOptions(),
                         std::shared_ptr<net::Resolver> resolver = nullptr);
    ~FileSpooler() override;

    std::filesystem::path Folder() const;

  protected:
    Result<detail::Snapshot> Load() override;
    Status Store(const PrinterInfo2& queue) override;
    bool MayAdminister(const PrinterInfo2& queue) override;
    Result<std::vector<JobInfo1>> Jobs() override;
    Result<detail::BegunJob> BeginJob(const PrinterInfo2& queue, const PortConfig& port,
                                      const DocInfo1& doc) override;
    std::uint32_t PollIntervalMs() const override { return options_.poll_ms; }
    bool ConfirmDeletion() const override { return true; }

  private:
    struct FileIdentity {
        bool exists = false;
        std::uint64_t dev = 0, ino = 0, size = 0;
        std::int64_t mtime_ns = 0, ctime_ns = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

    std::filesystem::path folder_;
    FileSpoolerOptions options_;
    std::shared_ptr<net::Resolver> resolver_;

    std::mutex cache_mutex_;
    std::filesystem::path cached_path_;
    std::optional<FileIdentity> cached_identity_;
    detail::Snapshot cached_;
};

}  // namespace ov::spool
