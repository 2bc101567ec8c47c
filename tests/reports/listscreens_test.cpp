// The further list queries against the in-process server over the demo city: every code,
// opened through ShowForm in the city that picks its screen, runs on its demo window and must list
// rows; its 合计 (or its number of rows) must equal a sum or count made directly on the
// database. Then what has logic of its own: the contest periods, the rankings against the
// contest month, the per-city table of 现费报表, the prepaid balance.
#include "report_support.h"

#include "../entry/entry_support.h"
#include "entry/screens.h"
#include "entry/screenvars.h"
#include "entry/showform.h"
#include "gateway/config.h"
#include "gateway/staticdata.h"
#include "reports/listscreens.h"
#include "reports/tfrmphsprepayquery.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

using reporttest::ReportTest;

// Contest orders of a city (as the contest screens count them) accepted from a day to another.
std::string contest(const std::string& from, const std::string& to, const std::string& more = "", const std::string& city = "01") {
    // contest() builds a count statement by pasting its arguments straight into the SQL text, so
    // callers pass only literal yyyy-MM-dd dates and city codes. For example,
    // contest("2026-11-21", "2026-12-12") counts city 01's orders accepted from 2026-11-21
    // 00:00:00 through 2026-12-12 23:59:59. `more` is appended after the date window, so it must
    // begin with "and".
    return "select count(*) from tbm_phs_associate a join tbm_oper_his h on h.ework_id=a.ework_id and h.state='1' "
           "and h.install_flag in ('0','1','8') where a.state='1' and h.city_id='" + city + "' and h.accept_date>='" + from +
           " 00:00:00' and h.accept_date<='" + to + " 23:59:59' " + more;
}

// One row of the table-driven test. `code` and `city` go to ShowForm, and `screen` is compared
// with the object name of the screen that comes back. `begin` and `end` fill the date window
// before the query runs.
struct Case {
    const char* code;
    const char* city;
    const char* screen;
    const char* begin;
    const char* end;
    const char* total;  // the column whose 合计 is checked; "" checks the number of rows
    std::string sql;    // the sum or count on the database
};

class ListScreens : public ReportTest {
protected:
    // Screens listed by LiveScreens are deleted before the host they are embedded in. Static data
    // is unloaded and the global host directory is reset, so the next test's showForm starts a
    // fresh directory.
    void TearDown() override {
        for (QWidget* w : entry::LiveScreens()) delete w;
        host.reset();
        TGloble::StaticData::Unload();
        TGloble::setHostDirectory({});
        ReportTest::TearDown();
    }
    // The screen of a function code as the host gets it from ShowForm, logged in to a city.
    QWidget* showForm(const char* code, const char* city) {
        // Only the first call in a test sets up the host directory. It writes Config.ini and
        // StaticData.bin from the running server and creates a shown 1200x800 host. Later calls
        // reuse them, so every case of the first test shares one host.
        if (dir.isEmpty()) {
            dir = QString::fromStdString(testsupport::makeTempDir());
            TGloble::setHostDirectory(dir);
            entrytest::writeFile(dir + "/Config.ini", entrytest::configFor(*server));
            entrytest::exportStaticData(*server, dir + "/StaticData.bin");
            host = std::make_unique<QWidget>();
            host->resize(1200, 800);
            host->show();
        }
        // replaceInStrings works on substrings, so only the cityid entry changes. For example,
        // city "03" yields "cityid=03", while "01" leaves the login as it is.
        QStringList lines = reporttest::kLogin;
        lines.replaceInStrings("cityid=01", QStringLiteral("cityid=") + city);
        QWidget* w = entry::ShowForm(host.get(), QString::fromLatin1(code), &lines);
        // Pending events run here, so the returned screen is fully shown before the test drives
        // it.
        QApplication::processEvents();
        return w;
    }
    QString dir;
    std::unique_ptr<QWidget> host;  // the host control the screens are embedded in

