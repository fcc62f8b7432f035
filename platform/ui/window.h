#pragma once
// The window system: window classes, windows, message queues and loops,
// sent and posted messages, timers, focus, geometry, scrolling and the
// enumeration of top-level windows across the user's processes.
//
// Threads. Every window belongs to the thread that created it; that thread's
// message loop runs its procedure. Any thread may read a window's state and
// call the thin control calls of controls.h; destroying a window is reserved
// to its thread. A thread gets a message queue the first time it touches the
// window system.
//
// SendMessage on the window's own thread calls the procedure directly. From
// another thread it hands the message to the window's thread and waits for the
// result; while it waits, messages sent to the waiting thread are handled, so
// two threads that send to each other never deadlock. The wait ends with 0 when
// the target window is destroyed or its thread ends. Windows of other
// processes are reached through the same calls (handles carry the process).
//
// Messages to windows of other processes are limited to private messages
// (WM_USER up to WM_APP - 1) whose parameters are plain numbers or atoms; a
// program names the private messages that carry pointers with
// KeepMessagesInProcess, and those never leave their process. Sending to
// another process waits at most 30 s (system time) unless a shorter time-out
// is given, and returns 0 when that process ended.
//
// Posted messages of one queue keep their order. Every wait and every timer
// runs on ov::SystemClock().

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/types.h"

namespace ov::ui {

// ---------------------------------------------------------------------------
// Styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  // on top-level windows
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  // on top-level windows
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// Dialog styles (DS_*), on the dialog window itself.
inline constexpr DWORD DS_SETFONT = 0x00000040;
inline constexpr DWORD DS_MODALFRAME = 0x00000080;
inline constexpr DWORD DS_CONTROL = 0x00000400;
inline constexpr DWORD DS_CENTER = 0x00000800;

// ---------------------------------------------------------------------------
// Window procedures and classes.

// A window procedure. The result is what SendMessage returns.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The default handling of a message for a plain window (WM_CLOSE destroys
// the window, WM_SYSCOMMAND minimizes, restores and closes, WM_KEYDOWN VK_F1
// sends WM_HELP, WM_HELP goes on to the parent, WM_PAINT validates). In a
// top-level window that is no dialog but holds pages (child dialogs) or has
// WS_EX_CONTROLPARENT, the keys that reach it give the dialog keys: Tab and
// Shift+Tab move the focus between its tab stops, Ctrl+Tab, Ctrl+Shift+Tab,
// Ctrl+Page Down and Ctrl+Page Up switch its tabs, and Esc presses the
// focused page's Cancel button, else closes the window as its close box.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls `proc` (for subclassing: the procedure that was replaced).
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct WNDCLASS {
    std::u16string name;
    WNDPROC proc;        // DefWindowProc when empty
    int cbWndExtra = 0;  // bytes of per-window extra data, multiple of 8
    UINT style = 0;      // CS_* (kept, no effect)
    ImagePtr icon;       // big icon of windows of this class
    ImagePtr small_icon;
    Cursor cursor = Cursor::Arrow;
    std::optional<COLORREF> background;  // empty: the system's button face colour
};

// The built-in class of dialogs. GetClassInfo on it returns a class whose
// procedure is the dialog manager; a copy registered under another name (with
// its own icon) makes a dialog class that templates can name.
inline constexpr std::u16string_view kDialogClass = u"#32770";

// Registers a class for this process. Returns an atom-like nonzero value, or
// 0 when the name is taken or empty.
ATOM RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(std::u16string_view name);
bool GetClassInfo(std::u16string_view name, WNDCLASS* out);

// ---------------------------------------------------------------------------
// Creating and destroying windows.

// Creates a window of a registered class (or of a built-in control class,
// see controls.h). Sends WM_NCCREATE and WM_CREATE (lParam = `param`); a
// WM_CREATE result of -1 destroys the window again and returns 0. A window
// with WS_VISIBLE is shown after WM_CREATE. `parent` is the parent for
// WS_CHILD windows and the owner otherwise. `menu_or_id` is a child's
// control id. Coordinates are pixels relative to the parent's client area
// (screen coordinates for top-level windows).
HWND CreateWindowEx(DWORD ex_style, std::u16string_view class_name, std::u16string_view title,
                    DWORD style, int x, int y, int width, int height, HWND parent, int menu_or_id,
                    LPARAM param = 0);
inline HWND CreateWindow(std::u16string_view class_name, std::u16string_view title, DWORD style,
                         int x, int y, int width, int height, HWND parent, int id,
                         LPARAM param = 0) {
    return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, id, param);
}

