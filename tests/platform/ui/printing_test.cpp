// The print layer: the recorder's transcript, PDF output with the Song-font stand-in, and the
// choice between printer and PDF.
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/qtprinting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// An empty program path is how the build reports that poppler-utils was not found. A run that
// exceeds 60 seconds or exits non-zero is reported as a failure and yields an empty string.
QString run(const QString& program, const QStringList& args) {
    if (program.isEmpty()) {
        ADD_FAILURE() << "poppler-utils (pdftotext, pdffonts) not found at configure time";
        return {};
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An invoice on pre-printed paper: header, fee lines, amount in words, figures.
void printInvoice(Printing& p) {
    // Paper units are tenths of a millimetre: 1400 × 2410 is 140 mm long and 241 mm wide. The PDF
    // test checks this as page size in points.
    p.setCustomPaperSize(1400, 2410);  // 140 mm long, 241 mm wide
    p.beginDoc(QStringLiteral("打印用户 01 月发票"));
    PrintFont f;
    f.name = QStringLiteral("宋体");
    f.points = 10;
    f.bold = true;
    p.setFont(f);
    p.textOut(165, 108, QStringLiteral("E20240131001"));
    p.textOut(240, 140, QStringLiteral("张三"));
    // The fee name is left-justified to 11 characters and the amount right-justified to 10 with 2
    // decimals. "初装费" becomes itself plus 8 spaces, followed by "    100.00".
    p.textOut(50, 205, QStringLiteral("%1%2").arg(QStringLiteral("初装费"), -11).arg(100.0, 10, 'f', 2));
    f.points = 7;
    p.setFont(f);
    p.textOut(980, 175, QStringLiteral("本发票手写无效"));
    f.points = 10;
    p.setFont(f);
    p.textOut(310, 445, QStringLiteral("人民币壹佰元整"));
    p.textOut(1050, 445, QStringLiteral("￥100.00"));
    // The transcript has no line for the page break. With 6 text lines on page one, 1 on page two
    // and the PRINT line, the recorded transcript is 8 lines, and the 980 line is index 4.
    p.newPage();
    p.textOut(100, 100, QStringLiteral("第二页"));
    p.endDoc();
}

}  // namespace

TEST(RecordingPrinting, RecordsJobsAndWritesTheReplayTranscript) {
    RecordingPrinting p;
    std::vector<QString> ended;
    p.setJobEndedHook([&](const RecordingPrinting::Job& j) { ended.push_back(j.title); });
    printInvoice(p);
    ASSERT_EQ(p.jobs().size(), 1u);
    const auto& job = p.jobs().front();
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.paperLength, 1400);
    EXPECT_EQ(job.pageWidth, paperUnits(2410));
    EXPECT_EQ(ended, std::vector<QString>{QStringLiteral("打印用户 01 月发票")});
    const QStringList t = RecordingPrinting::transcript(job);
    EXPECT_EQ(t.at(0), QStringLiteral("PRINT 打印用户 01 月发票"));
    EXPECT_EQ(t.at(1), QStringLiteral("TEXT 165 108 \"E20240131001\" 宋体 10 bold"));
    EXPECT_EQ(t.at(4), QStringLiteral("TEXT 980 175 \"本发票手写无效\" 宋体 7 bold"));
    // The seven TEXT lines plus the PRINT header make up the 8.
    EXPECT_EQ(t.size(), 8);

    // Nothing is drawn outside a job, and an aborted job says so.
    EXPECT_THROW(p.textOut(0, 0, QStringLiteral("x")), PrintError);
    p.beginDoc(QStringLiteral("x"));
    p.abort();
    EXPECT_TRUE(p.jobs().back().aborted);
    EXPECT_FALSE(p.printing());
}

