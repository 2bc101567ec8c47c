// Committing charges.
//
// charging/commit-demo-order-on-screen: one complete charge of demo order 012612000001 through
// the charging screen's commit path ("收费处理": the checks, MBM_04_0029 in a transaction, the
// invoice printed to the recorder and MBM_04_0035), against one raw MBM_04_0028 round trip on an
// open connection. Between iterations (not timed) the order is made unpaid again and searched.
//
// charging/commit-<n>-orders-8-counters: 8 counters (threads, one connection each) charge n
// different orders with the request the screen sends, each in its own transaction; the
// baseline is 1 counter charging the same n orders. Both report orders per second.
#include "charging/chargerules.h"
#include "charging/tfrmtollexcept.h"

#include "atmi/atmi.h"
#include "entry/login.h"
#include "entry_support.h"
#include "fml/fields.h"
#include "log.h"
#include "ratio_main.h"
#include "test_server.h"
#include "ui/driver/driver.h"
#include "ui/driver/replay.h"

#include <QApplication>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The number of bench orders that makeOrders copies and that every Counters pass charges; it also
// goes into the benchmark name and into the items figure.
constexpr int kOrders = 200;

// One server for the whole process, built on first use from the demo fixture alone; its database
// state carries over from one benchmark to the next.
testsupport::TestServer& server() {
    static testsupport::TestServer s([] {
        server::setLogLevel(server::LogLevel::Warn);
        testsupport::TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql")};
        return o;
    }());
    return s;
}

// kOrders copies of demo order 1 (0198000000nn), unpaid.
void makeOrders() {
    // The copies are inserted once per process, so the 1-counter baseline and the 8-counter run
    // charge the same 200 orders rather than inserting a second set.
    static bool made = false;
    if (made) return;
    made = true;
    // Copies demo order 012612000001's state '1' row once per i, with pay_status forced to '0':
    // for i = 7 the order is 019800000007 and the application 0198000007, the same numbers
    // chargeRequest formats.
    server().query(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kOrders) +
        ") insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, "
        "product_id, pay_status, pay_method, initial_type_id, install_flag, user_name, sel_num, state) select "
        "printf('0198%08d', i), printf('01980%05d', i), city_id, object_id, site_id, staff_id, user_id, action_type_id, "
        "product_id, '0', pay_method, initial_type_id, install_flag, user_name, sel_num, '1' from n, tbm_oper_his "
        "where ework_id = '012612000001' and state = '1'");
}

// Undoes the last pass's charges (pay records, pay info, paid status) on every 0198 order, so each
// timed pass charges all 200 orders from the same unpaid start.
void resetOrders() {
    server().query("delete from tbm_pay_record where ework_id like '0198%'");
    server().query("delete from tbm_pay_info where ework_id like '0198%'");
    server().query("update tbm_oper_his set pay_status = '0' where ework_id like '0198%'");
}

// The login context as key=value strings; its staff, site, city and bureau are the ones
// chargeRequest sends.
const QStringList kLogin = {"StaffId=010001",           "StaffName=王晓梅",     "siteid=01000011",
                            "SiteName=中心营业厅",      "cityid=01",            "gs_PBranch_Cur=01000001",
                            "gs_PSite_Cur=01000011",    "gs_PSiteName_Cur=中心营业厅", "BureauId=0101"};

// Runs the screen's real commit path: the module is pointed at the bench server and logged in
// before the screen is built.
void ChargeOnScreen(benchmark::State& state) {
    entrytest::ConnectModuleTo(server());
    entry::LoadLoginContext(&kLogin);

    // Replay services answer the screen's dialogs from a queue and capture its print jobs instead
    // of printing.
    ui::driver::ReplayServices services([](const QString&) {});
    services.install();
    {
        // The application's two orders: charging the first leaves the second unsettled, so the
        // screen stays open.
        auto screen = std::make_unique<TFrmTollExcept>();
        screen->resize(1200, 800);
        screen->show();
        // Searching by application number 0126120001 lists both orders of that application.
        ui::driver::ScreenDriver driver(screen.get());
        driver.check("chkaskid", true);
        driver.set("Edtaskid", "0126120001");
        auto* orders = screen->findChild<QTreeWidget*>("ListVwoper");
        for (auto _ : state) {
            // Untimed: order 012612000001 loses its pay record and printed bill and becomes
            // unpaid, the search runs again, and earlier print jobs are cleared so the check below
            // counts only this charge.
            state.PauseTiming();
            server().query("delete from tbm_pay_record where ework_id = '012612000001'");
            server().query("delete from tbm_bill_print where ework_id = '012612000001'");
            server().query("update tbm_oper_his set pay_status = '0' where ework_id = '012612000001'");
            driver.click("BitBtnquery");
            services.printing().clear();
            state.ResumeTiming();
            // The two queued answers are taken in order by the two dialogs the commit raises.
            services.queueAnswer("OK");  // 处理收费成功
            services.queueAnswer("OK");  // 是否打印发票?
            driver.click("BitBtnok");
            // A good charge leaves both orders listed, column 16 of the first row reading "1", and
            // exactly one print job.
            if (orders->topLevelItemCount() != 2 || orders->topLevelItem(0)->text(16) != QLatin1String("1") ||
                services.printing().jobs().size() != 1) {
                state.SkipWithError("the order was not charged and printed");
                break;
            }
        }
    }
    // Uninstalled only after the block has destroyed the screen; tpterm then drops the connection
    // the screen's reads used.
    services.uninstall();
    atmi::tpterm();
}

