#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock/clock.h"
#include "platform/sync/detail/lock_file.h"

namespace ov::sync::detail {

namespace {

// How long a brief lock is awaited. Measured in real time on purpose: a peer's
// few system calls take the same real time whatever the pace of the system
// clock, so a scaled clock must not shorten this.
constexpr auto kBriefLockPatience = std::chrono::seconds(5);

}  // namespace

int OpenLockFile(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockBriefly(int fd, int operation) {
    if (fd < 0) return false;
    const auto give_up = std::chrono::steady_clock::now() + kBriefLockPatience;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        SystemClock().SleepMs(1);
    }
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

BriefFileLock::BriefFileLock(const std::filesystem::path& path) : fd_(OpenLockFile(path)) {
    held_ = LockBriefly(fd_, LOCK_EX);
}

BriefFileLock::~BriefFileLock() {
    CloseFd(fd_);  // closing the descriptor drops the lock
}

}  // namespace ov::sync::detail
