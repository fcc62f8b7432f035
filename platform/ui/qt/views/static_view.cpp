// The view of a static: text (with mnemonics and end ellipsis), a picture,
// or an etched line.

#include <QPainter>
#include <QStyleOption>

#include "platform/ui/controls.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Paints a static window by hand: Apply only copies style, text, picture and colours from each
// snapshot and asks for a repaint, and paintEvent draws an etched line, a picture at the corner or
// centred, or text elided on one line or wrapped. A left release inside goes to the window system
// as a click.
class StaticView final : public WidgetView<QWidget> {
  public:
    using WidgetView::WidgetView;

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
        // With no background colour, or one marked transparent, nothing is filled and the parent
        // shows through.
        if (colors_.background && !colors_.transparent_background) {
            p.fillRect(rect(), ToQColor(*colors_.background));
        }
        const DWORD type = style_ & 0x1F;
        // An etched line is two one-pixel lines at the top, dark over light, and nothing else is
        // drawn.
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
        // Either the style type or the window kind makes this a picture; a null pixmap draws
        // nothing.
        const bool picture = type == SS_ICON || type == SS_BITMAP || kind() == ControlKind::Icon ||
                             kind() == ControlKind::Bitmap;
        if (picture) {
            const QPixmap pm = ToPixmap(image_);
            if (pm.isNull()) return;
            QPoint at(0, 0);
            if (style_ & SS_CENTERIMAGE) {
                // Centring example: a 32 by 32 pixmap in a 100 by 40 widget goes to (34, 4); a
                // larger pixmap gets negative offsets and is cut on both sides.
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
            // Mnemonic markers are removed before eliding, so the ellipsis is measured on the text
            // as shown and no underline is drawn in this mode.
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

    void mouseReleaseEvent(QMouseEvent* e) override { ReportClickInside(host(), this, e); }

  private:
    QString text_;
    DWORD style_ = 0;
    ImagePtr image_;
    WindowColors colors_;
};

}  // namespace

View* MakeStaticView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new StaticView(host, s, parent);
}

}  // namespace ov::ui::qt
