/*
 * Builds the fixed part of a report workbook from a ReportTemplate. ApplyTemplate resets the book,
 * then sets the title, orientation, column widths, cell texts with their fonts and alignment,
 * merges, thin borders and the grid extent, in that order. TitleCell and HeadingCell are
 * shorthands for cells with a non-default font.
 */
#include "reporttemplate.h"

namespace reports {

TemplateCell TitleCell(int row, int col, const QString& text) {
    return {row, col, text, 16, true, ui::HAlign::Center};
}

TemplateCell HeadingCell(int row, int col, const QString& text) {
    return {row, col, text, 10, true, ui::HAlign::Center};
}

void ApplyTemplate(ui::Workbook& book, const ReportTemplate& t) {
    book.reset();
    book.setTitle(t.title);
    book.setPrintOrientation(t.orientation);
    // Widths are kept in characters and multiplied by 256, so a width of 16 characters becomes
    // 4096 units.
    for (const auto& [col, chars] : t.colWidths) book.setColWidth(col, chars * 256);
    for (const TemplateCell& c : t.cells) {
        book.setText(c.row, c.col, c.text);
        // The font is only changed when it differs from the plain 10-point default. The cell's
        // current font is read first so that its other attributes are kept.
        if (c.points != 10 || c.bold) {
            ui::CellFont f = book.format(c.row, c.col).font;
            f.points = c.points;
            f.bold = c.bold;
            book.setFont(ui::CellRange::cell(c.row, c.col), f);
        }
        if (c.align != ui::HAlign::General)
            book.setAlignment(ui::CellRange::cell(c.row, c.col), c.align, ui::VAlign::Center);
    }
    for (const ui::CellRange& m : t.merges) book.mergeCells(m);
    for (const ui::CellRange& b : t.bordered) ThinBorders(book, b);
    if (t.lastRow > 0) book.setLastRow(t.lastRow);
    if (t.lastCol > 0) book.setLastCol(t.lastCol);
}

void ThinBorders(ui::Workbook& book, const ui::CellRange& range) {
    if (range.row2 < range.row1 || range.col2 < range.col1) return;
    const ui::BorderLine thin{ui::LineStyle::Thin, 0};
    book.setBorder(range, ui::Borders{thin, thin, thin, thin, thin});
}

}  // namespace reports
