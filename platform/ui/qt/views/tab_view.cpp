// The view of a tab control: the tabs and the frame of the display area; the
// pages shown in it are windows of their own.

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Shows a tab control as a plain widget that paints the tab-widget frame under a QTabBar strip
// across its top. Apply rebuilds the labels only when they change, sets the selection and sizes
// the strip from the display area; a press on a tab is only reported, and the strip's selection
// moves when a later snapshot carries the new cur_sel.
class TabView;

class TabStrip final : public QTabBar {
  public:
    TabStrip(QWidget* parent, ViewHost& host, HWND hwnd)
        : QTabBar(parent), host_(host), hwnd_(hwnd) {
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setDrawBase(false);
    }
    // Both values feed tabSizeHint, so the bar's geometry and painting are refreshed after a
    // change.
    void SetSizes(int min_width, int height) {
        min_width_ = min_width;
        height_ = height;
        updateGeometry();
        update();
    }

  protected:
    // Tabs are at least min_width_ wide, and a positive height_ replaces the style's height: a
    // hint of 60 by 20 with min 80 and height 22 gives 80 by 22.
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
        // Only reported; the shown selection changes when Apply later receives the new cur_sel, so
        // a refused change never shows.
        host_.Report(h, [h, index] { input::SelectTab(h, index); });
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    // Wheel and key events are ignored so they pass on to the parent tab view, which holds the
    // focus.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }

  private:
    ViewHost& host_;
    HWND hwnd_;
    int min_width_ = 0;
    int height_ = 0;
};

class TabView final : public WidgetView<QWidget> {
  public:
    TabView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        strip_ = new TabStrip(this, host, s.hwnd);
        strip_->setFocusPolicy(Qt::NoFocus);
        setFocusPolicy(Qt::StrongFocus);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        if (changes & kChangeFont) strip_->setFont(font());
        RECT display{0, 0, s.rect.Width(), s.rect.Height()};
        tab::AdjustRect(hwnd(), false, &display);
        // The strip ends two pixels above the top of the display area that tab::AdjustRect
        // computes from the window's size, never below 0: a top of 24 gives a 22-pixel strip; a
        // top of 1 gives 0, and SetSizes then keeps the style's tab height.
        strip_top_ = std::max(0, display.top - 2);
        // Signals are blocked so that rebuilding the tabs and setting the index emit no
        // currentChanged.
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
        // The frame starts one pixel above the strip's bottom so its top edge meets the tabs.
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
    void mouseReleaseEvent(QMouseEvent* e) override { ReportClickInside(host(), this, e); }

  private:
    TabStrip* strip_ = nullptr;
    std::vector<std::u16string> tabs_;
    int strip_top_ = 0;
};

}  // namespace

View* MakeTabView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new TabView(host, s, parent);
}

}  // namespace ov::ui::qt
