// The view of a window of a registered class or a dialog: a frame whose
// client area shows what the window's procedure drew, with the window's
// scroll bar. A top-level one is a Qt window: its moves, resizes, minimizing
// and closing by the user go to the window system.

#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Mirrors a window-system window, given as a WindowSnapshot, in a Qt widget, and turns the user's
// Qt actions back into window-system input. The window system drives FrameView through Apply,
// which stores the snapshot in state_ and then touches only what the change bits name: font,
// layout, scroll bar, title, icon, cursor, repaint, visibility and raising. ClientArea is a child
// widget that paints through FrameView::PaintClient and forwards clicks and wheel turns to the
// host. In the other direction, close, minimize, restore, activation, moves, resizes and
// scroll-bar actions become closures passed to host().Report. The applying_ flag keeps the state,
// move and resize events that Apply itself causes from being reported back as user actions.
class FrameView;

// Child widget covering the client rectangle; it keeps no state of its own and both paints and
// reports through the FrameView it is given, which is also its Qt parent here.
class ClientArea final : public QWidget {
  public:
    ClientArea(QWidget* parent, FrameView* frame) : QWidget(parent), frame_(frame) {}

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    FrameView* frame_;
};

class FrameView final : public QWidget, public View {
  public:
    // A view with a parent is a plain child widget; only a parentless one gets top-level flags
    // derived from the snapshot's styles.
    FrameView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QWidget(parent, parent ? Qt::Widget : TopLevelFlags(s)), View(host, s) {
        MarkWidget(this, s.hwnd);
        client_ = new ClientArea(this, this);
        WNDCLASS wc;
        // The class background is kept so PaintClient can fall back to it when the window sets no
        // colour; if GetClassInfo fails it stays empty and the palette colour is used instead.
        if (GetClassInfo(s.class_name, &wc)) class_background_ = wc.background;
        // Closing the top-level widget must not delete it; closeEvent ignores the event anyway,
        // and the view's lifetime stays with whoever created it.
        if (!parent) setAttribute(Qt::WA_DeleteOnClose, false);
    }

    QWidget* widget() override { return this; }
    QWidget* container() override { return client_; }
    bool refuses_input() const override { return !state_.enabled; }

