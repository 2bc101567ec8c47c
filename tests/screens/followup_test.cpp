// The follow-up screen 20538 and the voice-mail order list 20537: their condition rules as
// tables, and the screens against the in-process server over tests/fixtures/workflow.sql
// (a visit recorded and listed, the flow preview in place of the panel, the voice-mail list by
// its conditions, the list hand-over of an empty list).
#include "screens/followuprules.h"
#include "screens/tfrmbackvisitcust.h"
#include "screens/tfrmvmaildown.h"

#include "atmi/atmi.h"
#include "controls/tfrmsysflowpreview.h"
#include "controls/tmycontrol.h"
#include "controls/tsortlv.h"
#include "reports/tfrmcolumnchooser.h"
#include "gateway/context.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

// Placed in the Qt namespace so gtest finds these overloads by argument lookup and failures print
// the strings as UTF-8 text; list entries are joined with " // ".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" // ").toStdString() << ']'; }
QT_END_NAMESPACE

using screens::FollowUpConditions;
using screens::VmailConditions;

namespace {

// Bounds of the one test day, used wherever a condition needs a date range; they show up as the
// to_date texts in the expected SQL.
const QDateTime kMorning(QDate(2026, 12, 12), QTime(0, 0, 0));
const QDateTime kEvening(QDate(2026, 12, 12), QTime(23, 59, 59));

// Texts of column c for each top-level row in list order; an empty list gives an empty list.
QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
}

}  // namespace

// Each case's parts come out in one fixed order: branch, site, number range, visit subquery
// (staff, visit dates), product, action, accept dates, then complete_flag, which is always there
// and is '1' unless completed is false.
TEST(FollowUpRules, ConditionTextInItsFixedOrder) {
    struct Case {
        const char* what;
        FollowUpConditions c;
        QString text;
    };
    FollowUpConditions all;
    all.branchChecked = all.siteChecked = all.numChecked = all.staffChecked = all.visitChecked = true;
    all.productChecked = all.actionChecked = all.acceptChecked = true;
    all.branch = "01000001";
    all.site = "01000011";
    all.numFrom = "82010001";
    all.numTo = "82010009";
    all.staff = "010001";
    all.product = "1";
    all.action = "1";
    all.visitBegin = all.acceptBegin = kMorning;
    all.visitEnd = all.acceptEnd = kEvening;
    FollowUpConditions visitOnly;
    visitOnly.visitChecked = true;
    visitOnly.visitBegin = kMorning;
    visitOnly.visitEnd = kEvening;
    visitOnly.completed = false;
    FollowUpConditions staffOnly;
    staffOnly.staffChecked = true;
    // The quote is doubled in the SQL ('0100''01').
    staffOnly.staff = "0100'01";
    FollowUpConditions single;
    single.numChecked = true;
    // With only numFrom set, the blanks are trimmed and the range becomes an equality on sel_num.
    single.numFrom = " 82010001 ";
    const std::vector<Case> cases = {
        {"nothing ticked", {}, " and complete_flag='1'"},
        {"every part",
         all,
         " and object_id='01000001' and site_id='01000011' and sel_num>='82010001' and sel_num<='82010009'"
         " and ework_id in (select ework_id from tbm_visit_info where city_id ='01' and staff_id='010001'"
         " AND visit_date >= to_date('2026-12-12 00:00:00','yyyy-mm-dd hh24:mi:ss')"
         " AND visit_date <= to_date('2026-12-12 23:59:59','yyyy-mm-dd hh24:mi:ss'))"
         " and product_id='1' and action_type_id='1'"
         "   AND accept_date>=to_date('2026-12-12 00:00:00','yyyy-mm-dd hh24:mi:ss')"
         "   AND accept_date<=to_date('2026-12-12 23:59:59','yyyy-mm-dd hh24:mi:ss') and complete_flag='1'"},
        {"visit date alone",
         visitOnly,
         " AND ework_id in (select ework_id from tbm_visit_info where city_id ='01'"
         " AND visit_date >= to_date('2026-12-12 00:00:00','yyyy-mm-dd hh24:mi:ss')"
         " AND visit_date <= to_date('2026-12-12 23:59:59','yyyy-mm-dd hh24:mi:ss')) and complete_flag='0'"},
        {"staff alone, quoted",
         staffOnly,
         " and ework_id in (select ework_id from tbm_visit_info where city_id ='01' and staff_id='0100''01')"
         " and complete_flag='1'"},
        {"a single number", single, " and sel_num='82010001' and complete_flag='1'"},
    };
    for (const Case& c : cases) EXPECT_EQ(screens::FollowUpConditionText(c.c, "01"), c.text) << c.what;
}

