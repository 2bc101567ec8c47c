// The one-off invoice and deposit refund screen 20315/20308 against the in-process server and
// the print recorder, its rules as tables, and the record service MBM_40_0004.
#include "refunds/oncebillrules.h"
#include "refunds/tfrmprintoncebill.h"

#include "common/amounts.h"
#include "counter_fixture.h"
#include "fml/fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using common::Money;
using countertest::CounterTest;

// Each case adds one filled field to the case before it, so the expected refusal is the first
// check that still fails: a blank invoice number, then a number already used (second field 1),
// then a blank user name, then the fourth field false in city "01". With city "13" that check is
// passed, so the zero line count refuses next. A line count of 2 passes and gives an empty
// refusal.
TEST(OnceBillRules, ThePrintChecksInTheirOrder) {
    struct Case {
        refunds::OnceBillCheck c;
        const char* refusal;
    } cases[] = {
        {{"", 0, "", false, "01", 0}, "发票号不能为空"},
        {{"FP1", 1, "", false, "01", 0}, "相同发票号不能打印两次"},
        {{"FP1", 0, "", false, "01", 0}, "用户名称不能为空"},
        {{"FP1", 0, "刘", false, "01", 0}, "打印发票原因不能为空"},
        {{"FP1", 0, "刘", false, "13", 0}, "没有可以打印的费用信息"},
        {{"FP1", 0, "刘", true, "01", 0}, "没有可以打印的费用信息"},
        {{"FP1", 0, "刘", true, "01", 2}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refunds::OnceBillRefusal(c.c), QString::fromUtf8(c.refusal)) << c.refusal;
    // Worked values: index 0 gives "1" and index 3 gives "4". A negative index, as from a combo
    // box with nothing chosen, also falls back to "1".
    EXPECT_EQ(refunds::InvoiceTypeCode(0), "1");
    EXPECT_EQ(refunds::InvoiceTypeCode(3), "4");
    EXPECT_EQ(refunds::InvoiceTypeCode(-1), "1");
}

// Texts are compared as a whole list, so both position and order matter. The print date is split
// into year, month and day at y 600. The two lines at x 50 sit 30 apart (y 170, then 200), with
// each name padded so its amount lines up. The total 30 + 20.5 = 50.50 appears both in words after
// 人民币 and in figures. Staff id and site name each get a leading blank. The period is printed as
// year, month and day at y 510, with day 1 written as "01".
TEST(OnceBillRules, TheLayout) {
    refunds::OnceBill b;
    b.today = "2026-12-12 10:00:00";
    b.userName = "刘先生";
    b.number = "82019999";
    b.lines = {{"初装费", Money::fromYuan(30)}, {"手续费", *Money::parse(u"20.5")}};
    b.staffId = "010001";
    b.siteName = "中心营业厅";
    b.city = "01";
    b.begin = QDate(2026, 12, 1);
    b.end = QDate(2026, 12, 31);
    using T = refunds::PlacedText;
    const QList<T> texts = refunds::OnceBillTexts(b);
    const QList<T> expected = {{520, 600, "2026"}, {590, 600, "12"}, {660, 600, "12"}, {240, 140, "刘先生"}, {980, 140, "82019999"},
                               {50, 170, "初装费          30.00"}, {50, 200, "手续费          20.50"},
                               {390, 445, "人民币" + common::AmountInWords(*Money::parse(u"50.5"))}, {1130, 445, "￥50.50"},
                               {1130, 475, " 010001"}, {1022, 520, " 中心营业厅"},
                               {320, 510, "2026"}, {415, 510, "12"}, {510, 510, "01"}, {580, 510, "2026"}, {675, 510, "12"}, {770, 510, "31"}};
    EXPECT_EQ(texts, expected);
    // With the exchange flag set and a negative total, no line in words is placed at all. The
    // figure keeps its minus sign, and the site-name slot at (1022, 520) carries the exchange mark
    // instead of the site name.
    b.exchange = true;
    b.lines = {{"退费", Money::fromYuan(-30)}};
    const QList<T> negative = refunds::OnceBillTexts(b);
    for (const T& t : negative) EXPECT_FALSE(t.text.startsWith("人民币")) << t.text.toStdString();
    EXPECT_TRUE(negative.contains(T{1130, 445, "￥-30.00"}));
    EXPECT_TRUE(negative.contains(T{1022, 520, "  换  "}));
}

// Each test opens screens against the in-process server, and the wrapped service lets a test
// assert exactly which invoice calls the screen made.
class OnceBillTest : public CounterTest {
protected:
    // Each MBM_40_0004 request as "lines|FIELD3|FIELD13|FIELD14".
    void tune(server::ServiceRegistry& r) override {
        const server::ServiceInfo original = *r.find("MBM_40_0004");
        server::ServiceInfo wrapped = original;  // the same store support and write rule
        // The lambda calls through the copied entry rather than looking the service up again.
        // After r.add a new lookup would find this wrapper and call itself.
        wrapped.handler = [this, original](server::ServiceContext& c) {
            // The FIELD(1) occurrence count is the number of invoice lines. For example, "2|4|4|"
            // is two deposit lines with no order number in FIELD14, and "1|4|4|01A000" is one line
            // of order 01A000.
            calls << QStringLiteral("%1|%2|%3|%4")
                         .arg(c.request.occurrences(fml::FIELD(1)))
                         .arg(QString::fromStdString(server::requestField(c.request, 3)),
                              QString::fromStdString(server::requestField(c.request, 13)),
                              QString::fromStdString(server::requestField(c.request, 14)));
            return original.handler(c);
        };
        r.add("MBM_40_0004", wrapped);
    }
    // The screen deletes itself on close, so the test never deletes it. DepositMode chooses
    // between the two behaviours checked below: a print button with add and delete buttons, or a
    // refund button with those buttons hidden.
    TfrmprintOncebill* openMode(bool deposit) {
        auto* screen = new TfrmprintOncebill;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setProperty("DepositMode", deposit);  // as ShowForm does, before the screen is shown
        screen->resize(900, 600);
        screen->show();
        return screen;
    }
    QStringList bills(const char* bill) {
        return query(std::string("select acct_item_type_id, self_cash, bill_type, object_id, site_id, staff_id, user_name, num, "
                                 "begin_date, end_date, acct_id from tbm_oncebill_print where bill_number = '") +
                     bill + "' order by print_id");
    }
    // Entries are appended before the real handler runs, so a request the service refuses is
    // counted too.
    QStringList calls;
};

TEST_F(OnceBillTest, AOneOffInvoiceWithItsReasonsAndRefusals) {
    TfrmprintOncebill* screen = openMode(false);
    ui::driver::ScreenDriver d(screen);
    for (const char* hidden : {"Chkacct", "chkework", "CheckBox1"})
        EXPECT_FALSE(screen->findChild<QCheckBox*>(hidden)->isVisible()) << hidden;
    EXPECT_EQ(screen->findChild<QPushButton*>("Button1")->text(), "打印(&P)");
    auto* items = screen->findChild<QComboBox*>("cbacct");
    QStringList offered;
    for (int i = 0; i < items->count(); ++i) offered << items->itemText(i);
    EXPECT_EQ(offered.mid(0, 3), (QStringList{"1594--充值卡押金", "1593--小灵通押金200元", "1592--小灵通押金100元"}));
    EXPECT_FALSE(offered.contains("1004--调测费"));

    // BitBtn2 adds the chosen item and BitBtn1 removes the chosen row. With nothing chosen, each
    // one refuses with its own message.
    d.click("BitBtn2");
    EXPECT_EQ(messages(), QStringList{"请选择要添加的费用科目"});
    d.click("BitBtn1");
    EXPECT_EQ(messages(), QStringList{"请选择要删除的费用科目"});
    d.click("Button1");
    EXPECT_EQ(messages(), QStringList{"发票号不能为空"});
    // FP001 is already recorded in the seed data, so the duplicate check refuses it before the
    // user name is checked.
    d.set("EdtBillNo", "FP001");
    d.click("Button1");
    EXPECT_EQ(messages(), QStringList{"相同发票号不能打印两次"});
    d.set("EdtBillNo", "FP100");
    d.click("Button1");
    EXPECT_EQ(messages(), QStringList{"用户名称不能为空"});
    d.set("EdtUserName", "刘先生");
    d.set("EdtNum", "82019999");
    d.click("Button1");
    EXPECT_EQ(messages(), QStringList{"没有可以打印的费用信息"});

    // Adding a line resets the amount box to "0" and clears the item choice. Item 1001 is
    // therefore added with amount 0 and then removed again, which leaves the two lines that get
    // printed.
    d.choose("cbacct", "1002--初装费");
    d.set("Edttoll", "30");
    d.click("BitBtn2");
    EXPECT_EQ(screen->findChild<QLineEdit*>("Edttoll")->text(), "0");
    EXPECT_EQ(items->currentIndex(), -1);
    d.choose("cbacct", "1003--手续费");
    d.set("Edttoll", "20.5");
    d.click("BitBtn2");
    d.choose("cbacct", "1001--工料费");
    d.click("BitBtn2");
    d.choose("LVAcct", "2");
    d.click("BitBtn1");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LVAcct")),
              (QList<QStringList>{{"初装费", "30", "1002"}, {"手续费", "20.5", "1003"}}));
    // Choosing the exchange type makes both recorded rows bill_type 2, the same value sent in
    // FIELD3. It also puts the exchange mark on the printout.
    d.choose("CBType", "换发票");
    d.set("DTPBegin", "2026-12-01");
    d.set("DTPEnd", "2026-12-31");
    EXPECT_TRUE(messages().isEmpty());
    d.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(calls, QStringList{"2|2||"});  // the whole invoice in one call
    // One row is stored per line, carrying the logged-in counter's ids, the name, the number and
    // the period. acct_id stays empty because this is not a contract deposit.
    EXPECT_EQ(bills("FP100"), (QStringList{"1002|30|2|01000001|01000011|010001|刘先生|82019999|2026-12-01|2026-12-31|",
                                           "1003|20.5|2|01000001|01000011|010001|刘先生|82019999|2026-12-01|2026-12-31|"}));
    // A single job holds the whole invoice. Its total, 30 + 20.5 = 50.50, appears both in figures
    // and in words.
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList texts = printer.jobs()[0].texts();
    EXPECT_EQ(printer.jobs()[0].title, "打印用户 01 月发票");
    EXPECT_TRUE(texts.contains("￥50.50"));
    EXPECT_TRUE(texts.contains("人民币" + common::AmountInWords(*Money::parse(u"50.5"))));
    EXPECT_TRUE(texts.contains("  换  "));

    d.click("Button1");  // the lines stay; the number is used now
    // FP100 is now recorded, so the duplicate check refuses before any printing or service call.
    // The job count and call count stay at 1.
    EXPECT_EQ(messages(), QStringList{"相同发票号不能打印两次"});
    EXPECT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(calls.size(), 1);
}

