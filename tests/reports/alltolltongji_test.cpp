// 2040230 营收报表 against the in-process server: each variant's cross-table and totals against
// the fee rows of the database, the one-off invoices, the billing interface and the .xls.
#include "reports/tfrmalltolltongji.h"

#include "report_support.h"

#include <QPushButton>

namespace {

using reporttest::ReportTest;

// Login settings for a level-1 staff member of city 04 whose current site is the hall the site
// variant picks. Only the first test logs in with them; the demo-day, one-off and billing tests
// open the screen without calling login first.
const QStringList kCity04 = {"StaffId=040002", "StaffName=司马", "cityid=04", "BureauId=0401", "gs_PBranch_Cur=04000001",
                             "gs_PSite_Cur=04000011", "gs_PSiteName_Cur=西区营业厅", "loginlevel=1"};

// Fixture for the revenue screen. The sheet layout it relies on: headings on rows 5 and 6, data
// rows from row 7, and one totals row straight after the data. Each item takes a pair of columns
// from column 2 (due, received), and the two total columns follow the last pair.
class Revenue : public ReportTest {
protected:
    // Set by openScreen. Every helper below reads through it, so a test must call openScreen
    // before using any of them.
    Tfrmalltolltongji* screen = nullptr;
    std::unique_ptr<ui::driver::ScreenDriver> driver;

