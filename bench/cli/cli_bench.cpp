// What `vantrel-cli get` of every setting costs beyond the page reads it
// needs. The reads themselves (the engine's exchanges with their fixed
// pauses, the two-phase wait of the System Settings page) are measured in
// this process through the same session the program uses; the program is
// then timed as a user starts it. Target: the program takes no more than the
// reads plus 50 ms ("overhead_ms").
//
// Both run on a clock ten times faster than real time, in this process and
// in the programs it starts, so that the fixed pauses do not hide the rest.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/clock/clock.h"
#include "tests/outside/srm/support/srm_env.h"
#include "tool/cli/catalogue.h"
#include "tool/cli/session.h"

namespace {

using Steady = std::chrono::steady_clock;
using ov::srm::testing::Env;

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The page reads of `get` of every setting, in one session.
bool ReadPages(double& ms) {
    ov::cli::Session session(ov::cli::RestartChoice::kLater, nullptr);
    std::u16string why;
    const auto start = Steady::now();
    if (!session.Open(u"P1", why)) return false;
    for (int page : ov::cli::PagesInOrder())
        if (!session.Read(page)) return false;
    ms = Ms(Steady::now() - start);
    return true;
}

// The program, from its start to its end.
bool RunGet(double& ms) {
    const std::string program = ov::srm::testing::BuildProgram("vantrel-cli").string();
    const auto start = Steady::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "get", "P1", "--raw", "--quiet", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ms = Ms(Steady::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GetEverySetting(benchmark::State& state) {
    setenv("OV_UI", "headless", 1);
    ov::ScopedScaledClock clock(0.1);
    Env env(std::vector<ov::srm::testing::SimPrinter>{{"P1", {"warmup_ms = 2000"}}});
    if (!env.ok()) return state.SkipWithError(env.why().c_str());
    std::vector<double> reads, runs;
    for (auto _ : state) {
        double r = 0, g = 0;
        if (!ReadPages(r)) return state.SkipWithError("a page read failed");
        if (!RunGet(g)) return state.SkipWithError("vantrel-cli get failed");
        reads.push_back(r);
        runs.push_back(g);
        state.SetIterationTime(g / 1000.0);
    }
    const double read_ms = Median(reads);
    const double run_ms = Median(runs);
    state.counters["reads_ms"] = read_ms;
    state.counters["get_ms"] = run_ms;
    state.counters["overhead_ms"] = run_ms - read_ms;
    if (run_ms - read_ms > 50) state.SkipWithError("get costs more than its reads plus 50 ms");
}
BENCHMARK(BM_GetEverySetting)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
