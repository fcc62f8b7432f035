/*
 * Opens a delivery sink for one raw job from a port's configuration, then takes the job's bytes
 * through Write and ends with Finish or Abort. OpenJobSink chooses the sink from the transport and
 * from the kind of object found at the port's path: TCP addresses are tried in turn, AF_UNIX
 * sockets, devices and FIFOs are opened directly, and anything else becomes a file written under a
 * temporary name and renamed. Every write goes through WriteFully, which waits with poll()
 * whenever the descriptor would block. Each sink owns one descriptor and sets it to -1 once
 * closed; destructors call Abort, so a sink dropped without Finish counts as abandoned.
 */
#include "platform/spooler/port_delivery.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/net/sockaddr.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace ov::spool::detail {

namespace {

// Reported when a FIFO has no reader, which open() signals with ENXIO.
constexpr std::uint32_t kErrorNotReady = 21;  // ERROR_NOT_READY

// Milliseconds of real time left until `deadline`, for poll().
int PollTimeout(Clock::RealTime deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return 0;
    // Rounds up, so 0.3 ms left gives 1 rather than 0 and poll() does not spin; the result is
    // clamped because poll() takes an int.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Waits until `fd` is ready for `events` or the deadline passes. False on time-out.
Result<bool> WaitReady(int fd, short events, Clock::RealTime deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, PollTimeout(deadline));
        if (rc > 0) return true;
        if (rc == 0) {
            // A zero return before the deadline, such as after the INT_MAX clamp, waits again with
            // the time left recomputed.
            if (std::chrono::steady_clock::now() >= deadline) return false;
            continue;
        }
        // EINTR loops and recomputes the remaining time; any other poll() error fails.
        if (errno != EINTR) return Fail(sys::ErrorFromErrno(errno));
    }
}

// Writes everything; a pause longer than `idle_ms` of system time fails.
Status WriteFully(int fd, const void* data, std::size_t size, bool socket, std::uint32_t idle_ms) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that has closed give EPIPE instead of raising SIGPIPE.
        const ssize_t n = socket ? ::send(fd, p, size, MSG_NOSIGNAL) : ::write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline starts again at every stall, so `idle_ms` bounds each pause rather than
            // the whole job.
            auto ready = WaitReady(fd, POLLOUT, SystemClock().DeadlineAfter(idle_ms));
            if (!ready) return ready.status();
            if (!*ready) return Fail(sys::kErrorTimeout);
            continue;
        }
        // A zero-byte write while data remains is taken as a write fault.
        return Fail(n < 0 ? sys::ErrorFromErrno(errno) : sys::kErrorWriteFault);
    }
    return Status::Ok();
}

// A job sent over a stream socket (TCP or AF_UNIX).
class SocketSink final : public JobSink {
  public:
    SocketSink(int fd, const DeliveryOptions& options) : fd_(fd), options_(options) {}
    ~SocketSink() override { Abort(); }

    Status Write(const void* data, std::size_t size) override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        return WriteFully(fd_, data, size, true, options_.io_timeout_ms);
    }

    Status Finish() override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        // Half-closing sends end-of-stream, which marks the end of the job for the printer.
        if (::shutdown(fd_, SHUT_WR) != 0) {
            const int err = errno;
            Abort();
            return Fail(sys::ErrorFromErrno(err));
        }
        // Read what the printer sends back until it closes its side, so that
        // closing with unread data does not reset the connection while the
        // printer may still be reading the end of the job.
        const auto deadline = SystemClock().DeadlineAfter(options_.drain_timeout_ms);
        char buf[4096];
        for (;;) {
            auto ready = WaitReady(fd_, POLLIN, deadline);
            // A drain time-out or poll error only stops draining; the job still counts as
            // delivered.
            if (!ready || !*ready) break;
            const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
            if (n > 0) continue;
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            // n == 0 means the printer closed its side; other recv errors also end the drain.
            break;
        }
        ::close(fd_);
        fd_ = -1;
        return Status::Ok();
    }

    void Abort() override {
        if (fd_ < 0) return;
        // With linger on and a zero time, close() sends a reset instead of a normal end of stream.
        linger l{1, 0};  // reset the connection: the printer must not take a cut job as complete
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    DeliveryOptions options_;
};

// A job written to a device or FIFO.
class DeviceSink final : public JobSink {
  public:
    DeviceSink(int fd, const DeliveryOptions& options) : fd_(fd), options_(options) {}
    ~DeviceSink() override { Abort(); }

