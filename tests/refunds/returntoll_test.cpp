// 退费处理 (Tfrmreturntoll, Tfrmreturntolllhc) against the demo city and tests/refunds/bills.sql:
// moving paid items, the refund permission, the refund saved through MBM_04_0029 and read back,
// the voucher; the refund request's fields.
#include "billing_fixture.h"

#include "refunds/refundrules.h"
#include "refunds/tfrmreturntoll.h"
#include "refunds/tfrmreturntolllhc.h"

#include <QApplication>

using billingtest::BillingTest;
using common::Money;

namespace {

QString fieldOf(const refunds::Fields& f, int n, int occurrence = 0) {
    // The post-decrement is reached only when the key matches, because && short-circuits. With
    // occurrence 1, the first match turns it to 0 and is skipped, and the second match is
    // returned.
    for (const auto& [k, v] : f)
        if (k == n && occurrence-- == 0) return v;
    return QStringLiteral("<none>");
}

// Holds one refund screen at a time. Each open() replaces it and destroys the previous one, so
// later calls act on the newest screen only.
class ReturnToll : public BillingTest {
protected:
    // Screen must derive from Tfrmreturntoll, since the new screen is stored through a
    // Tfrmreturntoll pointer.
    template <class Screen = Tfrmreturntoll>
    void open() {
        screen = std::make_unique<Screen>();
        screen->show();
    }
    // Types the order into the editable combo and calls the Enter handler directly, which loads
    // the order's lists. It needs an open() first, because screen is dereferenced.
    void load(const QString& order) {
        child<QComboBox>(screen.get(), "cbeworkid")->setEditText(order);
        screen->cbeworkidEnter();
    }
    QTreeWidget* paid() { return child<QTreeWidget>(screen.get(), "ListVwTollList"); }
    QTreeWidget* refund() { return child<QTreeWidget>(screen.get(), "ListVwSelectedTollList"); }
    // Selects the paid row with this amount and presses ">".
    void moveAmount(const QString& amount) {
        // The paid row is matched by the exact text of column 1, and the first match wins. If
        // nothing matches, the current item stays as it was, yet the button is still pressed.
        for (int i = 0; i < paid()->topLevelItemCount(); ++i)
            if (paid()->topLevelItem(i)->text(1) == amount) {
                paid()->setCurrentItem(paid()->topLevelItem(i));
                break;
            }
        screen->BitBtnrightsideClick();
    }
    // Each row reads "record|subject|line amount|due amount", as in "2|1003|-20|-20". Ordering by
    // pay_info_id puts a refund line after the line it refunds.
    QStringList lines(const std::string& order) {
        return db("select pay_record, pay_sub_id, pay_sub_cash, must_cash from tbm_pay_info where ework_id = '" + order +
                  "' order by pay_info_id");
    }

    std::unique_ptr<Tfrmreturntoll> screen;
};

}  // namespace

// The refund request negates amounts. The paid-out total 45 becomes -45 in fields 7 and 20, and
// field 26 holds one negated value per line: 50 becomes -50 and -5 becomes 5. Field 24 is present
// but empty.
TEST(RefundRules, RequestSigns) {
    refunds::RefundInput in;
    in.order = QStringLiteral("01X");
    in.paidOutTotal = QStringLiteral("45");
    in.lines = {{QStringLiteral("手续费"), QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("1003")},
                {QStringLiteral("退回"), QStringLiteral("-5"), QStringLiteral("-5"), QStringLiteral("1059")}};
    const refunds::Fields f = refunds::RefundFields(in);
    EXPECT_EQ(fieldOf(f, 9), QStringLiteral("-"));
    EXPECT_EQ(fieldOf(f, 7), QStringLiteral("-45"));
    EXPECT_EQ(fieldOf(f, 20), QStringLiteral("-45"));
    EXPECT_EQ(fieldOf(f, 26, 0), QStringLiteral("-50"));
    EXPECT_EQ(fieldOf(f, 28, 0), QStringLiteral("50"));
    EXPECT_EQ(fieldOf(f, 26, 1), QStringLiteral("5"));
    EXPECT_EQ(fieldOf(f, 24), QString());
}

