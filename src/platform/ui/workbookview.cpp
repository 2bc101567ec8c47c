/*
 * Shows a Workbook in a Qt table view: WorkbookModel maps zero-based model indices to the book's
 * one-based cells and serves text, values, fonts, colours and alignment, while WorkbookDelegate
 * adds per-cell word wrap and draws cell borders over the standard painting. WorkbookView wires
 * both to the book, replays the book's row heights, column widths and merges onto the headers and
 * spans, and copies the selection back into the book. Changes to the book arrive through its
 * changed signal, which calls refresh; refresh reloads the model before the layout, because header
 * sections exist only once the model reports the new extent.
 */
#include "workbookview.h"

#include "workbookprint.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

#include <climits>

namespace ui {

namespace {

// Colour is read as 0xRRGGBB, and the resulting QColor is always opaque; for example 0x336699
// gives red 0x33, green 0x66 and blue 0x99.
QColor qcolour(Colour c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

// Builds spreadsheet column letters in bijective base 26: 1 gives A, 26 gives Z, and 28 gives AB
// (27 % 26 is 1, giving B, then n becomes 1, giving A in front). A column of 0 or less gives an
// empty string.
QString columnLetters(int col) {
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

}  // namespace

// Table model over a Workbook that it does not own. Model rows and columns are zero-based, and
// every call adds one to each before asking the book.
class WorkbookModel : public QAbstractTableModel {
public:
    // The row and column counts start at zero, so the model is empty until the first reload.
    explicit WorkbookModel(Workbook* book, QObject* parent) : QAbstractTableModel(parent), book_(book) {}

    // Follows the book: a new extent resets the model, otherwise the cells are redrawn (the
    // current cell and selection stay).
    void reload() {
        // rows_ and cols_ are the extent last reported to the view. An unchanged extent only
        // repaints the cells, so the view keeps its current index, selection, spans and section
        // sizes.
        if (rows_ == book_->lastRow() && cols_ == book_->lastCol()) {
            // An empty book emits nothing, because index(-1, -1) would be invalid.
            if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
            return;
        }
        beginResetModel();
        rows_ = book_->lastRow();
        cols_ = book_->lastCol();
        endResetModel();
    }
    // Read by flags() on every call, so a change takes effect for the next edit without a model
    // reset.
    bool editable = true;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int r = index.row() + 1, c = index.column() + 1;
        const CellFormat& f = book_->format(r, c);
        switch (role) {
        case Qt::DisplayRole: return book_->text(r, c);
        case Qt::EditRole: return book_->value(r, c);
        case Qt::FontRole: {
            QFont font(f.font.name);
            font.setPointSizeF(f.font.points);
            font.setBold(f.font.bold);
            font.setItalic(f.font.italic);
            font.setUnderline(f.font.underline);
            return font;
        }
        case Qt::ForegroundRole: return qcolour(f.font.colour);
        case Qt::BackgroundRole: return f.fill ? QVariant(qcolour(*f.fill)) : QVariant();
        case Qt::TextAlignmentRole: {
            Qt::Alignment a;
            HAlign h = f.hAlign;
            // General alignment follows the cell type: numbers go right and anything else goes
            // left.
            if (h == HAlign::General) h = book_->type(r, c) == Workbook::CellType::Number ? HAlign::Right : HAlign::Left;
            // Any horizontal value other than Left or Right is shown centred, and any vertical
            // value other than Top or Center is shown at the bottom.
            a |= h == HAlign::Left ? Qt::AlignLeft : h == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
            a |= f.vAlign == VAlign::Top ? Qt::AlignTop : f.vAlign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
            return int(a);
        }
        default: return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const QString text = value.toString();
        bool isNumber = false;
        // The C locale is used so that "1.5" parses the same everywhere; "1,5" is not a number and
        // is stored as text.
        const double number = QLocale::c().toDouble(text.trimmed(), &isNumber);
        // Only the parse is trimmed. Text that is not a number keeps its spaces and is cut to
        // Workbook::MaxTextLength characters.
        if (isNumber && !text.trimmed().isEmpty())
            book_->setNumber(index.row() + 1, index.column() + 1, number);
        else
            book_->setText(index.row() + 1, index.column() + 1, text.left(Workbook::MaxTextLength));
        emit dataChanged(index, index);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (editable) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
        // Headers are one-based: section 0 is column A and row 1.
        return orientation == Qt::Horizontal ? columnLetters(section + 1) : QString::number(section + 1);
    }

private:
    // Not owned. It must outlive the model, which WorkbookView ensures by owning the model through
    // Qt parenting.
    Workbook* book_;
    // Extent as of the last reload, which can lag behind the book until reload runs.
    int rows_ = 0, cols_ = 0;
};

// Per-cell word wrap, and the cell borders over the standard drawing.
class WorkbookDelegate : public QStyledItemDelegate {
public:
    WorkbookDelegate(Workbook* book, QObject* parent) : QStyledItemDelegate(parent), book_(book) {}

    // The view turns word wrap off for every cell, so each cell switches it on or off here from
    // its own format.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (book_->format(index.row() + 1, index.column() + 1).wrap)
            option->features |= QStyleOptionViewItem::WrapText;
        else
            option->features &= ~QStyleOptionViewItem::WrapText;
    }

    // The base item is painted first, so the borders are drawn over the fill and the text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int r = index.row() + 1, c = index.column() + 1;
        const CellFormat& f = book_->format(r, c);
        const auto merge = book_->mergeAt(r, c);
        const QRect rect = option.rect;
        auto side = [&](const BorderLine& l, QPoint a, QPoint b) {
            if (l.style == LineStyle::None) return;
            QPen pen(qcolour(l.colour));
            // Medium is 2 pixels, Thick and Double are 3, and every other style is 1 pixel; Double
            // is drawn as a single thick line.
            pen.setWidth(l.style == LineStyle::Medium ? 2 : (l.style == LineStyle::Thick || l.style == LineStyle::Double) ? 3 : 1);
            if (l.style == LineStyle::Dashed) pen.setStyle(Qt::DashLine);
            if (l.style == LineStyle::Dotted || l.style == LineStyle::Hair) pen.setStyle(Qt::DotLine);
            painter->setPen(pen);
            painter->drawLine(a, b);
        };
        // save and restore keep the pen set by side() from leaking into the painting of the next
        // item.
        painter->save();
        if (!merge) {
            side(f.left, rect.topLeft(), rect.bottomLeft());
            side(f.right, rect.topRight(), rect.bottomRight());
            side(f.top, rect.topLeft(), rect.topRight());
            side(f.bottom, rect.bottomLeft(), rect.bottomRight());
        } else {
            // A merged range is drawn as one item: its outline is the borders of its edge cells.
            const CellFormat& first = book_->format(merge->row1, merge->col1);
            const CellFormat& last = book_->format(merge->row2, merge->col2);
            // With a span set by applyLayout, rect covers the whole merged range, so the top-left
            // cell gives the left and top edges and the bottom-right cell gives the right and
            // bottom edges.
            side(first.left, rect.topLeft(), rect.bottomLeft());
            side(first.top, rect.topLeft(), rect.topRight());
            side(last.right, rect.topRight(), rect.bottomRight());
            side(last.bottom, rect.bottomLeft(), rect.bottomRight());
        }
        painter->restore();
    }

private:
    Workbook* book_;
};

// A null book makes the view create and own an empty Workbook; otherwise the caller keeps
// ownership and the book must outlive the view.
WorkbookView::WorkbookView(QWidget* parent, Workbook* book) : QTableView(parent) {
    if (!book) {
        own_ = std::make_unique<Workbook>();
        book = own_.get();
    }
    book_ = book;
    model_ = new WorkbookModel(book_, this);
    setModel(model_);
    setItemDelegate(new WorkbookDelegate(book_, this));
    // Off for the whole view; WorkbookDelegate::initStyleOption turns wrapping back on for the
    // cells whose format asks for it.
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Reloads before the first layout, so that the header sections exist for applyLayout to size.
    model_->reload();
    connect(book_, &Workbook::changed, this, &WorkbookView::refresh);
    // selectionModel() is connected only after setModel, because setModel replaces the view's
    // selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionToBook(); });
    applyLayout();
}

WorkbookView::~WorkbookView() = default;

void WorkbookView::setEditable(bool editable) { model_->editable = editable; }
bool WorkbookView::isEditable() const { return model_->editable; }

void WorkbookView::refresh() {
    model_->reload();
    applyLayout();
}

void WorkbookView::applyLayout() {
    // The most common row height becomes the header's default and only the other rows are
    // resized one by one: a report of many rows of one custom height (350 twips) would
    // otherwise resize every section, and each resize costs time in the number of sections.
    QHeaderView* rows = verticalHeader();
    QHash<int, int> heights;
    // Counts the rows at each pixel height; for example, 1000 rows of 350 twips and 5 of the
    // default height give two entries.
    for (int r = 1; r <= book_->lastRow(); ++r) ++heights[rowPixels(book_->rowHeight(r))];
    // The default height wins unless another height is strictly more frequent.
    int common = rowPixels(Workbook::DefaultRowHeight);
    for (auto it = heights.cbegin(); it != heights.cend(); ++it)
        if (it.value() > heights.value(common)) common = it.key();
    rows->setDefaultSectionSize(common);
    for (int r = 1; r <= book_->lastRow(); ++r)
        if (const int h = rowPixels(book_->rowHeight(r)); h != common) rows->resizeSection(r - 1, h);
    QHeaderView* cols = horizontalHeader();
    for (int c = 1; c <= book_->lastCol(); ++c) cols->resizeSection(c - 1, columnPixels(book_->colWidth(c)));
    // Old spans are cleared first, so a merge that is no longer in the book disappears.
    clearSpans();
    for (const CellRange& m : book_->mergedRanges())
        if (m.row2 <= book_->lastRow() && m.col2 <= book_->lastCol()) setSpan(m.row1 - 1, m.col1 - 1, m.rows(), m.cols());
}

// Copies the selection into the book as the bounding rectangle of the selected cells, one-based;
// for example, model cells (0,1) to (2,3) give rows 1 to 3 and columns 2 to 4.
void WorkbookView::selectionToBook() {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // An empty selection leaves the book's selection as it was.
    if (selected.isEmpty()) return;
    CellRange r{INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex& i : selected) {
        r.row1 = std::min(r.row1, i.row() + 1);
        r.col1 = std::min(r.col1, i.column() + 1);
        r.row2 = std::max(r.row2, i.row() + 1);
        r.col2 = std::max(r.col2, i.column() + 1);
    }
    book_->setSelection(r);
}

bool WorkbookView::print(bool showDialog) { return printWorkbook(*book_, printing(), this, showDialog); }

void WorkbookView::printPreview() { previewWorkbook(*book_, printing(), this); }

void WorkbookView::sortRows(const CellRange& block, const QList<SortKey>& keys) {
    book_->sortRows(block, keys);
    // Refreshes at once so the sorted rows and their heights show without waiting for the book's
    // signal.
    refresh();
}

}  // namespace ui
