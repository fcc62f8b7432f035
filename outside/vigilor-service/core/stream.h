#pragma once
// A non-blocking connection to a printer's raw port (TCP) or to its local
// socket (AF_UNIX), driven by the event loop.
//
// Callbacks run on the loop's thread. The owner may destroy the Stream inside
// any of them; the Stream touches nothing of itself after a callback returns
// if it was destroyed meanwhile. Connect, Write, FinishWriting and Close never
// call back: every outcome is reported from the loop.

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "outside/vigilor-service/core/event_loop.h"

namespace ov::vigilor {

// Where a printer is reached.
struct Target {
    enum class Kind { kNone, kTcp, kUnix };
    Kind kind = Kind::kNone;
    sockaddr_storage address{};
    socklen_t address_length = 0;
    std::string text;  // "127.0.0.1:9100", the socket path, or why there is none
    // Where the printer answers IPP ("ipp://host:631/ipp/print"), if known: its
    // status comes from there when it does not answer the status query.
    std::string ipp_uri;

    bool operator==(const Target& other) const;
};

class Stream {
  public:
    struct Callbacks {
        std::function<void()> connected;
        std::function<void(std::string_view data)> data;
        // Everything written so far has been handed to the system.
        std::function<void()> drained;
        // The connection ended: `error` 0 for an orderly close by the printer,
        // else the errno (a refused or failed connect included).
        std::function<void(int error)> closed;
    };

    Stream(EventLoop& loop, Callbacks callbacks);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Starts connecting. False (and nothing is called) when it fails at once.
    bool Connect(const Target& target);
    // Queues bytes; they go out once connected.
    void Write(std::string_view bytes);
    // Half-closes once everything queued has been written.
    void FinishWriting();
    void Close();

    bool connected() const { return connected_; }
    bool open() const { return fd_ >= 0; }
    std::size_t PendingOutput() const { return out_.size(); }

  private:
    void OnEvents(std::uint32_t events);
    void UpdateInterest();
    // Writes what it can; false when the connection failed (closed is called).
    bool Flush();
    void Fail(int error);

    EventLoop& loop_;
    Callbacks callbacks_;
    int fd_ = -1;
    EventLoop::WatchId watch_ = 0;
    bool connected_ = false;
    bool finish_writing_ = false;
    bool write_shut_ = false;
    bool undrained_ = false;  // written since the last drained call
    std::string out_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ov::vigilor