    // Sets the start and end pickers to the same day, so each run covers one day unless a test
    // changes the dates again.
    void openScreen(const QString& day = "2026-12-12") {
        screen = open<Tfrmalltolltongji>("Tfrmalltolltongji");
        driver = std::make_unique<ui::driver::ScreenDriver>(screen);
        driver->set("dtbegdate", day);
        driver->set("dtenddate", day);
    }
    ui::Workbook& book() { return screen->book(); }
    QString cell(int r, int c) { return book().text(r, c); }
    // The data row count of the last run as the screen reports it. The totals row sits at 7 plus
    // this count.
    int rowsShown() { return screen->lastRowCount(); }
    // The table's grand totals (due, received) from its totals row, and the number of items.
    int items() {
        // Walks row 6 two columns at a time while the heading reads 应收. It stops at the first pair
        // not so headed, which is the due total column. Example: with three items, columns 2, 4
        // and 6 read 应收 and column 8 does not, so n = 3.
        int n = 0;
        while (cell(6, 2 * n + 2) == "应收") ++n;
        return n;
    }
    std::pair<QString, QString> grandTotal() {
        // Example: 2 data rows and 3 items give totals row 9, with the due total in column 8 and
        // the received total in column 9.
        const int totalRow = 7 + rowsShown(), n = items();
        return {cell(totalRow, 2 * n + 2), cell(totalRow, 2 * n + 3)};
    }
    // Every column total equals the sum of the cells above it, and every row total the sum of
    // its row's due (received) cells.
    void expectTotalsAddUp() {
        const int m = rowsShown(), n = items();
        // The assertion stops the helper if the totals row is not where the layout puts it, since
        // every index below depends on that row.
        ASSERT_EQ(cell(7 + m, 1), "合计");
        // Column 2 up to 2n+3 covers every item column plus both total columns. Each is summed
        // over the data rows only, 7 to 6+m.
        for (int c = 2; c <= 2 * n + 3; ++c) EXPECT_EQ(columnSum(book(), c, 7, 6 + m).text(), cell(7 + m, c)) << "column " << c;
        // The loop runs up to and including the totals row. This checks the grand totals as the
        // sum of the item column totals too.
        for (int r = 7; r <= 7 + m; ++r) {
            common::Money due, received;
            for (int k = 0; k < n; ++k) {
                due += common::Money::fromText(book().value(r, 2 * k + 2));
                received += common::Money::fromText(book().value(r, 2 * k + 3));
            }
            EXPECT_EQ(due.text(), cell(r, 2 * n + 2)) << "row " << r;
            EXPECT_EQ(received.text(), cell(r, 2 * n + 3)) << "row " << r;
        }
    }
    // Sums one tbm_pay_info column over fee rows in state 1, joined to their operation history row
    // in state 1, for the test day. The column name is pasted after "a.". The where text is
    // appended as is, so it must begin with "and".
    common::Money dbSum(const char* column, const std::string& where) {
        return sum(std::string("select a.") + column +
                   " from tbm_pay_info a join tbm_oper_his d on d.ework_id=a.ework_id and d.state='1' where a.state='1' "
                   "and a.pay_date >= '2026-12-12 00:00:00' and a.pay_date <= '2026-12-12 23:59:59' " + where);
    }
};

TEST_F(Revenue, EachVariantAgreesWithTheFeeRows) {
    login(kCity04);
    openScreen();
    // The same hall as the login's current site and the hall chosen below, so the database sum
    // covers the same fee rows as the screen.
    const std::string site = "and a.pay_site_id='04000011'";

    driver->choose("rbsite", "按营业点统计");
    driver->choose("cbsiteid", "西区营业厅");
    driver->click("BitBtnall");
    // An empty list means the run raised no message box.
    EXPECT_EQ(messages(), QStringList());
    ASSERT_EQ(rowsShown(), 2);
    EXPECT_EQ(cell(7, 1), "欧阳");
    EXPECT_EQ(cell(8, 1), "司马");
    EXPECT_EQ(cell(5, 2), "手续费");
    EXPECT_EQ(cell(6, 2), "应收");
    EXPECT_EQ(cell(6, 3), "实收");
    // One staff member and item under two product types: one cell holding both.
    EXPECT_EQ(cell(7, 2), "40");
    EXPECT_EQ(cell(7, 4), "0");  // an empty cell shows 0
    // Ties the screen's grand totals to the fee rows.
    EXPECT_EQ(grandTotal(), std::make_pair(dbSum("must_cash", site).text(), dbSum("pay_sub_cash", site).text()));
    // The next line pins the actual figures, so the check cannot pass with both sides empty.
    EXPECT_EQ(grandTotal(), std::make_pair(QString("270"), QString("240")));
    expectTotalsAddUp();
    EXPECT_EQ(cell(3, 2), "制表员工：司马");
    // The trailing space is part of the label as the screen writes it.
    EXPECT_EQ(cell(3, 6), "统计日期：2026-12-12 ~2026-12-12 ");
    EXPECT_EQ(cell(3, 18), "出报表地点：西区营业厅");
    // Kept so the staff and branch variants can be compared against the site variant.
    const auto siteTotal = grandTotal();

    // Staff by staff, the same figures.
    common::Money due, received;
    // Runs each staff member of the hall on their own. Their grand totals must add up to the site
    // total, which catches fee rows that fall between staff or count twice.
    driver->choose("rbstaff", "按员工统计");
    for (const char* staff : {"欧阳", "司马"}) {
        driver->choose("cbstaffid", staff);
        driver->click("BitBtnall");
        ASSERT_EQ(rowsShown(), 1);
        EXPECT_EQ(cell(7, 1), staff);
        due += common::Money::fromText(grandTotal().first);
        received += common::Money::fromText(grandTotal().second);
        expectTotalsAddUp();
    }
    EXPECT_EQ(std::make_pair(due.text(), received.text()), siteTotal);

    // The branch variant shows the hall as its single row, with the same totals.
    driver->choose("RbFGS", "各分公司");
    driver->click("BitBtnall");
    ASSERT_EQ(rowsShown(), 1);
    EXPECT_EQ(cell(7, 1), "西区营业厅");
    EXPECT_EQ(grandTotal(), siteTotal);

    // A charge committed after the run shows in the next one.
    server->query("insert into tbm_pay_info (pay_info_id, ework_id, city_id, pay_record, pay_sub_id, must_cash, "
                  "pay_sub_cash, state, payee_id, pay_site_id, pay_date) values (4100, '042612000002', '04', 1, 1003, "
                  "20.5, 20.5, '1', '04''001', '04000011', '2026-12-12 17:00:00')");
    // A rerun on the same open screen reads the new row: 270 + 20.5 = 290.5 due and 240 + 20.5 =
    // 260.5 received.
    driver->click("BitBtnall");
    EXPECT_EQ(grandTotal(), std::make_pair(QString("290.5"), QString("260.5")));

    // Refunds only.
    driver->check("ChkTuiFe", true);
    driver->click("BitBtnall");
    // With only refunds, the expected received figure is negative while the due figure stays
    // positive.
    EXPECT_EQ(grandTotal(), std::make_pair(QString("15"), QString("-15")));
}

// The demo day: every business hall of the branch, more than seven items (the table widens),
// and the agent halls apart.
TEST_F(Revenue, TheDemoDayByBranch) {
    // No login call, so the screen opens under the login the fixture sets up.
    openScreen();
    driver->click("BitBtnall");
    // Business halls under the branch are told apart by busi_pu_id and by the fifth character of
    // site_attr being '0'. This is the set the default run is checked against.
    const std::string halls =
        "and a.pay_site_id in (select site_id from tsm_site_organ where up_psite_id='01000001' and busi_pu_id='001' "
        "and substr(site_attr,5,1)='0')";
    ASSERT_GE(rowsShown(), 3);
    EXPECT_EQ(grandTotal(), std::make_pair(dbSum("must_cash", halls).text(), dbSum("pay_sub_cash", halls).text()));
    const int n = items();
    // More than seven items is the case where the table widens. The next line checks that nothing
    // lies beyond the received total column.
    EXPECT_GT(n, 7);
    EXPECT_EQ(book().lastCol(), 2 * n + 3);
    EXPECT_EQ(cell(6, 2 * n + 2), "应收合计");
    expectTotalsAddUp();

    // With the agent-hall box checked, the run shows the agent hall as its one row.
    driver->check("ChkBoxDls", true);
    driver->click("BitBtnall");
    EXPECT_EQ(rowsShown(), 1);
    EXPECT_EQ(cell(7, 1), "华星代理营业厅");
    expectTotalsAddUp();

    // The path has no extension; the exported file is read back from the path plus .xls.
    const QString path = QDir::currentPath() + "/营收";
    files.queueChoice(path, 2);
    driver->click("BitBtn4");
    const QJsonObject xls = reporttest::readXls(path + ".xls");
    EXPECT_EQ(xls.value("R1C1").toString(), "营业收入日报表");
    // The totals row of the export is R8 because only one data row remains: 7 + 1.
    EXPECT_EQ(xls.value("R8C1").toString(), "合计");
    // QString::number turns the stored double back into text, so the number can be compared with
    // the grand total's text on screen.
    EXPECT_EQ(QString::number(xls.value(QString("R8C%1").arg(2 * items() + 2)).toDouble()), grandTotal().first);

    driver->click("BitBtn3");
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(printer.jobs().back().texts().contains("华星代理营业厅"));
}

TEST_F(Revenue, OneOffInvoices) {
    openScreen();
    driver->check("ChkOnce", true);
    driver->click("BitBtnall");
    // A shared FROM/WHERE fragment that each query below appends to its own select list.
    const std::string day = " from tbm_oncebill_print where object_id='01000001' and print_date like '2026-12-12%'";
    ASSERT_GT(rowsShown(), 0);
    // Here each item has one column, not a pair. With n items, the total column is n + 2.
    const int n = int(rows("select distinct acct_item_type_id" + day).size());
    EXPECT_EQ(cell(5, n + 2), "合计");
    EXPECT_EQ(cell(7 + rowsShown(), n + 2), sum("select self_cash" + day).text());
    EXPECT_EQ(columnSum(book(), n + 2, 7, 6 + rowsShown()).text(), cell(7 + rowsShown(), n + 2));

    driver->check("ChkType", true);
    driver->choose("CBType", "换发票");
    driver->click("BitBtnall");
    // Filtering by bill type '2' changes the item count, so the total column is found again from
    // the filtered rows.
    EXPECT_EQ(cell(7 + rowsShown(), 2 + int(rows("select distinct acct_item_type_id" + day + " and bill_type='2'").size())),
              sum("select self_cash" + day + " and bill_type='2'").text());
}

// "转计费接口": offered to staff allowed to send; the figures of the window per site, item and
// product reach the billing interface; a second send replaces the first.
TEST_F(Revenue, SendsTheFiguresToBilling) {
    openScreen();
    auto* send = screen->findChild<QPushButton*>("BtnTran");
    // Visible for the login the fixture sets up.
    ASSERT_TRUE(send->isVisible());
    driver->click("BtnTran");
    EXPECT_EQ(messages(), QStringList({"送计费接口成功"}));
    // Transfer rows are found by the period text and stat_mode '1'.
    const std::string transfer = " from jf_revenue_transfer where period='2026/12/12--2026/12/12' and stat_mode='1'";
    const std::string rowsSent = scalar("select count(*)" + transfer);
    EXPECT_NE(rowsSent, "0");
    // The transfer must match the fee rows of every site that has a parent site.
    EXPECT_EQ(sum("select must_cash" + transfer), dbSum("must_cash", "and a.pay_site_id in (select site_id from tsm_site_organ where up_psite_id is not null)"));
    EXPECT_EQ(sum("select pay_sub_cash" + transfer), dbSum("pay_sub_cash", "and a.pay_site_id in (select site_id from tsm_site_organ where up_psite_id is not null)"));
    EXPECT_EQ(scalar("select site_name || '/' || product_name" + transfer + " and site_id='01000013' and acct_item_type_id=1062"),
              "10060客户服务中心/ADSL");
    // A second send must leave the same row count, so its rows replace the first send's rather
    // than adding to them.
    driver->click("BtnTran");
    EXPECT_EQ(scalar("select count(*)" + transfer), rowsSent);
    // The screen is closed before logging in as another staff member and opening it again.
    screen->close();

    login({"StaffId=010002", "cityid=01", "gs_PBranch_Cur=01000001", "gs_PSite_Cur=01000011"});
    openScreen();
    // For this login the send button is not shown.
    EXPECT_FALSE(screen->findChild<QPushButton*>("BtnTran")->isVisible());
}

}  // namespace
