// The list-query family: screens that take ticked conditions, run one select on "查询(&Q)"
// and show the result as a report-style list built as a cross-table (CrossTable): the fixed
// columns describing a row, one column per key met in the result (the fee items, created on
// the fly, width 120), a "合计" column and a "合计" row. Every list view of the screen sorts by
// a click on a column heading (TSortLV, attached at show time). "列表(&P)" hands the list to
// the column chooser ("列表定制") and then to the print-data window ("打印数据窗口"), which
// prints, previews and saves the chosen columns.
//
// A member supplies its fixed columns, its conditions (placed in conditionsGrid()) and its
// query (query()), and reads the result into the cross-table with readCross(); a member that
// lists its rows as they come shows them with showRows().
//
// The list view is a QTreeView over a ListModel (texts held row by row), so that a list of
// many thousand rows fills and sorts quickly; listModel() gives its rows.
#pragma once

#include "crosstable.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QTreeView;

namespace controls {
class TSortLV;
}

namespace reports {

class ListModel;
class TfrmColumnChooser;

class ListQuery : public QWidget {
    Q_OBJECT
public:
    ~ListQuery() override;

    QTreeView* listView() const { return ListView1; }
    // The list's rows (column 0 the running number or "合计").
    ListModel* listModel() const { return model_; }
    const CrossTable& crossTable() const { return table_; }
    // The list sorter, once the screen has been shown.
    controls::TSortLV* sorter() const { return sorter_; }
    // The fixed columns' captions ("序号" first).
    const QStringList& fixedColumns() const { return fixed_; }

    // "查询(&Q)" (a member may run its own), "列表(&P)".
    virtual void BitBtnqueryClick();
    void BitBtnprintClick();

protected:
    ListQuery(const QString& caption, const QStringList& fixedColumns, QWidget* parent = nullptr);

    // ---- what a member supplies
    // The select of this run, or an empty text when a condition is not complete (the member
    // has said why).
    virtual QString query() = 0;
    // Reads the result of the select into the cross-table; the number of result rows.
    virtual int read(const QString& sql, CrossTable& table) = 0;
    // Show time; a member that does more calls this first.
    virtual void FormShow();
    // Captions of the columns the print-data window writes as numbers besides the running
    // number and the cross-table's item columns (a member's amount columns).
    virtual QStringList numericColumns() const { return {}; }

    // ---- helpers for members
    QGridLayout* conditionsGrid() const { return grid_; }
    QGroupBox* conditionsBox() const { return box_; }
    // Runs sql at PUBAddr and adds each result row to the table: the row key is the key
    // columns' values joined, the row's texts are the text columns' values (an empty name
    // gives an empty text), the column key and the amount come from their columns. The number
    // of result rows; -1 when the select failed.
    static int readCross(const QString& sql, CrossTable& table, const QStringList& keyColumns,
                         const QStringList& textColumns, const QString& columnKey, const QString& amount);
    // Rows of a select at PUBAddr, every column.
    static QList<QStringList> selectRows(const QString& sql);
    // The information box of the screen's checks (title "系统提示").
    void info(const QString& text);
    // Shows rows under the captions (column 0 the running number or "合计"); the last
    // pinnedCount rows stay at the bottom whatever the sort (a "合计" row). Columns from
    // widthFrom on get the item width 120.
    void showRows(const QStringList& captions, std::vector<QStringList> rows, int pinnedCount, int widthFrom = -1);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showTable();

    QGroupBox* box_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QTreeView* ListView1 = nullptr;
    ListModel* model_ = nullptr;
    QStringList fixed_;
    CrossTable table_;
    controls::TSortLV* sorter_ = nullptr;
    TfrmColumnChooser* chooser_ = nullptr;
    bool shown_ = false;
};

}  // namespace reports
