// The pay-status reset screen 20307 against the in-process server, its rules as a table, and
// the status service MBM_04_0031.
#include "refunds/paystatusrules.h"
#include "refunds/tfrmsetpaystatu.h"

#include "counter_fixture.h"
#include "fml/fields.h"

#include "common/pickers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using countertest::CounterTest;

// The "not changed" refusal comes first, even for 1 → 1. Next, a change from 0 and a change from 6
// each get their own refusal, and any other current state gets the general one. Only 0 → 6 and 6 →
// 0 pass.
TEST(PayStatusRules, OnlyUnpaidAndFreeChangeIntoEachOther) {
    struct Case {
        const char *current, *next, *refusal;
    } cases[] = {
        {"0", "6", ""},
        {"6", "0", ""},
        {"0", "0", "缴款状态未修改,不能保存!"},
        {"0", "3", "未缴费只能修改为免费，不能在其他状态之间修改!"},
        {"0", "1", "未缴费只能修改为免费，不能在其他状态之间修改!"},
        {"6", "1", "免费只能修改为未缴费，不能在其他状态之间修改!"},
        {"1", "6", "只能在未缴费和免费之间修改缴款状态!"},
        {"1", "1", "缴款状态未修改,不能保存!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refunds::PayStatusChangeRefusal(c.current, c.next), QString::fromUtf8(c.refusal)) << c.current << "->" << c.next;
    // The status picker is editable only for states 0 and 6. The payment-method controls are
    // offered for state 6 with " 1" (leading blank accepted), but not with "0" and not for state
    // 2.
    EXPECT_TRUE(refunds::PayStatusEditable("0"));
    EXPECT_TRUE(refunds::PayStatusEditable("6"));
    EXPECT_FALSE(refunds::PayStatusEditable("1"));
    EXPECT_TRUE(refunds::PaymentMethodOffered("6", " 1"));
    EXPECT_FALSE(refunds::PaymentMethodOffered("0", "0"));
    EXPECT_FALSE(refunds::PaymentMethodOffered("2", "1"));
}

// The fields of every MBM_04_0031 request, kept as "FIELD1|FIELD2|..." before the service runs.
class PayStatusTest : public CounterTest {
protected:
    // The fields are, by the cases below, order id, new status, status seen when queried, city,
    // staff id and site. For example, "01A000|6|0|01|010001|01000011" is a change of 01A000 from 0
    // to 6.
    void tune(server::ServiceRegistry& r) override {
        const server::ServiceInfo original = *r.find("MBM_04_0031");
        server::ServiceInfo wrapped = original;  // the same store support and write rule
        wrapped.handler = [this, original](server::ServiceContext& c) {
            QStringList f;
            for (int n = 1; n <= 6; ++n) f << QString::fromStdString(server::requestField(c.request, n));
            sent << f.join('|');
            return original.handler(c);
        };
        r.add("MBM_04_0031", wrapped);
    }
    // The result reads "his|list", so "0|0" means both tables agree. The left join leaves the
    // second column empty when the order has no tbm_oper_list row.
    QStringList status(const char* order) {
        return query(std::string("select a.pay_status, b.pay_status from tbm_oper_his a left join tbm_oper_list b "
                                 "on b.ework_id = a.ework_id where a.ework_id = '") +
                     order + "'");
    }
    QStringList sent;
};

// A charged order is shown with its picker disabled and the method button hidden. An unknown order
// clears the name, and saving afterwards sends nothing.
TEST_F(PayStatusTest, AChargedOrderIsShownWithItsPickerDisabled) {
    auto* screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver(screen);
    driver.set("Edteworkid", "01A001");
    driver.enter("Edteworkid");
    EXPECT_EQ(screen->findChild<QLineEdit*>("Edtusername")->text(), "李四");
    EXPECT_EQ(common::FirstBlankName(screen->findChild<QComboBox*>("cbpaystate")->currentText()), "已收费");
    EXPECT_EQ(common::FirstBlankName(screen->findChild<QComboBox*>("cbactiontype")->currentText()), "新装");
    EXPECT_FALSE(screen->findChild<QComboBox*>("cbpaystate")->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton*>("BtnUpdtPyTyp")->isVisible());
    EXPECT_TRUE(messages().isEmpty());

    driver.set("Edteworkid", "01X999");
    driver.click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"查找不到指定的数据"});
    EXPECT_EQ(screen->findChild<QLineEdit*>("Edtusername")->text(), "");
    driver.click("BitBtnok");  // nothing found: nothing to save
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(sent.isEmpty());
}

