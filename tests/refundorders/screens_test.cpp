// The refund order screens 20313, 20312 and 20311 with their detail dialogs, against the
// in-process server over db/schema.sql and tests/refundorders/refundorders.sql.
//
// Each replay/<code>-<what>.replay runs on a fresh database and must print the transcript in
// <code>-<what>.transcript beside it. A line "#? <select>" reads the database at that point of
// the script (the lines before it have run; no dialog may be open there): every row it
// returns is added to the transcript as "ROW <columns joined by |>", so the transcript shows
// tbm_return_ord after each action.
//
// ZORVIK_UPDATE_TRANSCRIPTS=1 writes the transcripts instead of comparing (review the diff).
#include "refundorders/tfrmfavourdeal.h"
#include "refundorders/tfrmfavourdetl.h"
#include "refundorders/tfrmordrefund.h"
#include "refundorders/tfrmovdayrefund.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "server.h"
#include "controls/tsortlv.h"
#include "entry_support.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/refundorders/replay");

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    for (const QString& f : QDir(kReplayDir).entryList({"*.replay"}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(7).toStdString());
    return names;
}

void setLogin() {
    TGloble::LoginContext& login = TGloble::login();
    login = {};
    login.StaffId = "010001";
    login.StaffName = "王晓梅";
    login.cityid = "01";
    login.siteid = login.gs_PSite_Cur = "01000011";
    login.gs_PBranch_Cur = "01000001";
}

// A fresh server over the fixture, the client pointed at it, the parameter table loaded.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/refundorders/refundorders.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        const QString dir = QString::fromStdString(testsupport::makeTempDir());
        ASSERT_TRUE(QDir::setCurrent(dir));  // the call log goes here
        entrytest::exportStaticData(*server, dir + "/StaticData.bin");
        TGloble::StaticData::Load(dir + "/StaticData.bin");
        const QString address = QString::fromStdString(server->address());
        TGloble::addresses().PUBAddr = address;
        TGloble::addresses().TBMAddr = address;
        setLogin();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        ui::setDialogs(nullptr);
        TGloble::StaticData::Unload();
        atmi::tpterm();
        server.reset();
    }

    static QWidget* openScreen(const QString& code) {
        QWidget* screen = nullptr;
        if (code == "20313") screen = new TfrmFavourDeal;
        if (code == "20312") screen = new TfrmOrdRefund;
        if (code == "20311") screen = new TfrmOvDayRefund;
        if (!screen) return nullptr;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }

    std::string refundOrders() {
        std::string out;
        for (const auto& r : server->query("select ework_id, return_type_id, return_value, return_flag from "
                                           "tbm_return_ord order by ework_id, return_type_id"))
            out += r[0] + ":" + r[1] + ":" + r[2] + ":" + r[3] + " ";
        return out;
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
    host.open = [](const QString& code, const QStringList&, QString*) { return openScreen(code); };
    ui::driver::Replay replay(host, services, [&](const QString& l) { lines << l; });

    // The script runs in pieces cut at its "#?" lines; after each piece the select runs.
    QString piece;
    int status = 0;
    for (const QString& line : script.split('\n')) {
        if (!line.startsWith("#? ")) {
            piece += line + '\n';
            continue;
        }
        status = replay.run(piece);
        piece.clear();
        if (status != 0) break;
        lines << line;
        for (const auto& row : server->query(line.mid(3).toStdString())) {
            QStringList cells;
            for (const std::string& c : row) cells << QString::fromStdString(c);
            lines << "ROW " + cells.join('|');
        }
    }
    if (status == 0) status = replay.run(piece);
    services.uninstall();
    ASSERT_EQ(status, 0) << replay.errorText().toStdString() << "\n" << lines.join("\n").toStdString();

    const QString got = lines.join('\n') + '\n';
    if (qEnvironmentVariableIsSet("ZORVIK_UPDATE_TRANSCRIPTS")) {
        QFile f(base + ".transcript");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(got.toUtf8());
        return;
    }
    EXPECT_EQ(got.toStdString(), readText(base + ".transcript").toStdString());
}

INSTANTIATE_TEST_SUITE_P(RefundOrders, ReplayScript, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// What a replay cannot do: select two rows at once.
TEST_F(ScreenTest, TwoSelectedRowsAreRefused) {
    ui::ScriptedDialogs dialogs;
    ui::setDialogs(&dialogs);
    QWidget* screen = openScreen("20312");
    ui::driver::ScreenDriver driver(screen);
    driver.click("BitBtnquery");
    auto* list = screen->findChild<QTreeWidget*>("LVRefund");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    dialogs.clear();
    driver.click("BitBtndetail");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "提示信息");
    EXPECT_EQ(dialogs.shown()[0].text, "每次只能处理一张定单！");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    list->clearSelection();
    dialogs.clear();
    driver.click("BitBtndetail");
    EXPECT_EQ(dialogs.shown().at(0).text, "您还没有选择要处理的定单！");
}

