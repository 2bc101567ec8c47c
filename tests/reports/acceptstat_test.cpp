// 2040201 营业受理日报表 against the in-process server over the demo city (and city 04 of
// reports.sql): a run per mode checked against the database, the scope checks, the options,
// the sort menu, print, preview and the saved .xls read back by xlrd.
#include "reports/tfrmacceptstat.h"

#include "report_support.h"

#include "common/pickers.h"
#include "ui/workbookprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>

namespace {

using reporttest::ReportTest;

const char* kValid = " from tbm_oper_his where state='1' and install_flag in ('1','8','0') "
                     "and accept_date >= '2026-12-01 00:00:00' and accept_date <= '2026-12-31 23:59:59' ";

class AcceptStat : public ReportTest {
protected:
    Tfrmacceptstat* screen = nullptr;
    std::unique_ptr<ui::driver::ScreenDriver> driver;

    void openScreen() {
        screen = open<Tfrmacceptstat>("Tfrmacceptstat");
        driver = std::make_unique<ui::driver::ScreenDriver>(screen);
        driver->set("dtbegdate", "2026-12-01");
        driver->set("dtenddate", "2026-12-31");
    }
    ui::Workbook& book() { return screen->book(); }
    QString cell(int r, int c) { return book().text(r, c); }
    // Runs the report by site or by staff.
    void run(const QString& bureau, const QString& site, const QString& staff) {
        driver->choose("cbquery", staff.isEmpty() ? "0" : "1");
        if (!bureau.isEmpty()) driver->choose("cbpsiteid", bureau);
        if (!site.isEmpty()) driver->choose("cbsiteid", site);
        if (!staff.isEmpty()) driver->choose("cbstaffid", staff);
        driver->click("BitBtnsum");
    }
    // The order numbers of the data rows.
    QStringList orders() {
        QStringList o;
        for (int r = 6; r < 6 + screen->lastRowCount(); ++r) o << cell(r, 2);
        return o;
    }
    QStringList dbOrders(const std::string& where) {
        QStringList o;
        for (const auto& r : rows(std::string("select ework_id") + kValid + where + " order by ework_id"))
            o << QString::fromStdString(r[0]);
        return o;
    }
};

TEST_F(AcceptStat, OpensOnTodayByServerTimeAndTheLoginBranch) {
    screen = open<Tfrmacceptstat>("Tfrmacceptstat");
    const char* todaySql = testsupport::onPostgres() ? "select to_char(localtimestamp, 'YYYY-MM-DD')"
                                                      : "select date('now','localtime')";
    const QDate today = QDate::fromString(QString::fromStdString(scalar(todaySql)), "yyyy-MM-dd");
    EXPECT_EQ(screen->findChild<QDateEdit*>("dtbegdate")->date(), today);
    EXPECT_EQ(screen->findChild<QDateEdit*>("dtenddate")->date(), today);
    EXPECT_EQ(screen->findChild<QTimeEdit*>("dtbegtime")->time(), QTime(0, 0, 0));
    EXPECT_EQ(screen->findChild<QTimeEdit*>("dtendtime")->time(), QTime(23, 59, 59));
    auto* bureau = screen->findChild<QComboBox*>("cbpsiteid");
    EXPECT_EQ(common::FirstBlankCode(bureau->currentText()), "01000001");
    EXPECT_EQ(bureau->itemText(0), "");
    auto* sites = screen->findChild<QComboBox*>("cbsiteid");
    QStringList codes;
    for (int i = 1; i < sites->count(); ++i) codes << common::FirstBlankCode(sites->itemText(i));
    EXPECT_EQ(codes, QStringList({"01000011", "01000012", "01000013", "01000014"}));
    EXPECT_EQ(sites->itemText(1), common::PaddedItem("中心营业厅", "01000011", 34));
    EXPECT_FALSE(screen->findChild<QCheckBox*>("CheckBox1")->isVisible());
    EXPECT_FALSE(screen->findChild<QComboBox*>("cbactiontype")->isEnabled());
    ui::driver::ScreenDriver(screen).check("chkactiontype", true);
    EXPECT_TRUE(screen->findChild<QComboBox*>("cbactiontype")->isEnabled());
}

// One run per mode: header cells, the rows and the totals against the database.
TEST_F(AcceptStat, EachModeAgreesWithTheDatabase) {
    struct Case {
        QString site, staff;
        std::string where;
    };
    const Case cases[] = {{"人民路营业厅", "", "and site_id='01000012'"},
                          {"中心营业厅", "王晓梅", "and staff_id='010001'"},
                          {"中心营业厅", "", "and site_id='01000011'"}};
    openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        run("", c.site, c.staff);
        EXPECT_EQ(messages(), QStringList());
        const QStringList expected = dbOrders(c.where);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(orders(), expected);
        const int n = int(expected.size());
        EXPECT_EQ(book().lastRow(), n + 5);
        EXPECT_EQ(book().lastCol(), 16);
        EXPECT_EQ(cell(1, 1), "营业受理日统计报表");
        EXPECT_EQ(cell(3, 4), "制表员工:010001");
        EXPECT_EQ(cell(3, 6), "统计日期:从 2026-12-01 到 2026-12-31");
        EXPECT_TRUE(cell(3, 9).startsWith("出报表时间:  2026-")) << cell(3, 9).toStdString();
        EXPECT_EQ(cell(4, 9), "出报表地点:  " + c.site);
        EXPECT_EQ(cell(4, 1), "总业务数:   " + QString::number(n));
        EXPECT_EQ(cell(3, 1), "装机数量:   " + QString::fromStdString(scalar(std::string("select count(*)") + kValid + c.where +
                                                                            " and action_type_id=1")));
        const common::Money total = sum(std::string("select total_fee") + kValid + c.where);
        EXPECT_EQ(cell(3, 13), "金额总计:   " + total.text());
        EXPECT_EQ(columnSum(book(), 12, 6, n + 5), total);
        EXPECT_EQ(cell(6, 1), "1");
        EXPECT_EQ(cell(n + 5, 1), QString::number(n));
        EXPECT_EQ(book().rowHeight(6), 350);
        QApplication::processEvents();  // the grid follows: rows of 350 twips, the heading rows as they were
        EXPECT_EQ(screen->currentView()->rowHeight(5), ui::rowPixels(350));
        EXPECT_EQ(screen->currentView()->rowHeight(n + 4), ui::rowPixels(350));
        EXPECT_EQ(screen->currentView()->rowHeight(0), ui::rowPixels(ui::Workbook::DefaultRowHeight));
        EXPECT_EQ(book().format(n + 5, 16).bottom.style, ui::LineStyle::Thin);
    }
    // The names come from the pickers and the staff list; the pay status as text.
    const int r = 6 + int(orders().indexOf("012612000003"));
    ASSERT_GE(r, 6);
    EXPECT_EQ(cell(r, 3), "新装");
    EXPECT_EQ(cell(r, 4), "后付费小灵通");
    EXPECT_EQ(cell(r, 10), "王晓梅");
    EXPECT_EQ(cell(r, 11), "2026-12-11 10:20:00");
    EXPECT_EQ(cell(r, 14), "已缴费");
}

