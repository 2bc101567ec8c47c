/*
 * Sorts the rows of attached list views when a column heading is clicked. The constructor attaches
 * to the owner's tree views, and hook gives each list a TLVSortState with one direction per
 * column, connecting the header's sectionClicked to ColumnClick. ColumnClick finds the state and
 * calls Sort. Sort clears every heading arrow and reads each row's trimmed value once. It then
 * asks order for a permutation and puts the rows back, either as QTreeWidget items or through
 * TSortableRows::reorderRows. Last, it sets the sorted column's arrow and flips that column's
 * direction. order picks text or number mode with isTextValue and breaks ties by row index.
 */
#include "tsortlv.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace controls {

namespace {

// The value a row shows in the column (column 0 is the caption), trimmed.
QString cell(const QTreeWidgetItem* row, int column) { return row->text(column).trimmed(); }

// A value that makes its column text: not blank, and ten characters or more or a character
// other than the digits 0-9. With decimal numbers, an optional minus sign, digits and an
// optional point followed by digits (up to 18 characters) is a number.
bool isTextValue(QStringView value, bool decimal) {
    // A blank value never makes a column text; in number mode blanks are gathered apart.
    if (value.isEmpty()) return false;
    if (!decimal) {
        // All-digit values of ten characters or more count as text: "123456789" is a number,
        // "1234567890" is text.
        if (value.size() >= 10) return true;
        return std::any_of(value.begin(), value.end(), [](QChar ch) { return ch < u'0' || ch > u'9'; });
    }
    // Nineteen characters or more is text whatever the characters.
    if (value.size() > 18) return true;
    // A leading minus is skipped; "-" alone then has no digits and is text by the final test.
    qsizetype i = value.startsWith(u'-') ? 1 : 0;
    qsizetype digits = 0, point = -1;
    for (; i < value.size(); ++i) {
        const QChar ch = value[i];
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
        } else if (ch == u'.' && point < 0 && digits > 0) {
            point = i;
        } else {
            return true;
        }
    }
    // Trace "35.5": 3 digits, point at 2, size 4, so 2 != 3 and it is a number. "5." has its point
    // last and is text, and so is "-", which has no digits.
    return digits == 0 || point == value.size() - 1;
}

// A missing kPinnedRole value reads false, so rows are unpinned unless a screen sets it.
bool isPinned(const QTreeWidgetItem* row) { return row->data(0, TSortLV::kPinnedRole).toBool(); }

// A QTreeWidget counts as a list view only while its header is shown.
bool isListView(const QTreeWidget* tree) { return !tree->isHeaderHidden(); }

}  // namespace

TSortLV::TSortLV(QWidget* owner)
    : QObject(owner), collator_(new QCollator(QLocale(QLocale::Chinese, QLocale::China))) {
    // Case is ignored, so "apple" and "Apple" compare equal and keep their row order.
    collator_->setCaseSensitivity(Qt::CaseInsensitive);
    if (!owner) return;
    // A QTreeWidget with a hidden header is skipped. Other tree views go through
    // attach(QTreeView*), which also needs a shown header and a TSortableRows model.
    for (QTreeView* view : owner->findChildren<QTreeView*>()) {
        if (auto* list = qobject_cast<QTreeWidget*>(view)) {
            if (isListView(list)) attach(list);
        } else {
            attach(view);
        }
    }
}

TSortLV::~TSortLV() {
    // The collator is owned by the sorter and is deleted here; the states hold only guarded
    // pointers to lists.
    for (TLVSortState& s : states_) s.directions.clear();
    states_.clear();
    delete collator_;
}

namespace {

// A view without a model has zero columns, so ColumnClick rejects every column for it.
int columnCount(const QTreeView* list) { return list->model() ? list->model()->columnCount() : 0; }
// dynamic_cast because TSortableRows is not a QObject; null when the model does not implement it.
TSortableRows* sortableRows(const QTreeView* list) { return dynamic_cast<TSortableRows*>(list->model()); }

}  // namespace

void TSortLV::hook(QTreeView* list, int columns) {
    // Every column starts at 1, so the first click on any column sorts ascending.
    states_.push_back({list, list->objectName(), std::vector<int>(std::size_t(columns), 1)});
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    // The lambda checks the QPointer, so a click arriving once the list is gone does nothing.
    QPointer<QTreeView> guarded(list);
    connect(header, &QHeaderView::sectionClicked, this, [this, guarded](int column) {
        if (guarded) ColumnClick(guarded, column);
    });
}

