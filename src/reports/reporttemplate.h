// Report templates as data: the fixed cells, merges, heading borders, fonts and column widths
// of a report workbook, applied before a run fills it.
#pragma once

#include "ui/workbook.h"

#include <QList>
#include <QPair>
#include <QString>

namespace reports {

struct TemplateCell {
    int row = 1, col = 1;
    QString text;
    double points = 10;
    bool bold = false;
    ui::HAlign align = ui::HAlign::General;
};

struct ReportTemplate {
    QString title;                       // the print job's title
    int lastRow = 0, lastCol = 0;        // the grid's extent before a run
    int firstDataRow = 0;                // the first row a run fills
    QList<TemplateCell> cells;
    QList<ui::CellRange> merges;
    QList<ui::CellRange> bordered;       // heading blocks with thin borders on every cell
    QList<QPair<int, int>> colWidths;    // column, width in characters
    ui::Orientation orientation = ui::Orientation::Landscape;
};

// A title cell: bold, 16 points, centred over its merge.
TemplateCell TitleCell(int row, int col, const QString& text);
// A heading cell: bold, centred.
TemplateCell HeadingCell(int row, int col, const QString& text);

// Makes book the empty template: every cell, merge and size of before goes.
void ApplyTemplate(ui::Workbook& book, const ReportTemplate& t);

// Thin black borders on every cell of the range (the data area of a report).
void ThinBorders(ui::Workbook& book, const ui::CellRange& range);

}  // namespace reports
