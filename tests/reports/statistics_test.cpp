// The business-volume statistics 2040112 and 2040204-2040233 against the in-process server
// over the demo city: every screen, made by its registered factory as ShowForm makes it, runs
// on the report day 2026-12-12 and must fill rows; where it has a grand total, the total must
// equal a count or sum made directly on the database. Then the screens' own logic: the fixed
// product rows of 2040205, the two sheets of 2040112, the scope messages.
#include "report_support.h"

#include "entry/screens.h"
#include "reports/statscreens.h"

#include <QAction>
#include <QComboBox>

namespace {

using reporttest::ReportTest;

// The valid orders of the report day.
const std::string kDay = " h.state='1' and h.install_flag in ('0','1','8') and h.accept_date >= '2026-12-12 00:00:00' "
                         "and h.accept_date <= '2026-12-12 23:59:59' ";
const std::string kBranchSites = " (select site_id from tsm_site_organ where up_psite_id='01000001' or up_site_id='01000001') ";

struct Case {
    const char* screen;
    const char* mode;    // "" (no mode picker), "0" by site, "1" by staff
    const char* site;    // display name of the site to choose ("" none)
    const char* staff;   // display name of the staff member ("" none)
    int totalRow;        // 0: the row after the data; -1: no total to check
    int totalCol;
    std::string sql;     // the grand total on the database
};

class Statistics : public ReportTest {
protected:
    reports::StatReport* screen = nullptr;
    std::unique_ptr<ui::driver::ScreenDriver> driver;

