#include "platform/ui/qt/qt_views.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "platform/ui/qt/qt_util.h"

namespace ov::ui::qt {

View::View(ViewHost& host, const WindowSnapshot& s)
    : host_(host), hwnd_(s.hwnd), parent_(s.parent), thread_(s.thread), kind_(s.kind) {}

QImage View::Screenshot() {
    QWidget* w = widget();
    return w ? w->grab().toImage() : QImage();
}

void View::ApplyCommon(QWidget* w, const WindowSnapshot& s, std::uint32_t changes) {
    if (changes & (kChangeGeometry | kChangeStyle)) {
        const QRect r = ToQRect(s.rect);
        if (w->geometry() != r) w->setGeometry(r);
    }
    if (changes & kChangeFont) {
        const QFont f = ToQFont(s.font);
        if (!(w->font() == f)) w->setFont(f);
    }
    if (changes & kChangeEnabled) w->setEnabled(s.enabled);
    if (changes & kChangeColors) {
        if (s.cursor == Cursor::Hand) {
            w->setCursor(Qt::PointingHandCursor);
        } else {
            w->unsetCursor();
        }
    }
    if (changes & kChangeVisible) w->setVisible(s.visible);
}

View* ViewOfWidget(ViewHost& host, QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHwndProperty);
        if (v.isValid()) return host.FindView(static_cast<HWND>(v.toULongLong()));
    }
    return nullptr;
}

namespace {

void MarkWidget(QWidget* w, HWND hwnd) {
    w->setProperty(kHwndProperty, QVariant::fromValue<qulonglong>(hwnd));
}

// Text and background colours of a control (statics, check boxes, group
// boxes); no background colour leaves the parent showing through.
void ApplyColors(QWidget* w, const WindowColors& colors) {
    QPalette pal = w->palette();
    const QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    pal.setColor(QPalette::WindowText,
                 colors.text ? ToQColor(*colors.text) : base.color(QPalette::WindowText));
    pal.setColor(QPalette::Text, colors.text ? ToQColor(*colors.text) : base.color(QPalette::Text));
    const bool fill = colors.background && !colors.transparent_background;
    if (fill) pal.setColor(QPalette::Window, ToQColor(*colors.background));
    w->setPalette(pal);
    w->setAutoFillBackground(fill);
}

// ---------------------------------------------------------------------------
// Windows of registered classes and dialogs.

class FrameView;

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
    FrameView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QWidget(parent, parent ? Qt::Widget : TopLevelFlags(s)), View(host, s) {
        MarkWidget(this, s.hwnd);
        client_ = new ClientArea(this, this);
        WNDCLASS wc;
        if (GetClassInfo(s.class_name, &wc)) class_background_ = wc.background;
        if (!parent) setAttribute(Qt::WA_DeleteOnClose, false);
    }

    QWidget* widget() override { return this; }
    QWidget* container() override { return client_; }
    bool refuses_input() const override { return !state_.enabled; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        applying_ = true;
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
        if (changes & kChangeScroll) ApplyScroll();
        if (top_level()) {
            if (changes & kChangeText) setWindowTitle(ToQ(s.text));
            if (changes & kChangeImage) ApplyIcons();
        }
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
        if (changes != kAllChanges && (changes & kChangeActivation) && s.visible) {
            raise();
            if (top_level()) activateWindow();
        }
        applying_ = false;
    }

    QImage Screenshot() override;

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
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void closeEvent(QCloseEvent* e) override {
        // The window system decides whether the window goes. This code never
        // closes its own windows, so every request comes from the user: the
        // close box, or the desktop closing the window.
        e->ignore();
        const HWND h = hwnd();
        host().Report(h, [h] { input::CloseBox(h); });
    }

    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!top_level() || applying_) return;
        const HWND h = hwnd();
        if (e->type() == QEvent::WindowStateChange) {
            if (isMinimized() && !state_.minimized) {
                host().Report(h, [h] { input::SysCommand(h, SC_MINIMIZE); });
            } else if (!isMinimized() && state_.minimized && isVisible()) {
                host().Report(h, [h] { input::SysCommand(h, SC_RESTORE); });
            }
        } else if (e->type() == QEvent::ActivationChange && isActiveWindow() && state_.enabled) {
            host().Report(h, [h] {
                if (GetActiveWindow() != h) input::Activate(h);
            });
        }
    }

    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (!top_level() || applying_ || !e->spontaneous() || !isVisible()) return;
        const QPoint at = frameGeometry().topLeft();
        if (at.x() == state_.rect.left && at.y() == state_.rect.top) return;
        const HWND h = hwnd();
        host().Report(h, [h, at] { input::MoveByUser(h, at.x(), at.y()); });
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (top_level()) LayoutClient(rect());
        if (!top_level() || applying_ || !e->spontaneous() || !isVisible()) return;
        if (e->size() == applied_size_) return;
        const int frame_w = state_.rect.Width() - state_.client.Width();
        const int frame_h = state_.rect.Height() - state_.client.Height();
        const int w = e->size().width() + frame_w;
        const int hgt = e->size().height() + frame_h;
        const HWND h = hwnd();
        host().Report(h, [h, w, hgt] { input::ResizeByUser(h, w, hgt); });
    }

  private:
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

    int ScrollBarWidth() const {
        if (!(state_.style & WS_VSCROLL)) return 0;
        return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }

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
            applied_size_ = size;
            if (s.style & WS_THICKFRAME) {
                setMinimumSize(1, 1);
                setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                if (this->size() != size) resize(size);
            } else if (this->size() != size || minimumSize() != size) {
                setFixedSize(size);
            }
            if (frameGeometry().topLeft() != QPoint(s.rect.left, s.rect.top)) {
                move(s.rect.left, s.rect.top);
            }
            LayoutClient(QRect(QPoint(0, 0), size));
        } else {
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
        if (vbar_ && bar > 0) {
            vbar_->setGeometry(client.right() + 1 - bar, client.top(), bar, client.height());
            vbar_->show();
            vbar_->raise();
        }
    }

    void CreateScrollBar() {
        vbar_ = new QScrollBar(Qt::Vertical, this);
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

    void ApplyScroll() {
        if (!vbar_) return;
        const SCROLLINFO& si = state_.vscroll;
        const QSignalBlocker block(vbar_);
        const int page = static_cast<int>(si.nPage);
        const int max = std::max(si.nMin, si.nMax - std::max(page, 1) + 1);
        vbar_->setRange(si.nMin, max);
        vbar_->setPageStep(std::max(1, page));
        vbar_->setSingleStep(1);
        if (!vbar_->isSliderDown()) vbar_->setValue(si.nPos);
        vbar_->setEnabled(max > si.nMin);
    }

    void ApplyIcons() {
        QIcon icon;
        for (const ImagePtr& img : {state_.icon_big, state_.icon_small}) {
            if (!img) continue;
            const QPixmap pm = ToPixmap(img);
            if (!pm.isNull()) icon.addPixmap(pm);
        }
        setWindowIcon(icon);
    }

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
        winId();
        ow->winId();
        if (windowHandle() && ow->windowHandle()) {
            windowHandle()->setTransientParent(ow->windowHandle());
        }
    }

    ClientArea* client_ = nullptr;
    QScrollBar* vbar_ = nullptr;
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
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        frame_->host().ReportClick(this, e->position().toPoint());
    }
}

