#pragma once
// The implementation behind the window system: what shows windows on a
// screen (the Qt library) or keeps nothing but state (headless).
//
// The window system owns all state: windows, their texts, styles, geometry,
// control contents, message queues and loops. An implementation mirrors that
// state on screen, reports what the user does through input.h, provides font
// and screen metrics, shows message boxes and saves screenshots. Logic never
// talks to an implementation directly.
//
// Choice (once per process, at the first use of the window system), by the
// environment variable OV_UI:
//   "headless"   the built-in headless implementation;
//   "offscreen"  the Qt library with its offscreen platform;
//   unset/other  the Qt library on the desktop.
// The Qt library is "libovui_qt.so" in the folder that holds libovplatform.so,
// loaded with dlopen; it exports
//     extern "C" ov::ui::Backend* ovui_qt_create_backend(const char* platform);
// (`platform` is "offscreen" or null) returning a new implementation, or null
// when it cannot start (no display). When the library is missing or returns
// null, the headless implementation is used and one line saying so goes to
// stderr.
//
// Threads. Every window belongs to the thread that created it. The calls
// below come on the thread that made the change: creation, destruction and
// user-driven changes on the window's own thread, changes made through the
// thin control calls possibly on another thread. An implementation with one
// GUI thread marshals them itself. It reports user actions by calling input.h
// on the window's thread (PostTask reaches that thread from another one).
//
// Message loop. The window system's loops (GetMessage, WaitMessage, the
// nested loops of DialogBox and MessageBox) run on the window's thread. When a
// loop has nothing to do it calls WaitForWork; the implementation processes
// its own events there (which may post, send or call input.h) and returns when
// Wake is called for that thread, when the time-out passes, or after it
// handled an event. An implementation that wants to run its own event loop
// instead calls PumpPending (window.h) on the window's thread whenever Wake
// was called, and whenever WaitForWork's time-out (the next timer) passes.
//
// Keep changes to this interface additive: new virtual functions get a
// default body.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace ov::ui {

// What changed in a window (OnWindowChanged), as bits.
// Window text: captions, edit text, static text.
inline constexpr std::uint32_t kChangeText = 1u << 0;
inline constexpr std::uint32_t kChangeEnabled = 1u << 1;
// Shown, hidden, minimized or restored.
inline constexpr std::uint32_t kChangeVisible = 1u << 2;
// Position or size.
inline constexpr std::uint32_t kChangeGeometry = 1u << 3;
// Style bits (default button, read-only, ...).
inline constexpr std::uint32_t kChangeStyle = 1u << 4;
inline constexpr std::uint32_t kChangeFont = 1u << 5;
// Picture of a static or button, window icons.
inline constexpr std::uint32_t kChangeImage = 1u << 6;
// WindowColors, cursor.
inline constexpr std::uint32_t kChangeColors = 1u << 7;
// Combo entries, list columns, rows and their texts, tabs.
inline constexpr std::uint32_t kChangeItems = 1u << 8;
// Combo and tab selection, list row states, check state.
inline constexpr std::uint32_t kChangeSelection = 1u << 9;
// Progress range and position, date-time value and format, IP fields.
inline constexpr std::uint32_t kChangeValue = 1u << 10;
// A new recorded drawing (paint.h).
inline constexpr std::uint32_t kChangeDrawing = 1u << 11;
// Scroll bar of the window, first row or line of a list or edit.
inline constexpr std::uint32_t kChangeScroll = 1u << 12;
// The window got or lost the keyboard focus.
inline constexpr std::uint32_t kChangeFocus = 1u << 13;
// Activated, brought to the front, z-order.
inline constexpr std::uint32_t kChangeActivation = 1u << 14;
// The redraw switch of a list or combo.
inline constexpr std::uint32_t kChangeRedraw = 1u << 15;
inline constexpr std::uint32_t kChangeSystemMenu = 1u << 16;

// What a control keeps beyond the fields every window has, by kind. The
// window system holds one for each window and a snapshot carries a copy, so a
// field added here reaches the implementations without further code.
struct ControlState {
    // Statics and buttons.
    ImagePtr image;
    int check = 0;
    // Edits: limit 0 is the default of 32767 characters; the selection is
    // [sel_start, sel_end).
    int limit = 0;
    char16_t password_char = 0;
    int sel_start = 0;
    int sel_end = 0;
    int first_visible_line = 0;
    // Combos, tabs.
    std::vector<ComboItem> combo_items;
    std::vector<std::u16string> tabs;
    int min_tab_width = 0;
    int cur_sel = -1;
    // List views.
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    DWORD list_ex_style = 0;
    int top_index = 0;
    // Progress bars.
    int range_min = 0;
    int range_max = 100;
    int pos = 0;
    int step = 10;
    // Date-time pickers: the range holds where has_min / has_max say so.
    SYSTEMTIME time;
    SYSTEMTIME time_min;
    SYSTEMTIME time_max;
    bool has_min = false;
    bool has_max = false;
    std::u16string format;
    // IP address controls: field values, -1 = blank; ranges.
    int ip_fields[4] = {-1, -1, -1, -1};
    int ip_low[4] = {0, 0, 0, 0};
    int ip_high[4] = {255, 255, 255, 255};
    // Redraw switch (lists, combos).
    bool redraw = true;
};

