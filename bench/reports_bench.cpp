// The report screens over a city of 1,000,000 orders (10,000 accepted a day from 2026-11-01,
// alternately at the halls 01000011 and 01000012, two paid fee rows each).
//
// reports/acceptstat-<n>: the acceptance daily report (2040201) of hall 01000011 over a window
// of n orders of the city (n/2 rows in the report): the screen's run -- its select through the
// gateway, the rows filled into the workbook with their borders and heights -- and the grid
// brought up to date and painted; against baseline:reports/acceptstat-<n>, the same select
// walked through the gateway (every value of every row read), in the same run.
//
// reports/revenue-<n>: the revenue cross-table (2040230, the halls of branch 01000001) over the
// same window, against its own select walked through the gateway.
//
// Both at n = 50,000 and 100,000 orders; the ratios show how the screen's own work grows.
#include "reports/tfrmacceptstat.h"
#include "reports/tfrmalltolltongji.h"

#include "atmi/atmi.h"
#include "entry/login.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "log.h"
#include "ratio_main.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/driver.h"

#include <QApplication>
#include <QDir>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr long kCity = 1000000;
constexpr long kPerDay = 10000;

std::string citySql() {
    const std::string n = std::to_string(kCity), perDay = std::to_string(kPerDay);
    return "insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, "
           "product_id, user_name, addr, sel_num, pay_status, pay_method, initial_type_id, install_flag, total_fee, "
           "accept_date, note, state)\n"
           "with recursive n(i) as (select 0 union all select i + 1 from n where i < " + n + " - 1)\n"
           "select '01' || printf('%010d', i), '01A' || printf('%09d', i / 2), '01', '01000001', "
           "case i % 2 when 0 then '01000011' else '01000012' end, case i % 4 when 0 then '010001' when 2 then '010002' "
           "else '010003' end, null, 1 + (i % 5), case i % 3 when 0 then 1 when 1 then 3 else 29 end, "
           "'用户' || printf('%07d', i), '测试路' || i || '号', '8' || printf('%07d', i), '1', '01', '01', '1', "
           "(i % 7) * 10 + 20.5, datetime('2026-11-01 08:00:00', '+' || (i / " + perDay + ") || ' days', '+' || "
           "((i % " + perDay + ") * 3) || ' seconds'), '测试', '1' from n;\n"
           "insert into tbm_pay_info (ework_id, city_id, pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash, "
           "initial_type_id, print_flag, state, payee_id, pay_site_id, pay_date)\n"
           "select ework_id, '01', 1, case k when 0 then 1002 when 1 then 1003 when 2 then 1004 when 3 then 1051 "
           "when 4 then 1059 when 5 then 1062 when 6 then 1163 else 1168 end, 10 + k * 5, 0, 10 + k * 5, '01', '1', '1', "
           "staff_id, site_id, accept_date from (select ework_id, staff_id, site_id, accept_date, "
           "(cast(substr(ework_id, 3) as integer) + j) % 8 k from tbm_oper_his, (select 0 j union all select 3) "
           "where ework_id like '01__________' and length(ework_id) = 12 and ask_id like '01A%');\n";
}

testsupport::TestServer& city() {
    static std::unique_ptr<testsupport::TestServer> s;
    if (!s) {
        server::setLogLevel(server::LogLevel::Warn);
        const std::string dir = testsupport::makeTempDir();
        const std::string path = dir + "/city.sql";
        std::ofstream(path) << citySql();
        testsupport::TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql"), path};
        s = std::make_unique<testsupport::TestServer>(std::move(o));
        QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir()));
        const QString address = QString::fromStdString(s->address());
        TGloble::addresses().PUBAddr = address;
        TGloble::addresses().TSMAddr = address;
        const QStringList login = {"StaffId=010001", "StaffName=王晓梅", "cityid=01", "BureauId=0101",
                                   "gs_PBranch_Cur=01000001", "gs_PSite_Cur=01000011", "gs_PSiteName_Cur=中心营业厅",
                                   "loginlevel=1"};
        entry::LoadLoginContext(&login);
    }
    return *s;
}

// The last day of a window of n orders from 2026-11-01.
QString lastDay(long n) { return QDate(2026, 11, 1).addDays(n / kPerDay - 1).toString("yyyy-MM-dd"); }

// Every value of every row of sql, read through one gateway object; the rows.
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

template <class Screen>
Screen* openScreen(long n) {
    city();
    auto* s = new Screen;
    s->resize(1280, 900);
    s->show();
    QApplication::processEvents();
    ui::driver::ScreenDriver d(s);
    d.set("dtbegdate", "2026-11-01");
    d.set("dtenddate", lastDay(n));
    return s;
}

void AcceptStat(benchmark::State& state, long n, bool baseline) {
    std::unique_ptr<Tfrmacceptstat> screen(openScreen<Tfrmacceptstat>(n));
    ui::driver::ScreenDriver d(screen.get());
    d.choose("cbsiteid", "中心营业厅");
    const QString sql = screen->buildQuery("01");
    // n/2 generated orders, and the demo city's orders of the window at the hall.
    const int expected = std::stoi(city().scalar(
        "select count(*) from tbm_oper_his where site_id='01000011' and state='1' and install_flag in ('1','8','0') "
        "and accept_date between '2026-11-01 00:00:00' and '" + lastDay(n).toStdString() + " 23:59:59'"));
    for (auto _ : state) {
        if (baseline) {
            if (const int rows = walk(sql); rows != expected)
                state.SkipWithError(("the select found " + std::to_string(rows) + " rows").c_str());
        } else {
            d.click("BitBtnsum");
            QApplication::processEvents();
            screen->currentView()->viewport()->repaint();
            if (screen->lastRowCount() != expected) state.SkipWithError("the report holds another number of rows");
        }
    }
    state.counters["rows"] = double(expected);
}

void Revenue(benchmark::State& state, long n, bool baseline) {
    std::unique_ptr<Tfrmalltolltongji> screen(openScreen<Tfrmalltolltongji>(n));
    ui::driver::ScreenDriver d(screen.get());
    const QString sql = screen->feeQuery();
    for (auto _ : state) {
        if (baseline) {
            if (walk(sql) < 2) state.SkipWithError("the select found too few rows");
        } else {
            d.click("BitBtnall");
            QApplication::processEvents();
            screen->currentView()->viewport()->repaint();
            if (screen->lastRowCount() < 2) state.SkipWithError("the report holds too few rows");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScriptedDialogs dialogs;  // no message is expected; a box would stop the run
    ui::setDialogs(&dialogs);
    for (long n : {50000L, 100000L}) {
        const std::string suffix = "-" + std::to_string(n);
        for (bool baseline : {true, false}) {
            const std::string prefix = baseline ? "baseline:" : "";
            benchmark::RegisterBenchmark((prefix + "reports/acceptstat" + suffix).c_str(),
                                         [n, baseline](benchmark::State& s) { AcceptStat(s, n, baseline); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark((prefix + "reports/revenue" + suffix).c_str(),
                                         [n, baseline](benchmark::State& s) { Revenue(s, n, baseline); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    const int rc = benchratio::run(argc, argv);
    atmi::tpterm();
    return rc;
}
