// Children that die with their test: the child asks the kernel for SIGKILL on
// its parent's end before it runs its program (the request survives exec),
// then makes sure that parent has not already gone in between.

#include "tests/support/tied_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace ov::testproc {

void SpawnActions::Dup2(int from, int to) {
    actions_.push_back({Kind::kDup2, to, from, {}, 0, 0});
}

void SpawnActions::Open(int fd, const std::string& path, int flags, mode_t mode) {
    actions_.push_back({Kind::kOpen, fd, -1, path, flags, mode});
}

void SpawnActions::Close(int fd) {
    actions_.push_back({Kind::kClose, fd, -1, {}, 0, 0});
}

namespace {

// Only async-signal-safe calls from here until exec: the parent may have
// other threads, whose locks the child inherits held.
[[noreturn]] void Fail(int report, int error) {
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

}  // namespace

int SpawnTied(pid_t* pid, const char* path, const SpawnActions* actions, char* const argv[],
              char* const envp[]) {
    // The child tells why it could not start through a pipe that its exec
    // closes: nothing read means it runs its program.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    char* const* const env = envp ? envp : environ;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::close(report[0]);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(report[1], errno);
        // The parent may have died before the request was made: then nobody
        // sends the signal, and the child has been handed to another parent.
        if (::getppid() != parent) ::_exit(127);
        // The signal mask and ignored signals go on to the program, as with
        // posix_spawn: some tests start programs with signals blocked.
        if (actions) {
            for (const auto& a : actions->actions_) {
                switch (a.kind) {
                    case SpawnActions::Kind::kDup2:
                        if (a.from == a.fd) {
                            // Kept across exec, as posix_spawn does.
                            const int flags = ::fcntl(a.fd, F_GETFD);
                            if (flags < 0 || ::fcntl(a.fd, F_SETFD, flags & ~FD_CLOEXEC) < 0)
                                Fail(report[1], errno);
                        } else if (::dup2(a.from, a.fd) < 0) {
                            Fail(report[1], errno);
                        }
                        break;
                    case SpawnActions::Kind::kOpen: {
                        const int fd = ::open(a.path.c_str(), a.flags, a.mode);
                        if (fd < 0) Fail(report[1], errno);
                        if (fd != a.fd) {
                            if (::dup2(fd, a.fd) < 0) Fail(report[1], errno);
                            ::close(fd);
                        }
                        break;
                    }
                    case SpawnActions::Kind::kClose:
                        ::close(a.fd);
                        break;
                }
            }
        }
        ::execve(path, argv, env);
        Fail(report[1], errno);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        // It never ran: reap it here, the caller has no child to wait for.
        int status;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return error;
    }
    *pid = child;
    return 0;
}

}  // namespace ov::testproc
