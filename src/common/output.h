// Saving a report workbook with the save dialog.
#pragma once

#include "ui/workbook.h"

#include <QString>

class QWidget;

namespace common {

// The save dialog's filter, entries counted from 1.
extern const QString kSaveBookFilter;

// Shows the save dialog (through ui::fileDialogs()) with kSaveBookFilter; when a file name was
// chosen, appends the extension of the chosen entry (even when the name already ends with it)
// and writes the workbook in that entry's format:
//   1 All Workbook Files          no extension  the workbook's own format
//   2 Excel 97                    ".xls"        Excel 97
//   3 Formula One                 ".vts"        the workbook's own format
//   4 Tabbed Text                 ".txt"        tab-separated text as shown
//   5 Tabbed Text Values Only     ".txt"        tab-separated values
//   6 Formula One 3/4/5           ".vts"        the workbook's own format
//   7 Excel 5/95                  ".xls"        Excel 97 (read by every program that reads 5/95)
// Cancelling writes nothing. Always returns true; a write failure throws ui::WorkbookError
// to the calling screen.
bool SaveBookAs(QWidget* parent, const ui::Workbook& book, const QString& title = QStringLiteral("另存为"));

}  // namespace common