    // Builds a screen by class name from its registered factory, without going through ShowForm.
    // It returns null when no factory exists, with a recorded failure, and also when the widget is
    // not a ListScreen. WA_DeleteOnClose makes close() free it.
    reports::ListScreen* open(const char* cls) {
        const entry::ScreenFactory make = entry::BuiltScreen(cls);
        EXPECT_NE(make, nullptr) << cls;
        if (!make) return nullptr;
        QWidget* w = make();
        w->setObjectName(QString::fromLatin1(cls));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        return qobject_cast<reports::ListScreen*>(w);
    }
    // The dates must be in yyyy-MM-dd form, or QDate::fromString yields an invalid date.
    static void window(reports::ListScreen* s, const char* begin, const char* end) {
        s->findChild<QDateEdit*>("DPTDBj")->setDate(QDate::fromString(QString::fromLatin1(begin), "yyyy-MM-dd"));
        s->findChild<QDateEdit*>("DPTDEj")->setDate(QDate::fromString(QString::fromLatin1(end), "yyyy-MM-dd"));
    }
};

// m is the contest month's start and d is the report day. The contest() cases count between them,
// except 总累计, which counts from the contest year's start.
TEST_F(ListScreens, EveryScreenListsRowsAndItsTotalAgreesWithTheDatabase) {
    const std::string m = "2026-11-21", d = "2026-12-12";
    const Case cases[] = {
        {"20318", "01", "TFrmOnceFeeList", "2026-12-12", "2026-12-12", "金额",
         "select self_cash from tbm_oncebill_print where site_id like '01%' and print_date between '2026-12-12 00:00:00' and "
         "'2026-12-12 23:59:59'"},
        {"2040113", "01", "TFrmMatureQuery", "2026-12-12", "2027-01-12", "",
         "select count(*) from tcm_user where state in ('1','2') and city_id='01' and mature_date between '2026-12-12 00:00:00' "
         "and '2027-01-12 23:59:59'"},
        {"2040121", "01", "TFrmGiveFeeList", "2026-12-12", "2026-12-12", "赠费金额",
         "select e.pay_cash from tbm_extend_pay e join tpm_acct_item_type c on cast(c.acct_item_type_id as text)=e.note_one "
         "where e.state='1' and e.pay_state='1' and c.payment_flag='05' and e.city_id='01' and e.pay_date like '2026-12-12%'"},
        {"2040129", "01", "TFrmGameOrdQueryNew", "2026-11-21", "2026-12-12", "", contest(m, d)},
        {"2040131", "01", "TFrmGameOrdQueryNewYHSJ", "2026-11-21", "2026-12-12", "",
         contest(m, d, "and exists (select 1 from tbm_phs_report r where r.ework_id=a.ework_id)")},
        {"2040114", "01", "TFrmGameOrdQuery1", "2026-11-21", "2026-12-12", "",
         "select count(*) from tbm_phs_report where ework_id like '01%' and finish_date between '2026-11-21 00:00:00' and "
         "'2026-12-12 23:59:59'"},
        {"2040114", "03", "TFrmGameOrdQueryNew", "2026-11-21", "2026-12-12", "", contest(m, d, "", "03")},
        {"2040224", "03", "TFrmGameOrdTongjiNew", "2026-11-21", "2026-12-12", "数量", contest(m, d, "", "03")},
        {"2040231", "01", "TFrmGameOrdTongjiNewOne", "2026-11-21", "2026-12-12", "数量", contest(m, d)},
        {"2040115", "01", "TFrmAssociateOrdquery", "2026-11-21", "2026-12-12", "",
         "select count(*) from tbm_phs_associate a join tbm_oper_his h on h.ework_id=a.ework_id and h.state='1' and "
         "h.install_flag in ('0','1','8') where a.state='1' and h.city_id='01' and a.associate_two is not null and "
         "a.oper_date between '2026-11-21 00:00:00' and '2026-12-12 23:59:59'"},
        {"2040117", "01", "TFrmprintquery", "2026-11-21", "2026-12-12", "",
         "select count(*) from tbm_phs_associate a join tbm_oper_his h on h.ework_id=a.ework_id and h.state='1' and "
         "h.install_flag in ('0','1','8') join tbm_bill_print b on b.ework_id=a.ework_id where a.state='1' and h.city_id='01' "
         "and b.print_flag='1' and b.print_date between '2026-11-21 00:00:00' and '2026-12-12 23:59:59'"},
        {"2040120", "01", "TFrmQueryMTD", "2026-11-21", "2026-12-12", "",
         "select count(*) from twm_ept_exec_new where ework_id like '01%' and exec_date between '2026-11-21 00:00:00' and "
         "'2026-12-12 23:59:59'"},
        {"2040116", "01", "TFrmGameStaffOrdTJtwo", "2026-11-21", "2026-12-12", "本段发展", contest(m, d)},
        {"2040228", "01", "TFrmGameStaffOrdTJ", "2026-11-21", "2026-12-12", "本段发展", contest(m, d)},
        {"2040229", "01", "TFrmDeptOrdTJ", "2026-11-21", "2026-12-12", "总累计", contest("2025-12-21", d)},
        {"2040224", "01", "TFrmGameOrdTJ", "2026-11-21", "2026-12-12", "本段完成", contest(m, d)},
        {"2040122", "01", "TFrmHuaFeeFendan", "2026-12-12", "2026-12-12", "分担金额",
         "select f.share_value from tbm_favour_reso f join tcm_user u on u.user_id=f.user_id and u.state in ('1','2') "
         "where f.state='1' and f.share_num is not null and u.city_id='01'"},
        {"2040128", "01", "TFrmtempDelquery", "2026-11-01", "2026-11-30", "",
         "select count(distinct u.user_id) from tcm_user u join tcm_user_his x on x.user_id=u.user_id where u.state='2' and "
         "u.city_id='01' and x.his_date between '2026-11-01 00:00:00' and '2026-11-30 23:59:59'"},
        {"2040226", "01", "TFrmFeeDtl", "2026-12-12", "2026-12-12", "收费金额",
         "select b.pay_sub_cash from tbm_oper_his a join tbm_pay_info b on b.ework_id=a.ework_id and b.state='1' where "
         "a.state='1' and a.site_id like '01%' and b.pay_date like '2026-12-12%'"},
        {"2040234", "01", "TFrmXianFee", "2026-12-12", "2026-12-12", "金额",
         "select b.pay_sub_cash from tbm_pay_info b join tbm_oper_his h on h.ework_id=b.ework_id and h.state='1' and "
         "h.install_flag in ('0','1','8') where b.state='1' and coalesce(b.initial_type_id,'01')='01' and h.site_id like '01%' "
         "and b.pay_date like '2026-12-12%'"},
        {"2040235", "01", "TFrmlargess", "2026-11-21", "2026-12-12", "",
         "select count(*) from tbm_terminal_reso m join tbm_oper_his h on h.ework_id=m.ework_id and h.state='1' and "
         "h.install_flag in ('0','1','8') where m.state='1' and m.gift_name is not null and h.city_id='01' and "
         "h.accept_date between '2026-11-21 00:00:00' and '2026-12-12 23:59:59'"},
        {"2040236", "01", "TFrmNewIccID", "2026-11-20", "2026-11-20", "金额",
         "select total_fee from tbm_oper_his where state='1' and install_flag in ('0','1','8') and sub_oper_id like '%商务行%' "
         "and city_id='01' and accept_date like '2026-11-20%'"},
    };
    // For each case: open the screen through ShowForm in the case's city, check which class came
    // back, set the window, and run the query. There must be no message and at least one row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.screen);
        auto* s = qobject_cast<reports::ListScreen*>(showForm(c.code, c.city));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->objectName().toStdString(), c.screen);
        window(s, c.begin, c.end);
        s->BitBtnqueryClick();
        EXPECT_EQ(messages(), QStringList());
        EXPECT_FALSE(s->resultRows().isEmpty());
        // An empty `total` compares the row count with a database count, as text. Otherwise the
        // database sum must be non-zero, so that two zero totals cannot pass, and it must match
        // the screen's 合计 exactly as Money::text formats it.
        if (*c.total) {
            const common::Money expected = sum(c.sql);
            EXPECT_FALSE(expected.isZero());
            EXPECT_EQ(s->totalOf(QString::fromUtf8(c.total)).toStdString(), expected.text().toStdString());
        } else {
            EXPECT_EQ(std::to_string(s->resultRows().size()), scalar(c.sql));
        }
        // Events are processed after closing, so the screen is gone before the next case opens
        // another.
        s->close();
        QApplication::processEvents();
    }
}