// Site by site and staff by staff, the same orders: the staff members' reports add up to the
// report of their site (every order of city 04's site was taken by its own staff).
TEST_F(AcceptStat, StaffReportsAddUpToTheirSite) {
    login({"StaffId=040002", "cityid=04", "BureauId=0401", "gs_PBranch_Cur=04000001", "loginlevel=1"});
    openScreen();
    run("", "西区营业厅", "");
    const common::Money siteTotal = common::Money::fromText(cell(3, 13).mid(8));
    const int siteRows = screen->lastRowCount();
    EXPECT_EQ(siteRows, 4);
    common::Money staffTotal;
    int staffRows = 0;
    for (const char* staff : {"欧阳", "司马"}) {
        run("", "", staff);
        staffTotal += common::Money::fromText(cell(3, 13).mid(8));
        staffRows += screen->lastRowCount();
    }
    EXPECT_EQ(staffRows, siteRows);
    EXPECT_EQ(staffTotal, siteTotal);
    EXPECT_EQ(siteTotal.text(), "70.75");
}

TEST_F(AcceptStat, AScopeIsNeededAndAnEmptyWindowSaysSo) {
    openScreen();
    driver->choose("cbquery", "0");
    driver->choose("cbsiteid", "0");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"请选择要求统计的处理点"}));
    driver->choose("cbquery", "1");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"请选择要求统计的员工"}));
    EXPECT_EQ(dialogs.shown().size(), 0u);

    run("", "中心营业厅", "");
    const QString header = cell(4, 1);
    driver->set("dtbegdate", "2025-01-01");
    driver->set("dtenddate", "2025-01-31");
    run("", "中心营业厅", "");
    EXPECT_EQ(messages(), QStringList({"查询不到您需要的数据"}));
    EXPECT_EQ(book().lastRow(), 5);
    EXPECT_EQ(cell(4, 1), header);  // the previous run's header stays
}