// CappedRefund caps a typed amount at the amount due: 80 against 60 gives 60, while 25 and 60 are
// kept. Text that is not a number gives no value, so the caller leaves the amount unchanged.
TEST(RefundRules, AmountEditorAndFlow) {
    struct Cap {
        const char* typed;
        const char* due;
        const char* stored;  // nullptr: unchanged
    };
    for (const Cap& c : {Cap{"80", "60", "60"}, Cap{"25", "60", "25"}, Cap{"abc", "60", nullptr}, Cap{"60", "60", "60"}}) {
        const auto got = refunds::CappedRefund(QString::fromUtf8(c.typed), QString::fromUtf8(c.due));
        if (!c.stored)
            EXPECT_FALSE(got) << c.typed;
        else
            EXPECT_EQ(got ? got->fenText() : QString(), QString::fromUtf8(c.stored)) << c.typed;
    }
    EXPECT_FALSE(refunds::RefundMovable(QStringLiteral("-20")));
    EXPECT_TRUE(refunds::RefundMovable(QStringLiteral("20")));
    // The unit code picks the refusal: "010" gives the quality-check message and "002" the audit
    // message. Either one is dropped when the third flag is true or the first is false.
    EXPECT_EQ(refunds::RefundCheckUnit(QStringLiteral("3")), QStringLiteral("002"));
    EXPECT_EQ(refunds::RefundCheckUnit(QStringLiteral("1")), QStringLiteral("010"));
    EXPECT_EQ(refunds::FlowRefusal(QStringLiteral("010"), true, true, false), QStringLiteral("该业务已过质检,不能退费"));
    EXPECT_EQ(refunds::FlowRefusal(QStringLiteral("002"), true, true, false), QStringLiteral("该业务已过稽核,不能退费"));
    EXPECT_EQ(refunds::FlowRefusal(QStringLiteral("010"), true, true, true), QString());
    EXPECT_EQ(refunds::FlowRefusal(QStringLiteral("010"), false, true, false), QString());
}

TEST_F(ReturnToll, RefundSavedThenASecondRefundOfTheItemFails) {
    open();
    // 01TB0005 has a single paid line of 20 under subject 1003. Moving it makes the refund total
    // 20.
    load(QStringLiteral("01TB0005"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), "Edtusername")->text(), QStringLiteral("乙二"));
    ASSERT_EQ(paid()->topLevelItemCount(), 1);
    EXPECT_TRUE(child<QPushButton>(screen.get(), "BitBtnok")->isEnabled());
    moveAmount(QStringLiteral("20"));
    EXPECT_EQ(refund()->topLevelItemCount(), 1);
    EXPECT_EQ(child<QLineEdit>(screen.get(), "EditFactMonery")->text(), QStringLiteral("20"));
    // Saving shows a confirmation, then the success message, and both are recorded in shownTexts.
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("是否确认所需退的科目费用?系统将保存!"), QStringLiteral("本次退费成功!")}));
    EXPECT_EQ(lines("01TB0005"), (QStringList{QStringLiteral("1|1003|20|20"), QStringLiteral("2|1003|-20|-20")}));
    // The new payment record is an outflow ('-') of -20 with return reason 01.
    EXPECT_EQ(db("select inout_flag, fact_cash, return_reason from tbm_pay_record where ework_id = '01TB0005' and pay_record = 2"),
              QStringList{QStringLiteral("-|-20|01")});
    // The lists show the refund; the refunded line does not move.
    EXPECT_EQ(refund()->topLevelItemCount(), 0);
    // After saving, the paid list is reloaded and holds both the original 20 line and the -20
    // refund line.
    ASSERT_EQ(paid()->topLevelItemCount(), 2);
    moveAmount(QStringLiteral("-20"));
    EXPECT_EQ(refund()->topLevelItemCount(), 0);
    // Nothing left paid: the screen refuses a second refund itself.
    dialogs.clear();
    // The 20 line can still be moved, but the order's net paid amount is now 20 - 20 = 0, so the
    // screen refuses before anything is written and the table keeps 2 lines.
    moveAmount(QStringLiteral("20"));
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务的收费小于等于零,不能办理退费")});
    EXPECT_EQ(lines("01TB0005").size(), 2);
}

