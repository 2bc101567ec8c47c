/*
 * Prints the rows of a table model as plain text columns through ui::printing(), and provides
 * small helpers for printer checks and paper units. PrintList sizes each column by its longest
 * text in GBK bytes times the width of "W". It splits the rows into pages by line height, and on
 * each page prints every enabled column's bold caption above its rows in regular type.
 */
#include "printout.h"

#include "gbk.h"
#include "ui/dialogs.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace common {

// Example: 14 gives 14 × 100 / 1.4 = 1000, rounded to the nearest integer.
int MillimetresToUnits(double x) { return int(std::lround(x * 100 / 1.4)); }

bool CheckPrinterInstalled(QWidget* form) {
    if (!ui::printing().printerNames().isEmpty()) return true;
    ui::dialogs().message(form, QStringLiteral("提示信息"), QStringLiteral("系统未安装任何打印机!"), ui::Icon::Information);
    return false;
}

void SetCustomPaperSize(int length, int width) { ui::printing().setCustomPaperSize(length * 10, width * 10); }

void PrintList(const QAbstractItemModel* list, const PrintListSettings& settings) {
    if (!list) return;
    const int columns = list->columnCount();
    // Thrown before the try block, so it reaches the caller; only fewer flags than columns is
    // rejected, and extra flags are ignored.
    if (settings.columns.size() < columns)
        throw std::out_of_range(QStringLiteral("启用列数组元素个数与ListView的列数不同.").toStdString());

    const int count = list->rowCount();
    auto cell = [&](int row, int col) { return list->data(list->index(row, col), Qt::DisplayRole).toString(); };
    auto caption = [&](int col) { return list->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };

    ui::Printing& printer = ui::printing();
    try {
        printer.setOrientation(settings.orientation);
        printer.beginDoc(QStringLiteral("PrintList"));
        ui::PrintFont font = printer.font();
        font.points = settings.fontSize;
        font.bold = true;
        printer.setFont(font);
        const int w = printer.textWidth(QStringLiteral("W"));
        const int h = printer.textHeight(QStringLiteral("W"));
        // Example: page height 1000, y 50 and line height 30 give (1000 − 100) / 30 = 30 lines, so
        // 29 rows per page; 60 rows need 3 pages, and an empty model prints one page of captions.
        const int lines = h > 0 ? (printer.pageHeight() - 2 * settings.y) / h : 0;
        const int perPage = lines - 1;  // one line holds the captions
        if (perPage < 1) throw ui::PrintError(QStringLiteral("页面容纳不下标题和一行数据"));
        const int pages = count <= perPage ? 1 : count / perPage + (count % perPage ? 1 : 0);

        // Each printed column is as wide as its longest text over all rows.
        std::vector<int> widths(size_t(columns), 0);
        for (int c = 0; c < columns; ++c) {
            if (!settings.columns[c]) continue;
            int longest = GbkByteLength(caption(c));
            for (int r = 0; r < count; ++r) longest = std::max(longest, GbkByteLength(cell(r, c)));
            // Example: a longest text of 8 GBK bytes with w 10 gives 85; hidden columns keep 0,
            // and x does not advance past them.
            widths[size_t(c)] = longest * w + 5;
        }

        ui::PrintFont regular = font;
        regular.bold = false;
        for (int page = 0; page < pages; ++page) {
            if (page > 0) printer.newPage();
            const int first = page * perPage;
            const int last = std::min(count, first + perPage);
            int x = settings.x;
            for (int c = 0; c < columns; ++c) {
                if (!settings.columns[c]) continue;
                printer.setFont(font);
                printer.textOut(x, settings.y, caption(c));
                printer.setFont(regular);
                for (int r = first; r < last; ++r) printer.textOut(x, settings.y + (r - first + 1) * h, cell(r, c));
                x += widths[size_t(c)];
            }
        }
        printer.endDoc();
    } catch (...) {
        printer.abort();
    }
}

void PrintList(const QAbstractItemView* list, const PrintListSettings& settings) {
    PrintList(list ? list->model() : nullptr, settings);
}

}  // namespace common
