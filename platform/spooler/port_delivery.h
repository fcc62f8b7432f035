#pragma once
// Delivery of raw jobs to a port of the spooler configuration:
//   TCP/IP port: a TCP connection to host:port; the job is the byte stream,
//                the end of the job is the end of the stream.
//   local port:  the path is an AF_UNIX stream socket: the same over it;
//                a device or FIFO: written to it;
//                a folder: one file per job, "job-<id>.prn";
//                a file or nothing there yet: the file, replaced by each job;
//                no path: one file per job in <spooler folder>/jobs/<port name>/.
// A relative path is taken from the spooler folder. Job files appear complete
// or not at all (temporary file, fsync, rename).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/resolver.h"
#include "platform/spooler/spooler_config.h"

namespace ov::spool::detail {

struct DeliveryOptions {
    std::uint32_t connect_timeout_ms = 20000;  // to reach the printer
    std::uint32_t io_timeout_ms = 60000;       // longest pause the printer may take to accept data
    std::uint32_t drain_timeout_ms = 5000;     // for the printer to close after the job
};

class JobSink {
  public:
    virtual ~JobSink() = default;
    virtual Status Write(const void* data, std::size_t size) = 0;
    // The job is complete.
    virtual Status Finish() = 0;
    // The job is abandoned: a partial job file never appears; a connection is reset.
    virtual void Abort() = 0;
};

Result<std::unique_ptr<JobSink>> OpenJobSink(const PortConfig& port,
                                             const std::filesystem::path& spooler_folder,
                                             std::uint32_t job_id, net::Resolver& resolver,
                                             const DeliveryOptions& options);

// A file name made of the safe characters of `name` (others become '_').
std::string SafeFileName(std::u16string_view name);

}  // namespace ov::spool::detail
