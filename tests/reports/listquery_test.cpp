// The list queries 2040123 to 2040130: the cross-table rules as a table, the fee detail query
// worked by the driver against the in-process server (city 05 of listquery.sql over the demo
// city), its totals against the database, sorting by heading, the hand-over to the column
// chooser and the print-data window, and every member on the demo city.
#include "reports/crosstable.h"
#include "reports/tfrmcolumnchooser.h"
#include "reports/tfrmprintdata.h"
#include "reports/tfrmtollquerynew.h"
#include "reports/tfrmtollquerynewfive.h"
#include "reports/tfrmtollquerynewfour.h"
#include "reports/tfrmtollquerynewsix.h"
#include "reports/tfrmtollquerynewthree.h"
#include "reports/tfrmtollquerynewtwo.h"

#include "report_support.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <functional>

// Lets GoogleTest print QString values as quoted UTF-8 text when an assertion fails, instead of
// raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using common::Money;
using reports::CrossTable;
using reporttest::ReportTest;

// ---------------------------------------------------------------------------------------
// The cross-table

struct In {
    // One result row as given to CrossTable::add: the row key, the row's text, the item that picks
    // the column, and the amount as text.
    const char *key, *text, *column, *amount;
};

// Rows as "text | cells... | total", then "合计 | column totals | grand total".
QStringList layout(const CrossTable& t) {
    QStringList out{t.columns().join(',')};
    for (const auto& r : t.rows()) {
        QStringList cells{r.texts.join('/')};
        for (const auto& c : r.cells) cells << CrossTable::text(c);
        cells << r.total.text();
        out << cells.join(" | ");
    }
    QStringList sums{"合计"};
    for (int c = 0; c < int(t.columns().size()); ++c) sums << t.columnTotal(c).text();
    sums << t.grandTotal().text();
    out << sums.join(" | ");
    return out;
}