    void openScreen(const char* cls) {
        const entry::ScreenFactory make = entry::BuiltScreen(cls);
        ASSERT_NE(make, nullptr) << cls;
        QWidget* w = make();
        w->setObjectName(QString::fromLatin1(cls));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        screen = qobject_cast<reports::StatReport*>(w);
        ASSERT_NE(screen, nullptr) << cls;
        driver = std::make_unique<ui::driver::ScreenDriver>(screen);
        driver->set("dtbegdate", "2026-12-12");
        driver->set("dtenddate", "2026-12-12");
    }
    void run(const Case& c) {
        if (*c.mode) driver->choose("cbquery", c.mode);
        if (*c.site) driver->choose("cbsiteid", c.site);
        if (*c.staff) driver->choose("cbstaffid", c.staff);
        driver->click("BitBtnsum");
    }
    ui::Workbook& book() { return screen->view()->workbook(); }
};

TEST_F(Statistics, EveryScreenFillsRowsAndItsTotalAgreesWithTheDatabase) {
    const std::string all = "select count(*) from tbm_oper_his h where" + kDay;
    const Case cases[] = {
        {"TfrmnewfunallTwo", "0", "", "", 0, 5,
         "select count(*) from tbm_oper_his h, tbm_newfun_reso n where" + kDay +
             "and n.ework_id=h.ework_id and n.newfunc_id='9001' and n.state='1' and h.site_id in" + kBranchSites},
        {"TFrmacceptdelmovTwo", "0", "中心营业厅", "", 19, 5,
         "select count(*) from tbm_oper_his h where" + kDay +
             "and h.site_id='01000011' and h.action_type_id in (1,2,3,29,31) and h.product_id in (1,2,3,4,29,30,31,38,39,40,41,49,100,101)"},
        {"TFrmdelreport", "0", "中心营业厅", "", -1, 0, ""},
        {"TFrmPhsAccept", "0", "", "", -1, 0, ""},
        {"TFrmphsmachineTwo", "0", "", "", 0, 0,
         "select count(*) from tbm_oper_his h, tbm_terminal_reso m, tbm_terminal t where" + kDay +
             "and m.ework_id=h.ework_id and m.state='1' and t.term_id=m.term_id and t.city_id=m.city_id and h.site_id in" +
             kBranchSites},
        {"TFrmphslease", "0", "", "", -1, 0, ""},
        {"TFrmdelcauseTwo", "0", "", "", 0, 0,
         "select count(*) from tbm_oper_his h, tbm_reso_del d where" + kDay + "and d.ework_id=h.ework_id and h.site_id in" +
             kBranchSites},
        {"TFrmAcceptEachsite", "0", "", "", 0, 25, all + "and h.site_id in" + kBranchSites},
        {"TFrmAcceptserv", "1", "10060客户服务中心", "", -1, 0, ""},
        {"TFrmLogoutDetail", "0", "中心营业厅", "", -1, 0, ""},
        {"TFrmFavourTypeTwo", "0", "", "", 0, 0,
         "select count(distinct b.ework_id) from tbm_pay_record b, tbm_oper_his h where h.ework_id=b.ework_id and h.state='1' "
         "and b.inout_flag='+' and b.favour_rule_id is not null and b.pay_date like '2026-12-12%' and b.pay_site_id in" +
             kBranchSites},
        {"TFrmFavourreturn", "0", "人民路营业厅", "", 0, 8,
         "select b.fact_cash from tbm_pay_record b where b.inout_flag='-' and b.favour_rule_id is not null "
         "and b.pay_site_id='01000012' and b.pay_date like '2026-12-12%'"},
        {"TFrmWideDevelop", "0", "", "", 0, 8,
         "select count(*) from tbm_oper_his h where" + kDay +
             "and h.action_type_id in (1,2,29,31) and h.product_id in (29,30,31,100,101) and h.site_id in" + kBranchSites},
        {"TFrmAcceptServTwo", "0", "", "", -1, 0, ""},
        {"TFrmnewfundial", "0", "", "", 0, 2,
         "select count(*) from tbm_oper_his h where" + kDay + "and h.action_type_id=1 and h.product_id=1 and h.site_id in" +
             kBranchSites},
        {"TFrmAdslStat", "0", "", "", -1, 0, ""},
        {"TFrmnewfundialover", "0", "", "", 0, 2,
         "select count(*) from tbm_oper_his h where" + kDay +
             "and h.action_type_id=1 and h.product_id=1 and h.complete_flag='1' and h.site_id in" + kBranchSites},
        {"TFrmPhsChZhi", "0", "中心营业厅", "", -1, 0, ""},
        {"TFrmBMBackoutReson", "0", "", "", 0, 0,
         "select count(*) from tbm_oper_his h, tbm_reso_del d where" + kDay + "and d.ework_id=h.ework_id and h.site_id in" +
             kBranchSites},
        {"TFrm10060", "1", "10060客户服务中心", "", -1, 0, ""},
        {"TFrmfrmphsZengZhi", "", "", "", -1, 0, ""},
        {"Tfrmphsreport", "", "", "", -1, 0, ""},
        {"TFormYjk", "", "", "", 0, 6,
         "select a.pay_sub_cash from tbm_pay_info a, tbm_oper_his h where a.state='1' and h.ework_id=a.ework_id and h.state='1' "
         "and h.install_flag in ('0','1','8') and h.city_id='01' and a.pay_sub_id in (1059,1129,1130,1156,1165) "
         "and a.pay_date >= '2026-12-12 00:00:00' and a.pay_date <= '2026-12-12 23:59:59'"},
        {"Tfrmxiaolingtong", "", "", "", 0, 3,
         "select count(distinct h.ework_id) from tbm_oper_his h, tbm_phs_associate a, tbm_newfun_reso n where" + kDay +
             "and a.ework_id=h.ework_id and a.agent_id is not null and n.ework_id=h.ework_id and n.newfunc_id='9205'"},
        {"TForm1", "", "", "", -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        openScreen(c.screen);
        if (!screen) continue;
        run(c);
        EXPECT_EQ(messages(), QStringList());
        EXPECT_GT(screen->lastRowCount(), 0);
        if (c.totalRow >= 0) {
            const int row = c.totalRow ? c.totalRow : screen->def().firstDataRow + screen->lastRowCount();
            int col = c.totalCol;
            for (int k = 2; !col && k <= book().lastCol(); ++k)  // a cross-table's 合计 column
                if (book().text(row - screen->lastRowCount() - 1, k) == "合计") col = k;
            common::Money expected;
            if (c.sql.rfind("select count", 0) == 0)
                expected = common::Money::fromText(QString::fromStdString(scalar(c.sql)));
            else
                expected = sum(c.sql);
            EXPECT_NE(expected, common::Money());
            EXPECT_EQ(common::Money::fromText(book().value(row, col)), expected) << "R" << row << "C" << col;
            // the total row is the exact sum of the rows above it
            EXPECT_EQ(columnSum(book(), col, row - screen->lastRowCount(), row - 1), expected);
        }
        screen->close();
        QApplication::processEvents();
        screen = nullptr;
    }
}

// 2040205 keeps its template's product rows and fills 装 / 拆 / 移 beside them.
TEST_F(Statistics, AcceptDelMoveFillsTheTemplateRows) {
    openScreen("TFrmacceptdelmovTwo");
    run({"TFrmacceptdelmovTwo", "0", "中心营业厅", "", 0, 0, ""});
    EXPECT_EQ(messages(), QStringList());
    const QStringList& rows = TFrmacceptdelmovTwo::ProductRows();
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(book().text(5 + i, 1), rows[i]);
    EXPECT_EQ(book().text(19, 1), "本次合计");
    const int fixedNew = std::stoi(scalar("select count(*) from tbm_oper_his h where" + kDay +
                                          "and h.site_id='01000011' and h.action_type_id=1 and h.product_id=1"));
    EXPECT_EQ(book().value(5, 2), QString::number(fixedNew));                                  // 市话 装
    EXPECT_EQ(book().value(7, 3), "1");                                                         // ADSL 拆 (order 201)
    const std::string fixedMoves = scalar("select count(*) from tbm_oper_his h where" + kDay +
                                          "and h.site_id='01000011' and h.action_type_id=3 and h.product_id=1");
    EXPECT_EQ(book().value(5, 4), QString::fromStdString(fixedMoves));                          // 市话 移 (order 202 ...)
    EXPECT_EQ(book().text(3, 4), "类型：按处理点统计");
}

// 2040112: the abnormal sheet lists the sales row without a valid order, the continued
// sheet the order sold twice.
TEST_F(Statistics, SalesHistorySheets) {
    openScreen("TForm1");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(book().text(4, 1), "012612000211");
    EXPECT_EQ(screen->view()->objectName(), "F1Bookviphs");
    driver->choose("cbkind", "连续定单查询");
    driver->click("BitBtnsum");
    EXPECT_EQ(screen->view()->objectName(), "F1BookVI1");
    EXPECT_EQ(book().text(1, 1), "连续定单查询");
    EXPECT_EQ(book().text(4, 1), "012612000101");
    EXPECT_EQ(book().text(5, 1), "012612000101");
}

// By staff without a site, and a window without orders.
TEST_F(Statistics, ScopeMessagesAndEmptyWindow) {
    openScreen("TfrmnewfunallTwo");
    driver->choose("cbquery", "1");
    driver->choose("cbsiteid", "");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"请选择要求统计的处理点"}));
    driver->choose("cbquery", "0");
    driver->set("dtbegdate", "2020-01-01");
    driver->set("dtenddate", "2020-01-01");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"查询不到您需要的数据"}));
    EXPECT_EQ(screen->lastRowCount(), 0);
}

