// The grid that shows a workbook: spreadsheet-like headers (A, B, ... and row numbers), cell
// fonts, alignment, fills, word wrap, borders, merged cells, row heights and column widths.
// It prints and previews through the print layer and sorts blocks of rows.
#pragma once

#include "workbook.h"

#include <QTableView>

#include <memory>

namespace ui {

class WorkbookModel;

class WorkbookView : public QTableView {
    Q_OBJECT
public:
    // Shows book (not owned) or, without one, a book of its own.
    explicit WorkbookView(QWidget* parent = nullptr, Workbook* book = nullptr);
    ~WorkbookView() override;

    Workbook& workbook() { return *book_; }
    const Workbook& workbook() const { return *book_; }

    // Whether the operator may type into cells (a typed number becomes a number).
    void setEditable(bool editable);
    bool isEditable() const;

    // Prints the workbook through ui::printing(), with the print dialog first when asked;
    // false when the dialog was cancelled. Throws PrintError.
    bool print(bool showDialog = true);
    void printPreview();
    // Sorts rows of the block (see Workbook::sortRows).
    void sortRows(const CellRange& block, const QList<SortKey>& keys);

    // Shows the workbook's current content now (it also follows by itself after changes).
    void refresh();

private:
    void applyLayout();
    void selectionToBook();

    Workbook* book_;
    std::unique_ptr<Workbook> own_;
    WorkbookModel* model_;
};

}  // namespace ui
