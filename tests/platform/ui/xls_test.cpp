// Excel 97 files read back cell by cell by an independent reader (python3-xlrd).
#include "ui/workbook.h"
#include "ui/workbookfiles.h"
#include "ui/xlswriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// What xlrd makes of the file (see xls_dump.py).
QJsonObject readBack(const QString& path) {
    // A build-time macro holds the path of a python3 with xlrd; an empty value means none was
    // found.
    const QString python = QStringLiteral(ZORVIK_XLRD_PYTHON);
    if (python.isEmpty()) {
        ADD_FAILURE() << "no python3 with xlrd was found at configure time (Debian package python3-xlrd)";
        return {};
    }
    QProcess p;
    // The dump script is given the file path and prints a JSON description of the file on stdout.
    p.start(python, {QStringLiteral(ZORVIK_XLS_DUMP), path});
    // The reader gets up to 120 seconds. A timeout or a nonzero exit fails the test with the
    // reader's stderr.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlrd could not read the file: " << p.readAllStandardError().toStdString();
        return {};
    }
    // Failure paths return an empty object, which callers stop on through
    // ASSERT_FALSE(dump.isEmpty()).
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Searches the dump's cells array linearly for a 1-based row and column, returning an empty object
// when the cell was not written.
QJsonObject cellAt(const QJsonObject& dump, int row, int col) {
    for (const QJsonValue& v : dump.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("row")).toInt() == row && c.value(QStringLiteral("col")).toInt() == col) return c;
    }
    return {};
}

// Builds a JSON array of ints to compare against arrays in the dump.
QJsonArray ints(std::initializer_list<int> v) {
    QJsonArray a;
    for (int i : v) a.append(i);
    return a;
}

}  // namespace