// Destroys the window, its owned windows and its children. Only the window's
// own thread may do it (false otherwise, and for a window that is already
// going). Owned windows go first; then the window gets WM_DESTROY, its
// children are destroyed (each receiving WM_DESTROY and WM_NCDESTROY), and the
// window gets WM_NCDESTROY, its last message. Posted messages still queued
// for it are dropped; threads waiting in SendMessage to it get 0.
bool DestroyWindow(HWND hwnd);

// True while `hwnd` names a live window (in this process or another one).
bool IsWindow(HWND hwnd);

// ---------------------------------------------------------------------------
// Messages.

// See the introduction. 0 for a window that does not exist.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
// SendMessage with a bound on the wait (system milliseconds). Returns false
// (and leaves *result 0) when the time ran out, the window does not exist or
// its thread (or process) ended.
bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                        std::uint32_t timeout_ms, LRESULT* result);

// Private messages whose parameters are pointers: from now on they are never
// sent to, posted to or taken from another process.
void KeepMessagesInProcess(std::initializer_list<UINT> messages);

// Queues the message for the window's thread. False when the window does not
// exist (or its process cannot be reached).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message without a window (hwnd 0) for a thread.
bool PostThreadMessage(ThreadId thread, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Makes the current thread's GetMessage return 0 (WM_QUIT) once its queue of
// posted messages is empty.
void PostQuitMessage(int exit_code);

// Runs `task` on `thread` from its message loop (as if a message had been
// posted there). False when the thread has no queue or has ended.
bool PostTask(ThreadId thread, std::function<void()> task);

ThreadId GetCurrentThreadId();
// Thread owning the window (0 when none; for windows of another process 0).
ThreadId GetWindowThreadId(HWND hwnd);
// Process owning the window (from the handle).
std::uint32_t GetWindowProcessId(HWND hwnd);

// Waits for the next message: handles sent messages meanwhile, generates
// WM_TIMER and WM_PAINT when due. Returns false for WM_QUIT (msg->wParam holds
// the exit code), true otherwise. `hwnd` 0 takes every message.
bool GetMessage(MSG* msg, HWND hwnd = 0, UINT min = 0, UINT max = 0);
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// Like GetMessage without waiting; false when nothing is there.
bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Waits until something arrives in the current thread's queue.
void WaitMessage();
// Generates WM_CHAR for printable keys (none are generated: typed text reaches
// edit controls as WM_CHAR directly). Returns false.
bool TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd. Messages without a window are not
// dispatched (returns 0). A posted task (PostTask) runs here.
LRESULT DispatchMessage(const MSG* msg);

// Processes everything that is pending for the current thread without
// waiting: sent messages, posted messages (through the thread's message
// filter, the dialog keys of the owning dialog, then DispatchMessage), due
// timers and paints. Returns the number of messages handled. WM_QUIT is left
// in place (the quit state stays set). Used by tests and by an implementation
// that runs its own event loop.
int PumpPending();

// A filter for every message the window system's own loops (modal dialogs,
// message boxes, PumpPending) take from the queue, before dialog keys and
// dispatch; returns true to swallow the message. One per thread. An
// application's own GetMessage loop calls it through CallMessageFilter.
using MessageFilter = std::function<bool(MSG&)>;
void SetThreadMessageFilter(MessageFilter filter);
bool CallMessageFilter(MSG& msg);

// A hook called by the window system's waiting loops (GetMessage, modal
// dialogs, message boxes) of the current thread whenever they have nothing to
// do, before they wait. Returning true means it did something and the loop
// looks again instead of waiting. One per thread; tests script modal dialogs
// with it.
void SetThreadIdleHook(std::function<bool()> hook);

// The standard loop: GetMessage, filter, accelerators (when given), dialog
// keys for the message's dialog, TranslateMessage, DispatchMessage; returns the
// exit code of WM_QUIT.
struct AccelTable;
int RunMessageLoop(const AccelTable* accel = nullptr, HWND accel_window = 0);

// ---------------------------------------------------------------------------
// Accelerators.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = FVIRTKEY;
    WORD key = 0;
    WORD cmd = 0;
};
struct AccelTable {
    std::vector<ACCEL> entries;
};
// When `msg` is a WM_KEYDOWN/WM_SYSKEYDOWN (for `hwnd` or one of its
// descendants) matching an entry with the current modifier keys, sends
// WM_COMMAND MAKEWPARAM(cmd, 1) to `hwnd` and returns true.
bool TranslateAccelerator(HWND hwnd, const AccelTable& table, const MSG* msg);
// State of a key as the last input left it: bit 0x8000 set while down.
std::int16_t GetKeyState(UINT vk);

