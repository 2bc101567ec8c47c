// The charging screen 20305 worked by replay scripts against the in-process server over
// db/schema.sql and tests/charging/charging.sql (see tests/support/screen_replay.h). Each
// tests/charging/replay/20305-<what>.replay runs on a fresh database (with 20305-<what>.sql
// beside it, when there is one) and must print the transcript in 20305-<what>.transcript.
// Its "#?" selects run after the whole script, so a script shows what the screen wrote.
#include "charging/tfrmtollexcept.h"

#include "atmi/atmi.h"
#include "gateway/context.h"
#include "screen_replay.h"
#include "server.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/charging/replay");

const QStringList kLogin = {"StaffId=010001",         "StaffName=王晓梅",      "siteid=01000011", "SiteName=中心营业厅",
                            "cityid=01",              "gs_PBranch_Cur=01000001", "gs_PSite_Cur=01000011",
                            "gs_PSiteName_Cur=中心营业厅", "BureauId=0101"};

// An invoice prints the server's date: the transcript keeps its place, not the day.
QString withoutDate(QString line) {
    static const QRegularExpression date(QStringLiteral("^(TEXT (935|1030|1100) 108 )\"[0-9]+\""));
    return line.replace(date, QStringLiteral("\\1\"<date>\""));
}

testsupport::ScreenReplaySetup chargingSetup() {
    testsupport::ScreenReplaySetup setup;
    setup.replayDir = kReplayDir;
    setup.fixtures = {testsupport::sourcePath("tests/charging/charging.sql")};
    setup.login = kLogin;
    setup.create = [](const QString& code) -> QWidget* {
        if (code != "20305") return nullptr;
        auto* screen = new TFrmTollExcept;
        screen->setObjectName("TFrmTollExcept");
        return screen;
    };
    setup.size = {1200, 800};
    setup.readBacksAtEnd = true;
    setup.lineFilter = withoutDate;
    return setup;
}

// A fresh server over the fixture, the client pointed at it and the parameter table loaded.
class ScreenTest : public testsupport::ScreenFixture {
protected:
    ScreenTest() : ScreenFixture(chargingSetup()) {}
};

using ReplayScript = testsupport::ReplayScripts<ScreenTest>;

