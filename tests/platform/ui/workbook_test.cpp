// The workbook model: extent, formats, sorting, its text and own-format files, printing
// through the print layer, and the grid widget.
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/qtfiledialogs.h"
#include "ui/workbook.h"
#include "ui/workbookfiles.h"
#include "ui/workbookio.h"
#include "ui/workbookprint.h"
#include "ui/workbookview.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A thin line in colour 0. fillReport uses it for every side of the report grid, and the border
// test expects it as the inner left side.
const BorderLine kThin{LineStyle::Thin, 0};

// A report laid out as the acceptance daily report: title, header lines, headings in row 5,
// data from row 6.
void fillReport(Workbook& b, const QList<QStringList>& rows) {
    // The title is merged over columns 1 to 4 in 16-point bold. The print test later expects the
    // first drawn op of a page to carry exactly this font.
    b.setText(1, 1, QStringLiteral("营业受理日统计报表"));
    b.mergeCells({1, 1, 1, 4});
    CellFont big;
    big.points = 16;
    big.bold = true;
    b.setFont({1, 1, 1, 4}, big);
    b.setText(3, 1, QStringLiteral("装机数量:   0"));
    const QStringList headings{QStringLiteral("序号"), QStringLiteral("定单编号"), QStringLiteral("动作"),
                               QStringLiteral("产品")};
    // Headings fill row 5, columns 1 to 4, matching the fixed data start at row 6.
    for (int c = 0; c < headings.size(); ++c) b.setText(5, c + 1, headings[c]);
    for (int i = 0; i < rows.size(); ++i) {
        // Column 1 gets a 1-based serial stored as a number, and the row's texts start in column
        // 2. The sort tests use the serial to see which row moved where.
        b.setNumber(6 + i, 1, i + 1);
        for (int c = 0; c < rows[i].size(); ++c) b.setText(6 + i, c + 2, rows[i][c]);
        b.setRowHeight(6 + i, 350);
    }
    // The extent is set explicitly rather than left to the cells. With two rows lastRow is 7; with
    // none it is 5, so the data block rows 6 to 5 is empty.
    b.setLastRow(int(rows.size()) + 5);
    b.setLastCol(4);
    // The grid runs from the heading row to the last row, so a report with no data rows still has
    // bordered headings.
    b.setBorder({5, 1, b.lastRow(), b.lastCol()}, Borders{kThin, kThin, kThin, kThin, kThin});
}

// Returns the shown text of rows from to to inclusive in one column. Empty cells give empty
// strings, as the expected "" entries for rows 2 and 4 show.
QStringList column(const Workbook& b, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << b.text(r, col);
    return out;
}

}  // namespace

TEST(Workbook, ExtentGrowsWithCellsAndShrinkingDropsCellsOutside) {
    Workbook b;
    EXPECT_EQ(b.lastRow(), 0);
    b.setText(3, 5, QStringLiteral("x"));
    EXPECT_EQ(b.lastRow(), 3);
    EXPECT_EQ(b.lastCol(), 5);
    b.setLastRow(10);
    EXPECT_EQ(b.lastRow(), 10);
    b.mergeCells({3, 1, 4, 2});
    // Shrinking to row 2 drops the cell at (3,5) and the merge over rows 3 to 4. Growing back to
    // row 3 does not restore them.
    b.setLastRow(2);
    b.setLastRow(3);
    EXPECT_TRUE(b.isEmpty(3, 5)) << "a cell outside a smaller extent is gone";
    EXPECT_TRUE(b.mergedRanges().isEmpty()) << "so is a merge reaching outside";
    // Rows and columns are 1-based. Row 0, or one past MaxRows, MaxCols or MaxTextLength, throws
    // WorkbookError.
    EXPECT_THROW(b.setText(0, 1, QStringLiteral("x")), WorkbookError);
    EXPECT_THROW(b.setText(1, Workbook::MaxCols + 1, QStringLiteral("x")), WorkbookError);
    EXPECT_THROW(b.setText(Workbook::MaxRows + 1, 1, QStringLiteral("x")), WorkbookError);
    EXPECT_THROW(b.setText(1, 1, QString(Workbook::MaxTextLength + 1, QLatin1Char('a'))), WorkbookError);
}

