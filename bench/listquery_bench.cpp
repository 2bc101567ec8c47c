// The list queries.
//
// listquery/fee-detail: the fee detail query (2040123) over city 07 of 5,000 orders with 20 fee
// items each, paid on 2026-12-12 (100,000 fee rows): the screen's run -- its select through
// the gateway, the 100,000 result rows laid out as 5,000 list rows of 20 item columns with
// the 合计 column and row, the list shown and painted; against baseline:listquery/fee-detail,
// the same select walked through the gateway (every value of every row read), in the same
// run.
//
// sort/100000rows-numbers: a click on a heading of a list of 100,000 rows holding numbers (the
// clicks go to two columns of unrelated random numbers in turn, so every sort starts from an
// order unrelated to its own); against baseline:sort/100000rows-numbers, std::sort of the same
// 100,000 numbers. sort/100000rows-names: the same with Chinese names, against std::sort of
// the names with the same Chinese collation.
#include "reports/listmodel.h"
#include "reports/tfrmtollquerynew.h"

#include "atmi/atmi.h"
#include "controls/tsortlv.h"
#include "entry/login.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "log.h"
#include "ratio_main.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/driver.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QTreeView>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

// kOrders orders of kItems fee items each give the 5,000 × 20 = 100,000 fee rows the baseline
// expects. They also set the list shape checked in FeeDetail: kOrders + 1 rows and 9 + kItems + 1
// columns.
constexpr int kOrders = 5000;
constexpr int kItems = 20;

// The fixture inserts only, so its tables must come from demo.sql. It holds two sites, one staff,
// kItems item types numbered 7000 + i, kOrders orders numbered 0..kOrders - 1 (the recursion stops
// at kOrders - 1), and one pay row for each order and item through the cross join with 1..kItems.
// The sub cash adds the order number mod 7, so amounts differ between orders: for order …09, item
// 3, must_cash is 4.5 and pay_sub_cash is 4.5 + 2 = 6.5.
std::string citySql() {
    return "insert into tsm_site_organ (site_id, site_name, bureau_id, site_type_id, up_site_id, busi_pu_id, object_id, "
           "city_id, state) values ('07000001', '七区分公司', '0701', '1', null, null, '07000001', '07', '1'), "
           "('07000011', '七区营业厅', '0701', '2', '07000001', '001', '07000001', '07', '1');\n"
           "insert into tsm_staff (staff_id, staff_name, site_id, bureau_id, statu) values "
           "('070001', '七区员工', '07000011', '0701', '1');\n"
           "insert into tpm_acct_item_type (acct_item_type_id, acct_item_type_name, print_flag, payment_flag, attrib)\n"
           "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kItems) + ")\n"
           "select 7000 + i, '测试科目' || printf('%02d', i), '1', '01', '0000000000' from n;\n"
           "insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, action_type_id, product_id, "
           "user_name, addr, sel_num, pay_status, install_flag, complete_flag, accept_date, state)\n"
           "with recursive n(i) as (select 0 union all select i + 1 from n where i < " + std::to_string(kOrders) + " - 1)\n"
           "select '07' || printf('%010d', i), '07A' || printf('%09d', i), '07', '07000001', '07000011', '070001', "
           "1 + (i % 5), case i % 3 when 0 then 1 when 1 then 3 else 29 end, '用户' || printf('%05d', i), '测试路' || i || '号', "
           "'8' || printf('%07d', i), '1', '1', '0', '2026-12-12 08:00:00', '1' from n;\n"
           "insert into tbm_pay_info (ework_id, city_id, sel_num, pay_record, pay_sub_id, must_cash, favour_cash, "
           "pay_sub_cash, initial_type_id, print_flag, state, payee_id, pay_site_id, pay_date)\n"
           "select o.ework_id, '07', o.sel_num, 1, 7000 + k.i, k.i * 1.5, 0, k.i * 1.5 + (cast(substr(o.ework_id, 3) as "
           "integer) % 7), '01', '1', '1', '070001', '07000011', '2026-12-12 10:00:00' from tbm_oper_his o, "
           "(with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kItems) +
           ") select i from n) k where o.city_id = '07';\n";
}