TEST(Excel97, TextsNumbersFontsAndBordersReadBackCellByCell) {
    Workbook b;
    b.setSheetName(QStringLiteral("受理日报"));
    b.setText(1, 1, QStringLiteral("营业受理日统计报表"));
    b.mergeCells({1, 1, 1, 4});
    CellFont title;
    title.name = QStringLiteral("黑体");
    title.points = 16;
    title.bold = true;
    b.setFont({1, 1, 1, 4}, title);
    b.setAlignment({1, 1, 1, 4}, HAlign::Center, VAlign::Center);
    const QStringList headings{QStringLiteral("序号"), QStringLiteral("用户名称"), QStringLiteral("金额"),
                               QStringLiteral("备注")};
    for (int c = 0; c < 4; ++c) b.setText(2, c + 1, headings[c]);
    b.setNumber(3, 1, 1);
    b.setText(3, 2, QStringLiteral("张三 (Zhang San) ∑ €"));
    b.setNumber(3, 3, 1234.5);
    b.setNumberFormat(CellRange::cell(3, 3), QStringLiteral("#,##0.00"));
    b.setText(3, 4, QStringLiteral("一行\n两行"));
    b.setWordWrap(CellRange::cell(3, 4), true);
    b.setNumber(4, 1, 2);
    b.setNumber(4, 3, -0.1);
    b.setNumberFormat(CellRange::cell(4, 3), QStringLiteral("0.000\"元\""));
    b.setFill(CellRange::cell(4, 2), rgb(0x12, 0x34, 0x56));  // not in the standard palette
    CellFont red;
    red.colour = rgb(255, 0, 0);
    red.italic = true;
    b.setFont(CellRange::cell(4, 1), red);
    b.setBorder({2, 1, 4, 4}, Borders{BorderLine{LineStyle::Medium, 0}, BorderLine{LineStyle::Thin, rgb(0, 0, 255)},
                                      BorderLine{LineStyle::Thin, rgb(0, 0, 255)},
                                      BorderLine{LineStyle::Thin, rgb(0, 0, 255)},
                                      BorderLine{LineStyle::Thin, rgb(0, 0, 255)}});
    b.setRowHeight(3, 350);
    // Width is given in 1/256 units of a character, here 20 characters, and must read back
    // unchanged.
    b.setColWidth(2, 20 * 256);
    b.setPrintTitleRows(std::pair{1, 2});
    // Row 5 holds no cells, yet lastRow is 5, so the loop below also checks cells that are
    // entirely empty.
    b.setLastRow(5);  // an empty last row

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("报表.xls"));
    saveWorkbook(b, path, FileType::Excel97);
    const QJsonObject dump = readBack(path);
    ASSERT_FALSE(dump.isEmpty());

    EXPECT_EQ(dump.value(QStringLiteral("sheet")).toString(), QStringLiteral("受理日报"));
    EXPECT_EQ(dump.value(QStringLiteral("cols")).toInt(), 4);
    // Every written cell comes back with its type and value.
    for (int r = 1; r <= b.lastRow(); ++r)
        for (int c = 1; c <= b.lastCol(); ++c) {
            const QJsonObject cell = cellAt(dump, r, c);
            SCOPED_TRACE(QStringLiteral("R%1C%2").arg(r).arg(c).toStdString());
            switch (b.type(r, c)) {
            case Workbook::CellType::Text:
                EXPECT_EQ(cell.value(QStringLiteral("type")).toString(), QStringLiteral("text"));
                EXPECT_EQ(cell.value(QStringLiteral("value")).toString(), b.text(r, c));
                break;
            case Workbook::CellType::Number:
                EXPECT_EQ(cell.value(QStringLiteral("type")).toString(), QStringLiteral("number"));
                EXPECT_EQ(cell.value(QStringLiteral("value")).toDouble(), b.number(r, c));
                break;
            case Workbook::CellType::Empty:
                // An empty cell with no format must not be written at all. A formatted empty cell
                // must come back as a blank record.
                if (b.formatIndex(r, c) == 0) EXPECT_TRUE(cell.isEmpty());
                else EXPECT_EQ(cell.value(QStringLiteral("type")).toString(), QStringLiteral("blank"));
                break;
            }
        }

    const QJsonObject t = cellAt(dump, 1, 1);
    EXPECT_EQ(t.value(QStringLiteral("font")).toString(), QStringLiteral("黑体"));
    // The 16-point title font reads back as 320, twenty units per point. The 200 for the plain
    // cell is on the same scale.
    EXPECT_EQ(t.value(QStringLiteral("height")).toInt(), 320);
    EXPECT_TRUE(t.value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(t.value(QStringLiteral("charset")).toInt(), 134);
    EXPECT_EQ(t.value(QStringLiteral("hAlign")).toInt(), 2);
    EXPECT_EQ(t.value(QStringLiteral("vAlign")).toInt(), 1);

    const QJsonObject plain = cellAt(dump, 2, 2);
    // Cells without a set font come back as 宋体, the font the writer uses when none is set.
    EXPECT_EQ(plain.value(QStringLiteral("font")).toString(), QStringLiteral("宋体"));
    EXPECT_EQ(plain.value(QStringLiteral("height")).toInt(), 200);
    EXPECT_FALSE(plain.value(QStringLiteral("bold")).toBool());

    // Outline medium black round rows 2-4, thin blue inside.
    EXPECT_EQ(cellAt(dump, 2, 1).value(QStringLiteral("borders")).toArray(), ints({2, 1, 2, 1}));
    // Medium reads back as 2 and thin as 1. An inner cell has all four sides thin, and each corner
    // cell has 2 on its two outer sides.
    EXPECT_EQ(cellAt(dump, 3, 2).value(QStringLiteral("borders")).toArray(), ints({1, 1, 1, 1}));
    EXPECT_EQ(cellAt(dump, 4, 4).value(QStringLiteral("borders")).toArray(), ints({1, 2, 1, 2}));
    EXPECT_EQ(cellAt(dump, 3, 2).value(QStringLiteral("borderColours")).toArray(),
              (QJsonArray{"0000FF", "0000FF", "0000FF", "0000FF"}));
    EXPECT_EQ(cellAt(dump, 2, 1).value(QStringLiteral("borderColours")).toArray().at(0).toString(), QStringLiteral("000000"));

    EXPECT_EQ(cellAt(dump, 3, 3).value(QStringLiteral("format")).toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cellAt(dump, 4, 3).value(QStringLiteral("format")).toString(), QStringLiteral("0.000\"元\""));
    EXPECT_TRUE(cellAt(dump, 3, 4).value(QStringLiteral("wrap")).toBool());
    // This colour is not in the standard palette, yet it must read back exactly.
    EXPECT_EQ(cellAt(dump, 4, 2).value(QStringLiteral("fill")).toString(), QStringLiteral("123456"));
    EXPECT_EQ(cellAt(dump, 4, 1).value(QStringLiteral("fontColour")).toString(), QStringLiteral("FF0000"));
    EXPECT_TRUE(cellAt(dump, 4, 1).value(QStringLiteral("italic")).toBool());

    // Merges and print titles read back 1-based, the same as the book.
    EXPECT_EQ(dump.value(QStringLiteral("merged")).toArray(), QJsonArray{ints({1, 1, 1, 4})});
    EXPECT_EQ(dump.value(QStringLiteral("rowHeights")).toObject().value(QStringLiteral("3")).toInt(), 350);
    EXPECT_EQ(dump.value(QStringLiteral("colWidths")).toObject().value(QStringLiteral("2")).toInt(), 20 * 256);
    EXPECT_EQ(dump.value(QStringLiteral("printTitles")).toArray(), ints({1, 2}));
}

