// "列表(&P)" of the list screens of this folder: the list goes to the column chooser of the list
// queries ("列表定制", reports/tfrmcolumnchooser.h) with its first fixedCount columns as the
// fixed set, and, when the chooser is confirmed, to the print-data window ("打印数据窗口") with
// the chosen columns. An empty list is told "没有可供列表的数据".
#pragma once

class QTreeWidget;
class QWidget;

namespace reports {
class TfrmColumnChooser;
}

namespace screens {

// The chooser is made on first use (or at show time by the screen) and kept by the screen.
void HandOverList(QWidget* screen, QTreeWidget* list, int fixedCount, reports::TfrmColumnChooser*& chooser);

}  // namespace screens
