// The stop signals' handler, its pipe and the watcher thread that turns a
// signal into an ordinary end of the Vantrel.

#include "tool/shell/termination.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace ov::shell {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the watcher: plain ints and a descriptor.
volatile sig_atomic_t g_write_fd = -1;
std::atomic<int> g_last_signal{0};
struct sigaction g_previous[3];

extern "C" void OnTerminationSignal(int sig) {
    const int saved = errno;
    const int fd = g_write_fd;
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(sig);
        (void)!::write(fd, &b, 1);
    }
    errno = saved;
}

}  // namespace

int TerminationWatch::LastSignal() {
    return g_last_signal.load();
}

bool TerminationWatch::Start(std::function<void(int signal)> on_signal) {
    if (started_ || g_write_fd >= 0) return false;
    // The stop signals wait while the watch is set up, so that none runs the
    // handler half-way; the watcher thread starts with them blocked and
    // leaves them to the program's other threads.
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    for (int sig : kSignals)
        sigaddset(&stop, sig);
    ::pthread_sigmask(SIG_BLOCK, &stop, &before);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    // A full pipe must never block the handler; one byte per signal is plenty.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    g_write_fd = fds[1];
    const int read_fd = fds[0];
    thread_ = std::thread([read_fd, on_signal = std::move(on_signal)] {
        for (;;) {
            unsigned char b = 0;
            const ssize_t n = ::read(read_fd, &b, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // Stop closed the pipe
            g_last_signal.store(b);
            if (on_signal) on_signal(b);
        }
        ::close(read_fd);
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    started_ = true;
    // Taken from here on, whatever the program was started with: a mask that
    // blocks them survives exec, and a signal sent before now (pending since)
    // would otherwise never end the program. One that is pending is handled
    // as this returns.
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    return true;
}

void TerminationWatch::Stop() {
    if (!started_) return;
    started_ = false;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const int fd = g_write_fd;
    g_write_fd = -1;
    // Closing the writing end ends the watcher's read.
    ::close(fd);
    if (thread_.joinable()) thread_.join();
}

}  // namespace ov::shell
