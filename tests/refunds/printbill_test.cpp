// 发票打印窗口 (TFrmprintbill) against the demo city and tests/refunds/bills.sql: the query
// condition, the three print modes, the once-only rule and the print records.
#include "billing_fixture.h"

#include "common/invoicelayout.h"
#include "controls/tsortlv.h"
#include "refunds/printbillrules.h"
#include "refunds/tfrmaddtolllhc.h"
#include "refunds/tfrmprintbill.h"
#include "refunds/tfrmreturntolllhc.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

using billingtest::BillingTest;
using common::Money;

namespace {

// Each test owns its screen through screen, and open() replaces it. The query helpers tick the
// condition's box, fill its key and call the query slot directly, just as a click would.
class PrintBill : public BillingTest {
protected:
    void open() {
        screen = std::make_unique<TFrmprintbill>();
        screen->show();
    }
    void queryOrder(const QString& order) {
        child<QCheckBox>(screen.get(), "chkorderid")->setChecked(true);
        child<QLineEdit>(screen.get(), "Edtorderid")->setText(order);
        screen->BitBtnqueryClick();
    }
    void queryAsk(const QString& ask) {
        child<QCheckBox>(screen.get(), "chkaskid")->setChecked(true);
        child<QLineEdit>(screen.get(), "Edtaskid")->setText(ask);
        screen->BitBtnqueryClick();
    }
    // Only counter invoices (bill_type '1') are read, in print_id order. The tests expect "1" for
    // a printed invoice and "0" when the printer failed.
    QStringList prints(const std::string& order) {
        return db("select print_flag from tbm_bill_print where bill_type = '1' and ework_id = '" + order + "' order by print_id");
    }
    // By the tests, a transcript starts with a PRINT line holding the job title, followed by lines
    // such as TEXT x y "text", with a font on some lines.
    QStringList texts(int job) const { return ui::RecordingPrinting::transcript(printer.jobs().at(std::size_t(job))); }

    std::unique_ptr<TFrmprintbill> screen;
};

// The match is a substring match, so a test can check a quoted text without its coordinates.
bool hasLine(const QStringList& transcript, const QString& part) {
    for (const QString& l : transcript)
        if (l.contains(part)) return true;
    return false;
}

}  // namespace

// An action type, a product or an old product alone is not a condition. Action type combined with
// product or pack is accepted. A ticked application box with no text is EmptyKey, while a ticked
// user name passes even when empty. In the generated SQL, O'Neil becomes O''Neil inside the like
// pattern.
TEST(PrintBillRules, QueryConditions) {
    using refunds::BillQuery;
    using refunds::BillQueryCheck;
    struct Case {
        const char* what;
        BillQuery q;
        BillQueryCheck check;
    };
    BillQuery action;
    action.actionOn = true;
    BillQuery product;
    product.productOn = true;
    BillQuery actionProduct = action;
    actionProduct.productOn = true;
    BillQuery actionPack = action;
    actionPack.packOn = true;
    BillQuery emptyAsk;
    emptyAsk.askOn = true;
    BillQuery old;
    old.oldProductOn = true;
    BillQuery user;
    user.userOn = true;
    const Case cases[] = {
        {"action alone", action, BillQueryCheck::NoCondition},     {"product alone", product, BillQueryCheck::NoCondition},
        {"old product alone", old, BillQueryCheck::NoCondition},   {"action and product", actionProduct, BillQueryCheck::Ok},
        {"action and pack", actionPack, BillQueryCheck::Ok},       {"application box empty", emptyAsk, BillQueryCheck::EmptyKey},
        {"user name (even empty)", user, BillQueryCheck::Ok},
    };
    for (const Case& c : cases) EXPECT_EQ(refunds::CheckBillQuery(c.q), c.check) << c.what;
    BillQuery quoted;
    quoted.userOn = true;
    quoted.user = QStringLiteral("O'Neil");
    EXPECT_TRUE(refunds::BillQuerySql(quoted).endsWith(QStringLiteral(" and user_name like '%O''Neil%' order by ework_id")));
}