    Status Write(const void* data, std::size_t size) override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        return WriteFully(fd_, data, size, false, options_.io_timeout_ms);
    }
    Status Finish() override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        const int rc = ::close(fd_);
        fd_ = -1;
        // close() may flush pending device output, so a failure there reports the job as not
        // written.
        return rc == 0 ? Status::Ok() : Status(Fail(sys::kErrorWriteFault));
    }
    void Abort() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    DeliveryOptions options_;
};

// A job written to a temporary file and renamed to its name when complete.
class FileSink final : public JobSink {
  public:
    FileSink(int fd, std::filesystem::path temp, std::filesystem::path target)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {}
    ~FileSink() override { Abort(); }

    Status Write(const void* data, std::size_t size) override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        return WriteFully(fd_, data, size, false, kInfinite);
    }

    Status Finish() override {
        if (fd_ < 0) return Fail(sys::kErrorInvalidHandle);
        Status s;
        // Steps run in order fsync, close, rename; only the first failure is kept, and once one
        // fails the rename is skipped so the target is never replaced by incomplete data.
        if (::fsync(fd_) != 0) s = Fail(sys::ErrorFromErrno(errno));
        if (::close(fd_) != 0 && s) s = Fail(sys::kErrorWriteFault);
        fd_ = -1;
        if (s && ::rename(temp_.c_str(), target_.c_str()) != 0)
            s = Fail(sys::ErrorFromErrno(errno));
        if (!s) {
            ::unlink(temp_.c_str());
            return s;
        }
        // Syncing the folder makes the rename itself durable; failures here are ignored because
        // the job file is already in place.
        const int dir = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return Status::Ok();
    }

    void Abort() override {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
    }

  private:
    int fd_;
    std::filesystem::path temp_;
    std::filesystem::path target_;
};

Result<std::unique_ptr<JobSink>> OpenFile(const std::filesystem::path& target,
                                          std::uint32_t job_id) {
    // For target /spool/out.prn, process 412 and job 7 this gives /spool/.out.prn.part-412-7:
    // hidden, and distinct per process and job so concurrent jobs do not share a file.
    const auto temp =
        target.parent_path() / ("." + target.filename().string() + ".part-" +
                                std::to_string(::getpid()) + "-" + std::to_string(job_id));
    ::unlink(temp.c_str());
    // A stale leftover of the same name was unlinked just before, so O_EXCL only fails on a race
    // or a real error.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // ENOENT here means the parent folder is missing.
    if (fd < 0) return Fail(errno == ENOENT ? sys::kErrorPathNotFound : sys::ErrorFromErrno(errno));
    return std::unique_ptr<JobSink>(std::make_unique<FileSink>(fd, temp, target));
}

Result<int> ConnectTcp(const net::Address& address, std::uint32_t timeout_ms) {
    sockaddr_storage ss;
    const socklen_t len = net::ToSockaddr(address, &ss);
    if (len == 0) return Fail(sys::kErrorBadNetPath);
    const int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(sys::ErrorFromErrno(errno));
    // The socket is non-blocking, so connect() usually returns EINPROGRESS and completion is
    // awaited with POLLOUT below.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0) return fd;
    // An interrupted connect keeps going in the background, so EINTR is handled like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) {
        const int err = errno;
        ::close(fd);
        return Fail(sys::ErrorFromErrno(err));
    }
    auto ready = WaitReady(fd, POLLOUT, SystemClock().DeadlineAfter(timeout_ms));
    if (!ready || !*ready) {
        ::close(fd);
        // A time-out gives the spooler's time-out error; a poll() failure passes its own error on.
        return Fail(ready ? sys::kErrorTimeout : ready.error());
    }
    int err = 0;
    socklen_t err_len = sizeof(err);
    // SO_ERROR holds the outcome of the background connect; a failing getsockopt() counts as that
    // outcome.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &err_len) != 0) err = errno;
    if (err != 0) {
        ::close(fd);
        return Fail(sys::ErrorFromErrno(err));
    }
    return fd;
}

Result<std::unique_ptr<JobSink>> OpenTcp(const PortConfig& port, net::Resolver& resolver,
                                         const DeliveryOptions& options) {
    // A TCP port needs both a host and a non-zero raw port.
    if (port.host.empty() || port.raw_port == 0) return Fail(sys::kErrorBadNetPath);
    net::AddrInfoHints hints;
    hints.flags = net::kAiNumericServ;
    hints.socktype = net::SockType::kStream;
    auto addresses =
        resolver.GetAddrInfo(text::ToUtf8(port.host), std::to_string(port.raw_port), &hints);
    // Any resolver failure is reported as a bad network path, whatever its cause.
    if (!addresses) return Fail(sys::kErrorBadNetPath);
    // Addresses are tried in resolver order; the first that connects wins, otherwise the last
    // address's error is returned, or a bad network path when the list is empty.
    std::uint32_t last_error = sys::kErrorBadNetPath;
    for (const auto& a : *addresses) {
        auto fd = ConnectTcp(a.address, options.connect_timeout_ms);
        if (fd) return std::unique_ptr<JobSink>(std::make_unique<SocketSink>(*fd, options));
        last_error = fd.error();
    }
    return Fail(last_error);
}

