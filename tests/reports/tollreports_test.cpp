// 2040202 费用报表 and 2040203 营业收费日报表之二 against the in-process server: each mode's rows
// and totals against the fee rows of the database, the service each option chooses, the
// staff sheet with its amount in words, and the .xls.
#include "reports/tfrmtollreport.h"
#include "reports/tfrmtollreportnew.h"

#include "report_support.h"

#include "common/amounts.h"
#include "common/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace {

using reporttest::ReportTest;

// Login entries for every city-04 test: staff 040002 working at site 04000011 under branch
// 04000001, the same site id that the received() filters and the report headers below are checked
// against.
const QStringList kCity04 = {"StaffId=040002", "StaffName=司马", "cityid=04", "BureauId=0401", "gs_PBranch_Cur=04000001",
                             "gs_PSite_Cur=04000011", "gs_PSiteName_Cur=西区营业厅", "loginlevel=1"};

// Fixture shared by both fee screens; it adds a driver for the open screen and a direct database
// sum to check each report's totals against.
class TollReports : public ReportTest {
protected:
    // Replaced by every openOn call, so it always drives the screen opened last; after a second
    // openOn the first screen is no longer driven.
    std::unique_ptr<ui::driver::ScreenDriver> driver;

    template <class Screen>
    Screen* openOn(const char* name, const QString& day = "2026-12-12") {
        Screen* s = open<Screen>(name);
        driver = std::make_unique<ui::driver::ScreenDriver>(s);
        driver->set("dtbegdate", day);
        driver->set("dtenddate", day);
        return s;
    }
    common::Money received(const std::string& where) {
        // Sums pay_sub_cash over state-1 fee rows of 2026-12-12 whose work order has a state-1
        // history row; `where` is appended as it is, so it must start with "and", e.g. "and
        // a.pay_site_id='04000011'" for the west hall.
        return sum("select a.pay_sub_cash from tbm_pay_info a join tbm_oper_his d on d.ework_id=a.ework_id and d.state='1' "
                   "where a.state='1' and a.pay_date like '2026-12-12%' " + where);
    }
    // Rows first..last-1 add up to row last in every amount column.
    static void expectTotalRow(const ui::Workbook& book, int first, int last, int fromCol, int toCol) {
        // Compared as text, so the summed Money must format exactly as the sheet writes it; with
        // first 7 and last 9, rows 7 and 8 are summed against row 9.
        for (int c = fromCol; c <= toCol; ++c)
            EXPECT_EQ(reporttest::ReportTest::columnSum(book, c, first, last - 1).text(), book.text(last, c)) << "column " << c;
    }
};

TEST_F(TollReports, FeeReportBySiteAndByStaff) {
    login(kCity04);
    auto* screen = openOn<TFrmTollReport>("TFrmTollReport");
    driver->choose("cbsiteid", "西区营业厅");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());
    ui::Workbook& book = screen->book();
    // The data starts at row 7: two rows and the 合计 row make three, ending at row 9.
    ASSERT_EQ(screen->lastRowCount(), 3);
    EXPECT_EQ(book.text(7, 1), "04'001");
    EXPECT_EQ(book.text(9, 1), "合计");
    // Column 15 of the total row is the day's cash for the hall as the database has it.
    EXPECT_EQ(book.text(9, 15), received("and a.pay_site_id='04000011'").text());
    EXPECT_EQ(book.text(3, 3), "制表员工:040002");
    EXPECT_EQ(book.text(3, 6), "统计日期:从 2026-12-12 到 2026-12-12");
    EXPECT_EQ(book.text(4, 10), "出报表地点:  西区营业厅");
    EXPECT_EQ(book.text(5, 10), "合计金额");
    expectTotalRow(book, 7, 9, 2, 15);
    // categories and payment ways each add up to the total
    for (int r = 7; r <= 9; ++r) {
        common::Money categories, ways;
        for (int c = 2; c <= 9; ++c) categories += common::Money::fromText(book.value(r, c));
        for (int c = 10; c <= 14; ++c) ways += common::Money::fromText(book.value(r, c));
        EXPECT_EQ(categories.text(), book.text(r, 15));
        EXPECT_EQ(ways.text(), book.text(r, 15));
    }
    const QString siteTotal = book.text(9, 15);

    common::Money staffTotal;
    // Mode "1" reports one staff member at a time, giving one row; the two staff rows adding up to
    // the hall total shows the hall's fees that day came from these two only.
    driver->choose("cbquery", "1");
    for (const char* staff : {"欧阳", "司马"}) {
        driver->choose("cbstaffid", staff);
        driver->click("BitBtnsum");
        ASSERT_EQ(screen->lastRowCount(), 1);
        staffTotal += common::Money::fromText(book.value(7, 15));
    }
    EXPECT_EQ(staffTotal.text(), siteTotal);

    const QString path = QDir::currentPath() + "/费用";
    // The save dialog is answered beforehand; the .xls cell is compared with row 7 of the last
    // staff run still in the sheet.
    files.queueChoice(path, 2);
    driver->click("BitBtnsave");
    EXPECT_EQ(reporttest::readXls(path + ".xls").value("R7C15").toDouble(), book.number(7, 15));

    // Staff mode with no staff chosen refuses with a message instead of running.
    driver->choose("cbstaffid", "0");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList({"请选择要求统计的员工"}));
    driver->set("dtbegdate", "2025-01-01");
    driver->set("dtenddate", "2025-01-01");
    driver->choose("cbquery", "0");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());  // nothing in the window: an empty report, no message
    // Only the header rows up to row 6 remain.
    EXPECT_EQ(book.lastRow(), 6);
}