// The connection is opened and the request built once; each iteration times only the call, with a
// fresh reply buffer.
void RawRoundTrip(benchmark::State& state) {
    atmi::Client c;
    if (c.open(server().address()) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    fml::Buffer request(4096);
    const char* values[] = {"1", "1", "", "", "", "", "", "0", "012612000001"};
    for (int n = 1; n <= 9; ++n) request.add(fml::FIELD(n), values[n - 1]);
    for (auto _ : state) {
        fml::Buffer reply(8192);
        if (c.call("MBM_04_0028", request, reply, 0) != 0) {
            state.SkipWithError("MBM_04_0028 failed");
            break;
        }
    }
}

// The request the screen sends for bench order i (the three counter items of demo order 1).
fml::Buffer chargeRequest(int i) {
    using namespace charging;
    // The three counter items 1002, 1003 and 1004 at 200 + 20 + 30 = 250, the amount set as both
    // toCharge and factCharge.
    QList<FeeRow> rows;
    for (const auto& [code, amount] : {std::pair{"1002", "200"}, std::pair{"1003", "20"}, std::pair{"1004", "30"}})
        rows << ServiceRow(code, code, amount, "1", "01", [](const QString&) { return QString(); });
    CommitInput in;
    // Matches makeOrders: i = 12 gives order 019800000012 and application 0198000012.
    in.order = QString::asprintf("0198%08d", i);
    in.askId = QString::asprintf("01980%05d", i);
    in.staffId = "010001";
    in.site = "01000011";
    in.cityId = "01";
    in.bureauId = "0101";
    in.toCharge = in.factCharge = "250";
    in.payWay = "01";
    // The status comes from Collect mode and the rows' pay ways, and the same status is passed to
    // CommitLines so the lines agree with it.
    in.sentStatus = NewPayStatus(CommitMode::Collect, WaysOf(rows));
    in.initialType = "01";
    in.lines = CommitLines(rows, in.sentStatus);
    fml::Buffer request(16384);
    // CommitFields yields field number and value pairs, each added as one FML field.
    for (const auto& [n, v] : CommitFields(in)) request.add(fml::FIELD(n), v.toStdString());
    return request;
}

// Charges all kOrders orders once per iteration, split across the given number of counters.
void Counters(benchmark::State& state, int counters) {
    makeOrders();
    for (auto _ : state) {
        state.PauseTiming();
        resetOrders();
        // Each counter gets its own client, and the connections are opened while timing is paused.
        std::vector<std::unique_ptr<atmi::Client>> clients;
        for (int k = 0; k < counters; ++k) {
            clients.push_back(std::make_unique<atmi::Client>());
            if (clients.back()->open(server().address()) != 0) {
                state.SkipWithError("cannot connect");
                return;
            }
        }
        // Atomic because every counter thread counts its failures into it.
        std::atomic<int> failed{0};
        state.ResumeTiming();
        std::vector<std::thread> threads;
        for (int k = 0; k < counters; ++k) {
            threads.emplace_back([&, k] {
                atmi::Client& c = *clients[k];
                // Counter k takes orders k+1, k+1+counters, and so on: with 8 counters, counter 0
                // charges 1, 9, ..., 193 (25 orders), so the 200 are split 25 each and none is
                // charged twice; with 1 counter it charges 1 to 200.
                for (int i = 1 + k; i <= kOrders; i += counters) {
                    const fml::Buffer request = chargeRequest(i);
                    fml::Buffer reply(1024);
                    // Each charge runs in its own transaction; when begin or the call fails the
                    // later steps are not reached, and any failure aborts the transaction and is
                    // counted.
                    if (c.begin(30) != 0 || c.call("MBM_04_0029", request, reply, 0) != 0 || c.commit() != 0) {
                        c.abort();
                        ++failed;
                    }
                }
            });
        }
        // All threads are joined inside the timed part, so the figure covers the slowest counter.
        for (auto& t : threads) t.join();
        if (failed > 0) {
            state.SkipWithError("a charge failed");
            break;
        }
    }
    // Items are iterations times 200, so the result reads as orders per second.
    state.SetItemsProcessed(state.iterations() * kOrders);
}

}  // namespace

int main(int argc, char** argv) {
    // The screen benchmark builds widgets, so the offscreen platform is used unless another one is
    // set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The raw round trip is registered under the same name with a "baseline:" prefix, as the
    // figure the screen commit is set against.
    benchmark::RegisterBenchmark("baseline:charging/commit-demo-order-on-screen", RawRoundTrip)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("charging/commit-demo-order-on-screen", ChargeOnScreen)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    // The name carries kOrders, so it reads charging/commit-200-orders-8-counters.
    const std::string name = "charging/commit-" + std::to_string(kOrders) + "-orders-8-counters";
    benchmark::RegisterBenchmark(("baseline:" + name).c_str(), [](benchmark::State& s) { Counters(s, 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(name.c_str(), [](benchmark::State& s) { Counters(s, 8); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return benchratio::run(argc, argv);
}