// With no printer names the print is refused before the service is called, so nothing is stored
// under FP101.
TEST_F(OnceBillTest, NoPrinterRecordsNothing) {
    printer.setPrinterNames({});
    TfrmprintOncebill* screen = openMode(false);
    ui::driver::ScreenDriver d(screen);
    d.set("EdtBillNo", "FP101");
    d.set("EdtUserName", "刘先生");
    d.choose("cbacct", "1002--初装费");
    d.set("Edttoll", "30");
    d.click("BitBtn2");
    d.click("Button1");
    EXPECT_EQ(messages(), QStringList{"系统未安装任何打印机!"});
    EXPECT_TRUE(bills("FP101").isEmpty());
}

TEST_F(OnceBillTest, DepositsOfAContractAreRefundedOnce) {
    TfrmprintOncebill* screen = openMode(true);
    ui::driver::ScreenDriver d(screen);
    EXPECT_EQ(screen->findChild<QPushButton*>("Button1")->text(), "退押金");
    EXPECT_FALSE(screen->findChild<QPushButton*>("BitBtn2")->isVisible());
    EXPECT_FALSE(screen->findChild<QPushButton*>("BitBtn1")->isVisible());
    EXPECT_TRUE(screen->findChild<QCheckBox*>("chkework")->isVisible());
    EXPECT_FALSE(screen->findChild<QCheckBox*>("CheckBox1")->isVisible());  // city 01: no number search
    // Ticking the contract box adds a fourth invoice type, and unticking it at the end brings the
    // count back to 3.
    d.check("Chkacct", true);
    EXPECT_EQ(screen->findChild<QComboBox*>("CBType")->count(), 4);
    d.set("EdtAcct", "500009");
    d.enter("EdtAcct");
    EXPECT_EQ(messages(), QStringList{"没找该合同号对应的押金"});
    d.set("EdtAcct", "500003");
    d.click("Buttonquery");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LVAcct")),
              (QList<QStringList>{{"押金", "300", "1191"}, {"押金", "200", "1191"}}));
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtUserName")->text(), "李四");
    EXPECT_EQ(screen->findChild<QComboBox*>("CBType")->currentText(), "押金");
    d.set("EdtBillNo", "TY001");
    d.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    // Both deposit lines go in one request with type 4. FIELD14 is empty because the search was by
    // contract, not by order.
    EXPECT_EQ(calls, QStringList{"2|4|4|"});
    EXPECT_EQ(query("select acct_item_type_id, self_cash, bill_type, user_name, acct_id from tbm_oncebill_print where bill_number = 'TY001'"),
              (QStringList{"1191|300|4|李四|500003", "1191|200|4|李四|500003"}));
    // The paid rows of the contract are set to pay_state 2, which is why the next query finds no
    // deposit to refund.
    EXPECT_EQ(query("select pay_state from tbm_extend_pay where ework_id = '500003'"), (QStringList{"2", "2"}));
    EXPECT_EQ(printer.jobs().size(), 1u);
    d.click("Buttonquery");  // refunded: not listed again
    EXPECT_EQ(messages(), QStringList{"没找该合同号对应的押金"});
    d.check("Chkacct", false);
    EXPECT_EQ(screen->findChild<QComboBox*>("CBType")->count(), 3);
}

