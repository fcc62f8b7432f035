#pragma once
// The client side of the status manager library: one connection to the
// status service per manager handle, and one background thread per process
// that reads every connection, hands replies to the calls waiting for them
// and turns the service's events into posted window messages and signalled
// events.
//
// Every call waits at most the request time-out (system time; 15 s unless
// OV_SRM_TIMEOUT_MS says otherwise). A connection that drops fails every later
// call on it at once, and completes its pending refresh requests, so nobody
// waits for an answer that can no longer come.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/ovsrm_api.h"
#include "outside/srm-protocol/protocol.h"
#include "platform/sync/event.h"

namespace ov::srm {

// Where a refresh completion goes.
struct WindowTarget {
    std::uint64_t window = 0;
    std::uint32_t message = 0;
};
using CompletionTarget = std::variant<WindowTarget, sync::Event>;

class Connection;

// The reply to one request: the result and the rest of the payload.
struct Answer {
    int result = OVSRM_FAILED;
    std::vector<std::uint8_t> payload;  // the fields after the result
};

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    // Connects and opens the printer. nullptr and *result set on failure.
    static std::shared_ptr<Connection> Open(std::u16string_view printer, std::uint32_t mode,
                                            int* result);
    ~Connection();

    // One request and its reply. `on_reply` (optional) runs on the reader
    // thread as the reply arrives, before any later event is handled.
    using OnReply = std::function<void(const Answer&)>;
    Answer Call(wire::Type type, const wire::Writer& payload, OnReply on_reply = {});

    // Subscriptions: the library's own ids, kept across nothing but this connection.
    int Subscribe(std::u16string_view joined_names, std::vector<WindowTarget> targets,
                  std::uint32_t* id);
    int Unsubscribe(std::uint32_t id);
    int Refresh(std::u16string_view request, std::u16string_view joined_names,
                CompletionTarget target, std::uint32_t* id);
    int Release(std::uint32_t id);

    // Ends the connection (CloseManager).
    void Shut();

    // Reader thread side.
    int fd() const { return fd_; }
    // Reads what is there; false when the connection ended.
    bool OnReadable();
    void OnClosed();

  private:
    explicit Connection(int fd) : fd_(fd) {}
    bool WriteAll(const std::string& frame);
    void HandleFrame(const wire::Frame& frame);
    static void Complete(const CompletionTarget& target, std::uint32_t id, int result);

    int fd_;
    std::mutex write_mutex_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool dead_ = false;
    std::uint32_t next_sequence_ = 1;
    struct Pending {
        std::optional<Answer> answer;
        OnReply on_reply;
    };
    std::map<std::uint32_t, Pending> pending_;
    std::map<std::uint32_t, std::vector<WindowTarget>> subscriptions_;  // service id
    std::map<std::uint32_t, CompletionTarget> requests_;                // service id
    wire::FrameParser parser_;
};

// The request time-out in system milliseconds.
std::uint32_t RequestTimeoutMs();

}  // namespace ov::srm
