// Excel 97 files (BIFF8 records in an OLE2 compound file, the "Workbook" stream; the container
// is written by libgsf). One worksheet with texts (as shared Unicode strings), numbers, fonts,
// borders, alignment, word wrap, number formats, fills, row heights, column widths, merged
// cells, page orientation and print title rows.
#pragma once

#include "workbook.h"

#include <QByteArray>
#include <QString>

namespace ui {

// The BIFF8 "Workbook" stream of book.
QByteArray biff8Stream(const Workbook& book);
// The whole file (compound document holding the stream).
QByteArray excel97Data(const Workbook& book);
// Writes the file through a temporary file; throws WorkbookError.
void writeExcel97(const Workbook& book, const QString& path);

}  // namespace ui
