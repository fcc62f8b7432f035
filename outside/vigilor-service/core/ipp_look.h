#pragma once
// One look at a printer through IPP: Get-Printer-Attributes for the
// attributes the status record uses, with a bounded wait for the connection
// and for every read, on a thread of its own (the library's calls block).
//
// IppLook hands its result to the event loop as a posted task. Destroying it
// never waits: the thread is told that nobody wants its result, touches
// nothing of the loop any more, and ends by itself within the time-out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "outside/vigilor-service/core/event_loop.h"
#include "outside/vigilor-service/core/standard_status.h"

typedef struct _ipp_s ipp_t;

namespace ov::vigilor {

// The parts of "ipp://HOST[:PORT]/PATH" (also ipps, http); false when it does
// not parse.
struct IppAddress {
    std::string scheme;
    std::string host;
    int port = 631;
    std::string resource;  // "/ipp/print"
};
bool ParseIppUri(const std::string& uri, IppAddress* out);

// Reads the attributes of a Get-Printer-Attributes reply. Values of another
// type than expected are skipped, and lists are cut at the limits of
// standard_status.h, whatever the reply claims.
IppStatus ReadIppStatus(ipp_t* response);

// Asks the printer; nothing when it cannot be reached, does not answer within
// `timeout_ms` of real time per step, or refuses. `cancel` set from another
// thread ends the wait early.
std::optional<IppStatus> AskIppPrinter(const std::string& uri, int timeout_ms,
                                       const std::atomic<bool>* cancel = nullptr);

class IppLook {
  public:
    using Done = std::function<void(std::optional<IppStatus>)>;
    // Starts the look; `done` runs on the loop's thread unless the look was
    // destroyed first.
    IppLook(EventLoop& loop, std::string uri, int timeout_ms, Done done);
    ~IppLook();
    IppLook(const IppLook&) = delete;
    IppLook& operator=(const IppLook&) = delete;

  private:
    struct Shared {
        std::mutex mutex;
        bool wanted = true;  // under mutex
        std::atomic<bool> cancel{false};
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace ov::vigilor
