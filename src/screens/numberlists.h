// The number lists of the batch screens: importing a number file into a list and exporting a
// list's numbers, through the file dialogs and message boxes of the module.
#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QWidget;

namespace screens {

// Chooses a file and appends its numbers to the list (column 0), one row each. A file that
// cannot be opened or is not text adds nothing and says so; lines that are not numbers are
// listed to the operator and left out. Returns the count of numbers added.
int ImportNumberFile(QWidget* owner, QTreeWidget* list);

// Chooses a file and writes the numbers of column 0 of the list, one a line (the file is
// created or overwritten). False when cancelled or not written (the operator was told).
bool ExportNumberList(QWidget* owner, const QTreeWidget* list);

// The numbers in column 0 of a list, in list order.
QStringList ListNumbers(const QTreeWidget* list);

// The rows of a batch list still to send: those whose result (column 1) is not "成功", so that
// running the batch again after a failure sends only what was not done.
QList<int> PendingRows(const QTreeWidget* list);

}  // namespace screens