// A search by order sends the order id in FIELD14. The refund sets that order's paid row to 2, so
// searching the same order again is refused.
TEST_F(OnceBillTest, DepositsOfAnOrder) {
    TfrmprintOncebill* screen = openMode(true);
    ui::driver::ScreenDriver d(screen);
    d.set("Edtework", "01A000");
    d.click("btnework");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LVAcct")), (QList<QStringList>{{"押金", "150", "1191"}}));
    EXPECT_EQ(screen->findChild<QComboBox*>("CBType")->currentText(), "押金");
    d.set("EdtBillNo", "TY002");
    d.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(calls, QStringList{"1|4|4|01A000"});
    EXPECT_EQ(query("select self_cash, bill_type, user_name from tbm_oncebill_print where bill_number = 'TY002'"), QStringList{"150|4|张三"});
    EXPECT_EQ(query("select pay_state from tbm_extend_pay where ework_id = '01A000'"), QStringList{"2"});
    d.click("btnework");
    EXPECT_EQ(messages(), QStringList{"没找该合同号对应的押金"});
}

TEST_F(OnceBillTest, DepositsOfANumberInCity03) {
    // Logging in to city 03 shows the number search (CheckBox1) and narrows the item list to that
    // city's two items.
    logIn("030001", "03000011", "03000001", "03");
    TfrmprintOncebill* screen = openMode(true);
    ui::driver::ScreenDriver d(screen);
    ASSERT_TRUE(screen->findChild<QCheckBox*>("CheckBox1")->isVisible());
    auto* items = screen->findChild<QComboBox*>("cbacct");
    EXPECT_EQ(items->count(), 2);  // the city's items: 1592, 1002
    d.set("Edit1", "73010003");  // no deposit recorded for the number: those of its user
    d.click("BttnSelNum");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LVAcct")),
              (QList<QStringList>{{"小灵通押金200元", "200", "1593"}, {"充值卡押金", "50", "1594"}}));
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtUserName")->text(), "许八");
    d.set("Edit1", "73010002");
    d.enter("Edit1");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LVAcct")), (QList<QStringList>{{"小灵通押金100元", "100", "1592"}}));
    EXPECT_EQ(screen->findChild<QLineEdit*>("EdtUserName")->text(), "尤六");
    d.set("EdtBillNo", "TY003");
    d.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(query("select acct_item_type_id, self_cash, bill_type, object_id, num from tbm_oncebill_print where bill_number = 'TY003'"),
              QStringList{"1592|100|4|03000001|73010002"});
    // A number whose deposit was refunded directly gets its own refusal, which is different from
    // the message for "no deposit found".
    d.click("BttnSelNum");
    EXPECT_EQ(messages(), QStringList{"这个号码已经做了退费操作，不能再退。"});

    // The user's deposits, refunded by number, are not found again either.
    d.set("Edit1", "73010003");
    d.click("BttnSelNum");
    d.set("EdtBillNo", "TY004");
    d.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    // After both refunds, every pay row of 03A003 and 03A002 is at state 2. The user's deposits
    // are therefore gone from a search by number as well, and exactly two jobs were printed.
    EXPECT_EQ(query("select pay_state from tbm_extend_pay where ework_id = '03A003'"), (QStringList{"2", "2"}));
    EXPECT_EQ(query("select pay_state from tbm_extend_pay where ework_id = '03A002'"), (QStringList{"2"}));
    d.click("BttnSelNum");
    EXPECT_EQ(messages(), QStringList{"没找该号码对应的押金"});
    EXPECT_EQ(printer.jobs().size(), 2u);
}

