// The refund order screens 20313, 20312 and 20311 with their detail dialogs, against the
// in-process server over db/schema.sql and tests/refundorders/refundorders.sql.
//
// Each replay/<code>-<what>.replay runs on a fresh database and must print the transcript in
// <code>-<what>.transcript beside it (see tests/support/screen_replay.h); its "#?" lines show
// tbm_return_ord after each action.
#include "refundorders/tfrmfavourdeal.h"
#include "refundorders/tfrmfavourdetl.h"
#include "refundorders/tfrmordrefund.h"
#include "refundorders/tfrmovdayrefund.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "server.h"
#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "screen_replay.h"
#include "ui/dialogs.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/refundorders/replay");

testsupport::ScreenReplaySetup refundOrdersSetup() {
    testsupport::ScreenReplaySetup setup;
    setup.replayDir = kReplayDir;
    setup.fixtures = {testsupport::sourcePath("tests/refundorders/refundorders.sql")};
    setup.login = {"StaffId=010001", "StaffName=王晓梅", "cityid=01", "siteid=01000011", "gs_PSite_Cur=01000011",
                   "gs_PBranch_Cur=01000001"};
    setup.create = [](const QString& code) -> QWidget* {
        if (code == "20313") return new TfrmFavourDeal;
        if (code == "20312") return new TfrmOrdRefund;
        if (code == "20311") return new TfrmOvDayRefund;
        return nullptr;
    };
    return setup;
}

// A fresh server over the fixture, the client pointed at it, the parameter table loaded.
class ScreenTest : public testsupport::ScreenFixture {
protected:
    ScreenTest() : ScreenFixture(refundOrdersSetup()) {}

    std::string refundOrders() {
        std::string out;
        for (const auto& r : server->query("select ework_id, return_type_id, return_value, return_flag from "
                                           "tbm_return_ord order by ework_id, return_type_id"))
            out += r[0] + ":" + r[1] + ":" + r[2] + ":" + r[3] + " ";
        return out;
    }
};

using ReplayScript = testsupport::ReplayScripts<ScreenTest>;

TEST_P(ReplayScript, PrintsItsTranscript) { runReplay(GetParam()); }

INSTANTIATE_TEST_SUITE_P(RefundOrders, ReplayScript, ::testing::ValuesIn(testsupport::replayScripts(kReplayDir)),
                         testsupport::replayTestName);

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