TEST(PrintBillRules, LinesOfTheTwoForms) {
    const QList<refunds::BillFee> fees = {{QStringLiteral("手续费"), Money::fromYuan(20), QStringLiteral("1"), QStringLiteral("1")},
                                          {QStringLiteral("不印"), Money::fromYuan(5), QStringLiteral("0"), QStringLiteral("1")},
                                          {QStringLiteral("未缴"), Money::fromYuan(7), QStringLiteral("1"), QStringLiteral("0")}};
    // For the counter form with a count of 3, only the row flagged "1" in both third and fourth
    // fields is kept, and its amount becomes 20 × 3 = 60. The monthly form keeps all three rows
    // and takes printed from the third field alone.
    const auto counter = refunds::BillLines(fees, 3, false);
    ASSERT_EQ(counter.size(), 1);
    EXPECT_EQ(counter[0].amount, Money::fromYuan(60));
    const auto monthly = refunds::BillLines(fees, 1, true);
    ASSERT_EQ(monthly.size(), 3);  // every row keeps its place
    EXPECT_FALSE(monthly[1].printed);
    EXPECT_TRUE(monthly[2].printed);  // printed whatever its state
}

// The action type alone is not enough, so the refusal is shown before any query runs.
TEST_F(PrintBill, QueryNeedsEnoughConditions) {
    open();
    child<QCheckBox>(screen.get(), "chkactiontype")->setChecked(true);
    screen->BitBtnqueryClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请选择查询条件或满足要求的查询条件")});
}

// A single-order query disables merged mode. The confirmation names the order, the invoice carries
// the order at (165, 108) and the 补打 mark, and one record with print_flag 1 is added.
TEST_F(PrintBill, SingleOrderReprintIsRecorded) {
    open();
    queryOrder(QStringLiteral("01TB0001"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), "EditFactCharge")->text(), QStringLiteral("120"));
    EXPECT_FALSE(child<QRadioButton>(screen.get(), "RadioBtnask")->isEnabled());
    screen->BitBtnprintClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("是否打印定单号为:  01TB0001  的发票?")});
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_EQ(t.value(0), QStringLiteral("PRINT 打印用户 01 月发票"));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 165 108 \"01TB0001\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("\"手续费          20.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1050 445 \"￥120.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1085 515 \"补打\"")));
    EXPECT_EQ(prints("01TB0001"), QStringList{QStringLiteral("1")});
}

TEST_F(PrintBill, StatusThreeRefusedAloneAndSkippedInBatch) {
    open();
    queryAsk(QStringLiteral("TB02"));
    // The first row (01TB0004) is carried into next month.
    screen->BitBtnprintClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务费用已经划入下一月,不能打印发票!")});
    EXPECT_TRUE(printer.jobs().empty());
    dialogs.clear();
    // In batch mode the carried-over order is skipped silently. Only 01TB0005 is printed and
    // recorded, and 01TB0004 gets no row.
    child<QRadioButton>(screen.get(), "RadioBtnasksin")->setChecked(true);
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(hasLine(texts(0), QStringLiteral("\"01TB0005\"")));
    EXPECT_TRUE(prints("01TB0004").isEmpty());
    EXPECT_EQ(prints("01TB0005"), QStringList{QStringLiteral("1")});
}

// The one invoice carries the last order of TB01, with that order's lines multiplied by the
// application's three orders: 手续费 20 × 3 = 60 and 预存话费 100 × 3 = 300. The total is 360 in figures
// and in words.
TEST_F(PrintBill, MergedModeTriplesTheLastOrder) {
    open();
    queryAsk(QStringLiteral("TB01"));
    child<QRadioButton>(screen.get(), "RadioBtnask")->setChecked(true);
    screen->BitBtnprintClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("是否打印申请单号为:  TB01  的一张发票?")});
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 165 108 \"01TB0003\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("\"手续费          60.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("\"预存话费       300.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1050 445 \"￥360.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("人民币叁佰陆拾元整")));
    // One record, for the last order.
    EXPECT_EQ(db("select ework_id from tbm_bill_print where ework_id like '01TB%'"), QStringList{QStringLiteral("01TB0003")});
}

// A negative total keeps its sign both in words (prefixed 负) and in figures.
TEST_F(PrintBill, NegativeTotalPrintsTheSign) {
    open();
    queryOrder(QStringLiteral("01TB0006"));
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 310 445 \"人民币负壹拾贰元零伍角整\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1050 445 \"￥-12.50\"")));
}

// The refusal comes before printing, so there is no job and the order's print rows are exactly as
// before.
TEST_F(PrintBill, OnceOnlyRefusalRecordsNothing) {
    open();
    queryOrder(QStringLiteral("012612000012"));  // completed, its invoice printed already
    const QStringList before = prints("012612000012");
    screen->BitBtnprintClick();
    EXPECT_TRUE(printer.jobs().empty());
    EXPECT_TRUE(shownTexts().contains(
        QStringLiteral("该定单已经打过一次发票,不能打印第二次,如果需要可以用一次发票打印换发票,或者退费注销重新受理")));
    EXPECT_EQ(prints("012612000012"), before);
}

