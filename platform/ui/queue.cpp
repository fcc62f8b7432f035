// Message queues, sent and posted messages, timers and the message loops.

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/internal.h"

namespace ov::ui {
namespace detail {

namespace {

// Gives each thread a message queue on first use and runs sent messages, posted messages, tasks
// and timers over it. A send to another thread's window goes into that thread's inbox while the
// sender waits on its own queue; posts and tasks go into the posted list. FetchMessage draws all
// work in order: inbox, posted items, quit, due timers, painting, screenshots, then the idle hook
// and a wait; GetMessage, PeekMessage and the loops build on it. Thread ids start at 1, so 0 means
// no thread.
std::atomic<ThreadId> g_next_thread{1};

// Retires the queue when its thread ends: waiting senders are released with
// 0 and the thread's windows disappear (their procedures are not called any
// more: the objects behind them may be gone with the thread).
struct QueueHolder {
    // Null until CurrentQueue first runs on this thread; the destructor then does nothing.
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder() {
        if (!q) return;
        std::deque<std::shared_ptr<SentMessage>> inbox;
        {
            std::lock_guard lk(q->mu);
            // Cleared under the lock, so sends and posts that take it afterwards fail instead of
            // queuing for a thread that is gone.
            q->alive = false;
            inbox.swap(q->inbox);
            q->posted.clear();
        }
        // Waiting senders are released after the lock is dropped, each with result 0 and not
        // delivered, so their SendMessageTimeout returns false.
        for (auto& sm : inbox)
            CompleteSent(sm, 0, false);
        // Handles are gathered first and erased in a second pass, since erasing from s.windows
        // during the scan would break it.
        std::vector<HWND> gone;
        {
            auto& s = S();
            std::lock_guard lk(s.mu);
            for (auto& [h, w] : s.windows)
                if (w->thread == q->id) gone.push_back(h);
            for (HWND h : gone) {
                auto it = s.windows.find(h);
                if (it == s.windows.end()) continue;
                auto w = it->second;
                if (w->parent) {
                    if (Window* p = FindLocked(w->parent)) std::erase(p->children, h);
                }
                std::erase(s.top_level, h);
                if (s.foreground == h) s.foreground = 0;
                s.windows.erase(it);
            }
            s.queues.erase(q->id);
        }
        // The backend hears of each lost window only after the global lock is released.
        for (HWND h : gone)
            GetBackend().OnWindowDestroyed(h);
    }
};

thread_local QueueHolder t_queue;

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!t_queue.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->id = g_next_thread.fetch_add(1);
        auto& s = S();
        {
            std::lock_guard lk(s.mu);
            s.queues[q->id] = q;
        }
        t_queue.q = q;
    }
    return t_queue.q;
}

std::shared_ptr<ThreadQueue> QueueOf(ThreadId id) {
    auto& s = S();
    std::lock_guard lk(s.mu);
    auto it = s.queues.find(id);
    return it == s.queues.end() ? nullptr : it->second;
}

void WakeQueue(ThreadQueue& q) {
    {
        std::lock_guard lk(q.mu);
        q.woken = true;
    }
    q.cv.notify_all();
    WakeBackend(q.id);
}

void CompleteSent(const std::shared_ptr<SentMessage>& sm, LRESULT result, bool delivered) {
    // No sender means no one waits. done is tested under the sender's lock, so when the handler,
    // ReleaseSendersFor and a retiring queue race, only the first completion counts.
    auto sender = sm->sender;
    if (!sender) return;
    {
        std::lock_guard lk(sender->mu);
        if (sm->done) return;
        sm->result = result;
        sm->delivered = delivered;
        sm->done = true;
    }
    // The backend is woken as well as the condition variable, since the sender's thread may be
    // waiting in either.
    sender->cv.notify_all();
    WakeBackend(sender->id);
}

namespace {

// Handles every message sent to this thread by other threads.
void ProcessInbox(ThreadQueue& q) {
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard lk(q.mu);
            if (q.inbox.empty()) return;
            sm = std::move(q.inbox.front());
            q.inbox.pop_front();
        }
        // A message whose window is gone or now belongs to another thread is released undelivered
        // instead of run.
        const bool alive = ReadWindow(sm->hwnd, false, [&](Window& w) { return w.thread == q.id; });
        if (!alive) {
            CompleteSent(sm, 0, false);
            continue;
        }
        ++q.send_depth;
        LRESULT r = CallProc(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
        --q.send_depth;
        CompleteSent(sm, r, true);
    }
}

bool HasWork(ThreadQueue& q) {
    return !q.inbox.empty() || !q.posted.empty() || q.quit || q.woken;
}

std::uint64_t NextTimerDue(const ThreadQueue& q) {
    std::uint64_t due = UINT64_MAX;
    for (const auto& t : q.timers)
        due = std::min(due, t.due);
    return due;
}

// Waits until something arrives, the next timer is due or the wake flag is set.
void WaitForWork(ThreadQueue& q) {
    auto& clock = SystemClock();
    std::uint32_t timeout = kInfinite;
    std::uint64_t due = NextTimerDue(q);
    if (due != UINT64_MAX) {
        std::uint64_t now = clock.NowMs();
        // Example: a timer due at 1500 with now 1000 waits at most 500 ms; one already due gives 0
        // and returns at once so FetchMessage fires it.
        timeout = due <= now
                      ? 0
                      : static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, 0xFFFFFFF0u));
        if (timeout == 0) return;
    }
    // The implementation is chosen before looking for work: a thread that
    // adds work after the look then finds it there to wake (WakeBackend).
    Backend& backend = GetBackend();
    {
        std::lock_guard lk(q.mu);
        if (HasWork(q)) {
            q.woken = false;
            return;
        }
    }
    // If the backend does not take the wait, the thread sleeps on its condition variable for the
    // same timeout until HasWork holds.
    if (!backend.WaitForWork(q.id, timeout)) {
        std::unique_lock lk(q.mu);
        clock.WaitFor(q.cv, lk, timeout, [&] { return HasWork(q); });
    }
    std::lock_guard lk(q.mu);
    q.woken = false;
}

}  // namespace

