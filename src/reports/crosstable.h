// The cross-table of the list queries: result rows (a row key, the texts describing the row, a
// column key and an amount) laid out as one list row per row key and one column per column
// key met, in the order of first appearance, with a total per row, per column and overall.
// No widgets: the list-query screens show what it builds.
//
//   - a result row whose amount is zero creates neither a row nor a column;
//   - a new column key gets the next column (earlier rows have nothing there);
//   - a new row key gets the next row, described by that result row's texts;
//   - the amount goes to its row key's cell of its column. When the row key's rows all hold
//     an amount there already (the same order and item came back twice, say under two paying
//     halls), a further row is started for the row key, described by this result row's texts;
//     later amounts of the row key go to the first of its rows whose cell is still empty;
//   - totals are exact decimals; an empty amount adds nothing.
#pragma once

#include "common/money.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace reports {

class CrossTable {
public:
    struct Row {
        QString key;
        QStringList texts;                         // what describes the row (the fixed columns)
        std::vector<std::optional<common::Money>> cells;  // one per column; empty: nothing there
        common::Money total;
    };

    // Adds one result row. amountText is the server's text ("" for none).
    void add(const QString& rowKey, const QStringList& texts, const QString& columnKey, const QString& amountText);
    // The same with the texts made only when a row is started (for long results).
    template <class Texts>
    void addLazy(const QString& rowKey, Texts&& texts, const QString& columnKey, const QString& amountText);

    const QStringList& columns() const { return columns_; }
    const std::vector<Row>& rows() const { return rows_; }
    // The total of column c over all rows, and of everything.
    common::Money columnTotal(int c) const { return columnTotals_[std::size_t(c)]; }
    common::Money grandTotal() const { return grand_; }
    bool empty() const { return rows_.empty(); }
    // Sets text i of every row of rowKey (a figure known only after reading, say).
    void setRowText(const QString& rowKey, int i, const QString& text);
    void clear();

    // An amount as a list shows it: the exact value in its shortest decimal text ("" for none).
    static QString text(const std::optional<common::Money>& amount) { return amount ? amount->text() : QString(); }

private:
    // The row of rowKey that takes an amount in column c: -1 when a further row is needed.
    int rowFor(const QString& rowKey, int c, bool& known) const;
    int columnOf(const QString& columnKey);
    void place(int row, int c, const std::optional<common::Money>& amount);

    QStringList columns_;
    QHash<QString, int> columnIndex_;
    std::vector<Row> rows_;
    QHash<QString, std::vector<int>> rowsOfKey_;
    std::vector<common::Money> columnTotals_;
    common::Money grand_;
};

template <class Texts>
void CrossTable::addLazy(const QString& rowKey, Texts&& texts, const QString& columnKey, const QString& amountText) {
    std::optional<common::Money> amount;
    if (!amountText.isEmpty()) {
        amount = common::Money::parse(amountText);
        if (!amount) return;  // not an amount: nothing to place
        if (amount->isZero()) return;
    }
    const int c = columnOf(columnKey);
    bool known = false;
    int row = rowFor(rowKey, c, known);
    if (row < 0) {
        row = int(rows_.size());
        rows_.push_back(Row{rowKey, texts(), std::vector<std::optional<common::Money>>(std::size_t(columns_.size())), {}});
        rowsOfKey_[rowKey].push_back(row);
    }
    place(row, c, amount);
}

}  // namespace reports