TEST_F(PrintBill, AnotherSitesOrderIsRefused) {
    open();
    queryOrder(QStringLiteral("01TB0007"));
    screen->BitBtnprintClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("您登录的点无权打印其它营业点的工单发票!")});
    EXPECT_TRUE(printer.jobs().empty());
}

// Branch 01TB9999's note is printed one line every 25 units from y 175. The sixth line lands at
// 175 + 5 × 25 = 300, and the seventh is not printed.
TEST_F(PrintBill, InvoiceNoteCutAfterSixLines) {
    TGloble::login().gs_PBranch_Cur = QStringLiteral("01TB9999");
    open();
    queryOrder(QStringLiteral("01TB0005"));
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 980 175 \"一二三四五六七八\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 980 300 \"天地玄黄宇宙洪荒\"")));
    EXPECT_FALSE(hasLine(t, QStringLiteral("日月盈昃")));
}

// This branch gets the monthly form, with words, figure and staff id at its own positions further
// down the page and without the 补打 mark.
TEST_F(PrintBill, MonthlyFormOfABranch) {
    TGloble::login().gs_PBranch_Cur = QStringLiteral("01000002");  // site attribute 30 is "1"
    open();
    queryOrder(QStringLiteral("01TB0005"));
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 400 500 \"人民币贰拾元整\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1050 615 \"￥20.00\"")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 1085 650 \" 010001\"")));
    EXPECT_FALSE(hasLine(t, QStringLiteral("补打")));
}

TEST_F(PrintBill, PrinterFailureIsRecordedAsNotPrintedWithoutAMessage) {
    open();
    queryOrder(QStringLiteral("01TB0002"));
    printer.setFailOnBegin(true);
    screen->BitBtnprintClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("是否打印定单号为:  01TB0002  的发票?")});
    EXPECT_EQ(prints("01TB0002"), QStringList{QStringLiteral("0")});
}

// The discount notes of a PHS order: discount 61's name, the serial of the number change and the
// 168 information package (an additional service) on the counter form; on the monthly form only
// discount 74's fixed text and the serial.
TEST_F(PrintBill, DiscountNotesOfAPhsOrder) {
    // Order 01TB0005 is turned into product 3 and given discount 61, a number-change serial and
    // the 168 service, so all three notes show on the counter form. Discount 74's text does not
    // appear there.
    db("update tbm_oper_his set product_id = 3 where ework_id = '01TB0005'");
    db("insert into tbm_user_favour (ework_id, favour_id, pay_idea_id, state) values ('01TB0005', 61, 0, '1')");
    db("insert into tbm_phscorrnum (ework_id, new_ework_id, t_memo) values ('01TB0095', '01TB0005', 'SN0005')");
    db("insert into tpm_serv (serv_id, serv_name, state) values (9168, '168声讯信息台', '1')");
    db("insert into tbm_newfun_info (ework_id, newfunc_id, action_flag, state) values ('01TB0005', '9168', '1', '1')");
    open();
    queryOrder(QStringLiteral("01TB0005"));
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    QStringList t = texts(0);
    EXPECT_EQ(t.filter(QStringLiteral("TEXT 630 180 \"装宽带送小灵通\"")).size(), 2) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 630 380 \"phs串号：SN0005\"")));
    EXPECT_FALSE(hasLine(t, QStringLiteral("预存话费送小灵通")));
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 880 180 \"168信息包月\" 宋体 7")));

    // The screen is reset and reopened after the branch changes. On the monthly form, discount
    // 74's fixed text takes two lines, the serial stays, and discount 61 and the 168 note are left
    // out.
    db("insert into tbm_favour_his (ework_id, favour_id, pay_idea_id, state) values ('01TB0005', 74, 0, '1')");
    TGloble::login().gs_PBranch_Cur = QStringLiteral("01000002");  // the monthly form
    screen.reset();
    open();
    queryOrder(QStringLiteral("01TB0005"));
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 2u);
    t = texts(1);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 730 180 \"预存话费送小灵通\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 730 205 \"（Ⅱ）（每月限额\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 630 380 \"phs串号：SN0005\"")));
    EXPECT_FALSE(hasLine(t, QStringLiteral("装宽带送小灵通")));
    EXPECT_FALSE(hasLine(t, QStringLiteral("168信息包月")));
}