// The service: a line that cannot be recorded leaves none of the invoice behind.
TEST_F(OnceBillTest, TheServiceRecordsAnInvoiceWholeOrNotAtAll) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> lines;
        std::string bill, type;
        const char* message;
    } cases[] = {
        {{{"1002", "30"}, {"9999", "5"}}, "FP200", "1", "第2行的费用科目[9999]不正确！"},
        {{{"1002", "30"}, {"1003", "2.505"}}, "FP200", "1", "第2行的金额[2.505]不正确！"},
        {{{"1002", "30"}}, "FP200", "5", "发票类型[5]不正确！"},
        {{{"1002", "30"}}, "", "1", "发票号不能为空！"},
        {{}, "FP200", "1", "发票没有费用科目！"},
        {{{"1002", "30"}}, "FP001", "1", "发票号FP001已经打印过，相同发票号不能打印两次！"},
        {{{"1002", "30"}, {"1003", "-20.5"}}, "FP200", "1", ""},
    };
    atmi::Client client;
    ASSERT_EQ(client.open(server_->address()), 0);
    for (const Case& c : cases) {
        fml::Buffer request, reply;
        for (const auto& [item, amount] : c.lines) {
            request.add(fml::FIELD(1), item);
            request.add(fml::FIELD(2), amount);
        }
        // The shared values go to FIELD3 through FIELD12 in order: the type in FIELD3, the user
        // name in FIELD9, the phone number in FIELD10, the invoice number in FIELD11 and an empty
        // FIELD12.
        const std::vector<std::string> shared = {c.type, "01000001", "01000011", "010001", "2026-12-01", "2026-12-31", "刘先生", "82019999", c.bill, ""};
        for (std::size_t i = 0; i < shared.size(); ++i) request.add(fml::FIELD(int(i) + 3), shared[i]);
        const int rc = client.call("MBM_40_0004", request, reply, 0);
        std::string message;
        fml::Fget32(&reply, fml::RETMSG, 0, message);
        EXPECT_EQ(message, c.message);
        // A return code of 0 goes with an empty message. Every refusal sets both a non-zero code
        // and its text.
        EXPECT_EQ(rc == 0, std::string(c.message).empty()) << c.message;
        if (rc != 0) {
            EXPECT_TRUE(bills("FP200").isEmpty()) << c.message;
        }
    }
    // Only the final, accepted case left rows, in line order, including the negative amount.
    EXPECT_EQ(query("select acct_item_type_id, self_cash from tbm_oncebill_print where bill_number = 'FP200' order by print_id"),
              (QStringList{"1002|30", "1003|-20.5"}));
}

}  // namespace