TEST_P(ReplayScript, PrintsItsTranscript) { runReplay(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Charging, ReplayScript,
                         ::testing::ValuesIn(testsupport::replayScripts(kReplayDir, "20305-*.replay")),
                         testsupport::replayTestName);

// What a transcript does not show: which controls the screen enables.
TEST_F(ScreenTest, BatchChargingNeedsMoreThanOneOrder) {
    QWidget* screen = openScreen("20305", kLogin);
    ui::driver::ScreenDriver driver(screen);
    auto* byAsk = screen->findChild<QRadioButton*>("RbByAskId");
    driver.check("chkaskid", true);
    driver.set("Edtaskid", "0126000001");
    driver.click("BitBtnquery");
    EXPECT_EQ(screen->findChild<QTreeWidget*>("ListVwoper")->topLevelItemCount(), 2);
    EXPECT_TRUE(byAsk->isEnabled());
    driver.set("Edtaskid", "0126000003");
    driver.check("chkaskid", false);
    driver.check("chkorderid", true);
    driver.set("Edtorderid", "012600000002");
    driver.click("BitBtnquery");
    EXPECT_EQ(screen->findChild<QTreeWidget*>("ListVwoper")->topLevelItemCount(), 1);
    EXPECT_FALSE(byAsk->isEnabled());
    // A charged order: the exception handling may be ticked, the discount picker is not involved.
    driver.set("Edtorderid", "012600000008");
    driver.click("BitBtnquery");
    EXPECT_TRUE(screen->findChild<QCheckBox*>("chkexcept")->isEnabled());
    screen->close();
}


// ---- committing, where the transcript cannot reach: a printer that fails, a server that
// stops between the call and the commit, another counter that charged the order first.

class CommitTest : public ScreenTest {
protected:
    void SetUp() override { start({testsupport::sourcePath("tests/charging/replay/20305-commit.sql")}); }

    // The screen with order 20 (all rows at the counter) selected.
    QWidget* openOrder(ui::driver::ScreenDriver*& driver, const char* order = "012600000020") {
        QWidget* screen = openScreen("20305", kLogin);
        driver = new ui::driver::ScreenDriver(screen);
        driver->check("chkorderid", true);
        driver->set("Edtorderid", order);
        driver->click("BitBtnquery");
        return screen;
    }
    std::string status(const char* order) {
        return server->scalar(std::string("select pay_status from tbm_oper_his where state = '1' and ework_id = '") + order + "'");
    }
    std::string records(const char* order) {
        return server->scalar(std::string("select count(*) from tbm_pay_record where ework_id = '") + order + "'");
    }
};

TEST_F(CommitTest, APrintingFailureKeepsTheChargeAndRecordsNotPrinted) {
    QStringList lines;
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    services.printing().setFailOnBegin(true);
    ui::driver::ScreenDriver* driver = nullptr;
    QWidget* screen = openOrder(driver);
    services.queueAnswer("OK");
    services.queueAnswer("OK");
    driver->click("BitBtnok");
    services.uninstall();
    delete driver;
    if (!screen->isHidden()) screen->close();
    EXPECT_EQ(status("012600000020"), "1");
    EXPECT_EQ(records("012600000020"), "1");
    EXPECT_EQ(server->scalar("select print_flag || ' ' || bill_type from tbm_bill_print where ework_id = '012600000020'"), "0 1");
    EXPECT_TRUE(lines.join('\n').contains("发票打印失败")) << lines.join('\n').toStdString();
}

TEST_F(CommitTest, AServerStoppedBeforeTheCommitLeavesTheOrderUnpaid) {
    QStringList lines;
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    ui::driver::ScreenDriver* driver = nullptr;
    QWidget* screen = openOrder(driver);
    const std::string path = server->dbPath();
    TFrmTollExcept::setBeforeCommitHook([&] { server->stop(); });
    driver->click("BitBtnok");
    TFrmTollExcept::setBeforeCommitHook(nullptr);
    services.uninstall();
    delete driver;
    screen->close();
    atmi::tpterm();
    EXPECT_TRUE(lines.join('\n').contains("MSG error \"错误提示\" \"保存数据失败\"")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("处理收费成功"));
    // Restarted over the same database: the order is as it was, and the counter charges it.
    server::ServerOptions options;
    options.store.path = path;
    options.store.schemaFile = testsupport::sourcePath("db/schema.sql");  // as the server is always started
    server::Server restarted(options);
    std::string error;
    ASSERT_TRUE(restarted.start(error)) << error;
    TGloble::addresses().PUBAddr = TGloble::addresses().TBMAddr = QString::fromStdString(restarted.address());
    lines.clear();
    services.install();
    screen = openOrder(driver);
    auto* orders = screen->findChild<QTreeWidget*>("ListVwoper");
    ASSERT_EQ(orders->topLevelItemCount(), 1);
    EXPECT_EQ(orders->topLevelItem(0)->text(TFrmTollExcept::ocPayStatus + 1), "0");
    services.queueAnswer("OK");
    services.queueAnswer("Cancel");
    driver->click("BitBtnok");
    services.uninstall();
    delete driver;
    EXPECT_TRUE(lines.join('\n').contains("处理收费成功")) << lines.join('\n').toStdString();
    atmi::tpterm();
    restarted.stop();
    // Read straight from the database both servers used.
    EXPECT_EQ(status("012600000020"), "1");
    EXPECT_EQ(records("012600000020"), "1");
}

TEST_F(CommitTest, AnOrderChargedAtAnotherCounterMeanwhileIsRefused) {
    QStringList lines;
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    ui::driver::ScreenDriver* driver = nullptr;
    QWidget* screen = openOrder(driver);
    // The other counter: the same order, committed first.
    QWidget* other = openScreen("20305", kLogin);
    {
        ui::driver::ScreenDriver second(other);
        second.check("chkorderid", true);
        second.set("Edtorderid", "012600000020");
        second.click("BitBtnquery");
        services.queueAnswer("OK");
        services.queueAnswer("Cancel");
        second.click("BitBtnok");
    }
    lines.clear();
    driver->click("BitBtnok");
    services.uninstall();
    delete driver;
    screen->close();
    EXPECT_EQ(lines.join('\n').toStdString(),
              "MSG error \"错误提示\" \"定单012600000020的缴款状态已是\\\"已收费\\\"，不能再处理收费！请重新查询该定单。\" -> OK (default)");
    EXPECT_EQ(records("012600000020"), "1");
    EXPECT_EQ(server->scalar("select count(*) from tbm_pay_info where ework_id = '012600000020'"), "3");
}
}  // namespace
