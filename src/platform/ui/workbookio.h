// The workbook's text files and its own file format (Qt Core only). Excel 97 files are
// written by ui/xlswriter.h; ui/workbookfiles.h picks the writer by file type.
//
// Tab-separated text: UTF-8 without byte-order mark, one line per row (CR LF) from row 1 to
// the last row, one field per column from column 1 to the last column. A field that holds a
// tab, a line break or a double quote is put in double quotes with inner quotes doubled.
// "All cells" writes what the grid shows (numbers in their number format); "values only"
// writes numbers in their shortest exact form.
//
// The own format ("zorvik-workbook", JSON) keeps everything the workbook holds: cells, formats,
// row heights, column widths, merges, selection, print titles and settings; it reads back
// whole.
#pragma once

#include "workbook.h"

#include <QByteArray>
#include <QString>

namespace ui {

// File types, numbered as the spreadsheet component of the original screens numbered them.
enum class FileType { TabbedText = 3, Excel5 = 4, TabbedTextValuesOnly = 5, Excel97 = 11, Native = 12 };

QByteArray tabbedText(const Workbook& book, bool valuesOnly);
// One line per non-empty cell in row order, "R<row>C<column> <shown text>" (the --replay dump).
QStringList cellListing(const Workbook& book);
// Splits tab-separated text as tabbedText writes it (quoted fields included) into rows of fields.
QList<QStringList> parseTabbedText(const QByteArray& data);

QByteArray nativeData(const Workbook& book);
// Replaces book's content with the file's; on error throws WorkbookError and leaves book as it was.
void readNativeData(Workbook& book, const QByteArray& data);

// Writes data to path through a temporary file, so a failed write leaves an existing file as
// it was. Throws WorkbookError.
void writeFileAtomically(const QString& path, const QByteArray& data);
void readNativeFile(Workbook& book, const QString& path);

}  // namespace ui
