// The status service under load, against real processes on loopback:
//  - one PJL round trip library -> service -> printer -> back (target: median
//    under 2 ms);
//  - the service looking at 200 printers every 5 s (target: under 5 % of one
//    core), reported as the service process's CPU use;
//  - 50 clients subscribed to one printer, each told of every change.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/status_record.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tests/outside/srm/support/srm_env.h"

namespace {

using namespace ov::srm::testing;
using Steady = std::chrono::steady_clock;

double Seconds(Steady::duration d) {
    return std::chrono::duration<double>(d).count();
}

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid) {
    // Reads /proc/<pid>/stat. The process name sits in parentheses and may itself contain spaces
    // or ')', so the fields are split only after the last ')'.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    // A missing or unreadable stat file, for example after the process has gone, yields 0 seconds.
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // The text after ") " begins with field 3, so the counter starts at 3; utime and stime are
    // fields 14 and 15, counted in clock ticks.
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) {
            stime = std::stoull(f);
            break;
        }
    }
    // Ticks divided by _SC_CLK_TCK give seconds; for example, 250 ticks at 100 per second is 2.5
    // s.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void BM_RelayRoundTrip(benchmark::State& state) {
    Env env({{"P1"}});
    if (!env.ok()) return state.SkipWithError(env.why().c_str());
    Handle h(env.srm(), u"P1");
    h.RefreshAndWait();
    if (h.Start() != OVSRM_OK) return state.SkipWithError("cannot open the exchange");
    const std::string expected = "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f";
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Steady::now();
        h.Send(u"@PJL DINQUIRE TIMEOUT\r\n");
        std::string reply;
        // Polls Ask and Reply until the whole reply text equals the expected block, so empty or
        // partial replies only repeat the poll. The poll is capped at 10 s after the send.
        while (reply != expected) {
            h.Ask();
            h.Reply(&reply);
            if (Steady::now() - start > std::chrono::seconds(10))
                return state.SkipWithError("no reply");
        }
        const double t = Seconds(Steady::now() - start);
        state.SetIterationTime(t);
        times.push_back(t);
    }
    h.End();
    std::sort(times.begin(), times.end());
    // This is the upper middle element, so with 4 samples the median is index 2.
    if (!times.empty()) state.counters["median_ms"] = times[times.size() / 2] * 1000;
}
BENCHMARK(BM_RelayRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Poll200Printers(benchmark::State& state) {
    constexpr int kPrinters = 200;
    std::vector<SimPrinter> printers;
    for (int i = 0; i < kPrinters; ++i)
        printers.emplace_back("P" + std::to_string(i));
    ServiceArgs args;
    args.interval_ms = 5000;
    Env env(printers, args);
    if (!env.ok()) return state.SkipWithError(env.why().c_str());
    // The argument is the number of seconds to measure: Arg(20) gives 20 s, which is four whole 5
    // s intervals.
    const auto measure = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        // Past the start, then a whole number of intervals.
        ov::SystemClock().SleepMs(1000);
        const double cpu0 = CpuSeconds(env.service().pid());
        const auto t0 = Steady::now();
        ov::SystemClock().SleepMs(static_cast<std::uint32_t>(measure.count() * 1000));
        const double cpu = CpuSeconds(env.service().pid()) - cpu0;
        const double wall = Seconds(Steady::now() - t0);
        // This is service CPU time as a share of wall time; for example, 0.5 s of CPU over 20 s of
        // wall time reports 2.5 %.
        state.counters["service_cpu_percent"] = 100.0 * cpu / wall;
    }
    // Every printer was looked at and answered.
    int complete = 0;
    // After measuring, each printer's PrinterExtStatus must be readable and valid for it to count
    // toward the total of 200.
    for (const auto& p : printers) {
        Handle h(env.srm(), ov::text::FromUtf8(p.name));
        std::vector<std::uint8_t> ext;
        if (h.Read(u"PrinterExtStatus", &ext) == OVSRM_OK && ov::status::ExtStatusValid(ext))
            ++complete;
    }
    state.counters["printers_complete"] = complete;
    if (complete != kPrinters) state.SkipWithError("not every printer answered");
}
BENCHMARK(BM_Poll200Printers)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A hidden window that counts one message.
class CountingWindow {
  public:
    // The window procedure captures this, so the object must stay at one address; the benchmark
    // holds each one through unique_ptr for that reason.
    CountingWindow(const std::u16string& cls, ov::ui::UINT message) {
        ov::ui::WNDCLASS wc;
        wc.name = cls;
        wc.proc = [this, message](ov::ui::HWND h, ov::ui::UINT m, ov::ui::WPARAM w,
                                  ov::ui::LPARAM l) -> ov::ui::LRESULT {
            // Only the chosen message is counted and answered with 0; every other message goes to
            // the default handling.
            if (m == message) {
                ++count_;
                return 0;
            }
            return ov::ui::DefWindowProc(h, m, w, l);
        };
        ov::ui::RegisterClass(wc);
        hwnd_ = ov::ui::CreateWindow(cls, u"", ov::ui::WS_POPUP, 0, 0, 0, 0, 0, 0);
    }
    ~CountingWindow() { ov::ui::DestroyWindow(hwnd_); }
    ov::ui::HWND hwnd() const { return hwnd_; }
    int count() const { return count_; }

