// Selecting an order with 50 fee items on the charging screen 20305 itself: the screen lists
// the two orders of application 0199990050 and each iteration selects the other one, which
// reads the order, builds its fee items through MBM_04_0028, applies the supplementary-item
// rules, re-evaluates its discounts and shows the totals. Against one raw MBM_04_0028 call on
// an open connection to the same server.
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

#include <memory>

namespace {

// One server per process, loaded with the demo data and the fifty-item order fixture.
testsupport::TestServer& server() {
    static testsupport::TestServer s([] {
        server::setLogLevel(server::LogLevel::Warn);
        testsupport::TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql"), testsupport::sourcePath("bench/charging_fifty_items.sql")};
        return o;
    }());
    return s;
}

// Login context loaded before the screen is built; the same staff, site and city as the commit
// bench.
const QStringList kLogin = {"StaffId=010001",           "StaffName=王晓梅",     "siteid=01000011",
                            "SiteName=中心营业厅",      "cityid=01",            "gs_PBranch_Cur=01000001",
                            "gs_PSite_Cur=01000011",    "gs_PSiteName_Cur=中心营业厅", "BureauId=0101"};

// Drives screen 20305 itself: the search runs once before timing, and each iteration only selects
// an order.
void SelectOnScreen(benchmark::State& state) {
    entrytest::ConnectModuleTo(server());
    entry::LoadLoginContext(&kLogin);

    ui::driver::ReplayServices services([](const QString&) {});
    services.install();
    {
        auto screen = std::make_unique<TFrmTollExcept>();
        screen->resize(1200, 800);
        screen->show();
        ui::driver::ScreenDriver driver(screen.get());
        // Searching by application 0199990050 lists its two orders.
        driver.check("chkaskid", true);
        driver.set("Edtaskid", "0199990050");
        driver.click("BitBtnquery");
        auto* orders = screen->findChild<QTreeWidget*>("ListVwoper");
        auto* fees = screen->findChild<QTreeWidget*>("ListView1");
        // If a widget is missing or the list does not hold exactly two orders, the benchmark is
        // skipped without running its loop.
        if (!orders || orders->topLevelItemCount() != 2 || !fees) {
            state.SkipWithError("the screen did not list the two orders");
        } else {
            int row = 0;
            for (auto _ : state) {
                // Toggles 1, 0, 1, ... so every iteration selects the order the previous one did
                // not.
                row = 1 - row;
                driver.choose("ListVwoper", QString::number(row));
                // Fewer than 50 rows in the fee list means the selection did not build the order's
                // items.
                if (fees->topLevelItemCount() < 50) {
                    state.SkipWithError("the selected order does not show its 50 fee items");
                    break;
                }
            }
        }
    }
    // Uninstalled after the block has destroyed the screen, then the client connection is dropped.
    services.uninstall();
    atmi::tpterm();
}

// Field 9 carries order 019999000050, and the reply must hold 50 occurrences of FIELD10, one per
// fee item.
void RawFeeCall(benchmark::State& state) {
    atmi::Client c;
    if (c.open(server().address()) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    fml::Buffer request(4096);
    const char* values[] = {"201", "201", "", "", "", "", "", "0", "019999000050"};
    for (int n = 1; n <= 9; ++n) request.add(fml::FIELD(n), values[n - 1]);
    for (auto _ : state) {
        fml::Buffer reply(8192);
        if (c.call("MBM_04_0028", request, reply, 0) != 0 || reply.occurrences(fml::FIELD(10)) != 50) {
            state.SkipWithError("MBM_04_0028 failed");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen platform unless one is set, since the screen needs widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("baseline:charging/select-order-50-items-on-screen", RawFeeCall)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("charging/select-order-50-items-on-screen", SelectOnScreen)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return benchratio::run(argc, argv);
}
