// 补交费用处理 (Tfrmaddtoll, TfrmaddtollLHC) against the demo city and tests/refunds/bills.sql:
// items added through 选择补交科目, a received amount edited, the supplement saved through
// MBM_04_0029 and read back, its invoice; the refusals; the supplement request's fields.
#include "billing_fixture.h"

#include "common/pickers.h"
#include "refunds/refundrules.h"
#include "refunds/tfrmaddtoll.h"
#include "refunds/tfrmaddtolllhc.h"

#include <QTimer>

using billingtest::BillingTest;

namespace {

// Holds one screen at a time: open() builds and shows it, load() enters an order, and addItem()
// drives the item dialog that BitBtn1 opens.
class AddToll : public BillingTest {
protected:
    // open<TfrmaddtollLHC>() only compiles if that type converts to Tfrmaddtoll, since it is
    // stored in the same unique_ptr.
    template <class Screen = Tfrmaddtoll>
    void open() {
        // Assigning the new screen destroys any screen opened before.
        screen = std::make_unique<Screen>();
        screen->show();
    }
    void load(const QString& order) {
        child<QComboBox>(screen.get(), "cbeworkid")->setEditText(order);
        // The enter handler is called directly, so the order loads without a key event.
        screen->cbeworkidEnter();
    }
    // Adds one item through the dialog BitBtn1 opens: the item with this code, due amount and
    // payment method (para 066 code).
    void addItem(const QString& item, const QString& due, const QString& way) {
        // The dialog runs modally inside BitBtn1Click, so this lambda has to be queued before that
        // call; it runs once the dialog's event loop starts. A failed ASSERT here only returns
        // from the lambda.
        QTimer::singleShot(0, [=] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* items = child<QComboBox>(dialog, "cbacct");
            // Starts at the item found by IndexOfCode, or at index 0. The loop below then moves to
            // any entry whose padded code part equals `item`, and the last such match wins.
            items->setCurrentIndex(common::IndexOfCode(item, items) >= 0 ? common::IndexOfCode(item, items) : 0);
            for (int i = 0; i < items->count(); ++i)
                if (common::PaddedPart(items->itemText(i), QLatin1Char('r')) == item) items->setCurrentIndex(i);
            child<QLineEdit>(dialog, "Edttoll")->setText(due);
            auto* ways = child<QComboBox>(dialog, "cbinitial");
            common::SelectByCode(way, ways);
            // The handler is invoked by name, so the dialog reacts to the chosen payment way
            // before the item is added.
            QMetaObject::invokeMethod(dialog, "cbinitialChange");
            child<QPushButton>(dialog, "BitBtnadd")->click();
            // Add puts the item in the dialog, and OK closes the dialog so that BitBtn1Click
            // returns.
            child<QPushButton>(dialog, "BitBtnok")->click();
        });
        screen->BitBtn1Click();
    }
    QTreeWidget* lines() { return child<QTreeWidget>(screen.get(), "ListVwSelectedTollList"); }
    // Each row comes back as its columns joined by '|', in pay_info_id order.
    QStringList paidLines(const std::string& order) {
        return db("select pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash, state from tbm_pay_info where ework_id = '" +
                  order + "' order by pay_info_id");
    }

    std::unique_ptr<Tfrmaddtoll> screen;
};

}  // namespace

