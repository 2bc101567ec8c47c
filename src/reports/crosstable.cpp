/*
 * Lays out result rows as a cross-table. add forwards to addLazy, which finds or creates the
 * column through columnOf, finds a row through rowFor or starts a new one, and place stores the
 * amount and updates the totals. columns_ stays in step with columnIndex_ and rows_ with
 * rowsOfKey_, and every row has one cell per column.
 */
#include "crosstable.h"

namespace reports {

void CrossTable::add(const QString& rowKey, const QStringList& texts, const QString& columnKey, const QString& amountText) {
    // The lambda holds texts by reference and is called, if at all, inside addLazy.
    addLazy(rowKey, [&] { return texts; }, columnKey, amountText);
}

void CrossTable::setRowText(const QString& rowKey, int i, const QString& text) {
    for (int row : rowsOfKey_.value(rowKey)) {
        // Pads the row with empty texts up to index i; for example, i = 5 on three texts adds
        // three empty ones.
        QStringList& texts = rows_[std::size_t(row)].texts;
        while (texts.size() <= i) texts << QString();
        texts[i] = text;
    }
}

void CrossTable::clear() {
    columns_.clear();
    columnIndex_.clear();
    rows_.clear();
    rowsOfKey_.clear();
    columnTotals_.clear();
    grand_ = {};
}

int CrossTable::columnOf(const QString& columnKey) {
    const auto it = columnIndex_.constFind(columnKey);
    if (it != columnIndex_.constEnd()) return *it;
    const int c = int(columns_.size());
    columns_.append(columnKey);
    columnIndex_.insert(columnKey, c);
    columnTotals_.emplace_back();
    // Widening every existing row keeps each row's cell count equal to the column count.
    for (Row& r : rows_) r.cells.emplace_back();
    return c;
}

int CrossTable::rowFor(const QString& rowKey, int c, bool& known) const {
    const auto it = rowsOfKey_.constFind(rowKey);
    known = it != rowsOfKey_.constEnd();
    if (!known) return -1;
    // Returns the first row of the key that is empty in column c. A result of -1 with known true
    // means every row of the key is already filled there.
    for (int row : *it)
        if (!rows_[std::size_t(row)].cells[std::size_t(c)]) return row;
    return -1;
}

void CrossTable::place(int row, int c, const std::optional<common::Money>& amount) {
    Row& r = rows_[std::size_t(row)];
    // An empty amount leaves the cell empty; the row and column exist all the same.
    if (!amount) return;
    r.cells[std::size_t(c)] = amount;
    r.total += *amount;
    columnTotals_[std::size_t(c)] += *amount;
    grand_ += *amount;
}

}  // namespace reports