void ClientArea::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return;
    const HWND h = frame_->hwnd();
    frame_->host().Report(h, [h, delta] { input::Wheel(h, delta); });
    e->accept();
}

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
        QRect text_rect(text_x, caption.top(), caption.right() - text_x - 24, caption.height());
        p.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text_rect.width()));
        if (state_.style & WS_SYSMENU) {
            const int s = std::max(6, caption.height() / 3);
            const QPoint c(caption.right() - 12, caption.center().y());
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 2));
            p.drawLine(c.x() - s / 2, c.y() - s / 2, c.x() + s / 2, c.y() + s / 2);
            p.drawLine(c.x() - s / 2, c.y() + s / 2, c.x() + s / 2, c.y() - s / 2);
        }
    }
    p.drawPixmap(QRect(QPoint(left, top), inner.deviceIndependentSize().toSize()), inner);
    p.end();
    return image;
}

// ---------------------------------------------------------------------------
// Statics: text, pictures, etched lines.

class StaticView final : public QWidget, public View {
  public:
    StaticView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QWidget(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        text_ = ToQ(s.text);
        style_ = s.style;
        image_ = s.image;
        colors_ = s.colors;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (colors_.background && !colors_.transparent_background) {
            p.fillRect(rect(), ToQColor(*colors_.background));
        }
        const DWORD type = style_ & 0x1F;
        if (type == SS_ETCHEDHORZ) {
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(0, 0, width() - 1, 0);
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(0, 1, width() - 1, 1);
            return;
        }
        if (style_ & SS_SUNKEN) {
            QStyleOptionFrame opt;
            opt.initFrom(this);
            opt.rect = rect();
            opt.lineWidth = 1;
            opt.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
        }
        const bool picture = type == SS_ICON || type == SS_BITMAP || kind() == ControlKind::Icon ||
                             kind() == ControlKind::Bitmap;
        if (picture) {
            const QPixmap pm = ToPixmap(image_);
            if (pm.isNull()) return;
            QPoint at(0, 0);
            if (style_ & SS_CENTERIMAGE) {
                at = QPoint((width() - pm.width()) / 2, (height() - pm.height()) / 2);
            }
            p.drawPixmap(at, pm);
            return;
        }
        QColor color =
            colors_.text ? ToQColor(*colors_.text) : palette().color(QPalette::WindowText);
        if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::WindowText);
        p.setPen(color);
        const int align = StaticAlignment(style_);
        QString text = text_;
        const bool prefix = (style_ & SS_NOPREFIX) == 0;
        if (style_ & SS_ENDELLIPSIS) {
            if (prefix) text = StripMnemonics(text);
            text = fontMetrics().elidedText(text, Qt::ElideRight, width());
            p.drawText(rect(), align | Qt::TextSingleLine, text);
            return;
        }
        int flags = align | Qt::TextWordWrap | Qt::TextExpandTabs;
        if (prefix) {
            const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this);
            flags |= underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
        }
        if (style_ & SS_CENTERIMAGE) flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
        p.drawText(rect(), flags, text);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            host().ReportClick(this, e->position().toPoint());
        }
    }

  private:
    QString text_;
    DWORD style_ = 0;
    ImagePtr image_;
    WindowColors colors_;
};

// ---------------------------------------------------------------------------
// Buttons.

