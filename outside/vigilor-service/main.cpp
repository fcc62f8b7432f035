// vigilor-service: the per-user status service of one state root (OVROOT).
//
//   vigilor-service [--interval-ms N] [--poll-timeout-ms N] [--connect-timeout-ms N]
//                   [--exchange-idle-ms N] [--one-way-timeout-ms N] [--discovery-ms N]
//                   [--user-authority N] [--compulsive-polling N] [--dual-lm N]
//                   [--lm-status N]
//
// The last four are for tests: the service's own flags of every queue, which
// it otherwise keeps at UserAuthority 1 (the user may see the status window)
// and 0 for the others.
//
// Times are milliseconds of system time (OV_CLOCK_SCALE scales them). Once it
// serves, the program writes "socket PATH" and "ready" to standard output.
// SIGINT and SIGTERM end it; it removes its socket. Exit status: 0 after a
// signal, 1 for bad arguments or when it cannot start, 3 when another service
// already runs for the state root.

#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "outside/vigilor-service/core/event_loop.h"
#include "outside/vigilor-service/core/instance.h"
#include "outside/vigilor-service/core/service.h"

namespace {

bool ParseMs(std::string_view text, std::uint32_t* out) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *out = v;
    return true;
}

int Usage() {
    std::fputs(
        "usage: vigilor-service [--interval-ms N] [--poll-timeout-ms N] [--connect-timeout-ms N]\n"
        "                       [--exchange-idle-ms N] [--one-way-timeout-ms N] [--discovery-ms "
        "N]\n"
        "                       [--user-authority N] [--compulsive-polling N] [--dual-lm N]\n"
        "                       [--lm-status N]\n",
        stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    ov::vigilor::ServiceOptions options;
    struct Flag {
        const char* name;
        std::uint32_t* value;
    };
    const Flag flags[] = {
        {"--interval-ms", &options.poll_interval_ms},
        {"--poll-timeout-ms", &options.poll_timeout_ms},
        {"--connect-timeout-ms", &options.connect_timeout_ms},
        {"--exchange-idle-ms", &options.exchange_idle_ms},
        {"--one-way-timeout-ms", &options.one_way_timeout_ms},
        {"--discovery-ms", &options.discovery_interval_ms},
        {"--user-authority", &options.fixed.user_authority},
        {"--compulsive-polling", &options.fixed.compulsive_polling},
        {"--dual-lm", &options.fixed.dual_lm},
        {"--lm-status", &options.fixed.lm_status},
    };
    for (int i = 1; i < argc; ++i) {
        const Flag* flag = nullptr;
        for (const auto& f : flags)
            if (std::strcmp(argv[i], f.name) == 0) flag = &f;
        if (!flag || i + 1 >= argc || !ParseMs(argv[i + 1], flag->value)) return Usage();
        ++i;
    }
    if (options.poll_interval_ms == 0) return Usage();

    // Every printer and every client is a descriptor: take all the system allows.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Signals arrive through the loop; a vanished peer is a failed write, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
    const int signal_fd = ::signalfd(-1, &stop_signals, SFD_CLOEXEC | SFD_NONBLOCK);

    ov::vigilor::Instance instance;
    std::string why;
    bool already_running = false;
    if (!instance.Acquire(&why, &already_running)) {
        std::fprintf(stderr, "vigilor-service: %s\n", why.c_str());
        return already_running ? 3 : 1;
    }

    ov::vigilor::EventLoop loop;
    if (!loop.ok() || signal_fd < 0) {
        std::fputs("vigilor-service: cannot set up the event loop\n", stderr);
        return 1;
    }
    loop.Watch(signal_fd, 0x001 /* EPOLLIN */, [&](std::uint32_t) { loop.Stop(); });
    {
        ov::vigilor::Service service(loop, options);
        if (!service.Start(instance.listen_fd())) {
            std::fputs("vigilor-service: cannot serve the socket\n", stderr);
            return 1;
        }
        std::printf("socket %s\nready\n", instance.socket_path().c_str());
        std::fflush(stdout);
        loop.Run();
    }
    ::close(signal_fd);
    return 0;
}
