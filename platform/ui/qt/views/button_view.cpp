// The views of buttons: push buttons, check boxes, group boxes and
// owner-drawn buttons (which show what their owner recorded for them).

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

class ButtonView final : public WidgetView<QPushButton> {
  public:
    // Clicks go through ReportButtonClicks, so input::Click runs on the window's thread, and the
    // checked or pressed state the window system keeps comes back through Apply.
    ButtonView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        // In a QDialog an auto-default button becomes the default while it has focus. With this
        // off, only BS_DEFPUSHBUTTON in Apply makes a button the default.
        setAutoDefault(false);
        ReportButtonClicks(host, s.hwnd, this);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (text() != t) setText(t);
        // The default flag is recomputed on every Apply, whatever the change bits.
        setDefault((s.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (changes & kChangeImage) {
            // A null pixmap clears the icon. Otherwise the icon size is set to the pixmap's own
            // size, so it is not scaled to the style's icon size.
            const QPixmap pm = ToPixmap(s.image);
            setIcon(pm.isNull() ? QIcon() : QIcon(pm));
            if (!pm.isNull()) setIconSize(pm.size());
        }
    }
};

class CheckView final : public WidgetView<QCheckBox> {
  public:
    CheckView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        ReportButtonClicks(host, s.hwnd, this);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (text() != t) setText(t);
        // Blocks the box's signals for the rest of Apply, so showing the window system's state
        // does not fire toggled or stateChanged handlers.
        const QSignalBlocker block(this);
        // Only BST_CHECKED shows as checked; every other value, including an indeterminate state,
        // shows unchecked.
        setChecked(s.check == BST_CHECKED);
        if (changes & kChangeColors) ApplyColors(this, s.colors);
    }
};

class GroupView final : public WidgetView<QGroupBox> {
  public:
    GroupView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        // The controls a group box frames are its siblings: it must never
        // cover them or take their clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The box is transparent to the mouse and never takes focus; it only frames its siblings.
        setFocusPolicy(Qt::NoFocus);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (title() != t) setTitle(t);
        if (changes & kChangeColors) ApplyColors(this, s.colors);
        // Re-stacked below its siblings on every Apply, so the controls it frames paint over it
        // whatever order they were created or raised in.
        lower();
    }
};

// Owner-drawn buttons show what their owner recorded for them.
class OwnerDrawView final : public WidgetView<QWidget> {
  public:
    OwnerDrawView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        setFocusPolicy(Qt::NoFocus);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        // The drawing is replaced wholesale and a repaint is scheduled; paintEvent paints from
        // this copy.
        drawing_ = s.drawing;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (drawing_.empty()) {
            // With nothing recorded, the button is filled with the palette's button colour rather
            // than left blank.
            p.fillRect(rect(), palette().color(QPalette::Button));
            return;
        }
        PaintDrawList(p, drawing_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A plain QWidget has no clicked signal, so the click is detected here: a left-button
        // release inside the rect, reported as input::Click through the host.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        const HWND h = hwnd();
        host().Report(h, [h] { input::Click(h); });
    }

  private:
    DrawList drawing_;
};

}  // namespace

// These factories are what CreateView calls; the returned view is its own widget, owned through
// its Qt parent.
View* MakePushButtonView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new ButtonView(host, s, parent);
}

View* MakeCheckBoxView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new CheckView(host, s, parent);
}

View* MakeGroupBoxView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new GroupView(host, s, parent);
}

View* MakeOwnerDrawView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new OwnerDrawView(host, s, parent);
}

}  // namespace ov::ui::qt
