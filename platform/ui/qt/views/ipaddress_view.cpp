// The view of an IP address control: four fields and three dots; typing
// moves on to the next field as the platform's control does.

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "platform/ui/input.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Shows an IP address as four digit-only line edits with dot labels between them, while the window
// system keeps the value itself. Each user edit is reported per field through the host, with -1
// for an empty field, and Apply writes the snapshot's ip_fields back with signals blocked so the
// write does not come back as an edit. Focus moves between fields after a third digit, on period
// or space, and on Backspace or the arrow keys at a field's edge, through an event filter
// installed on each field.
class IpView final : public WidgetView<QFrame> {
  public:
    IpView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) : WidgetView(host, s, parent) {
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
            // Admits 0 to 3 digits only, so letters and signs are refused as they are typed.
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
            field->installEventFilter(this);
            QObject::connect(field, &QLineEdit::textEdited, this,
                             [this, h, hp, i](const QString& text) {
                                 // An emptied field is sent as -1; "07" is sent as 7.
                                 const int value = text.isEmpty() ? -1 : text.toInt();
                                 hp->Report(h, [h, i, value] { input::SetIpField(h, i, value); });
                                 // Only typing moves on; text set by Apply emits no textEdited.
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
        // Focus given to the control lands in the first field.
        setFocusProxy(fields_[0]);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        for (int i = 0; i < 4; ++i) {
            // A negative value shows as an empty field, matching the -1 sent for one.
            const QString t = s.ip_fields[i] < 0 ? QString() : QString::number(s.ip_fields[i]);
            // Fields already showing the value are left alone, so the cursor and selection of the
            // field being typed in survive the echo of the user's own edit.
            if (fields_[i]->text() != t) {
                const QSignalBlocker block(fields_[i]);
                fields_[i]->setText(t);
            }
        }
    }

  protected:
    // Returning true swallows the key; other events, and keys for objects that are not fields, go
    // on to QFrame.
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
                // Period and space are always swallowed; they move on only from a field that is
                // not empty and not the last.
                if (i < 3 && !f->text().isEmpty()) Focus(i + 1);
                return true;
            case Qt::Key_Backspace:
                // Backspace at the start of a field with nothing selected goes to the end of the
                // previous field instead of deleting.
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
                    // The cursor goes to the start, replacing the select-all that Focus makes, so
                    // typing continues at the front of the next field.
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
    // Selecting all lets the next typing replace the field; otherwise the cursor goes to the end,
    // which is used when moving backwards.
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

View* MakeIpAddressView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new IpView(host, s, parent);
}

}  // namespace ov::ui::qt
