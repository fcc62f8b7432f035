#pragma once
// Which printers the service watches and how it reaches them.
//
// A queue is watched when the registry holds the key
// HKLM "SOFTWARE\Orvo\Vigilor\Printers\<driver name>" for its driver. Its port
// says where the printer is: a TCP/IP port gives the host (resolved here) and
// the raw port, with its IPP address when the port names one (ipp_uri); any
// other port gives a path that must be a local socket.
//
// Reading the spooler, the registry and resolving host names may block, so it
// runs on a thread of its own that hands each finished look to the loop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "outside/vigilor-service/core/record.h"
#include "outside/vigilor-service/core/stream.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

namespace ov::vigilor {

inline constexpr std::u16string_view kPrintersKey = u"SOFTWARE\\Orvo\\Vigilor\\Printers";

struct WatchedQueue {
    QueueState state;
    std::u16string driver;
    Target target;
};

struct Snapshot {
    std::uint64_t id = 0;  // order in which the looks began; 0 for a look of its own
    bool ok = false;       // false: the spooler could not be read; keep what is known
    std::vector<WatchedQueue> queues;
};

// One look at the spooler and the registry.
Snapshot TakeSnapshot(spool::Spooler& spooler, reg::Registry& registry,
                      const std::filesystem::path& spooler_folder);

// The spooler's view of one queue (for a refresh): its state and jobs.
// `exists` is false when the queue is gone.
QueueState ReadQueue(spool::Spooler& spooler, std::u16string_view name);

// Takes a snapshot every `interval_ms` of system time, and at once when asked.
class Discovery {
  public:
    using Deliver = std::function<void(Snapshot)>;
    Discovery(std::uint32_t interval_ms, Deliver deliver);
    ~Discovery();
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    void RequestNow();
    // The id of the latest look that has begun. A look with a higher id began
    // after this call.
    std::uint64_t LastStarted() const { return started_.load(); }

  private:
    void Run();

    std::uint32_t interval_ms_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool asked_ = false;
    std::atomic<std::uint64_t> started_{0};
    std::thread thread_;
};

}  // namespace ov::vigilor
