// Printer routines the screens share: the installed-printer check, custom paper, the
// millimetre scale of printed forms and printing a list as a plain table.
#pragma once

#include "ui/printing.h"

#include <QString>
#include <QVector>

class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

namespace common {

// x × 100 / 1.4, rounded (half away from zero): the printer units of a position on the
// printed forms.
int MillimetresToUnits(double x);

// False, after the message "系统未安装任何打印机!" (title "提示信息"), when the system has no
// printer.
bool CheckPrinterInstalled(QWidget* form);

// Sets the printer's paper to a user-defined size of length × width millimetres (kept in
// tenths of a millimetre); the length runs down a portrait page.
void SetCustomPaperSize(int length, int width);

struct PrintListSettings {
    unsigned fontSize = 10;
    ui::Orientation orientation = ui::Orientation::Portrait;
    int x = 0;               // left margin, printer units
    int y = 0;               // top margin, printer units
    QVector<bool> columns;   // per list column: printed or not
};

// Prints the rows of a report-style list (column 0 is the item caption, column k the item's
// sub-item k − 1) as a table: bold captions on the first line of each page, the rows below in
// regular weight, each printed column as wide as its longest text (in GBK bytes, caption
// included) times the width of "W", plus 5. Pages take as many rows as fit below the captions.
// Throws std::out_of_range with "启用列数组元素个数与ListView的列数不同." when settings hold fewer
// column flags than the list has columns; a print failure aborts the job without a word.
void PrintList(const QAbstractItemModel* list, const PrintListSettings& settings);
void PrintList(const QAbstractItemView* list, const PrintListSettings& settings);

}  // namespace common
