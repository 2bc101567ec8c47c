#include "tsortlv.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace controls {

namespace {

// The value a row shows in the column (column 0 is the caption), trimmed.
QString cell(const QTreeWidgetItem* row, int column) { return row->text(column).trimmed(); }

// A value that makes its column text: not blank, and ten characters or more or a character
// other than the digits 0-9. With decimal numbers, an optional minus sign, digits and an
// optional point followed by digits (up to 18 characters) is a number.
bool isTextValue(const QString& value, bool decimal) {
    if (value.isEmpty()) return false;
    if (!decimal) {
        if (value.size() >= 10) return true;
        return std::any_of(value.begin(), value.end(), [](QChar ch) { return ch < u'0' || ch > u'9'; });
    }
    if (value.size() > 18) return true;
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
    return digits == 0 || point == value.size() - 1;
}

bool isPinned(const QTreeWidgetItem* row) { return row->data(0, TSortLV::kPinnedRole).toBool(); }

bool isListView(const QTreeWidget* tree) { return !tree->isHeaderHidden(); }

}  // namespace

TSortLV::TSortLV(QWidget* owner)
    : QObject(owner), collator_(new QCollator(QLocale(QLocale::Chinese, QLocale::China))) {
    collator_->setCaseSensitivity(Qt::CaseInsensitive);
    if (!owner) return;
    for (QTreeWidget* list : owner->findChildren<QTreeWidget*>())
        if (isListView(list)) attach(list);
}

TSortLV::~TSortLV() {
    for (TLVSortState& s : states_) s.directions.clear();
    states_.clear();
    delete collator_;
}

void TSortLV::attach(QTreeWidget* list) {
    if (!list || stateOf(list)) return;
    states_.push_back({list, list->objectName(), std::vector<int>(std::size_t(list->columnCount()), 1)});
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    QPointer<QTreeWidget> guarded(list);
    connect(header, &QHeaderView::sectionClicked, this, [this, guarded](int column) {
        if (guarded) ColumnClick(guarded, column);
    });
}

std::vector<QTreeWidget*> TSortLV::lists() const {
    std::vector<QTreeWidget*> out;
    for (const TLVSortState& s : states_)
        if (s.list) out.push_back(s.list);
    return out;
}

TSortLV::TLVSortState* TSortLV::stateOf(const QTreeWidget* list) {
    for (TLVSortState& s : states_)
        if (s.list == list) return &s;
    return nullptr;
}

const TSortLV::TLVSortState* TSortLV::stateOf(const QTreeWidget* list) const {
    for (const TLVSortState& s : states_)
        if (s.list == list) return &s;
    return nullptr;
}

int TSortLV::nextDirection(const QTreeWidget* list, int column) const {
    const TLVSortState* s = stateOf(list);
    if (!s || column < 0 || std::size_t(column) >= s->directions.size()) return 1;
    return s->directions[std::size_t(column)];
}

void TSortLV::ColumnClick(QTreeWidget* list, int column) {
    TLVSortState* s = stateOf(list);
    if (!s || column < 0 || column >= list->columnCount()) return;
    // A column added after the sorter attached starts ascending.
    if (std::size_t(column) >= s->directions.size()) s->directions.resize(std::size_t(list->columnCount()), 1);
    Sort(*s, column);
}

bool TSortLV::ColumnIsText(const QTreeWidget* list, int column, bool decimalNumbers) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!isPinned(row) && isTextValue(cell(row, column), decimalNumbers)) return true;
    }
    return false;
}

void TSortLV::setDecimalNumbers(QTreeWidget* list, bool on) {
    attach(list);
    if (TLVSortState* s = stateOf(list)) s->decimal = on;
}

void TSortLV::Sort(TLVSortState& state, int column) {
    QTreeWidget* list = state.list;
    QTreeWidgetItem* header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c) {
        header->setIcon(c, QIcon());
        header->setData(c, kImageRole, kNoImage);
    }
    int& direction = state.directions[std::size_t(column)];
    const int d = direction;

    // Every row's value is read once: pinned or not, blank or not, and the number or the
    // collation key.
    QTreeWidgetItem* root = list->invisibleRootItem();
    const int n = root->childCount();
    std::vector<QTreeWidgetItem*> rows(static_cast<std::size_t>(n));
    std::vector<char> pinned(static_cast<std::size_t>(n)), blank(static_cast<std::size_t>(n));
    std::vector<QString> values(static_cast<std::size_t>(n));
    bool textMode = false;
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* row = root->child(i);
        rows[std::size_t(i)] = row;
        pinned[std::size_t(i)] = isPinned(row);
        if (pinned[std::size_t(i)]) continue;
        QString& v = values[std::size_t(i)];
        v = cell(row, column);
        blank[std::size_t(i)] = v.isEmpty();
        if (!textMode && isTextValue(v, state.decimal)) textMode = true;
    }
    std::vector<QCollatorSortKey> texts;
    std::vector<double> numbers;
    if (textMode) {
        texts.reserve(std::size_t(n));
        for (const QString& v : values) texts.push_back(collator_->sortKey(v));
    } else {
        numbers.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const QString& v = values[std::size_t(i)];
            if (!v.isEmpty()) numbers[std::size_t(i)] = state.decimal ? v.toDouble() : double(v.toLongLong());
        }
    }
    // Pinned rows after all others. In number columns blank cells stay last in both
    // directions, except in the caption column, where a descending sort puts them on top.
    const bool blanksFirst = d == -1 && column == 0;
    const auto less = [&](int a, int b) {
        const std::size_t x = std::size_t(a), y = std::size_t(b);
        if (pinned[x] || pinned[y]) return !pinned[x] && pinned[y];
        if (textMode) {
            const int c = texts[x].compare(texts[y]);
            return d == 1 ? c < 0 : c > 0;
        }
        if (blank[x] || blank[y]) return blank[x] != blank[y] && (blank[x] != 0) == blanksFirst;
        return d == 1 ? numbers[x] < numbers[y] : numbers[x] > numbers[y];
    };

    {
        // The rows go back in their new order in one step; selection and current row are kept.
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[std::size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), less);
        QTreeWidgetItem* current = list->currentItem();
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        QList<QTreeWidgetItem*> sorted;
        sorted.reserve(n);
        for (int i : order) sorted.append(rows[std::size_t(i)]);
        const bool updates = list->updatesEnabled();
        list->setUpdatesEnabled(false);
        (void)root->takeChildren();
        list->addTopLevelItems(sorted);
        list->setUpdatesEnabled(updates);
        const QSignalBlocker block(list);
        if (current) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* row : selected) row->setSelected(true);
    }

    const int image = direction == 1 ? kImageAscending : kImageDescending;
    header->setData(column, kImageRole, image);
    header->setIcon(column, QApplication::style()->standardIcon(direction == 1 ? QStyle::SP_ArrowUp
                                                                             : QStyle::SP_ArrowDown));
    direction = -direction;
}

}  // namespace controls
