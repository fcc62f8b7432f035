// The view of a list view in report view: columns, rows, the selection the
// window system keeps, and cells drawn as the list's custom-draw hook says
// (links, colours, focus rectangles).

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/views/views.h"

namespace ov::ui::qt {

namespace {

// Shows a report-style list view in a QTreeWidget while the window system keeps ownership of rows,
// selection, focus and scroll position. Apply copies columns, row texts, selection and the top row
// from each snapshot, rebuilding the items only when texts or columns change, and asks the host
// for per-cell styles when the list has a custom-draw hook; SetCellStyles stores the answer.
// ListDelegate paints each cell from those styles through ListView's accessors, and ListHeader
// lets the list pin the header's height. Presses and double clicks are reported as row or point
// clicks, and keys are left to the parent.
class ListView;

// A header whose height can be pinned; a height of 0 keeps Qt's own.
class ListHeader final : public QHeaderView {
  public:
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void SetHeight(int h) {
        if (h != height_) {
            height_ = h;
            // updateGeometry makes the tree read sizeHint again, so the new height is laid out.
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

// Paints cells with the list's styles and gives every row the list's own height.
class ListDelegate final : public QStyledItemDelegate {
  public:
    explicit ListDelegate(ListView* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    ListView* list_;
};

class ListView final : public WidgetView<QTreeWidget> {
  public:
    ListView(ViewHost& host, const WindowSnapshot& s, QWidget* parent)
        : WidgetView(host, s, parent) {
        header_ = new ListHeader(this);
        setHeader(header_);
        header_->setSectionsClickable(false);
        header_->setSectionsMovable(false);
        header_->setStretchLastSection(false);
        header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setIndentation(0);
        // Uniform heights hold because each row uses the window system's row height.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(false);
        // The window system owns selection and focus; clicks and keys are
        // reported to it and its state comes back.
        setSelectionMode(QAbstractItemView::NoSelection);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Per-item scrolling makes the bar's value a row index, which is what the top index is
        // written into.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setItemDelegate(new ListDelegate(this));
        // Mouse tracking lets mouseMoveEvent see moves with no button held, for the link cursor.
        viewport()->setMouseTracking(true);
    }

    // Style flags, frame, header, row height and scroll bars are updated on every call; items,
    // selection, top row and cell styles only while the snapshot has redraw on.
    void Apply(const WindowSnapshot& s, std::uint32_t changes) override {
        ApplyCommon(this, s, changes);
        style_ = s.style;
        full_row_ = (s.list_ex_style & LVS_EX_FULLROWSELECT) != 0;
        custom_draw_ = s.has_custom_draw;
        setFrameShape(((s.style & WS_BORDER) || (s.ex_style & WS_EX_CLIENTEDGE))
                          ? QFrame::StyledPanel
                          : QFrame::NoFrame);
        setHeaderHidden((s.style & LVS_NOCOLUMNHEADER) != 0);
        // Read before ApplyScrollBars, which uses it to size the content.
        row_height_ = listview::GetRowHeight(hwnd());
        header_->SetHeight(listview::GetHeaderHeight(hwnd()));
        ApplyScrollBars(s);
        if (!s.redraw) return;  // changes show when drawing is switched on again
        ApplyItems(s);
        ApplySelection(s);
        // Compared with the last index written rather than with the bar, so a user scroll the
        // window system has not answered yet is not undone by an unrelated Apply.
        if (s.top_index != top_index_) {
            top_index_ = s.top_index;
            verticalScrollBar()->setValue(s.top_index);
        }
        if (custom_draw_) {
            // Styles are asked for every row and at least one column; they come in through
            // SetCellStyles.
            host().RequestCellStyles(hwnd(), static_cast<int>(s.rows.size()),
                                     std::max<int>(1, static_cast<int>(s.columns.size())));
        } else {
            // Without the hook, stored styles are dropped so cells paint the default way.
            styles_.clear();
        }
        viewport()->update();
    }

    void SetCellStyles(std::vector<std::vector<ListCellStyle>> styles) override {
        styles_ = std::move(styles);
        viewport()->update();
    }

    // Null when custom draw is off or the cell lies outside the stored table, such as a row added
    // since the styles were requested; callers then paint the default way.
    const ListCellStyle* CellStyle(int row, int column) const {
        if (!custom_draw_ || row < 0 || static_cast<std::size_t>(row) >= styles_.size())
            return nullptr;
        const auto& r = styles_[static_cast<std::size_t>(row)];
        if (column < 0 || static_cast<std::size_t>(column) >= r.size()) return nullptr;
        return &r[static_cast<std::size_t>(column)];
    }
    int row_height() const { return row_height_; }
    bool full_row() const { return full_row_; }
    // Selection shows only while the list has focus unless LVS_SHOWSELALWAYS is set; the focus
    // handlers below repaint so the change shows.
    bool shows_selection() const { return (style_ & LVS_SHOWSELALWAYS) || hasFocus(); }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The base class never sees a press, so Qt changes neither selection nor current item by
        // itself; only left presses are reported.
        if (e->button() != Qt::LeftButton) return;
        const QPoint at = e->position().toPoint();
        const QModelIndex index = indexAt(at);
        const HWND h = hwnd();
        if (index.isValid()) {
            const int row = index.row();
            host().Report(h, [h, row] { input::ClickListRow(h, row); });
        } else {
            // The point is mapped from viewport to widget coordinates, which include the header,
            // before it is reported.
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
    // Left empty so Qt's release handling does no selecting.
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
                // A link cell counts only over its text: from the cell's left edge to 2 pixels of
                // padding plus the underlined text width, capped at the cell width. A cell at x
                // 100, 80 wide, with text 50 wide is a link from 100 to 151.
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
    // Ignored keys go on to the parent widget, so Qt neither moves the current item nor scrolls.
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
    // The bars follow from the list's rows, columns and size alone, as on the
    // desktop the design comes from. Qt's own "as needed" rule remembers its
    // last decision: a list that was briefly too small (rows replaced before
    // it was resized) keeps both bars although everything fits.
    void ApplyScrollBars(const WindowSnapshot& s) {
        if (s.style & LVS_NOSCROLL) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            return;
        }
        const QRect area = contentsRect();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int header = (s.style & LVS_NOCOLUMNHEADER) ? 0 : listview::GetHeaderHeight(hwnd());
        const int content_height = header + static_cast<int>(s.rows.size()) * row_height_;
        int content_width = 0;
        for (const auto& c : s.columns)
            content_width += std::max(0, c.width);
        // Both checks are needed because one bar can force the other: with an area 200 high, a
        // 16-pixel bar and content 190 high, the rows fit alone, but columns wider than the area
        // add a horizontal bar, leave 184, and so need the vertical bar too.
        bool vertical = content_height > area.height();
        const bool horizontal = content_width > area.width() - (vertical ? bar : 0);
        if (horizontal && !vertical) vertical = content_height > area.height() - bar;
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }

    // Columns are compared on text and width only; any difference there, or in any row text,
    // clears and rebuilds all items, which is what the columns_ and rows_ caches are for.
    void ApplyItems(const WindowSnapshot& s) {
        std::vector<ListColumn> columns = s.columns;
        const bool columns_changed = columns.size() != columns_.size() ||
                                     !std::equal(columns.begin(), columns.end(), columns_.begin(),
                                                 [](const ListColumn& a, const ListColumn& b) {
                                                     return a.text == b.text && a.width == b.width;
                                                 });
        if (columns_changed) {
            // At least one column, so a list without columns still shows each row's first text.
            setColumnCount(std::max<int>(1, static_cast<int>(columns.size())));
            QStringList labels;
            for (const auto& c : columns)
                labels << ToQ(c.text);
            setHeaderLabels(labels);
            // Fixed sections keep the window system's widths and cannot be dragged.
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
                // Texts beyond the column count are dropped and missing ones stay empty.
                for (int c = 0; c < ncols && c < static_cast<int>(r.size()); ++c) {
                    item->setText(c, ToQ(r[static_cast<std::size_t>(c)]));
                }
                items << item;
            }
            addTopLevelItems(items);
            rows_ = std::move(texts);
        }
    }

    // Rebuilt from the row states on every redrawing Apply; with full-row select a selected row
    // spans all columns, otherwise only column 0. The row with LVIS_FOCUSED becomes the current
    // index without being selected, and with none the current index is cleared.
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
    // Last applied columns and row texts, compared in ApplyItems to skip rebuilds.
    std::vector<ListColumn> columns_;
    std::vector<std::vector<std::u16string>> rows_;
    // Cell styles indexed by row, then column, as the host sent them.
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
    // A positive row height from the window system replaces Qt's; 0 keeps Qt's.
    if (list_->row_height() > 0) s.setHeight(list_->row_height());
    return s;
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Qt's focus frame is dropped; a focus rectangle is drawn only when a cell style asks for one.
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
    // Links get blue text over any style colour, though a highlighted selection still replaces it
    // below.
    if (cs->link) text_color = QColor(0, 0, 255);
    // Cells with focus_rect_only keep their background when selected and get a dotted rectangle
    // instead of the highlight.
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
    // 2 pixels of padding on each side; text that does not fit is cut off with an ellipsis.
    const QRect text_rect = opt.rect.adjusted(2, 0, -2, 0);
    const QString text = fm.elidedText(opt.text, Qt::ElideRight, text_rect.width());
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (selected && cs->focus_rect_only) {
        // The rectangle wraps the drawn text plus 4 pixels, capped at the cell width, and the -1
        // adjustment keeps its right and bottom lines inside the cell.
        const int w = std::min(fm.horizontalAdvance(text) + 4, opt.rect.width());
        painter->setPen(QPen(opt.palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            QRect(opt.rect.left(), opt.rect.top(), w, opt.rect.height()).adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

}  // namespace

View* MakeListView(ViewHost& host, const WindowSnapshot& s, QWidget* parent) {
    return new ListView(host, s, parent);
}

}  // namespace ov::ui::qt