// A click on the heading of 实收金额 sorts the charged records by amount, a second click reverses
// them; the other lists of the screen sort as well.
TEST_F(PrintBill, AmountColumnSortsByValue) {
    // The extra 100 fee gives column 5 the values -20, 7.5 and 100. Sorted as text, "100" would
    // come before "7.5", so the expected order proves the sort is by value.
    db("insert into tbm_pay_info (pay_info_id, ework_id, ask_id, city_id, pay_record, pay_sub_id, must_cash, favour_cash, "
       "pay_sub_cash, initial_type_id, print_flag, state) values (990099, '01TB0006', 'TB06', '01', 3, 1003, 100, 0, 100, '01', "
       "'1', '1')");
    open();
    queryOrder(QStringLiteral("01TB0006"));
    auto* fees = child<QTreeWidget>(screen.get(), "ListView1");
    auto column = [fees](int c) {
        QStringList out;
        for (int i = 0; i < fees->topLevelItemCount(); ++i) out << fees->topLevelItem(i)->text(c);
        return out;
    };
    ASSERT_EQ(column(5).size(), 3);
    // A second click on the same heading reverses the order.
    emit fees->header()->sectionClicked(5);
    EXPECT_EQ(column(5), (QStringList{"-20", "7.5", "100"}));
    emit fees->header()->sectionClicked(5);
    EXPECT_EQ(column(5), (QStringList{"100", "7.5", "-20"}));
    auto* sorter = screen->findChild<controls::TSortLV*>();
    ASSERT_NE(sorter, nullptr);
    // The screen's one sorter serves its three lists. Each of the four refund and supplement
    // screens must likewise have a sorter holding three lists.
    const std::vector<QTreeWidget*> attached = sorter->lists();
    for (const char* name : {"ListVwoper", "ListView1", "listvwserv"})
        EXPECT_NE(std::ranges::find(attached, child<QTreeWidget>(screen.get(), name)), attached.end()) << name;
    // The refund and supplement screens: their record, paid-item and selected-item lists.
    std::unique_ptr<QWidget> screens[] = {std::make_unique<Tfrmreturntoll>(), std::make_unique<Tfrmreturntolllhc>(),
                                          std::make_unique<Tfrmaddtoll>(), std::make_unique<TfrmaddtollLHC>()};
    for (const auto& other : screens) {
        const auto* s = other->findChild<controls::TSortLV*>();
        ASSERT_NE(s, nullptr) << other->objectName().toStdString();
        EXPECT_EQ(s->lists().size(), 3u) << other->objectName().toStdString();
    }
}

// The orders of an application and the fees of an order come in key order, whichever rows were
// changed since (a corrected user name, an item charged after the others): the merged invoice is
// still the last order's, its lines in the order of the order's fee items.
TEST_F(PrintBill, ListsKeepKeyOrderAfterRowsChange) {
    // A changed user name and later pay dates must not reorder anything: orders stay in id order
    // and fees in item order 1003, 1059.
    db("update tbm_oper_his set user_name = '甲壹' where ework_id = '01TB0001'");
    db("update tbm_pay_info set pay_date = '2026-12-12 09:30:00' where pay_info_id in (990001, 990005)");
    open();
    queryAsk(QStringLiteral("TB01"));
    auto column = [this](const char* list, int c) {
        auto* w = child<QTreeWidget>(screen.get(), list);
        QStringList out;
        for (int i = 0; w && i < w->topLevelItemCount(); ++i) out << w->topLevelItem(i)->text(c);
        return out;
    };
    EXPECT_EQ(column("ListVwoper", 1), (QStringList{"01TB0001", "01TB0002", "01TB0003"}));
    EXPECT_EQ(column("ListView1", 6), (QStringList{"1003", "1059"}));
    // The merged invoice still uses 01TB0003, with its lines at y 170 and 205 in fee-item order.
    // Printing leaves the fee list's order as it was.
    child<QRadioButton>(screen.get(), "RadioBtnask")->setChecked(true);
    screen->BitBtnprintClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = texts(0);
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 165 108 \"01TB0003\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 50 170 \"手续费          60.00\""))) << t.join('\n').toStdString();
    EXPECT_TRUE(hasLine(t, QStringLiteral("TEXT 50 205 \"预存话费       300.00\""))) << t.join('\n').toStdString();
    EXPECT_EQ(column("ListView1", 6), (QStringList{"1003", "1059"}));
}