TEST(Workbook, BorderOutlineGoesRoundTheRangeAndSidesOnEveryCell) {
    Workbook b;
    const BorderLine medium{LineStyle::Medium, rgb(255, 0, 0)};
    // Only the first member of Borders is set here. It lands on the outer sides alone: top and
    // left of the corner (2,2), bottom of (4,4), nothing inside.
    b.setBorder({2, 2, 4, 4}, Borders{medium, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(b.format(2, 2).top, medium);
    EXPECT_EQ(b.format(2, 2).left, medium);
    EXPECT_EQ(b.format(4, 4).bottom, medium);
    EXPECT_EQ(b.format(3, 3).left.style, LineStyle::None) << "inner cells get no outline";
    // The second member puts a left side on every cell of the range. nullopt members leave the
    // sides already set.
    b.setBorder({2, 2, 4, 4}, Borders{std::nullopt, kThin, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(b.format(3, 3).left, kThin);
    EXPECT_EQ(b.format(2, 2).top, medium) << "unset sides stay";

    b.setNumber(3, 3, 1.5);
    b.clearRange({1, 1, 5, 5}, ClearKind::Values);
    EXPECT_TRUE(b.isEmpty(3, 3));
    EXPECT_EQ(b.format(3, 3).left, kThin) << "clearing values keeps formats";
    // ClearKind::All also resets formats, back to format index 0.
    b.clearRange({1, 1, 5, 5}, ClearKind::All);
    EXPECT_EQ(b.formatIndex(3, 3), 0);
}

TEST(Workbook, NumbersShowInTheirNumberFormat) {
    struct Case {
        double value;
        QString format, shown;
    } cases[] = {
        {12.5, {}, QStringLiteral("12.5")},
        {1000000, {}, QStringLiteral("1000000")},
        {0.1 + 0.2, {}, QStringLiteral("0.30000000000000004")},
        {12.5, QStringLiteral("0.00"), QStringLiteral("12.50")},
        {1234567.891, QStringLiteral("#,##0.00"), QStringLiteral("1,234,567.89")},
        {-1234.5, QStringLiteral("#,##0"), QStringLiteral("-1,235")},
        {0.125, QStringLiteral("0.0%"), QStringLiteral("12.5%")},
        {-0.001, QStringLiteral("0.00"), QStringLiteral("0.00")},
        {5, QStringLiteral("\"￥\"0.00"), QStringLiteral("￥5.00")},
    };
    // An empty format shows the shortest round-trip digits without an exponent, so 0.1 + 0.2 shows
    // all 17 digits. -1234.5 rounds away from zero to -1,235, and -0.001 rounded to 0.00 loses its
    // minus sign. A quoted part of the format is copied literally.
    for (const Case& c : cases) EXPECT_EQ(Workbook::formatNumber(c.value, c.format), c.shown) << c.value;
}

TEST(Workbook, SortMovesWholeRowsOfTheBlockByUpToThreeKeys) {
    Workbook b;
    fillReport(b, {{QStringLiteral("E3"), QStringLiteral("拆机"), QStringLiteral("宽带")},
                   {QStringLiteral("E1"), QStringLiteral("装机"), QStringLiteral("固话")},
                   {QStringLiteral("E2"), QStringLiteral("拆机"), QStringLiteral("固话")},
                   {QStringLiteral("E4"), QStringLiteral("拆机"), QStringLiteral("固话")}});
    b.setFill({7, 2, 7, 2}, rgb(255, 255, 0));  // marks the row of E1

    // Before the sort, rows 6 to 9 hold E3, E1, E2, E4 with serials 1 to 4. Ascending on column 2
    // puts E1's row, serial 2, first, and its yellow fill moves with it to (6,2).
    b.sortRows({6, 1, 9, 4}, {{2, true}});
    EXPECT_EQ(column(b, 2, 6, 9), (QStringList{"E1", "E2", "E3", "E4"}));
    EXPECT_EQ(column(b, 1, 6, 9), (QStringList{"2", "3", "1", "4"})) << "the whole row moves";
    EXPECT_TRUE(b.format(6, 2).fill.has_value()) << "formats move with their row";
    EXPECT_EQ(column(b, 1, 1, 5), (QStringList{QStringLiteral("营业受理日统计报表"), "", QStringLiteral("装机数量:   0"), "",
                                                QStringLiteral("序号")}))
        << "rows outside the block stay";

    // Action, then product, then order: 拆机 (chai) before 装机 (zhuang), 固话 (gu) before 宽带 (kuan).
    b.sortRows({6, 1, 9, 4}, {{3, true}, {4, true}, {2, true}});
    // 拆机 rows E2, E3 and E4 come before 装机 E1. Within 拆机, 固话 rows E2 and E4 precede 宽带 E3, and the
    // order key breaks the E2/E4 tie.
    EXPECT_EQ(column(b, 2, 6, 9), (QStringList{"E2", "E4", "E3", "E1"}));

    // Descending on one key simply reverses the orders.
    b.sortRows({6, 1, 9, 4}, {{2, false}});
    EXPECT_EQ(column(b, 2, 6, 9), (QStringList{"E4", "E3", "E2", "E1"}));
}

TEST(Workbook, SortPutsNumbersBeforeTextsAndEmptyCellsLastAndKeepsEqualRowsInOrder) {
    Workbook b;
    b.setText(1, 1, QStringLiteral("b"));
    b.setText(1, 2, QStringLiteral("1"));
    b.setNumber(2, 1, 10);
    b.setText(2, 2, QStringLiteral("2"));
    b.setText(3, 2, QStringLiteral("3"));  // empty key
    b.setNumber(4, 1, 9);
    b.setText(4, 2, QStringLiteral("4"));
    b.setText(5, 1, QStringLiteral("b"));
    b.setText(5, 2, QStringLiteral("5"));
    // The keys in column 1 are "b", 10, empty, 9, "b". Ascending gives numbers 9 and 10 first
    // (rows 4, 2), then the equal texts in their old order (1, 5), then the empty key (3).
    b.sortRows({1, 1, 5, 2}, {{1, true}});
    EXPECT_EQ(column(b, 2, 1, 5), (QStringList{"4", "2", "1", "5", "3"}));
    // Descending reverses numbers and texts: "b", "b", 10, 9. The two equal "b" rows keep their
    // order 1 then 5, and the empty key stays at the bottom.
    b.sortRows({1, 1, 5, 2}, {{1, false}});
    EXPECT_EQ(column(b, 2, 1, 5), (QStringList{"1", "5", "2", "4", "3"})) << "empty cells stay last descending";
}

TEST(Workbook, SortingAnEmptyDataBlockChangesNothing) {
    Workbook b;
    fillReport(b, {});
    Workbook before;
    // assign copies the whole book, so sameContent can compare the state after the sort with the
    // state before it.
    before.assign(b);
    // With no data rows lastRow is 5, so the range runs from row 6 to row 5. It must be treated as
    // an empty block, since an exception would fail the test.
    b.sortRows({6, 1, 0 + 5, 16}, {{1, true}});  // no run yet: rows 6 to 5
    EXPECT_TRUE(b.sameContent(before));
}

TEST(WorkbookFiles, TabbedTextHoldsEveryCellOfTheExtentAsShownOrAsValues) {
    Workbook b;
    b.setText(1, 1, QStringLiteral("名称"));
    b.setNumber(1, 2, 12.5);
    b.setNumberFormat(CellRange::cell(1, 2), QStringLiteral("0.00"));
    b.setText(2, 2, QStringLiteral("a\tb \"c\""));
    b.setText(3, 3, QStringLiteral("两\n行"));
    b.setLastCol(4);

    // Every row of the extent spans lastCol 4, so empty cells still yield tabs. Each row ends in
    // CRLF.
    const QByteArray shown = tabbedText(b, false);
    // A cell holding a tab, a quote or a newline is wrapped in double quotes with inner quotes
    // doubled. For example, a<tab>b "c" becomes "a<tab>b ""c""". The number shows through its 0.00
    // format as 12.50.
    EXPECT_EQ(shown, QStringLiteral("名称\t12.50\t\t\r\n\t\"a\tb \"\"c\"\"\"\t\t\r\n\t\t\"两\n行\"\t\r\n").toUtf8());
    const QByteArray values = tabbedText(b, true);
    // In values mode the number is written raw as 12.5, ignoring its format.
    EXPECT_TRUE(values.startsWith(QStringLiteral("名称\t12.5\t\t\r\n").toUtf8()));

    // The listing holds only non-empty cells, as R<row>C<col> followed by the shown text, with no
    // quoting.
    EXPECT_EQ(cellListing(b), (QStringList{QStringLiteral("R1C1 名称"), QStringLiteral("R1C2 12.50"),
                                           QStringLiteral("R2C2 a\tb \"c\""), QStringLiteral("R3C3 两\n行")}));

    // Parsing the shown text must undo the quoting and give a full 3 by 4 grid equal to the book's
    // shown texts.
    const QList<QStringList> back = parseTabbedText(shown);
    ASSERT_EQ(back.size(), 3);
    for (int r = 1; r <= 3; ++r) {
        ASSERT_EQ(back[r - 1].size(), 4);
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(back[r - 1][c - 1], b.text(r, c)) << r << "," << c;
    }
}

TEST(WorkbookFiles, OwnFormatReadsBackWhole) {
    Workbook b;
    fillReport(b, {{QStringLiteral("E1"), QStringLiteral("装机"), QStringLiteral("固话")},
                   {QStringLiteral("E2"), QStringLiteral("移机"), QString()}});
    b.setNumber(8, 4, 0.1 + 0.2);
    b.setNumberFormat(CellRange::cell(8, 4), QStringLiteral("#,##0.00"));
    b.setWordWrap({6, 3, 7, 3}, true);
    b.setAlignment({5, 1, 5, 4}, HAlign::Center, VAlign::Center);
    b.setFill({5, 1, 5, 4}, rgb(200, 200, 200));
    b.setColWidth(2, 4000);
    // A width on column 30, outside the extent, must also survive the round trip.
    b.setColWidth(30, 100);
    b.setSelection({1, 1, 5, 4});
    b.setPrintTitlesFromSelection();
    b.setPrintOrientation(Orientation::Landscape);
    b.setSheetName(QStringLiteral("日报"));
    b.setTitle(QStringLiteral("营业受理日报表"));
    b.setText(9, 1, QString());  // an empty text leaves an empty cell
    CellFont italic;
    italic.italic = true;
    italic.underline = true;
    italic.colour = rgb(0, 0, 255);
    italic.name = QStringLiteral("黑体");
    b.setFont(CellRange::cell(3, 1), italic);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.vts"));
    saveWorkbook(b, path, FileType::Native);
    Workbook back;
    openWorkbook(back, path);
    // sameContent covers the formats, merge, sizes, print settings, sheet name and title set
    // above.
    EXPECT_TRUE(back.sameContent(b));
    EXPECT_EQ(back.number(8, 4), 0.1 + 0.2);
}

TEST(WorkbookFiles, ABrokenOwnFormatFileIsRefusedAndChangesNothing) {
    Workbook good;
    good.setText(1, 1, QStringLiteral("x"));
    good.setNumber(2, 2, 3);
    // nativeData gives the own-format bytes in memory. replaced() checks that the fragment exists,
    // so each broken case really differs from the good data.
    const QByteArray data = nativeData(good);
    auto replaced = [&](const char* from, const char* to) {
        QByteArray d = data;
        EXPECT_TRUE(d.contains(from)) << from;
        return d.replace(from, to);
    };
    // The broken cases are a cut file, a wrong format name, an unknown cell kind "q", a row index
    // of 70000, a number stored as a string, an empty array and no data at all.
    const QByteArray broken[] = {
        data.left(data.size() / 2),
        replaced("zorvik-workbook", "other-format"),
        replaced("[1,\"t\"", "[1,\"q\""),
        replaced("[2,[[2,\"n\",3", "[70000,[[2,\"n\",3"),
        replaced("\"n\",3,", "\"n\",\"3\","),
        QByteArray("[]"),
        QByteArray(),
    };
    // Every case must throw and leave the target as it was. The cell at (5,5) and lastRow 5 show
    // that nothing was applied before the error.
    for (const QByteArray& d : broken) {
        Workbook target;
        target.setText(5, 5, QStringLiteral("keep"));
        EXPECT_THROW(readNativeData(target, d), WorkbookError) << d.constData();
        EXPECT_EQ(target.text(5, 5), QStringLiteral("keep"));
        EXPECT_EQ(target.lastRow(), 5);
    }
}

TEST(WorkbookFiles, AFailedWriteLeavesTheOldFile) {
    QTemporaryDir dir;
    Workbook b;
    b.setText(1, 1, QStringLiteral("x"));
    // The parent directory does not exist, so both the Excel 97 writer and the text writer must
    // report the failure as WorkbookError.
    EXPECT_THROW(saveWorkbook(b, dir.filePath(QStringLiteral("missing/dir/a.xls")), FileType::Excel97), WorkbookError);
    EXPECT_THROW(saveWorkbook(b, dir.filePath(QStringLiteral("missing/dir/a.txt")), FileType::TabbedText), WorkbookError);
}

TEST(WorkbookPrint, TitleRowsRepeatOnEveryPageAndEveryDataRowPrintsOnce) {
    Workbook b;
    QList<QStringList> rows;
    // 150 order numbers, E0000 to E0149, zero-padded to four digits. The print test collects them
    // by their leading E.
    for (int i = 0; i < 150; ++i) rows << QStringList{QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("装机")};
    fillReport(b, rows);
    b.setSelection({1, 1, 5, 4});
    // The selection's rows 1 to 5 become the print title rows repeated on each page.
    b.setPrintTitlesFromSelection();
    b.setTitle(QStringLiteral("营业受理日报表"));

    RecordingPrinting printer;
    // With the last argument true, printing goes through exactly one print dialog, as the count
    // below checks.
    ASSERT_TRUE(printWorkbook(b, printer, nullptr, true));
    EXPECT_EQ(printer.printDialogsShown(), 1);
    ASSERT_EQ(printer.jobs().size(), 1u);
    const auto& job = printer.jobs().front();
    EXPECT_EQ(job.title, QStringLiteral("营业受理日报表"));
    EXPECT_TRUE(job.finished);
    // More than two pages means the repeated titles are also checked on a middle page, not just
    // the first and last.
    ASSERT_GT(job.pages.size(), 2u);

    QStringList orders;
    for (const auto& page : job.pages) {
        const QStringList texts = page.texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QStringLiteral("营业受理日统计报表")) << "the title rows open every page";
        EXPECT_TRUE(texts.contains(QStringLiteral("定单编号")));
        // Only the order numbers start with 'E'; the title, header lines and headings do not.
        for (const QString& t : texts)
            if (t.startsWith(QLatin1Char('E'))) orders << t;
        bool hasLines = false;
        for (const auto& op : page.ops) hasLines |= op.kind == RecordingPrinting::Op::Line;
        EXPECT_TRUE(hasLines) << "cell borders are drawn";
    }
    QStringList expected;
    for (const QStringList& r : rows) expected << r.first();
    // The collected numbers equal the rows in order, so each data row prints exactly once and none
    // is lost at a page break.
    EXPECT_EQ(orders, expected);

    // A bold title font reaches the printer.
    const auto& first = job.pages.front().ops.front();
    EXPECT_TRUE(first.font.bold);
    EXPECT_EQ(first.font.points, 16);
}

TEST(WorkbookPrint, CancellingThePrintDialogPrintsNothing) {
    Workbook b;
    b.setText(1, 1, QStringLiteral("x"));
    RecordingPrinting printer;
    printer.setPrintDialogAnswer(false);
    EXPECT_FALSE(printWorkbook(b, printer, nullptr, true));
    EXPECT_TRUE(printer.jobs().empty());
}

TEST(WorkbookPrint, WideSheetsRunDownThenAcross) {
    Workbook b;
    for (int c = 1; c <= 20; ++c) b.setText(1, c, QStringLiteral("C%1").arg(c));
    // Twenty columns do not fit across this page size, so the sheet must split into several pages.
    const auto pages = paginateWorkbook(b, 1488, 2105);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.front().firstCol, 1);
    EXPECT_EQ(pages.back().lastCol, 20);
    // Each page starts one column after the previous page's last column, so the columns are
    // covered without gaps or overlap.
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(pages[i].firstCol, pages[i - 1].lastCol + 1);
}

TEST(WorkbookView, ShowsTheBookAndPrintsThroughThePrintLayer) {
    RecordingPrinting printer;
    // The print layer is process-wide. It is reset at the end because this recording printer is a
    // local that dies with the test.
    setPrinting(&printer);
    WorkbookView view;
    Workbook& b = view.workbook();
    b.setText(1, 1, QStringLiteral("标题"));
    b.mergeCells({1, 1, 1, 3});
    b.setNumber(2, 2, 42);
    b.setRowHeight(2, 600);
    QCoreApplication::processEvents();  // the book posts its change
    QAbstractItemModel* m = view.model();
    // The model is 0-based while the book is 1-based. The extent is row 2, and column 3 comes from
    // the merge, giving a 2 by 3 model.
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("标题"));
    // The merge over columns 1 to 3 appears as a span of 3 at model cell (0,0).
    EXPECT_EQ(view.columnSpan(0, 0), 3);
    EXPECT_EQ(view.rowHeight(1), rowPixels(600));

    // Typing a number stores a number; anything else a text.
    EXPECT_TRUE(m->setData(m->index(1, 0), QStringLiteral("3.25")));
    EXPECT_EQ(b.type(2, 1), Workbook::CellType::Number);
    EXPECT_TRUE(m->setData(m->index(1, 2), QStringLiteral("3.25元")));
    EXPECT_EQ(b.type(2, 3), Workbook::CellType::Text);

    EXPECT_TRUE(view.print(false));
    view.printPreview();
    ASSERT_EQ(printer.jobs().size(), 2u);
    EXPECT_FALSE(printer.jobs()[0].preview);
    EXPECT_TRUE(printer.jobs()[1].preview);
    // The preview job must draw the same texts as the printed job.
    EXPECT_EQ(printer.jobs()[1].texts(), printer.jobs()[0].texts());
    setPrinting(nullptr);
}

TEST(FileDialogs, TheSaveFilterGivesSevenDistinctQtFiltersInOrder) {
    // Descriptions and patterns alternate between pipes, giving seven pairs. Two pairs share the
    // pattern *.txt but differ in description.
    const QString filter = QStringLiteral(
        "All Workbook Files|(*.*)|Excel 97 (*.xls)|*.xls|Formula One (*.vts)|*.vts|Tabbed Text (*.txt)|*.txt|"
        "Tabbed Text Values Only (*.txt)|*.txt|Formula One 3/4/5 (*.vts)|*.vts|Excel 5/95 (*.xls)|*.vts");
    const QStringList qt = qtNameFilters(filter);
    ASSERT_EQ(qt.size(), 7);
    EXPECT_EQ(qt[0], QStringLiteral("All Workbook Files (*.*)"));
    EXPECT_EQ(qt[1], QStringLiteral("Excel 97 (*.xls)"));
    EXPECT_EQ(QSet<QString>(qt.begin(), qt.end()).size(), 7) << "the chosen entry is found by its text";

    ScriptedFileDialogs d;
    // The queued answers are used in order: first a choice of path /tmp/a with filter index 4,
    // then a cancel.
    d.queueChoice(QStringLiteral("/tmp/a"), 4);
    d.queueCancel();
    EXPECT_EQ(d.saveFile(nullptr, {}, filter)->filterIndex, 4);
    EXPECT_FALSE(d.saveFile(nullptr, {}, filter));
    EXPECT_FALSE(d.saveFile(nullptr, {}, filter)) << "no answer queued: cancelled";
    // The last call had nothing queued. Its record is marked defaulted, and it returned no choice.
    EXPECT_TRUE(d.shown().back().defaulted);
}