TEST(Excel97, ManyAndLongStringsSpanContinuedRecordsIntact) {
    // Over 8224 bytes of strings force the shared string table into CONTINUE records, with
    // strings cut at record ends; a 20,000-character text spans several records on its own.
    // One-byte (Latin-1) and two-byte strings are stored differently and are cut differently.
    Workbook b;
    // 3000 rows of varied strings push the shared string table well past the size of one record.
    const int rows = 3000;
    for (int r = 1; r <= rows; ++r) {
        b.setText(r, 1, QStringLiteral("用户%1").arg(r));
        b.setText(r, 2, QStringLiteral("地址").repeated(r % 7 + 1) + QString::number(r));
        b.setNumber(r, 3, r * 1.25);
        // The same text in every row gives a single shared string used 3000 times.
        b.setText(r, 4, QStringLiteral("重复"));  // one shared string
        // "café" keeps these strings one-byte, while the Chinese ones need two bytes. Repeating 1
        // to 9 times varies where the record cuts land.
        b.setText(r, 5, QStringLiteral("café-%1;").arg(r).repeated(r % 9 + 1));
    }
    // 12,000 one-byte characters make a single string longer than one record.
    b.setText(rows + 1, 2, QStringLiteral("x").repeated(12000));
    QString longText;
    for (int i = 0; longText.size() < 20000; ++i) longText += QStringLiteral("长文本%1，").arg(i);
    // The loop overshoots 20000 characters, so truncate cuts the text to exactly 20000, possibly
    // in the middle of a chunk.
    longText.truncate(20000);
    b.setText(rows + 1, 1, longText);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    writeExcel97(b, path);
    const QJsonObject dump = readBack(path);
    ASSERT_FALSE(dump.isEmpty());
    // 3000 data rows plus the row of the two long texts.
    EXPECT_EQ(dump.value(QStringLiteral("rows")).toInt(), rows + 1);
    int checked = 0;
    for (const QJsonValue& v : dump.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject c = v.toObject();
        const int r = c.value(QStringLiteral("row")).toInt(), col = c.value(QStringLiteral("col")).toInt();
        // ASSERT stops at the first mismatch, so a broken string table reports one cell, not
        // thousands.
        if (b.type(r, col) == Workbook::CellType::Number)
            ASSERT_EQ(c.value(QStringLiteral("value")).toDouble(), b.number(r, col)) << r << "," << col;
        else
            ASSERT_EQ(c.value(QStringLiteral("value")).toString(), b.text(r, col)) << r << "," << col;
        ++checked;
    }
    // Each of the 3000 rows has five non-empty cells, and the extra row has two, giving 15002
    // cells.
    EXPECT_EQ(checked, rows * 5 + 2);
}

TEST(Excel97, TheFileIsACompoundDocumentWithAWorkbookStream) {
    Workbook b;
    b.setText(1, 1, QStringLiteral("x"));
    // excel97Data gives the whole file bytes in memory, so no disk or external reader is needed
    // here.
    const QByteArray file = excel97Data(b);
    EXPECT_TRUE(file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    const QByteArray stream = biff8Stream(b);
    EXPECT_TRUE(stream.startsWith(QByteArray::fromHex("0908100000060500")));  // BOF, BIFF8, workbook globals
    EXPECT_TRUE(file.contains(stream)) << "the stream is stored as one run";
}
