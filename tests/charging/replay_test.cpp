// The charging screen 20305 worked by replay scripts against the in-process server over
// db/schema.sql and tests/charging/charging.sql. Each tests/charging/replay/20305-<what>.replay
// runs on a fresh database and must print the transcript in 20305-<what>.transcript beside it.
// A script line "#? <select>" (a comment to the replay) reads the database after the replay;
// every row it returns is added to the transcript as "ROW <columns joined by |>", so a script
// shows what the screen wrote.
//
// ZORVIK_UPDATE_TRANSCRIPTS=1 writes the transcripts instead of comparing (review the diff).
#include "charging/tfrmtollexcept.h"

#include "atmi/atmi.h"
#include "entry_support.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "server.h"
#include "test_server.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSet>
#include <QRegularExpression>
#include <QTreeWidget>

#include <memory>

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "charging_replay_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/charging/replay");

const QStringList kLogin = {"StaffId=010001",         "StaffName=王晓梅",      "siteid=01000011", "SiteName=中心营业厅",
                            "cityid=01",              "gs_PBranch_Cur=01000001", "gs_PSite_Cur=01000011",
                            "gs_PSiteName_Cur=中心营业厅", "BureauId=0101"};

// The login values the screen reads, from name=value lines (the first line of a name wins, as
// the replay puts its own values before the base login).
void loadLogin(const QStringList& lines) {
    TGloble::LoginContext& l = TGloble::login();
    QSet<QString> seen;
    const QList<QPair<const char*, QString*>> names = {
        {"StaffId", &l.StaffId},         {"StaffName", &l.StaffName},     {"siteid", &l.siteid},
        {"SiteName", &l.SiteName},       {"cityid", &l.cityid},           {"gs_PBranch_Cur", &l.gs_PBranch_Cur},
        {"gs_PSite_Cur", &l.gs_PSite_Cur}, {"gs_PSiteName_Cur", &l.gs_PSiteName_Cur}, {"BureauId", &l.BureauId}};
    for (const QString& line : lines) {
        const QString name = line.section('=', 0, 0).trimmed();
        if (seen.contains(name)) continue;
        for (const auto& [n, field] : names)
            if (name == QLatin1String(n)) {
                *field = line.section('=', 1);
                seen.insert(name);
            }
    }
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    for (const QString& f : QDir(kReplayDir).entryList({"20305-*.replay"}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(7).toStdString());
    return names;
}

// A fresh server over the fixture, the client pointed at it and the parameter table loaded.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    // A server over the fixture and the extra SQL files.
    void start(const std::vector<std::string>& extra) {
        app();
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/charging/charging.sql")};
        options.fixtures.insert(options.fixtures.end(), extra.begin(), extra.end());
        server = std::make_unique<testsupport::TestServer>(options);
        const QString dir = QString::fromStdString(testsupport::makeTempDir());
        ASSERT_TRUE(QDir::setCurrent(dir));  // the call log goes here
        entrytest::exportStaticData(*server, dir + "/StaticData.bin");
        TGloble::StaticData::Load(dir + "/StaticData.bin");
        const QString address = QString::fromStdString(server->address());
        TGloble::addresses().PUBAddr = address;
        TGloble::addresses().TBMAddr = address;
        loadLogin(kLogin);
    }
    void TearDown() override {
        atmi::tpterm();
        server.reset();
    }

    // The screen as ShowForm would hand it over, with the login values given.
    static QWidget* openScreen(const QString& code, const QStringList& login) {
        if (code != "20305") return nullptr;
        loadLogin(login);
        auto* screen = new TFrmTollExcept;
        screen->setObjectName("TFrmTollExcept");
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(1200, 800);
        screen->show();
        return screen;
    }

    std::unique_ptr<testsupport::TestServer> server;
};

// A script's own rows, when it has them: 20305-<what>.sql beside it.
class ReplayScript : public ScreenTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        const QString own = kReplayDir + "/" + QString::fromStdString(GetParam()) + ".sql";
        start(QFile::exists(own) ? std::vector<std::string>{own.toStdString()} : std::vector<std::string>{});
    }
};

// An invoice prints the server's date: the transcript keeps its place, not the day.
QString withoutDate(QString line) {
    static const QRegularExpression date(QStringLiteral("^(TEXT (935|1030|1100) 108 )\"[0-9]+\""));
    return line.replace(date, QStringLiteral("\\1\"<date>\""));
}

TEST_P(ReplayScript, PrintsItsTranscript) {
    const QString base = kReplayDir + "/" + QString::fromStdString(GetParam());
    const QString script = readText(base + ".replay");
    ASSERT_FALSE(script.isEmpty()) << "no script " << base.toStdString();

    QStringList lines;
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    ui::driver::Replay::Host host;
    host.open = [](const QString& code, const QStringList& login, QString*) { return openScreen(code, login); };
    ui::driver::Replay replay(host, services, [&](const QString& l) { lines << l; });
    replay.setBaseLogin(kLogin);
    const int status = replay.run(script);
    services.uninstall();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
    ASSERT_EQ(status, 0) << replay.errorText().toStdString() << "\n" << lines.join("\n").toStdString();

    for (const QString& line : script.split('\n')) {
        if (!line.startsWith("#? ")) continue;
        for (const auto& row : server->query(line.mid(3).toStdString())) {
            QStringList cells;
            for (const std::string& c : row) cells << QString::fromStdString(c);
            lines << "ROW " + cells.join('|');
        }
    }

    for (QString& line : lines) line = withoutDate(line);
    const QString got = lines.join('\n') + '\n';
    if (qEnvironmentVariableIsSet("ZORVIK_UPDATE_TRANSCRIPTS")) {
        QFile f(base + ".transcript");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(got.toUtf8());
        return;
    }
    EXPECT_EQ(got.toStdString(), readText(base + ".transcript").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Charging, ReplayScript, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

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
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    auto scalar = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string out;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(scalar("select pay_status from tbm_oper_his where state = '1' and ework_id = '012600000020'"), "1");
    EXPECT_EQ(scalar("select count(*) from tbm_pay_record where ework_id = '012600000020'"), "1");
    sqlite3_close(db);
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