// The server is built on the first call only and then shared by every repetition and both modes,
// so the 100,000 rows load once per process.
testsupport::TestServer& city() {
    static std::unique_ptr<testsupport::TestServer> s;
    if (!s) {
        server::setLogLevel(server::LogLevel::Warn);
        const std::string dir = testsupport::makeTempDir();
        const std::string path = dir + "/city.sql";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the server reads it.
        std::ofstream(path) << citySql();
        testsupport::TestServer::Options o;
        // demo.sql comes first because the city file only inserts into tables that demo.sql must
        // already hold.
        o.fixtures = {testsupport::sourcePath("db/demo.sql"), path};
        s = std::make_unique<testsupport::TestServer>(std::move(o));
        QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir()));
        // walk() reads PUBAddr, so it must be set before any select is sent.
        TGloble::addresses().PUBAddr = QString::fromStdString(s->address());
        const QStringList login = {"StaffId=070001", "StaffName=七区员工", "cityid=07", "gs_PBranch_Cur=07000001",
                                   "gs_PSite_Cur=07000011", "gs_PSiteName_Cur=七区营业厅", "loginlevel=1"};
        // The staff, city and site match the fixture's rows, so the screen's queries run as that
        // staff in city 07.
        entry::LoadLoginContext(&login);
    }
    return *s;
}

// walk() opens sql on a gateway object of its own, with auto-connect off and the address given
// explicitly. It reads every field of every row, which costs the transfer and field access but no
// layout. It returns the rows seen, and 0 when the query is not active or is empty. Close and
// Disconnect run on every call.
int walk(const QString& sql) {
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    int rows = 0;
    if (q.Active() && q.RecordCount() > 0) {
        const int columns = q.FieldCount();
        q.First();
        while (!q.Eof()) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.FieldByIndex(c));
            ++rows;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

// All setup happens before the timed loop: the city, the screen shown at a fixed size, and both
// date bounds set to the day every fixture payment carries. Only the query button's run, or the
// walk, is timed.
void FeeDetail(benchmark::State& state, bool baseline) {
    city();
    auto screen = std::make_unique<TFrmTollQueryNew>();
    screen->resize(1280, 900);
    screen->show();
    QApplication::processEvents();
    ui::driver::ScreenDriver d(screen.get());
    d.set("DPTDBj", "2026-12-12");
    d.set("DPTDEj", "2026-12-12");
    // The select is read after the dates are set, so the baseline runs with the same bounds the
    // click uses.
    const QString sql = screen->query();
    QTreeView* list = screen->listView();
    for (auto _ : state) {
        if (baseline) {
            if (const int rows = walk(sql); rows != kOrders * kItems)
                state.SkipWithError(("the select found " + std::to_string(rows) + " rows").c_str());
        } else {
            d.click("BitBtnquery");
            QApplication::processEvents();
            // repaint() paints at once rather than scheduling a paint, so the paint cost falls
            // inside the timed iteration.
            list->viewport()->repaint();
            // The expected shape is 5,000 order rows plus the total row, which is 5,001 rows. The
            // columns are 9 + 20 + 1 = 30.
            if (list->model()->rowCount() != kOrders + 1 || list->model()->columnCount() != 9 + kItems + 1)
                state.SkipWithError("the list holds another shape");
        }
    }
    // Both modes report the same row count, so their outputs line up side by side.
    state.counters["rows"] = double(kOrders * kItems);
}

// A list of n rows as the list queries hold theirs: caption, two columns of random numbers, a
// column of Chinese names.
struct SortList {
    // owner is the Qt parent of the list and is shown, so the list is laid out and painted like
    // one on a screen.
    QWidget owner;
    QTreeView* list = nullptr;
    std::unique_ptr<controls::TSortLV> sorter;
    // Only column 1's numbers and column 3's names are kept, as the inputs of the two baselines.
    std::vector<qlonglong> numbers;
    QStringList names;

    // The fixed seed 42 gives every run and both modes the same rows.
    explicit SortList(int n) {
        list = new QTreeView(&owner);
        list->setObjectName("ListView1");
        list->setUniformRowHeights(true);  // as the list queries' lists
        auto* model = new reports::ListModel(list);
        model->setHeaders({"序号", "甲", "乙", "用户名"});
        std::mt19937 random(42);
        static const QStringList family = {"张", "李", "王", "赵", "钱", "孙", "周", "吴", "郑", "冯", "陈", "褚", "卫", "蒋", "沈", "韩"};
        static const QStringList given = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "明", "华", "强", "丽"};
        std::vector<QStringList> rows;
        for (int i = 0; i < n; ++i) {
            // The values fall in 0..99,999,999. a and b are drawn independently, so sorting one
            // column leaves the other in an unrelated order.
            const qlonglong a = random() % 100000000, b = random() % 100000000;
            // There are 16 × 14 × 14 = 3,136 possible names over 100,000 rows, so the sort meets
            // many equal keys.
            const QString name = family[int(random() % family.size())] + given[int(random() % given.size())] +
                                 given[int(random() % given.size())];
            numbers.push_back(a);
            names << name;
            rows.push_back(QStringList{QString::number(i + 1), QString::number(a), QString::number(b), name});
        }
        model->setRows(std::move(rows), 0);
        list->setModel(model);
        owner.resize(800, 600);
        owner.show();
        sorter = std::make_unique<controls::TSortLV>(&owner);
    }
};