Result<std::unique_ptr<JobSink>> OpenUnixSocket(const std::filesystem::path& path,
                                                const DeliveryOptions& options) {
    sockaddr_un sun{};
    sun.sun_family = AF_UNIX;
    const std::string& s = path.native();
    // sun_path needs room for the terminating NUL, so the longest path that fits has one byte less
    // than the array.
    if (s.size() >= sizeof(sun.sun_path)) return Fail(sys::kErrorFilenameTooLong);
    std::memcpy(sun.sun_path, s.c_str(), s.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(sys::ErrorFromErrno(errno));
    const Clock& clock = SystemClock();
    const std::uint64_t start = clock.NowMs();
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sun), sizeof(sun)) == 0) break;
        const int err = errno;
        if (err == EINTR) continue;
        // A full backlog: the listener is busy; try again for a while.
        if (err == EAGAIN && clock.NowMs() - start < options.connect_timeout_ms) {
            // Retries every 10 ms until connect_timeout_ms of system time has passed since the
            // first attempt.
            clock.SleepMs(10);
            continue;
        }
        ::close(fd);
        return Fail(err == EAGAIN ? sys::kErrorTimeout : sys::ErrorFromErrno(err));
    }
    return std::unique_ptr<JobSink>(std::make_unique<SocketSink>(fd, options));
}

Result<std::unique_ptr<JobSink>> OpenDevice(const std::filesystem::path& path, bool fifo,
                                            const DeliveryOptions& options) {
    // A FIFO is opened without waiting: no reader means no printer.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    // The FIFO descriptor stays non-blocking, so a full pipe is waited on in WriteFully with
    // io_timeout_ms.
    if (fd < 0) return Fail(errno == ENXIO ? kErrorNotReady : sys::ErrorFromErrno(errno));
    return std::unique_ptr<JobSink>(std::make_unique<DeviceSink>(fd, options));
}

}  // namespace

// Works on UTF-8 bytes, so each byte of a non-ASCII character becomes its own '_': u"Büro 2" gives
// "B__ro_2". A leading '.' or an empty result gets a '_' prefix, so ".x" becomes "_.x" and ""
// becomes "_".
std::string SafeFileName(std::u16string_view name) {
    std::string out;
    for (unsigned char c : text::ToUtf8(name)) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        out += safe ? static_cast<char>(c) : '_';
    }
    if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
    return out;
}

Result<std::unique_ptr<JobSink>> OpenJobSink(const PortConfig& port,
                                             const std::filesystem::path& spooler_folder,
                                             std::uint32_t job_id, net::Resolver& resolver,
                                             const DeliveryOptions& options) {
    // A TCP port uses only host and raw port; its path is not consulted.
    if (port.transport == PortTransport::kTcp) return OpenTcp(port, resolver, options);

    const std::string file_name = "job-" + std::to_string(job_id) + ".prn";
    if (port.path.empty()) {
        // The port name is made file-safe so that it names exactly one folder under jobs.
        const auto folder = spooler_folder / "jobs" / SafeFileName(port.name);
        if (!paths::EnsureDir(folder)) return Fail(sys::kErrorPathNotFound);
        return OpenFile(folder / file_name, job_id);
    }
    std::filesystem::path path(port.path);
    if (path.is_relative()) path = spooler_folder / path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing there yet: the job is written as that file, creating it.
        if (errno == ENOENT) return OpenFile(path, job_id);
        return Fail(sys::ErrorFromErrno(errno));
    }
    if (S_ISSOCK(st.st_mode)) return OpenUnixSocket(path, options);
    // A folder gets one file per job, named from the job id.
    if (S_ISDIR(st.st_mode)) return OpenFile(path / file_name, job_id);
    if (S_ISCHR(st.st_mode)) return OpenDevice(path, false, options);
    if (S_ISFIFO(st.st_mode)) return OpenDevice(path, true, options);
    // An existing regular file is replaced as a whole by each job through the rename in
    // FileSink::Finish.
    if (S_ISREG(st.st_mode)) return OpenFile(path, job_id);
    // Remaining kinds, such as block devices, are refused.
    return Fail(kErrorNotSupported);
}

}  // namespace ov::spool::detail