void TSortLV::attach(QTreeWidget* list) {
    // The lookup in states_ makes a second attach of the same list a no-op.
    if (!list || stateOf(list)) return;
    hook(list, list->columnCount());
}

void TSortLV::attach(QTreeView* list) {
    // A QTreeWidget passed as a QTreeView takes the other overload, which needs neither a shown
    // header nor a TSortableRows model.
    if (auto* widget = qobject_cast<QTreeWidget*>(list)) return attach(widget);
    if (!list || stateOf(list) || list->isHeaderHidden() || !sortableRows(list)) return;
    hook(list, columnCount(list));
}

std::vector<QTreeWidget*> TSortLV::lists() const {
    std::vector<QTreeWidget*> out;
    for (const TLVSortState& s : states_)
        if (auto* list = qobject_cast<QTreeWidget*>(s.list.data())) out.push_back(list);
    return out;
}

TSortLV::TLVSortState* TSortLV::stateOf(const QTreeView* list) {
    for (TLVSortState& s : states_)
        if (s.list == list) return &s;
    return nullptr;
}

const TSortLV::TLVSortState* TSortLV::stateOf(const QTreeView* list) const {
    for (const TLVSortState& s : states_)
        if (s.list == list) return &s;
    return nullptr;
}

// Unattached lists and out-of-range columns report 1, the direction a fresh column starts with.
int TSortLV::nextDirection(const QTreeView* list, int column) const {
    const TLVSortState* s = stateOf(list);
    if (!s || column < 0 || std::size_t(column) >= s->directions.size()) return 1;
    return s->directions[std::size_t(column)];
}

void TSortLV::ColumnClick(QTreeView* list, int column) {
    TLVSortState* s = stateOf(list);
    if (!s || column < 0 || column >= columnCount(list)) return;
    // A column added after the sorter attached starts ascending.
    if (std::size_t(column) >= s->directions.size()) s->directions.resize(std::size_t(columnCount(list)), 1);
    Sort(*s, column);
}

// Pinned rows are skipped; the first text value ends the scan.
bool TSortLV::ColumnIsText(const QTreeWidget* list, int column, bool decimalNumbers) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!isPinned(row) && isTextValue(cell(row, column), decimalNumbers)) return true;
    }
    return false;
}

// Attaching first gives the flag a state to land on. A view that attach refuses has no state, so
// the flag is dropped.
void TSortLV::setDecimalNumbers(QTreeView* list, bool on) {
    if (auto* widget = qobject_cast<QTreeWidget*>(list)) attach(widget);
    else attach(list);
    if (TLVSortState* s = stateOf(list)) s->decimal = on;
}

std::vector<int> TSortLV::order(const std::vector<QStringView>& values, const std::vector<char>& pinned, int column, int d,
                                bool decimal) const {
    const std::size_t n = values.size();
    // One text value among the unpinned rows switches the whole column to collation order.
    bool textMode = false;
    for (std::size_t i = 0; i < n && !textMode; ++i)
        if (!pinned[i] && isTextValue(values[i], decimal)) textMode = true;
    // Equal values keep their order (the row index decides), pinned rows come last in their
    // order; in number columns blank cells stay last in both directions, except in the
    // caption column, where a descending sort puts them on top.
    std::vector<int> result, blanks, pins;
    result.reserve(n);
    if (textMode) {
        std::vector<std::pair<QCollatorSortKey, int>> keyed;
        keyed.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i]) pins.push_back(int(i));
            else keyed.emplace_back(collator_->sortKey(values[i].toString()), int(i));
        }
        // Descending reverses only the key comparison, and equal keys fall back on row index, so
        // equal values keep their order in both directions.
        std::sort(keyed.begin(), keyed.end(), [d](const auto& a, const auto& b) {
            const int c = a.first.compare(b.first);
            if (c != 0) return d == 1 ? c < 0 : c > 0;
            return a.second < b.second;
        });
        for (const auto& k : keyed) result.push_back(k.second);
    } else {
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i]) pins.push_back(int(i));
            else if (values[i].isEmpty()) blanks.push_back(int(i));
            else keyed.emplace_back(decimal ? values[i].toDouble() : double(values[i].toLongLong()), int(i));
        }
        std::sort(keyed.begin(), keyed.end(), [d](const auto& a, const auto& b) {
            if (a.first != b.first) return d == 1 ? a.first < b.first : a.first > b.first;
            return a.second < b.second;
        });
        // Rows ["3", "", "7"]: ascending gives [0, 2, 1]. Descending on column 0 gives [1, 2, 0],
        // blank first. Descending on another column gives [2, 0, 1].
        const bool blanksFirst = d == -1 && column == 0;
        if (blanksFirst) result = blanks;
        for (const auto& k : keyed) result.push_back(k.second);
        if (!blanksFirst) result.insert(result.end(), blanks.begin(), blanks.end());
    }
    // Pinned rows go last in their original order, after blanks.
    result.insert(result.end(), pins.begin(), pins.end());
    return result;
}

