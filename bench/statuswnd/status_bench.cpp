// The status window against real processes:
//  - a condition set at the simulated printer until the window shows its new
//    text and picture, without the wait for the service's next look: the
//    window's Refresh asks for a look at once (target: under 50 ms);
//  - the window's repaint after a full status change: every child of the
//    main window painted again, texts and printer picture (target: under
//    5 ms);
//  - the window's handling of an update request (it re-reads toner, trays
//    and status through the status manager, decides again and repaints).

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/ovsw_api.h"
#include "tests/outside/srm/support/srm_env.h"

namespace {

namespace ids = ov::res::statuswnd;
namespace ui = ov::ui;
using namespace ov::srm::testing;
using Steady = std::chrono::steady_clock;

constexpr char kQueue[] = "Office";
constexpr char16_t kReady[] = u"Ready to print";
constexpr char16_t kJam[] = u"Paper Jam has occurred at the Tray 1\n071-100";
constexpr char16_t kOutputJam[] = u"Paper Jam has occurred at the Output Tray\n077-900";
constexpr int kJamTray1Highlight = 10256;   // drawn over Tray 1 for its jam
constexpr int kOutputJamHighlight = 10254;  // drawn over the output tray
constexpr ui::UINT kUpdateRequest = 2024;

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

ui::HWND Control(ui::HWND main, int page, int id) {
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return ui::GetDlgItem(p, id);
    return 0;
}

ui::HWND Picture(ui::HWND main) {
    for (ui::HWND c : ui::GetChildren(main)) {
        ui::RECT r;
        ui::GetClientRect(c, &r);
        if (r.Width() == 225 && r.Height() == 160) return c;
    }
    return 0;
}

bool Drawn(ui::HWND hwnd, int bitmap) {
    for (const ui::DrawOp& op : ui::GetWindowDrawing(hwnd))
        if (op.kind == ui::DrawOp::Kind::Image && op.image && op.image->resource_id == bitmap)
            return true;
    return false;
}

void InvalidateAll(ui::HWND hwnd) {
    ui::InvalidateRect(hwnd);
    for (ui::HWND c : ui::GetChildren(hwnd))
        InvalidateAll(c);
}

// A printer watched by the service, and its status window made and shown as
// a host does.
class Chain {
  public:
    Chain()
        : env_({SimPrinter(kQueue, {}, true)}, [] {
              ServiceArgs a;
              a.interval_ms = 3'600'000;  // no periodic look: the window asks
              return a;
          }()) {
        if (!env_.ok()) return;
        module_ = dlopen(
            (BuildProgram("x").parent_path().parent_path() / "lib" / "libovsw27z.so").c_str(),
            RTLD_NOW | RTLD_LOCAL);
        if (!module_) return;
        const auto initialize = reinterpret_cast<PFN_InitializeStatusWindowEx>(
            dlsym(module_, "InitializeStatusWindowEx"));
        const auto display =
            reinterpret_cast<PFN_DisplayStatusWindow>(dlsym(module_, "DisplayStatusWindow"));
        destroy_ = reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(module_, "DestroyStatusWindow"));
        if (!initialize || !display || !destroy_) return;
        static int host_value = 1;
        ui::HWND pair[2] = {0, 0};
        const ui::AccelTable* accelerators = nullptr;
        std::uint32_t error = 0;
        if (initialize(kQueue, 0, &host_value, &main_, pair, &accelerators, &error) != 0) return;
        text_ = Control(main_, ids::dlg::kStatusPage, ids::ctl::kStatusText);
        if (!WaitFor([&] { return ui::GetWindowText(text_) == kReady; })) return;
        display(main_, OVSW_SHOW_REQUESTED);
        ui::PumpPending();
        picture_ = Picture(main_);
        ok_ = text_ != 0 && picture_ != 0;
    }
    ~Chain() {
        if (main_ && destroy_) destroy_(main_);
        ui::MSG m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
            if (m.message == ui::WM_QUIT) break;
        if (module_) dlclose(module_);
    }
    bool ok() const { return ok_; }
    ui::HWND main() const { return main_; }
    ui::HWND text() const { return text_; }
    ui::HWND picture() const { return picture_; }
    bool Ctl(std::vector<std::string> words) { return env_.sim().Ctl(kQueue, words); }
    // Presses Refresh: the service looks at the printer now.
    void Refresh() {
        ui::SendMessage(main_, ui::WM_COMMAND, static_cast<ui::WPARAM>(ids::ctl::kRefresh), 0);
    }
    // Runs the window's messages until `done` holds (ten seconds at most).
    static bool WaitFor(const std::function<bool()>& done) {
        const auto until = Steady::now() + std::chrono::seconds(10);
        while (Steady::now() < until) {
            ui::PumpPending();
            if (done()) return true;
        }
        return false;
    }