// No login call here, so the fixture's own login and the central hall 01000011 are used; with n
// report rows in 7..6+n, the last one is the total.
TEST_F(TollReports, FeeReportOnTheDemoDay) {
    auto* screen = openOn<TFrmTollReport>("TFrmTollReport");
    driver->choose("cbsiteid", "中心营业厅");
    driver->click("BitBtnsum");
    const int n = screen->lastRowCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(screen->book().text(6 + n, 15), received("and a.pay_site_id='01000011'").text());
    driver->click("BitBtnprint");
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(printer.jobs().back().texts().contains("营业收入时间段报表"));
}

// The service and FIELD5 each choice of options sends.
TEST_F(TollReports, DailyReportChoosesItsService) {
    login(kCity04);
    auto* screen = openOn<TFrmTollReportNew>("TFrmTollReportNew");
    // Each case sets both check boxes and the product, then reads the chosen service without
    // running the report; the eight cases cover every pairing of the two boxes with products 0 and
    // 3.
    struct Case {
        bool collected, refunds;
        int product;
        const char* service;
    };
    const Case cases[] = {{true, false, 0, "MPM_21_0013"},  {true, false, 3, "MPM_26_0013"}, {true, true, 0, "MPM_22_0013"},
                          {true, true, 3, "MPM_27_0013"},   {false, false, 0, "MPM_23_0013"}, {false, false, 3, "MPM_24_0013"},
                          {false, true, 0, "MPM_20_0013"},  {false, true, 3, "MPM_25_0013"}};
    for (const Case& c : cases) {
        driver->check("ChkDSF", c.collected);
        driver->check("ChkTuiFe", c.refunds);
        driver->choose("CBProductID", QString::number(c.product));
        EXPECT_EQ(screen->serviceName(), c.service);
    }
    driver->choose("CBProductID", "0");
    EXPECT_EQ(screen->field5(), QStringList({"99", "99"}));  // with the mode: three occurrences
    driver->choose("CBProducttype", "小灵通");
    driver->choose("CBUSERCHRT", "乙");
    driver->choose("CBProductID", "ADSL");
    EXPECT_EQ(screen->field5(), QStringList({"3", "0", "101"}));  // four

    // Staff mode is the default ("02"); site mode gives "01", the branch radio "03", and CheckBox1
    // on top of it "04", which also relabels the branch radio.
    EXPECT_EQ(screen->mode(), "02");
    driver->choose("rbsite", "按营业点统计");
    EXPECT_EQ(screen->mode(), "01");
    driver->choose("RadioButton1", "各分公司");
    EXPECT_EQ(screen->mode(), "03");
    driver->check("CheckBox1", true);
    EXPECT_EQ(screen->mode(), "04");
    EXPECT_EQ(screen->findChild<QRadioButton*>("RadioButton1")->text(), "市区各代理商");
    screen->close();

    // A city-08 login hides the product box, and the service no longer follows the product: it is
    // MPM_09_0013.
    login({"StaffId=080001", "cityid=08", "gs_PBranch_Cur=08000001"});
    auto* city08 = openOn<TFrmTollReportNew>("TFrmTollReportNew");
    EXPECT_FALSE(city08->findChild<QComboBox*>("CBProductID")->isVisible());
    EXPECT_EQ(city08->serviceName(), "MPM_09_0013");
}

