// What every view does (the View base), the helpers the views of the
// different kinds share, and CreateView, which picks the view of a window by
// its kind. The views themselves are in views/, one file per kind.

#include "platform/ui/qt/qt_views.h"

#include <QAbstractButton>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

// The handle, parent, thread and kind are copied from the snapshot once and have no setters, so
// they stay fixed for the view's life. top_level() is simply parent_ == 0.
View::View(ViewHost& host, const WindowSnapshot& s)
    : host_(host), hwnd_(s.hwnd), parent_(s.parent), thread_(s.thread), kind_(s.kind) {}

// Grabs the widget's current rendering. If widget() returns null, the result is a null QImage
// instead.
QImage View::Screenshot() {
    QWidget* w = widget();
    return w ? w->grab().toImage() : QImage();
}

void View::ApplyCommon(QWidget* w, const WindowSnapshot& s, std::uint32_t changes) {
    // Geometry is re-applied on a style change as well as a geometry change. Each setter runs only
    // when the value differs, which avoids needless relayouts and repaints.
    if (changes & (kChangeGeometry | kChangeStyle)) {
        const QRect r = ToQRect(s.rect);
        if (w->geometry() != r) w->setGeometry(r);
    }
    if (changes & kChangeFont) {
        const QFont f = ToQFont(s.font);
        if (!(w->font() == f)) w->setFont(f);
    }
    if (changes & kChangeEnabled) w->setEnabled(s.enabled);
    // The cursor is refreshed under the colours bit. Cursor::Hand gives the pointing hand; every
    // other value drops back to the cursor the widget inherits.
    if (changes & kChangeColors) {
        if (s.cursor == Cursor::Hand) {
            w->setCursor(Qt::PointingHandCursor);
        } else {
            w->unsetCursor();
        }
    }
    // Visibility is set last, so a widget being shown already has its geometry, font and enabled
    // state.
    if (changes & kChangeVisible) w->setVisible(s.visible);
}

// Walks up the parent chain to the first widget carrying kHwndProperty. This lets an inner child
// that MarkWidget has tagged, or any unmarked descendant, resolve to its view. It stops at that
// first marked widget even when FindView returns null for its handle.
View* ViewOfWidget(ViewHost& host, QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHwndProperty);
        if (v.isValid()) return host.FindView(static_cast<HWND>(v.toULongLong()));
    }
    return nullptr;
}

// The handle is stored as a qulonglong; ViewOfWidget reads it back with toULongLong and casts it
// to HWND.
void MarkWidget(QWidget* w, HWND hwnd) {
    w->setProperty(kHwndProperty, QVariant::fromValue<qulonglong>(hwnd));
}

void ApplyColors(QWidget* w, const WindowColors& colors) {
    QPalette pal = w->palette();
    // A widget with no parent falls back to a default QPalette.
    const QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    // Without its own text colour, the widget takes the parent's, so clearing a colour undoes it.
    pal.setColor(QPalette::WindowText,
                 colors.text ? ToQColor(*colors.text) : base.color(QPalette::WindowText));
    pal.setColor(QPalette::Text, colors.text ? ToQColor(*colors.text) : base.color(QPalette::Text));
    // The background is filled only for a colour that is not marked transparent. Otherwise
    // auto-fill is off, the parent shows through, and the Window colour is left as it was.
    const bool fill = colors.background && !colors.transparent_background;
    if (fill) pal.setColor(QPalette::Window, ToQColor(*colors.background));
    w->setPalette(pal);
    w->setAutoFillBackground(fill);
}

void ReportClickInside(ViewHost& host, QWidget* widget, QMouseEvent* e) {
    // Only a left-button release inside the widget's rect counts, so pressing, dragging out and
    // releasing outside reports nothing. The point is in the widget's own coordinates.
    if (e->button() == Qt::LeftButton && widget->rect().contains(e->position().toPoint())) {
        host.ReportClick(widget, e->position().toPoint());
    }
}

void ReportButtonClicks(ViewHost& host, HWND hwnd, QAbstractButton* button) {
    // The lambda captures the host by pointer. Because the button is the connection's context, the
    // connection ends when the button is destroyed; the host must outlive the button.
    ViewHost* hp = &host;
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [hwnd, hp] { hp->Report(hwnd, [hwnd] { input::Click(hwnd); }); });
}

View* CreateView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    ControlKind kind = s.kind;
    if (kind == ControlKind::Button) {
        // Button kinds are refined by the style's type bits. Any other type, including
        // BS_DEFPUSHBUTTON, stays a push button. The snapshot handed on still says Button.
        switch (s.style & BS_TYPEMASK) {
            case BS_AUTOCHECKBOX:
                kind = ControlKind::CheckBox;
                break;
            case BS_GROUPBOX:
                kind = ControlKind::GroupBox;
                break;
            case BS_OWNERDRAW:
                kind = ControlKind::OwnerDraw;
                break;
            default:
                break;
        }
    }
    switch (kind) {
        case ControlKind::Window:
        case ControlKind::Dialog:
        case ControlKind::Custom:
            return MakeFrameView(host, s, parent);
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            return MakeStaticView(host, s, parent);
        case ControlKind::Button:
            return MakePushButtonView(host, s, parent);
        case ControlKind::CheckBox:
            return MakeCheckBoxView(host, s, parent);
        case ControlKind::GroupBox:
            return MakeGroupBoxView(host, s, parent);
        case ControlKind::OwnerDraw:
            return MakeOwnerDrawView(host, s, parent);
        case ControlKind::Edit:
            return MakeEditView(host, s, parent);
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            return MakeComboView(host, s, parent);
        case ControlKind::ListView:
            return MakeListView(host, s, parent);
        case ControlKind::Tab:
            return MakeTabView(host, s, parent);
        case ControlKind::Progress:
            return MakeProgressView(host, s, parent);
        case ControlKind::DateTime:
            return MakeDateTimeView(host, s, parent);
        case ControlKind::IpAddress:
            return MakeIpAddressView(host, s, parent);
    }
    // A kind that no case returns for gets a frame view.
    return MakeFrameView(host, s, parent);
}

}  // namespace ov::ui::qt
