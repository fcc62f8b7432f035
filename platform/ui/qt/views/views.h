#pragma once
// What the views of the different kinds of windows share, and the function
// that makes each kind's view (CreateView picks one). Each kind's view lives
// in its own file beside this one. Internal to the Qt implementation.

#include <QMouseEvent>
#include <QWidget>

#include "platform/ui/qt/qt_views.h"

class QAbstractButton;

namespace ov::ui::qt {

// Tags a widget with the window it shows (kHwndProperty).
void MarkWidget(QWidget* w, HWND hwnd);

// A view that is its own widget: the Qt widget class W, tagged with the
// window it shows.
template <class W>
class WidgetView : public W, public View {
  public:
    WidgetView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : W(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
    }
    QWidget* widget() override { return this; }
};

// Text and background colours of a control (statics, check boxes, group
// boxes); no background colour leaves the parent showing through.
void ApplyColors(QWidget* w, const WindowColors& colors);

// A left button released inside `widget` goes to the window system as a
// click at that point; the window system finds the window under it.
void ReportClickInside(ViewHost& host, QWidget* widget, QMouseEvent* e);

// Each click of a Qt button goes to the window system as a click on `hwnd`.
void ReportButtonClicks(ViewHost& host, HWND hwnd, QAbstractButton* button);

// The views, by kind.
View* MakeFrameView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeStaticView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakePushButtonView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeCheckBoxView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeGroupBoxView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeOwnerDrawView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeComboView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeListView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeTabView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeProgressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeDateTimeView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);
View* MakeIpAddressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent);

}  // namespace ov::ui::qt
