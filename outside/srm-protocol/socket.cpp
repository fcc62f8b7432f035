#include "outside/srm-protocol/socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths/paths.h"

namespace ov::srm::wire {

std::filesystem::path SocketPath() {
    return paths::RuntimeDir() / "vigilor.sock";
}

std::filesystem::path LockPath() {
    return paths::RuntimeDir() / "vigilor.lock";
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

int ConnectToService(const std::filesystem::path& socket_path) {
    const std::string path = socket_path.string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A local stream connect completes at once or fails at once; EAGAIN means
    // the service's backlog is full, which counts as not reachable.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !PeerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace ov::srm::wire
