// Printing a workbook through the print layer: pages of rows and columns, print title rows
// repeated at the top of every page that does not already start with them, cell fills, texts
// in their fonts and alignment (word wrap where set) and cell borders. Pages run down, then
// across, when the columns do not fit the page width.
#pragma once

#include "printing.h"
#include "workbook.h"

#include <vector>

class QWidget;

namespace ui {

// Screen pixels (96 an inch) of a column of the given width in 1/256 character.
int columnPixels(int width256);
// Screen pixels of a row of the given height in twips.
int rowPixels(int twips);

struct WorkbookPage {
    int firstRow = 1, lastRow = 0;  // body rows of the page
    int firstCol = 1, lastCol = 0;
    bool titles = false;            // the print title rows stand above the body rows
};

// The pages book prints on a canvas of the given printable size (printer units).
std::vector<WorkbookPage> paginateWorkbook(const Workbook& book, int pageWidth, int pageHeight);

// Draws every page of book on canvas, with newPage between pages.
void renderWorkbook(const Workbook& book, PrintCanvas& canvas);

// Prints book as one job titled by the book's title ("工作簿" without one), in the book's print
// orientation; with showDialog the print dialog comes first. Returns false when the dialog was
// cancelled. Print failures abort the job and throw PrintError.
bool printWorkbook(const Workbook& book, Printing& printer, QWidget* parent, bool showDialog);
// The print preview of book.
void previewWorkbook(const Workbook& book, Printing& printer, QWidget* parent);

}  // namespace ui