// ---------------------------------------------------------------------------
// Timers (on the system clock).

// (Re)starts timer `id` of the window: WM_TIMER (wParam = id) every
// `elapse_ms`, at most one pending at a time. Returns id, or 0 when the window
// is not on this thread or does not exist.
std::uint64_t SetTimer(HWND hwnd, std::uint64_t id, std::uint32_t elapse_ms);
bool KillTimer(HWND hwnd, std::uint64_t id);

// ---------------------------------------------------------------------------
// State of a window.

bool SetWindowText(HWND hwnd, std::u16string_view text);
std::u16string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);
// Class name (at most `max_chars`, all of it when 0); works for windows of
// other processes too.
std::u16string GetClassName(HWND hwnd, std::size_t max_chars = 0);

// Returns the previous state (true = was disabled), as the platform call does.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Show commands. SW_SHOWNORMAL, SW_SHOW and SW_RESTORE activate a top-level
// window of the calling thread; SW_SHOWNOACTIVATE (shown, restored when
// minimized), SW_SHOWMINNOACTIVE (shown minimized) and SW_SHOWNA (shown as it
// is) leave the active window and the keyboard focus where they are, and the
// desktop is asked not to activate the window when it appears.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
// Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int cmd);
// Visible itself and all its ancestors.
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);

HWND GetParent(HWND hwnd);             // parent of a child, owner of a top-level window
HWND GetAncestorRoot(HWND hwnd);       // the top-level window above `hwnd` (itself when top-level)
bool IsChild(HWND parent, HWND hwnd);  // `hwnd` is a descendant of `parent`
// Children of a window in creation order (z-order from the top).
std::vector<HWND> GetChildren(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Window data slots.
inline constexpr int GWLP_WNDPROC =
    -4;  // not supported through SetWindowLongPtr: use SubclassWindow
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
// GWLP_USERDATA, GWLP_ID, GWL_STYLE, GWL_EXSTYLE or an offset 0, 8, ... below
// the class's cbWndExtra. Returns the previous value (0 on failure).
LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value);
LPARAM GetWindowLongPtr(HWND hwnd, int index);
int GetDlgCtrlID(HWND hwnd);

// Replaces the window's procedure and returns the previous one (empty when
// the window does not exist). The new procedure passes what it does not handle
// on with CallWindowProc(previous, ...).
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);

