// Saving and opening workbooks by file type.
#pragma once

#include "workbook.h"
#include "workbookio.h"

#include <QString>

namespace ui {

// Writes book to path in the given format; an existing file is replaced only once the new one
// is complete. Excel5 is written as Excel 97 (every spreadsheet program that reads Excel 5
// files today reads Excel 97 files). Throws WorkbookError.
void saveWorkbook(const Workbook& book, const QString& path, FileType type);

// Reads a file of the workbook's own format into book (nothing changes on error).
void openWorkbook(Workbook& book, const QString& path);

}  // namespace ui
