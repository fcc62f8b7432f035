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
//
// A manager handle is a Session: it keeps what it opened and registered, and
// when its connection dropped (the service ended, or was restarted) its next
// call connects again, opens the same printer, renews its notification
// registrations and goes on. The ids it hands out are its own, so that they
// stay valid across a new connection.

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
    // `on_closed` (optional) runs on the reader thread when the service ends
    // the connection.
    static std::shared_ptr<Connection> Open(std::u16string_view printer, std::uint32_t mode,
                                            int* result, std::function<void()> on_closed = {});
    ~Connection();

    // One request and its reply. `on_reply` (optional) runs on the reader
    // thread as the reply arrives, before any later event is handled.
    using OnReply = std::function<void(const Answer&)>;
    Answer Call(wire::Type type, const wire::Writer& payload, OnReply on_reply = {});

    // Subscriptions and refresh requests, by the service's ids on this
    // connection. A completion names the request by `reported_id`.
    int Subscribe(std::u16string_view joined_names, std::vector<WindowTarget> targets,
                  std::uint32_t* id);
    int Unsubscribe(std::uint32_t id);
    int Refresh(std::u16string_view request, std::u16string_view joined_names,
                CompletionTarget target, std::uint32_t reported_id, std::uint32_t* id);
    int Release(std::uint32_t id);

    // Ends the connection (CloseManager).
    void Shut();
    // True once the connection ended, from either side.
    bool dead();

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
    std::function<void()> on_closed_;
    std::mutex write_mutex_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool dead_ = false;
    bool shut_ = false;  // Shut was called
    std::uint32_t next_sequence_ = 1;
    struct Pending {
        std::optional<Answer> answer;
        OnReply on_reply;
    };
    std::map<std::uint32_t, Pending> pending_;
    std::map<std::uint32_t, std::vector<WindowTarget>> subscriptions_;  // service id
    struct Request {
        CompletionTarget target;
        std::uint32_t reported_id;
    };
    std::map<std::uint32_t, Request> requests_;  // service id
    wire::FrameParser parser_;
};

// One manager handle: the printer it opened and the connection it uses now,
// with the registrations to renew on a new connection. Safe to call from any
// thread. A session with notification registrations does not wait for a call
// to connect again: while its connection is down, the process's reconnect
// thread tries every kReconnectMs, so that its windows hear from the service
// again as soon as it is back.
class Session : public std::enable_shared_from_this<Session> {
  public:
    // Connects and opens the printer. nullptr and *result set on failure.
    static std::shared_ptr<Session> Open(std::u16string_view printer, std::uint32_t mode,
                                         int* result);

    // A call that is safe to make twice is made again once on a new
    // connection when the connection it was made on dropped.
    Answer Call(wire::Type type, const wire::Writer& payload, bool repeatable);

    // Ids are the session's own (never 0).
    int Subscribe(std::u16string_view joined_names, std::vector<WindowTarget> targets,
                  std::uint32_t* id);
    int Unsubscribe(std::uint32_t id);
    int Refresh(std::u16string_view request, std::u16string_view joined_names,
                CompletionTarget target, std::uint32_t* id);
    int Release(std::uint32_t id);

    // CloseManager: ends the connection; the session makes no new one.
    void Shut();

    // The reconnect thread's attempt: true when nothing more is to be done
    // (connected, closed, or nothing registered).
    bool TryReconnect();

  private:
    Session(std::u16string printer, std::uint32_t mode, std::shared_ptr<Connection> c)
        : printer_(std::move(printer)), mode_(mode), connection_(std::move(c)) {}
    // The connection to use, a new one when the last one dropped (then the
    // registrations are renewed and every registered message is posted once,
    // as values may have changed while nobody was told). Null with *result
    // set when the service cannot be reached. Called with mutex_ held.
    std::shared_ptr<Connection> LiveLocked(int* result);
    std::shared_ptr<Connection> Connect(int* result);
    std::shared_ptr<Connection> Live(int* result);
    // Unsubscribe and Release with nothing to undo at the service: `answer`
    // once the service has answered a request of `type` for id 0 on `c` (or
    // on the connection that replaces it), else why it could not answer.
    // Called with mutex_ held.
    int AskLocked(wire::Type type, std::shared_ptr<Connection> c, int answer);

    struct Subscription {
        std::u16string names;
        std::vector<WindowTarget> targets;
        std::uint64_t generation = 0;  // of the connection that holds it
        std::uint32_t service_id = 0;
    };
    struct Request {
        std::uint64_t generation = 0;
        std::uint32_t service_id = 0;
    };

    const std::u16string printer_;
    const std::uint32_t mode_;
    std::mutex mutex_;
    std::shared_ptr<Connection> connection_;
    std::uint64_t generation_ = 1;
    bool shut_ = false;
    std::uint32_t next_id_ = 1;
    std::map<std::uint32_t, Subscription> subscriptions_;  // by the session's id
    std::map<std::uint32_t, Request> requests_;            // by the session's id
};

// System milliseconds between two attempts of the reconnect thread.
inline constexpr std::uint32_t kReconnectMs = 1000;

// The request time-out in system milliseconds.
std::uint32_t RequestTimeoutMs();

}  // namespace ov::srm