void TSortLV::Sort(TLVSortState& state, int column) {
    QTreeView* view = state.list;
    auto* list = qobject_cast<QTreeWidget*>(view);
    QAbstractItemModel* model = view->model();
    const int columns = columnCount(view);
    // The arrows: on the heading items of a QTreeWidget, in the heading data of a model.
    auto setArrow = [&](int c, int image) {
        QIcon icon;
        if (image != kNoImage)
            icon = QApplication::style()->standardIcon(image == kImageAscending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown);
        if (list) {
            list->headerItem()->setIcon(c, icon);
            list->headerItem()->setData(c, kImageRole, image);
        } else {
            model->setHeaderData(c, Qt::Horizontal, icon, Qt::DecorationRole);
            model->setHeaderData(c, Qt::Horizontal, image, kImageRole);
        }
    };
    // Every heading is cleared first, so only the sorted column shows an arrow.
    for (int c = 0; c < columns; ++c) setArrow(c, kNoImage);
    int& direction = state.directions[std::size_t(column)];
    // d keeps the direction of this sort; the stored direction is flipped only at the end.
    const int d = direction;

    // Every row's value is read once.
    if (list) {
        QTreeWidgetItem* root = list->invisibleRootItem();
        const int n = root->childCount();
        std::vector<QTreeWidgetItem*> rows(static_cast<std::size_t>(n));
        std::vector<char> pinned(static_cast<std::size_t>(n));
        // texts owns the strings that values views into. It is sized before the loop and never
        // grows, so the views stay valid through order.
        std::vector<QString> texts(static_cast<std::size_t>(n));
        std::vector<QStringView> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* row = root->child(i);
            rows[std::size_t(i)] = row;
            pinned[std::size_t(i)] = isPinned(row);
            if (!pinned[std::size_t(i)]) values[std::size_t(i)] = texts[std::size_t(i)] = cell(row, column);
        }
        const std::vector<int> sortedOrder = order(values, pinned, column, d, state.decimal);
        // The rows go back in their new order in one step; selection and current row are kept.
        QTreeWidgetItem* current = list->currentItem();
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        QList<QTreeWidgetItem*> sorted;
        sorted.reserve(n);
        for (int i : sortedOrder) sorted.append(rows[std::size_t(i)]);
        const bool updates = list->updatesEnabled();
        // Painting is held off while every row is taken out and put back, then the earlier setting
        // is restored.
        list->setUpdatesEnabled(false);
        (void)root->takeChildren();
        list->addTopLevelItems(sorted);
        list->setUpdatesEnabled(updates);
        // The list's signals are blocked while the current item and selection are restored.
        const QSignalBlocker block(list);
        // NoUpdate keeps setting the current item from changing the selection restored next.
        if (current) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* row : selected) row->setSelected(true);
    } else if (TSortableRows* rows = sortableRows(view)) {
        const int n = rows->sortRowCount();
        std::vector<char> pinned(static_cast<std::size_t>(n));
        std::vector<QStringView> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            pinned[std::size_t(i)] = rows->sortPinned(i);
            if (pinned[std::size_t(i)]) continue;
            const QStringView v = rows->sortText(i, column);
            // Trims only when an end is whitespace; the view still points into the model's text.
            values[std::size_t(i)] = v.isEmpty() || (!v.front().isSpace() && !v.back().isSpace()) ? v : v.trimmed();
        }
        rows->reorderRows(order(values, pinned, column, d, state.decimal));
    }

    // The arrow shows the direction just sorted; the flip then makes the next click reverse it.
    setArrow(column, direction == 1 ? kImageAscending : kImageDescending);
    direction = -direction;
}

}  // namespace controls
