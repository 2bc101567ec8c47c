/*
 * Builds the print-data dialog: a button row above a workbook view. Print, preview and save act on
 * whatever the workbook holds, and print and save failures are turned into messages. fill rewrites
 * the workbook from scratch for a list model. It matches each chosen caption to a model column by
 * its header text, then writes the title, login and time headings, the captions, the data and the
 * borders. Finally it sets the last row, last column and print title rows and refreshes the view.
 */
#include "tfrmprintdata.h"

#include "common/output.h"
#include "gateway/context.h"
#include "ui/dialogs.h"
#include "ui/printing.h"
#include "ui/workbook.h"
#include "ui/workbookview.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QVBoxLayout>

#include "common/money.h"

namespace reports {

TfrmPrintData::TfrmPrintData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmPrintData"));
    setWindowTitle(QStringLiteral("打印数据窗口"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* print = button("BitBtnprint", QStringLiteral("打印(&P)"));
    QPushButton* preview = button("BitBtnpreview", QStringLiteral("预览(&V)"));
    QPushButton* save = button("BitBtnsave", QStringLiteral("另存为(&S)"));
    QPushButton* close = button("BitBtnclose", QStringLiteral("关闭(&X)"));
    buttons->addStretch();
    F1Book1 = new ui::WorkbookView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    outer->addWidget(F1Book1, 1);

    connect(print, &QPushButton::clicked, this, [this] {
        try {
            // print(true) asks for the print dialog first; a PrintError becomes a message instead
            // of leaving the slot.
            F1Book1->print(true);
        } catch (const ui::PrintError& e) {
            ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("打印失败：") + e.text(), ui::Icon::Error);
        }
    });
    connect(preview, &QPushButton::clicked, this, [this] { F1Book1->printPreview(); });
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            common::SaveBookAs(this, F1Book1->workbook());
        } catch (const ui::WorkbookError& e) {
            ui::dialogs().message(this, QStringLiteral("系统提示"), e.text(), ui::Icon::Error);
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
}

ui::Workbook& TfrmPrintData::book() const { return F1Book1->workbook(); }

void TfrmPrintData::fill(const QAbstractItemModel* list, const QStringList& chosen, const QString& title,
                         const QSet<QString>& numericColumns) {
    ui::Workbook& b = book();
    // Clears whatever an earlier fill wrote.
    b.reset();
    b.setTitle(title);
    const int n = int(chosen.size());
    const int rows = list->rowCount();
    auto textAt = [list](int r, int c) { return list->data(list->index(r, c)).toString(); };
    std::vector<int> source;
    std::vector<bool> numeric;
    // For each chosen caption, source holds the first model column with that header, or -1 when
    // none matches. A -1 column still gets its caption but no data, and its width comes from the
    // caption alone.
    for (const QString& caption : chosen) {
        int found = -1;
        for (int c = 0; c < list->columnCount() && found < 0; ++c)
            if (list->headerData(c, Qt::Horizontal).toString() == caption) found = c;
        source.push_back(found);
        numeric.push_back(numericColumns.contains(caption));
    }

    // Headings.
    b.setText(1, 1, title);
    ui::CellFont big = b.defaultFormat().font;
    big.points = 16;
    big.bold = true;
    // The range is at least one column wide even with no captions; cells are merged only for two
    // or more columns.
    b.setFont(ui::CellRange{1, 1, 1, std::max(1, n)}, big);
    if (n > 1) b.mergeCells(ui::CellRange{1, 1, 1, n});
    b.setAlignment(ui::CellRange{1, 1, 1, std::max(1, n)}, ui::HAlign::Center, ui::VAlign::Center);
    b.setRowHeight(1, 500);
    const TGloble::LoginContext& login = TGloble::login();
    // With six or fewer columns the staff and time texts go to columns 3 and 5; for example n = 6
    // gives columns 1, 3 and 5, and n = 7 gives 1, 4 and 7.
    const bool narrow = n <= 6;
    b.setText(3, 1, QStringLiteral("制表部门:  ") + login.gs_PSiteName_Cur);
    b.setText(3, narrow ? 3 : 4, QStringLiteral("制表员工:  ") + login.StaffName);
    b.setText(3, narrow ? 5 : 7,
              QStringLiteral("制表时间:  ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // Captions and data.
    // Each column as wide as its longest text (a Chinese character counts two).
    auto width = [](const QString& text) {
        int w = 0;
        // An ASCII character counts 1 and anything else 2, so "金额12" measures 6.
        for (QChar ch : text) w += ch.unicode() < 0x80 ? 1 : 2;
        return w;
    };
    std::vector<int> widths(std::size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        b.setText(4, c + 1, chosen[c]);
        widths[std::size_t(c)] = width(chosen[c]);
        if (source[std::size_t(c)] >= 0)
            for (int r = 0; r < rows; ++r)
                widths[std::size_t(c)] = std::max(widths[std::size_t(c)], width(textAt(r, source[std::size_t(c)])));
    }
    // A column's width is its longest text plus 2, kept between 8 and 60, times 256. For example,
    // a longest text of 3 gives 8 × 256 and one of 20 gives 22 × 256.
    for (int c = 0; c < n; ++c) b.setColWidth(c + 1, std::min(60, std::max(8, widths[std::size_t(c)] + 2)) * 256);
    ui::CellFont bold = b.defaultFormat().font;
    bold.bold = true;
    if (n > 0) b.setFont(ui::CellRange{4, 1, 4, n}, bold);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            if (source[std::size_t(c)] < 0) continue;
            const QString v = textAt(r, source[std::size_t(c)]);
            // Empty values leave the cell blank rather than writing empty text or a number.
            if (v.isEmpty()) continue;
            if (numeric[std::size_t(c)]) {
                // A numeric column's value that Money cannot parse falls through and is written as
                // text.
                if (const auto m = common::Money::parse(v)) {
                    // Money's stored integer divided by its scale gives the amount as a double for
                    // the numeric cell.
                    b.setNumber(kFirstDataRow + r, c + 1, double(m->micros()) / double(common::Money::kScale));
                    continue;
                }
            }
            b.setText(kFirstDataRow + r, c + 1, v);
        }
    }
    // With no rows, lastData is 4 (the caption row), so the borders still frame the captions and
    // the 合计 row lands on row 5.
    const int lastData = kFirstDataRow + rows - 1;
    if (n > 0) {
        const ui::BorderLine thin{ui::LineStyle::Thin};
        b.setBorder(ui::CellRange{4, 1, std::max(4, lastData), n},
                    ui::Borders{thin, thin, thin, thin, thin});
    }
    // 合计 goes two columns left of the last column, or into column 1 when there are fewer than
    // three columns; n = 5 puts it in column 3. No sums are written.
    b.setText(lastData + 1, std::max(1, n - 2), QStringLiteral("合计:"));
    b.setLastRow(lastData + 1);
    // The last column is only ever raised here, never lowered.
    b.setLastCol(std::max(b.lastCol(), n));
    b.setPrintTitleRows(std::pair{1, 4});
    F1Book1->refresh();
}

}  // namespace reports
