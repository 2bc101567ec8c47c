// The companion dialogs of the charging and supplementary-fee screens, driven as an operator
// would, against the real server; and their plain rules.
#include "dialogs_fixture.h"

#include "common/money.h"
#include "common/pickers.h"
#include "refunds/dialogrules.h"
#include "refunds/tfrmacceptportinfo.h"
#include "refunds/tfrmacct.h"
#include "refunds/tfrminputphsnum.h"
#include "refunds/tfrmothertoll.h"
#include "refunds/tfrmselacct.h"
#include "refunds/tfrmselacctlhc.h"
#include "refunds/tfrmselfavour.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using common::Money;
using dialogstest::DialogTest;
using dialogstest::rows;
using ui::driver::ScreenDriver;

namespace {

// Each item is passed through common::VisiblePart, so the lists are compared on the text that part
// keeps rather than on the raw item text.
QStringList visibleEntries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << common::VisiblePart(list->itemText(i));
    return out;
}

// A missing widget is recorded as a non-fatal failure with its object name, and null is returned.
template <class W>
W* child(const QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Works only for QLineEdit children; any other widget type with that name counts as missing.
QString text(const QWidget* dialog, const char* name) { return child<QLineEdit>(dialog, name)->text(); }

// Runs body against the modal dialog that the next action opens, as soon as it is shown.
void onNextModal(std::function<void(QWidget*)> body) {
    // A zero-delay timer fires on the next turn of the event loop. When the next click runs a
    // modal's exec loop, that turn happens inside it, so this must be called before the action
    // that opens the modal.
    QTimer::singleShot(0, [body] {
        QWidget* modal = QApplication::activeModalWidget();
        // ASSERT_NE inside the lambda returns only from the lambda, failing the test without
        // leaving the modal's loop.
        ASSERT_NE(modal, nullptr) << "no modal dialog opened";
        body(modal);
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Plain rules

TEST(DialogRules, PercentageThresholdsAddUpToWholeHundreds) {
    // Worked cases: 33.3+66.7 and 0.1+99.9 give 100 and pass, 100+100 gives 200 and passes, 60+30
    // gives 90 and fails. A lone 50 or a non-number fails, and an empty list passes.
    const struct {
        QStringList thresholds;
        bool valid;
    } cases[] = {
        {{}, true},          {{"60", "40"}, true},   {{"60", "30"}, false}, {{"33.3", "66.7"}, true},
        {{"100", "100"}, true}, {{"50"}, false},     {{"abc", "100"}, false}, {{"0.1", "99.9"}, true},
    };
    // The thresholds joined by "+" name the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(refunds::PercentThresholdsValid(c.thresholds), c.valid) << c.thresholds.join('+').toStdString();
}

TEST(DialogRules, RulesThatAskForASerialOrABoundNumber) {
    // The flags are, in order, whether a serial is needed on confirm, whether it is needed with
    // the model check, whether a bound number is needed, and whether the rule is refused on a PHS
    // product. Rules 36, 40 and 47 need a serial only on confirm and are the only ones refused.
    const struct {
        const char* rule;
        bool serialOnConfirm, serialWithModel, boundNumber, refusedOnPhs;
    } cases[] = {
        {"1", false, false, false, false},  {"2", true, true, true, false},    {"9", true, true, true, false},
        {"10", false, false, false, false}, {"13", true, true, true, false},   {"24", true, true, true, false},
        {"25", true, true, false, false},   {"31", true, true, false, false},  {"32", true, true, true, false},
        {"35", true, true, true, false},    {"36", true, false, false, true},  {"40", true, false, false, true},
        {"47", true, false, false, true},   {"98", false, false, false, false}, {"x", false, false, false, false},
    };
    for (const auto& c : cases) {
        const QString rule = QString::fromLatin1(c.rule);
        // The second argument selects the model-check variant: true is compared with
        // serialWithModel, false with serialOnConfirm.
        EXPECT_EQ(refunds::RuleNeedsSerial(rule, false), c.serialOnConfirm) << c.rule;
        EXPECT_EQ(refunds::RuleNeedsSerial(rule, true), c.serialWithModel) << c.rule;
        EXPECT_EQ(refunds::RuleNeedsBoundNumber(rule), c.boundNumber) << c.rule;
        EXPECT_EQ(refunds::RuleRefusedOnPhsProduct(rule), c.refusedOnPhs) << c.rule;
    }
}

TEST(DialogRules, AmountsAndPaymentState) {
    // The smaller of the two amounts wins: 20 yuan against 30 gives 20, and 20 yuan against 550
    // fen gives 5.50 yuan.
    EXPECT_EQ(refunds::CappedDiscount(Money::fromYuan(20), Money::fromYuan(30)), Money::fromYuan(20));
    EXPECT_EQ(refunds::CappedDiscount(Money::fromYuan(20), Money::fromFen(550)), Money::fromFen(550));
    // Well-formed text comes back unchanged; empty or malformed text such as "1.2.3" becomes "0".
    EXPECT_EQ(refunds::AmountOrZero("12.5"), "12.5");
    EXPECT_EQ(refunds::AmountOrZero(""), "0");
    EXPECT_EQ(refunds::AmountOrZero("1.2.3"), "0");
    // Payment code 01 (collected at the counter) gives state "1", and 02 (moved to next month)
    // gives "0".
    EXPECT_EQ(refunds::PaymentState("01"), "1");
    EXPECT_EQ(refunds::PaymentState("02"), "0");
}

// ---------------------------------------------------------------------------------------------
// 选择补交科目

class SupplementItems : public DialogTest {
protected:
    // The caller's list (with one line already there) and totals.
    void SetUp() override {
        // The base SetUp runs first so the server and login exist before the caller's widgets are
        // built.
        DialogTest::SetUp();
        list.setColumnCount(10);
        auto* line = new QTreeWidgetItem(&list);
        // The caller's columns run item, due, discount, paid, item code, payment name, "是",
        // payment code, "1", state. This line contributes 100 due, 10 discount and 90 paid to the
        // totals checked later.
        const QStringList existing = {"装机费", "100", "10", "90", "1001", "营业直接收取", "是", "01", "1", "1"};
        for (int c = 0; c < existing.size(); ++c) line->setText(c, existing.at(c));
        // The target holds pointers to fixture members, which outlive every dialog built in the
        // test.
        target = {&list, &toCharge, &factCharge, &favour};
    }
    QTreeWidget list;
    QLineEdit toCharge, factCharge, favour;
    SupplementFeeTarget target;
};

TEST_F(SupplementItems, DiscountAboveTheDueAmountIsCappedAndTheLinesReachTheCaller) {
    // QPointer turns null when the dialog deletes itself, which the end of the test relies on.
    QPointer<Tfrmselacct> dialog = new Tfrmselacct(target);
    dialog->show();
    ScreenDriver d(dialog);
    EXPECT_EQ(dialog->windowTitle(), "选择补交科目");
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "cbacct")), QStringList({"月租预交", "工本费", "免费赠送", "调测费"}));
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "cbinitial")), QStringList({"", "营业直接收取", "划入下月", "免费"}));
    EXPECT_EQ(text(dialog, "Edttoll"), "0");

    d.set("Edttoll", "20");
    // A discount of 30 against a due amount of 20 is cut back to 20 in the field itself.
    d.set("Edtfavour", "30");
    EXPECT_EQ(text(dialog, "Edtfavour"), "20");
    d.choose("cbinitial", "营业直接收取");
    d.click("BitBtnadd");
    d.choose("cbacct", "工本费");
    d.set("Edttoll", "5.5");
    d.choose("cbinitial", "划入下月");
    d.click("BitBtnadd");
    // The dialog's own columns are item, due, discount, paid, item code, payment code, state,
    // payment name. State is 1 for payment 01 and 0 for 02.
    EXPECT_EQ(rows(child<QTreeWidget>(dialog, "ListVwacct")),
              (QList<QStringList>{{"月租预交", "20", "20", "0", "1062", "01", "1", "营业直接收取"},
                                  {"工本费", "5.5", "0", "5.5", "1129", "02", "0", "划入下月"}}));
    // After each add the form goes back to due "0" and the first item, so the first add above used
    // "月租预交" without choosing it.
    EXPECT_EQ(text(dialog, "Edttoll"), "0");
    EXPECT_EQ(child<QComboBox>(dialog, "cbacct")->currentIndex(), 0);

    // An unpaid item asks first; Cancel keeps the dialog and the caller's list as they were.
    dialogs.queueAnswer("Cancel");
    d.click("BitBtnok");
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // The caller's list is still untouched after Cancel.
    EXPECT_EQ(list.topLevelItemCount(), 1);
    dialogs.queueAnswer("OK");
    d.click("BitBtnok");
    // One confirmation is shown per OK click, so Cancel followed by OK shows it twice.
    EXPECT_EQ(shownTexts(), QStringList({"存在未缴科目，确认是否补费", "存在未缴科目，确认是否补费"}));
    ASSERT_FALSE(dialog.isNull());  // freed once the event loop turns
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The lines are appended in the caller's column order: payment name moves before payment code,
    // "是" is inserted, and "1" comes before the state.
    EXPECT_EQ(rows(&list).mid(1),
              (QList<QStringList>{{"月租预交", "20", "20", "0", "1062", "营业直接收取", "是", "01", "1", "1"},
                                  {"工本费", "5.5", "0", "5.5", "1129", "划入下月", "是", "02", "1", "0"}}));
    // Totals add the existing line to the new ones: due 100+20+5.5=125.5, paid 90+0+5.5=95.5,
    // discount 10+20=30.
    EXPECT_EQ(toCharge.text(), "125.5");
    EXPECT_EQ(factCharge.text(), "95.5");
    EXPECT_EQ(favour.text(), "30");
    // Runs only the pending deleteLater events, without spinning the whole event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog frees itself on close";
}

