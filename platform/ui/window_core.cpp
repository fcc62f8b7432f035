// Windows: the table, classes, creation and destruction, state, geometry,
// focus and activation, painting and screenshots.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

#include "platform/ui/internal.h"

namespace ov::ui {
namespace detail {

namespace {

// Returns a nonzero start value for the window counter, which becomes the low 32 bits of each
// handle. It keeps the low 30 random bits and then sets bit 0, so the result is never 0.
std::uint32_t RandomStart() {
    std::random_device rd;
    // Starting at a random point keeps handles of a new process with a reused
    // process id apart from those of the dead one.
    return (rd() & 0x3FFFFFFFu) | 1u;
}

}  // namespace

// The process-wide window state is built once, on first use, by the initializer of a
// function-local static. The pid is stored so that every handle carries it in its upper 32 bits.
// The built-in dialog class is entered like a registered class but marked builtin, so
// RegisterClass and UnregisterClass can neither replace nor remove it.
State& S() {
    static State* s = [] {
        auto* st = new State();  // never destroyed: threads may still run at exit
        st->pid = static_cast<std::uint32_t>(::getpid());
        st->next_counter = RandomStart();
        ClassInfo dialog;
        dialog.wc.name = std::u16string(kDialogClass);
        dialog.wc.proc = DialogWindowProc;
        dialog.atom = st->next_atom++;
        dialog.builtin = true;
        dialog.kind = ControlKind::Dialog;
        st->classes[dialog.wc.name] = dialog;
        return st;
    }();
    return *s;
}

// A handle belongs to this process when its upper 32 bits equal our pid. Every other handle is
// served through the remote calls.
bool IsLocalHandle(HWND hwnd) {
    return static_cast<std::uint32_t>(hwnd >> 32) == S().pid;
}

// The caller must already hold S().mu. The raw pointer is valid only while that lock is held,
// because Finalize erases the owning shared_ptr under the same lock.
Window* FindLocked(HWND hwnd) {
    auto& s = S();
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

// Takes the lock itself and returns a shared_ptr. That shared_ptr keeps the Window object alive
// after the lock is released, even if the window is finalized meanwhile.
std::shared_ptr<Window> Find(HWND hwnd) {
    auto& s = S();
    std::lock_guard lk(s.mu);
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second;
}

// Copies the procedure out of the window and calls the copy. The running procedure therefore
// survives a SubclassWindow made during the call. An unknown window gives 0, and an empty
// procedure falls back to DefWindowProc.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    if (!WithWindow(hwnd, [&](Window& w) { proc = w.proc; })) return 0;
    if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
    return proc(hwnd, msg, wParam, lParam);
}

void ScheduleLatestScreenshot(HWND changed);

// Every state change is reported to the implementation. Only the kinds in kSeen also request a
// fresh latest screenshot; geometry, style, font, colour, focus and activation changes alone do
// not.
void Changed(HWND hwnd, std::uint32_t changes) {
    if (!hwnd || !changes) return;
    GetBackend().OnWindowChanged(hwnd, changes);
    // What the user would see changed: the window's latest picture follows.
    constexpr std::uint32_t kSeen = kChangeText | kChangeEnabled | kChangeVisible | kChangeImage |
                                    kChangeItems | kChangeSelection | kChangeValue |
                                    kChangeDrawing | kChangeScroll;
    if (changes & kSeen) ScheduleLatestScreenshot(hwnd);
}

// Computes a*b/c in 64 bits and rounds half away from zero. For example, 3*5/2 = 7.5 gives 8, and
// -15/2 gives -8. A divisor of 0 gives -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long half = (c > 0 ? c : -c) / 2;
    long long r =
        (p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c : (p + (p >= 0 ? half : -half)) / c;
    return static_cast<int>(r);
}

namespace {

int DefaultMetric(int index);

// Metrics are read from the implementation once; frame metrics are needed
// while the window table is locked, where the implementation must not be
// called, so they are fetched before the first window exists.
constexpr int kMetricSlots = 96;
// One slot per metric index 0..95. A slot is filled from the implementation, or from DefaultMetric
// when the implementation reports a negative value.
std::atomic<int> g_metrics[kMetricSlots];
std::once_flag g_metrics_once;

// Runs the filling exactly once, even when several threads create their first window at the same
// time.
void FetchMetrics() {
    std::call_once(g_metrics_once, [] {
        for (int i = 0; i < kMetricSlots; ++i) {
            int v = GetBackend().GetSystemMetric(i);
            g_metrics[i].store(v >= 0 ? v : DefaultMetric(i));
        }
    });
}

}  // namespace

int Metric(int index) {
    if (index == SM_CMONITORS) return static_cast<int>(GetMonitors().size());
    if (index < 0 || index >= kMetricSlots) return 0;
    FetchMetrics();
    return g_metrics[index].load();
}

namespace {

// Fallback values used when the implementation has no value for a metric. Indexes not listed here
// read as 0.
int DefaultMetric(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            return 0;
    }
}

}  // namespace

// Returns the inset amounts, not coordinates: how far the client area lies inside each edge of the
// window rectangle. For a top-level window the border width is chosen with a thick frame first,
// then a dialog or modal frame, then a plain border. A caption needs both WS_BORDER and
// WS_DLGFRAME bits. With the default metrics, WS_OVERLAPPEDWINDOW gives {4, 27, 4, 4}.
RECT NonClientInsets(DWORD style, DWORD ex_style, bool child) {
    int b = 0, cap = 0;
    if (!child) {
        if (style & WS_THICKFRAME)
            b = Metric(SM_CXFRAME);
        else if ((style & WS_DLGFRAME) || (style & DS_MODALFRAME))
            b = Metric(SM_CXDLGFRAME);
        else if (style & WS_BORDER)
            b = Metric(SM_CXBORDER);
        // The caption sits above the top border, so it is added only to the top inset (b + cap).
        if ((style & WS_CAPTION) == WS_CAPTION) cap = Metric(SM_CYCAPTION);
    } else {
        // Children get no caption. A border and a client edge add up: WS_BORDER with
        // WS_EX_CLIENTEDGE gives 1 + 2 = 3 on each side.
        if (style & WS_BORDER) b = Metric(SM_CXBORDER);
        if (ex_style & WS_EX_CLIENTEDGE) b += Metric(SM_CXEDGE);
    }
    return RECT{b, b + cap, b, b};
}

namespace {

bool IsChildStyle(DWORD style) {
    return (style & WS_CHILD) != 0;
}

// The client rectangle of a window in its own client coordinates.
RECT ClientRectLocked(const Window& w) {
    // The window size minus the insets, clamped at 0. A 300x200 WS_OVERLAPPEDWINDOW window with
    // the default metrics has a 292x169 client area.
    RECT ins = NonClientInsets(w.style, w.ex_style, IsChildStyle(w.style));
    return RECT{0, 0, std::max(0, w.rect.Width() - ins.left - ins.right),
                std::max(0, w.rect.Height() - ins.top - ins.bottom)};
}

// Only plain windows and owner-drawn controls are queued for painting. Other kinds are still
// walked so that their children get marked.
bool Paintable(const Window& w) {
    return w.kind == ControlKind::Window || w.kind == ControlKind::OwnerDraw;
}

// Walks up through child windows until a top-level window is reached; an owner's visibility does
// not count. A child whose parent is no longer in the table counts as hidden.
bool VisibleLocked(const Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!IsChildStyle(w->style)) return true;
        w = FindLocked(w->parent);
    }
    return false;
}