class ButtonView final : public QPushButton, public View {
  public:
    ButtonView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QPushButton(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        setAutoDefault(false);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        QObject::connect(this, &QPushButton::clicked, this,
                         [h, hp] { hp->Report(h, [h] { input::Click(h); }); });
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (text() != t) setText(t);
        setDefault((s.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (changes & kChangeImage) {
            const QPixmap pm = ToPixmap(s.image);
            setIcon(pm.isNull() ? QIcon() : QIcon(pm));
            if (!pm.isNull()) setIconSize(pm.size());
        }
    }
};

class CheckView final : public QCheckBox, public View {
  public:
    CheckView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QCheckBox(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        QObject::connect(this, &QCheckBox::clicked, this,
                         [h, hp] { hp->Report(h, [h] { input::Click(h); }); });
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (text() != t) setText(t);
        const QSignalBlocker block(this);
        setChecked(s.check == BST_CHECKED);
        if (changes & kChangeColors) ApplyColors(this, s.colors);
    }
};

class GroupView final : public QGroupBox, public View {
  public:
    GroupView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QGroupBox(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        // The controls a group box frames are its siblings: it must never
        // cover them or take their clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const QString t = ToQ(s.text);
        if (title() != t) setTitle(t);
        if (changes & kChangeColors) ApplyColors(this, s.colors);
        lower();
    }
};

// Owner-drawn buttons show what their owner recorded for them.
class OwnerDrawView final : public QWidget, public View {
  public:
    OwnerDrawView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QWidget(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        setFocusPolicy(Qt::NoFocus);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        drawing_ = s.drawing;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (drawing_.empty()) {
            p.fillRect(rect(), palette().color(QPalette::Button));
            return;
        }
        PaintDrawList(p, drawing_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        const HWND h = hwnd();
        host().Report(h, [h] { input::Click(h); });
    }

  private:
    DrawList drawing_;
};

// ---------------------------------------------------------------------------
// Edits.

// Shows the password character an edit asks for instead of the style's own.
class PasswordCharStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter && widget) {
            const QVariant v = widget->property("ovPasswordChar");
            if (v.isValid() && v.toUInt() != 0) return static_cast<int>(v.toUInt());
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* PasswordStyle() {
    static PasswordCharStyle* style = new PasswordCharStyle();
    return style;
}

// Reports what the user did to the text of an edit: the range the user
// replaced is selected and the new characters typed, a backspace when the
// user only deleted (one change notification either way). The edit field of
// a drop-down combo box and a multi-line edit take their new text as a whole.
//
// The user may type faster than the window system takes the keys: reports
// still on their way are counted, and until the last one has been handled the
// field keeps what the user sees, and the next difference is taken against
// the text the earlier reports will have made.
class Typing {
  public:
    void Report(ViewHost& host, HWND h, bool edit, const std::u16string& after) {
        const std::u16string before = expected_;
        expected_ = after;
        std::function<void()> change;
        if (!edit) {
            if (before == after) return;
            change = [h, after] { SetWindowText(h, after); };
        } else {
            std::size_t prefix = 0;
            while (prefix < before.size() && prefix < after.size() &&
                   before[prefix] == after[prefix]) {
                ++prefix;
            }
            std::size_t suffix = 0;
            while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
                   before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
                ++suffix;
            }
            const int start = static_cast<int>(prefix);
            const int end = static_cast<int>(before.size() - suffix);
            const bool deleting = after.size() == prefix + suffix;
            if (deleting && start == end) return;
            const std::u16string typed = deleting
                                             ? std::u16string(1, char16_t{0x08})
                                             : after.substr(prefix, after.size() - prefix - suffix);
            change = [h, start, end, typed] {
                edit::SetSel(h, start, end);
                input::TypeText(h, typed, false);
            };
        }
        // Counted until handled, or until the task is dropped unrun.
        auto ticket = std::make_shared<Ticket>(pending_);
        host.Report(h, [ticket, change] {
            change();
            ticket->Finish();
        });
    }

    // Takes the window system's text; false (the field keeps its text) while
    // reports are on their way.
    bool Settle(const std::u16string& text) {
        if (pending_->load() > 0) return false;
        expected_ = text;
        return true;
    }

  private:
    struct Ticket {
        explicit Ticket(std::shared_ptr<std::atomic<int>> n) : count(std::move(n)) { ++*count; }
        ~Ticket() { Finish(); }
        void Finish() {
            if (!done.exchange(true)) --*count;
        }
        std::shared_ptr<std::atomic<int>> count;
        std::atomic<bool> done{false};
    };

    std::u16string expected_;
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

class LineEditView final : public QLineEdit, public View {
  public:
    LineEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QLineEdit(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        QObject::connect(this, &QLineEdit::textEdited, this, [this, h, hp](const QString& text) {
            typing_.Report(*hp, h, true, FromQ(text));
        });
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        setMaxLength(s.limit > 0 ? s.limit : 32767);
        const bool number = (s.style & ES_NUMBER) != 0;
        if (number && !validator()) {
            setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), this));
        } else if (!number && validator()) {
            setValidator(nullptr);
        }
        const bool password = (s.style & ES_PASSWORD) || s.password_char != 0;
        setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        if (s.password_char != 0) {
            setProperty("ovPasswordChar", static_cast<uint>(s.password_char));
            if (style() != PasswordStyle()) setStyle(PasswordStyle());
        }
        setReadOnly((s.style & ES_READONLY) != 0);
        setFrame((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE));
        QPalette pal = palette();
        const QPalette base = parentWidget() ? parentWidget()->palette() : QPalette();
        pal.setColor(QPalette::Text,
                     s.colors.text ? ToQColor(*s.colors.text) : base.color(QPalette::Text));
        QColor bg = base.color(QPalette::Base);
        if (s.colors.background) {
            bg = ToQColor(*s.colors.background);
        } else if (s.style & ES_READONLY) {
            bg = base.color(QPalette::Window);
        }
        pal.setColor(QPalette::Base, bg);
        setPalette(pal);
        const QString t = ToQ(s.text);
        if (typing_.Settle(s.text) && text() != t) {
            const QSignalBlocker block(this);
            setText(t);
        }
    }