TEST_F(SupplementItems, Refusals) {
    auto* dialog = new Tfrmselacct(target);
    dialog->show();
    ScreenDriver d(dialog);
    // The checks run in order: due amount first, then payment type, then (on OK) a non-empty list,
    // one message per refused click.
    d.click("BitBtnadd");
    d.set("Edttoll", "10");
    d.click("BitBtnadd");
    d.click("BitBtnok");
    EXPECT_EQ(shownTexts(), QStringList({"请输入应收金额", "请选择付款方式", "请增加费用科目!"}));
    EXPECT_EQ(child<QTreeWidget>(dialog, "ListVwacct")->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(list.topLevelItemCount(), 1);
    // The dialog was never closed, so the test deletes it itself.
    delete dialog;
}

TEST_F(SupplementItems, City03ListsItsOwnItemsExceptInTheLhcVariant) {
    // The city is changed after the base SetUp and before construction, where the item list is
    // filled.
    TGloble::login().cityid = "03";
    auto* dialog = new Tfrmselacct(target);
    dialog->show();
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "cbacct")), QStringList({"工本费", "免费赠送"}));
    delete dialog;
    auto* lhc = new TfrmselacctLHC(target);
    lhc->show();
    // The LHC variant shows city 01's four items even though the login is now city 03.
    EXPECT_EQ(visibleEntries(child<QComboBox>(lhc, "cbacct")), QStringList({"月租预交", "工本费", "免费赠送", "调测费"}));
    delete lhc;
}