TEST(FollowUpRules, VoiceMailSelect) {
    // Every query starts with this select of the 9156 and 9157 orders; conditions are appended
    // after it and the ORDER BY always comes last.
    const QString base = " SELECT a.sel_num, to_char(a.accept_date,'yyyy-mm-dd hh24:mi:ss') accept_date, a.staff_id, "
                         "        b.ACTION_FLAG,b.newfunc_id , funExistVmailTerm(a.ework_id) flag"
                         "   FROM tbm_oper_his a, tbm_newfun_reso b  WHERE a.ework_id = b.ework_id"
                         "    AND b.newfunc_id IN ('9156', '9157')";
    EXPECT_EQ(screens::VmailSql({}), base + "    and a.state='1' and a.install_flag<>'9'  ORDER BY a.accept_date, a.sel_num, b.newfunc_id");
    VmailConditions c;
    // Each ticked box takes its value from the flag beside it: cancelled gives install_flag='9'
    // instead of <>'9', termTaken false gives funExistVmailTerm '0', install false gives
    // ACTION_FLAG '2', busy false gives newfunc_id '9157'.
    c.cancelled = c.dateChecked = c.termChecked = c.actionChecked = c.typeChecked = true;
    c.termTaken = c.install = c.busy = false;
    c.begin = kMorning;
    c.end = kEvening;
    EXPECT_EQ(screens::VmailSql(c),
              base + "    and a.state='1' and a.install_flag='9' "
                     "   AND a.accept_date>=to_date('2026-12-12 00:00:00','yyyy-mm-dd hh24:mi:ss')"
                     "   AND a.accept_date<=to_date('2026-12-12 23:59:59','yyyy-mm-dd hh24:mi:ss')"
                     "   AND funExistVmailTerm(a.ework_id)='0'   AND b.ACTION_FLAG='2'   AND b.newfunc_id='9157'"
                     " ORDER BY a.accept_date, a.sel_num, b.newfunc_id");
    // The same codes decoded for the list columns: transfer type, install or remove, and terminal
    // taken or not.
    EXPECT_EQ(screens::VmailTransferText("9156"), "忙转");
    EXPECT_EQ(screens::VmailActionText("2"), "拆");
    EXPECT_EQ(screens::VmailTerminalText("0"), "未领");
}

namespace {

class FollowUpScreens : public ::testing::Test {
protected:
    // Any connection left from an earlier test is ended before the server starts; all three
    // service addresses then point at it, and the login context is cleared and refilled so no
    // field of an earlier test survives.
    void SetUp() override {
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/fixtures/workflow.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        const QString address = QString::fromStdString(server->address());
        TGloble::addresses().PUBAddr = TGloble::addresses().TSMAddr = TGloble::addresses().TWMAddr = address;
        TGloble::LoginContext& login = TGloble::login();
        login = {};
        login.StaffId = "010001";
        login.StaffName = "王晓梅";
        login.cityid = "01";
        login.siteid = login.gs_PSite_Cur = "01000011";
        login.gs_PSiteName_Cur = "中心营业厅";
        login.gs_PBranch_Cur = "01000001";
        ui::setDialogs(&dialogs);
    }
    void TearDown() override {
        // Closing with WA_DeleteOnClose queues the deletes; processing events runs them while the
        // scripted dialogs and the server still exist, and only then are the dialogs unhooked and
        // the connection and server torn down.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        ui::setDialogs(nullptr);
        atmi::tpterm();
        server.reset();
    }
    template <class Screen>
    Screen* open() {
        auto* screen = new Screen;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }
    // Texts of the dialogs shown so far, in order; dialogs.clear() starts a new count.
    QStringList texts() const {
        QStringList out;
        for (const auto& s : dialogs.shown()) out << s.text;
        return out;
    }

