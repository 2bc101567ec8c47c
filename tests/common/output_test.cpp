// The shared output routines: amounts in capitals, print wrapping, printer checks, the list
// print and saving a workbook.
#include "common/amounts.h"
#include "common/gbk.h"
#include "common/output.h"
#include "common/printout.h"
#include "common/wrapping.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/workbookio.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace common;

namespace {

// Creates one QApplication on first use and keeps it for the whole process. The static argc and
// argv must outlive it, and the widgets and print doubles below need it to exist.
QApplication& app() {
    static int argc = 1;
    static char name[] = "common_output_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Installs the recorder, the scripted dialogs and the scripted file dialogs for one test.
class Doubles : public ::testing::Test {
protected:
    // Each double is installed before the test body and removed again in TearDown. A later test
    // therefore never sees an earlier test's recorded jobs or queued answers.
    void SetUp() override {
        app();
        ui::setPrinting(&printer);
        ui::setDialogs(&dialogs);
        ui::setFileDialogs(&files);
    }
    void TearDown() override {
        ui::setPrinting(nullptr);
        ui::setDialogs(nullptr);
        ui::setFileDialogs(nullptr);
    }
    ui::RecordingPrinting printer;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedFileDialogs files;
};

// Unwraps the parse, so a text that Money::parse refuses throws from value(); only amount literals
// are passed here.
Money M(const char* text) { return Money::parse(QString::fromUtf8(text)).value(); }

}  // namespace

// An amount below one yuan starts at 元 with no digit before it. Whenever jiao or fen follow, a 零
// is written after 元, as 5.50 and 12.34 show.
TEST(AmountInWords, TheWorkedExamples) {
    EXPECT_EQ(AmountInWords(M("100")), QStringLiteral("壹佰元整"));
    EXPECT_EQ(AmountInWords(M("100000")), QStringLiteral("壹拾万元整"));
    EXPECT_EQ(AmountInWords(M("1000000")), QStringLiteral("壹佰万元整"));
    EXPECT_EQ(AmountInWords(M("5.05")), QStringLiteral("伍元零伍分整"));
    EXPECT_EQ(AmountInWords(M("5.50")), QStringLiteral("伍元零伍角整"));
    EXPECT_EQ(AmountInWords(M("12.34")), QStringLiteral("壹拾贰元零叁角肆分整"));
    EXPECT_EQ(AmountInWords(M("0.5")), QStringLiteral("元零伍角整"));
}

// Exercises the group boundaries at 万 and 亿. A run of skipped units inside a number is read as one
// 零: 10010000 gives 壹仟零壹万元整. An all-zero 万 group is dropped entirely, as 100000001 shows.
TEST(AmountInWords, FurtherAmounts) {
    const struct {
        const char* amount;
        const char16_t* words;
    } cases[] = {
        {"1", u"壹元整"},
        {"10", u"壹拾元整"},
        {"20.07", u"贰拾元零柒分整"},
        {"3.1", u"叁元零壹角整"},
        {"101", u"壹佰零壹元整"},
        {"1001", u"壹仟零壹元整"},
        {"10000", u"壹万元整"},
        {"100010", u"壹拾万零壹拾元整"},
        {"1000001", u"壹佰万零壹元整"},
        {"10010000", u"壹仟零壹万元整"},
        {"10100000", u"壹仟零壹拾万元整"},
        {"50000.5", u"伍万元零伍角整"},
        {"1234.56", u"壹仟贰佰叁拾肆元零伍角陆分整"},
        {"99999999.99", u"玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元零玖角玖分整"},
        {"100000000", u"壹亿元整"},
        {"100000001", u"壹亿零壹元整"},
        {"120000000", u"壹亿贰仟万元整"},
        {"100050000", u"壹亿零伍万元整"},
        {"123456789.12", u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元零壹角贰分整"},
        {"999999999.99", u"玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元零玖角玖分整"},
        {"0.05", u"元零伍分整"},
        {"0", u"元整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords(M(c.amount)), QString::fromUtf16(c.words)) << c.amount;
}

// Negative amounts and anything from 1000000000 up are refused with std::out_of_range.
// 999999999.995 is refused as well, although its whole part is below that limit.
TEST(AmountInWords, AmountsOutsideTheRangeAreRefused) {
    for (const char* bad : {"1000000000", "999999999.995", "-0.01", "-100"})
        EXPECT_THROW(AmountInWords(M(bad)), std::out_of_range) << bad;
}

// Words and the printed figure round the same way, so a tie at the third decimal gives the
// same fen in both.
TEST(AmountInWords, AgreesWithThePrintedFigureOnTies) {
    // The printed figure is trimmed and parsed back to a Money, then spelled again. Both spellings
    // must match, so a tie like 2.675 spells as 2.68 both ways.
    for (const char* amount : {"1.125", "0.005", "2.675", "1.115"}) {
        const Money m = M(amount);
        const QString figure = m.fixed(8, 2).trimmed();
        const QString words = AmountInWords(m);
        EXPECT_EQ(AmountInWords(Money::parse(figure).value()), words) << amount << " " << figure.toStdString();
    }
    EXPECT_EQ(AmountInWords(M("1.125")), QStringLiteral("壹元零壹角叁分整"));
    EXPECT_EQ(M("1.125").fixed(8, 2), QStringLiteral("    1.13"));
}

// Lines are appended after whatever the list already holds, which the leading "before" entry
// checks. n counts double-byte characters, so a line holds up to 2n GBK bytes, and a character
// that would cross that limit starts the next line. For example, "abc中" with n = 2 keeps "abc" (3
// bytes) and moves 中, since 5 bytes exceed 4. An empty text still appends one empty line.
TEST(WrapDoubleByteText, CutsByGbkBytesWithoutSplittingADoubleByteCharacter) {
    const struct {
        QString text;
        int n;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("一二三四五六七八九十"), 3,
         {QStringLiteral("一二三"), QStringLiteral("四五六"), QStringLiteral("七八九"), QStringLiteral("十")}},
        {QStringLiteral("ab中文cd字"), 2, {QStringLiteral("ab中"), QStringLiteral("文cd"), QStringLiteral("字")}},
        {QStringLiteral("a中文"), 1, {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("文")}},
        {QStringLiteral("abc中"), 2, {QStringLiteral("abc"), QStringLiteral("中")}},
        {QStringLiteral("abcdefghij"), 2, {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
        {QStringLiteral("中文"), 2, {QStringLiteral("中文")}},
        {QString(), 3, {QString()}},
        // 丂 is 0x81 0x40 in GBK: its second byte has no high bit, so counting high bits alone
        // would cut it in two.
        {QStringLiteral("a丂丂丂"), 2, {QStringLiteral("a丂"), QStringLiteral("丂丂")}},
        // A character GBK lacks counts two bytes and stays whole.
        {QStringLiteral("😀😀x"), 1, {QStringLiteral("😀"), QStringLiteral("😀"), QStringLiteral("x")}},
    };
    for (const auto& c : cases) {
        QStringList lines{QStringLiteral("before")};
        EXPECT_TRUE(WrapDoubleByteText(c.text, c.n, lines)) << c.text.toStdString();
        EXPECT_EQ(lines, QStringList{QStringLiteral("before")} + c.lines) << c.text.toStdString();
    }
}

// With width 0 no line can hold a character, so the whole text is appended as a single line and
// the call reports false.
TEST(WrapDoubleByteText, WidthZeroAppendsTheTextWholeAndSaysFalse) {
    QStringList lines;
    EXPECT_FALSE(WrapDoubleByteText(QStringLiteral("一二三四五六七八九十"), 0, lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("一二三四五六七八九十")});
}

// Each character outside ASCII counts two bytes here. That includes a character GBK cannot encode,
// so the emoji counts 2.
TEST(Gbk, ByteLengths) {
    EXPECT_EQ(GbkByteLength(QStringLiteral("abc")), 3);
    EXPECT_EQ(GbkByteLength(QStringLiteral("中文ab")), 6);
    EXPECT_EQ(GbkByteLength(QStringLiteral("（Ⅱ）")), 6);
    EXPECT_EQ(GbkByteLength(QStringLiteral("😀")), 2);
}

TEST(MillimetresToUnits, ScalesBy100Over1point4AndRounds) {
    const struct {
        double x;
        int units;
    } cases[] = {{0, 0}, {1.4, 100}, {1, 71}, {0.7, 50}, {27.55 - 1.875, 1834}, {4.4 - 1.875, 180}, {-1.4, -100}};
    for (const auto& c : cases) EXPECT_EQ(MillimetresToUnits(c.x), c.units) << c.x;
}

// With no printer names the check shows one warning dialog and returns false. Once a printer is
// listed it returns true without a further dialog, so the count stays at 1.
TEST_F(Doubles, CheckPrinterInstalledWarnsWhenThereIsNoPrinter) {
    printer.setPrinterNames({});
    EXPECT_FALSE(CheckPrinterInstalled(nullptr));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("系统未安装任何打印机!"));

    printer.setPrinterNames({QStringLiteral("EPSON LQ-1600K")});
    EXPECT_TRUE(CheckPrinterInstalled(nullptr));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// SetCustomPaperSize takes millimetres and the job records tenths of a millimetre, so 290 becomes
// 2900. The page size is that paper size converted by ui::paperUnits.
TEST_F(Doubles, SetCustomPaperSizeKeepsTenthsOfAMillimetre) {
    SetCustomPaperSize(290, 209);
    printer.beginDoc(QStringLiteral("协议"));
    printer.endDoc();
    const auto& job = printer.jobs().back();
    EXPECT_EQ(job.paperLength, 2900);
    EXPECT_EQ(job.paperWidth, 2090);
    EXPECT_EQ(job.pageHeight, ui::paperUnits(2900));
    EXPECT_EQ(job.pageWidth, ui::paperUnits(2090));
}

namespace {

// A report-style list: caption column and two sub-items.
std::unique_ptr<QTreeWidget> listOf(int items) {
    // Items are numbered from 1. The second column zero-pads the number to six digits after the
    // fixed prefix, so item 7 reads "0791-8000007".
    auto list = std::make_unique<QTreeWidget>();
    list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("接入号"), QStringLiteral("用户名")});
    for (int i = 1; i <= items; ++i)
        new QTreeWidgetItem(list.get(), {QString::number(i), QStringLiteral("0791-8%1").arg(i, 6, 10, QLatin1Char('0')),
                                         QStringLiteral("用户%1").arg(i)});
    return list;
}

// With the recorder's metrics a 10-point line is 25 units and "W" 13 units wide; an A4 page is
// 2105 units high, so with a top margin of 100 a page holds L = (2105 - 200) div 25 = 76 lines.
constexpr int kLines = 76;

}  // namespace

// 75 items plus the caption row fill the 76 lines of one page, so each of the three columns prints
// 76 texts. One more item spills onto a second page. That page gets the captions again and then
// the item, listed column by column.
TEST_F(Doubles, PrintListOfExactlyLMinusOneItemsPrintsOnePage) {
    auto list = listOf(kLines - 1);
    PrintListSettings s;
    s.x = 50;
    s.y = 100;
    s.columns = {true, true, true};
    PrintList(list.get(), s);
    ASSERT_EQ(printer.jobs().size(), 1u);
    const auto& job = printer.jobs().front();
    EXPECT_EQ(job.title, QStringLiteral("PrintList"));
    EXPECT_TRUE(job.finished);
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.pages[0].texts().size(), 3 * kLines);

    list = listOf(kLines);
    PrintList(list.get(), s);
    ASSERT_EQ(printer.jobs().size(), 2u);
    ASSERT_EQ(printer.jobs()[1].pages.size(), 2u);
    EXPECT_EQ(printer.jobs()[1].pages[1].texts(),
              (QStringList{QStringLiteral("序号"), QString::number(kLines), QStringLiteral("接入号"),
                           QStringLiteral("0791-8%1").arg(kLines, 6, 10, QLatin1Char('0')), QStringLiteral("用户名"),
                           QStringLiteral("用户%1").arg(kLines)}))
        << "the last item alone on the second page, under the captions";
}

// Columns are drawn one after another: the caption in bold, then each item 25 units lower. The
// false flag skips column 1, so the page holds two columns of 13 texts each. The next column
// starts at the widest text of column 0 in GBK bytes times 13, plus 5. The extra fourth flag is
// ignored.
TEST_F(Doubles, PrintListLaysColumnsOutByTheirLongestTextInBytes) {
    auto list = listOf(12);
    PrintListSettings s;
    s.fontSize = 10;
    s.orientation = ui::Orientation::Landscape;
    s.x = 50;
    s.y = 100;
    s.columns = {true, false, true, true};  // more flags than columns is fine
    PrintList(list.get(), s);
    const auto& job = printer.jobs().front();
    EXPECT_EQ(job.orientation, ui::Orientation::Landscape);
    const auto& ops = job.pages[0].ops;
    // Column 0: caption "序号" (4 bytes) is the longest, so column 2 starts 4 × 13 + 5 further.
    ASSERT_EQ(ops.size(), 2u * 13);
    EXPECT_EQ(ops[0].text, QStringLiteral("序号"));
    EXPECT_EQ(ops[0].x, 50);
    EXPECT_EQ(ops[0].y, 100);
    EXPECT_TRUE(ops[0].font.bold);
    EXPECT_EQ(ops[1].text, QStringLiteral("1"));
    EXPECT_EQ(ops[1].y, 125);
    EXPECT_FALSE(ops[1].font.bold);
    EXPECT_EQ(ops[12].y, 100 + 12 * 25);
    EXPECT_EQ(ops[13].text, QStringLiteral("用户名"));
    EXPECT_EQ(ops[13].x, 50 + 4 * 13 + 5);
    EXPECT_TRUE(ops[13].font.bold);
}

// Too few flags throws std::out_of_range with the message checked below, before any job starts. A
// failure when the job begins is swallowed and leaves no printing in progress. With y = 1100 the
// page holds (2105 - 2200) div 25 lines, fewer than one, so the job is aborted.
TEST_F(Doubles, PrintListRefusesFewerFlagsThanColumnsAndAbortsSilentlyOnPrintErrors) {
    auto list = listOf(3);
    PrintListSettings s;
    s.columns = {true, true};
    try {
        PrintList(list.get(), s);
        FAIL() << "no range error";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("启用列数组元素个数与ListView的列数不同."));
    }
    EXPECT_TRUE(printer.jobs().empty());

    s.columns = {true, true, true};
    printer.setFailOnBegin(true);
    EXPECT_NO_THROW(PrintList(list.get(), s));
    EXPECT_FALSE(printer.printing());

    // A top margin that leaves no room for a row is a print error too, not a loop.
    printer.setFailOnBegin(false);
    s.y = 1100;
    EXPECT_NO_THROW(PrintList(list.get(), s));
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(printer.jobs()[0].aborted);
}

namespace {

// Builds a small sheet: a title in row 1, and in row 2 a number with a two-decimal format next to
// a name. The format is what tells the two text exports apart (12.50 against 12.5).
void fill(ui::Workbook& b) {
    b.setText(1, 1, QStringLiteral("营业受理日统计报表"));
    b.setNumber(2, 1, 12.5);
    b.setNumberFormat(ui::CellRange::cell(2, 1), QStringLiteral("0.00"));
    b.setText(2, 2, QStringLiteral("张三"));
}

// Returns an empty array when the file cannot be opened, so a missing file fails the startsWith
// check instead of throwing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each case picks a filter entry by number and types a name. The entry's extension is appended
// even when the name already ends in it, so "again.xls" becomes "again.xls.xls". Entry 1 keeps the
// name as typed. The leading bytes of the written file show which format was chosen.
TEST_F(Doubles, SaveBookAsShowsTheSevenEntriesAndWritesTheChosenFormat) {
    QTemporaryDir dir;
    ui::Workbook b;
    fill(b);
    // The leading bytes expected from the files written by entries 2 and 7.
    const QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1");
    const struct {
        int entry;
        QString name, written;
        QByteArray starts;
    } cases[] = {
        {1, QStringLiteral("all"), QStringLiteral("all"), "{"},
        {2, QStringLiteral("report"), QStringLiteral("report.xls"), ole},
        {2, QStringLiteral("again.xls"), QStringLiteral("again.xls.xls"), ole},
        {3, QStringLiteral("book"), QStringLiteral("book.vts"), "{"},
        {4, QStringLiteral("text"), QStringLiteral("text.txt"), QStringLiteral("营业受理日统计报表\t\r\n12.50\t张三\r\n").toUtf8()},
        {5, QStringLiteral("values"), QStringLiteral("values.txt"), QStringLiteral("营业受理日统计报表\t\r\n12.5\t张三\r\n").toUtf8()},
        {6, QStringLiteral("f1"), QStringLiteral("f1.vts"), "{"},
        {7, QStringLiteral("excel5"), QStringLiteral("excel5.xls"), ole},
    };
    QStringList announced;
    // The hook records each written path. It is cleared after the loop so it does not outlive the
    // local list it captures.
    ui::setFileWrittenHook([&](const QString& p) { announced << p; });
    for (const auto& c : cases) {
        files.queueChoice(dir.filePath(c.name), c.entry);
        EXPECT_TRUE(SaveBookAs(nullptr, b));
        const QString path = dir.filePath(c.written);
        EXPECT_TRUE(readAll(path).startsWith(c.starts)) << c.written.toStdString();
        // value() on the last index gives an empty text when nothing was announced, so the
        // comparison fails instead of reading past the list.
        EXPECT_EQ(announced.value(announced.size() - 1), path);
    }
    ui::setFileWrittenHook(nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("again.xls")))) << "the name as typed is not written";