// ---------------------------------------------------------------------------------------------
// 其他费用

TEST_F(DialogTest, OtherFeesLockFreeItemsAndCheckTheirInputsInOrder) {
    TFrmothertoll dialog;
    dialog.show();
    ScreenDriver d(&dialog);
    auto* payWay = child<QComboBox>(&dialog, "cbpaytype");
    auto* months = child<QLineEdit>(&dialog, "Edtmonth");
    // The blank first entry is index 0, which the refusal steps below pick to clear the item.
    EXPECT_EQ(visibleEntries(child<QComboBox>(&dialog, "cbacct")), QStringList({"", "月租预交", "工本费", "免费赠送", "调测费"}));
    EXPECT_FALSE(months->isVisible());

    // The free-gift item forces payment code 05 and locks the payment box; choosing the monthly
    // prepay restores 01, unlocks it and shows the months field.
    d.choose("cbacct", "免费赠送");
    EXPECT_EQ(common::PaddedPart(payWay->currentText(), 'r'), "05");
    EXPECT_FALSE(payWay->isEnabled());
    d.choose("cbacct", "月租预交");
    EXPECT_EQ(common::PaddedPart(payWay->currentText(), 'r'), "01");
    EXPECT_TRUE(payWay->isEnabled());
    EXPECT_TRUE(months->isVisible());
    d.choose("cbacct", "调测费");
    EXPECT_FALSE(months->isVisible());

    // OK with no fees added gives the first message; each add below then trips the next check in
    // order: item, payment, due amount, paid amount.
    d.click("BitBtnok");
    d.choose("cbacct", 0);
    d.choose("cbpaytype", 0);
    d.click("BitBtnadd");
    d.choose("cbacct", "调测费");
    d.click("BitBtnadd");
    d.choose("cbpaytype", "划入下月");
    d.click("BitBtnadd");
    d.set("Edtougthpay", "30");
    // Typing the due amount copies it into the paid amount.
    EXPECT_EQ(text(&dialog, "Edtfactpay"), "30");
    // A paid amount of 0 counts as missing.
    d.set("Edtfactpay", "0");
    d.click("BitBtnadd");
    EXPECT_EQ(shownTexts(), QStringList({"请增加其他费用后确定", "请输入费用科目", "请输入付款方式", "请输入应收金额",
                                         "请输入实收金额"}));
    // With 30 due and 25.5 paid, the recorded discount is 30-25.5=4.5.
    d.set("Edtfactpay", "25.5");
    d.click("BitBtnadd");
    d.choose("cbacct", "月租预交");
    d.set("Edtmonth", "12");
    d.set("Edtougthpay", "0.1");
    // Paying more than is due is accepted: 0.1-0.3 gives a discount of -0.2.
    d.set("Edtfactpay", "0.3");
    d.click("BitBtnadd");
    // Fees are item, due, discount, paid, payment name, item code, payment code, months; months
    // stays empty for items other than the monthly prepay.
    EXPECT_EQ(dialog.Fees(), (QList<OtherFee>{{"调测费", "30", "4.5", "25.5", "划入下月", "1164", "02", ""},
                                              {"月租预交", "0.1", "-0.2", "0.3", "营业直接收取", "1062", "01", "12"}}));
    EXPECT_FALSE(months->isVisible());
    EXPECT_TRUE(text(&dialog, "Edtougthpay").isEmpty());
    d.click("BitBtnok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---------------------------------------------------------------------------------------------
// 帐户关系维护

class AccountThresholds : public DialogTest {
protected:
    // Every column is followed by "|" and every row by a newline, in threshold_id order, so an
    // empty table gives "".
    std::string savedRows() {
        std::string out;
        for (const auto& r : server().query("select ework_id, user_id, acct_id, acct_item_type_id, threshold_type, "
                                            "threshold, fee_total, begin_date, staff_id, note from tbm_acct_threshold "
                                            "order by threshold_id")) {
            for (const auto& v : r) out += v + "|";
            out += "\n";
        }
        return out;
    }
    // The account is picked by its index in cbacctid, not by its number.
    void addRow(ScreenDriver& d, const QString& type, const QString& threshold, int account) {
        d.choose("cbfztype", type);
        d.set("Edtfz", threshold);
        d.choose("cbacctid", QString::number(account));
        d.click("BitBtnadd");
    }
};

TEST_F(AccountThresholds, PercentagesMustMakeAHundredThenTheRowsAreSaved) {
    // The saved rows below show "1129" stored as acct_item_type_id and "100" as fee_total.
    QPointer<TFrmacct> dialog = new TFrmacct("01E001", "工本费", "1129", "100");
    dialog->show();
    ScreenDriver d(dialog);
    EXPECT_EQ(text(dialog, "Edtuserid"), "501");
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "cbacctid")), QStringList({"9001", "9002"}));
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "cbfztype")), QStringList({"百分比", "固定金额"}));
    EXPECT_EQ(visibleEntries(child<QComboBox>(dialog, "Cbacct")), QStringList({"工本费"}));

    d.set("dttime", "2026-12-01");
    // Two percentages of 60 and 30 add up to 90, so saving is refused and nothing is written.
    addRow(d, "百分比", "60", 0);
    addRow(d, "百分比", "30", 1);
    EXPECT_TRUE(text(dialog, "Edtfz").isEmpty());
    d.click("BitBtnok");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "提示信息");
    EXPECT_EQ(dialogs.shown()[0].text, "阀值类型为百分比的阀值之和不等于100%，请检查后在保存！");
    EXPECT_EQ(savedRows(), "");

    // Removes the second line, the 30% one, leaving room for a 40% line that makes the sum 100.
    d.choose("ListVwacct", "1");
    d.click("BitBtndel");
    addRow(d, "百分比", "40", 1);
    d.set("Edtnote", "分两个帐户");
    EXPECT_EQ(rows(child<QTreeWidget>(dialog, "ListVwacct")).at(1),
              QStringList({"百分比", "40", "9002", "100", "", "", "", "2026-12-01", "1129", "", "1"}));
    d.click("BitBtnok");
    EXPECT_EQ(shownTexts().mid(1), QStringList({"保存数据成功"}));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The note typed once is stored on both rows, and staff_id S001 comes from the fixture's
    // login.
    EXPECT_EQ(savedRows(),
              "01E001|501|9001|1129|1|60|100|2026-12-01 00:00:00|S001|分两个帐户|\n"
              "01E001|501|9002|1129|1|40|100|2026-12-01 00:00:00|S001|分两个帐户|\n");
}

