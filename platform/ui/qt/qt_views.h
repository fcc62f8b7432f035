#pragma once
// One Qt widget per window of the window system. A view shows what the
// window system holds (Apply) and reports what the user does through its
// host, which runs the matching input.h call on the window's thread. A view
// never changes the window system's state by itself: when the user acts, the
// widget may move ahead for a moment, and the state that comes back decides.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/backend.h"

namespace ov::ui::qt {

// Every Change bit: a full update.
inline constexpr std::uint32_t kAllChanges = 0xFFFFFFFFu;

// Name of the widget property that holds a view's window handle.
inline constexpr const char* kHwndProperty = "ovHwnd";

class View;

// What views need from the implementation.
class ViewHost {
  public:
    virtual ~ViewHost() = default;
    // Runs `action` on the thread of `hwnd` from its message loop, then
    // brings the view of `hwnd` up to date with what the window system made
    // of it (the action may have been refused).
    virtual void Report(HWND hwnd, std::function<void()> action) = 0;
    // A left click (button released) at `local`, a point of `widget`, as the
    // window system's click at that point of the top-level window: the window
    // system finds the window under it.
    virtual void ReportClick(QWidget* widget, QPoint local) = 0;
    // Asks for the custom-draw styles of every cell of a list (the hook runs
    // on the list's thread); they arrive through ListCellStyles.
    virtual void RequestCellStyles(HWND list, int rows, int columns) = 0;
    // The view of a window, null when it has none.
    virtual View* FindView(HWND hwnd) = 0;
};

class View {
  public:
    View(ViewHost& host, const WindowSnapshot& s);
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND parent() const { return parent_; }
    ThreadId thread() const { return thread_; }
    ControlKind kind() const { return kind_; }
    bool top_level() const { return parent_ == 0; }

    // The widget of the window (for a top-level window the Qt window).
    virtual QWidget* widget() = 0;
    // Where child windows go; (0, 0) of it is the client area's origin.
    virtual QWidget* container() { return widget(); }
    // Brings the widget in line with `s`; `changes` says what changed
    // (kAllChanges when created or resynchronised).
    virtual void Apply(const WindowSnapshot& s, std::uint32_t changes) = 0;
    // Frames (windows and dialogs) do not grey out when disabled, as on the
    // original platform; their input is refused instead.
    virtual bool refuses_input() const { return false; }
    // Custom-draw styles of a list view's cells (rows x columns).
    virtual void SetCellStyles(std::vector<std::vector<ListCellStyle>> styles) { (void)styles; }
    // Composes the picture of a top-level window with its frame and caption.
    virtual QImage Screenshot();

    ViewHost& host() { return host_; }

  protected:
    // Geometry, visibility, enabled state, font and cursor of a child control.
    void ApplyCommon(QWidget* w, const WindowSnapshot& s, std::uint32_t changes);

  private:
    ViewHost& host_;
    HWND hwnd_;
    HWND parent_;
    ThreadId thread_;
    ControlKind kind_;
};

// Makes the view of a window; `parent` is the container of the parent's view
// (null for top-level windows). The view is its widget: Qt owns it through
// its parent, and a top-level one is deleted with deleteLater.
View* CreateView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);

// The view whose widget is `w` or contains it (null for widgets of no window).
View* ViewOfWidget(ViewHost& host, QWidget* w);

}  // namespace ov::ui::qt
