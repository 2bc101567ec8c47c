// The rows of a list query's list view: captions and rows of texts (column 0 is the running
// number or "合计"), the rows from some row on pinned at the bottom (the "合计" row). A model
// of plain texts, so that a list of many thousand rows is filled, shown and sorted (TSortLV
// reorders it in one step) quickly.
#pragma once

#include "controls/tsortlv.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace reports {

class ListModel : public QAbstractTableModel, public controls::TSortableRows {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);

    // New captions and no rows.
    void setHeaders(const QStringList& captions);
    const QStringList& headers() const { return headers_; }
    // New rows; the last pinnedCount of them stay at the bottom whatever the sort.
    void setRows(std::vector<QStringList> rows, int pinnedCount);
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int sortRowCount() const override { return int(pinned_.size()); }
    QStringView sortText(int row, int column) const override;
    bool sortPinned(int row) const override { return pinned_[std::size_t(row)] != 0; }
    void reorderRows(const std::vector<int>& order) override;

private:
    const QString& at(int row, int column) const;

    QStringList headers_;
    int columns_ = 0;             // cells per row
    std::vector<QString> cells_;  // row by row, in the order the rows were set
    std::vector<int> shown_;      // the stored row shown at each place (a sort permutes this)
    std::vector<char> pinned_;
    QHash<int, QHash<int, QVariant>> headerRoles_;  // section -> role -> value
};

}  // namespace reports