TEST_F(AccountThresholds, RefusalsKeepTheDialogOpenAndWriteNothing) {
    auto* dialog = new TFrmacct("01E001", "工本费", "1129", "100");
    dialog->show();
    ScreenDriver d(dialog);
    // The first add has no threshold; the second has one but an empty fee total. Each refusal
    // gives its own message.
    d.click("BitBtnadd");
    d.set("Edtfz", "50");
    d.set("Edtnum", "");
    d.click("BitBtnadd");
    d.set("Edtnum", "100");
    // A fixed amount above the fee total: the server refuses and nothing stays written.
    addRow(d, "固定金额", "500", 0);
    d.click("BitBtnok");
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.mid(0, 2), QStringList({"请输入阀值信息", "费用总额不能为空或为零"}));
    // The server's refusal is matched by substring only, since the shown text may carry more than
    // this phrase.
    EXPECT_TRUE(shown.at(2).contains("固定金额阀值之和超过费用总额")) << shown.at(2).toStdString();
    EXPECT_EQ(dialogs.shown()[2].title, "提示信息");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(savedRows(), "");
    delete dialog;
}

// ---------------------------------------------------------------------------------------------
// 优惠活动选择 and 小灵通串码输入

class DiscountPicker : public DialogTest {
protected:
    // Sorted so the comparison does not depend on the list's row order.
    QStringList ticked(const TFrmselfavour& dialog) {
        QStringList out;
        const QTreeWidget* list = child<QTreeWidget>(&dialog, "ListVwfavour");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked) out << list->topLevelItem(i)->text(1);
        out.sort();
        return out;
    }
    // Double-clicks the row of a rule id.
    void toggle(ScreenDriver& d, const TFrmselfavour& dialog, const QString& rule) {
        // Rows are matched on column 1, the rule id; an unknown id records a failure and clicks
        // nothing.
        const QTreeWidget* list = child<QTreeWidget>(&dialog, "ListVwfavour");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == rule) return d.dblclick("ListVwfavour", i, 0);
        ADD_FAILURE() << "no rule " << rule.toStdString();
    }
};