TEST(SupplementRules, RequestAndItemRule) {
    refunds::SupplementInput in;
    in.order = QStringLiteral(" 01X ");
    in.dueTotal = QStringLiteral("100");
    in.factTotal = QStringLiteral("80");
    in.lines = {{QStringLiteral("手续费"), QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("80"), QStringLiteral("1003"),
                 QString(), QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("1")}};
    // The order is trimmed (" 01X " becomes "01X"). Field 26 carries the received total 80, field
    // 27 the discount 20 (100 − 80) and field 28 the due total 100.
    const refunds::Fields f = refunds::SupplementFields(in);
    const auto at = [&f](int n) {
        for (const auto& [k, v] : f)
            if (k == n) return v;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(at(1), QStringLiteral("01X"));
    EXPECT_EQ(at(9), QStringLiteral("+"));
    EXPECT_EQ(at(24), QString());  // what tells a supplement from a charge
    EXPECT_EQ(at(18), QStringLiteral("0"));
    EXPECT_EQ(at(26), QStringLiteral("80"));
    EXPECT_EQ(at(27), QStringLiteral("20"));
    EXPECT_EQ(at(28), QStringLiteral("100"));
    struct Case {
        const char *product, *item;
        bool refused;
    };
    // Item 1059 is refused under product 30 but allowed under product 5, and 1165 is refused under
    // product 101; 1129 under product 30 passes.
    for (const Case& c : {Case{"30", "1059", true}, Case{"5", "1059", false}, Case{"101", "1165", true}, Case{"30", "1129", false}})
        EXPECT_EQ(refunds::LhcItemRefused(QString::fromUtf8(c.product), QString::fromUtf8(c.item)), c.refused) << c.product << c.item;
}

TEST_F(AddToll, SupplementSavedAndItsInvoicePrinted) {
    open();
    // This order arrives with one fee line and one pay record already stored.
    load(QStringLiteral("01TB0005"));
    EXPECT_EQ(child<QTreeWidget>(screen.get(), "ListVwTollList")->topLevelItemCount(), 1);
    EXPECT_EQ(child<QTreeWidget>(screen.get(), "ListVwpayrecord")->topLevelItemCount(), 1);
    addItem(QStringLiteral("1003"), QStringLiteral("30"), QStringLiteral("01"));
    ASSERT_EQ(lines()->topLevelItemCount(), 1);
    // The received amount edited: 30 due, 25 received, 5 discount.
    screen->ListVwSelectedTollListDblClick(lines()->topLevelItem(0), 3);
    child<QLineEdit>(screen.get(), "EditFactMonery")->setText(QStringLiteral("abc"));
    screen->EditFactMoneryExit();
    // The non-numeric "abc" is ignored, and the received amount stays at the due 30.
    EXPECT_EQ(lines()->topLevelItem(0)->text(3), QStringLiteral("30"));
    screen->ListVwSelectedTollListDblClick(lines()->topLevelItem(0), 3);
    child<QLineEdit>(screen.get(), "EditFactMonery")->setText(QStringLiteral("25"));
    screen->EditFactMoneryExit();
    // Receiving 25 of a 30 due leaves a discount of 5, which shows in the line and in both totals.
    EXPECT_EQ(lines()->topLevelItem(0)->text(2), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), "EditFactCharge")->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), "EditFavoure")->text(), QStringLiteral("5"));
    dialogs.clear();
    // Answers are used in order: "OK" for the success message, then "Yes" to the print question.
    dialogs.queueAnswer(QStringLiteral("OK"));
    dialogs.queueAnswer(QStringLiteral("Yes"));
    screen->BitBtnOKClick();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("补交费用成功"), QStringLiteral("是否打印补交费用的发票?")}));
    EXPECT_EQ(paidLines("01TB0005"), (QStringList{QStringLiteral("1|1003|20|0|20|1"), QStringLiteral("2|1003|30|5|25|1")}));
    EXPECT_EQ(db("select inout_flag, fact_cash, must_cash, note from tbm_pay_record where ework_id = '01TB0005' and pay_record = 2"),
              QStringList{QStringLiteral("+|25|30|补交费用")});
    EXPECT_EQ(db("select pay_status from tbm_oper_his where ework_id = '01TB0005'"), QStringList{QStringLiteral("1")});
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = ui::RecordingPrinting::transcript(printer.jobs()[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("TEXT 50 170 \"手续费          25.00\" 宋体 10 bold"))) << t.join('\n').toStdString();
    // The amount in words matches the 25 received.
    EXPECT_TRUE(t.contains(QStringLiteral("TEXT 310 445 \"人民币贰拾伍元整\" 宋体 10 bold")));
    // A first print carries no "补打" reprint mark.
    EXPECT_FALSE(t.join('\n').contains(QStringLiteral("补打")));
    // Reloaded: the supplementary list is empty, the new record listed.
    EXPECT_EQ(lines()->topLevelItemCount(), 0);
    EXPECT_EQ(child<QTreeWidget>(screen.get(), "ListVwpayrecord")->topLevelItemCount(), 2);
}

TEST_F(AddToll, UnpaidAndCompletedOrdersRefused) {
    open();
    // The unpaid order is refused only at save, and no pay record is written.
    load(QStringLiteral("012612000001"));  // unpaid
    addItem(QStringLiteral("1003"), QStringLiteral("30"), QStringLiteral("01"));
    dialogs.clear();
    screen->BitBtnOKClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务尚未收费处理,不能补收费用!")});
    EXPECT_EQ(db("select count(*) from tbm_pay_record where ework_id = '012612000001'"), QStringList{QStringLiteral("0")});
    dialogs.clear();
    // The completed order is refused as soon as it loads, and saving is disabled.
    load(QStringLiteral("012612000012"));  // completed
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务已竣工,不能退费")});
    EXPECT_FALSE(child<QPushButton>(screen.get(), "BitBtnOK")->isEnabled());
}

TEST_F(AddToll, VariantRefusesPrepaymentItemsOfProduct30) {
    open<TfrmaddtollLHC>();
    load(QStringLiteral("01TB0010"));
    addItem(QStringLiteral("1059"), QStringLiteral("50"), QStringLiteral("01"));
    dialogs.clear();
    screen->BitBtnOKClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("预存费用科目选择错误")});
    // The refused save leaves only the order's existing line.
    EXPECT_EQ(paidLines("01TB0010").size(), 1);
    // Another item passes and is saved, without an invoice offer.
    delete lines()->topLevelItem(0);
    addItem(QStringLiteral("1003"), QStringLiteral("10"), QStringLiteral("01"));
    dialogs.clear();
    screen->BitBtnOKClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("补交费用成功")});
    EXPECT_EQ(paidLines("01TB0010").size(), 2);
    // The variant shows no invoice question, so nothing is printed.
    EXPECT_TRUE(printer.jobs().empty());
}

TEST_F(AddToll, StaffWhoMayAddToCompletedOrdersStillStopAtTheLineCheck) {
    TGloble::login().StaffId = QStringLiteral("010003");  // staff attribute character 14 is "1"
    open();
    load(QStringLiteral("012612000012"));
    EXPECT_TRUE(shownTexts().isEmpty());
    // This staff member can load a completed order without a refusal.
    EXPECT_TRUE(child<QPushButton>(screen.get(), "BitBtnOK")->isEnabled());
    addItem(QStringLiteral("1003"), QStringLiteral("30"), QStringLiteral("01"));
    dialogs.clear();
    screen->BitBtnOKClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("预存费用科目选择错误")});
    // The line check still refuses item 1003 here, so the order keeps its single pay record.
    EXPECT_EQ(db("select count(*) from tbm_pay_record where ework_id = '012612000012'"), QStringList{QStringLiteral("1")});
}