TEST_F(TollReports, DailyReportByStaffSiteAndBranch) {
    login(kCity04);
    auto* screen = openOn<TFrmTollReportNew>("TFrmTollReportNew");
    // The screen opens in staff mode with the staff sheet and the logged-in staff preselected, so
    // a bare click reports that staff member.
    EXPECT_TRUE(screen->findChild<QRadioButton*>("rbstaff")->isChecked());
    EXPECT_EQ(screen->currentView()->objectName(), "F1Bookviperson");
    EXPECT_EQ(common::FirstBlankCode(screen->findChild<QComboBox*>("cbstaffid")->currentText()), "040002");

    driver->click("BitBtnsum");
    ui::Workbook& person = screen->book();
    EXPECT_EQ(person.text(3, 3), "统计员工:040002");
    // In the staff sheet, fee items sit in column 8, the cash way in row 12 column 3, the staff
    // total in row 11 column 6 and its amount in words below it.
    EXPECT_EQ(person.text(5, 8), "15");    // 程控功能费
    EXPECT_EQ(person.text(8, 8), "-15");   // 退费
    EXPECT_EQ(person.text(7, 8), "200");   // 其他费用 (初装费)
    EXPECT_EQ(person.text(12, 3), "200");  // 现金
    EXPECT_EQ(person.text(11, 6), received("and a.payee_id='040002'").text());
    EXPECT_EQ(person.text(12, 6), "人民币" + common::AmountInWords(common::Money::fromYuan(200)));

    // A staff total of 0 writes no amount in words (and leaves none of an earlier run).
    driver->choose("CBProductID", "后付费小灵通");
    driver->click("BitBtnsum");
    // A product this staff member took nothing for gives a total of 0, and the words cell is
    // emptied rather than keeping the 200 of the run before.
    EXPECT_EQ(person.text(11, 6), "0");
    EXPECT_EQ(person.text(12, 6), "");
    driver->choose("CBProductID", "0");

    // Site mode switches to the site sheet, whose columns run 2–17 with the row total in 17.
    driver->choose("rbsite", "按营业点统计");
    EXPECT_EQ(screen->currentView()->objectName(), "F1Bookvitoll");
    driver->click("BitBtnsum");
    ui::Workbook& sites = screen->book();
    ASSERT_EQ(screen->lastRowCount(), 3);
    EXPECT_EQ(sites.text(9, 1), "合计");
    EXPECT_EQ(sites.text(9, 17), received("and a.pay_site_id='04000011'").text());
    EXPECT_EQ(sites.rowHeight(7), 250);
    expectTotalRow(sites, 7, 9, 2, 17);

    // The branch modes need no site.
    driver->choose("RadioButton1", "各分公司");
    // Site "0" means no site; the branch mode still runs and lists the one hall with fees plus a
    // total row.
    driver->choose("cbsiteid", "0");
    driver->click("BitBtnsum");
    EXPECT_EQ(messages(), QStringList());
    ASSERT_EQ(screen->lastRowCount(), 2);
    EXPECT_EQ(sites.text(7, 1), "西区营业厅");
    EXPECT_EQ(sites.text(8, 17), received("and a.pay_site_id='04000011'").text());

    driver->choose("rbsite", "按营业点统计");
    driver->click("BitBtnsum");
    // Back in site mode, the same missing site is refused.
    EXPECT_EQ(messages(), QStringList({"请选择要求统计的处理点"}));
}

TEST_F(TollReports, DailyReportOnTheDemoDay) {
    auto* screen = openOn<TFrmTollReportNew>("TFrmTollReportNew");
    // Without a login call the combos preselect the fixture's site 01000011 and staff 010001, so
    // the staff total must match fees taken by that payee at that site.
    EXPECT_EQ(common::FirstBlankCode(screen->findChild<QComboBox*>("cbsiteid")->currentText()), "01000011");
    EXPECT_EQ(common::FirstBlankCode(screen->findChild<QComboBox*>("cbstaffid")->currentText()), "010001");
    driver->click("BitBtnsum");
    EXPECT_EQ(screen->book().text(11, 6), received("and a.payee_id='010001' and a.pay_site_id='01000011'").text());
    driver->choose("RadioButton1", "各分公司");
    driver->click("BitBtnsum");
    const int n = screen->lastRowCount();
    // The branch total is checked against every site under branch 01000001 whose fifth site_attr
    // character is '0', as the subquery selects.
    ASSERT_GE(n, 4);  // three halls and the total
    EXPECT_EQ(screen->book().text(6 + n, 17),
              received("and a.pay_site_id in (select site_id from tsm_site_organ where up_psite_id='01000001' and "
                       "substr(site_attr,5,1)='0')").text());
    // CheckBox1 switches to the agent halls; the first row is the agent hall, whose 20 of 手续费
    // lands in column 3.
    driver->check("CheckBox1", true);
    driver->click("BitBtnsum");
    EXPECT_EQ(screen->book().text(7, 1), "华星代理营业厅");
    // 手续费 taken at an agent hall (代理商手续费) shows under 手续费: the columns add up to the total.
    EXPECT_EQ(screen->book().text(7, 3), "20");
    for (int r = 7; r < 7 + screen->lastRowCount(); ++r) {
        common::Money columns;
        for (int c = 2; c <= 16; ++c) columns += common::Money::fromText(screen->book().value(r, c));
        EXPECT_EQ(columns.text(), screen->book().text(r, 17)) << "row " << r;
    }
}

}  // namespace