// Screen position of the client origin of a window (lock held).
POINT ClientOriginLocked(const Window* w) {
    // Recursive. A child's rectangle is relative to its parent's client area, so the parent's
    // screen client origin is added. A top-level window at (100, 50) with WS_OVERLAPPEDWINDOW has
    // its client origin at (104, 77). A WS_BORDER child at (10, 10) inside it has its client
    // origin at (115, 88).
    RECT ins = NonClientInsets(w->style, w->ex_style, IsChildStyle(w->style));
    POINT p{w->rect.left + ins.left, w->rect.top + ins.top};
    if (IsChildStyle(w->style)) {
        if (const Window* parent = FindLocked(w->parent)) {
            POINT o = ClientOriginLocked(parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

// The dirty flag keeps a window from being queued twice in its thread's paint list. Threads to
// wake are only collected here, so the caller can wake them after the lock is released.
void MarkDirtyLocked(Window* w, std::vector<ThreadId>* wake) {
    auto& s = S();
    if (Paintable(*w) && !w->dirty) {
        w->dirty = true;
        s.dirty[w->thread].push_back(w->hwnd);
        if (wake) wake->push_back(w->thread);
    }
    // The whole subtree is marked, because a repaint of the parent does not repaint its children.
    for (HWND c : w->children)
        if (Window* cw = FindLocked(c)) MarkDirtyLocked(cw, wake);
}

std::atomic<int> g_screenshot_seq{0};

// Screenshots are taken only when OV_SCREENSHOT_DIR is set and not empty. An empty value counts as
// unset.
const char* ScreenshotDir() {
    const char* d = std::getenv("OV_SCREENSHOT_DIR");
    return (d && *d) ? d : nullptr;
}

}  // namespace

// Threads other than the caller are woken so that their waiting loops see the new paint work. The
// calling thread is not woken, since it is running and will reach its own paint list.
void MarkDirtyTree(HWND hwnd) {
    std::vector<ThreadId> wake;
    WithWindow(hwnd, [&](Window& w) { MarkDirtyLocked(&w, &wake); });
    for (ThreadId t : wake)
        if (t != GetCurrentThreadId())
            if (auto q = QueueOf(t)) WakeQueue(*q);
}

namespace {

// Copies what the paint needs under the window read, then paints outside it, so the procedures
// called here may call back into the window system. A window that is being destroyed or is hidden
// is skipped.
void PaintWindow(HWND hwnd) {
    ControlKind kind;
    int id = 0;
    DWORD style = 0;
    HWND parent = 0;
    RECT client;
    const bool shown = ReadWindow(hwnd, false, [&](Window& w) {
        if (w.destroying || !VisibleLocked(&w)) return false;
        kind = w.kind;
        id = w.id;
        style = w.style;
        parent = w.parent;
        client = ClientRectLocked(w);
        return true;
    });
    if (!shown) return;
    // An owner-drawn control is drawn by its parent. WM_DRAWITEM carries a pointer to a
    // DRAWITEMSTRUCT on this stack, which is valid only for the duration of the send. What the
    // parent drew is then taken from the canvas and kept as the window's drawing.
    if (kind == ControlKind::OwnerDraw) {
        Canvas canvas(hwnd);
        canvas.SetFont(GetWindowFont(hwnd));
        DRAWITEMSTRUCT dis;
        dis.CtlID = static_cast<UINT>(id);
        dis.itemState = (style & WS_DISABLED) ? ODS_DISABLED : 0;
        if (GetFocus() == hwnd) dis.itemState |= ODS_FOCUS;
        dis.hwndItem = hwnd;
        dis.canvas = &canvas;
        dis.rcItem = client;
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(id),
                    static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(&dis)));
        WithWindow(hwnd, [&](Window& w) { w.drawing = canvas.Take(); });
        Changed(hwnd, kChangeDrawing);
    } else {
        CallProc(hwnd, WM_PAINT, 0, 0);
    }
}

}  // namespace

// Paints at most one window per call, so the caller can handle other messages between paints.
// Entries are popped from the front of this thread's list. Windows that are gone, or that are no
// longer dirty because UpdateWindow already painted them, are dropped.
bool PaintOne(ThreadQueue& q) {
    HWND next = 0;
    {
        auto& s = S();
        std::lock_guard lk(s.mu);
        auto it = s.dirty.find(q.id);
        if (it == s.dirty.end()) return false;
        auto& list = it->second;
        while (!list.empty() && !next) {
            HWND h = list.front();
            list.erase(list.begin());
            Window* w = FindLocked(h);
            if (!w || !w->dirty) continue;
            // The dirty flag is cleared here, so ShowWindow's MarkDirtyTree can queue the window
            // again when it is shown.
            if (!VisibleLocked(w)) {
                // Painted when it becomes visible.
                w->dirty = false;
                continue;
            }
            w->dirty = false;
            next = h;
        }
        // The map entry is erased once the list is empty, so a later find fails quickly.
        if (list.empty()) s.dirty.erase(it);
    }
    if (!next) return false;
    PaintWindow(next);
    return true;
}

namespace {

// Top-level windows whose latest picture is already asked for; one request
// covers every change until it is taken.
std::mutex g_latest_mu;
// A top-level window stays in this set from its request until TakeScreenshots takes that request.
// Any change in between is therefore covered by a single file.
std::set<HWND> g_latest_pending;

// Screenshot requests live in the queue of the window's own thread. From another thread, the
// append is posted as a task; that task runs on the target thread, where CurrentQueue() is the
// target's queue. A window without a local thread is ignored.
void PushScreenshot(HWND top, PendingScreenshot shot) {
    ThreadId t = GetWindowThreadId(top);
    if (!t) return;
    auto push = [shot] { CurrentQueue()->screenshots.push_back(shot); };
    if (t == GetCurrentThreadId())
        push();
    else
        PostTask(t, push);
}

}  // namespace

// Called when a window or dialog is first shown. It queues a numbered picture of its top-level
// window, tagged with the dialog template id, and also refreshes the latest picture.
void ScheduleScreenshot(HWND shown) {
    if (!ScreenshotDir()) return;
    HWND top = GetAncestorRoot(shown);
    PushScreenshot(top, PendingScreenshot{top, GetDialogTemplateId(shown), false});
    ScheduleLatestScreenshot(top);
}

// Skipped when the top-level window is hidden. When the insert finds the window already pending,
// that request will capture this change as well.
void ScheduleLatestScreenshot(HWND changed) {
    if (!ScreenshotDir()) return;
    HWND top = GetAncestorRoot(changed);
    if (!top || !IsWindowVisible(top)) return;
    {
        std::lock_guard lk(g_latest_mu);
        if (!g_latest_pending.insert(top).second) return;
    }
    PushScreenshot(top, PendingScreenshot{top, GetDialogTemplateId(top), true});
}

// Moves the list out first, so requests made while files are being saved collect for the next
// round. The clear makes the moved-from vector empty.
bool TakeScreenshots(ThreadQueue& q) {
    if (q.screenshots.empty()) return false;
    auto list = std::move(q.screenshots);
    q.screenshots.clear();
    const char* dir = ScreenshotDir();
    for (const auto& p : list) {
        // The pending mark is dropped even when the shot is skipped below, so a later change can
        // ask for a new one.
        if (p.latest) {
            std::lock_guard lk(g_latest_mu);
            g_latest_pending.erase(p.top);
        }
        if (!dir || !IsWindow(p.top) || !IsWindowVisible(p.top)) continue;
        std::filesystem::path path(dir);
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        char name[64];
        if (p.latest) {
            // Written beside and renamed, so a reader never sees half a file.
            std::snprintf(name, sizeof name, "%d_latest.png", p.dialog_id);
            const auto tmp = path / (std::string(".") + name);
            if (GetBackend().SaveScreenshot(p.top, tmp))
                std::filesystem::rename(tmp, path / name, ec);
            continue;
        }
        // The sequence number is one counter for all windows: dialog 101 with sequence 7 gives
        // "101_0007.png".
        std::snprintf(name, sizeof name, "%d_%04d.png", p.dialog_id, ++g_screenshot_seq);
        GetBackend().SaveScreenshot(p.top, path / name);
    }
    return true;
}

// Builds the window under the table lock, then sends the creation messages with the lock released.
// Metrics are fetched first because NonClientInsets is called under the lock, where the
// implementation must not be called.
HWND CreateWindowInternal(const CreateParams& p) {
    FetchMetrics();
    auto q = CurrentQueue();
    auto& s = S();
    auto w = std::make_shared<Window>();
    bool child = IsChildStyle(p.style);
    {
        std::lock_guard lk(s.mu);
        std::u16string cls = p.class_name;
        // A dialog without a class name gets the built-in dialog class. Its procedure is the
        // dialog manager.
        if (p.dialog && cls.empty()) cls = std::u16string(kDialogClass);
        bool builtin = false;
        ControlKind kind = ControlKind::Window;
        WNDPROC proc;
        int extra = 0;
        std::optional<COLORREF> bg;
        Cursor cursor = Cursor::Arrow;
        ImagePtr icon, small_icon;
        auto it = s.classes.find(cls);
        // Registered classes, including the dialog class, give the procedure, extra bytes,
        // colours, cursor and icons. Any other name must be a built-in control class, or creation
        // fails with 0.
        if (it != s.classes.end()) {
            proc = it->second.wc.proc;
            extra = std::max(0, it->second.wc.cbWndExtra);
            kind = p.dialog ? ControlKind::Dialog : it->second.kind;
            bg = it->second.wc.background;
            cursor = it->second.wc.cursor;
            icon = it->second.wc.icon;
            small_icon = it->second.wc.small_icon;
        } else {
            kind = KindOfClass(cls, p.style, &builtin);
            if (!builtin) return 0;
            proc = ControlProc;
        }
        if (p.dialog) kind = ControlKind::Dialog;
        // A child needs a live parent that is not going away. Otherwise nothing has been added to
        // the table yet, and the result is 0.
        if (child) {
            Window* parent = FindLocked(p.parent);
            if (!parent || parent->destroying) return 0;
        }
        // The counter skips 0 when it wraps. The handle is the pid in the upper 32 bits and the
        // counter in the lower 32 bits.
        std::uint32_t counter = s.next_counter++;
        if (s.next_counter == 0) s.next_counter = 1;
        w->hwnd = (static_cast<HWND>(s.pid) << 32) | counter;
        w->thread = q->id;
        w->class_name = cls;
        w->kind = kind;
        w->proc = proc;
        w->dlgproc = p.dlgproc;
        w->dialog_id = p.dialog_id;
        w->base_units = p.base_units;
        w->style = p.style;
        w->ex_style = p.ex_style;
        w->text = p.title;
        w->id = p.id;
        w->rect = p.rect;
        w->restore_rect = p.rect;
        // One LPARAM slot per 8 extra bytes, rounded down. A cbWndExtra of 20 gives 2 slots, at
        // offsets 0 and 8.
        w->extra.assign(static_cast<std::size_t>(extra / 8), 0);
        w->colors.background = bg;
        w->cursor = cursor;
        w->icon_big = icon;
        w->icon_small = small_icon;
        if (p.font) w->font = *p.font;
        if (child) {
            w->parent = p.parent;
            FindLocked(p.parent)->children.push_back(w->hwnd);
        } else {
            // The owner of a top-level window is always a top-level window: a child given as
            // parent is replaced by its top-level ancestor.
            if (p.parent) {
                Window* o = FindLocked(p.parent);
                while (o && IsChildStyle(o->style))
                    o = FindLocked(o->parent);
                w->owner = o ? o->hwnd : 0;
            }
            s.top_level.push_back(w->hwnd);
        }
        // A top-level window created visible is shown after WM_CREATE.
        if (!child) w->style &= ~WS_VISIBLE;
        // The table now holds the only strong reference the window system keeps.
        s.windows[w->hwnd] = w;
    }
    HWND h = w->hwnd;
    // Called only for top-level windows, and before any creation message is sent.
    if (!child) remote::EnsureEndpoint();
    GetBackend().OnWindowCreated(h);
    if (p.send_create) {
        CallProc(h, WM_NCCREATE, 0, p.param);
        // A result of -1 from WM_CREATE destroys the window again. The procedure may also destroy
        // the window itself while handling these messages, so the handle is checked again after
        // them.
        if (CallProc(h, WM_CREATE, 0, p.param) == -1) {
            DestroyWindow(h);
            return 0;
        }
        if (!IsWindow(h)) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        CallProc(h, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        CallProc(h, WM_MOVE, 0, MAKEPOINTLPARAM(p.rect.left, p.rect.top));
    }
    if (!IsWindow(h)) return 0;
    // A top-level window goes through ShowWindow, because its WS_VISIBLE bit was cleared above. A
    // visible child is only marked for painting, and a dialog child is screenshotted when its
    // ancestors are shown too.
    if (!child && (p.style & WS_VISIBLE)) {
        ShowWindow(h, SW_SHOW);
    } else if (child && (p.style & WS_VISIBLE)) {
        MarkDirtyTree(h);
        if (p.dialog && IsWindowVisible(h)) ScheduleScreenshot(h);
    }
    return h;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------
// Classes.

ATOM RegisterClass(const WNDCLASS& wc) {
    // An empty name, the name of a built-in control class, or a name already in the table gives 0.
    if (wc.name.empty()) return 0;
    auto& s = S();
    std::lock_guard lk(s.mu);
    bool builtin = false;
    KindOfClass(wc.name, 0, &builtin);
    if (builtin || s.classes.count(wc.name)) return 0;
    ClassInfo info;
    info.wc = wc;
    info.atom = s.next_atom++;
    // When the atom counter wraps to 0, it starts again at 0xC000.
    if (s.next_atom == 0) s.next_atom = 0xC000;
    info.kind = ControlKind::Window;
    s.classes[wc.name] = info;
    return info.atom;
}

// The built-in dialog class cannot be removed, and neither can a class that any live window of
// this process still uses.
bool UnregisterClass(std::u16string_view name) {
    auto& s = S();
    std::lock_guard lk(s.mu);
    auto it = s.classes.find(std::u16string(name));
    if (it == s.classes.end() || it->second.builtin) return false;
    for (auto& [h, w] : s.windows)
        if (w->class_name == name) return false;  // still in use
    s.classes.erase(it);
    return true;
}

// A null `out` only tests whether the class exists. Built-in control classes are not in the table
// and give false.
bool GetClassInfo(std::u16string_view name, WNDCLASS* out) {
    auto& s = S();
    std::lock_guard lk(s.mu);
    auto it = s.classes.find(std::u16string(name));
    if (it == s.classes.end()) return false;
    if (out) *out = it->second.wc;
    return true;
}

// ---------------------------------------------------------------------------
// Creation and destruction.

HWND CreateWindowEx(DWORD ex_style, std::u16string_view class_name, std::u16string_view title,
                    DWORD style, int x, int y, int width, int height, HWND parent, int menu_or_id,
                    LPARAM param) {
    CreateParams p;
    p.ex_style = ex_style;
    p.class_name = std::u16string(class_name);
    p.title = std::u16string(title);
    p.style = style;
    // Negative sizes become 0: x = 10 with width -5 gives left = right = 10.
    p.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    p.parent = parent;
    p.id = menu_or_id;
    p.param = param;
    return CreateWindowInternal(p);
}

namespace {

// Takes the keyboard focus of thread `q` away when it is in `hwnd` or one of
// its descendants (the window goes, hides or is disabled).
void DropFocusWithin(ThreadQueue& q, HWND hwnd) {
    // SetFocus(0) sends WM_KILLFOCUS to the window that held the focus.
    if (q.focus && (q.focus == hwnd || IsChild(hwnd, q.focus))) SetFocus(0);
}

// Removes every reference to the window: from its parent's child list, the top-level list, the
// foreground slot and any owner's last active popup. Then, outside the lock, it clears this
// thread's focus, active window, timers and waiting senders. The senders are released with 0.
void Finalize(HWND hwnd) {
    auto q = CurrentQueue();
    {
        auto& s = S();
        std::lock_guard lk(s.mu);
        auto it = s.windows.find(hwnd);
        if (it == s.windows.end()) return;
        auto& w = it->second;
        if (w->parent) {
            if (Window* p = FindLocked(w->parent)) std::erase(p->children, hwnd);
        }
        std::erase(s.top_level, hwnd);
        if (s.foreground == hwnd) s.foreground = 0;
        for (auto& [h, other] : s.windows)
            if (other->last_active_popup == hwnd) other->last_active_popup = 0;
        // Erasing drops the table's reference. Holders of a Find() result keep the object alive
        // until they are done.
        s.windows.erase(it);
    }
    if (q->focus == hwnd) q->focus = 0;
    if (q->active == hwnd) q->active = 0;
    RemoveTimersFor(*q, hwnd);
    ReleaseSendersFor(*q, hwnd);
    GetBackend().OnWindowDestroyed(hwnd);
}

// WM_DESTROY reaches the window before any of its children, and WM_NCDESTROY reaches it after
// them. A parent P with a child C gets P WM_DESTROY, C WM_DESTROY, C WM_NCDESTROY, P WM_NCDESTROY.
void DestroyTree(HWND hwnd) {
    CallProc(hwnd, WM_DESTROY, 0, 0);
    // Iterates over a copy, since Finalize removes each child from the parent's list. A child
    // already being destroyed, for example by its own DestroyWindow, is left to that call.
    for (HWND c : GetChildren(hwnd)) {
        const bool mine = ReadWindow(c, false, [](Window& cw) {
            if (cw.destroying) return false;
            cw.destroying = true;
            return true;
        });
        if (mine) DestroyTree(c);
    }
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    Finalize(hwnd);
}

}  // namespace

bool DestroyWindow(HWND hwnd) {
    // Only local handles qualify.
    if (!hwnd || !IsLocalHandle(hwnd)) return false;
    auto q = CurrentQueue();
    std::vector<HWND> owned;
    // Claims the window and collects its owned top-level windows of this thread in one read. A
    // second, reentrant call for the same window then returns false.
    const bool mine = ReadWindow(hwnd, false, [&](Window& w) {
        if (w.destroying || w.thread != q->id) return false;
        w.destroying = true;
        for (HWND t : S().top_level) {
            Window* o = FindLocked(t);
            if (o && o->owner == hwnd && o->thread == q->id) owned.push_back(t);
        }
        return true;
    });
    if (!mine) return false;
    // Owned windows are destroyed before their owner. Owned windows of other threads are left
    // alone.
    for (HWND o : owned)
        DestroyWindow(o);
    // The focus leaves the window first.
    DropFocusWithin(*q, hwnd);
    DestroyTree(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    if (!hwnd) return false;
    // Handles of another process are checked through the remote calls.
    if (!IsLocalHandle(hwnd)) return remote::Info(hwnd, nullptr);
    return WithWindow(hwnd, [](Window&) {});
}

// ---------------------------------------------------------------------------
// State.

bool SetWindowText(HWND hwnd, std::u16string_view text) {
    ControlKind kind;
    DWORD style;
    const bool found = WithWindow(hwnd, [&](Window& w) {
        w.text = std::u16string(text);
        kind = w.kind;
        style = w.style;
        // New text in an edit control resets the selection and scrolls back to the first line.
        if (kind == ControlKind::Edit) {
            w.ctl.sel_start = w.ctl.sel_end = 0;
            w.ctl.first_visible_line = 0;
        }
    });
    if (!found) return false;
    Changed(hwnd, kChangeText);
    // EN_CHANGE is sent only for single-line edits, after the change is reported.
    if (kind == ControlKind::Edit && !(style & ES_MULTILINE)) NotifyCommand(hwnd, EN_CHANGE);
    return true;
}

std::u16string GetWindowText(HWND hwnd) {
    return ReadWindow(hwnd, std::u16string(), [](Window& w) { return w.text; });
}

int GetWindowTextLength(HWND hwnd) {
    // Counts UTF-16 code units, so a character outside the BMP counts as 2.
    return static_cast<int>(GetWindowText(hwnd).size());
}

std::u16string GetClassName(HWND hwnd, std::size_t max_chars) {
    std::u16string name;
    if (!IsLocalHandle(hwnd)) {
        remote::Info(hwnd, &name);
    } else {
        name = ReadWindow(hwnd, std::u16string(), [](Window& w) { return w.class_name; });
    }
    // Truncates to max_chars: "#32770" with a limit of 3 gives "#32". A limit of 0 keeps the whole
    // name.
    if (max_chars && name.size() > max_chars) name.resize(max_chars);
    return name;
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool was_disabled = false;
    bool changed = false;
    ThreadId owner = 0;
    WithWindow(hwnd, [&](Window& w) {
        was_disabled = (w.style & WS_DISABLED) != 0;
        // When the state already matches the request, nothing is sent and only the previous state
        // is returned.
        if (was_disabled == !enable) return;
        if (enable)
            w.style &= ~WS_DISABLED;
        else
            w.style |= WS_DISABLED;
        owner = w.thread;
        changed = true;
    });
    if (!changed) return was_disabled;
    // Focus is kept per thread, so only the window's own thread can take the focus away from it
    // here.
    if (!enable && owner == GetCurrentThreadId()) DropFocusWithin(*CurrentQueue(), hwnd);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    Changed(hwnd, kChangeEnabled);
    InvalidateRect(hwnd);
    return was_disabled;
}

bool IsWindowEnabled(HWND hwnd) {
    return ReadWindow(hwnd, false, [](Window& w) { return !(w.style & WS_DISABLED); });
}

// Reads one snapshot, then changes state step by step with the lock released between steps. Focus
// and activation are touched only on the window's own thread, because they live in that thread's
// queue.
bool ShowWindow(HWND hwnd, int cmd) {
    bool was_visible, child, minimized, dialog;
    ThreadId owner;
    const bool found = WithWindow(hwnd, [&](Window& w) {
        was_visible = (w.style & WS_VISIBLE) != 0;
        child = IsChildStyle(w.style);
        minimized = w.minimized;
        dialog = w.kind == ControlKind::Dialog;
        owner = w.thread;
    });
    if (!found) return false;
    const bool same_thread = owner == GetCurrentThreadId();
    auto set_visible = [&](bool v) {
        const bool set = WithWindow(hwnd, [&](Window& w) {
            if (v)
                w.style |= WS_VISIBLE;
            else
                w.style &= ~WS_VISIBLE;
        });
        if (!set) return;
        SendMessage(hwnd, WM_SHOWWINDOW, v ? 1 : 0, 0);
        Changed(hwnd, kChangeVisible);
    };
    // Only top-level windows minimize. The rectangle is moved off screen with its size kept: a
    // 300x200 window at (100, 50) becomes (-32000, -32000, -31700, -31800), and restore_rect keeps
    // the old rectangle. WM_MOVE carries the new client origin.
    auto set_minimized = [&](bool m) {
        if (child || m == minimized) return;
        RECT now, ins;
        const bool set = WithWindow(hwnd, [&](Window& w) {
            w.minimized = m;
            if (m) {
                w.restore_rect = w.rect;
                int width = w.rect.Width(), height = w.rect.Height();
                w.rect = RECT{-32000, -32000, -32000 + width, -32000 + height};
            } else {
                w.rect = w.restore_rect;
            }
            now = w.rect;
            ins = NonClientInsets(w.style, w.ex_style, false);
        });
        if (!set) return;
        SendMessage(hwnd, WM_MOVE, 0, MAKEPOINTLPARAM(now.left + ins.left, now.top + ins.top));
        RECT rc;
        GetClientRect(hwnd, &rc);
        SendMessage(hwnd, WM_SIZE, m ? SIZE_MINIMIZED : SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
        Changed(hwnd, kChangeVisible | kChangeGeometry);
    };
    // Whether this show leaves the activation alone; the window keeps that
    // until it is activated.
    auto set_shown_inactive = [&](bool inactive) {
        if (child) return;
        WithWindow(hwnd, [&](Window& w) { w.shown_inactive = inactive; });
    };
    switch (cmd) {
        case SW_HIDE:
            // Hiding a hidden window does nothing and returns false. Hiding the active window only
            // deactivates it; no other window is activated.
            if (!was_visible) return false;
            if (same_thread) {
                auto q = CurrentQueue();
                DropFocusWithin(*q, hwnd);
                if (q->active == hwnd) {
                    q->active = 0;
                    SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
                }
            }
            set_visible(false);
            return true;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // The minimize commands return here, before the repaint and screenshot step at the
            // end. Only SW_MINIMIZE also takes the focus away.
            if (cmd == SW_SHOWMINNOACTIVE) set_shown_inactive(true);
            if (!was_visible) set_visible(true);
            set_minimized(true);
            if (same_thread && cmd == SW_MINIMIZE) DropFocusWithin(*CurrentQueue(), hwnd);
            return was_visible;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            if (!was_visible) set_visible(true);
            set_minimized(false);
            if (!child && same_thread) SetActiveWindow(hwnd);
            break;
        case SW_SHOW:
            if (!was_visible) set_visible(true);
            if (!child && same_thread) SetActiveWindow(hwnd);
            break;
        case SW_SHOWNOACTIVATE:
            set_shown_inactive(true);
            if (!was_visible) set_visible(true);
            set_minimized(false);
            break;
        case SW_SHOWNA:
        default:
            // SW_SHOWNA and any unknown command mark the window as shown inactive only when it was
            // hidden before.
            if (!was_visible) set_shown_inactive(true);
            if (!was_visible) set_visible(true);
            break;
    }
    // A window that became visible is marked for painting. Top-level windows and dialog pages are
    // then screenshotted when they are really visible.
    if (!was_visible) {
        MarkDirtyTree(hwnd);
        if ((!child || dialog) && IsWindowVisible(hwnd)) ScheduleScreenshot(hwnd);
    }
    return was_visible;
}

bool IsWindowVisible(HWND hwnd) {
    return ReadWindow(hwnd, false, [](Window& w) { return VisibleLocked(&w); });
}

// Children never minimize, so this is false for them.
bool IsIconic(HWND hwnd) {
    return ReadWindow(hwnd, false, [](Window& w) { return w.minimized; });
}

HWND GetParent(HWND hwnd) {
    return ReadWindow(hwnd, HWND{0},
                      [](Window& w) { return IsChildStyle(w.style) ? w.parent : w.owner; });
}

// Walks up through child windows. If a child's parent is missing, that child is returned as the
// root. An unknown handle gives 0.
HWND GetAncestorRoot(HWND hwnd) {
    return ReadWindow(hwnd, HWND{0}, [](Window& w) {
        Window* root = &w;
        while (IsChildStyle(root->style)) {
            Window* p = FindLocked(root->parent);
            if (!p) break;
            root = p;
        }
        return root->hwnd;
    });
}

// Follows only parent links of child windows, so an owned popup is not a child of its owner.
bool IsChild(HWND parent, HWND hwnd) {
    if (!parent || !hwnd) return false;
    return ReadWindow(hwnd, false, [&](Window& w) {
        for (Window* c = &w; c && IsChildStyle(c->style); c = FindLocked(c->parent))
            if (c->parent == parent) return true;
        return false;
    });
}

std::vector<HWND> GetChildren(HWND hwnd) {
    return ReadWindow(hwnd, std::vector<HWND>(), [](Window& w) { return w.children; });
}

// Siblings come from the parent's child list for a child, or from this process's top-level list
// for a top-level window. Both are kept in creation order. The first or last entry has no previous
// or next sibling and gives 0.
HWND GetWindow(HWND hwnd, UINT cmd) {
    return ReadWindow(hwnd, HWND{0}, [&](Window& w) -> HWND {
        switch (cmd) {
            case GW_OWNER:
                return w.owner;
            case GW_CHILD:
                return w.children.empty() ? 0 : w.children.front();
            case GW_HWNDNEXT:
            case GW_HWNDPREV: {
                const std::vector<HWND>* list = &S().top_level;
                if (IsChildStyle(w.style)) {
                    Window* p = FindLocked(w.parent);
                    if (!p) return 0;
                    list = &p->children;
                }
                auto it = std::find(list->begin(), list->end(), hwnd);
                if (it == list->end()) return 0;
                if (cmd == GW_HWNDNEXT) return (it + 1) == list->end() ? 0 : *(it + 1);
                return it == list->begin() ? 0 : *(it - 1);
            }
            default:
                return 0;
        }
    });
}

// Returns 0 both on failure and when the previous value was 0. A style change is reported as a
// visible and enabled change as well, since those bits live in the style. No WM_SHOWWINDOW or
// WM_ENABLE is sent.
LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value) {
    LPARAM old = 0;
    std::uint32_t changes = 0;
    WithWindow(hwnd, [&](Window& w) {
        switch (index) {
            case GWLP_USERDATA:
                old = w.userdata;
                w.userdata = value;
                break;
            case GWLP_ID:
                old = w.id;
                w.id = static_cast<int>(value);
                break;
            case GWL_STYLE:
                old = w.style;
                w.style = static_cast<DWORD>(value);
                changes = kChangeStyle | kChangeVisible | kChangeEnabled;
                break;
            case GWL_EXSTYLE:
                old = w.ex_style;
                w.ex_style = static_cast<DWORD>(value);
                changes = kChangeStyle;
                break;
            default:
                // Extra slots are addressed by byte offsets that are multiples of 8. With
                // cbWndExtra 16, offsets 0 and 8 are valid; offset 4 or 16 is ignored.
                if (index >= 0 && index % 8 == 0 &&
                    static_cast<std::size_t>(index / 8) < w.extra.size()) {
                    old = w.extra[static_cast<std::size_t>(index / 8)];
                    w.extra[static_cast<std::size_t>(index / 8)] = value;
                }
                break;
        }
    });
    // Changed returns at once when the change set is empty, as it is for userdata, ids and extra
    // slots.
    Changed(hwnd, changes);
    return old;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index) {
    return ReadWindow(hwnd, LPARAM{0}, [&](Window& w) -> LPARAM {
        switch (index) {
            case GWLP_USERDATA:
                return w.userdata;
            case GWLP_ID:
                return w.id;
            case GWL_STYLE:
                return w.style;
            case GWL_EXSTYLE:
                return w.ex_style;
            default:
                if (index >= 0 && index % 8 == 0 &&
                    static_cast<std::size_t>(index / 8) < w.extra.size())
                    return w.extra[static_cast<std::size_t>(index / 8)];
                return 0;
        }
    });
}

int GetDlgCtrlID(HWND hwnd) {
    return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID));
}

// Swaps the procedure under the window read. An empty previous procedure is returned as
// DefWindowProc, so a subclass can always pass messages on with CallWindowProc.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
    return ReadWindow(hwnd, WNDPROC(), [&](Window& w) {
        WNDPROC old = std::move(w.proc);
        w.proc = std::move(proc);
        if (!old) old = DefWindowProc;
        return old;
    });
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE:
            // A nonzero result lets creation go on.
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low 4 bits of SC_* command values are masked off before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                default:
                    return 0;
            }
        case WM_KEYDOWN:
            if (wParam == VK_F1) {
                SendMessage(hwnd, WM_HELP, 0, 0);
                return 0;
            }
            // Any other key goes to ControlParentKey, which gives the dialog keys to windows that
            // hold pages or have WS_EX_CONTROLPARENT.
            ControlParentKey(hwnd, wParam, lParam);
            return 0;
        case WM_HELP:
        // Bubbles up the parent chain one send at a time. A top-level window has no parent to pass
        // to, and returns 0.
        case WM_MOUSEWHEEL: {
            // Passed on to the parent of a child window.
            const HWND parent = ReadWindow(
                hwnd, HWND{0}, [](Window& w) { return IsChildStyle(w.style) ? w.parent : 0; });
            return parent ? SendMessage(parent, msg, wParam, lParam) : 0;
        }
        case WM_PAINT: {
            // BeginPaint and EndPaint with nothing drawn in between validate the window.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return 0;
    }
}

