#pragma once
// Internal state of the window system, shared by its source files. Not part
// of the public interface.
//
// Locking. One process-wide mutex (State::mu) guards the window table, the
// class table and every field of every Window. Each thread queue has its own
// mutex for its queues and wake-up state. Never call a window procedure or
// the implementation (Backend) while holding State::mu; the order when both
// are needed is State::mu before a queue's mutex.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace ov::ui::detail {

struct ThreadQueue;

// A message handed to another thread by SendMessage, waiting for its result.
struct SentMessage {
    HWND hwnd = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The waiting thread's queue; `done` and `result` are guarded by its mutex.
    std::shared_ptr<ThreadQueue> sender;
    LRESULT result = 0;
    bool done = false;
    bool delivered = false;  // the handler ran (false: released with 0)
};

// One entry of the posted queue: a message or a task.
struct Posted {
    MSG msg;
    std::function<void()> task;
};

struct Timer {
    HWND hwnd = 0;
    std::uint64_t id = 0;
    std::uint32_t elapse = 0;
    std::uint64_t due = 0;  // system clock ms
};

struct PendingScreenshot {
    HWND top = 0;
    int dialog_id = 0;
    // The window's "<id>_latest.png", replaced at every change, rather than
    // a new numbered picture.
    bool latest = false;
};

// The message queue of one thread.
struct ThreadQueue {
    ThreadId id = 0;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<SentMessage>> inbox;
    bool quit = false;
    int quit_code = 0;
    bool alive = true;
    bool woken = false;

    // Used only by the owning thread (no lock needed).
    std::vector<Timer> timers;
    HWND focus = 0;
    HWND active = 0;
    UINT key_modifiers = 0;  // input::kShift | kControl | kAlt of the message in hand
    MessageFilter filter;
    std::function<bool()> idle_hook;
    std::vector<PendingScreenshot> screenshots;
    int send_depth = 0;
};

struct Window {
    HWND hwnd = 0;
    ThreadId thread = 0;
    std::u16string class_name;
    ControlKind kind = ControlKind::Window;
    WNDPROC proc;
    // Dialogs.
    DLGPROC dlgproc;
    int dialog_id = 0;
    FontMetrics base_units;
    bool modal = false;
    bool ended = false;
    INT_PTR end_result = 0;
    int default_button = 0;
    // Relations.
    HWND parent = 0;  // children
    HWND owner = 0;   // top-level windows
    std::vector<HWND> children;
    HWND last_active_popup = 0;
    // State.
    std::u16string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    int id = 0;
    RECT rect;          // child: parent client coordinates; top-level: screen
    RECT restore_rect;  // top-level: the rectangle before minimizing
    bool minimized = false;
    // Top-level: last shown by a command that does not activate, and not
    // activated since.
    bool shown_inactive = false;
    LPARAM userdata = 0;
    std::vector<LPARAM> extra;
    FontSpec font;
    WindowColors colors;
    Cursor cursor = Cursor::Arrow;
    ImagePtr icon_big;
    ImagePtr icon_small;
    std::vector<WPARAM> removed_menu;
    SCROLLINFO vscroll{SIF_ALL, 0, 0, 0, 0, 0};
    SCROLLINFO hscroll{SIF_ALL, 0, 0, 0, 0, 0};
    bool destroying = false;
    bool dirty = false;
    DrawList drawing;
    // The control's state (backend.h), copied whole into snapshots.
    ControlState ctl;
    // A list view's custom-draw hook. Kept out of ControlState: snapshots go
    // to other threads, and the hook runs only on the list's own.
    ListCustomDraw custom_draw;
};

struct ClassInfo {
    WNDCLASS wc;
    ATOM atom = 0;
    bool builtin = false;
    ControlKind kind = ControlKind::Window;
};

struct State {
    std::mutex mu;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> top_level;  // creation order
    std::map<std::u16string, ClassInfo> classes;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue>> queues;
    std::uint32_t next_counter = 1;
    ATOM next_atom = 0xC000;
    // Windows waiting to be painted, per owning thread.
    std::unordered_map<ThreadId, std::vector<HWND>> dirty;
    HWND foreground = 0;
    std::uint32_t pid = 0;
};

State& S();
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(ThreadId id);  // null when gone
// Wakes a thread's loops (its condition variable and the implementation).
void WakeQueue(ThreadQueue& q);

// Window lookup under S().mu (caller holds the lock). Null when gone.
Window* FindLocked(HWND hwnd);
std::shared_ptr<Window> Find(HWND hwnd);
bool IsLocalHandle(HWND hwnd);