// A copy of everything about one window, taken under the window system's
// lock (consistent in itself). The control's own state is the base.
struct WindowSnapshot : ControlState {
    HWND hwnd = 0;
    HWND parent = 0;  // parent of a child window
    HWND owner = 0;   // owner of a top-level window
    ThreadId thread = 0;
    ControlKind kind = ControlKind::Window;
    std::u16string class_name;
    int id = 0;         // control id
    int dialog_id = 0;  // template id of a dialog
    std::u16string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    bool enabled = true;   // own state (IsWindowEnabled)
    bool visible = false;  // own WS_VISIBLE (not the ancestors')
    bool minimized = false;
    // A top-level window last shown without being activated (SW_SHOWNA and
    // the like) and not activated since: it appears without taking the focus.
    bool shown_inactive = false;
    RECT rect;    // relative to the parent's client area; screen for top-level
    RECT client;  // client area in window coordinates (inside the frame)
    FontSpec font;
    WindowColors colors;
    Cursor cursor = Cursor::Arrow;
    ImagePtr icon_big;
    ImagePtr icon_small;
    std::vector<WPARAM> removed_system_menu_items;
    std::vector<HWND> children;  // in creation order

    // A list view has a custom-draw hook (listview::GetCellStyle asks it).
    bool has_custom_draw = false;
    // Scroll bar of the window (WS_VSCROLL).
    SCROLLINFO vscroll;
    // Last recorded drawing.
    DrawList drawing;
};
// False when the window does not exist.
bool GetWindowSnapshot(HWND hwnd, WindowSnapshot* out);

// A message box the implementation is asked to show.
struct MessageBoxRequest {
    std::uint64_t id = 0;  // pass to CompleteMessageBox
    ThreadId thread = 0;   // the thread waiting for the answer
    HWND owner = 0;
    std::u16string text;
    std::u16string caption;
    UINT flags = 0;
    // Set when the answer is already known (scripted): the implementation may
    // show the box (for a screenshot) but completes it with this answer.
    std::optional<int> scripted_answer;
};
// Delivers the answer of a box (any thread).
void CompleteMessageBox(std::uint64_t id, int answer);

class Backend {
  public:
    virtual ~Backend() = default;

    // "headless" or the implementation's name.
    virtual const char* Name() const = 0;

    // --- Metrics -----------------------------------------------------------
    // Average character width and height of a font (dialog units).
    virtual FontMetrics GetFontMetrics(const FontSpec& font) = 0;
    virtual SIZE GetTextExtent(const FontSpec& font, std::u16string_view text) = 0;
    virtual std::vector<MonitorInfo> GetMonitors() = 0;
    virtual int GetScreenDpi() = 0;
    // A system metric (SM_*), or -1 to use the window system's default.
    // May be called while the window system holds its lock: must not call
    // back into the window system.
    virtual int GetSystemMetric(int index) {
        (void)index;
        return -1;
    }
    // A system colour (COLOR_*), or empty for the default.
    virtual std::optional<COLORREF> GetSysColor(int index) {
        (void)index;
        return std::nullopt;
    }

    // --- Message loop ------------------------------------------------------
    // See the introduction. Returns false when the implementation does not
    // serve this thread; the window system then waits by itself.
    virtual bool WaitForWork(ThreadId thread, std::uint32_t timeout_ms) = 0;
    // Something arrived for `thread` (posted or sent message, task, timer
    // change, quit, message box answer). Any thread; must not block.
    virtual void Wake(ThreadId thread) = 0;

    // --- Mirroring ---------------------------------------------------------
    // A window exists (children of a dialog follow their dialog; the dialog's
    // WM_INITDIALOG has not run yet). Read it with GetWindowSnapshot.
    virtual void OnWindowCreated(HWND hwnd) = 0;
    // The window is gone (after its WM_NCDESTROY, children before parents).
    virtual void OnWindowDestroyed(HWND hwnd) = 0;
    // Something of `changes` (Change bits) is different now.
    virtual void OnWindowChanged(HWND hwnd, std::uint32_t changes) = 0;

    // --- Message boxes -----------------------------------------------------
    // Starts showing a box and returns at once; the answer comes through
    // CompleteMessageBox. False: the implementation shows no boxes (the
    // window system answers by itself, as the headless one does).
    virtual bool BeginMessageBox(const MessageBoxRequest& request) = 0;

    // --- Screenshots -------------------------------------------------------
    // Saves a PNG of the top-level window `top` as it is now. Called on the
    // window's thread when OV_SCREENSHOT_DIR is set: after a top-level window
    // or dialog was shown, and after a child dialog (a page) was shown in it,
    // once the thread's queue is idle. False when nothing was saved.
    virtual bool SaveScreenshot(HWND top, const std::filesystem::path& png) = 0;

    // --- Notification area (tray.h) ----------------------------------------
    // Whether the desktop has a notification area now. Any thread; must not
    // call back into the window system.
    virtual bool HasNotificationArea() { return false; }
    // Icon (hwnd, id) was added or changed, or is gone: read it with
    // GetTrayIcon (false: remove it). Called on the thread that made the
    // change, outside the window system's locks. The implementation reports
    // clicks with ClickTrayIcon.
    virtual void OnTrayIconChanged(HWND hwnd, UINT id) {
        (void)hwnd;
        (void)id;
    }
};

// The process's implementation (chosen at the first call).
Backend& GetBackend();
// Wakes `thread` in the implementation, if one has been chosen; never
// chooses one.
void WakeBackend(ThreadId thread);
// Whether the implementation has been chosen yet.
bool BackendChosen();
// Replaces the implementation before any window exists (tests). Returns
// false when windows already exist.
bool SetBackend(std::unique_ptr<Backend> backend);
// The headless implementation: 8x16 pixel characters for every font (so one
// horizontal dialog unit is 2 pixels, one vertical 2 pixels), one 1024x768
// monitor at 96 DPI with a 1024x728 work area, no boxes, no screenshots, and
// a notification area that shows nothing.
std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace ov::ui

extern "C" {
// Entry point of the Qt library (see above).
using OvUiCreateBackendFn = ov::ui::Backend* (*)(const char* platform);
}