void SetWindowFont(HWND hwnd, const FontSpec& font, bool redraw) {
    if (!WithWindow(hwnd, [&](Window& w) { w.font = font; })) return;
    Changed(hwnd, kChangeFont);
    if (redraw) InvalidateRect(hwnd);
}

FontSpec GetWindowFont(HWND hwnd) {
    return ReadWindow(hwnd, FontSpec{}, [](Window& w) { return w.font; });
}

void SetWindowIcon(HWND hwnd, WPARAM which, ImagePtr icon) {
    auto set = [&](Window& w) {
        (which == ICON_BIG ? w.icon_big : w.icon_small) = std::move(icon);
    };
    if (WithWindow(hwnd, set)) Changed(hwnd, kChangeImage);
}

void SetWindowColors(HWND hwnd, const WindowColors& colors) {
    if (WithWindow(hwnd, [&](Window& w) { w.colors = colors; })) Changed(hwnd, kChangeColors);
}

WindowColors GetWindowColors(HWND hwnd) {
    return ReadWindow(hwnd, WindowColors{}, [](Window& w) { return w.colors; });
}

void SetWindowCursor(HWND hwnd, Cursor cursor) {
    // The cursor change is reported with kChangeColors.
    if (WithWindow(hwnd, [&](Window& w) { w.cursor = cursor; })) Changed(hwnd, kChangeColors);
}