// Both screens load the order and move its 20 line before either saves. The second save is refused
// by the server, and the database ends with one refund line and two payment records.
TEST_F(ReturnToll, TwoOperatorsRefundingTheSameItemPayOutOnce) {
    open();
    load(QStringLiteral("01TB0001"));
    moveAmount(QStringLiteral("20"));
    Tfrmreturntoll other;
    other.show();
    child<QComboBox>(&other, "cbeworkid")->setEditText(QStringLiteral("01TB0001"));
    other.cbeworkidEnter();
    auto* otherPaid = child<QTreeWidget>(&other, "ListVwTollList");
    for (int i = 0; i < otherPaid->topLevelItemCount(); ++i)
        if (otherPaid->topLevelItem(i)->text(1) == QLatin1String("20")) otherPaid->setCurrentItem(otherPaid->topLevelItem(i));
    other.BitBtnrightsideClick();
    screen->BitBtnokClick();
    // Index 1 is the message after the confirmation; value() gives an empty string if fewer
    // messages were shown.
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("本次退费成功!"));
    dialogs.clear();
    other.BitBtnokClick();
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("科目1003已经全额退费，不能重复退费！"));
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("错误提示"));
    EXPECT_EQ(db("select count(*) from tbm_pay_info where ework_id = '01TB0001' and pay_sub_cash < 0"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(db("select count(*) from tbm_pay_record where ework_id = '01TB0001'"), QStringList{QStringLiteral("2")});
}

TEST_F(ReturnToll, PartlyRefundedItemRefundsOnlyTheRest) {
    open();
    // 50 paid minus 30 refunded leaves 20, so moving the whole 50 is refused by the base screen's
    // total check.
    load(QStringLiteral("01TB0009"));  // 1003: 50 paid, 30 refunded
    moveAmount(QStringLiteral("50"));
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("总退款金额不能大于已经缴款的总金额!")});
    // The variant checks less; the server still refuses more than the 20 left.
    dialogs.clear();
    open<Tfrmreturntolllhc>();
    load(QStringLiteral("01TB0009"));
    moveAmount(QStringLiteral("50"));
    screen->BitBtnokClick();
    // The variant sends 50, and the server names the 20 still refundable. No line is added, so the
    // order keeps its 2 lines.
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("科目1003的实退金额50超过尚可退的20元！"));
    EXPECT_EQ(lines("01TB0009").size(), 2);
}

// The payment records come in record order, whichever was changed last, and the pay way and
// status shown (and sent with the refund) are the latest record's: here the earlier refund paid
// out by cheque, and the first record's note corrected since. The variant keys in the rest, 20.
TEST_F(ReturnToll, PayWayOfTheLatestRecordWhicheverRowChanged) {
    // Record 2 (the earlier refund) gets pay type '02', and record 1 is then touched so that it is
    // the row changed last.
    db("update tbm_pay_record set pay_type = '02' where ework_id = '01TB0009' and pay_record = 2");
    db("update tbm_pay_record set note = '新装收费(更正)', pay_date = '2026-12-12 09:05:00' "
       "where ework_id = '01TB0009' and pay_record = 1");
    db("analyze tbm_pay_record");  // current statistics: a small table is read straight through
    open<Tfrmreturntolllhc>();
    load(QStringLiteral("01TB0009"));
    auto* records = child<QTreeWidget>(screen.get(), "ListVwPayRecord");
    QStringList numbers;
    for (int i = 0; i < records->topLevelItemCount(); ++i) numbers << records->topLevelItem(i)->text(0);
    EXPECT_EQ(numbers, (QStringList{"1", "2"}));
    // The pay type shown comes from record 2, the latest by number, not from the row updated last.
    EXPECT_TRUE(child<QComboBox>(screen.get(), "Cbpaytype")->currentText().startsWith(QStringLiteral("支票")));
    moveAmount(QStringLiteral("50"));
    ASSERT_EQ(refund()->topLevelItemCount(), 1);
    // Double-clicking the refund line opens the EdtMoney editor, and EdtMoneyExit applies the
    // typed 20, which is within the 20 left.
    screen->ListVwSelectedTollListDblClick(refund()->topLevelItem(0));
    child<QLineEdit>(screen.get(), "EdtMoney")->setText(QStringLiteral("20"));
    screen->EdtMoneyExit();
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("本次退费成功!"));
    // The new record 3 carries the latest record's pay type '02' and -20.
    EXPECT_EQ(db("select pay_type, fact_cash from tbm_pay_record where ework_id = '01TB0009' and pay_record = 3"),
              QStringList{QStringLiteral("02|-20")});
}

