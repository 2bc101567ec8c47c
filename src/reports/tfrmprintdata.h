// The print-data window of the list queries ("打印数据窗口"): a workbook holding the chosen
// columns of a list, with its headings, which the operator prints (the print dialog first),
// previews and saves.
//
// Layout: row 1 the title over all columns (large bold, merged); row 3 "制表部门:  " + the
// login's site name in column 1, "制表员工:  " + the login's staff name in column 4 and
// "制表时间:  " + the workstation's date-time in column 7 (columns 3 and 5 when the grid has
// six columns or fewer); row 4 the chosen captions; then one row per list row, every cell with
// thin borders; below the data a last row with "合计:" three columns from the right. Rows 1 to
// 4 repeat at the top of every printed page.
#pragma once

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace ui {
class WorkbookView;
class Workbook;
}  // namespace ui

namespace reports {

class TfrmPrintData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintData(QWidget* parent = nullptr);

    // Fills the workbook with the chosen columns of list (matched by caption; the list's
    // first column is its caption) under the title. Cells of the numeric columns that hold
    // a decimal number are written as numbers, every other cell as text.
    void fill(const QAbstractItemModel* list, const QStringList& chosen, const QString& title,
              const QSet<QString>& numericColumns);

    ui::Workbook& book() const;
    // The first row of data (the row under the captions).
    static constexpr int kFirstDataRow = 5;

private:
    ui::WorkbookView* F1Book1 = nullptr;
};

}  // namespace reports
