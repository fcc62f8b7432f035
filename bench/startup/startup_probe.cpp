// ovstartup-probe: starts a program with windows (the Vantrel) and reports
// when its windows come and go, then its peak memory.
//
//   ovstartup-probe [--timeout-ms N] [--settle-ms N] [--exchanges N] PROGRAM [ARGS...]
//
// It watches the top-level windows of the user's other processes (the window
// system's process list, see platform/ui/window.h) every few milliseconds
// and writes one line per event, in milliseconds since it started PROGRAM:
//
//   window <ms> <class>        a top-level window appeared
//   closed <ms> <class>        it went away
//   progress-shown <ms>        a dialog-class window appeared after the main
//                              window (the progress dialog of an exchange)
//   progress-closed <ms>       that window went away
//   peak-rss-kb <kB>           VmHWM of PROGRAM just before it is ended
//   timeout <ms>               the progress dialogs did not close in time
//
// A page that reads in two phases shows the progress dialog twice;
// --exchanges (default 1) says how many progress dialogs to wait for. Once
// the last has closed (or the time-out passed) it waits --settle-ms, reads
// the peak memory, ends PROGRAM with SIGTERM and exits with 0, or 1 when the
// progress dialogs did not all close.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
constexpr std::u16string_view kMainClass = u"OVVantrelWndClass";

long PeakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

bool Exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

int main(int argc, char** argv) {
    long timeout_ms = 60000;
    long settle_ms = 500;
    long exchanges = 1;
    int first = 1;
    while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--timeout-ms") == 0) {
            timeout_ms = std::atol(argv[first + 1]);
        } else if (std::strcmp(argv[first], "--settle-ms") == 0) {
            settle_ms = std::atol(argv[first + 1]);
        } else if (std::strcmp(argv[first], "--exchanges") == 0) {
            exchanges = std::max(1L, std::atol(argv[first + 1]));
        } else {
            break;
        }
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--timeout-ms N] [--settle-ms N] [--exchanges N] PROGRAM "
                     "[ARGS...]\n",
                     argv[0]);
        return 2;
    }

    const Steady::time_point start = Steady::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[first]);
        return 2;
    }
    auto since = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    };

    std::map<ov::ui::HWND, std::string> seen;
    bool main_seen = false;
    ov::ui::HWND progress = 0;
    long closed_count = 0;
    bool progress_closed = false;
    bool ended = false;
    while (since() < timeout_ms && !progress_closed) {
        if (Exited(pid)) {
            ended = true;
            std::printf("exited %lld\n", static_cast<long long>(since()));
            break;
        }
        std::map<ov::ui::HWND, std::string> now;
        ov::ui::EnumWindows(
            [&](ov::ui::HWND h, ov::ui::LPARAM) {
                now[h] = ov::text::ToUtf8(ov::ui::GetClassName(h));
                return true;
            },
            0);
        const long long t = since();
        for (const auto& [h, cls] : now) {
            if (seen.count(h)) continue;
            std::printf("window %lld %s\n", t, cls.c_str());
            if (cls == ov::text::ToUtf8(kMainClass)) main_seen = true;
            if (main_seen && !progress && cls == ov::text::ToUtf8(ov::ui::kDialogClass)) {
                progress = h;
                std::printf("progress-shown %lld\n", t);
            }
        }
        for (const auto& [h, cls] : seen) {
            if (now.count(h)) continue;
            std::printf("closed %lld %s\n", t, cls.c_str());
            if (h == progress) {
                progress = 0;
                progress_closed = ++closed_count >= exchanges;
                std::printf("progress-closed %lld\n", t);
            }
        }
        std::fflush(stdout);
        seen = std::move(now);
        ov::SystemClock().SleepMs(2);
    }
    if (!progress_closed && !ended) std::printf("timeout %lld\n", static_cast<long long>(since()));
    if (!ended) {
        ov::SystemClock().SleepMs(static_cast<std::uint32_t>(settle_ms));
        std::printf("peak-rss-kb %ld\n", PeakRssKb(pid));
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    std::fflush(stdout);
    return progress_closed ? 0 : 1;
}