TEST(CrossTable, LaysResultRowsOutByKeyAndItem) {
    // Worked case three: o1 at the first hall adds 50 under 初装费. o1 with the same item at the
    // second hall opens a second row holding 30. 手续费 20 then fills the first row's free cell. Row
    // totals are 70 and 30, and the grand total is 100.
    const struct {
        const char* what;
        std::vector<In> in;
        QStringList out;
    } cases[] = {
        {"a zero amount makes neither row nor column",
         {{"o1", "张三", "初装费", "200"}, {"o2", "李四", "手续费", "0"}, {"o1", "张三", "调测费", "0.00"}},
         {"初装费", "张三 | 200 | 200", "合计 | 200 | 200"}},
        {"an item met later gets its column; earlier rows stay empty there",
         {{"o1", "张三", "初装费", "200"}, {"o2", "李四", "初装费", "150.5"}, {"o2", "李四", "包年上网费", "1200"}},
         {"初装费,包年上网费", "张三 | 200 |  | 200", "李四 | 150.5 | 1200 | 1350.5", "合计 | 350.5 | 1200 | 1550.5"}},
        {"the same order and item twice starts a further row, later amounts fill its first free cell",
         {{"o1", "张三@一厅", "初装费", "50"}, {"o1", "张三@二厅", "初装费", "30"}, {"o1", "张三@二厅", "手续费", "20"}},
         {"初装费,手续费", "张三@一厅 | 50 | 20 | 70", "张三@二厅 | 30 |  | 30", "合计 | 80 | 20 | 100"}},
        {"exact decimals, refunds and the server's short forms",
         {{"o1", "a", "x", ".1"}, {"o2", "b", "x", ".2"}, {"o3", "c", "x", "-.3"}, {"o3", "c", "y", "0.005"}},
         {"x,y", "a | 0.1 |  | 0.1", "b | 0.2 |  | 0.2", "c | -0.3 | 0.005 | -0.295", "合计 | 0 | 0.005 | 0.005"}},
        {"an empty amount makes its row and column and adds nothing",
         {{"o1", "a", "x", ""}, {"o1", "a", "y", "5"}},
         {"x,y", "a |  | 5 | 5", "合计 | 0 | 5 | 5"}},
    };
    // Each case builds a fresh table. Each row's text is passed as a one-element list.
    for (const auto& c : cases) {
        CrossTable t;
        for (const In& i : c.in) t.add(i.key, {QString::fromUtf8(i.text)}, i.column, i.amount);
        EXPECT_EQ(layout(t), c.out) << c.what;
        Money rows;
        for (const auto& r : t.rows()) rows += r.total;
        // Checks that the row totals add up to the grand total, independent of the column totals
        // shown in the layout.
        EXPECT_EQ(rows, t.grandTotal()) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// The screens

const QStringList kCity05 = {"StaffId=050001",        "StaffName=刘一",       "siteid=05000011",
                             "SiteName=南区营业厅",   "cityid=05",            "gs_PBranch_Cur=05000001",
                             "gs_PSite_Cur=05000011", "gs_PSiteName_Cur=南区营业厅", "loginlevel=1"};

class ListQueryTest : public ReportTest {
public:
    // As ReportTest sets up, over the demo city and city 05.
    void SetUp() override {
        // This differs from ReportTest's setup only in the fixtures: listquery.sql loads after
        // demo.sql, so city 05's rows sit beside the demo city.
        reporttest::app();
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("db/demo.sql"), testsupport::sourcePath("tests/reports/listquery.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        // Each test works in a fresh temporary directory, so saved files such as fees.txt never
        // carry over between tests.
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        const QString address = QString::fromStdString(server->address());
        // Points the client at this test's server before login runs.
        TGloble::addresses().PUBAddr = address;
        login(kCity05);
        ui::setDialogs(&dialogs);
        ui::setPrinting(&printer);
        ui::setFileDialogs(&files);
        // The chooser remembers choices between runs (the hand-over test depends on that).
        // Clearing them makes each test start with the full column set.
        reports::TfrmColumnChooser::forgetChoices();
    }

    template <class Screen>
    void openQuery(const QString& name, const QString& from = "2026-12-12", const QString& to = "2026-12-12") {
        screen = open<Screen>(name);
        driver = std::make_unique<ui::driver::ScreenDriver>(screen);
        driver->set("DPTDBj", from);
        driver->set("DPTDEj", to);
    }
    // Every helper below reads through the list's model, so the helpers see rows in the order the
    // current sort leaves them.
    QTreeView* list() { return screen->findChild<QTreeView*>("ListView1"); }
    QAbstractItemModel* model() { return list()->model(); }
    int rows() { return model()->rowCount(); }
    QString cell(int r, int c) { return model()->data(model()->index(r, c)).toString(); }
    QStringList captions() {
        QStringList out;
        for (int c = 0; c < model()->columnCount(); ++c) out << model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QStringList column(int c) {
        QStringList out;
        for (int i = 0; i < rows(); ++i) out << cell(i, c);
        return out;
    }
    // Returns -1 when no heading matches.
    int columnOf(const QString& caption) { return int(captions().indexOf(caption)); }
    // Runs a step once a modal window of the class shows (the chooser, the print-data window).
    void whenModal(const char* className, std::function<void(QWidget*)> step) {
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

    QWidget* screen = nullptr;
    std::unique_ptr<ui::driver::ScreenDriver> driver;
};

// Fee rows in state 1 whose order history row is also in state 1, at sites whose id starts with
// 05, on the test day.
const std::string kPaid =
    " from tbm_oper_his a join tbm_pay_info b on a.ework_id = b.ework_id and b.state = '1' and a.state = '1'"
    " where a.site_id like '05%' and b.pay_date between '2026-12-12 00:00:00' and '2026-12-12 23:59:59'";

TEST_F(ListQueryTest, FeeDetailsAgreeWithTheDatabase) {
    openQuery<TFrmTollQueryNew>("TFrmTollQueryNew");
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList());
    const QStringList fixed = {"序号", "接入号", "定单", "用户名", "甲乙类", "产品", "动作", "收费营业厅", "收费员工"};
    // The item columns follow the fixed ones, with one 合计 column last.
    EXPECT_EQ(captions(), fixed + QStringList({"初装费", "手续费", "包年上网费", "合计"}));
    // One row per order; the order whose fees net to zero is not there; the order paid in
    // two halls has two rows.
    const QStringList orders = {"052612000001", "052612000002", "052612000003", "052612000004", "052612000006",
                                "052612000006", ""};
    // The empty string at the end is the totals row, which has no order.
    EXPECT_EQ(column(2), orders);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5", "6", "合计"}));
    EXPECT_EQ(column(3).mid(0, 4), (QStringList{"张三", "李四", "王五", "阿明"}));
    // The number of data rows. The last row of the list is the totals row.
    const int n = rows() - 1;
    // Each item column's 合计 is the database's sum of the item; each row's 合计 is the sum of
    // its cells; the corner is the database's total.
    for (const char* item : {"初装费", "手续费", "包年上网费"}) {
        const int c = columnOf(item);
        Money total;
        for (int r = 0; r < n; ++r) total += Money::fromText(cell(r, c));
        // The item name is matched through tpm_acct_item_type to find the item id used in the fee
        // rows.
        const Money db = sum("select b.pay_sub_cash" + kPaid +
                             " and b.pay_sub_id = (select acct_item_type_id from tpm_acct_item_type where acct_item_type_name = '" +
                             item + "')");
        EXPECT_EQ(Money::fromText(cell(n, c)), db) << item;
        EXPECT_EQ(total, db) << item;
    }
    const int totalColumn = columnOf("合计");
    Money rows;
    for (int r = 0; r < n; ++r) {
        Money cells;
        // The item cells lie between the fixed columns and the 合计 column.
        for (int c = int(fixed.size()); c < totalColumn; ++c) cells += Money::fromText(cell(r, c));
        EXPECT_EQ(Money::fromText(cell(r, totalColumn)), cells) << r;
        rows += cells;
    }
    const Money db = sum("select b.pay_sub_cash" + kPaid);
    // The figure is pinned so that an empty database and an empty list cannot agree.
    EXPECT_EQ(db.text(), "1499.5");
    EXPECT_EQ(cell(n, totalColumn), db.text());
    EXPECT_EQ(rows, db);
    // The second hall's row of order 6 names its hall and staff.
    EXPECT_EQ(cell(5, 7), "南区二厅");
    EXPECT_EQ(cell(5, 8), "陈二");
    EXPECT_EQ(cell(0, 5), "普通电话");

    // A second query drops the item columns of the first.
    driver->check("ChkItem", true);
    driver->choose("CBacctItem", "手续费");
    driver->click("BitBtnquery");
    EXPECT_EQ(captions(), fixed + QStringList({"手续费", "合计"}));
    // Only three orders carry 手续费: 9 + 10 + 100 gives the 119 on the totals row.
    EXPECT_EQ(column(columnOf("合计")), (QStringList{"9", "10", "100", "119"}));
}

// The item summary: items by name, halls (the columns) by their code, on every store; the
// item whose fees net to zero is left out.
TEST_F(ListQueryTest, TheItemSummaryListsItemsByNameAndHallsByCode) {
    openQuery<TFrmTollQueryNewTwo>("TFrmTollQueryNewTwo");
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(captions(), (QStringList{"序号", "科目", "南区营业厅", "南区二厅", "合计"}));
    EXPECT_EQ(column(1), (QStringList{"包年上网费", "初装费", "手续费", ""}));
    // 1200.5 + 150 + 119 = 1469.5 for the first hall.
    EXPECT_EQ(column(2), (QStringList{"1200.5", "150", "119", "1469.5"}));
    EXPECT_EQ(column(3), (QStringList{"", "30", "", "30"}));
    // Row totals add the two halls, for example 150 + 30 = 180. The corner is 1469.5 + 30 =
    // 1499.5, the same figure as the fee detail query.
    EXPECT_EQ(column(4), (QStringList{"1200.5", "180", "119", "1499.5"}));
}

TEST_F(ListQueryTest, RefusalsAndEmptyResults) {
    openQuery<TFrmTollQueryNew>("TFrmTollQueryNew", "2026-01-01", "2026-01-31");
    // Printing before any query has run gives a message instead of a print.
    driver->click("BitBtnprint");
    EXPECT_EQ(messages(), QStringList{"没有可供列表的数据"});
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"没有符合的结果返回"});
    EXPECT_EQ(rows(), 0);
    // An order number holding a quote is looked for as typed: nothing found, nothing broken.
    driver->check("chkfinishdate", false);
    driver->check("ChkEwork", true);
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"请输入定单号"});
    driver->set("EdtEwork", "052612000001' or '1'='1");
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"没有符合的结果返回"});
    // The spaces around the number are trimmed, so the order is found.
    driver->set("EdtEwork", " 052612000002 ");
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(column(2), QStringList({"052612000002", ""}));
    // The staff filter without a chosen staff member brings up a prompt.
    driver->check("Chkstaff", true);
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"请选择员工"});
    // Choosing a hall fills the staff picker with its staff.
    driver->choose("CBClass", "南区二厅");
    driver->choose("CBStaff", "陈二");
    // With the order filter off, the query is limited by the chosen hall and staff only.
    driver->check("ChkEwork", false);
    driver->click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(column(2), QStringList({"052612000006", ""}));
    EXPECT_EQ(column(columnOf("合计")), QStringList({"30", "30"}));
}