// Runs a step once a modal window of the class shows (the chooser, the print-data window).
void whenModal(const char* className, std::function<void(QWidget*)> step) {
    // Polls every 10 ms for the active modal widget whose class name matches exactly, namespace
    // included. It must be armed before the call that opens the modal, because the timer runs
    // inside that modal's event loop. The timer is stopped and scheduled for deletion before
    // `step` runs, so `step` runs once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, className, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || qstrcmp(modal->metaObject()->className(), className) != 0) return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

// Both watchers are armed before BitBtnprintClick, which is expected to open the column chooser
// and then the print-data window.
TEST_F(ListScreens, TheListGoesToTheColumnChooserAndThePrintDataWindow) {
    auto* s = qobject_cast<reports::ListScreen*>(showForm("20318", "01"));
    ASSERT_NE(s, nullptr);
    window(s, "2026-12-12", "2026-12-12");
    s->BitBtnqueryClick();
    QStringList offered;
    whenModal("reports::TfrmColumnChooser", [&](QWidget* chooser) {
        ui::driver::ScreenDriver d(chooser);
        // The chosen list is captured before anything is removed; the check below expects 13
        // entries.
        offered = d.dump("LBChosen");
        // After 用户名称 is removed, the printout check below expects 刘先生 to be absent.
        d.choose("LBChosen", "用户名称");
        d.click("BtnRemove");
        d.click("BtnOK");
    });
    whenModal("reports::TfrmPrintData", [&](QWidget* w) {
        ui::driver::ScreenDriver d(w);
        d.click("BitBtnprint");
        // The scripted file dialog is queued before save is clicked, so it answers with "oncefees"
        // and choice 2. The workbook is then read back as oncefees.xls.
        files.queueChoice(QDir::current().filePath("oncefees"), 2);
        d.click("BitBtnsave");
        d.click("BitBtnclose");
    });
    s->BitBtnprintClick();
    EXPECT_EQ(offered.size(), 1 + 12);
    ASSERT_EQ(printer.jobs().size(), 1u);
    QString printed;
    for (const auto& line : printer.transcript(printer.jobs().front())) printed += line + "\n";
    // The printout must carry the title, the invoice-number heading, an invoice number, 合计 and
    // 300.
    for (const char* shown : {"一次性费用详单查询", "发票号", "FP00012001", "合计", "300"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(printed.contains(QString::fromUtf8("刘先生")));
    // Saved as a workbook, the amounts are numbers and the texts stay texts.
    const QJsonObject cells = reporttest::readXls(QDir::current().filePath("oncefees.xls"));
    // Cells are keyed "R<row>C<col>" as readXls builds them. Row 4 holds the headings and row 5
    // the first data row, where column 4 must be numeric and column 2 text.
    EXPECT_EQ(cells.value("R4C2").toString(), "发票号");
    EXPECT_EQ(cells.value("R4C4").toString(), "金额");
    EXPECT_TRUE(cells.value("R5C4").isDouble()) << cells.value("R5C4").toVariant().toString().toStdString();
    EXPECT_TRUE(cells.value("R5C2").isString());
}

// Each row gives a date and its expected year start, year end and month start. For 2026-01-05, the
// month start is the 21st of the previous month, 2025-12-21, and the year runs from 2025-12-21 to
// 2026-12-21.
TEST_F(ListScreens, ContestPeriodsAreTheServersAndTheRankingsCountTheContestMonth) {
    struct P {
        const char *date, *year, *yearEnd, *month;
    } periods[] = {{"2026-12-12", "2025-12-21", "2026-12-21", "2026-11-21"},
                   {"2026-01-05", "2025-12-21", "2026-12-21", "2025-12-21"},
                   {"2024-03-01", "2023-12-21", "2024-12-21", "2024-02-21"}};
    for (const P& p : periods) {
        const reports::ContestPeriods got = reports::contestPeriods(p.date);
        EXPECT_EQ(got.yearStart.toStdString(), p.year) << p.date;
        EXPECT_EQ(got.yearEnd.toStdString(), p.yearEnd) << p.date;
        EXPECT_EQ(got.monthStart.toStdString(), p.month) << p.date;
    }
    // A contest screen opens on the contest month ending today.
    reports::ListScreen* s = open("TFrmGameOrdQueryNew");
    ASSERT_NE(s, nullptr);
    const QString today = s->findChild<QDateEdit*>("DPTDEj")->date().toString("yyyy-MM-dd");
    EXPECT_EQ(s->findChild<QDateEdit*>("DPTDBj")->date().toString("yyyy-MM-dd"), reports::contestPeriods(today).monthStart);
    s->close();

    // The ranking of the units: 本月累计 from the contest month's start, 总累计 from the year's,
    // plans from para 090, ranks by the year.
    reports::ListScreen* r = open("TFrmGameOrdTJ");
    ASSERT_NE(r, nullptr);
    window(r, "2026-12-12", "2026-12-12");
    r->BitBtnqueryClick();
    EXPECT_EQ(r->totalOf("本段完成").toStdString(), scalar(contest("2026-12-12", "2026-12-12")));
    EXPECT_EQ(r->totalOf("本月累计").toStdString(), scalar(contest("2026-11-21", "2026-12-12")));
    EXPECT_EQ(r->totalOf("总累计").toStdString(), scalar(contest("2025-12-21", "2026-12-12")));
    EXPECT_EQ(r->totalOf("年计划"), "100");  // units with contest orders only
    ASSERT_FALSE(r->resultRows().isEmpty());
    // The first row must be rank 1, the unit 市区营业部.
    EXPECT_EQ(r->resultRows().first().value(0), "1");
    EXPECT_EQ(r->resultRows().first().value(1), "市区营业部");
}

// tableOf maps a login city to its own table name. The inputs "3" and "0'" both yield an empty
// name.
TEST_F(ListScreens, CashFeesGoToTheTableOfTheLoginCity) {
    EXPECT_EQ(TFrmXianFee::tableOf("01"), "wtd_xf_tj_01");
    EXPECT_EQ(TFrmXianFee::tableOf("3"), "");
    EXPECT_EQ(TFrmXianFee::tableOf("0'"), "");
    // Ordering the rows makes the before-and-after comparison independent of row order.
    const char* city01 = "select km, cash from wtd_xf_tj_01 order by km, cash";
    const auto before01 = rows(city01);
    ASSERT_FALSE(before01.empty());
    // City 03: its own table is rebuilt, city 01's stays as it was.
    QStringList login03 = reporttest::kLogin;
    login03.replaceInStrings("cityid=01", "cityid=03");
    // The global login context switches to city 03 before the screen is built, so the query
    // rebuilds wtd_xf_tj_03 and must leave city 01's rows unchanged.
    login(login03);
    reports::ListScreen* s = open("TFrmXianFee");
    ASSERT_NE(s, nullptr);
    window(s, "2026-01-01", "2026-12-31");
    s->BitBtnqueryClick();
    // Any messages from the run are cleared here without being checked.
    messages();
    EXPECT_EQ(rows(city01), before01);
    EXPECT_EQ(std::to_string(s->resultRows().size()), scalar("select count(*) from wtd_xf_tj_03"));
}

// The balance is the prepayments plus the bonuses less the charges: 100 + 20 − 15.5 = 104.5.
TEST_F(ListScreens, PrepaidBalanceIsPrepaymentsAndBonusesLessTheCharges) {
    auto* s = qobject_cast<TfrmPHSPrePayQuery*>(showForm("2040118", "01"));
    ASSERT_NE(s, nullptr);
    auto* num = s->findChild<QLineEdit*>("EdtNum");
    num->setText("66010060");
    s->BitBtnqueryClick();
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(s->value("EdtName"), "钱六十");
    EXPECT_EQ(s->value("EdtPrepay"), "100");
    EXPECT_EQ(s->value("EdtGive"), "20");
    EXPECT_EQ(s->value("EdtUsed"), "15.5");
    EXPECT_EQ(s->value("EdtBalance"), "104.5");
    // Exactly one top-up row is listed for this number.
    EXPECT_EQ(s->topUps()->rowCount(), 1);
    // Not prepaid, unknown, empty: refused, nothing shown.
    for (const char* n : {"82010001", "69999999", ""}) {
        num->setText(n);
        s->BitBtnqueryClick();
        const QStringList shown = messages();
        EXPECT_EQ(shown.size(), 1) << n;
        if (*n == '8') {
            EXPECT_EQ(shown.value(0), "号码82010001不是预付费小灵通用户");
        }
        EXPECT_EQ(s->value("EdtBalance"), "") << n;
    }
    s->close();
}

}  // namespace