// By staff: a row per staff member of the site, labelled with code and name.
TEST_F(Statistics, ByStaffRowsAreTheSiteStaff) {
    openScreen("TFrmAcceptEachsite");
    driver->choose("cbquery", "1");
    driver->choose("cbsiteid", "中心营业厅");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());
    QStringList labels;
    for (int r = 5; r < 5 + screen->lastRowCount(); ++r) labels << book().text(r, 1);
    EXPECT_EQ(labels, QStringList({"010001 王晓梅", "010002 李建国"}));
    EXPECT_EQ(book().text(5 + screen->lastRowCount(), 1), "本次合计");
    const std::string n = scalar("select count(*) from tbm_oper_his h where" + kDay + "and h.site_id='01000011'");
    EXPECT_EQ(book().value(5 + screen->lastRowCount(), 25), QString::fromStdString(n));
}

}  // namespace

namespace {

// 2040222: 产品大类 keeps the removals of one product type.
TEST_F(Statistics, BackoutReasonsOfOneProductType) {
    openScreen("TFrmBMBackoutReson");
    driver->choose("CBProducttype", "宽带");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());
    ASSERT_EQ(screen->lastRowCount(), 1);
    EXPECT_EQ(book().text(5, 2), "宽带");
    EXPECT_EQ(book().text(4, 3), "改用其他业务");
    EXPECT_EQ(book().value(5, 4), "1");  // 合计 column
}

}  // namespace

namespace {

// A counting service called through the direct call kit with the server gone: one message,
// and not "查询不到您需要的数据" on top of it.
TEST_F(Statistics, DirectCallWithTheServerGone) {
    openScreen("TFrmPhsAccept");
    server.reset();
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"连接服务端失败."}));
    EXPECT_EQ(screen->lastRowCount(), 0);
}

}  // namespace

namespace {

// The detail lists sort their rows (not the total) from the workbook's pop-up menu.
TEST_F(Statistics, DetailListSortsByAHeading) {
    openScreen("TFrmdelreport");
    run({"TFrmdelreport", "0", "中心营业厅", "", 0, 0, ""});
    ASSERT_EQ(screen->lastRowCount(), 3);
    QAction* byName = nullptr;
    for (QAction* a : screen->view()->actions())
        if (a->text() == "按受理时间排序") byName = a;
    ASSERT_NE(byName, nullptr);
    byName->trigger();
    QStringList times;
    for (int r = 6; r <= 8; ++r) times << book().text(r, 10);
    QStringList sorted = times;
    sorted.sort();
    EXPECT_EQ(times, sorted);
    EXPECT_EQ(book().text(6, 2), "012612000201");  // accepted 09:05, the earliest
}

}  // namespace
