// The views of edits: a line edit (with the password character and digits
// only, as the edit's style says) or a multi-line text that follows the
// edit's first visible line.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/typing.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Shows the password character an edit asks for instead of the style's own.
class PasswordCharStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        // Widgets whose ovPasswordChar property is missing or 0 fall through to the base style's
        // character.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter && widget) {
            const QVariant v = widget->property("ovPasswordChar");
            if (v.isValid() && v.toUInt() != 0) return static_cast<int>(v.toUInt());
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* PasswordStyle() {
    // Created once and shared by every line edit that uses it. QWidget::setStyle does not take
    // ownership, so the style lives for the whole process.
    static PasswordCharStyle* style = new PasswordCharStyle();
    return style;
}

QPalette ParentPalette(const QWidget* w) {
    return w->parentWidget() ? w->parentWidget()->palette() : QPalette();
}

// The palette of an edit: its own text and background colours where it has
// them, the parent's otherwise; a read-only edit shows the parent's window
// background.
QPalette EditPalette(const QWidget* w, const WindowSnapshot& s) {
    QPalette pal = w->palette();
    const QPalette base = ParentPalette(w);
    QColor bg = base.color(QPalette::Base);
    if (s.colors.background) {
        bg = ToQColor(*s.colors.background);
    } else if (s.style & ES_READONLY) {
        bg = base.color(QPalette::Window);
    }
    pal.setColor(QPalette::Base, bg);
    // Without its own colour the Text entry is left as it was; LineEditView resets it itself.
    if (s.colors.text) pal.setColor(QPalette::Text, ToQColor(*s.colors.text));
    return pal;
}

class LineEditView final : public WidgetView<QLineEdit> {
  public:
    LineEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        // textEdited fires only for the user's edits, not for setText, so Apply's own updates are
        // not reported.
        QObject::connect(this, &QLineEdit::textEdited, this, [this, h, hp](const QString& text) {
            typing_.Report(*hp, h, true, FromQ(text));
        });
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        // A limit of 0 or less means 32767.
        setMaxLength(s.limit > 0 ? s.limit : 32767);
        const bool number = (s.style & ES_NUMBER) != 0;
        // A validator is added or removed only when ES_NUMBER changes, so the "[0-9]*" pattern
        // blocks non-digit typing.
        if (number && !validator()) {
            setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), this));
        } else if (!number && validator()) {
            setValidator(nullptr);
        }
        const bool password = (s.style & ES_PASSWORD) || s.password_char != 0;
        setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        // The proxy style is installed only for a non-zero character; it reads the property set
        // just above.
        if (s.password_char != 0) {
            setProperty("ovPasswordChar", static_cast<uint>(s.password_char));
            if (style() != PasswordStyle()) setStyle(PasswordStyle());
        }
        setReadOnly((s.style & ES_READONLY) != 0);
        // The frame is shown for WS_BORDER or WS_EX_CLIENTEDGE.
        setFrame((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE));
        QPalette pal = EditPalette(this, s);
        // A line edit goes back to the parent's text colour when it has none.
        if (!s.colors.text) pal.setColor(QPalette::Text, ParentPalette(this).color(QPalette::Text));
        setPalette(pal);
        const QString t = ToQ(s.text);
        // Settle is the left operand, so it runs on every Apply, even when the text already
        // matches. The blocker keeps setText from emitting signals.
        if (typing_.Settle(s.text) && text() != t) {
            const QSignalBlocker block(this);
            setText(t);
        }
    }

  private:
    Typing typing_;
};

// CRLF is handled first; otherwise "\r\n" would become "\n\n". For example, "a\r\nb\rc" becomes
// "a\nb\nc".
QString NormalizeLines(const std::u16string& text) {
    QString t = ToQ(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

class MultiEditView final : public WidgetView<QPlainTextEdit> {
  public:
    MultiEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        const HWND h = s.hwnd;
        ViewHost* hp = &host;
        // textChanged fires for setPlainText too, hence the applying_ guard. Line breaks go back
        // as CRLF: "a\nb" becomes "a\r\nb".
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this, h, hp] {
            if (applying_) return;
            QString t = toPlainText();
            t.replace(u'\n', QStringLiteral("\r\n"));
            typing_.Report(*hp, h, false, FromQ(t));
        });
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        // The flag covers the whole of Apply, so nothing Apply changes is reported as typing.
        applying_ = true;
        ApplyCommon(this, s, changes);
        setReadOnly((s.style & ES_READONLY) != 0);
        // ES_AUTOHSCROLL means no wrapping; otherwise lines wrap at the widget's width.
        setLineWrapMode((s.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                   : QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy((s.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((s.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
        setFrameShape(((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE))
                          ? QFrame::StyledPanel
                          : QFrame::NoFrame);
        setPalette(EditPalette(this, s));
        const QString t = NormalizeLines(s.text);
        const bool text_changed = typing_.Settle(s.text) && toPlainText() != t;
        if (text_changed) setPlainText(t);
        // setPlainText resets the scroll position, so a text change scrolls again. first_line_
        // starts at -1, so the first Apply always scrolls.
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
        // max(1) keeps a zero character height from dividing by zero.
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

}  // namespace

View* MakeEditView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    // ES_MULTILINE is read once, when the view is created, to pick its type.
    if (s.style & ES_MULTILINE) return new MultiEditView(host, s, parent);
    return new LineEditView(host, s, parent);
}

}  // namespace ov::ui::qt