// The list's headings sort it; the tree (no heading) is left alone.
TEST_F(ScreenTest, TheListSortsByItsHeadings) {
    QWidget* screen = openScreen("20311");
    ui::driver::ScreenDriver driver(screen);
    ui::ScriptedDialogs dialogs;
    ui::setDialogs(&dialogs);
    driver.click("BitBtnquery");
    auto* list = screen->findChild<QTreeWidget*>("LVRefund");
    auto* sorter = screen->findChild<controls::TSortLV*>();
    ASSERT_NE(sorter, nullptr);
    EXPECT_EQ(sorter->lists(), std::vector<QTreeWidget*>{list});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    emit list->header()->sectionClicked(2);  // 用户名称: 吕十 (lü) before 施一 (shi)
    EXPECT_EQ(list->topLevelItem(0)->text(2), "吕十");
    emit list->header()->sectionClicked(2);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "施一");
    emit list->header()->sectionClicked(0);  // 序号 as numbers
    EXPECT_EQ(list->topLevelItem(0)->text(0), "1");
}

// A refund settled by another counter while the dialog is open: the server's refusal is shown
// and nothing changes.
TEST_F(ScreenTest, ARefundSettledMeanwhileIsRefusedWithTheServersText) {
    ui::ScriptedDialogs dialogs;
    ui::setDialogs(&dialogs);
    QWidget* screen = openScreen("20311");
    ui::driver::ScreenDriver driver(screen);
    driver.click("BitBtnquery");
    driver.choose("LVRefund", "0");
    server->query("update tbm_return_ord set return_flag = '1', return_date = '2026-12-12 10:00:00' "
                  "where ework_id = '010000000201'");
    const std::string before = refundOrders();
    dialogs.clear();
    dialogs.queueAnswer("Yes");
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ui::driver::ScreenDriver(dialog).click("BitBtn2");
        dialog->close();
    });
    driver.click("BitBtndetail");
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "您确定要退费吗？");
    EXPECT_EQ(dialogs.shown()[1].title, "提示信息");
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith("定单010000000201的逾期退款单已于2026-12-12退款，不能重复退款！\r\n"))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[1].text.endsWith("\r\nMBM_16_0045"));
    EXPECT_EQ(refundOrders(), before);
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

// While the operator reads "您确定要退费吗？" no transaction of this counter is open, so another
// counter's charge goes through (with a lock wait of one second it would fail if the question
// held the database's write lock); the refund is committed after the answer.
class AnsweringWhileAnotherCounterCharges : public ui::ScriptedDialogs {
public:
    explicit AnsweringWhileAnotherCounterCharges(std::string address) : address_(std::move(address)) {}
    ui::Button message(QWidget* parent, const QString& title, const QString& text, ui::Icon icon,
                       ui::Buttons buttons) override {
        if (buttons == ui::Buttons::YesNoDefaultNo) {
            openHere = atmi::tpgetlev();
            atmi::Client other;
            chargeResult = other.open(address_);
            if (chargeResult == 0) chargeResult = other.begin(30);
            if (chargeResult == 0) {
                fml::Buffer request, reply;
                request.add(fml::FIELD(1), "update tbm_oper_his set pay_status = '1' where ework_id = '010000000003'");
                chargeResult = other.call("MExecSqlDBTw", request, reply, 0);
                chargeResult = chargeResult == 0 ? other.commit() : (other.abort(), chargeResult);
            }
            queueAnswer("Yes");
        }
        return ScriptedDialogs::message(parent, title, text, icon, buttons);
    }
    int openHere = -1;
    int chargeResult = -1;

private:
    std::string address_;
};

TEST_F(ScreenTest, AnotherCounterChargesWhileTheRefundQuestionIsOpen) {
    testsupport::TestServer::Options options;
    options.fixtures = {testsupport::sourcePath("tests/refundorders/refundorders.sql")};
    options.tune = [](server::ServerOptions& o) { o.lockWait = std::chrono::milliseconds(1000); };
    server = std::make_unique<testsupport::TestServer>(options);
    TGloble::addresses().PUBAddr = TGloble::addresses().TBMAddr = QString::fromStdString(server->address());

    AnsweringWhileAnotherCounterCharges dialogs(server->address());
    ui::setDialogs(&dialogs);
    QWidget* screen = openScreen("20311");
    ui::driver::ScreenDriver driver(screen);
    driver.click("BitBtnquery");
    driver.choose("LVRefund", "0");
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ui::driver::ScreenDriver(dialog).click("BitBtn2");
    });
    driver.click("BitBtndetail");
    EXPECT_EQ(dialogs.openHere, 0);
    EXPECT_EQ(dialogs.chargeResult, 0);
    EXPECT_EQ(server->scalar("select pay_status from tbm_oper_his where ework_id = '010000000003'"), "1");
    EXPECT_EQ(server->scalar("select return_flag from tbm_return_ord where ework_id = '010000000201'"), "1");
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

}  // namespace
