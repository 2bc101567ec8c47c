// Install first, charge later 20314 against the in-process server and the print recorder, its
// rules as tables, and the collection service MBM_04_0036.
#include "refunds/afterfinishrules.h"
#include "refunds/ttollafterfinish.h"

#include "counter_fixture.h"
#include "fml/fields.h"

namespace {

using countertest::CounterTest;

// An empty expected refusal means the search may run. Action type, product or old product alone
// are not enough, while action with product or with pack, user alone, or number alone are. A
// ticked application or order box needs a non-blank id (" " counts as blank).
TEST(AfterFinishRules, TheSearchNeedsASufficientCondition) {
    struct Case {
        refunds::DeferredSearch s;
        const char* refusal;
    } cases[] = {
        {{}, "请选择查询条件或满足要求的查询条件"},
        {{.action = true, .actionCode = "1"}, "请选择查询条件或满足要求的查询条件"},
        {{.product = true, .productCode = "1"}, "请选择查询条件或满足要求的查询条件"},
        {{.oldProduct = true}, "请选择查询条件或满足要求的查询条件"},
        {{.action = true, .product = true}, ""},
        {{.action = true, .pack = true}, ""},
        {{.ask = true, .askId = " "}, "申请单号为空"},
        {{.order = true}, "定单号为空"},
        {{.user = true}, ""},
        {{.number = true, .numberText = "82010006"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refunds::DeferredSearchRefusal(c.s), QString::fromUtf8(c.refusal)) << c.refusal;
}

TEST(AfterFinishRules, TheStatementTakesTheConditionsInOrder) {
    // The user name is matched with like '%…%' and its quote is doubled.
    refunds::DeferredSearch s{.action = true, .product = true, .user = true, .actionCode = "1", .productCode = "29", .userName = "O'Brien"};
    EXPECT_TRUE(refunds::DeferredSearchSql(s).endsWith(
        " from tbm_oper_list where state = '1'  and action_type_id = 1 and product_id = '29' and user_name like '%O''Brien%'"))
        << refunds::DeferredSearchSql(s).toStdString();
    // The clauses follow a fixed order. With oldProduct ticked, the action and product appear
    // again as to_char and product clauses, followed by old_product_id.
    s = {.order = true, .action = true, .product = true, .oldProduct = true, .orderId = "01D001", .actionCode = "3",
         .productCode = "1", .oldProductCode = "1"};
    EXPECT_TRUE(refunds::DeferredSearchSql(s).endsWith(
        " and ework_id = '01D001' and action_type_id = 3 and product_id = '1' and to_char(action_type_id) = '3' and product_id = "
        "'1' and to_char(old_product_id) = '1'"));
    // A code that is not a number is never put unquoted into the statement.
    s = {.action = true, .product = true, .actionCode = "1 or 1=1", .productCode = "1"};
    // A non-numeric action code is quoted, so "1 or 1=1" stays one string value.
    EXPECT_TRUE(refunds::DeferredSearchSql(s).contains("action_type_id = '1 or 1=1'"));
}

TEST(AfterFinishRules, PaidRecordsAreNotListedAgain) {
    const QList<refunds::DeferredFee> read = {{"1001", "工料费", "50", "0", "50", "03", "1", "0", "1"},
                                              {"1002", "初装费", "200", "0", "200", "03", "1", "1", "1"},
                                              {"1004", "调测费", "30", "0", "30", "04", "0", "0", "2"}};
    // The second record, the only one whose eighth value is "1", is dropped, leaving two.
    const auto unpaid = refunds::UnpaidDeferredFees(read);
    ASSERT_EQ(unpaid.size(), 2);
    // The cells are the name, the three amounts, the code, the given text, "否", the type, and the
    // rest ending with the record's last value.
    EXPECT_EQ(refunds::SelectedFeeCells(unpaid[1], "装通后收"),
              (QStringList{"调测费", "30", "0", "30", "1004", "装通后收", "否", "04", "0", "0", "未缴", "0", "1", "", "2"}));
    // Each unpaid fee becomes one five-field group: order, item code, staff, site and the fee's
    // last value; these fill FIELD1 to FIELD5.
    EXPECT_EQ(refunds::CollectFieldGroups("01D001", unpaid, "010001", "01000011"),
              (QList<QStringList>{{"01D001", "1001", "010001", "01000011", "1"}, {"01D001", "1004", "010001", "01000011", "2"}}));
}

// Counts what each MBM_04_0036 call carries before running the registered service unchanged.
class AfterFinishTest : public CounterTest {
protected:
    // Each MBM_04_0036 request as the number of FIELD1 .. FIELD5 occurrences.
    void tune(server::ServiceRegistry& r) override {
        // The original is copied before r.add replaces the entry, and the lambda holds that copy,
        // so the real handler can still be called.
        const server::ServiceInfo original = *r.find("MBM_04_0036");
        server::ServiceInfo wrapped = original;  // the same store support and write rule
        wrapped.handler = [this, original](server::ServiceContext& c) {
            QStringList n;
            for (int f = 1; f <= 5; ++f) n << QString::number(c.request.occurrences(fml::FIELD(f)));
            // Three records in one call record "3,3,3,3,3".
            calls << n.join(',');
            return original.handler(c);
        };
        r.add("MBM_04_0036", wrapped);
    }
    // Searches by order id, then selects the first listed order.
    TTollAfterFinish* search(const QString& order) {
        auto* screen = open<TTollAfterFinish>();
        ui::driver::ScreenDriver driver(screen);
        driver.check("chkorderid", true);
        driver.set("Edtorderid", order);
        driver.click("BitBtnquery");
        driver.choose("ListVwoper", "0");
        return screen;
    }
    QStringList calls;
};

TEST_F(AfterFinishTest, ADeferredOrderIsCollectedRecordedAndPrinted) {
    TTollAfterFinish* screen = search("01D001");
    ui::driver::ScreenDriver driver(screen);
    auto* oper = screen->findChild<QTreeWidget*>("ListVwoper");
    ASSERT_EQ(oper->topLevelItemCount(), 1);
    // Only the first eight columns are compared.
    EXPECT_EQ(countertest::rows(oper)[0].mid(0, 8),
              (QStringList{"1", "01D001", "新装", "普通电话", "赵六", "历山路66号", "划装机队", "普通电话新装"}));
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LvTollList")),
              (QList<QStringList>{{"工料费", "50"}, {"初装费", "200"}, {"调测费", "30"}}));
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("LvSelectedTollList"))[2],
              (QStringList{"调测费", "30", "0", "30", "1004", "划装机队", "否", "03", "0", "0", "未缴", "0", "1", "", "1"}));