    // The own format reads back whole.
    ui::Workbook back;
    // Reading the native file back and comparing content checks that entry 3 keeps the texts, the
    // number and its format.
    ui::readNativeFile(back, dir.filePath(QStringLiteral("book.vts")));
    EXPECT_TRUE(back.sameContent(b));

    ASSERT_FALSE(files.shown().empty());
    EXPECT_EQ(files.shown()[0].filter,
              QStringLiteral("All Workbook Files|(*.*)|Excel 97 (*.xls)|*.xls|Formula One (*.vts)|*.vts|"
                             "Tabbed Text (*.txt)|*.txt|Tabbed Text Values Only (*.txt)|*.txt|"
                             "Formula One 3/4/5 (*.vts)|*.vts|Excel 5/95 (*.xls)|*.vts"));
}

// A cancelled dialog still returns true and writes no file. A path whose folder does not exist
// reaches the caller as ui::WorkbookError rather than a false result.
TEST_F(Doubles, SaveBookAsCancelledWritesNothingAndWriteErrorsReachTheCaller) {
    QTemporaryDir dir;
    ui::Workbook b;
    fill(b);
    files.queueCancel();
    EXPECT_TRUE(SaveBookAs(nullptr, b));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    files.queueChoice(dir.filePath(QStringLiteral("no/such/dir/report")), 2);
    EXPECT_THROW(SaveBookAs(nullptr, b), ui::WorkbookError);
}
