// The counter's pay-status switch, one-off invoice record and deferred-fee collection
// (server/services/oncebill.cpp) over the client transport, against the schema and
// tests/refunds/counter.sql, on SQLite and on PostgreSQL: a table per service of
// {fields -> RETMSG / rows written}, each case seeing what the cases before it wrote.
// The screens' own tests (tests/refunds) drive the same services on SQLite.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

using Case = testsupport::ServiceCase;

// Fixture for the counter services, loading tests/refunds/counter.sql on every store.
class OnceBillServices : public testsupport::StoreServiceTest {
protected:
    OnceBillServices() : StoreServiceTest({"tests/refunds/counter.sql"}) {}

    // One store serves the whole table, so each case's expected rows include what the cases before
    // it wrote.
    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fml::Buffer reply(1 << 16);
            const int rc = call(c.service, c.fields, reply);
            // An empty refused text means the call must succeed. Only its first character is
            // tested, so it must never be null.
            if (*c.refused) {
                EXPECT_NE(rc, 0);
                EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
            } else {
                EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
            }
            if (*c.check) {
                EXPECT_EQ(rows(c.check), c.rows);
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, OnceBillServices, testsupport::kStores, testsupport::storeName);

// Fields 1–3 carry the order, the new status and the status the screen read. Fields 4–6 are fixed;
// without them the service refuses with the staff message, as the "no staff" case shows.
Fields payStatus(const char* order, const char* to, const char* from) {
    return {{1, order}, {2, to}, {3, from}, {4, "01"}, {5, "010001"}, {6, "01000011"}};
}

// Reads the status held in tbm_oper_his, tbm_oper_list and tbm_pay_record for order 01A000 as
// "h|l|r". All three must change together.
const char* const kStatus =
    "select h.pay_status, l.pay_status, r.state from tbm_oper_his h join tbm_oper_list l on l.ework_id = h.ework_id "
    "join tbm_pay_record r on r.ework_id = h.ework_id where h.ework_id = '01A000'";

TEST_P(OnceBillServices, PayStatusSwitchesOnlyBetweenUnpaidAndFree) {
    // The steps depend on one another. 0→6 succeeds. Repeating it with 0 as the status read is
    // refused because the stored status is now 6. 6→0 then restores "0|0|0", which the last two
    // refusals leave untouched.
    run({
        {"unpaid to free", "MBM_04_0031", payStatus("01A000", "6", "0"), "", kStatus, "6|6|6"},
        {"the status read is out of date", "MBM_04_0031", payStatus("01A000", "6", "0"),
         "定单01A000的缴款状态已是[6]，与查询时不符，请重新查询！", kStatus, "6|6|6"},
        {"free back to unpaid", "MBM_04_0031", payStatus("01A000", "0", "6"), "", kStatus, "0|0|0"},
        {"charged is never made free", "MBM_04_0031", payStatus("01A001", "6", "1"),
         "缴款状态只能在未缴费和免费之间修改（[1]->[6]不允许）！", "select pay_status from tbm_oper_his where ework_id = '01A001'",
         "1"},
        {"an unknown order", "MBM_04_0031", payStatus("01X000", "6", "0"), "定单01X000不存在，请检查定单编号！", "", ""},
        {"no staff", "MBM_04_0031", {{1, "01A000"}, {2, "6"}, {3, "0"}}, "操作员工号不能为空！", kStatus, "0|0|0"},
    });
}

// Each fee line adds one occurrence of field 1 (item) and field 2 (amount). Fields 3–14 follow
// once each. An empty deposit, contract or order is still sent as an empty field.
Fields bill(const char* number, const std::vector<std::pair<const char*, const char*>>& lines, const char* type,
            const char* deposit = "", const char* contract = "", const char* order = "") {
    Fields f;
    // The comma operator pushes both fields of a line in one statement, keeping item and amount
    // occurrences paired by index.
    for (const auto& [item, amount] : lines) f.push_back({1, item}), f.push_back({2, amount});
    const std::vector<std::pair<int, const char*>> once = {{3, type},          {4, "01000001"}, {5, "01000011"},
                                                           {6, "010001"},      {7, "2026-12-01"}, {8, "2026-12-31"},
                                                           {9, "刘先生"},      {10, "82019999"}, {11, number},
                                                           {12, contract},     {13, deposit},   {14, order}};
    for (const auto& [n, v] : once) f.push_back({n, v});
    return f;
}

// Amounts are scaled by 100 and cast to integer so 30 and -20.5 compare as 3000 and -2050 on both
// stores. The seeded FP001 is left out, so only rows written by these cases appear. The last
// column is 1 once print_date is set.
const char* const kBills =
    "select bill_number, acct_item_type_id, cast(self_cash * 100 as integer), bill_type, staff_id, "
    "cast(print_date is not null as integer) from tbm_oncebill_print where bill_number <> 'FP001' order by print_id";
const char* const kDeposits = "select extend_id, pay_state from tbm_extend_pay where city_id = '01' order by extend_id";

TEST_P(OnceBillServices, AnInvoiceIsRecordedWholeOnceAndItsDepositsAreRefundedOnce) {
    run({
        {"an unknown fee item leaves no line", "MBM_40_0004", bill("FP200", {{"1002", "30"}, {"9999", "5"}}, "1"),
         "第2行的费用科目[9999]不正确！", kBills, ""},
        {"a fee item that is not a number", "MBM_40_0004", bill("FP200", {{"10x2", "30"}}, "1"),
         "第1行的费用科目[10x2]不正确！", kBills, ""},
        {"three decimals", "MBM_40_0004", bill("FP200", {{"1002", "30"}, {"1003", "2.505"}}, "1"),
         "第2行的金额[2.505]不正确！", kBills, ""},
        {"a used invoice number", "MBM_40_0004", bill("FP001", {{"1002", "30"}}, "1"),
         "发票号FP001已经打印过，相同发票号不能打印两次！", kBills, ""},
        {"two lines", "MBM_40_0004", bill("FP200", {{"1002", "30"}, {"1003", "-20.5"}}, "1"), "", kBills,
         "FP200|1002|3000|1|010001|1 FP200|1003|-2050|1|010001|1"},
        {"deposits of a contract", "MBM_40_0004", bill("TY001", {{"1191", "300"}, {"1183", "200"}}, "4", "4", "500003"), "",
         kDeposits, "1|2 2|2 3|1"},
        {"deposits of an order", "MBM_40_0004", bill("TY002", {{"1592", "150"}}, "4", "4", "", "01A000"), "", kDeposits,
         "1|2 2|2 3|2"},
        {"the same invoice again", "MBM_40_0004", bill("TY002", {{"1592", "150"}}, "4", "4", "", "01A000"),
         "发票号TY002已经打印过，相同发票号不能打印两次！", "select count(*) from tbm_oncebill_print", "6"},
    });
}

// Each record becomes a full group of fields 1–5, with the order repeated in every group.
Fields deferred(const std::vector<std::pair<const char*, const char*>>& records, const char* order = "01D001") {
    Fields f;
    for (const auto& [item, record] : records)
        f.insert(f.end(), {{1, order}, {2, item}, {3, "010001"}, {4, "01000011"}, {5, record}});
    return f;
}

// coalesce turns a null payee into "", so an uncollected line reads "4|0||0" on both stores.
const char* const kDeferred =
    "select pay_info_id, state, coalesce(payee_id, ''), cast(pay_date is not null as integer) from tbm_pay_info "
    "where ework_id = '01D001' order by pay_info_id";
const char* const kRecords =
    "select pay_record, state, cast(fact_cash * 100 as integer), cast(must_cash * 100 as integer), initial_type_id "
    "from tbm_pay_record where ework_id = '01D001' order by pay_record";

TEST_P(OnceBillServices, DeferredFeesAreCollectedOnceAndTheLastChargesTheOrder) {
    run({
        {"a record of no such item", "MBM_04_0036", deferred({{"1003", "1"}}), "第1条收费记录（科目1003，第1次缴费）不存在！",
         kDeferred, "4|0||0 5|0||0 6|0||0"},
        {"a record number that is not a number", "MBM_04_0036", deferred({{"1001", "x"}}),
         "第1条收费记录（科目1001，第x次缴费）不存在！", kDeferred, "4|0||0 5|0||0 6|0||0"},
        {"a fee not deferred", "MBM_04_0036", deferred({{"1002", "1"}}, "01A000"),
         "第1条收费记录（科目1002）不是先装机后收费的费用！", "", ""},
        {"the same record twice", "MBM_04_0036", deferred({{"1001", "1"}, {"1001", "1"}}), "第2条收费记录（科目1001）重复！",
         kDeferred, "4|0||0 5|0||0 6|0||0"},
        {"two of three", "MBM_04_0036", deferred({{"1001", "1"}, {"1002", "1"}}), "", kRecords,
         "1|4|0|28000|03 2|2|25000|25000|03"},
        {"one already paid", "MBM_04_0036", deferred({{"1001", "1"}}),
         "定单01D001的科目1001已经收费，不能重复收费！请重新查询该定单。", kDeferred, "4|1|010001|1 5|1|010001|1 6|0||0"},
        {"the last one charges the order", "MBM_04_0036", deferred({{"1004", "1"}}), "",
         "select pay_status from tbm_oper_his where ework_id = '01D001' union all "
         "select pay_status from tbm_oper_list where ework_id = '01D001' union all "
         "select state || ':' || cast(fact_cash * 100 as integer) from tbm_pay_record where ework_id = '01D001' "
         "order by 1",
         "1 1 1:0 1:3000 2:25000"},
    });
    // The amounts are stored as the screens show them, the same text on every store.
    EXPECT_EQ(rows("select pay_record, fact_cash, must_cash from tbm_pay_record where ework_id = '01D001' "
                   "order by pay_record"),
              "1|0|280 2|250|250 3|30|30");
}

}  // namespace