  private:
    ov::ui::HWND hwnd_ = 0;
    int count_ = 0;
};

void BM_FiftySubscribers(benchmark::State& state) {
    constexpr int kClients = 50;
    constexpr ov::ui::UINT kMessage = 1041;  // ErrCoverOpen
    ::setenv("OV_UI", "headless", 0);
    Env env({{"P1"}});
    if (!env.ok()) return state.SkipWithError(env.why().c_str());
    std::vector<std::unique_ptr<Handle>> handles;
    std::vector<std::unique_ptr<CountingWindow>> windows;
    // Each run of the function gets a new serial, so its 50 class names differ from those of
    // earlier runs in the same process, e.g. SrmBench2_0 to SrmBench2_49 on the second run.
    static int serial = 0;
    ++serial;
    for (int i = 0; i < kClients; ++i) {
        handles.push_back(std::make_unique<Handle>(env.srm(), u"P1"));
        windows.push_back(std::make_unique<CountingWindow>(
            u"SrmBench" + ov::text::FromUtf8(std::to_string(serial) + "_" + std::to_string(i)),
            kMessage));
        std::uint32_t reg = 0;
        if (env.srm().SetNotificationMsgW(handles.back()->get(), u"ErrCoverOpen",
                                          windows.back()->hwnd(), kMessage, &reg) != OVSRM_OK)
            return state.SkipWithError("cannot register");
    }
    handles.front()->RefreshAndWait();
    bool open = false;
    int changes = 0;
    for (auto _ : state) {
        // Toggling open and closed on alternate iterations makes every iteration a real change of
        // ErrCoverOpen.
        open = !open;
        env.sim().Ctl("P1", {"cover", "front", open ? "open" : "close"});
        handles.front()->RefreshAndWait();
        ++changes;
        const auto until = Steady::now() + std::chrono::seconds(10);
        bool all = false;
        // Pumps window messages until every window has counted at least as many messages as there
        // have been changes, for at most 10 s per iteration.
        while (!all && Steady::now() < until) {
            ov::ui::PumpPending();
            all = std::all_of(windows.begin(), windows.end(),
                              [&](const auto& w) { return w->count() >= changes; });
        }
        if (!all) return state.SkipWithError("a client missed a change");
    }
    int exact = 0;
    for (const auto& w : windows)
        exact += w->count() == changes;
    state.counters["clients_told_every_change"] = exact;
    if (exact != kClients) state.SkipWithError("a client was told a change twice");
}
BENCHMARK(BM_FiftySubscribers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
