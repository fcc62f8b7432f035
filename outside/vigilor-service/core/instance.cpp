/*
 * Takes the single-instance lock and creates the listening Unix socket; the destructor undoes
 * both. Acquire takes the lock first, so removing an old socket file only ever happens while this
 * process holds the lock. The destructor unlinks the socket file only when listen_fd_ was set,
 * which happens only after bind and listen both succeeded.
 */
#include "outside/vigilor-service/core/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "outside/srm-protocol/socket.h"
#include "platform/paths/paths.h"

namespace ov::vigilor {

Instance::~Instance() {
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        ::unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool Instance::Acquire(std::string* why, bool* already_running) {
    *already_running = false;
    if (!paths::EnsureDir(paths::RuntimeDir())) {
        *why = "cannot create " + paths::RuntimeDir().string();
        return false;
    }
    const std::string lock_path = srm::wire::LockPath().string();
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) {
        *why = "cannot open " + lock_path + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; only
    // that errno sets already_running, and any other error is reported as a failure to lock.
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        *already_running = errno == EWOULDBLOCK;
        *why = *already_running ? "another status service runs for this state root"
                                : "cannot lock " + lock_path + ": " + std::strerror(errno);
        ::close(lock_fd_);
        lock_fd_ = -1;
        return false;
    }

    socket_path_ = srm::wire::SocketPath().string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for a terminator: addr{} zeroed sun_path, so copying fewer bytes
    // than the array holds leaves at least one NUL after the path.
    if (socket_path_.size() >= sizeof addr.sun_path) {
        *why = "socket path too long: " + socket_path_;
        return false;
    }
    std::memcpy(addr.sun_path, socket_path_.data(), socket_path_.size());
    // Whatever is there was left by a service that is gone (we hold the lock).
    struct stat st {};
    // lstat rather than stat, so a symbolic link at the path is seen as not a socket and refused
    // instead of being followed.
    if (::lstat(socket_path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *why = socket_path_ + " exists and is not a socket";
            return false;
        }
        ::unlink(socket_path_.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Created owner-only from the start: no moment where others could connect.
    const mode_t old_mask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int bind_errno = errno;
    ::umask(old_mask);
    if (bound != 0 || ::listen(fd, 128) != 0) {
        *why =
            "cannot listen on " + socket_path_ + ": " + std::strerror(bound ? bind_errno : errno);
        ::close(fd);
        return false;
    }
    listen_fd_ = fd;
    return true;
}

}  // namespace ov::vigilor