void RemoveSystemMenuItem(HWND hwnd, WPARAM sc) {
    auto remove = [&](Window& w) {
        // Each system command is recorded once, however often it is removed.
        if (std::find(w.removed_menu.begin(), w.removed_menu.end(), sc) == w.removed_menu.end())
            w.removed_menu.push_back(sc);
    };
    if (WithWindow(hwnd, remove)) Changed(hwnd, kChangeSystemMenu);
}

// ---------------------------------------------------------------------------
// Geometry.

bool GetWindowRect(HWND hwnd, RECT* rect) {
    // A child's rectangle is stored relative to its parent's client area and converted to screen
    // pixels here. A child whose parent is gone keeps its relative rectangle.
    if (!rect) return false;
    return WithWindow(hwnd, [&](Window& w) {
        RECT r = w.rect;
        if (IsChildStyle(w.style)) {
            if (Window* p = FindLocked(w.parent)) {
                POINT o = ClientOriginLocked(p);
                r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
            }
        }
        *rect = r;
    });
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return false;
    return WithWindow(hwnd, [&](Window& w) { *rect = ClientRectLocked(w); });
}

bool AdjustWindowRectEx(RECT* rect, DWORD style, DWORD ex_style) {
    if (!rect) return false;
    // A 292x169 client rectangle at 0 with WS_OVERLAPPEDWINDOW and the default metrics becomes
    // {-4, -27, 296, 173}, which is 300x200.
    RECT ins = NonClientInsets(style, ex_style, IsChildStyle(style));
    rect->left -= ins.left;
    rect->top -= ins.top;
    rect->right += ins.right;
    rect->bottom += ins.bottom;
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
    bool moved = false, sized = false;
    RECT now, ins;
    const bool found = WithWindow(hwnd, [&](Window& w) {
        // A minimized window keeps its off-screen rectangle. The change goes to restore_rect and
        // takes effect on restore, without WM_MOVE or WM_SIZE now.
        RECT& target = w.minimized ? w.restore_rect : w.rect;
        RECT r = target;
        // A move keeps the size: (10, 10, 110, 60) moved to (20, 30) becomes (20, 30, 120, 80). A
        // resize then keeps the new top-left corner.
        if (!(flags & SWP_NOMOVE)) {
            r.right = x + r.Width();
            r.bottom = y + r.Height();
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        moved = r.left != target.left || r.top != target.top;
        sized = r.Width() != target.Width() || r.Height() != target.Height();
        target = r;
        if (w.minimized) moved = sized = false;  // applies when restored
        // Only HWND_TOPMOST and HWND_NOTOPMOST change anything, and only for top-level windows.
        // Other insert_after values are reported below but not stored.
        if (!(flags & SWP_NOZORDER) && !IsChildStyle(w.style)) {
            if (insert_after == HWND_TOPMOST) w.ex_style |= WS_EX_TOPMOST;
            if (insert_after == HWND_NOTOPMOST) w.ex_style &= ~WS_EX_TOPMOST;
        }
        now = w.rect;
        ins = NonClientInsets(w.style, w.ex_style, IsChildStyle(w.style));
    });
    if (!found) return false;
    // WM_MOVE carries the window's client origin, that is, its position plus its own insets, in
    // the parent's client coordinates.
    if (moved)
        SendMessage(hwnd, WM_MOVE, 0, MAKEPOINTLPARAM(now.left + ins.left, now.top + ins.top));
    if (sized) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    }
    std::uint32_t changes = (moved || sized) ? kChangeGeometry : 0;
    // Any call without SWP_NOZORDER reports an activation change, even when nothing moved in
    // z-order.
    if (!(flags & SWP_NOZORDER)) changes |= kChangeActivation;
    Changed(hwnd, changes);
    // Showing or hiding comes after the geometry messages. SWP_NOACTIVATE selects SW_SHOWNA.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // Repaints are asked for only when the size changed.
    if (sized && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    // Always keeps the z-order and activation unchanged.
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Moves `p` by the screen position of the window's client origin, `sign`
// times (1: client to screen, -1: screen to client).
bool OffsetByClientOrigin(HWND hwnd, POINT* p, int sign) {
    // With a client origin of (104, 77), the client point (5, 5) maps to the screen point (109,
    // 82), and back again with sign -1.
    if (!p) return false;
    return WithWindow(hwnd, [&](Window& w) {
        POINT o = ClientOriginLocked(&w);
        p->x += sign * o.x;
        p->y += sign * o.y;
    });
}

}  // namespace

bool ClientToScreen(HWND hwnd, POINT* p) {
    return OffsetByClientOrigin(hwnd, p, 1);
}

bool ScreenToClient(HWND hwnd, POINT* p) {
    return OffsetByClientOrigin(hwnd, p, -1);
}

// Each point goes through screen coordinates, and 0 on either side stands for the screen.
// Processing stops at the first unknown window, leaving the earlier points converted. A count of 0
// or less changes nothing and returns true.
bool MapWindowPoints(HWND from, HWND to, POINT* points, int count) {
    for (int i = 0; i < count; ++i) {
        if (from && !ClientToScreen(from, &points[i])) return false;
        if (to && !ScreenToClient(to, &points[i])) return false;
    }
    return true;
}

// Only the two corners are mapped.
bool MapWindowRect(HWND from, HWND to, RECT* rect) {
    if (!rect) return false;
    POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    if (!MapWindowPoints(from, to, pts, 2)) return false;
    *rect = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    return true;
}

// The point is in the parent's client coordinates, the same space as the children's rectangles.
// The first visible child in creation order that contains it wins. Only the child's own WS_VISIBLE
// bit counts, and disabled children are not skipped.
HWND ChildWindowFromPoint(HWND parent, POINT p) {
    return ReadWindow(parent, HWND{0}, [&](Window& w) -> HWND {
        for (HWND c : w.children) {
            Window* cw = FindLocked(c);
            if (cw && (cw->style & WS_VISIBLE) && cw->rect.Contains(p)) return c;
        }
        return 0;
    });
}

int GetSystemMetrics(int index) {
    return Metric(index);
}

std::vector<MonitorInfo> GetMonitors() {
    return GetBackend().GetMonitors();
}

// Falls back to the first monitor, or to an empty MonitorInfo when the implementation reports
// none.
MonitorInfo GetPrimaryMonitor() {
    auto list = GetMonitors();
    for (const auto& m : list)
        if (m.primary) return m;
    return list.empty() ? MonitorInfo{} : list.front();
}

int GetScreenDpi() {
    return GetBackend().GetScreenDpi();
}

// The implementation's colour wins. These fixed colours apply only when it has none, and unknown
// indexes give black.
COLORREF GetSysColor(int index) {
    if (auto c = GetBackend().GetSysColor(index)) return *c;
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        default:
            return RGB(0, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// Focus and activation.

HWND SetFocus(HWND hwnd) {
    // hwnd 0 clears the focus. A handle that is not a window of this thread, or that is being
    // destroyed, gives 0 and changes nothing.
    auto q = CurrentQueue();
    // Only a window of this thread that is not being destroyed takes it.
    auto takes_focus = [&](Window& w) { return w.thread == q->id && !w.destroying; };
    if (hwnd && !ReadWindow(hwnd, false, takes_focus)) return 0;
    HWND old = q->focus;
    // A focus window that died without clearing its focus counts as none.
    if (old && !IsWindow(old)) old = 0;
    if (old == hwnd) return old;
    // The new focus is stored before any message, so WM_KILLFOCUS handlers already see it in
    // GetFocus.
    q->focus = hwnd;
    if (old) {
        CallProc(old, WM_KILLFOCUS, hwnd, 0);
        Changed(old, kChangeFocus);
    }
    if (hwnd) {
        HWND root = GetAncestorRoot(hwnd);
        // Activating the top-level window may move the focus elsewhere, because WM_ACTIVATE
        // handlers can call SetFocus. WM_SETFOCUS is sent only when hwnd still holds the focus
        // afterwards.
        if (q->active != root) SetActiveWindow(root);
        if (q->focus == hwnd) {
            CallProc(hwnd, WM_SETFOCUS, old, 0);
            Changed(hwnd, kChangeFocus);
        }
    }
    return old;
}

HWND GetFocus() {
    auto q = CurrentQueue();
    // A stale focus is cleared when it is read.
    if (q->focus && !IsWindow(q->focus)) q->focus = 0;
    return q->focus;
}

// Works on the top-level window above hwnd. That window must belong to the calling thread, or the
// result is 0. hwnd 0 deactivates without activating anything.
HWND SetActiveWindow(HWND hwnd) {
    auto q = CurrentQueue();
    HWND root = hwnd ? GetAncestorRoot(hwnd) : 0;
    HWND owner = 0;
    bool minimized = false;
    auto of_this_thread = [&](Window& w) {
        owner = w.owner;
        minimized = w.minimized;
        return w.thread == q->id;
    };
    if (root && !ReadWindow(root, false, of_this_thread)) return 0;
    HWND old = q->active;
    if (old && !IsWindow(old)) old = 0;
    if (old == root) return old;
    // Stored before WM_ACTIVATE, so handlers see the new active window.
    q->active = root;
    if (old) {
        CallProc(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(root));
        Changed(old, kChangeActivation);
    }
    if (root) {
        {
            // Activation also sets the process foreground window, records the window as its
            // owner's last active popup, and ends the shown-inactive state.
            auto& s = S();
            std::lock_guard lk(s.mu);
            s.foreground = root;
            if (Window* o = FindLocked(owner)) o->last_active_popup = root;
            if (Window* r = FindLocked(root)) r->shown_inactive = false;
        }
        // The high word of wParam is 1 when the activated window is minimized.
        CallProc(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0),
                 static_cast<LPARAM>(old));
        Changed(root, kChangeActivation);
    }
    return old;
}

HWND GetActiveWindow() {
    auto q = CurrentQueue();
    if (q->active && !IsWindow(q->active)) q->active = 0;
    return q->active;
}

bool SetForegroundWindow(HWND hwnd) {
    if (!hwnd) return false;
    // A window of another process is handed to the remote calls.
    if (!IsLocalHandle(hwnd)) return remote::Foreground(hwnd);
    HWND root = GetAncestorRoot(hwnd);
    ThreadId t = GetWindowThreadId(root);
    if (!t) return false;
    {
        auto& s = S();
        std::lock_guard lk(s.mu);
        // The foreground window is recorded at once. The activation itself runs on the window's
        // thread, because activation is per thread; from another thread it runs later, as a posted
        // task.
        s.foreground = root;
    }
    if (t == GetCurrentThreadId())
        SetActiveWindow(root);
    else
        PostTask(t, [root] { SetActiveWindow(root); });
    Changed(root, kChangeActivation);
    return true;
}

HWND GetForegroundWindow() {
    auto& s = S();
    std::lock_guard lk(s.mu);
    // Gives 0 once the foreground window has been destroyed.
    return FindLocked(s.foreground) ? s.foreground : 0;
}

HWND GetLastActivePopup(HWND hwnd) {
    // The recorded popup counts only while it is still owned by hwnd, visible and enabled;
    // otherwise hwnd itself is returned. An unknown hwnd gives 0.
    return ReadWindow(hwnd, HWND{0}, [&](Window& w) {
        Window* p = FindLocked(w.last_active_popup);
        if (p && p->owner == hwnd && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
            return p->hwnd;
        return hwnd;
    });
}

bool BringWindowToTop(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    // No z-order is kept here. Only an activation change of the top-level window is reported.
    Changed(GetAncestorRoot(hwnd), kChangeActivation);
    return true;
}

// ---------------------------------------------------------------------------
// Scrolling.

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
    (void)redraw;
    // Returns 0 for an unknown window, the same as for position 0. The redraw argument is not
    // used; the change is always reported.
    int pos = 0;
    const bool found = WithWindow(hwnd, [&](Window& w) {
        SCROLLINFO& si = bar == SB_VERT ? w.vscroll : w.hscroll;
        if (info.fMask & SIF_RANGE) {
            si.nMin = info.nMin;
            // nMax is raised to nMin when it is below it.
            si.nMax = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE) si.nPage = info.nPage;
        if (info.fMask & SIF_POS) si.nPos = info.nPos;
        // A page of 0 counts as 1. With nMin 0, nMax 99 and nPage 10, the last position is 99 - 10
        // + 1 = 90, so a requested nPos of 95 becomes 90.
        int page = std::max<int>(1, static_cast<int>(si.nPage));
        int max_pos = std::max(si.nMin, si.nMax - page + 1);
        si.nPos = std::clamp(si.nPos, si.nMin, max_pos);
        // Setting any part resets the track position to the position.
        si.nTrackPos = si.nPos;
        pos = si.nPos;
    });
    if (!found) return 0;
    Changed(hwnd, kChangeScroll);
    return pos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!info) return false;
    // Fills every field whatever fMask asks for, then puts the caller's mask back.
    return WithWindow(hwnd, [&](Window& w) {
        UINT mask = info->fMask;
        *info = bar == SB_VERT ? w.vscroll : w.hscroll;
        info->fMask = mask;
    });
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    // Gives 0 for an unknown window.
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

bool ScrollWindow(HWND hwnd, int dx, int dy) {
    std::vector<HWND> moved;
    // Only the children's rectangles move. The scroll bars and paint state stay as they are, and
    // each moved child is reported afterwards, outside the read.
    const bool found = WithWindow(hwnd, [&](Window& w) {
        for (HWND c : w.children) {
            if (Window* cw = FindLocked(c)) {
                cw->rect.left += dx;
                cw->rect.right += dx;
                cw->rect.top += dy;
                cw->rect.bottom += dy;
                moved.push_back(c);
            }
        }
    });
    if (!found) return false;
    for (HWND c : moved)
        Changed(c, kChangeGeometry);
    return true;
}

// ---------------------------------------------------------------------------
// Painting.

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    (void)rect;
    (void)erase;
    // The rectangle and erase arguments are not consulted: the whole window and its children are
    // marked. The paint itself happens later, from the window thread's queue.
    if (!IsWindow(hwnd)) return false;
    MarkDirtyTree(hwnd);
    return true;
}

// Paints only on the window's own thread, and only when the window is marked and visible. Clearing
// dirty makes PaintOne skip the entry left in the list. The result tells whether the window
// exists, not whether it was painted.
bool UpdateWindow(HWND hwnd) {
    const ThreadId me = GetCurrentThreadId();
    bool paint = false;
    const bool found = WithWindow(hwnd, [&](Window& w) {
        if (w.thread != me || !w.dirty || !VisibleLocked(&w)) return;
        w.dirty = false;
        paint = true;
    });
    if (paint) PaintWindow(hwnd);
    return found;
}

// ---------------------------------------------------------------------------
// Enumeration.

bool EnumWindows(const EnumWindowsProc& callback, LPARAM param) {
    // The top-level list is copied under the lock, so the callback may create or destroy windows.
    // Windows destroyed since then are skipped.
    std::vector<HWND> local;
    {
        auto& s = S();
        std::lock_guard lk(s.mu);
        local = s.top_level;
    }
    for (HWND h : local) {
        if (!IsWindow(h)) continue;
        if (!callback(h, param)) return false;
    }
    // The other processes' windows come from one list taken after this process's windows are done.
    for (const auto& rw : remote::ListOthers())
        if (!callback(rw.hwnd, param)) return false;
    return true;
}

}  // namespace ov::ui