  private:
    Typing typing_;
};

QString NormalizeLines(const std::u16string& text) {
    QString t = ToQ(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

class MultiEditView final : public QPlainTextEdit, public View {
  public:
    MultiEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QPlainTextEdit(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this, h, hp] {
            if (applying_) return;
            QString t = toPlainText();
            t.replace(u'\n', QStringLiteral("\r\n"));
            typing_.Report(*hp, h, false, FromQ(t));
        });
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        applying_ = true;
        ApplyCommon(this, s, changes);
        setReadOnly((s.style & ES_READONLY) != 0);
        setLineWrapMode((s.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                   : QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy((s.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((s.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
        setFrameShape(((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE))
                          ? QFrame::StyledPanel
                          : QFrame::NoFrame);
        QPalette pal = palette();
        const QPalette base = parentWidget() ? parentWidget()->palette() : QPalette();
        QColor bg = base.color(QPalette::Base);
        if (s.colors.background) {
            bg = ToQColor(*s.colors.background);
        } else if (s.style & ES_READONLY) {
            bg = base.color(QPalette::Window);
        }
        pal.setColor(QPalette::Base, bg);
        if (s.colors.text) pal.setColor(QPalette::Text, ToQColor(*s.colors.text));
        setPalette(pal);
        const QString t = NormalizeLines(s.text);
        const bool text_changed = typing_.Settle(s.text) && toPlainText() != t;
        if (text_changed) setPlainText(t);
        if (text_changed || s.first_visible_line != first_line_) {
            first_line_ = s.first_visible_line;
            ScrollTo(s);
        }
        applying_ = false;
    }

  private:
    void ScrollTo(const WindowSnapshot& s) {
        QScrollBar* bar = verticalScrollBar();
        if (s.first_visible_line <= 0) {
            bar->setValue(bar->minimum());
            return;
        }
        // Lines wrap differently here than in the window system's count, so
        // "scrolled to the last line" there means the end here.
        const int lines = edit::GetLineCount(hwnd());
        const int line_height = std::max(1, GetFontMetrics(s.font).char_height);
        const int visible = std::max(1, s.client.Height() / line_height);
        if (s.first_visible_line >= std::max(0, lines - visible)) {
            bar->setValue(bar->maximum());
        } else {
            bar->setValue(s.first_visible_line);
        }
    }

    Typing typing_;
    bool applying_ = false;
    int first_line_ = -1;
};

// ---------------------------------------------------------------------------
// Combo boxes.

class ComboView final : public QComboBox, public View {
  public:
    ComboView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QComboBox(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        const bool editable =
            s.kind == ControlKind::ComboBox && (s.style & 0x3) != CBS_DROPDOWNLIST;
        setEditable(editable);
        setInsertPolicy(QComboBox::NoInsert);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(1);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        QObject::connect(this, &QComboBox::activated, this, [h, hp](int index) {
            hp->Report(h, [h, index] { input::SelectComboItem(h, index); });
        });
        if (editable) {
            MarkWidget(lineEdit(), s.hwnd);
            QObject::connect(
                lineEdit(), &QLineEdit::textEdited, this,
                [this, h, hp](const QString& t) { typing_.Report(*hp, h, false, FromQ(t)); });
        }
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes & ~(kChangeGeometry | kChangeStyle));
        if (changes & (kChangeGeometry | kChangeStyle | kChangeFont)) {
            // The template height of a combo box includes its drop-down list.
            QRect r = ToQRect(s.rect);
            r.setHeight(std::min(r.height(), sizeHint().height()));
            if (geometry() != r) setGeometry(r);
        }
        const bool settled = typing_.Settle(s.text);
        if (!s.redraw) return;  // changes show when drawing is switched on again
        const QSignalBlocker block(this);
        std::vector<std::u16string> texts;
        texts.reserve(s.combo_items.size());
        for (const auto& item : s.combo_items)
            texts.push_back(item.text);
        if (texts != items_) {
            clear();
            for (const auto& t : texts)
                addItem(ToQ(t));
            items_ = std::move(texts);
        }
        if (currentIndex() != s.cur_sel) setCurrentIndex(s.cur_sel);
        if (isEditable() && settled) {
            const QString t = ToQ(s.text);
            if (currentText() != t) setEditText(t);
        }
    }

  protected:
    void wheelEvent(QWheelEvent* e) override {
        // Scrolling a page must not change the combo boxes it passes over.
        if (!hasFocus()) {
            e->ignore();
            return;
        }
        QComboBox::wheelEvent(e);
    }

  private:
    std::vector<std::u16string> items_;
    Typing typing_;
};

// ---------------------------------------------------------------------------
// List views in report view.

class ListView;

class ListHeader final : public QHeaderView {
  public:
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void SetHeight(int h) {
        if (h != height_) {
            height_ = h;
            updateGeometry();
        }
    }
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        if (height_ > 0) s.setHeight(height_);
        return s;
    }

  private:
    int height_ = 0;
};

class ListDelegate final : public QStyledItemDelegate {
  public:
    explicit ListDelegate(ListView* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    ListView* list_;
};

class ListView final : public QTreeWidget, public View {
  public:
    ListView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QTreeWidget(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        header_ = new ListHeader(this);
        setHeader(header_);
        header_->setSectionsClickable(false);
        header_->setSectionsMovable(false);
        header_->setStretchLastSection(false);
        header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setIndentation(0);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(false);
        // The window system owns selection and focus; clicks and keys are
        // reported to it and its state comes back.
        setSelectionMode(QAbstractItemView::NoSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setItemDelegate(new ListDelegate(this));
        viewport()->setMouseTracking(true);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        style_ = s.style;
        full_row_ = (s.list_ex_style & LVS_EX_FULLROWSELECT) != 0;
        custom_draw_ = s.has_custom_draw;
        setFrameShape(((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE))
                          ? QFrame::StyledPanel
                          : QFrame::NoFrame);
        const Qt::ScrollBarPolicy policy =
            (s.style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        setVerticalScrollBarPolicy(policy);
        setHorizontalScrollBarPolicy(policy);
        setHeaderHidden((s.style & LVS_NOCOLUMNHEADER) != 0);
        row_height_ = listview::GetRowHeight(hwnd());
        header_->SetHeight(listview::GetHeaderHeight(hwnd()));
        if (!s.redraw) return;  // changes show when drawing is switched on again
        ApplyItems(s);
        ApplySelection(s);
        if (s.top_index != top_index_) {
            top_index_ = s.top_index;
            verticalScrollBar()->setValue(s.top_index);
        }
        if (custom_draw_) {
            host().RequestCellStyles(hwnd(), static_cast<int>(s.rows.size()),
                                     std::max<int>(1, static_cast<int>(s.columns.size())));
        } else {
            styles_.clear();
        }
        viewport()->update();
    }

    void SetCellStyles(std::vector<std::vector<ListCellStyle>> styles) override {
        styles_ = std::move(styles);
        viewport()->update();
    }

    const ListCellStyle* CellStyle(int row, int column) const {
        if (!custom_draw_ || row < 0 || static_cast<std::size_t>(row) >= styles_.size())
            return nullptr;
        const auto& r = styles_[static_cast<std::size_t>(row)];
        if (column < 0 || static_cast<std::size_t>(column) >= r.size()) return nullptr;
        return &r[static_cast<std::size_t>(column)];
    }
    int row_height() const { return row_height_; }
    bool full_row() const { return full_row_; }
    bool shows_selection() const { return (style_ & LVS_SHOWSELALWAYS) || hasFocus(); }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPoint at = e->position().toPoint();
        const QModelIndex index = indexAt(at);
        const HWND h = hwnd();
        if (index.isValid()) {
            const int row = index.row();
            host().Report(h, [h, row] { input::ClickListRow(h, row); });
        } else {
            const QPoint p = viewport()->mapTo(this, at);
            host().Report(h, [h, p] { input::ClickAt(h, POINT{p.x(), p.y()}); });
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QModelIndex index = indexAt(e->position().toPoint());
        if (!index.isValid()) return;
        const HWND h = hwnd();
        const int row = index.row();
        host().Report(h, [h, row] { input::DoubleClickListRow(h, row); });
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent* e) override {
        // The hand cursor over the text of a link cell.
        const QPoint at = e->position().toPoint();
        const QModelIndex index = indexAt(at);
        bool over_link = false;
        if (index.isValid()) {
            const ListCellStyle* cs = CellStyle(index.row(), index.column());
            if (cs && cs->link) {
                const QRect cell = visualRect(index);
                QFont f = font();
                f.setUnderline(true);
                const int text_width = QFontMetrics(f).horizontalAdvance(index.data().toString());
                over_link = at.x() >= cell.left() &&
                            at.x() < cell.left() + 2 + std::min(text_width, cell.width());
            }
        }
        if (over_link) {
            viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
    void focusInEvent(QFocusEvent* e) override {
        QTreeWidget::focusInEvent(e);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTreeWidget::focusOutEvent(e);
        viewport()->update();
    }

  private:
    void ApplyItems(const WindowSnapshot& s) {
        std::vector<ListColumn> columns = s.columns;
        const bool columns_changed = columns.size() != columns_.size() ||
                                     !std::equal(columns.begin(), columns.end(), columns_.begin(),
                                                 [](const ListColumn& a, const ListColumn& b) {
                                                     return a.text == b.text && a.width == b.width;
                                                 });
        if (columns_changed) {
            setColumnCount(std::max<int>(1, static_cast<int>(columns.size())));
            QStringList labels;
            for (const auto& c : columns)
                labels << ToQ(c.text);
            setHeaderLabels(labels);
            header_->setSectionResizeMode(QHeaderView::Fixed);
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                header_->resizeSection(i, std::max(0, columns[static_cast<std::size_t>(i)].width));
            }
            columns_ = std::move(columns);
        }
        std::vector<std::vector<std::u16string>> texts;
        texts.reserve(s.rows.size());
        for (const auto& r : s.rows)
            texts.push_back(r.texts);
        if (texts != rows_ || columns_changed) {
            clear();
            const int ncols = columnCount();
            QList<QTreeWidgetItem*> items;
            for (const auto& r : texts) {
                auto* item = new QTreeWidgetItem();
                for (int c = 0; c < ncols && c < static_cast<int>(r.size()); ++c) {
                    item->setText(c, ToQ(r[static_cast<std::size_t>(c)]));
                }
                items << item;
            }
            addTopLevelItems(items);
            rows_ = std::move(texts);
        }
    }

    void ApplySelection(const WindowSnapshot& s) {
        QItemSelection selection;
        QModelIndex focus;
        const int last_column = full_row_ ? std::max(0, columnCount() - 1) : 0;
        for (int r = 0; r < static_cast<int>(s.rows.size()); ++r) {
            const UINT state = s.rows[static_cast<std::size_t>(r)].state;
            const QModelIndex first = model()->index(r, 0);
            if (state & LVIS_SELECTED) selection.select(first, model()->index(r, last_column));
            if (state & LVIS_FOCUSED) focus = first;
        }
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    }

    ListHeader* header_ = nullptr;
    std::vector<ListColumn> columns_;
    std::vector<std::vector<std::u16string>> rows_;
    std::vector<std::vector<ListCellStyle>> styles_;
    DWORD style_ = 0;
    bool full_row_ = false;
    bool custom_draw_ = false;
    int row_height_ = 0;
    int top_index_ = 0;
};

ListDelegate::ListDelegate(ListView* list) : QStyledItemDelegate(list), list_(list) {}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (list_->row_height() > 0) s.setHeight(list_->row_height());
    return s;
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    bool selected = (opt.state & QStyle::State_Selected) && list_->shows_selection();
    if (!selected) opt.state &= ~QStyle::State_Selected;
    const ListCellStyle* cs = list_->CellStyle(index.row(), index.column());
    if (!cs) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    painter->save();
    QColor text_color =
        cs->text_color ? ToQColor(*cs->text_color) : opt.palette.color(QPalette::Text);
    if (cs->link) text_color = QColor(0, 0, 255);
    if (selected && !cs->focus_rect_only) {
        painter->fillRect(opt.rect, opt.palette.highlight());
        text_color = opt.palette.color(QPalette::HighlightedText);
    } else {
        painter->fillRect(opt.rect, cs->background ? ToQColor(*cs->background)
                                                   : opt.palette.color(QPalette::Base));
    }
    QFont f = opt.font;
    if (cs->link) f.setUnderline(true);
    painter->setFont(f);
    painter->setPen(text_color);
    const QFontMetrics fm(f);
    const QRect text_rect = opt.rect.adjusted(2, 0, -2, 0);
    const QString text = fm.elidedText(opt.text, Qt::ElideRight, text_rect.width());
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (selected && cs->focus_rect_only) {
        const int w = std::min(fm.horizontalAdvance(text) + 4, opt.rect.width());
        painter->setPen(QPen(opt.palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            QRect(opt.rect.left(), opt.rect.top(), w, opt.rect.height()).adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// Tab controls: the tabs and the frame of the display area; the pages shown
// in it are windows of their own.

class TabView;

class TabStrip final : public QTabBar {
  public:
    TabStrip(QWidget* parent, ViewHost& host, HWND hwnd)
        : QTabBar(parent), host_(host), hwnd_(hwnd) {
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setDrawBase(false);
    }
    void SetSizes(int min_width, int height) {
        min_width_ = min_width;
        height_ = height;
        updateGeometry();
        update();
    }

  protected:
    QSize tabSizeHint(int index) const override {
        QSize s = QTabBar::tabSizeHint(index);
        s.setWidth(std::max(s.width(), min_width_));
        if (height_ > 0) s.setHeight(height_);
        return s;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void mousePressEvent(QMouseEvent* e) override {
        // The window system asks the owner first; it may refuse the change.
        if (e->button() != Qt::LeftButton) return;
        const int index = tabAt(e->position().toPoint());
        if (index < 0) return;
        const HWND h = hwnd_;
        host_.Report(h, [h, index] { input::SelectTab(h, index); });
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }

  private:
    ViewHost& host_;
    HWND hwnd_;
    int min_width_ = 0;
    int height_ = 0;
};

class TabView final : public QWidget, public View {
  public:
    TabView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QWidget(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        strip_ = new TabStrip(this, host, s.hwnd);
        strip_->setFocusPolicy(Qt::NoFocus);
        setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        if (changes & kChangeFont) strip_->setFont(font());
        RECT display{0, 0, s.rect.Width(), s.rect.Height()};
        tab::AdjustRect(hwnd(), false, &display);
        strip_top_ = std::max(0, display.top - 2);
        const QSignalBlocker block(strip_);
        if (s.tabs != tabs_) {
            while (strip_->count() > 0)
                strip_->removeTab(0);
            for (const auto& t : s.tabs)
                strip_->addTab(ToQ(t));
            tabs_ = s.tabs;
        }
        strip_->SetSizes(s.min_tab_width, strip_top_);
        if (strip_->currentIndex() != s.cur_sel) strip_->setCurrentIndex(s.cur_sel);
        strip_->setGeometry(0, 0, width(), strip_top_);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame opt;
        opt.initFrom(this);
        opt.rect = QRect(0, strip_top_ - 1, width(), height() - strip_top_ + 1);
        opt.shape = QTabBar::RoundedNorth;
        opt.tabBarSize = strip_->sizeHint();
        opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        strip_->setGeometry(0, 0, width(), strip_top_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            host().ReportClick(this, e->position().toPoint());
        }
    }

  private:
    TabStrip* strip_ = nullptr;
    std::vector<std::u16string> tabs_;
    int strip_top_ = 0;
};

// ---------------------------------------------------------------------------
// Progress bars.

class ProgressView final : public QProgressBar, public View {
  public:
    ProgressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QProgressBar(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        setTextVisible(false);
    }
    QWidget* widget() override { return this; }
    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        const int lo = std::min(s.range_min, s.range_max);
        const int hi = std::max(s.range_min, s.range_max);
        if (minimum() != lo || maximum() != hi) setRange(lo, hi);
        setValue(std::clamp(s.pos, lo, hi));
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            host().ReportClick(this, e->position().toPoint());
        }
    }
};

// ---------------------------------------------------------------------------
// Date-time pickers: the text the window system formats, field by field;
// the user steps or types the field under the cursor.

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[std::clamp(month, 1, 12) - 1];
}

int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

class DateTimeView final : public QAbstractSpinBox, public View {
  public:
    DateTimeView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QAbstractSpinBox(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setKeyboardTracking(false);
        lineEdit()->setReadOnly(true);
        lineEdit()->installEventFilter(this);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        time_ = s.time;
        if (format_ != s.format) {
            format_ = s.format;
            Tokenize();
            section_ = 0;
            typed_.clear();
        }
        Render();
    }

    void stepBy(int steps) override {
        const Token* t = CurrentField();
        if (!t) return;
        Adjust(t->letter, steps);
        typed_.clear();
        Commit();
    }

  protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            TypeDigit(key - Qt::Key_0);
            return;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            MoveSection(key == Qt::Key_Left ? -1 : 1);
            return;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QAbstractSpinBox::keyPressEvent(e);
            return;
        }
        e->ignore();
    }

    void focusInEvent(QFocusEvent* e) override {
        QAbstractSpinBox::focusInEvent(e);
        Highlight();
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease) {
            const int at = lineEdit()->cursorPosition();
            int field = 0;
            for (const Token& t : tokens_) {
                if (!t.letter.isNull()) {
                    if (at >= t.start && at <= t.start + t.length) {
                        section_ = field;
                        break;
                    }
                    ++field;
                }
            }
            typed_.clear();
            Highlight();
        }
        return QAbstractSpinBox::eventFilter(watched, e);
    }

  private:
    struct Token {
        QChar letter;            // null for literal text
        std::u16string picture;  // the letters, or the literal text
        int start = 0;
        int length = 0;
    };

    void Tokenize() {
        tokens_.clear();
        const std::u16string& f = format_;
        static const std::u16string kLetters = u"yMdhHmst";
        std::size_t i = 0;
        std::u16string literal;
        auto flush = [&] {
            if (!literal.empty()) tokens_.push_back(Token{QChar(), literal, 0, 0});
            literal.clear();
        };
        while (i < f.size()) {
            const char16_t c = f[i];
            if (c == u'\'') {
                ++i;
                while (i < f.size()) {
                    if (f[i] == u'\'') {
                        if (i + 1 < f.size() && f[i + 1] == u'\'') {
                            literal += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    literal += f[i++];
                }
                continue;
            }
            if (kLetters.find(c) != std::u16string::npos) {
                flush();
                std::size_t j = i;
                while (j < f.size() && f[j] == c)
                    ++j;
                tokens_.push_back(Token{QChar(c), f.substr(i, j - i), 0, 0});
                i = j;
                continue;
            }
            literal += c;
            ++i;
        }
        flush();
    }

    void Render() {
        QString text;
        if (tokens_.empty()) {
            text = ToQ(FormatDateTime(time_, format_));
        } else {
            for (Token& t : tokens_) {
                const QString part =
                    t.letter.isNull() ? ToQ(t.picture) : ToQ(FormatDateTime(time_, t.picture));
                t.start = static_cast<int>(text.size());
                t.length = static_cast<int>(part.size());
                text += part;
            }
        }
        if (lineEdit()->text() != text) lineEdit()->setText(text);
        if (hasFocus()) Highlight();
    }

    int FieldCount() const {
        return static_cast<int>(std::count_if(tokens_.begin(), tokens_.end(),
                                              [](const Token& t) { return !t.letter.isNull(); }));
    }

    const Token* CurrentField() const {
        int field = 0;
        for (const Token& t : tokens_) {
            if (t.letter.isNull()) continue;
            if (field == section_) return &t;
            ++field;
        }
        return nullptr;
    }

    void Highlight() {
        if (const Token* t = CurrentField()) lineEdit()->setSelection(t->start, t->length);
    }

    void MoveSection(int delta) {
        const int n = FieldCount();
        if (n == 0) return;
        section_ = std::clamp(section_ + delta, 0, n - 1);
        typed_.clear();
        Highlight();
    }

    void Adjust(QChar letter, int delta) {
        SYSTEMTIME& t = time_;
        switch (letter.unicode()) {
            case u'y':
                t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999));
                break;
            case u'M':
                t.wMonth = static_cast<WORD>(Wrap(t.wMonth - 1 + delta, 12) + 1);
                break;
            case u'd':
                t.wDay =
                    static_cast<WORD>(Wrap(t.wDay - 1 + delta, DaysInMonth(t.wYear, t.wMonth)) + 1);
                break;
            case u'h':
            case u'H':
                t.wHour = static_cast<WORD>(Wrap(t.wHour + delta, 24));
                break;
            case u'm':
                t.wMinute = static_cast<WORD>(Wrap(t.wMinute + delta, 60));
                break;
            case u's':
                t.wSecond = static_cast<WORD>(Wrap(t.wSecond + delta, 60));
                break;
            case u't':
                t.wHour = static_cast<WORD>(Wrap(t.wHour + 12 * delta, 24));
                break;
            default:
                break;
        }
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
    }

    void TypeDigit(int digit) {
        const Token* tok = CurrentField();
        if (!tok || tok->letter == u't') return;
        typed_ += QChar(u'0' + digit);
        const int max_digits = (tok->letter == u'y' && tok->picture.size() > 2) ? 4 : 2;
        int v = typed_.toInt();
        SYSTEMTIME& t = time_;
        bool ok = true;
        switch (tok->letter.unicode()) {
            case u'y':
                if (max_digits == 2) {
                    t.wYear = static_cast<WORD>(t.wYear / 100 * 100 + v);
                } else if (typed_.size() == 4) {
                    t.wYear = static_cast<WORD>(std::max(1601, v));
                }
                break;
            case u'M':
                ok = v >= 1 && v <= 12;
                if (ok) t.wMonth = static_cast<WORD>(v);
                break;
            case u'd':
                ok = v >= 1 && v <= DaysInMonth(t.wYear, t.wMonth);
                if (ok) t.wDay = static_cast<WORD>(v);
                break;
            case u'h':
                ok = v >= 1 && v <= 12;
                if (ok) t.wHour = static_cast<WORD>(v % 12 + (t.wHour >= 12 ? 12 : 0));
                break;
            case u'H':
                ok = v <= 23;
                if (ok) t.wHour = static_cast<WORD>(v);
                break;
            case u'm':
                ok = v <= 59;
                if (ok) t.wMinute = static_cast<WORD>(v);
                break;
            case u's':
                ok = v <= 59;
                if (ok) t.wSecond = static_cast<WORD>(v);
                break;
            default:
                break;
        }
        if (!ok) {
            // Not a value of the field: start over with this digit.
            typed_.clear();
            if (digit > 0) TypeDigit(digit);
            return;
        }
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
        if (typed_.size() >= max_digits) {
            typed_.clear();
            MoveSection(1);
        }
        Commit();
    }

    void Commit() {
        Render();
        const HWND h = hwnd();
        const SYSTEMTIME st = time_;
        host().Report(h, [h, st] { input::SetDateTime(h, st); });
    }

    std::vector<Token> tokens_;
    std::u16string format_ = u"\x01";  // never a real format: the first Apply tokenizes
    SYSTEMTIME time_;
    int section_ = 0;
    QString typed_;
};

// ---------------------------------------------------------------------------
// IP address controls: four fields and three dots.

class IpView final : public QFrame, public View {
  public:
    IpView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : QFrame(parent), View(host, s) {
        MarkWidget(this, s.hwnd);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(0);
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        for (int i = 0; i < 4; ++i) {
            auto* field = new QLineEdit(this);
            field->setFrame(false);
            field->setAlignment(Qt::AlignCenter);
            field->setMaxLength(3);
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
            field->installEventFilter(this);
            QObject::connect(field, &QLineEdit::textEdited, this,
                             [this, h, hp, i](const QString& text) {
                                 const int value = text.isEmpty() ? -1 : text.toInt();
                                 hp->Report(h, [h, i, value] { input::SetIpField(h, i, value); });
                                 if (text.size() == 3 && i < 3) Focus(i + 1);
                             });
            fields_[i] = field;
            layout->addWidget(field, 1);
            if (i < 3) {
                auto* dot = new QLabel(QStringLiteral("."), this);
                dot->setAlignment(Qt::AlignCenter);
                layout->addWidget(dot, 0);
            }
        }
        setFocusProxy(fields_[0]);
    }
    QWidget* widget() override { return this; }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        for (int i = 0; i < 4; ++i) {
            const QString t = s.ip_fields[i] < 0 ? QString() : QString::number(s.ip_fields[i]);
            if (fields_[i]->text() != t) {
                const QSignalBlocker block(fields_[i]);
                fields_[i]->setText(t);
            }
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, e);
        int i = 0;
        while (i < 4 && fields_[i] != watched)
            ++i;
        if (i == 4) return QFrame::eventFilter(watched, e);
        auto* k = static_cast<QKeyEvent*>(e);
        QLineEdit* f = fields_[i];
        switch (k->key()) {
            case Qt::Key_Period:
            case Qt::Key_Space:
                if (i < 3 && !f->text().isEmpty()) Focus(i + 1);
                return true;
            case Qt::Key_Backspace:
                if (f->cursorPosition() == 0 && !f->hasSelectedText() && i > 0) {
                    Focus(i - 1, false);
                    return true;
                }
                break;
            case Qt::Key_Left:
                if (f->cursorPosition() == 0 && i > 0) {
                    Focus(i - 1, false);
                    return true;
                }
                break;
            case Qt::Key_Right:
                if (f->cursorPosition() == f->text().size() && i < 3) {
                    Focus(i + 1);
                    fields_[i + 1]->setCursorPosition(0);
                    return true;
                }
                break;
            default:
                break;
        }
        return QFrame::eventFilter(watched, e);
    }

  private:
    void Focus(int i, bool select_all = true) {
        fields_[i]->setFocus(Qt::OtherFocusReason);
        if (select_all) {
            fields_[i]->selectAll();
        } else {
            fields_[i]->setCursorPosition(static_cast<int>(fields_[i]->text().size()));
        }
    }

    QLineEdit* fields_[4] = {};
};

}  // namespace

View* CreateView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    ControlKind kind = s.kind;
    if (kind == ControlKind::Button) {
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
            return new FrameView(host, s, parent);
        case ControlKind::Static:
        case ControlKind::Icon:
        case ControlKind::Bitmap:
            return new StaticView(host, s, parent);
        case ControlKind::Button:
            return new ButtonView(host, s, parent);
        case ControlKind::CheckBox:
            return new CheckView(host, s, parent);
        case ControlKind::GroupBox:
            return new GroupView(host, s, parent);
        case ControlKind::OwnerDraw:
            return new OwnerDrawView(host, s, parent);
        case ControlKind::Edit:
            if (s.style & ES_MULTILINE) return new MultiEditView(host, s, parent);
            return new LineEditView(host, s, parent);
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            return new ComboView(host, s, parent);
        case ControlKind::ListView:
            return new ListView(host, s, parent);
        case ControlKind::Tab:
            return new TabView(host, s, parent);
        case ControlKind::Progress:
            return new ProgressView(host, s, parent);
        case ControlKind::DateTime:
            return new DateTimeView(host, s, parent);
        case ControlKind::IpAddress:
            return new IpView(host, s, parent);
    }
    return new FrameView(host, s, parent);
}

}  // namespace ov::ui::qt
