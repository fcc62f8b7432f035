/*
 * Sends one control command over a Unix stream socket and turns the simulator's answer into a
 * CtlReply. SendControl builds the request line and connects. It then uses WaitFd to bound both
 * the send loop and the receive loop by one deadline taken after connecting, so the exchange after
 * connecting stays within timeout_ms. The answer is read until the peer closes, the deadline
 * passes or more than 16 MiB have arrived, and only then is it classified by its first bytes.
 */
#include "outside/printersim/core/ctl_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "outside/printersim/core/server.h"
#include "platform/clock/clock.h"

namespace ov::printersim {

namespace {

// Waits for `events` on `fd` until `deadline` (real time); false on time-out.
bool WaitFd(int fd, short events, Clock::RealTime deadline) {
    for (;;) {
        // The remaining time is recomputed from the fixed deadline on each pass, so retrying after
        // EINTR never extends the total wait.
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) return false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Splits the nanoseconds into the seconds and nanoseconds ppoll takes; with 2.5 s left
        // that is {2, 500000000}.
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{fd, events, 0};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        // Any ready event counts, including error or hang-up states that poll reports without
        // being asked; the following send or recv then finds out.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

}  // namespace

CtlReply SendControl(const std::filesystem::path& socket_or_dir, std::string_view printer,
                     std::span<const std::string> words, std::uint32_t timeout_ms) {
    CtlReply reply;
    std::error_code ec;
    // An existing directory gets the fixed socket name appended; anything else, including a path
    // that does not exist or a failed check, is used as the socket itself.
    const auto path = std::filesystem::is_directory(socket_or_dir, ec)
                          ? socket_or_dir / kControlSocketName
                          : socket_or_dir;
    std::string line(printer);
    for (const auto& w : words) {
        // A line break inside a word would end the request line early, so such a command is
        // refused before any connection is made.
        if (w.find_first_of("\r\n") != std::string::npos) {
            reply.text = "a command word holds a line break";
            return reply;
        }
        line += " " + w;
    }
    line += "\n";

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const auto p = path.string();
    // sun_path needs room for the terminating zero, hence >=; the memcpy below copies size()+1
    // bytes to include it.
    if (p.size() >= sizeof addr.sun_path) {
        reply.text = "socket path too long: " + p;
        return reply;
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        reply.text = "cannot connect to " + p + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return reply;
    }
    const auto deadline = SystemClock().DeadlineAfter(timeout_ms);
    std::string_view rest = line;
    while (!rest.empty()) {
        // A time-out or failed send leaves rest non-empty, which skips the read loop entirely and
        // ends in the no-answer case.
        if (!WaitFd(fd, POLLOUT, deadline)) break;
        const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    std::string answer;
    char buf[4096];
    while (rest.empty() && WaitFd(fd, POLLIN, deadline)) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
        // Reading stops past 16 MiB to bound memory; a cut-off answer is still classified by its
        // prefix.
        if (answer.size() > (16u << 20)) break;
    }
    ::close(fd);
    // connected is set only for a recognized prefix; a peer that closed without writing reports
    // not connected, even though the socket did connect.
    if (answer.starts_with("OK\n")) {
        reply.connected = reply.ok = true;
        reply.text = answer.substr(3);
    } else if (answer.starts_with("ERR ")) {
        reply.connected = true;
        reply.text = answer.substr(4);
        while (!reply.text.empty() && reply.text.back() == '\n')
            reply.text.pop_back();
    } else {
        reply.text = "no answer from " + p;
    }
    return reply;
}

}  // namespace ov::printersim