void SortNumbers(benchmark::State& state, bool baseline) {
    constexpr int n = 100000;
    SortList l(n);
    int column = 1;
    for (auto _ : state) {
        if (baseline) {
            // The copy is made inside the loop so the sort never gets already sorted input. The
            // copy's cost is part of the baseline time.
            std::vector<qlonglong> keys = l.numbers;
            std::sort(keys.begin(), keys.end());
            benchmark::DoNotOptimize(keys.data());
        } else {
            l.sorter->ColumnClick(l.list, column);
            // 3 - column toggles between columns 1 and 2.
            column = 3 - column;
        }
    }
}

void SortNames(benchmark::State& state, bool baseline) {
    constexpr int n = 100000;
    SortList l(n);
    // The collator is set up once, outside the timed loop, with the same Chinese locale and case
    // handling the baseline compares by.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int column = 3;
    for (auto _ : state) {
        if (baseline) {
            QStringList keys = l.names;
            // Comparing with < 0 gives std::sort the strict ordering it requires.
            std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
            benchmark::DoNotOptimize(keys.data());
        } else {
            l.sorter->ColumnClick(l.list, column);  // a number column and the names in turn
            // Clicks alternate between columns 3 and 1, so each names sort starts from a number
            // order unrelated to the names.
            column = column == 3 ? 1 : 3;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is chosen, so a caller can pick a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScriptedDialogs dialogs;  // no message is expected
    ui::setDialogs(&dialogs);
    // Each benchmark is registered as a pair whose names differ only by the "baseline:" prefix,
    // which is how the ratio reporter matches them.
    for (bool baseline : {true, false}) {
        const std::string prefix = baseline ? "baseline:" : "";
        benchmark::RegisterBenchmark((prefix + "listquery/fee-detail").c_str(),
                                     [baseline](benchmark::State& s) { FeeDetail(s, baseline); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((prefix + "sort/100000rows-numbers").c_str(),
                                     [baseline](benchmark::State& s) { SortNumbers(s, baseline); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((prefix + "sort/100000rows-names").c_str(),
                                     [baseline](benchmark::State& s) { SortNames(s, baseline); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    const int rc = benchratio::run(argc, argv);
    // This runs after every benchmark has finished, so no gateway call follows it.
    atmi::tpterm();
    return rc;
}