TEST_F(ListQueryTest, HeadingsSortNumbersByValueAndNamesByPinyinWithTheTotalsRowLast) {
    openQuery<TFrmTollQueryNew>("TFrmTollQueryNew");
    driver->click("BitBtnquery");
    QHeaderView* header = list()->header();
    const int fee = columnOf("手续费");
    // Emitting the signal stands for a click on the heading. The first click sorts ascending and
    // the second descending. Empty cells stay after the numbers in both directions, and the totals
    // row stays last.
    emit header->sectionClicked(fee);
    EXPECT_EQ(column(fee), (QStringList{"9", "10", "100", "", "", "", "119"}));
    emit header->sectionClicked(fee);
    EXPECT_EQ(column(fee), (QStringList{"100", "10", "9", "", "", "", "119"}));
    emit header->sectionClicked(3);
    // Names are ordered by their pinyin spelling, not by code point.
    EXPECT_EQ(column(3), (QStringList{"阿明", "李四", "钱七", "钱七", "王五", "张三", ""}));
    emit header->sectionClicked(3);
    EXPECT_EQ(column(3), (QStringList{"张三", "王五", "钱七", "钱七", "李四", "阿明", ""}));
    // Amounts with decimals sort by value too.
    const int total = columnOf("合计");
    emit header->sectionClicked(total);
    // Text order would put 100, 109 and 1200.5 before 30. Here the values sort as numbers.
    EXPECT_EQ(column(total), (QStringList{"10", "30", "50", "100", "109", "1200.5", "1499.5"}));
    // The running number sorts as a number although the totals row holds "合计".
    emit header->sectionClicked(0);
    emit header->sectionClicked(0);
    EXPECT_EQ(column(0), (QStringList{"6", "5", "4", "3", "2", "1", "合计"}));
}