// A select the server refuses is reported as such, not as an empty window, and the report keeps
// the rows of the run before.
TEST_F(AcceptStat, AFailedSelectSaysWhyAndKeepsTheReport) {
    openScreen();
    run("", "中心营业厅", "");
    const QStringList before = orders();
    ASSERT_FALSE(before.isEmpty());
    server->query("alter table tbm_oper_his rename to tbm_oper_his_gone");
    run("", "中心营业厅", "");
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("查询失败：")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("tbm_oper_his")) << shown[0].toStdString();
    EXPECT_EQ(orders(), before);
}

// "统计代收业务": the orders the site's staff took at other sites, none of the site itself.
TEST_F(AcceptStat, CollectedForOtherSitesHoldsOnlyOrdersTakenElsewhere) {
    openScreen();
    driver->check("ChkDS", true);
    run("", "中心营业厅", "");
    const QStringList expected =
        dbOrders("and site_id <> '01000011' and staff_id in (select staff_id from tsm_staff where site_id='01000011')");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(orders(), expected);
    EXPECT_TRUE(orders().contains("012612000015"));
}

// City 04 shows "不带续费动作统计": number changes (74) are left out; an empty amount adds
// nothing; a pay status other than 1, 2, 6 gives no text; a staff code with a quote is found.
TEST_F(AcceptStat, WithoutRenewalActionsInCity04) {
    login({"StaffId=040002", "cityid=04", "BureauId=0401", "gs_PBranch_Cur=04000001", "loginlevel=1"});
    openScreen();
    EXPECT_TRUE(screen->findChild<QCheckBox*>("CheckBox1")->isVisible());
    driver->check("CheckBox1", true);
    run("", "西区营业厅", "欧阳");  // both orders are number changes
    EXPECT_EQ(messages(), QStringList({"查询不到您需要的数据"}));
    EXPECT_EQ(screen->lastRowCount(), 0);

    run("", "西区营业厅", "司马");
    EXPECT_EQ(messages(), QStringList());
    ASSERT_EQ(screen->lastRowCount(), 1);
    EXPECT_EQ(cell(6, 2), "042612000003");
    EXPECT_EQ(cell(6, 12), "");
    EXPECT_EQ(cell(6, 14), "");
    EXPECT_EQ(cell(3, 13), "金额总计:   0");
    EXPECT_EQ(cell(3, 1), "装机数量:   1");

    driver->check("CheckBox1", false);
    run("", "西区营业厅", "欧阳");
    EXPECT_EQ(screen->lastRowCount(), 2);
    EXPECT_EQ(cell(3, 13), "金额总计:   40.5");
    EXPECT_EQ(cell(6, 10), "欧阳");
}

TEST_F(AcceptStat, SortMenu) {
    openScreen();
    ui::Workbook before;
    before.assign(book());
    driver->menu("F1Book1", "按定单编号排序");  // before any run: nothing changes
    EXPECT_TRUE(book().sameContent(before));

    run("", "中心营业厅", "");
    const QStringList byOrder = orders();
    driver->menu("F1Book1", "按受理时间排序");
    QStringList times;
    for (int r = 6; r < 6 + screen->lastRowCount(); ++r) times << cell(r, 11);
    QStringList sorted = times;
    sorted.sort();
    EXPECT_EQ(times, sorted);
    driver->menu("F1Book1", "按定单编号排序");
    EXPECT_EQ(orders(), byOrder);
    EXPECT_EQ(cell(5, 2), "定单编号");  // the headings stay
}

TEST_F(AcceptStat, PrintPreviewAndSaveAsXls) {
    openScreen();
    run("", "中心营业厅", "");
    const int n = screen->lastRowCount();
    ASSERT_GT(n, 0);

    driver->click("BitBtnprint");
    ASSERT_EQ(printer.jobs().size(), 1u);
    const auto& job = printer.jobs().back();
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(job.title, "营业受理日报表");
    EXPECT_EQ(printer.printDialogsShown(), 1);
    EXPECT_TRUE(job.texts().contains("营业受理日统计报表"));
    EXPECT_TRUE(job.texts().contains(cell(6, 2)));
    EXPECT_EQ(book().printTitleRows(), (std::optional<std::pair<int, int>>{{1, 5}}));

    driver->click("Btnpriview");
    ASSERT_EQ(printer.jobs().size(), 2u);
    EXPECT_TRUE(printer.jobs().back().preview);

    const QString path = QDir::currentPath() + "/受理日报";
    files.queueChoice(path, 2);
    driver->click("BitBtnsave");
    const QJsonObject xls = reporttest::readXls(path + ".xls");
    EXPECT_EQ(xls.value("R1C1").toString(), "营业受理日统计报表");
    EXPECT_EQ(xls.value("R3C13").toString(), cell(3, 13));
    EXPECT_EQ(xls.value("R4C1").toString(), "总业务数:   " + QString::number(n));
    EXPECT_EQ(xls.value(QString("R%1C2").arg(n + 5)).toString(), cell(n + 5, 2));
    common::Money total;
    for (int r = 6; r <= n + 5; ++r) total += common::Money::fromText(QString::number(xls.value(QString("R%1C12").arg(r)).toDouble()));
    EXPECT_EQ("金额总计:   " + total.text(), cell(3, 13));
}

