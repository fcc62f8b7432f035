/*
 * Stream socket on the event loop, driven entirely by OnEvents. Connect starts a non-blocking
 * connect and registers OnEvents, and Write only queues bytes and asks for writability. OnEvents
 * then finishes the connect, hands every readable chunk to the data callback and flushes the
 * queue. It reports drained once the queue empties after a Write. FinishWriting half-closes once
 * the queue is sent. Any error or end of stream closes the socket and calls closed. alive_,
 * cleared by the destructor, lets OnEvents stop touching members after a callback destroyed the
 * stream.
 */
#include "outside/vigilor-service/core/stream.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ov::vigilor {

// Only address_length bytes are compared, once the lengths match.
bool Target::operator==(const Target& other) const {
    return kind == other.kind && address_length == other.address_length &&
           std::memcmp(&address, &other.address, address_length) == 0 && text == other.text &&
           ipp_uri == other.ipp_uri;
}

Stream::Stream(EventLoop& loop, Callbacks callbacks)
    : loop_(loop), callbacks_(std::move(callbacks)) {}

// Cleared before Close so an OnEvents still on the stack sees the stream is gone.
Stream::~Stream() {
    *alive_ = false;
    Close();
}

// Any earlier socket is closed first. True means only that the connect is under way; its outcome
// arrives later through connected or closed.
bool Stream::Connect(const Target& target) {
    Close();
    if (target.kind == Target::Kind::kNone) return false;
    const int family = target.address.ss_family;
    fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int r =
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&target.address), target.address_length);
    if (r != 0 && errno != EINPROGRESS && errno != EAGAIN) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    connected_ = false;
    // EPOLLOUT is what signals that the non-blocking connect has finished.
    watch_ = loop_.Watch(fd_, EPOLLOUT | EPOLLIN | EPOLLRDHUP,
                         [this](std::uint32_t events) { OnEvents(events); });
    if (watch_ == 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// Bytes are dropped silently with no socket or after the write side was shut.
void Stream::Write(std::string_view bytes) {
    if (fd_ < 0 || write_shut_) return;
    // Sent from the loop, never from here: a failure reported from inside
    // Write could destroy the stream under its caller.
    if (bytes.empty()) return;
    out_.append(bytes);
    undrained_ = true;
    UpdateInterest();
}

// When not yet connected or bytes are still queued, Flush does the shutdown later.
void Stream::FinishWriting() {
    finish_writing_ = true;
    if (connected_ && out_.empty() && !write_shut_ && fd_ >= 0) {
        ::shutdown(fd_, SHUT_WR);
        write_shut_ = true;
    }
}

// Resets every per-connection flag so Connect can reuse the object; it never calls closed.
void Stream::Close() {
    if (fd_ < 0) return;
    loop_.Unwatch(watch_);
    ::close(fd_);
    fd_ = -1;
    watch_ = 0;
    connected_ = false;
    write_shut_ = false;
    finish_writing_ = false;
    undrained_ = false;
    out_.clear();
}

// EPOLLOUT is asked for only while connecting or while bytes wait, so an idle socket does not wake
// the loop.
void Stream::UpdateInterest() {
    if (fd_ < 0) return;
    std::uint32_t events = EPOLLIN | EPOLLRDHUP;
    if (!connected_ || !out_.empty()) events |= EPOLLOUT;
    loop_.Modify(watch_, events);
}

void Stream::Fail(int error) {
    Close();
    // A copy: the owner may let go of the stream from inside the call.
    const auto closed = callbacks_.closed;
    if (closed) closed(error);
}

// Returns false only after Fail. MSG_NOSIGNAL turns a closed peer into EPIPE instead of a signal,
// and a zero-byte send is treated as EPIPE.
bool Stream::Flush() {
    while (!out_.empty()) {
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        Fail(n < 0 ? errno : EPIPE);
        return false;
    }
    if (out_.empty() && finish_writing_ && !write_shut_) {
        ::shutdown(fd_, SHUT_WR);
        write_shut_ = true;
    }
    return true;
}

void Stream::OnEvents(std::uint32_t events) {
    const auto alive = alive_;
    if (!connected_) {
        int error = 0;
        socklen_t len = sizeof error;
        // SO_ERROR carries the result of the non-blocking connect.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        if (error != 0) {
            Fail(error);
            return;
        }
        if (!(events & (EPOLLOUT | EPOLLIN | EPOLLHUP | EPOLLRDHUP))) return;
        connected_ = true;
        if (callbacks_.connected) callbacks_.connected();
        // The connected callback may have closed or destroyed the stream.
        if (!*alive || fd_ < 0) return;
        if (!Flush()) return;
        UpdateInterest();
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        char buf[16384];
        for (;;) {
            // Reads 16384-byte chunks until EAGAIN, delivering each chunk before the next read.
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                if (callbacks_.data) callbacks_.data(std::string_view(buf, static_cast<size_t>(n)));
                if (!*alive || fd_ < 0) return;
                continue;
            }
            // The peer's orderly close is reported as closed(0) after all data before it.
            if (n == 0) {
                Fail(0);
                return;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            Fail(errno);
            return;
        }
    }
    if ((events & EPOLLOUT) && connected_) {
        if (!Flush()) return;
        UpdateInterest();
    }
    // drained fires once per burst of Writes, only after the queue has emptied.
    if (connected_ && out_.empty() && undrained_) {
        undrained_ = false;
        if (callbacks_.drained) callbacks_.drained();
    }
}

}  // namespace ov::vigilor