  private:
    Env env_;
    void* module_ = nullptr;
    PFN_DestroyStatusWindow destroy_ = nullptr;
    ui::HWND main_ = 0;
    ui::HWND text_ = 0;
    ui::HWND picture_ = 0;
    bool ok_ = false;
};

void Percentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.back();
}

void BM_ConditionToWindow(benchmark::State& state) {
    ::setenv("OV_UI", "headless", 0);
    Chain chain;
    if (!chain.ok()) return state.SkipWithError("the chain did not start");
    // The printer goes from one jam to another, so that each change has a
    // text and a picture of its own (the picture stays shown).
    if (!chain.Ctl({"jam", "output"})) return state.SkipWithError("ctl failed");
    chain.Refresh();
    if (!Chain::WaitFor([&] { return ui::GetWindowText(chain.text()) == kOutputJam; }))
        return state.SkipWithError("no jam shown");
    bool at_tray1 = false;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Steady::now();
        at_tray1 = !at_tray1;
        const bool set = at_tray1 ? chain.Ctl({"jam", "clear"}) && chain.Ctl({"jam", "tray1"})
                                  : chain.Ctl({"jam", "clear"}) && chain.Ctl({"jam", "output"});
        if (!set) return state.SkipWithError("ctl failed");
        chain.Refresh();
        const int now = at_tray1 ? kJamTray1Highlight : kOutputJamHighlight;
        const int before = at_tray1 ? kOutputJamHighlight : kJamTray1Highlight;
        const bool shown = Chain::WaitFor([&] {
            return ui::GetWindowText(chain.text()) == (at_tray1 ? kJam : kOutputJam) &&
                   Drawn(chain.picture(), now) && !Drawn(chain.picture(), before);
        });
        if (!shown) return state.SkipWithError("the window never showed the change");
        const double t = Ms(Steady::now() - start);
        state.SetIterationTime(t / 1000);
        times.push_back(t);
    }
    Percentiles(state, times);
}
BENCHMARK(BM_ConditionToWindow)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The window showing a jam (texts, advice, picture with its highlights) paints
// every part again.
void BM_RepaintFullStatus(benchmark::State& state) {
    ::setenv("OV_UI", "headless", 0);
    Chain chain;
    if (!chain.ok()) return state.SkipWithError("the chain did not start");
    chain.Ctl({"jam", "tray1"});
    chain.Refresh();
    if (!Chain::WaitFor([&] { return ui::GetWindowText(chain.text()) == kJam; }))
        return state.SkipWithError("no jam shown");
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Steady::now();
        InvalidateAll(chain.main());
        ui::PumpPending();
        const double t = Ms(Steady::now() - start);
        state.SetIterationTime(t / 1000);
        times.push_back(t);
    }
    if (!Drawn(chain.picture(), kJamTray1Highlight))
        state.SkipWithError("the picture lost the jam");
    Percentiles(state, times);
}
BENCHMARK(BM_RepaintFullStatus)->UseManualTime()->Unit(benchmark::kMillisecond);

// An update request: the window reads toner, trays and status again from the
// service, decides the status again and repaints what changed.
void BM_UpdateRequest(benchmark::State& state) {
    ::setenv("OV_UI", "headless", 0);
    Chain chain;
    if (!chain.ok()) return state.SkipWithError("the chain did not start");
    chain.Ctl({"jam", "tray1"});
    chain.Refresh();
    if (!Chain::WaitFor([&] { return ui::GetWindowText(chain.text()) == kJam; }))
        return state.SkipWithError("no jam shown");
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Steady::now();
        ui::PostMessage(chain.main(), kUpdateRequest);
        ui::PumpPending();
        const double t = Ms(Steady::now() - start);
        state.SetIterationTime(t / 1000);
        times.push_back(t);
    }
    Percentiles(state, times);
}
BENCHMARK(BM_UpdateRequest)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