    // changes is a set of kChange bits; the snapshot is stored whole, but widget work is limited
    // to the flagged parts, plus a relayout whenever rect, client rect or style differ from the
    // stored ones even when no geometry bit is set.
    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        // Held true to the end so the Qt events raised by the changes below are not mistaken for
        // user actions in changeEvent, moveEvent and resizeEvent.
        applying_ = true;
        // Computed before state_ is overwritten, because it needs the old values.
        const bool geometry_changed =
            !(s.rect == state_.rect) || !(s.client == state_.client) || s.style != state_.style;
        state_ = s;
        if (changes & kChangeFont) {
            const QFont f = ToQFont(s.font);
            if (!(font() == f)) setFont(f);
        }
        if ((changes & (kChangeGeometry | kChangeStyle | kChangeScroll)) || geometry_changed) {
            Layout();
        }
        // Runs after Layout, so a bar that Layout has just created gets its range and value.
        if (changes & kChangeScroll) ApplyScroll();
        // Title and icon belong to the Qt window, so child views skip them.
        if (top_level()) {
            if (changes & kChangeText) setWindowTitle(ToQ(s.text));
            if (changes & kChangeImage) ApplyIcons();
        }
        // The cursor travels with the colours bit; any cursor other than Hand falls back to the
        // inherited one.
        if (changes & kChangeColors) {
            if (s.cursor == Cursor::Hand) {
                client_->setCursor(Qt::PointingHandCursor);
            } else {
                client_->unsetCursor();
            }
        }
        if (changes & (kChangeColors | kChangeDrawing | kChangeRedraw)) client_->update();
        if (changes & kChangeVisible) ApplyVisible();
        // A full update (creation, or after a user action) keeps the order.
        // A window shown without activation is raised but leaves the focus
        // where the user has it.
        if (changes != kAllChanges && (changes & kChangeActivation) && s.visible) {
            raise();
            if (top_level() && !s.shown_inactive) activateWindow();
        }
        applying_ = false;
    }

    QImage Screenshot() override;

    // Background order is the window's own colour, then the class colour, then the palette's
    // window colour; a transparent background skips the fill so only the draw list shows. The draw
    // list is painted last, over the background.
    void PaintClient(QPainter& p) {
        if (!state_.colors.transparent_background) {
            QColor bg = palette().color(QPalette::Window);
            if (state_.colors.background) {
                bg = ToQColor(*state_.colors.background);
            } else if (class_background_) {
                bg = ToQColor(*class_background_);
            }
            p.fillRect(client_->rect(), bg);
        }
        PaintDrawList(p, state_.drawing);
    }

  protected:
    // Draws only the border of a child view: a sunken two-pixel frame for the client-edge style,
    // otherwise a one-pixel line for WS_BORDER; the client widget covers the rest. Top-level views
    // return at once because the desktop draws their frame.
    void paintEvent(QPaintEvent*) override {
        if (top_level()) return;
        QPainter p(this);
        if (state_.ex_style & WS_EX_CLIENTEDGE) {
            QStyleOptionFrame opt;
            opt.initFrom(this);
            opt.rect = rect();
            opt.lineWidth = 2;
            opt.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
        } else if (state_.style & WS_BORDER) {
            p.setPen(palette().color(QPalette::WindowText));
            // The -1 adjustment keeps the right and bottom lines inside the widget, since
            // drawRect's outline reaches one pixel past the rectangle's width and height.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void closeEvent(QCloseEvent* e) override {
        // The window system decides whether the window goes. This code never
        // closes its own windows, so every request comes from the user: the
        // close box, or the desktop closing the window.
        e->ignore();
        const HWND h = hwnd();
        // The request goes on as a close-box press for the window system to act on.
        host().Report(h, [h] { input::CloseBox(h); });
    }

    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        // Child views have no window state, and events raised inside Apply only echo state the
        // window system already has.
        if (!top_level() || applying_) return;
        const HWND h = hwnd();
        if (e->type() == QEvent::WindowStateChange) {
            // Reported only when Qt and the snapshot disagree, so a minimize that Apply itself
            // requested is not sent again; a restore is reported only while the widget is visible.
            if (isMinimized() && !state_.minimized) {
                host().Report(h, [h] { input::SysCommand(h, SC_MINIMIZE); });
            } else if (!isMinimized() && state_.minimized && isVisible()) {
                host().Report(h, [h] { input::SysCommand(h, SC_RESTORE); });
            }
        } else if (e->type() == QEvent::ActivationChange && isActiveWindow() && state_.enabled) {
            // The check sits inside the closure, so it sees the active window at the moment the
            // closure runs, and an already active window gets no second activation.
            host().Report(h, [h] {
                if (GetActiveWindow() != h) input::Activate(h);
            });
        }
    }

    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        // Only spontaneous moves, those coming from the window manager, of a visible top-level
        // window count.
        if (!top_level() || applying_ || !e->spontaneous() || !isVisible()) return;
        // The frame's top-left is compared with the window rect's, which includes the caption, so
        // a move to where the snapshot already is reports nothing.
        const QPoint at = frameGeometry().topLeft();
        if (at.x() == state_.rect.left && at.y() == state_.rect.top) return;
        const HWND h = hwnd();
        host().Report(h, [h, at] { input::MoveByUser(h, at.x(), at.y()); });
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // The client widget follows every resize of a top-level view, including those Apply makes,
        // before the filters below.
        if (top_level()) LayoutClient(rect());
        if (!top_level() || applying_ || !e->spontaneous() || !isVisible()) return;
        // applied_size_ is the size Layout last set, so a spontaneous event at that size is the
        // window manager confirming it.
        if (e->size() == applied_size_) return;
        // The Qt size is the client size, but the window system wants the outer size, so the frame
        // thickness from the snapshot is added. Example: rect 300x200 with client 292x170 gives a
        // frame of 8x30, so a user resize to 400x250 is reported as 408x280.
        const int frame_w = state_.rect.Width() - state_.client.Width();
        const int frame_h = state_.rect.Height() - state_.client.Height();
        const int w = e->size().width() + frame_w;
        const int hgt = e->size().height() + frame_h;
        const HWND h = hwnd();
        host().Report(h, [h, w, hgt] { input::ResizeByUser(h, w, hgt); });
    }

  private:
    // An owned window becomes a dialog and an unowned one a window; a tool-window style overrides
    // both. A caption needs all of WS_CAPTION's bits and gets only the buttons the style asks for;
    // without one the window is frameless.
    static Qt::WindowFlags TopLevelFlags(const WindowSnapshot& s) {
        Qt::WindowFlags f = s.owner ? Qt::Dialog : Qt::Window;
        if (s.ex_style & WS_EX_TOOLWINDOW) f = Qt::Tool;
        if ((s.style & WS_CAPTION) == WS_CAPTION) {
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (s.style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (s.style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
            if (s.style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
        } else {
            f |= Qt::FramelessWindowHint;
        }
        if (s.ex_style & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
        return f;
    }

    // Zero when the style has no vertical scroll bar, which keeps LayoutClient from placing the
    // bar and ApplyScroll from showing it.
    int ScrollBarWidth() const {
        if (!(state_.style & WS_VSCROLL)) return 0;
        return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }

    // The bar is created on first need and only hidden when WS_VSCROLL goes away, so it keeps its
    // connections if the style comes back.
    void Layout() {
        const WindowSnapshot& s = state_;
        if (s.style & WS_VSCROLL) {
            if (!vbar_) CreateScrollBar();
        } else if (vbar_) {
            vbar_->hide();
        }
        if (top_level()) {
            // The Qt window is the client area; the desktop draws frame and
            // caption.
            const QSize size(std::max(1, s.client.Width()), std::max(1, s.client.Height()));
            // Recorded so resizeEvent can tell this size from one the user made.
            applied_size_ = size;
            // Only a sizing frame lets the user resize; any other window is fixed at its client
            // size.
            if (s.style & WS_THICKFRAME) {
                setMinimumSize(1, 1);
                setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                if (this->size() != size) resize(size);
            } else if (this->size() != size || minimumSize() != size) {
                setFixedSize(size);
            }
            // Qt's frame corner is put at the window rect's corner, so caption and border land
            // where the window system has them.
            if (frameGeometry().topLeft() != QPoint(s.rect.left, s.rect.top)) {
                move(s.rect.left, s.rect.top);
            }
            LayoutClient(QRect(QPoint(0, 0), size));
        } else {
            // A child view uses the snapshot's rects directly: rect in parent coordinates, client
            // as an offset inside this widget.
            const QRect r = ToQRect(s.rect);
            if (geometry() != r) setGeometry(r);
            LayoutClient(ToQRect(s.client));
        }
    }

    // The scroll bar lies over the right edge of the client area, where the
    // window system leaves room for it.
    void LayoutClient(const QRect& client) {
        if (client_->geometry() != client) client_->setGeometry(client);
        const int bar = ScrollBarWidth();
        // The bar is shown only when its range is not empty; a range of 0 to 0 means nothing to
        // scroll, so it stays hidden.
        if (vbar_ && bar > 0) {
            // client.right()+1 is the first x past the client, so subtracting the width puts the
            // bar flush with the right edge; a client 200 wide at x 0 with a 16-pixel bar places
            // it at x 184.
            vbar_->setGeometry(client.right() + 1 - bar, client.top(), bar, client.height());
            vbar_->setVisible(vbar_->maximum() > vbar_->minimum());
            // Raised so the client widget, a sibling, never covers it.
            vbar_->raise();
        }
    }

    // Qt slider actions become scroll requests sent through the host. Line steps, page steps and
    // jumps to top or bottom are sent together with SB_ENDSCROLL as one finished scroll; a drag
    // sends SB_THUMBTRACK with each position, and the release sends SB_THUMBPOSITION and then
    // SB_ENDSCROLL.
    void CreateScrollBar() {
        vbar_ = new QScrollBar(Qt::Vertical, this);
        // Without focus, clicking the bar leaves keyboard focus where the window system put it.
        vbar_->setFocusPolicy(Qt::NoFocus);
        const HWND h = hwnd();
        ViewHost* host_ptr = &host();
        QObject::connect(
            vbar_, &QScrollBar::actionTriggered, vbar_, [this, h, host_ptr](int action) {
                WORD request = SB_ENDSCROLL;
                switch (action) {
                    case QAbstractSlider::SliderSingleStepAdd:
                        request = SB_LINEDOWN;
                        break;
                    case QAbstractSlider::SliderSingleStepSub:
                        request = SB_LINEUP;
                        break;
                    case QAbstractSlider::SliderPageStepAdd:
                        request = SB_PAGEDOWN;
                        break;
                    case QAbstractSlider::SliderPageStepSub:
                        request = SB_PAGEUP;
                        break;
                    case QAbstractSlider::SliderToMinimum:
                        request = SB_TOP;
                        break;
                    case QAbstractSlider::SliderToMaximum:
                        request = SB_BOTTOM;
                        break;
                    case QAbstractSlider::SliderMove: {
                        const int pos = vbar_->sliderPosition();
                        host_ptr->Report(h, [h, pos] { input::Scroll(h, SB_THUMBTRACK, pos); });
                        return;
                    }
                    // Any other action, such as SliderNoAction, reports nothing.
                    default:
                        return;
                }
                host_ptr->Report(h, [h, request] {
                    input::Scroll(h, request);
                    input::Scroll(h, SB_ENDSCROLL);
                });
            });
        QObject::connect(vbar_, &QScrollBar::sliderReleased, vbar_, [this, h, host_ptr] {
            const int pos = vbar_->sliderPosition();
            host_ptr->Report(h, [h, pos] {
                input::Scroll(h, SB_THUMBPOSITION, pos);
                input::Scroll(h, SB_ENDSCROLL);
            });
        });
    }

    // A SCROLLINFO maximum is the last unit of content, while a QScrollBar maximum is the last
    // value the top can take, so the page is subtracted. Example: nMin 0, nMax 99, nPage 10 gives
    // a range of 0 to 90 with page step 10; with nPage 0 the page counts as 1 and the range is 0
    // to 99.
    void ApplyScroll() {
        if (!vbar_) return;
        const SCROLLINFO& si = state_.vscroll;
        // Signals are blocked so these updates are not reported back as user scrolls.
        const QSignalBlocker block(vbar_);
        const int page = static_cast<int>(si.nPage);
        const int max = std::max(si.nMin, si.nMax - std::max(page, 1) + 1);
        vbar_->setRange(si.nMin, max);
        vbar_->setPageStep(std::max(1, page));
        vbar_->setSingleStep(1);
        // While the user is dragging, the incoming position is not forced on the thumb, so it
        // stays under the mouse.
        if (!vbar_->isSliderDown()) vbar_->setValue(si.nPos);
        // As on the desktop the design comes from, a bar with nothing to
        // scroll is not drawn at all (its place stays free).
        vbar_->setEnabled(max > si.nMin);
        // Even with something to scroll, the bar stays hidden when the style has no vertical
        // scroll bar.
        vbar_->setVisible(max > si.nMin && ScrollBarWidth() > 0);
    }

    // The big and small images are added to one QIcon so Qt can pick the size it needs; missing or
    // unconvertible ones are skipped, and with none an empty icon is set.
    void ApplyIcons() {
        QIcon icon;
        for (const ImagePtr& img : {state_.icon_big, state_.icon_small}) {
            if (!img) continue;
            const QPixmap pm = ToPixmap(img);
            if (!pm.isNull()) icon.addPixmap(pm);
        }
        setWindowIcon(icon);
    }

    // A child view just follows the visible flag. A top-level view gets its transient parent just
    // before a hidden window is shown, and WA_ShowWithoutActivating is set before any show call so
    // shown_inactive takes effect. The minimized flag maps onto showMinimized and showNormal.
    void ApplyVisible() {
        if (!top_level()) {
            setVisible(state_.visible);
            return;
        }
        if (!state_.visible) {
            hide();
            return;
        }
        if (!isVisible()) SetTransientParent();
        setAttribute(Qt::WA_ShowWithoutActivating, state_.shown_inactive);
        if (state_.minimized) {
            if (!isMinimized()) showMinimized();
        } else if (isMinimized()) {
            showNormal();
        } else if (!isVisible()) {
            show();
        }
    }

    // An owned window stays above its owner. The owner is not made the Qt
    // parent: a disabled owner would grey out the window it owns.
    void SetTransientParent() {
        if (!state_.owner) return;
        View* owner = host().FindView(state_.owner);
        QWidget* ow = owner ? owner->widget() : nullptr;
        if (!ow) return;
        ow = ow->window();
        // winId creates native windows for both widgets, so windowHandle is not null below.
        winId();
        ow->winId();
        if (windowHandle() && ow->windowHandle()) {
            windowHandle()->setTransientParent(ow->windowHandle());
        }
    }

    ClientArea* client_ = nullptr;
    // Created by Layout on first need; null until a style with WS_VSCROLL is seen.
    QScrollBar* vbar_ = nullptr;
    // The last applied snapshot; the user-event handlers compare against it so they report only
    // real changes.
    WindowSnapshot state_;
    std::optional<COLORREF> class_background_;
    QSize applied_size_;
    bool applying_ = false;
};

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    frame_->PaintClient(p);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
    ReportClickInside(frame_->host(), this, e);
}

// Only the vertical angle delta is reported; a purely horizontal turn has y 0 and sends nothing.
void ClientArea::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    const HWND h = frame_->hwnd();
    frame_->host().Report(h, [h, delta] { input::Wheel(h, delta); });
    e->accept();
}

// grab captures only the Qt widget, which for a top-level view is the client area alone. When the
// client sits at the window's origin and fills its width, the grab is returned as it is; otherwise
// a flat frame the size of the window rect is drawn and the grab is placed at the client offset.
// Example: a 300x200 window with its client at (4,30) gives a border of 4, a caption at (4,4) that
// is 292x22, and the grab drawn at (4,30).
QImage FrameView::Screenshot() {
    const QPixmap inner = grab();
    if (!top_level()) return inner.toImage();
    const int w = state_.rect.Width();
    const int h = state_.rect.Height();
    const int left = state_.client.left;
    const int top = state_.client.top;
    if (w <= 0 || h <= 0 || (left == 0 && top == 0 && inner.width() >= w)) {
        return inner.toImage();
    }
    // The desktop draws the frame; draw a plain one so the picture shows the
    // whole window with its caption.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window).darker(130));
    QPainter p(&image);
    // A caption is drawn only when there is more room above the client than beside it.
    if ((state_.style & WS_CAPTION) == WS_CAPTION && top > left) {
        const int border = std::max(0, std::min(left, top));
        const QRect caption(border, border, w - 2 * border,
                            top - 2 * border > 0 ? top - 2 * border : top);
        p.fillRect(caption, palette().color(QPalette::Highlight));
        int text_x = caption.left() + 4;
        const QPixmap icon = ToPixmap(state_.icon_small ? state_.icon_small : state_.icon_big,
                                      std::nullopt, QSize(16, 16));
        if (!icon.isNull()) {
            p.drawPixmap(text_x, caption.top() + (caption.height() - 16) / 2, icon);
            text_x += 20;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::HighlightedText));
        // 24 pixels are left free on the right for the close mark.
        QRect text_rect(text_x, caption.top(), caption.right() - text_x - 24, caption.height());
        p.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text_rect.width()));
        if (state_.style & WS_SYSMENU) {
            // The close mark is an X a third of the caption's height, at least 6 pixels, centred
            // 12 pixels from the caption's right edge.
            const int s = std::max(6, caption.height() / 3);
            const QPoint c(caption.right() - 12, caption.center().y());
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 2));
            p.drawLine(c.x() - s / 2, c.y() - s / 2, c.x() + s / 2, c.y() + s / 2);
            p.drawLine(c.x() - s / 2, c.y() + s / 2, c.x() + s / 2, c.y() - s / 2);
        }
    }
    // deviceIndependentSize scales a high-DPI grab back to logical pixels, so it lines up with the
    // window rect.
    p.drawPixmap(QRect(QPoint(left, top), inner.deviceIndependentSize().toSize()), inner);
    p.end();
    return image;
}

}  // namespace

View* MakeFrameView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new FrameView(host, s, parent);
}

}  // namespace ov::ui::qt