// Refused changes never reach the server: sent stays empty and both tables keep 0. A saved change
// sends the new status before the old one, updates both tables and clears the screen. A
// transaction level of 0 means no transaction is left open.
TEST_F(PayStatusTest, UnpaidGoesToFreeAndBackAndNowhereElse) {
    auto* screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver(screen);
    driver.set("Edteworkid", "01A000");
    driver.click("BitBtnquery");
    ASSERT_TRUE(screen->findChild<QComboBox*>("cbpaystate")->isEnabled());
    driver.choose("cbpaystate", "划入下月");
    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"未缴费只能修改为免费，不能在其他状态之间修改!"});
    driver.choose("cbpaystate", "未缴费");
    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"缴款状态未修改,不能保存!"});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(status("01A000"), QStringList{"0|0"});

    driver.choose("cbpaystate", "免费");
    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"缴款状态保存成功"});
    EXPECT_EQ(sent, QStringList{"01A000|6|0|01|010001|01000011"});
    EXPECT_EQ(status("01A000"), QStringList{"6|6"});
    EXPECT_EQ(screen->findChild<QLineEdit*>("Edteworkid")->text(), "");  // the screen is cleared
    EXPECT_EQ(atmi::tpgetlev(), 0);

    // Coming back from 6, only 未缴费 is accepted. The second request carries the statuses in
    // reverse, 0 over 6.
    driver.set("Edteworkid", "01A000");
    driver.click("BitBtnquery");
    driver.choose("cbpaystate", "已收费");
    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"免费只能修改为未缴费，不能在其他状态之间修改!"});
    driver.choose("cbpaystate", "未缴费");
    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"缴款状态保存成功"});
    EXPECT_EQ(sent, (QStringList{"01A000|6|0|01|010001|01000011", "01A000|0|6|01|010001|01000011"}));
    EXPECT_EQ(status("01A000"), QStringList{"0|0"});
}

// Another counter changed the order after it was read: the server refuses, nothing changes.
TEST_F(PayStatusTest, AStatusChangedMeanwhileIsRefusedByTheServer) {
    auto* screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver(screen);
    driver.set("Edteworkid", "01A000");
    driver.click("BitBtnquery");
    // The database changes behind the screen, so the third field (0) no longer matches the stored
    // status. The server names the stored value, 1, and changes neither table.
    server_->query("update tbm_oper_his set pay_status = '1' where ework_id = '01A000'");
    driver.choose("cbpaystate", "免费");
    driver.click("BitBtnok");
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "定单01A000的缴款状态已是[1]，与查询时不符，请重新查询！");
    EXPECT_EQ(status("01A000"), QStringList{"1|0"});
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