TEST_F(ListQueryTest, TheHandOverPrintsAndSavesTheChosenColumnsOnly) {
    openQuery<TFrmTollQueryNew>("TFrmTollQueryNew");
    driver->click("BitBtnquery");
    QStringList offered;
    // Removes seven columns, leaving 序号, 定单, 用户名, 初装费, 手续费 and 合计. It then moves 手续费 up one place,
    // above 初装费; the saved header below shows that order.
    whenModal("reports::TfrmColumnChooser", [&](QWidget* chooser) {
        ui::driver::ScreenDriver d(chooser);
        offered = d.dump("LBChosen");
        for (const char* c : {"接入号", "甲乙类", "产品", "动作", "收费营业厅", "收费员工", "包年上网费"}) {
            d.choose("LBChosen", c);
            d.click("BtnRemove");
        }
        d.choose("LBChosen", "手续费");
        d.click("BtnUp");
        d.click("BtnOK");
    });
    whenModal("reports::TfrmPrintData", [&](QWidget* window) {
        ui::driver::ScreenDriver d(window);
        d.click("BitBtnprint");
        // The file name is queued before the save click, so the save dialog takes it; the file is
        // read back as fees.txt.
        files.queueChoice(QDir::current().filePath("fees"), 4);
        d.click("BitBtnsave");
        d.click("BitBtnclose");
    });
    // Both watchers are set up before this click. The chooser and then the print-data window are
    // each handled as they become the active modal window.
    driver->click("BitBtnprint");
    EXPECT_EQ(offered.size(), 1 + 13);
    ASSERT_EQ(printer.jobs().size(), 1u);
    QString printed;
    for (const auto& line : printer.transcript(printer.jobs().front())) printed += line + "\n";
    for (const char* shown : {"费用详单查询", "序号", "定单", "用户名", "手续费", "初装费", "合计", "052612000003",
                              "制表部门:  南区营业厅", "制表员工:  刘一", "合计:"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown;
    for (const char* left : {"接入号", "82050003", "普通电话", "包年上网费", "南区二厅", "陈二"})
        EXPECT_FALSE(printed.contains(QString::fromUtf8(left))) << left;
    // The saved text has the chosen columns in the chosen order.
    QFile saved(QDir::current().filePath("fees.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split("\r\n");
    EXPECT_EQ(lines.value(3), "序号\t定单\t用户名\t手续费\t初装费\t合计");
    EXPECT_EQ(lines.value(4), "1\t052612000001\t张三\t9\t100\t109");
    EXPECT_EQ(lines.value(10), "合计\t\t\t119\t180\t1499.5");
    EXPECT_EQ(lines.value(11), "\t\t\t合计:\t\t");

    // The fixed columns left out stay out next time; the items are offered again.
    whenModal("reports::TfrmColumnChooser", [&](QWidget* chooser) {
        offered = ui::driver::ScreenDriver(chooser).dump("LBAvail");
        ui::driver::ScreenDriver(chooser).click("BtnCancel");
    });
    driver->click("BitBtnprint");
    EXPECT_EQ(offered.size(), 1 + 6);
    EXPECT_EQ(printer.jobs().size(), 1u);
}

// Every member lists rows for the demo window, and its 合计 is the demo city's takings.
TEST_F(ListQueryTest, EveryMemberListsTheDemoCity) {
    // Switches to the demo login, so every member runs over the demo city for the whole month.
    login(reporttest::kLogin);
    const Money db = sum("select b.pay_sub_cash from tbm_oper_his a join tbm_pay_info b on a.ework_id = b.ework_id"
                         " and b.state = '1' and a.state = '1' where a.site_id like '01%'"
                         " and b.pay_date between '2026-12-01 00:00:00' and '2026-12-31 23:59:59'");
    // Guards the check at the end of the loop, which would prove nothing against a zero total.
    ASSERT_FALSE(db.isZero());
    const struct {
        std::function<void(ListQueryTest*)> open;
        QStringList fixed;
        // A text that must appear in column 1 of some row.
        QString row;  // a row's first fixed text
    } members[] = {
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNew>("TFrmTollQueryNew", "2026-12-01", "2026-12-31"); },
         {"序号", "接入号"}, "66010003"},
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNewTwo>("TFrmTollQueryNewTwo", "2026-12-01", "2026-12-31"); },
         {"序号", "科目"}, "初装费"},
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNewThree>("TFrmTollQueryNewThree", "2026-12-01", "2026-12-31"); },
         {"序号", "产品", "定单数"}, "ADSL"},
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNewfour>("TFrmTollQueryNewfour", "2026-12-01", "2026-12-31"); },
         {"序号", "产品", "动作", "定单数"}, "ADSL"},
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNewfive>("TFrmTollQueryNewfive", "2026-12-01", "2026-12-31"); },
         {"序号", "产品", "动作", "定单数"}, "ADSL"},
        {[](ListQueryTest* t) { t->openQuery<TFrmTollQueryNewSix>("TFrmTollQueryNewSix", "2026-12-01", "2026-12-31"); },
         {"序号", "产品"}, "ADSL"},
    };
    for (const auto& m : members) {
        m.open(this);
        // Labels any failure inside this pass with the screen's object name.
        SCOPED_TRACE(screen->objectName().toStdString());
        driver->click("BitBtnquery");
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(captions().mid(0, m.fixed.size()), m.fixed);
        EXPECT_GT(rows(), 2);
        EXPECT_TRUE(column(1).contains(m.row)) << column(1).join(',').toStdString();
        const int last = rows() - 1;
        // The bottom-right cell is the grand total, which must equal the month's fee sum for the
        // demo city.
        EXPECT_EQ(cell(last, model()->columnCount() - 1), db.text());
        screen->close();
        // Lets the close finish before the next member opens.
        QApplication::processEvents();
    }
}

}  // namespace