// Fonts, icons, colours, cursors: shown by the implementation.
void SetWindowFont(HWND hwnd, const FontSpec& font, bool redraw = true);
FontSpec GetWindowFont(HWND hwnd);
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
void SetWindowIcon(HWND hwnd, WPARAM which, ImagePtr icon);
// Text and background colour of a window (empty: the defaults); a
// transparent background lets the parent show through.
struct WindowColors {
    std::optional<COLORREF> text;
    std::optional<COLORREF> background;
    bool transparent_background = false;
};
void SetWindowColors(HWND hwnd, const WindowColors& colors);
WindowColors GetWindowColors(HWND hwnd);
void SetWindowCursor(HWND hwnd, Cursor cursor);
// Removes an entry (SC_SIZE, ...) from the window's system menu.
void RemoveSystemMenuItem(HWND hwnd, WPARAM sc);

// ---------------------------------------------------------------------------
// Geometry. Window rectangles are in screen pixels; a child's position is
// relative to its parent's client area. The client area of a top-level
// window lies inside its frame and caption (see GetSystemMetrics).

bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);  // left = top = 0
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint = true);

inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
bool SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);

// Grows a client rectangle to the window rectangle of a window with these
// styles (frame and caption added).
bool AdjustWindowRectEx(RECT* rect, DWORD style, DWORD ex_style);

bool ClientToScreen(HWND hwnd, POINT* p);
bool ScreenToClient(HWND hwnd, POINT* p);
// Maps points from the client coordinates of `from` to those of `to` (0 =
// the screen).
bool MapWindowPoints(HWND from, HWND to, POINT* points, int count);
bool MapWindowRect(HWND from, HWND to, RECT* rect);
// The child of `parent` (directly) under the client point, 0 when none.
HWND ChildWindowFromPoint(HWND parent, POINT p);

// Tracking limits asked with WM_GETMINMAXINFO before a size change by the user.
struct MINMAXINFO {
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);

// Monitors and DPI.
struct MonitorInfo {
    RECT area;       // the monitor in screen pixels
    RECT work_area;  // without task bars
    bool primary = false;
};
std::vector<MonitorInfo> GetMonitors();
MonitorInfo GetPrimaryMonitor();
// Logical pixels per inch horizontally (96 = 100 %).
int GetScreenDpi();

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_HIGHLIGHT = 13;
COLORREF GetSysColor(int index);

// ---------------------------------------------------------------------------
// Focus and activation (per thread, as the platform keeps it).

// Sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window and
// activates the new one's top-level window; returns the previous focus. A
// window of another thread or a destroyed window does not take the focus
// (returns 0). Disabling, hiding or destroying the window that has the focus
// (or one of its ancestors) leaves the thread without focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Activates the top-level window above `hwnd` and brings it to the front
// (for another process's window, that process does it).
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// The owned popup of `hwnd` that was active last, or `hwnd` itself.
HWND GetLastActivePopup(HWND hwnd);
bool BringWindowToTop(HWND hwnd);

// ---------------------------------------------------------------------------
// Scrolling of a window with WS_VSCROLL/WS_HSCROLL.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_TRACKPOS = 0x10;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT fMask = SIF_ALL;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
// Sets what fMask names; the position is kept within [nMin, nMax - nPage + 1].
// Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw = true);
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int GetScrollPos(HWND hwnd, int bar);
// Moves every child of the window by (dx, dy) pixels.
bool ScrollWindow(HWND hwnd, int dx, int dy);

// ---------------------------------------------------------------------------
// Painting (see paint.h for the drawing calls).

// Marks the window for repainting; the paint (WM_PAINT to the procedure, or
// WM_DRAWITEM to the parent of an owner-drawn control) happens when the
// thread's queue has nothing else to do, and only while the window is visible.
bool InvalidateRect(HWND hwnd, const RECT* rect = nullptr, bool erase = true);
// Paints the window now when it is marked and visible.
bool UpdateWindow(HWND hwnd);

// ---------------------------------------------------------------------------
// Top-level windows of this process and of the user's other processes.

// Calls `callback` for each top-level window: this process's windows first
// (in creation order), then those of the user's other processes that run
// windows. Stops when the callback returns false. Returns false when stopped.
using EnumWindowsProc = std::function<bool(HWND hwnd, LPARAM param)>;
bool EnumWindows(const EnumWindowsProc& callback, LPARAM param);

}  // namespace ov::ui