Fetch FetchMessage(ThreadQueue& q, MSG* out, bool wait, const std::function<bool()>& stop) {
    for (;;) {
        // Sent messages are handled first on every pass, before stop is tested, so a thread inside
        // a loop still answers senders.
        ProcessInbox(q);
        if (stop && stop()) return Fetch::Nothing;
        Posted item;
        bool have = false;
        {
            std::lock_guard lk(q.mu);
            if (!q.posted.empty()) {
                item = std::move(q.posted.front());
                q.posted.pop_front();
                have = true;
            } else if (q.quit) {
                q.quit = false;
                *out =
                    MSG{0, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, SystemClock().TickCount()};
                return Fetch::Quit;
            }
        }
        if (have) {
            if (item.task) {
                item.task();
                continue;
            }
            // Posted messages for windows destroyed since are dropped; thread messages with no
            // window pass.
            if (item.msg.hwnd && !IsWindow(item.msg.hwnd)) continue;
            q.key_modifiers = ModifiersOf(item.msg.lParam);
            *out = item.msg;
            return Fetch::Message;
        }
        // Timers.
        if (!q.timers.empty()) {
            std::uint64_t now = SystemClock().NowMs();
            auto it =
                std::min_element(q.timers.begin(), q.timers.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
            if (it->due <= now) {
                // The next due time counts from now, not from the old due time, so a late timer
                // fires once: elapse 100, due 1000, now 1250 gives one WM_TIMER and a new due time
                // of 1350.
                it->due = now + it->elapse;
                *out = MSG{it->hwnd, WM_TIMER, static_cast<WPARAM>(it->id), 0,
                           static_cast<std::uint32_t>(now)};
                return Fetch::Message;
            }
        }
        // Painting and screenshots run only when no posted item or due timer is waiting; each one
        // done starts a new pass.
        if (PaintOne(q)) continue;
        if (TakeScreenshots(q)) continue;
        if (!wait) return Fetch::Nothing;
        if (q.idle_hook) {
            // A copy is called, so the hook may replace or clear q.idle_hook while it runs; true
            // means it did work and the loop goes on.
            auto hook = q.idle_hook;
            if (hook()) continue;
        }
        WaitForWork(q);
    }
}

// Waits on the sender's own queue and handles messages sent to this thread meanwhile, so two
// threads sending to each other both make progress. True once the message is completed, false when
// the bound passes: with timeout 50 started at 1000, it gives up once the clock reaches 1050.
bool WaitForSent(const std::shared_ptr<SentMessage>& sm, std::uint32_t timeout_ms) {
    auto me = CurrentQueue();
    auto& clock = SystemClock();
    const bool bounded = timeout_ms != kInfinite;
    const std::uint64_t deadline = bounded ? clock.NowMs() + timeout_ms : 0;
    for (;;) {
        bool inbox = false;
        {
            std::unique_lock lk(me->mu);
            if (sm->done) return true;
            inbox = !me->inbox.empty();
            if (!inbox) {
                std::uint32_t wait = kInfinite;
                if (bounded) {
                    std::uint64_t now = clock.NowMs();
                    if (now >= deadline) return false;
                    wait = static_cast<std::uint32_t>(deadline - now);
                }
                clock.WaitFor(me->cv, lk, wait, [&] { return sm->done || !me->inbox.empty(); });
                if (sm->done) return true;
                inbox = !me->inbox.empty();
            }
        }
        if (inbox) ProcessInbox(*me);
    }
}

// Completes every pending send for hwnd undelivered and drops its posted messages; tasks stay,
// since they have no window.
void ReleaseSendersFor(ThreadQueue& q, HWND hwnd) {
    std::vector<std::shared_ptr<SentMessage>> released;
    {
        std::lock_guard lk(q.mu);
        for (auto it = q.inbox.begin(); it != q.inbox.end();) {
            if ((*it)->hwnd == hwnd) {
                released.push_back(*it);
                it = q.inbox.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(q.posted, [&](const Posted& p) { return !p.task && p.msg.hwnd == hwnd; });
    }
    for (auto& sm : released)
        CompleteSent(sm, 0, false);
}

void RemoveTimersFor(ThreadQueue& q, HWND hwnd) {
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

LPARAM KeyLParam(UINT modifiers) {
    // Only three modifier bits are kept: a value of 9 packs as 1. ModifiersOf unpacks the same
    // three bits.
    return static_cast<LPARAM>(static_cast<std::uint64_t>(modifiers & 7) << kModifierShift);
}

UINT ModifiersOf(LPARAM lParam) {
    return static_cast<UINT>((static_cast<std::uint64_t>(lParam) >> kModifierShift) & 7);
}

void HandleLoopMessage(MSG& msg, HWND modal_dialog) {
    if (CallMessageFilter(msg)) return;
    // The filter goes first; then a modal dialog given by the caller, or else the dialog at the
    // root of the target window, may take the message before it is dispatched.
    HWND dialog = modal_dialog;
    if (!dialog && msg.hwnd) {
        HWND root = GetAncestorRoot(msg.hwnd);
        if (IsDialog(root)) dialog = root;
    }
    if (dialog && IsDialogMessage(dialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

bool RunModalLoop(HWND dialog, const std::function<bool()>& done) {
    auto q = CurrentQueue();
    while (!done()) {
        MSG msg;
        // done is also passed as stop, so it is tested after each inbox pass, not only between
        // messages.
        Fetch f = FetchMessage(*q, &msg, true, done);
        if (f == Fetch::Quit) {
            // The quit is posted again so the enclosing loop sees it, and the modal loop reports
            // false.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (f == Fetch::Nothing) continue;
        HandleLoopMessage(msg, dialog);
    }
    return true;
}

}  // namespace detail

using namespace detail;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    SendMessageTimeout(hwnd, msg, wParam, lParam, SMTO_NORMAL, kInfinite, &r);
    return r;
}

bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                        std::uint32_t timeout_ms, LRESULT* result) {
    (void)flags;
    if (result) *result = 0;
    if (!hwnd) return false;
    if (!IsLocalHandle(hwnd)) {
        // Another process: the wait always has a bound.
        constexpr std::uint32_t kRemoteDefault = 30000;
        std::uint32_t t = timeout_ms == kInfinite ? kRemoteDefault : timeout_ms;
        return remote::Send(hwnd, msg, wParam, lParam, t, result);
    }
    ThreadId owner = 0;
    if (!WithWindow(hwnd, [&](Window& w) { owner = w.thread; })) return false;
    auto me = CurrentQueue();
    // A window on the calling thread is called directly, with no queue involved.
    if (owner == me->id) {
        LRESULT r = CallProc(hwnd, msg, wParam, lParam);
        if (result) *result = r;
        return true;
    }
    auto target = QueueOf(owner);
    if (!target) return false;
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->sender = me;
    {
        std::lock_guard lk(target->mu);
        if (!target->alive) return false;
        target->inbox.push_back(sm);
    }
    target->cv.notify_all();
    WakeBackend(target->id);
    bool finished = WaitForSent(sm, timeout_ms);
    if (!finished) {
        // Give up: take the message back unless its handler already runs.
        std::lock_guard lk(target->mu);
        // The erase finds nothing once ProcessInbox has taken the message out.
        std::erase(target->inbox, sm);
        return false;
    }
    if (result) *result = sm->result;
    // delivered is false when the window was gone or its thread retired before the handler ran,
    // even though the wait finished.
    return sm->delivered;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (!IsLocalHandle(hwnd)) return remote::Post(hwnd, msg, wParam, lParam);
    const ThreadId owner =
        ReadWindow(hwnd, ThreadId{0}, [](Window& w) { return w.destroying ? 0 : w.thread; });
    if (!owner) return false;
    auto q = QueueOf(owner);
    if (!q) return false;
    {
        std::lock_guard lk(q->mu);
        if (!q->alive) return false;
        q->posted.push_back(Posted{MSG{hwnd, msg, wParam, lParam, SystemClock().TickCount()}, {}});
        q->woken = true;
    }
    q->cv.notify_all();
    WakeBackend(q->id);
    return true;
}

bool PostThreadMessage(ThreadId thread, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto q = thread == GetCurrentThreadId() ? CurrentQueue() : QueueOf(thread);
    if (!q) return false;
    {
        std::lock_guard lk(q->mu);
        if (!q->alive) return false;
        q->posted.push_back(Posted{MSG{0, msg, wParam, lParam, SystemClock().TickCount()}, {}});
        q->woken = true;
    }
    q->cv.notify_all();
    WakeBackend(q->id);
    return true;
}

bool PostTask(ThreadId thread, std::function<void()> task) {
    auto q = thread == GetCurrentThreadId() ? CurrentQueue() : QueueOf(thread);
    if (!q || !task) return false;
    {
        std::lock_guard lk(q->mu);
        if (!q->alive) return false;
        q->posted.push_back(Posted{MSG{}, std::move(task)});
        q->woken = true;
    }
    q->cv.notify_all();
    WakeBackend(q->id);
    return true;
}

void PostQuitMessage(int exit_code) {
    auto q = CurrentQueue();
    {
        std::lock_guard lk(q->mu);
        q->quit = true;
        q->quit_code = exit_code;
    }
    WakeBackend(q->id);
}

ThreadId GetCurrentThreadId() {
    return CurrentQueue()->id;
}

ThreadId GetWindowThreadId(HWND hwnd) {
    return ReadWindow(hwnd, ThreadId{0}, [](Window& w) { return w.thread; });
}

std::uint32_t GetWindowProcessId(HWND hwnd) {
    // The process id is the upper 32 bits of the handle.
    return static_cast<std::uint32_t>(hwnd >> 32);
}

namespace {

bool InFilter(const MSG& m, HWND hwnd, UINT min, UINT max) {
    // A zero hwnd matches every window; otherwise the window or one of its children. A 0 to 0
    // range matches every message; any other range is inclusive.
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

}  // namespace

// Returns false only for quit; messages outside the filter are dispatched, not left queued.
bool GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
    auto q = CurrentQueue();
    for (;;) {
        Fetch f = FetchMessage(*q, msg, true, {});
        if (f == Fetch::Quit) return false;
        if (f == Fetch::Message) {
            if (InFilter(*msg, hwnd, min, max)) return true;
            // Not asked for: dispatch as the loop would have.
            DispatchMessage(msg);
        }
    }
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    auto q = CurrentQueue();
    for (;;) {
        Fetch f = FetchMessage(*q, msg, false, {});
        if (f == Fetch::Nothing) return false;
        if (f == Fetch::Quit) {
            // Without PM_REMOVE the quit is set again, and a matching message is put back at the
            // front of the posted list.
            if (!(remove & PM_REMOVE)) PostQuitMessage(static_cast<int>(msg->wParam));
            return true;
        }
        if (!InFilter(*msg, hwnd, min, max)) {
            DispatchMessage(msg);
            continue;
        }
        if (!(remove & PM_REMOVE)) {
            std::lock_guard lk(q->mu);
            q->posted.push_front(Posted{*msg, {}});
        }
        return true;
    }
}

void WaitMessage() {
    auto q = CurrentQueue();
    {
        std::lock_guard lk(q->mu);
        // Returns at once if a posted message or quit is waiting; otherwise the stop test ends the
        // wait before FetchMessage takes the posted item, so it stays queued.
        if (!q->posted.empty() || q->quit) return;
    }
    MSG msg;
    bool arrived = false;
    // Wait (handling sent messages) until a posted message is there.
    FetchMessage(*q, &msg, true, [&] {
        std::lock_guard lk(q->mu);
        arrived = !q->posted.empty() || q->quit;
        return arrived;
    });
}

bool TranslateMessage(const MSG* msg) {
    (void)msg;
    return false;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Handles what is queued without waiting and returns the count handled; a quit is posted again for
// the caller's loop.
int PumpPending() {
    auto q = CurrentQueue();
    int handled = 0;
    for (;;) {
        MSG msg;
        Fetch f = FetchMessage(*q, &msg, false, {});
        if (f == Fetch::Nothing) break;
        if (f == Fetch::Quit) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        HandleLoopMessage(msg, 0);
        ++handled;
    }
    return handled;
}

void SetThreadMessageFilter(MessageFilter filter) {
    CurrentQueue()->filter = std::move(filter);
}

bool CallMessageFilter(MSG& msg) {
    auto q = CurrentQueue();
    if (!q->filter) return false;
    auto f = q->filter;
    return f(msg);
}

void SetThreadIdleHook(std::function<bool()> hook) {
    CurrentQueue()->idle_hook = std::move(hook);
}

// Order: filter, accelerator, dialog keys, then dispatch; the result is the quit code from the
// final WM_QUIT's wParam.
int RunMessageLoop(const AccelTable* accel, HWND accel_window) {
    MSG msg;
    while (GetMessage(&msg)) {
        if (CallMessageFilter(msg)) continue;
        if (accel && accel_window && TranslateAccelerator(accel_window, *accel, &msg)) continue;
        HWND dialog = 0;
        if (msg.hwnd) {
            HWND root = GetAncestorRoot(msg.hwnd);
            if (IsDialog(root)) dialog = root;
        }
        if (dialog && IsDialogMessage(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

bool TranslateAccelerator(HWND hwnd, const AccelTable& table, const MSG* msg) {
    if (!msg || !hwnd) return false;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
    if (msg->hwnd != hwnd && !IsChild(hwnd, msg->hwnd)) return false;
    UINT mods = ModifiersOf(msg->lParam);
    // Only virtual-key entries are tried, and their Shift, Ctrl and Alt must equal the pressed
    // ones exactly: an entry for Ctrl+S does not match Ctrl+Shift+S. The first match sends
    // WM_COMMAND with 1 in the high word.
    for (const auto& a : table.entries) {
        if (!(a.fVirt & FVIRTKEY)) continue;
        if (a.key != msg->wParam) continue;
        bool shift = (a.fVirt & FSHIFT) != 0, ctrl = (a.fVirt & FCONTROL) != 0,
             alt = (a.fVirt & FALT) != 0;
        if (shift != ((mods & input::kShift) != 0) || ctrl != ((mods & input::kControl) != 0) ||
            alt != ((mods & input::kAlt) != 0))
            continue;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return true;
    }
    return false;
}

std::int16_t GetKeyState(UINT vk) {
    // Only Shift, Ctrl and Alt are known, from the last posted message fetched; any other key
    // reads as up.
    UINT mods = CurrentQueue()->key_modifiers;
    bool down = (vk == VK_SHIFT && (mods & input::kShift)) ||
                (vk == VK_CONTROL && (mods & input::kControl)) ||
                (vk == VK_MENU && (mods & input::kAlt));
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

std::uint64_t SetTimer(HWND hwnd, std::uint64_t id, std::uint32_t elapse_ms) {
    auto q = CurrentQueue();
    // Only windows of the calling thread that are not being destroyed take timers; 0 is returned
    // otherwise. An existing hwnd and id pair is restarted with the new interval instead of being
    // added twice.
    const bool mine =
        ReadWindow(hwnd, false, [&](Window& w) { return w.thread == q->id && !w.destroying; });
    if (!mine) return 0;
    if (elapse_ms == 0) elapse_ms = 1;
    std::uint64_t due = SystemClock().NowMs() + elapse_ms;
    for (auto& t : q->timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse_ms;
            t.due = due;
            return id;
        }
    }
    q->timers.push_back(Timer{hwnd, id, elapse_ms, due});
    return id;
}

bool KillTimer(HWND hwnd, std::uint64_t id) {
    auto q = CurrentQueue();
    auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return q->timers.size() != before;
}

}  // namespace ov::ui