// A run cancelled from its progress box leaves an empty data area and no message.
TEST_F(AcceptStat, ACancelledRunLeavesNoRows) {
    openScreen();
    Tfrmacceptstat::setProgressHook([](int, int) { return false; });
    run("", "中心营业厅", "");
    Tfrmacceptstat::setProgressHook(nullptr);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(book().lastRow(), 5);
    EXPECT_EQ(screen->lastRowCount(), 0);
}

}  // namespace

namespace {

// Above login level 2 the bureau and site pickers offer the areas of tsm_area_privi, and the
// operator's own site; at 2 or below every one of the city.
TEST_F(AcceptStat, LoginLevelLimitsThePickers) {
    auto sites = [&] {
        QStringList codes;
        auto* box = screen->findChild<QComboBox*>("cbsiteid");
        for (int i = 1; i < box->count(); ++i) codes << common::FirstBlankCode(box->itemText(i));
        return codes;
    };
    login({"StaffId=010004", "cityid=01", "BureauId=0101", "gs_PBranch_Cur=01000001", "loginlevel=3"});
    screen = open<Tfrmacceptstat>("Tfrmacceptstat");
    EXPECT_EQ(screen->findChild<QComboBox*>("cbpsiteid")->count(), 1);  // no area: only the empty entry
    screen->close();
    login({"StaffId=010003", "cityid=01", "BureauId=0101", "gs_PBranch_Cur=01000001", "loginlevel=3"});
    screen = open<Tfrmacceptstat>("Tfrmacceptstat");
    EXPECT_EQ(screen->findChild<QComboBox*>("cbpsiteid")->count(), 2);
    EXPECT_EQ(sites(), QStringList({"01000011", "01000012"}));
    screen->close();
    login({"StaffId=010003", "cityid=01", "BureauId=0101", "gs_PBranch_Cur=01000001", "loginlevel=2"});
    screen = open<Tfrmacceptstat>("Tfrmacceptstat");
    EXPECT_EQ(screen->findChild<QComboBox*>("cbpsiteid")->count(), 3);
    EXPECT_EQ(sites(), QStringList({"01000011", "01000012", "01000013", "01000014"}));
}

// More orders than an Excel 97 sheet holds below the headings: refused with a message, and the
// workbook keeps what it showed.
TEST_F(AcceptStat, MoreRowsThanASheetHoldsAreRefused) {
    const std::string number = testsupport::onPostgres() ? "to_char(i, 'FM0000000000')" : "printf('%010d', i)";
    server->query("insert into tbm_oper_his (ework_id, city_id, site_id, staff_id, action_type_id, product_id, "
                  "install_flag, accept_date, state) with recursive n(i) as (select 1 union all select i + 1 from n "
                  "where i < 65531) select '04' || " + number + ", '04', '04000011', '040002', 1, 1, '1', "
                  "'2026-11-15 10:00:00', '1' from n");
    login({"StaffId=040002", "cityid=04", "BureauId=0401", "gs_PBranch_Cur=04000001", "loginlevel=1"});
    openScreen();
    run("", "西区营业厅", "");
    const QString header = cell(4, 1);
    driver->set("dtbegdate", "2026-11-01");
    // Cancelled while the select runs (it takes a while): nothing changes, nothing is said.
    int queryChecks = 0;
    Tfrmacceptstat::setProgressHook([&](int, int total) { return total != 0 || ++queryChecks < 3; });
    run("", "西区营业厅", "");
    Tfrmacceptstat::setProgressHook(nullptr);
    EXPECT_EQ(queryChecks, 3);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(cell(4, 1), header);
    EXPECT_EQ(screen->lastRowCount(), 4);

    run("", "西区营业厅", "");
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("查询结果共65535行，超过报表最多可容纳的65530行")) << shown[0].toStdString();
    EXPECT_EQ(cell(4, 1), header);
    EXPECT_EQ(book().lastRow(), 5);
}

}  // namespace