TEST_F(DiscountPicker, OffersTheBranchRulesTicksTheCurrentOneAndTakesOnlyOne) {
    TFrmselfavour dialog("1", "3", "01E001", "50");
    dialog.show();
    ScreenDriver d(&dialog);
    const QList<QStringList> offered = rows(child<QTreeWidget>(&dialog, "ListVwfavour"));
    QStringList ids;
    for (const QStringList& r : offered) ids << r.at(1);
    ids.sort();
    // The ids are sorted as strings, so "36" comes before "5".
    EXPECT_EQ(ids, QStringList({"36", "5", "50", "6", "60", "98"}));
    EXPECT_EQ(ticked(dialog), QStringList({"50", "98"}));  // current rule, and 98 for the handset deposit
    EXPECT_TRUE(child<QRadioButton>(&dialog, "RBproduct")->isChecked());

    // Two ticked rules are refused; the dialog stays open.
    d.click("BitBtnok");
    EXPECT_EQ(shownTexts(), QStringList({"只能从优惠活动中选择一项或修改为另一项!"}));
    EXPECT_TRUE(dialog.isVisible());

    // City 01 with a handset deposit: rule 98 cannot be given up; its tick comes back.
    toggle(d, dialog, "98");
    d.click("BitBtnok");
    EXPECT_EQ(shownTexts().mid(1), QStringList({"此小灵通因为机身码享受了机身码优惠，故不能取消此优惠!"}));
    // Unticking 98 is undone by the refusal, so the tick comes back.
    EXPECT_TRUE(ticked(dialog).contains("98"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Once 50 is unticked, 98 is the only one left and OK accepts it.
    toggle(d, dialog, "50");
    d.click("BitBtnok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RuleId, "98");
    EXPECT_EQ(dialog.RuleName, "机身码优惠");
}

TEST_F(DiscountPicker, AClashWithARecordedPlanNamesTheSecondRulesPairAndKeepsTheDialogOpen) {
    TFrmselfavour dialog("1", "3", "01E002", "60");
    dialog.show();
    ScreenDriver d(&dialog);
    // The clash shows up on the first OK, before any change to the ticks.
    d.click("BitBtnok");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "提示信息");
    EXPECT_EQ(dialogs.shown()[0].text, "话费包月和后付费套餐不能同时享受！");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // Swapping rule 60 for 50 removes the clash; no serial is recorded for the accepted rule.
    toggle(d, dialog, "60");
    toggle(d, dialog, "50");
    d.click("BitBtnok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RuleId, "50");
    EXPECT_EQ(dialog.RuleName, "月租八折");
    EXPECT_EQ(dialog.PhsSerial, "");
}

TEST_F(DiscountPicker, HandsetRulesAskForTheSerialAndCheckTheModel) {
    TFrmselfavour dialog("1", "3", "01E004", "6");
    dialog.show();
    ScreenDriver d(&dialog);
    // Closing the serial box without a serial leaves the choice open.
    onNextModal([](QWidget* modal) {
        auto* serial = qobject_cast<TFrmInputPhsNum*>(modal);
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->windowTitle(), "小灵通串码输入");
        EXPECT_FALSE(serial->findChild<QPushButton*>("BitBtncancel")->isVisible());
        serial->reject();
    });
    d.click("BitBtnok");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // After the serial box is closed, a button appears that reopens it.
    EXPECT_TRUE(child<QPushButton>(&dialog, "BtnInputPhsNum")->isVisible());

    // "串码输入" checks the handset model: rule 6 wants T200, the order's handset is T100.
    d.click("BtnInputPhsNum");
    EXPECT_EQ(shownTexts(), QStringList({"小灵通机型选择错误，请注销重做!"}));

    // Swapping rule 6 for 5 leaves the model check behind; the serial typed with surrounding
    // spaces is stored trimmed, and the picker is accepted straight from the serial box.
    toggle(d, dialog, "6");
    toggle(d, dialog, "5");
    onNextModal([](QWidget* modal) {
        ScreenDriver serial(modal);
        serial.set("EdtNum", "  SN-0042 ");
        serial.click("BitBtnok");
    });
    d.click("BtnInputPhsNum");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RuleId, "5");
    EXPECT_EQ(dialog.PhsSerial, "SN-0042");
}

TEST_F(DiscountPicker, PhsOrdersWithoutABoundNumberAreRefusedTheBindingRules) {
    for (const char* rule : {"5", "36"}) {
        // Clearing the recorded boxes makes each pass check only its own message.
        dialogs.clear();
        // Rule 36 is tried on order 01E004 and rule 5 on 01E002; both get the same refusal.
        TFrmselfavour dialog("1", "3", rule == QLatin1String("36") ? "01E004" : "01E002", rule);
        dialog.show();
        ScreenDriver(&dialog).click("BitBtnok");
        EXPECT_EQ(shownTexts(), QStringList({"该笔定单未帮定电话关联缴费，请注销重做!"})) << rule;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << rule;
    }
}

// ---------------------------------------------------------------------------------------------
// 协议受理信息

TEST_F(DialogTest, AgreementViewShowsTheAgreementAndItsBusiness) {
    // The second argument is the mode; mode 2 shows the close button.
    TfrmAcceptPortInfo dialog("31", "2");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "协议受理信息");
    const QStringList fields = {text(&dialog, "EdtProtId"),   text(&dialog, "EdtObjName"),  text(&dialog, "EdtFileNo"),
                                text(&dialog, "EdtBegDate"),  text(&dialog, "EdtEndDate"),  text(&dialog, "EdtSigName"),
                                text(&dialog, "EdtSigPhone"), text(&dialog, "EdtCustName"), text(&dialog, "EdtCustPhone"),
                                text(&dialog, "EdtNote")};
    EXPECT_EQ(fields, QStringList({"31", "市一中", "XY-2026-01", "2026-01-01", "2027-12-31", "王老师", "88880001",
                                   "李校长", "88880002", "集团协议"}));
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "MemoPortContent")->toPlainText(), "全员固话");
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "MemoFavourContent")->toPlainText(), "月租八折");
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "MemoLimitContent")->toPlainText(), "不得转让");
    // Each accepted business entry ends in two spaces, including the last one.
    EXPECT_EQ(text(&dialog, "EdtAccepted"), "新装固话2部  移机小灵通1部  ");

    // The system close and Esc do nothing; "关闭[&E]" returns Cancel in mode 2.
    dialog.close();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ScreenDriver(&dialog).click("ButClose");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, AgreementBoxOfMode1SitsAtTheHostsTopRightWithoutACloseButton) {
    QPointer<TfrmAcceptPortInfo> dialog = new TfrmAcceptPortInfo("31", "1", nullptr, QRect(100, 100, 800, 600));
    // The geometry is already placed from the host rectangle in the constructor, before show().
    EXPECT_EQ(dialog->geometry(), QRect(550, 62, 50, 50));
    dialog->show();
    EXPECT_FALSE(child<QPushButton>(dialog, "ButClose")->isVisible());
    // Mode 1 frees itself on close, but it is never closed here, so the test deletes it through
    // the QPointer.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    ScreenDriver(dialog).menu("PopupMenu1", "最大化");
    EXPECT_TRUE(dialog->isMaximized());
    delete dialog;
}