TEST_F(ReturnToll, CompletedOrderRefused) {
    open();
    // A completed order is refused as soon as it loads, and OK is disabled.
    load(QStringLiteral("012612000012"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务已竣工,不能退费")});
    EXPECT_FALSE(child<QPushButton>(screen.get(), "BitBtnok")->isEnabled());
}

TEST_F(ReturnToll, QualityCheckOnlyInCity01ButTheServerStillRefuses) {
    open();
    load(QStringLiteral("01TB0008"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该业务已过质检,不能退费")});
    EXPECT_FALSE(child<QPushButton>(screen.get(), "BitBtnok")->isEnabled());
    // The variant makes no permission check; the server refuses.
    dialogs.clear();
    open<Tfrmreturntolllhc>();
    load(QStringLiteral("01TB0008"));
    // The variant lets the 60 line move and be sent, so the refusal comes from the server and the
    // order keeps its single line.
    moveAmount(QStringLiteral("60"));
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("定单01TB0008已过质检，不能退费！"));
    EXPECT_EQ(lines("01TB0008").size(), 1);
    // Outside city 01 the screen looks at no flow.
    TGloble::login().cityid = QStringLiteral("03");
    dialogs.clear();
    open();
    load(QStringLiteral("01TB0008"));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(child<QPushButton>(screen.get(), "BitBtnok")->isEnabled());
}

TEST_F(ReturnToll, VoucherOfTheTickedItems) {
    open();
    load(QStringLiteral("01TB0001"));
    // Only ticked rows go on the voucher. The transcript shows the ticked row's refund of 20 both
    // in words and as ￥20.00.
    paid()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    screen->BitBtnPrtClick();
    ASSERT_EQ(printer.jobs().size(), 1u);
    const QStringList t = ui::RecordingPrinting::transcript(printer.jobs()[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("TEXT 310 445 \"退费: 人民币贰拾元整\" 宋体 10 bold"))) << t.join('\n').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("TEXT 1050 445 \"￥20.00\" 宋体 10 bold")));
    // After one print, the button turns into a reprint button.
    EXPECT_EQ(child<QPushButton>(screen.get(), "BitBtnPrt")->text(), QStringLiteral("重打印(&P)"));
}

TEST_F(ReturnToll, VariantCapsTheTypedAmountAndSavesIt) {
    open<Tfrmreturntolllhc>();
    load(QStringLiteral("01TB0001"));
    moveAmount(QStringLiteral("100"));
    QTreeWidgetItem* line = refund()->topLevelItem(0);
    ASSERT_NE(line, nullptr);
    screen->ListVwSelectedTollListDblClick(line);
    auto* editor = child<QLineEdit>(screen.get(), "EdtMoney");
    ASSERT_TRUE(editor->isVisible());
    // 180 exceeds the line's 100, so the amount stays at 100, as CappedRefund caps it. The 40
    // typed next is kept, and the refund total follows it.
    editor->setText(QStringLiteral("180"));
    screen->EdtMoneyExit();
    EXPECT_EQ(line->text(2), QStringLiteral("100"));
    screen->ListVwSelectedTollListDblClick(line);
    editor->setText(QStringLiteral("40"));
    screen->EdtMoneyExit();
    EXPECT_EQ(line->text(2), QStringLiteral("40"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), "EditFactMonery")->text(), QStringLiteral("40"));
    screen->BitBtnokClick();
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("本次退费成功!"));
    // The saved line records the typed -40 as the line amount and the full -100 as the due amount.
    EXPECT_TRUE(lines("01TB0001").contains(QStringLiteral("2|1059|-40|-100")));
}

TEST_F(ReturnToll, MoveAllOnlyInTheVariantAndNeverWithARefundedLine) {
    open();
    // The move-all button exists only in the variant, which in turn hides the print button.
    EXPECT_FALSE(child<QPushButton>(screen.get(), "BitBtnallrightside")->isVisible());
    open<Tfrmreturntolllhc>();
    EXPECT_TRUE(child<QPushButton>(screen.get(), "BitBtnallrightside")->isVisible());
    EXPECT_FALSE(child<QPushButton>(screen.get(), "BitBtnPrt")->isVisible());
    load(QStringLiteral("01TB0009"));
    screen->BitBtnallrightsideClick();
    // 01TB0009 has an already refunded line, so move-all refuses as a whole and moves nothing.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("退款科目中包含已退费的科目")});
    EXPECT_EQ(refund()->topLevelItemCount(), 0);
    load(QStringLiteral("01TB0001"));
    screen->BitBtnallrightsideClick();
    EXPECT_EQ(refund()->topLevelItemCount(), 2);
    // Both lines of 01TB0001 move, so the sum is 20 + 100 = 120.
    EXPECT_EQ(child<QLineEdit>(screen.get(), "Edtsummoney")->text(), QStringLiteral("120"));
}
