// The view of a date-time picker: the text the window system formats, field
// by field; the user steps or types the field under the cursor.

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Uses the Gregorian leap rule: 2000 gives 29, 1900 gives 28. An out-of-range month is clamped, so
// month 0 reads as January (31) and month 13 as December (31).
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[std::clamp(month, 1, 12) - 1];
}

// The remainder in C++ keeps the dividend's sign, so the count is added back to make it
// non-negative: Wrap(-1, 12) = (-1 + 12) % 12 = 11.
int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

// The view keeps its own copy of the time, changes it field by field, shows the result at once and
// commits it with input::SetDateTime. The next Apply overwrites the copy with whatever the window
// system kept.
class DateTimeView final : public WidgetView<QAbstractSpinBox> {
  public:
    DateTimeView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setKeyboardTracking(false);
        // The line edit is read-only, so Qt's own editing never changes the text. Digits come in
        // through keyPressEvent, and clicks that pick a field come in through the event filter.
        lineEdit()->setReadOnly(true);
        lineEdit()->installEventFilter(this);
    }

    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        // Replaced on every Apply, which also undoes a local edit the window system refused.
        time_ = s.time;
        // Field indexes and typed digits refer to the old token list, so both are reset when the
        // format changes.
        if (format_ != s.format) {
            format_ = s.format;
            Tokenize();
            section_ = 0;
            typed_.clear();
        }
        Render();
    }

    // QAbstractSpinBox calls this for the arrow buttons and the Up, Down, PageUp and PageDown
    // keys. It steps the highlighted field and drops any partly typed digits.
    void stepBy(int steps) override {
        const Token* t = CurrentField();
        if (!t) return;
        Adjust(t->piece.letter, steps);
        typed_.clear();
        Commit();
    }

  protected:
    // Fields wrap, and the year clamps, so neither direction ever has an end to disable.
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
        // Every other key is ignored and passed on to the parent widget.
        e->ignore();
    }

    void focusInEvent(QFocusEvent* e) override {
        QAbstractSpinBox::focusInEvent(e);
        Highlight();
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        // After a click, the line edit's cursor position picks the field whose span contains it,
        // end included. When two fields touch, the earlier one wins. A click in a literal leaves
        // the current field unchanged.
        if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease) {
            const int at = lineEdit()->cursorPosition();
            int field = 0;
            for (const Token& t : tokens_) {
                if (t.piece.is_field()) {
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
        // The event is still passed on, so the line edit handles the click as usual.
        return QAbstractSpinBox::eventFilter(watched, e);
    }

  private:
    // A piece of the format and where it stands in the text shown.
    struct Token {
        DateTimeFormatPiece piece;
        // Start and length are in QString units and are recomputed by every Render; Tokenize
        // leaves them at zero.
        int start = 0;
        int length = 0;
    };

    void Tokenize() {
        tokens_.clear();
        for (DateTimeFormatPiece& piece : ReadDateTimeFormat(format_))
            tokens_.push_back(Token{std::move(piece), 0, 0});
    }

    void Render() {
        QString text;
        for (Token& t : tokens_) {
            const QString piece = ToQ(FormatDateTimePiece(time_, t.piece));
            // The pieces "12", "/" and "05" get starts 0, 2 and 3 with lengths 2, 1 and 2.
            t.start = static_cast<int>(text.size());
            t.length = static_cast<int>(piece.size());
            text += piece;
        }
        // setText drops the selection, so the current field is highlighted again when the view has
        // focus.
        if (lineEdit()->text() != text) lineEdit()->setText(text);
        if (hasFocus()) Highlight();
    }

    int FieldCount() const {
        return static_cast<int>(std::count_if(tokens_.begin(), tokens_.end(),
                                              [](const Token& t) { return t.piece.is_field(); }));
    }

    // section_ counts only field tokens and skips literals. The result is null when there are no
    // fields or section_ is out of range.
    const Token* CurrentField() const {
        int field = 0;
        for (const Token& t : tokens_) {
            if (!t.piece.is_field()) continue;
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
        // Clamped, not wrapped: Right on the last field stays there.
        section_ = std::clamp(section_ + delta, 0, n - 1);
        typed_.clear();
        Highlight();
    }

    // The year clamps to 1601..9999. Month, day, hour, minute and second wrap without carrying
    // into the next field. The day is then clamped to the new month's length, so Jan 31 stepped by
    // one month gives Feb 28 or 29.
    void Adjust(char16_t letter, int delta) {
        SYSTEMTIME& t = time_;
        switch (letter) {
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
                // The AM/PM field shifts the hour by 12: with hour 9, a step of +1 gives 21 and a
                // step of -1 gives Wrap(-3, 24) = 21.
                t.wHour = static_cast<WORD>(Wrap(t.wHour + 12 * delta, 24));
                break;
            default:
                break;
        }
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
    }

    // Digits collect in typed_, and the whole buffer is parsed and applied after each keystroke.
    // The AM/PM field takes no digits.
    void TypeDigit(int digit) {
        const Token* tok = CurrentField();
        if (!tok || tok->piece.letter == u't') return;
        typed_ += QChar(u'0' + digit);
        // The year takes 4 digits when its format piece is longer than 2 characters, such as
        // "yyyy"; every other field takes 2.
        const int max_digits = (tok->piece.letter == u'y' && tok->piece.text.size() > 2) ? 4 : 2;
        int v = typed_.toInt();
        SYSTEMTIME& t = time_;
        bool ok = true;
        switch (tok->piece.letter) {
            case u'y':
                if (max_digits == 2) {
                    // A two-digit year keeps the century: in 2024, typing "3" gives 2003 and then
                    // "5" gives 2035.
                    t.wYear = static_cast<WORD>(t.wYear / 100 * 100 + v);
                } else if (typed_.size() == 4) {
                    // A four-digit year is applied only once all 4 digits are typed, and values
                    // below 1601 are raised to 1601.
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
                // The 12-hour field keeps the AM/PM half. At hour 15, typing "1" gives 13; then
                // "12" gives 12 % 12 + 12 = 12.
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
        // For a month field, "1" then "5" makes 15, so the field restarts with "5", giving May. A
        // 0 that fails is dropped rather than retried.
        if (!ok) {
            // Not a value of the field: start over with this digit.
            typed_.clear();
            if (digit > 0) TypeDigit(digit);
            return;
        }
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
        // A full field moves on to the next one.
        if (typed_.size() >= max_digits) {
            typed_.clear();
            MoveSection(1);
        }
        Commit();
    }

    // Renders first, so the change shows at once, then reports a copy of the time. The window
    // system's verdict arrives through Apply.
    void Commit() {
        Render();
        const HWND h = hwnd();
        const SYSTEMTIME st = time_;
        host().Report(h, [h, st] { input::SetDateTime(h, st); });
    }

    std::vector<Token> tokens_;
    std::u16string format_ = u"\x01";  // never a real format: the first Apply tokenizes
    // The view's working copy, replaced by every Apply.
    SYSTEMTIME time_;
    int section_ = 0;
    // Digits typed into the current field since it was chosen; cleared whenever the field changes
    // or is stepped.
    QString typed_;
};

}  // namespace

View* MakeDateTimeView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new DateTimeView(host, s, parent);
}

}  // namespace ov::ui::qt