    std::unique_ptr<testsupport::TestServer> server;
    ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(FollowUpScreens, AVisitRecordedAndListed) {
    auto* screen = open<TfrmBackvisitCust>();
    ui::driver::ScreenDriver driver(screen);
    auto* list = screen->findChild<QTreeWidget*>("LVOrd");
    EXPECT_NE(screen->findChild<controls::TSortLV*>(), nullptr);

    // Save with no row chosen asks for an order and writes nothing.
    driver.click("BtnSave");  // nothing chosen
    EXPECT_EQ(texts(), QStringList{"请选择要回访的定单"});

    driver.choose("CBComplete", "未竣工");
    driver.click("BtnRefresh");
    // Unfinished orders list newest order id first, each still unvisited and painted yellow.
    EXPECT_EQ(column(list, TfrmBackvisitCust::cOrder), (QStringList{"012612000019", "012612000003", "012612000001"}));
    EXPECT_EQ(column(list, TfrmBackvisitCust::cVisitState), (QStringList{"未回访", "未回访", "未回访"}));
    EXPECT_EQ(list->topLevelItem(0)->background(0).color(), QColor(255, 255, 160));

    // Row index 2, the third row, is order 012612000001; choosing it fills the customer fields and
    // the visiting staff from the login.
    driver.choose("LVOrd", "2");
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtCust")->text(), "泰和商贸有限公司");
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtConnNum")->text(), "13900000001");
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtVisitStaff")->text(), "王晓梅");
    auto* save = screen->findChild<QPushButton*>("BtnSave");
    EXPECT_TRUE(save->isEnabled());

    // The server refuses an empty visit text; nothing is written.
    dialogs.clear();
    driver.click("BtnSave");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("回访信息不能为空！")) << dialogs.shown()[0].text.toStdString();
    // The fixture's single visit row is still the only one.
    EXPECT_EQ(server->scalar("select count(*) from tbm_visit_info"), "1");

    dialogs.clear();
    driver.set("Memo", "用户表示满意");
    driver.click("BtnSave");
    EXPECT_EQ(texts(), QStringList{"保存成功！"});
    // Saving marks the row visited and paints it green without a refresh.
    EXPECT_EQ(list->topLevelItem(2)->text(TfrmBackvisitCust::cVisitState), "已回访");
    EXPECT_EQ(list->topLevelItem(2)->background(0).color(), QColor(144, 238, 144));
    EXPECT_FALSE(save->isEnabled());  // not again until another row is chosen
    EXPECT_EQ(server->scalar("select staff_id || '|' || site_id || '|' || visit_info from tbm_visit_info where "
                             "ework_id = '012612000001'"),
              "010001|01000011|用户表示满意");
    // Another unvisited row turns saving on again; the visited row turns it off.
    driver.choose("LVOrd", "1");
    EXPECT_TRUE(save->isEnabled());
    driver.choose("LVOrd", "2");
    EXPECT_FALSE(save->isEnabled());

    // Listed among the visited orders, with what was recorded.
    driver.choose("CBState", "已回访");
    // The 未竣工 choice from before still holds, so only the one visited unfinished order comes back,
    // with the recorded text, staff name and hall name.
    driver.click("BtnRefresh");
    EXPECT_EQ(column(list, TfrmBackvisitCust::cOrder), QStringList{"012612000001"});
    EXPECT_EQ(column(list, TfrmBackvisitCust::cVisitInfo), QStringList{"用户表示满意"});
    EXPECT_EQ(column(list, TfrmBackvisitCust::cVisitStaff), QStringList{"王晓梅"});
    EXPECT_EQ(column(list, TfrmBackvisitCust::cVisitSite), QStringList{"中心营业厅"});
}

TEST_F(FollowUpScreens, TheFlowOfTheChosenOrderInPlaceOfThePanel) {
    auto* screen = open<TfrmBackvisitCust>();
    ui::driver::ScreenDriver driver(screen);
    driver.choose("CBComplete", "未竣工");
    // Limited to the login site, the same query drops 012612000003.
    driver.check("ChkSite", true);
    driver.click("BtnRefresh");
    auto* list = screen->findChild<QTreeWidget*>("LVOrd");
    ASSERT_EQ(column(list, TfrmBackvisitCust::cOrder), (QStringList{"012612000019", "012612000001"}));
    driver.choose("LVOrd", "1");
    // The flow preview takes the place of the visit panel for the chosen order; its close button
    // brings the panel back.
    driver.click("BtnFlow");
    controls::TFrmSysFlowPreview* preview = screen->preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget*>("PnlVisit")->isVisible());
    EXPECT_EQ(preview->FlowId(), "700001");
    ASSERT_NE(preview->node("P3"), nullptr);
    EXPECT_EQ(preview->node("P3")->FiniState(), 2);
    EXPECT_EQ(preview->findChild<QTreeWidget*>("LVOrdInfo")->topLevelItemCount(), 4);
    ui::driver::ScreenDriver(preview).click("BtnClose0");
    EXPECT_TRUE(screen->findChild<QWidget*>("PnlVisit")->isVisible());
}