// The way code reaches one window by its handle: takes S().mu, finds the
// window and returns what `f` makes of it, or `fallback` when the window is
// gone. `f` may read and change the window (and, the lock being held, look up
// others with FindLocked); it must not call a window procedure or the
// implementation.
template <class R, class F>
R ReadWindow(HWND hwnd, R fallback, F&& f) {
    auto& s = S();
    std::lock_guard lk(s.mu);
    Window* w = FindLocked(hwnd);
    if (!w) return fallback;
    return f(*w);
}

// The same for an `f` that returns nothing: whether the window was there.
template <class F>
bool WithWindow(HWND hwnd, F&& f) {
    return ReadWindow(hwnd, false, [&](Window& w) {
        f(w);
        return true;
    });
}

// Calls the window's procedure on the current thread.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Tells the implementation about a change (never under S().mu).
void Changed(HWND hwnd, std::uint32_t changes);

// Creation with all the knobs dialogs need.
struct CreateParams {
    DWORD ex_style = 0;
    std::u16string class_name;
    std::u16string title;
    DWORD style = 0;
    RECT rect;
    HWND parent = 0;
    int id = 0;
    LPARAM param = 0;
    // For dialogs.
    bool dialog = false;
    int dialog_id = 0;
    DLGPROC dlgproc;
    std::optional<FontSpec> font;
    FontMetrics base_units;
    bool send_create = true;
};
HWND CreateWindowInternal(const CreateParams& p);

// Non-client insets of a style (frame and caption), in pixels.
RECT NonClientInsets(DWORD style, DWORD ex_style, bool child);
int Metric(int index);

// Control behaviour.
ControlKind KindOfClass(std::u16string_view class_name, DWORD style, bool* builtin);
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT NotifyCommand(HWND control, WORD code);
LRESULT NotifyParent(HWND control, NMHDR* hdr);
// Marks paintable windows of a subtree dirty.
void MarkDirtyTree(HWND hwnd);
// Paints one dirty window of the current thread; false when none.
bool PaintOne(ThreadQueue& q);
// Takes the pending screenshots of the current thread.
bool TakeScreenshots(ThreadQueue& q);
void ScheduleScreenshot(HWND shown);

// Message loop core.
enum class Fetch { Message, Quit, Nothing };
Fetch FetchMessage(ThreadQueue& q, MSG* out, bool wait, const std::function<bool()>& stop);
// Runs a nested loop until `done` holds; returns false when WM_QUIT ended it
// (the quit is posted again).
bool RunModalLoop(HWND dialog, const std::function<bool()>& done);
// Handles one message as the window system's loops do (filter, dialog keys,
// dispatch).
void HandleLoopMessage(MSG& msg, HWND modal_dialog);
// Releases every sender waiting on a message for `hwnd` (window destroyed).
void ReleaseSendersFor(ThreadQueue& q, HWND hwnd);
void CompleteSent(const std::shared_ptr<SentMessage>& sm, LRESULT result, bool delivered);
// Waits for a sent message's result while handling messages sent to this
// thread. False on time-out.
bool WaitForSent(const std::shared_ptr<SentMessage>& sm, std::uint32_t timeout_ms);
void RemoveTimersFor(ThreadQueue& q, HWND hwnd);

// DefWindowProc's part of a key press in a top-level window that is no
// dialog but holds controls or pages: Tab and Shift+Tab move the focus
// between its tab stops, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and
// Ctrl+Page Up switch its tabs, Esc presses the Cancel button of the dialog
// holding the focus, else closes the window (WM_SYSCOMMAND SC_CLOSE). False
// when the key is none of these or the window takes no dialog keys.
bool ControlParentKey(HWND hwnd, WPARAM vk, LPARAM lParam);

// Modifier bits carried in key messages' lParam (bits 40-42).
inline constexpr int kModifierShift = 40;
LPARAM KeyLParam(UINT modifiers);
UINT ModifiersOf(LPARAM lParam);

// Cross-process part (remote.cpp).
namespace remote {
// Makes this process reachable (after its first top-level window).
void EnsureEndpoint();
struct RemoteWindow {
    HWND hwnd = 0;
    std::u16string class_name;
};
std::vector<RemoteWindow> ListOthers();
bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::uint32_t timeout_ms,
          LRESULT* result);
bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool Info(HWND hwnd, std::u16string* class_name);
bool Foreground(HWND hwnd);
// Messages another process may send or post: plain integers only.
bool IsRemoteSafeMessage(UINT msg);
}  // namespace remote

// Text helpers.
int MulDiv(int a, int b, int c);

}  // namespace ov::ui::detail
