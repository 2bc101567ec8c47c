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
// other than the digits 0-9.
bool isTextValue(const QString& value) {
    if (value.isEmpty()) return false;
    if (value.size() >= 10) return true;
    return std::any_of(value.begin(), value.end(), [](QChar ch) { return ch < u'0' || ch > u'9'; });
}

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

bool TSortLV::ColumnIsText(const QTreeWidget* list, int column) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (isTextValue(cell(list->topLevelItem(i), column))) return true;
    return false;
}

int TSortLV::Compare(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column, int d, bool textMode) const {
    const QString x = cell(a, column), y = cell(b, column);
    if (textMode) {
        const int c = collator_->compare(x, y);
        return d == 1 ? c : -c;
    }
    if (x.isEmpty() && y.isEmpty()) return 0;
    if (y.isEmpty()) return d == 1 || column > 0 ? -1 : 1;
    if (x.isEmpty()) return d == 1 || column > 0 ? 1 : -1;
    const qlonglong vx = x.toLongLong(), vy = y.toLongLong();
    const int c = vx < vy ? -1 : (vx > vy ? 1 : 0);
    return d == 1 ? c : -c;
}

void TSortLV::Sort(TLVSortState& state, int column) {
    QTreeWidget* list = state.list;
    QTreeWidgetItem* header = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c) {
        header->setIcon(c, QIcon());
        header->setData(c, kImageRole, kNoImage);
    }
    const bool textMode = ColumnIsText(list, column);
    int& direction = state.directions[std::size_t(column)];

    // Take the rows out, sort them, put them back; selection and current row are kept.
    QTreeWidgetItem* current = list->currentItem();
    std::vector<QTreeWidgetItem*> rows, selected;
    for (QTreeWidgetItem* row : list->selectedItems()) selected.push_back(row);
    while (list->topLevelItemCount() > 0) rows.push_back(list->takeTopLevelItem(0));
    const int d = direction;
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return Compare(a, b, column, d, textMode) < 0;
    });
    for (QTreeWidgetItem* row : rows) list->addTopLevelItem(row);
    const QSignalBlocker block(list);
    if (current) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected) row->setSelected(true);

    const int image = direction == 1 ? kImageAscending : kImageDescending;
    header->setData(column, kImageRole, image);
    header->setIcon(column, QApplication::style()->standardIcon(direction == 1 ? QStyle::SP_ArrowUp
                                                                             : QStyle::SP_ArrowDown));
    direction = -direction;
}

}  // namespace controls