TEST_F(FollowUpScreens, VoiceMailOrdersByTheirConditions) {
    auto* screen = open<TFrmVmailDown>();
    ui::driver::ScreenDriver driver(screen);
    auto* list = screen->findChild<QTreeWidget*>("ListView1");
    // Printing before any query finds an empty list and only shows a message.
    driver.click("BitBtnprint");
    EXPECT_EQ(texts(), QStringList{"没有可供列表的数据"});

    // The columns are serial, number, accept date, staff, terminal, action and transfer type, with
    // rows in accept-date order.
    driver.click("BitBtnquery");  // no box ticked: every open order with 9156 or 9157
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QStringList first;
    for (int c = 0; c < 7; ++c) first << list->topLevelItem(1)->text(c);
    EXPECT_EQ(first, (QStringList{"2", "82010001", "2026-12-12 09:15:00", "010001", "领", "装", "忙转"}));
    EXPECT_EQ(column(list, 1), (QStringList{"66010003", "82010001"}));
    EXPECT_EQ(column(list, 4), (QStringList{"未领", "领"}));

    // CheckBox1 switches to cancelled orders (install_flag '9'), which lists only 82010019.
    driver.check("CheckBox1", true);
    driver.click("BitBtnquery");
    EXPECT_EQ(column(list, 1), QStringList{"82010019"});
    driver.check("CheckBox1", false);
    driver.check("ChkType", true);
    driver.choose("CBType", "V_Mail(闲转）");
    driver.click("BitBtnquery");
    EXPECT_EQ(column(list, 1), QStringList{"66010003"});
    driver.check("ChkType", false);
    // The terminal box alone keeps 82010001, the order whose terminal shows 领; adding the day's
    // date range keeps it too.
    driver.check("ChkTerm", true);
    driver.click("BitBtnquery");
    EXPECT_EQ(column(list, 1), QStringList{"82010001"});
    driver.check("ChkDate", true);
    driver.set("DtBegin", "2026-12-12 00:00:00");
    driver.set("DtEnd", "2026-12-12 23:59:59");
    driver.click("BitBtnquery");
    EXPECT_EQ(column(list, 1), QStringList{"82010001"});
}

TEST_F(FollowUpScreens, AnOrderWithBothTransfersListsTheBusyOneFirst) {
    // Order 012612000001 takes the idle transfer too; its busy transfer is written again after
    // it, so the rows are stored idle first.
    server->query("insert into tbm_newfun_reso (ework_id, newfunc_id, user_id, action_flag, state, oper_date) "
                  "values ('012612000001', '9157', 100001, '1', '1', '2026-12-12 09:15:00')");
    server->query("delete from tbm_newfun_reso where ework_id = '012612000001' and newfunc_id = '9156'");
    server->query("insert into tbm_newfun_reso (ework_id, newfunc_id, user_id, action_flag, state, oper_date) "
                  "values ('012612000001', '9156', 100001, '1', '1', '2026-12-12 09:15:00')");
    auto* screen = open<TFrmVmailDown>();
    ui::driver::ScreenDriver driver(screen);
    auto* list = screen->findChild<QTreeWidget*>("ListView1");
    driver.click("BitBtnquery");
    EXPECT_EQ(column(list, 1), (QStringList{"66010003", "82010001", "82010001"}));
    EXPECT_EQ(column(list, 6), (QStringList{"闲转", "忙转", "闲转"}));
}

TEST_F(FollowUpScreens, TheVoiceMailListGoesToTheColumnChooser) {
    auto* screen = open<TFrmVmailDown>();
    ui::driver::ScreenDriver driver(screen);
    driver.click("BitBtnquery");
    QStringList offered;
    // The zero-delay timer runs inside the chooser's modal loop once BitBtnprint opens it; a
    // failing ASSERT there leaves only the lambda, and reject closes the chooser so the click
    // returns.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<reports::TfrmColumnChooser*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        offered = chooser->chosen();
        chooser->reject();
    });
    driver.click("BitBtnprint");
    EXPECT_EQ(offered, (QStringList{"序号", "号码", "受理日期", "受理人", "终端领取", "装拆标志", "转移类型"}));
}
