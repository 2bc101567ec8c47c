/*
 * Keeps all cells in one flat row-major vector, in the order setRows received them. shown_ maps
 * each display row to a stored row, and pinned_ flags each display row; both have one entry per
 * row, so a sort only permutes these two vectors. setHeaders fixes the width and drops all rows,
 * so it has to come before setRows.
 */
#include "listmodel.h"

namespace reports {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setHeaders(const QStringList& captions) {
    beginResetModel();
    headers_ = captions;
    columns_ = int(captions.size());
    cells_.clear();
    shown_.clear();
    pinned_.clear();
    headerRoles_.clear();
    endResetModel();
}

void ListModel::setRows(std::vector<QStringList> rows, int pinnedCount) {
    beginResetModel();
    // Texts beyond the width are dropped and missing ones stay empty; with a width of 4, a row of
    // six texts keeps its first four.
    const std::size_t n = rows.size(), width = std::size_t(columns_);
    cells_.assign(n * width, QString());
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < width && c < std::size_t(rows[r].size()); ++c)
            cells_[r * width + c] = std::move(rows[r][qsizetype(c)]);
    shown_.resize(n);
    for (std::size_t r = 0; r < n; ++r) shown_[r] = int(r);
    pinned_.assign(n, 0);
    // pinnedCount is clamped to 0..n: with n = 10 and pinnedCount = 2, rows 8 and 9 are pinned; a
    // negative count pins none and 15 pins all ten.
    for (std::size_t i = n - std::min(n, std::size_t(std::max(0, pinnedCount))); i < n; ++i) pinned_[i] = 1;
    endResetModel();
}

const QString& ListModel::at(int row, int column) const {
    static const QString none;
    // Out-of-range cells return a static empty string, so the returned reference is always valid.
    if (row < 0 || row >= int(pinned_.size()) || column < 0 || column >= columns_) return none;
    return cells_[std::size_t(shown_[std::size_t(row)]) * std::size_t(columns_) + std::size_t(column)];
}

QString ListModel::text(int row, int column) const { return at(row, column); }
QStringView ListModel::sortText(int row, int column) const { return at(row, column); }

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(pinned_.size()); }
int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return at(index.row(), index.column());
    // The pinned flag is reported only in column 0, under TSortLV::kPinnedRole.
    if (role == controls::TSortLV::kPinnedRole && index.column() == 0) return pinned_[std::size_t(index.row())] != 0;
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return {};
    if (role == Qt::DisplayRole) return headers_[section];
    // Roles other than display come from headerRoles_, giving an empty QVariant when none was set.
    return headerRoles_.value(section).value(role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) headers_[section] = value.toString();
    else headerRoles_[section][role] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void ListModel::reorderRows(const std::vector<int>& order) {
    // order[i] is the display row that moves to place i; an order of the wrong size is ignored.
    if (order.size() != pinned_.size()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each row goes, for the selection and the current row.
    std::vector<int> place(order.size());
    // place is the inverse of order, used to move persistent indexes so that the selection and the
    // current row follow their rows.
    for (std::size_t i = 0; i < order.size(); ++i) place[std::size_t(order[i])] = int(i);
    std::vector<int> shown(shown_.size());
    std::vector<char> pinned(pinned_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = std::size_t(order[i]);
        shown[i] = shown_[from];
        pinned[i] = pinned_[from];
    }
    shown_ = std::move(shown);
    pinned_ = std::move(pinned);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) to << index(place[std::size_t(i.row())], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace reports