TEST(PdfPrinting, AnInvoicePageLandsInThePdfWithItsChineseTextInTheSongStandIn) {
    QTemporaryDir dir;
    // The nested directory does not exist yet, and PdfPrinting must create it when it writes.
    const QString out = dir.filePath(QStringLiteral("prints/today"));  // created on demand
    QStringList announced;
    // The hook is process-wide, so it is cleared straight after printing to keep later tests from
    // calling into this test's local list.
    setFileWrittenHook([&](const QString& path) { announced << path; });
    PdfPrinting p(out);
    EXPECT_EQ(p.printerNames(), QStringList{QStringLiteral("PDF")});
    printInvoice(p);
    setFileWrittenHook(nullptr);

    const QString file = p.lastFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(out).absolutePath());
    // Only the ending is checked: the file name is the job title plus .pdf, possibly after a
    // prefix.
    EXPECT_TRUE(QFileInfo(file).fileName().endsWith(QStringLiteral("打印用户 01 月发票.pdf")));
    EXPECT_EQ(announced, QStringList{file});

    const QString text = run(QStringLiteral(ZORVIK_PDFTOTEXT), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const QString& expected : {QStringLiteral("E20240131001"), QStringLiteral("张三"), QStringLiteral("初装费"),
                                    QStringLiteral("100.00"), QStringLiteral("本发票手写无效"),
                                    QStringLiteral("人民币壹佰元整"), QStringLiteral("￥100.00"), QStringLiteral("第二页")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // pdftotext ends each page with a form feed, so two pages give two.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << "two pages";
    // The fee name stands left of the amount on one line, the header above it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int header = -1, fee = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QStringLiteral("E20240131001"))) header = i;
        if (lines[i].contains(QStringLiteral("初装费")) && lines[i].contains(QStringLiteral("100.00"))) fee = i;
    }
    EXPECT_GE(header, 0);
    EXPECT_GT(fee, header);

    const QString fonts = run(QStringLiteral(ZORVIK_PDFFONTS), {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("WenQuanYi"))) << fonts.toStdString();

    // The custom paper: 241 mm × 140 mm.
    const QString info = run(QStringLiteral(ZORVIK_PDFINFO), {file});
    // The width 241 mm is 241 / 25.4 × 72 ≈ 683.1 pt and the height 140 mm ≈ 396.9 pt, each
    // allowed 1 pt of rounding.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 241 / 25.4 * 72, 1);
    EXPECT_NEAR(size.captured(2).toDouble(), 140 / 25.4 * 72, 1);
}

TEST(PdfPrinting, AnAbortedJobLeavesNoFileAndAnUnwritableDirectoryIsAPrintError) {
    QTemporaryDir dir;
    PdfPrinting p(dir.path());
    p.beginDoc(QStringLiteral("作废"));
    p.textOut(10, 10, QStringLiteral("x"));
    // An aborted job must not leave a partial PDF behind.
    p.abort();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The output directory would have to sit under a regular file, so it cannot be created.
    // beginDoc throws and no job is left open.
    PdfPrinting bad(dir.filePath(QStringLiteral("file/sub")));
    EXPECT_THROW(bad.beginDoc(QStringLiteral("x")), PrintError);
    EXPECT_FALSE(bad.printing());
}

TEST(PdfPrinting, APreviewIsWrittenAsAFile) {
    QTemporaryDir dir;
    PdfPrinting p(dir.path());
    p.preview(nullptr, QStringLiteral("报表"), [](PrintCanvas& c) {
        c.textOut(100, 100, QStringLiteral("预览内容"));
        c.newPage();
        c.textOut(100, 100, QStringLiteral("第二页"));
    });
    // A preview goes straight to a PDF named after its title with " (预览)" added. Both pages the
    // callback draws must appear.
    EXPECT_TRUE(p.lastFile().endsWith(QStringLiteral("报表 (预览).pdf")));
    const QString text = run(QStringLiteral(ZORVIK_PDFTOTEXT), {p.lastFile(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("预览内容")));
    EXPECT_TRUE(text.contains(QStringLiteral("第二页")));
}

TEST(Printing, TheEnvironmentVariableWinsOverTheConfigurationAndEmptyMeansThePrinter) {
    // The variable's current value is saved and cleared so the process environment does not decide
    // the first checks. With neither source set, the result is empty, and the configured path has
    // its surrounding blanks trimmed.
    const QByteArray saved = qgetenv(kPdfDirVariable);
    qunsetenv(kPdfDirVariable);
    EXPECT_EQ(pdfOutputDirectory(QString()), QString());
    EXPECT_EQ(pdfOutputDirectory(QStringLiteral(" /srv/pdf ")), QStringLiteral("/srv/pdf"));
    qputenv(kPdfDirVariable, "/tmp/from-env");
    EXPECT_EQ(pdfOutputDirectory(QStringLiteral("/srv/pdf")), QStringLiteral("/tmp/from-env"));
    // With the variable set, installPrinting builds a PdfPrinting on the variable's directory, not
    // the configured one. printing() then returns that same object.
    Printing& installed = installPrinting(QStringLiteral("/srv/pdf"));
    auto* pdf = dynamic_cast<PdfPrinting*>(&installed);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->directory(), QStringLiteral("/tmp/from-env"));
    EXPECT_EQ(&printing(), &installed);
    qunsetenv(kPdfDirVariable);
    // An empty directory from both sources selects the Qt printer. setPrinting(nullptr) then
    // clears the installed printer, and the saved variable is put back only if it was non-empty.
    EXPECT_NE(dynamic_cast<QtPrinting*>(&installPrinting(QString())), nullptr);
    setPrinting(nullptr);
    if (!saved.isEmpty()) qputenv(kPdfDirVariable, saved);
}