    driver.click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"装通补费成功！"});
    // One service call carries all three fees as three occurrences of each field.
    EXPECT_EQ(calls, QStringList{"3,3,3,3,3"});  // three records in one call
    EXPECT_EQ(query("select pay_sub_id, state, payee_id, pay_site_id from tbm_pay_info where ework_id = '01D001' order by pay_sub_id"),
              (QStringList{"1001|1|010001|01000011", "1002|1|010001|01000011", "1004|1|010001|01000011"}));
    EXPECT_EQ(query("select pay_status from tbm_oper_his where ework_id = '01D001' union all "
                    "select pay_status from tbm_oper_list where ework_id = '01D001'"),
              (QStringList{"1", "1"}));
    EXPECT_EQ(query("select pay_record, inout_flag, fact_cash, must_cash, initial_type_id, state, note from tbm_pay_record "
                    "where ework_id = '01D001' order by pay_record"),
              (QStringList{"1|+|0|280|03|1|", "2|+|280|280|03|1|装通补费"}));
    EXPECT_EQ(query("select ework_id, bill_type, print_flag, site_id, staff_id from tbm_bill_print"),
              QStringList{"01D001|1|1|01000011|010001"});

    ASSERT_EQ(printer.jobs().size(), 1u);
    const auto& job = printer.jobs()[0];
    EXPECT_EQ(job.title, "打印用户 01 月发票");
    const QStringList texts = job.texts();
    for (const char* t : {"01D001", "500911", "赵六", "82010006", "工料费          50.00", "初装费         200.00",
                          "调测费          30.00", "人民币贰佰捌拾元整", "￥280.00", " 010001"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join('\n').toStdString();
    bool nameAt = false;
    // The last text op reading "赵六" decides whether the name sits at (320, 120).
    for (const auto& op : job.pages[0].ops)
        if (op.text == "赵六") nameAt = op.x == 320 && op.y == 120;
    EXPECT_TRUE(nameAt);

    // Reloaded: nothing is left to collect, and a second press does nothing.
    EXPECT_EQ(screen->findChild<QTreeWidget*>("LvSelectedTollList")->topLevelItemCount(), 0);
    // The selected list is now empty, so a second press shows nothing and calls the service no
    // more.
    driver.click("BitBtnok");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(calls.size(), 1);
}

// Another counter collected the order while this one had it listed: the second collection is
// refused by the server and no second payment is recorded or printed.
TEST_F(AfterFinishTest, ASecondCollectionIsRefused) {
    TTollAfterFinish* first = search("01D001");
    // Both screens list the order before either one collects it.
    TTollAfterFinish* second = search("01D001");
    ui::driver::ScreenDriver(first).click("BitBtnok");
    EXPECT_EQ(messages(), QStringList{"装通补费成功！"});
    printer.clear();
    ui::driver::ScreenDriver(second).click("BitBtnok");
    // The server's refusal names the first item, 1001.
    EXPECT_EQ(messages(), QStringList{"定单01D001的科目1001已经收费，不能重复收费！请重新查询该定单。"});
    EXPECT_EQ(query("select count(*) from tbm_pay_record where ework_id = '01D001'"), QStringList{"2"});
    EXPECT_EQ(query("select count(*) from tbm_bill_print"), QStringList{"1"});
    EXPECT_TRUE(printer.jobs().empty());
    // A level of 0 means no transaction was left open after the refusal.
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

TEST_F(AfterFinishTest, AnOrderWhoseRecordsAreAllPaidOffersNothing) {
    TTollAfterFinish* screen = search("01D002");
    EXPECT_EQ(screen->findChild<QTreeWidget*>("ListVwoper")->topLevelItemCount(), 1);
    EXPECT_EQ(screen->findChild<QTreeWidget*>("LvSelectedTollList")->topLevelItemCount(), 0);
    ui::driver::ScreenDriver driver(screen);
    // With no fee left to collect, neither button shows a message, calls the service or prints.
    driver.click("BitBtnok");
    driver.click("Button1");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(printer.jobs().empty());
}

TEST_F(AfterFinishTest, TheSearchRefusesActionTypeAloneAndReprintsUnrecorded) {
    auto* screen = open<TTollAfterFinish>();
    ui::driver::ScreenDriver driver(screen);
    driver.check("chkactiontype", true);
    driver.choose("cbactiontype", "新装");
    driver.click("BitBtnquery");
    // Action type alone is refused; the query succeeds once a product is added.
    EXPECT_EQ(messages(), QStringList{"请选择查询条件或满足要求的查询条件"});
    driver.check("chkproduct", true);
    driver.choose("cbproduct", "普通电话");
    driver.click("BitBtnquery");
    EXPECT_EQ(countertest::rows(screen->findChild<QTreeWidget*>("ListVwoper")).size(), 2);  // 01A000, 01D001
    driver.check("chkactiontype", false);
    driver.check("chkproduct", false);
    driver.check("chkorderid", true);
    driver.click("BitBtnquery");
    EXPECT_EQ(messages(), QStringList{"定单号为空"});
    driver.set("Edtorderid", "01D001");
    // Pressing Enter in the order field runs the query without clicking.
    driver.enter("Edtorderid");
    driver.choose("ListVwoper", "0");
    // Button1 reprints the invoice without writing tbm_bill_print or calling the service, and the
    // reprint leaves out the account id.
    driver.click("Button1");
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_TRUE(printer.jobs()[0].texts().contains("￥280.00"));
    EXPECT_FALSE(printer.jobs()[0].texts().contains("500911"));  // no account id on a reprint
    EXPECT_EQ(query("select count(*) from tbm_bill_print"), QStringList{"0"});
    EXPECT_TRUE(calls.isEmpty());
}

// The service itself: every record must be deferred, unpaid and of the order, or nothing is
// collected.
TEST_F(AfterFinishTest, TheServiceCollectsWholeOrNothing) {
    struct Case {
        std::vector<std::vector<std::string>> groups;
        const char* message;
    } cases[] = {
        {{}, "没有要收取的费用！"},
        {{{"01D001", "1001", "010001", "01000011", "1"}, {"01D001", "1009", "010001", "01000011", "1"}},
         "第2条收费记录（科目1009，第1次缴费）不存在！"},
        {{{"01D001", "1001", "010001", "01000011", "1"}, {"01A000", "1002", "010001", "01000011", "1"}},
         "第2条收费记录的定单[01A000]与01D001不符！"},
        {{{"01A000", "1002", "010001", "01000011", "1"}}, "第1条收费记录（科目1002）不是先装机后收费的费用！"},
        {{{"01D001", "1001", "010001", "01000011", "1"}, {"01D001", "1001", "010001", "01000011", "1"}},
         "第2条收费记录（科目1001）重复！"},
        {{{"01D001", "1001", "", "01000011", "1"}}, "收费员工号不能为空！"},
        {{{"01D002", "1003", "010001", "01000011", "1"}}, "定单01D002的科目1003已经收费，不能重复收费！请重新查询该定单。"},
        {{{"01D001", "1001", "010001", "01000011", "1"}}, ""},  // one of three: the order stays deferred
    };
    atmi::Client client;
    ASSERT_EQ(client.open(server_->address()), 0);
    for (const Case& c : cases) {
        fml::Buffer request, reply;
        for (const auto& g : c.groups)
            for (std::size_t n = 0; n < g.size(); ++n) request.add(fml::FIELD(int(n) + 1), g[n]);
        const int rc = client.call("MBM_04_0036", request, reply, 0);
        std::string message;
        fml::Fget32(&reply, fml::RETMSG, 0, message);
        EXPECT_EQ(message, c.message);
        // The call returns 0 exactly when RETMSG is empty.
        EXPECT_EQ(rc == 0, std::string(c.message).empty()) << c.message;
    }
    // Only the last case collected anything, so fee 1001 alone is paid. The order stays at status
    // 4 with one of its three fees taken, and the failing cases left no trace.
    EXPECT_EQ(query("select pay_sub_id from tbm_pay_info where ework_id = '01D001' and state = '1'"), QStringList{"1001"});
    EXPECT_EQ(query("select pay_status from tbm_oper_his where ework_id = '01D001'"), QStringList{"4"});
    EXPECT_EQ(query("select pay_record, fact_cash, state from tbm_pay_record where ework_id = '01D001' order by pay_record"),
              (QStringList{"1|0|4", "2|50|2"}));
}

}  // namespace
