// Fills a report workbook of N rows × 16 columns (order numbers, Chinese names and addresses,
// amounts) and writes it as Excel 97, against filling it and writing the same cells as
// tab-separated text (the baseline), in the same run. Two sizes show how the time grows with
// the rows; the summary at the end prints the ratios and the growth.
#include "ratio_main.h"
#include "ui/workbook.h"
#include "ui/workbookfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Columns filled per row. It is also the right edge of the bordered block and the cells-per-row
// factor in cells/s.
constexpr int kColumns = 16;

// Fills rows 1..rows with numbers and texts that vary by row. For example, column 2 of row 7 is
// "E2024" plus 7 zero-padded to 8 digits, giving "E202400000007". Column 13 is empty on two rows
// of every three. One border call then covers the whole block.
void fill(ui::Workbook& b, int rows) {
    static const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                    QStringLiteral("赵六")};
    b.setLastCol(kColumns);
    for (int r = 1; r <= rows; ++r) {
        b.setNumber(r, 1, r);
        b.setText(r, 2, QStringLiteral("E2024%1").arg(r, 8, 10, QLatin1Char('0')));
        b.setText(r, 3, QStringLiteral("新装"));
        b.setText(r, 4, QStringLiteral("固定电话"));
        b.setText(r, 5, QStringLiteral("宽带"));
        b.setText(r, 6, names[r % 4] + QString::number(r % 997));
        b.setText(r, 7, QStringLiteral("南昌市东湖区八一大道%1号").arg(r % 3001));
        b.setText(r, 8, QStringLiteral("0791%1").arg(8000000 + r));
        b.setText(r, 9, QStringLiteral("0791%1").arg(6000000 + r));
        b.setText(r, 10, names[(r + 1) % 4]);
        // The two arg calls fill %1 with r%24 and then %2 with r%60, each zero-padded to two
        // digits; row 75 gives "03:15".
        b.setText(r, 11, QStringLiteral("2024-01-31 %1:%2:00").arg(r % 24, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0')));
        // Column 12 for row 1001 is (1001 % 1000) × 1.5 + 0.25 = 1.75.
        b.setNumber(r, 12, (r % 1000) * 1.5 + 0.25);
        b.setText(r, 13, r % 3 ? QString() : QStringLiteral("加急"));
        b.setText(r, 14, QStringLiteral("已缴费"));
        b.setText(r, 15, QStringLiteral("HT%1").arg(r));
        b.setText(r, 16, names[(r + 2) % 4] + QStringLiteral("公司"));
        b.setRowHeight(r, 350);
    }
    const ui::BorderLine thin{ui::LineStyle::Thin, 0};
    b.setBorder({1, 1, rows, kColumns}, ui::Borders{thin, thin, thin, thin, thin});
}

// Each iteration builds a fresh workbook, fills it and saves it to the same path inside a
// temporary directory. The label reads the file left by the last iteration, as whole KiB rounded
// down, before the directory is removed at scope end.
void run(benchmark::State& state, ui::FileType type, const char* extension) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report") + QLatin1String(extension));
    const int rows = int(state.range(0));
    for (auto _ : state) {
        ui::Workbook book;
        fill(book, rows);
        ui::saveWorkbook(book, path, type);
    }
    // kIsIterationInvariantRate multiplies by the iteration count and divides by the elapsed time,
    // giving cells written per second.
    state.counters["cells/s"] = benchmark::Counter(double(rows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(QString::number(QFileInfo(path).size() / 1024).toStdString() + " KiB");
}

void FillAndWriteExcel97(benchmark::State& state) { run(state, ui::FileType::Excel97, ".xls"); }
void FillAndWriteTabbedText(benchmark::State& state) { run(state, ui::FileType::TabbedText, ".txt"); }

BENCHMARK(FillAndWriteExcel97)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
// The text run is registered under the name baseline:FillAndWriteExcel97, the name
// Summary::Finalize looks up for it.
BENCHMARK(FillAndWriteTabbedText)->Name("baseline:FillAndWriteExcel97")->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The ratios against the baseline, then how each grows from 25,000 to 50,000 rows.
class Summary : public benchratio::Reporter {
public:
    // Passes the runs on, then keeps the adjusted real time of each error-free iteration run under
    // its name, for example "FillAndWriteExcel97/25000". Aggregate runs are skipped, and a later
    // run with the same name overwrites an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        benchratio::Reporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // Prints the 50000-row time divided by the 25000-row time. A missing size reads as 0 from the
    // map, so that name prints nothing.
    void Finalize() override {
        benchratio::Reporter::Finalize();
        std::printf("growth from 25000 to 50000 rows (2.00x is linear):\n");
        for (const char* name : {"FillAndWriteExcel97", "baseline:FillAndWriteExcel97"}) {
            const double small = times_[std::string(name) + "/25000"], large = times_[std::string(name) + "/50000"];
            if (small > 0 && large > 0) std::printf("  %-60s %8.2fx\n", name, large / small);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Created before any benchmark and kept alive until main returns, so every workbook is built
    // and saved while a Qt application object exists.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