// Staff at the default site never see the method controls. Staff 010004 at site 01000013 see them
// only for an order whose status can be edited. A change writes code 03 to the payment record and
// to both pay_info rows.
TEST_F(PayStatusTest, OnlyStaffOfThe10060SiteChangeThePaymentMethod) {
    auto* screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver(screen);
    driver.set("Edteworkid", "01A000");
    driver.click("BitBtnquery");
    EXPECT_FALSE(screen->findChild<QPushButton*>("BtnUpdtPyTyp")->isVisible());
    EXPECT_FALSE(screen->findChild<QComboBox*>("cbinitial")->isVisible());
    EXPECT_FALSE(screen->findChild<QLabel*>("Labinitial")->isVisible());
    screen->close();

    logIn("010004", "01000013", "01000001", "01");
    screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver2(screen);
    EXPECT_EQ(common::FirstBlankName(screen->findChild<QComboBox*>("cbinitial")->currentText()), "划入下月");
    driver2.set("Edteworkid", "01A001");  // charged: no controls
    driver2.click("BitBtnquery");
    EXPECT_FALSE(screen->findChild<QPushButton*>("BtnUpdtPyTyp")->isVisible());
    driver2.set("Edteworkid", "01A000");
    driver2.click("BitBtnquery");
    ASSERT_TRUE(screen->findChild<QPushButton*>("BtnUpdtPyTyp")->isVisible());
    driver2.choose("cbinitial", "划装机队");
    driver2.click("BtnUpdtPyTyp");
    EXPECT_EQ(messages(), QStringList{"修改付款方式成功！"});
    EXPECT_EQ(query("select initial_type_id from tbm_pay_record where ework_id = '01A000'"), QStringList{"03"});
    EXPECT_EQ(query("select initial_type_id from tbm_pay_info where ework_id = '01A000' order by pay_info_id"),
              (QStringList{"03", "03"}));
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

// The second update fails on the server: its text is shown and the first is rolled back.
class PaymentMethodFailureTest : public CounterTest {
protected:
    // Only statements whose first field mentions tbm_pay_info fail, so the tbm_pay_record update
    // runs first and succeeds.
    void tune(server::ServiceRegistry& r) override {
        const server::ServiceInfo original = *r.find("MExecSqlDBTw");
        server::ServiceInfo wrapped = original;  // the same store support and write rule
        wrapped.handler = [original](server::ServiceContext& c) {
            if (server::requestField(c.request, 1).find("tbm_pay_info") != std::string::npos)
                return server::ServiceOutcome::failure("磁盘空间不足");
            return original.handler(c);
        };
        r.add("MExecSqlDBTw", wrapped);
    }
};

// The pay_record row is back at 01 even though its own update succeeded, which shows the first
// update was undone along with the failed one.
TEST_F(PaymentMethodFailureTest, NothingIsChangedWhenOneUpdateFails) {
    logIn("010004", "01000013", "01000001", "01");
    auto* screen = open<TFrmsetpaystatu>();
    ui::driver::ScreenDriver driver(screen);
    driver.set("Edteworkid", "01A000");
    driver.click("BitBtnquery");
    driver.choose("cbinitial", "划装机队");
    driver.click("BtnUpdtPyTyp");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "提示信息");
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("磁盘空间不足")) << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(query("select initial_type_id from tbm_pay_record where ework_id = '01A000'"), QStringList{"01"});
    EXPECT_EQ(query("select initial_type_id from tbm_pay_info where ework_id = '01A000' order by pay_info_id"),
              (QStringList{"01", "01"}));
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

// The service itself, as another client could call it.
TEST_F(PayStatusTest, TheServiceRefusesEveryOtherChange) {
    struct Case {
        std::vector<std::string> fields;
        const char* message;
        const char* after;
    } cases[] = {
        {{"01A000", "3", "0", "01", "010001", "01000011"}, "缴款状态只能在未缴费和免费之间修改（[0]->[3]不允许）！", "0"},
        {{"01A001", "6", "1", "01", "010001", "01000011"}, "缴款状态只能在未缴费和免费之间修改（[1]->[6]不允许）！", "1"},
        {{"01A001", "0", "6", "01", "010001", "01000011"}, "定单01A001的缴款状态已是[1]，与查询时不符，请重新查询！", "1"},
        {{"", "6", "0", "01", "010001", "01000011"}, "定单编号不能为空！", nullptr},
        {{"01X999", "6", "0", "01", "010001", "01000011"}, "定单01X999不存在，请检查定单编号！", nullptr},
        {{"01A000", "6", "0", "01", "", "01000011"}, "操作员工号不能为空！", "0"},
        {{"01A000", "6", "0", "01", "010001", "01000011"}, "", "6"},
    };
    atmi::Client client;
    ASSERT_EQ(client.open(server_->address()), 0);
    for (const Case& c : cases) {
        fml::Buffer request, reply;
        for (std::size_t n = 0; n < c.fields.size(); ++n) request.add(fml::FIELD(int(n) + 1), c.fields[n]);
        const int rc = client.call("MBM_04_0031", request, reply, 0);
        std::string message;
        fml::Fget32(&reply, fml::RETMSG, 0, message);
        EXPECT_EQ(message, c.message) << c.fields[0];
        EXPECT_EQ(rc == 0, std::string(c.message).empty()) << c.fields[0];
        // A null after marks orders with no row to read back. For every other case the stored
        // status must equal the value given: unchanged after a refusal, and 6 after the successful
        // change.
        if (c.after) {
            EXPECT_EQ(query("select pay_status from tbm_oper_his where ework_id = '" + c.fields[0] + "'"),
                      QStringList{c.after});
        }
    }
}

}  // namespace
