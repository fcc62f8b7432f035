// Round trip of a message sent to a window of another thread.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/ui/window.h"

namespace {

using namespace ov::ui;

void BM_CrossThreadSendMessage(benchmark::State& state) {
    // Both values are atomic because the worker thread writes them while the main thread polls.
    std::atomic<HWND> target{0};
    std::atomic<ThreadId> owner{0};
    std::thread t([&] {
        WNDCLASS wc;
        wc.name = u"BenchTarget";
        wc.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The reply is wParam plus 1, so each call's result depends on its argument; for
            // example, sending 41 returns 42.
            if (m == WM_USER) return static_cast<LRESULT>(w) + 1;
            return DefWindowProc(h, m, w, l);
        };
        RegisterClass(wc);
        HWND h = CreateWindow(u"BenchTarget", u"", WS_POPUP, 0, 0, 1, 1, 0, 0);
        // owner is stored before target, so once the main thread sees a nonzero target, owner is
        // already valid for PostTask.
        owner = GetCurrentThreadId();
        target = h;
        RunMessageLoop();
        DestroyWindow(h);
    });
    while (!target.load())
        std::this_thread::yield();
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT r = SendMessage(target.load(), WM_USER, i);
        benchmark::DoNotOptimize(r);
        ++i;
    }
    // Posting the quit as a task on the owner thread ends RunMessageLoop, which lets the window be
    // destroyed and join return.
    PostTask(owner.load(), [] { PostQuitMessage(0); });
    t.join();
    UnregisterClass(u"BenchTarget");
}
BENCHMARK(BM_CrossThreadSendMessage)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
