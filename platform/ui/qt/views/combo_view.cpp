// The view of a combo box or drop-down list: its entries and selection, and
// for a combo box the edit field the user types into.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/typing.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

class ComboView final : public WidgetView<QComboBox> {
  public:
    ComboView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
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

}  // namespace

View* MakeComboView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new ComboView(host, s, parent);
}

}  // namespace ov::ui::qt
