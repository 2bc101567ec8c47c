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
#include "test_server.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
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

// The login values the screen reads, from name=value lines (a later line wins).
void loadLogin(const QStringList& lines) {
    TGloble::LoginContext& l = TGloble::login();
    const QList<QPair<const char*, QString*>> names = {
        {"StaffId", &l.StaffId},         {"StaffName", &l.StaffName},     {"siteid", &l.siteid},
        {"SiteName", &l.SiteName},       {"cityid", &l.cityid},           {"gs_PBranch_Cur", &l.gs_PBranch_Cur},
        {"gs_PSite_Cur", &l.gs_PSite_Cur}, {"gs_PSiteName_Cur", &l.gs_PSiteName_Cur}, {"BureauId", &l.BureauId}};
    for (const QString& line : lines) {
        const QString name = line.section('=', 0, 0).trimmed();
        for (const auto& [n, field] : names)
            if (name == QLatin1String(n)) *field = line.section('=', 1);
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
    void SetUp() override {
        app();
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/charging/charging.sql")};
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

class ReplayScript : public ScreenTest, public ::testing::WithParamInterface<std::string> {};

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

}  // namespace
