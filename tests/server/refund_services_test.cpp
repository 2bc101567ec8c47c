// Refunds and supplements on the reference server (server/services/charging.cpp): MBM_04_0029
// in its "-" and supplement directions, and the reads MBM_04_0009/0011/0012, over the demo city
// and tests/refunds/bills.sql. After every call the order's records and lines are read back:
// a refusal writes nothing, a refund never exceeds what is still refundable.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

// One line of a refund request: the item code, the amount paid out (sent negative, as FIELD26) and
// the amount due back (sent positive, as FIELD28).
struct RefundLine {
    const char *item, *out, *due;
};

// The request of 退费处理: FIELD26 the amount paid out (negative), FIELD28 the amount due back.
Fields refund(const std::string& order, const std::string& total, const std::vector<RefundLine>& lines) {
    // The header fields come first; the total goes into both FIELD7 and FIELD20, and FIELD9 "-"
    // picks the refund direction of MBM_04_0029.
    Fields f = {{1, order},  {2, "0"},  {3, ""},  {4, "010001"}, {5, "01000011"}, {6, ""},   {7, total},  {8, "010001"},
                {9, "-"},    {10, "01"}, {11, "0"}, {14, "01"},   {15, "01"},       {16, "1"}, {20, total}, {21, "0101"}, {22, "0"}};
    // Each line appends FIELD25 to FIELD31 once more, so a request of n lines carries n
    // occurrences of each, in the order the lines are given; the favour (FIELD27) is always "0"
    // and the state (FIELD30) always "1".
    for (const RefundLine& l : lines)
        for (const auto& [n, v] : Fields{{25, l.item}, {26, l.out}, {27, "0"}, {28, l.due}, {29, "01"}, {30, "1"}, {31, ""}})
            f.push_back({n, v});
    return f;
}

// One line of a supplement: item, amount received, discount, amount due and the line's state, sent
// as FIELD25, 26, 27, 28 and 30.
struct SupplementLine {
    const char *item, *fact, *favour, *due, *state;
};

// The request of 补交费用处理: "+" without FIELD24.
Fields supplement(const std::string& order, const std::string& due, const std::string& fact, const std::vector<SupplementLine>& lines) {
    // FIELD6 carries the total due and FIELD7 and FIELD20 the total received; unlike a refund this
    // header also has FIELD18 and FIELD19, but no FIELD3 or FIELD14.
    Fields f = {{1, order}, {2, "0"}, {4, "010001"}, {5, "01000011"}, {6, due}, {7, fact}, {8, "010001"}, {9, "+"},
                {10, "01"}, {11, "0"}, {15, "01"}, {16, "1"}, {18, "0"}, {19, "01"}, {20, fact}, {21, "0101"}, {22, "0"}};
    for (const SupplementLine& l : lines)
        for (const auto& [n, v] : Fields{{25, l.item}, {26, l.fact}, {27, l.favour}, {28, l.due}, {29, "01"}, {30, l.state}, {31, ""}})
            f.push_back({n, v});
    return f;
}

class RefundServices : public testsupport::StoreServiceTest {
protected:
    // Every test starts from the demo city plus the refund fixtures, once for each store.
    RefundServices() : StoreServiceTest({"db/demo.sql", "tests/refunds/bills.sql"}) {}

    // An amount as SQLite gives it (PostgreSQL keeps the scale a NUMERIC was written with).
    static std::string amount(std::string v) {
        // Only decimals are trimmed: "100.30" becomes "100.3" and "20.00" becomes "20." and then
        // "20", while "-50" keeps its zero because it has no point.
        if (v.find('.') == std::string::npos) return v;
        while (v.back() == '0') v.pop_back();
        if (v.back() == '.') v.pop_back();
        return v;
    }

    // The reads below pass transaction = false; the return value is the service's code, 0 when it
    // served the request and nonzero when it refused.
    int call(const std::string& service, const Fields& fields, fml::Buffer& reply, bool transaction = true) {
        return testsupport::callService(client, service, fields, reply, transaction);
    }

    // Renders an order's payment state as one string. Records from tbm_pay_record come first, by
    // pay_record, as "record N flag fact/must". Lines from tbm_pay_info follow, by pay_info_id, as
    // "record:item:paid:due:favour:state". Each entry ends in " | ". An order with neither gives
    // "".
    std::string rows(const std::string& order) {
        std::string out;
        for (const auto& r : server.query("select pay_record, inout_flag, fact_cash, must_cash from tbm_pay_record where ework_id = '" +
                                          order + "' order by pay_record"))
            out += "record " + r[0] + " " + r[1] + " " + amount(r[2]) + "/" + amount(r[3]) + " | ";
        for (const auto& r : server.query("select pay_record, pay_sub_id, pay_sub_cash, must_cash, favour_cash, state from tbm_pay_info "
                                          "where ework_id = '" + order + "' order by pay_info_id"))
            out += r[0] + ":" + r[1] + ":" + amount(r[2]) + ":" + amount(r[3]) + ":" + amount(r[4]) + ":" + r[5] + " | ";
        return out;
    }
};

// Runs each test once per store in kStores, naming the instance by storeName.
INSTANTIATE_TEST_SUITE_P(Stores, RefundServices, testsupport::kStores, testsupport::storeName);

}  // namespace

// Each case must be refused with exactly its RETMSG and must leave the order's records and lines
// as they were.
TEST_P(RefundServices, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::string order;
        Fields fields;
        const char* refused;
    };
    // In the all-or-nothing case, the first line alone (1003, 20 of 20) would pass, yet the order
    // must stay unchanged because 1059 asks for 150 with only 100 left.
    const std::vector<Case> cases = {
        {"more than is left after an earlier refund", "01TB0009", refund("01TB0009", "-50", {{"1003", "-50", "50"}}),
         "科目1003的实退金额50超过尚可退的20元！"},
        {"a completed order", "012612000012", refund("012612000012", "-20", {{"1003", "-20", "20"}}), "定单012612000012已竣工，不能退费！"},
        {"a quality-checked order", "01TB0008", refund("01TB0008", "-60", {{"1003", "-60", "60"}}), "定单01TB0008已过质检，不能退费！"},
        {"an unpaid order", "012612000001", refund("012612000001", "-20", {{"1003", "-20", "20"}}), "定单012612000001尚未收费，不能退费！"},
        {"an amount paid out that is not negative", "01TB0005", refund("01TB0005", "20", {{"1003", "20", "20"}}),
         "科目1003的实退金额[20]应为负数！"},
        {"more paid out than due back", "01TB0005", refund("01TB0005", "-20", {{"1003", "-20", "10"}}), "科目1003的实退金额不能大于应退金额！"},
        {"a total that is not the lines' sum", "01TB0005", refund("01TB0005", "-15", {{"1003", "-20", "20"}}),
         "实退总额[-15]与退费科目的实退金额之和不符！"},
        {"all or nothing: the second line is too large", "01TB0001",
         refund("01TB0001", "-170", {{"1003", "-20", "20"}, {"1059", "-150", "150"}}), "科目1059的实退金额150超过尚可退的100元！"},
        {"the same item twice in one request", "01TB0005", refund("01TB0005", "-40", {{"1003", "-20", "20"}, {"1003", "-20", "20"}}),
         "科目1003已经全额退费，不能重复退费！"},
        {"a supplement of an unpaid order", "012612000001", supplement("012612000001", "10", "10", {{"1003", "10", "0", "10", "1"}}),
         "定单012612000001尚未收费处理，不能补收费用！"},
        {"a supplement whose discount does not add up", "01TB0005", supplement("01TB0005", "30", "25", {{"1003", "25", "0", "30", "1"}}),
         "科目1003的实收金额与优惠金额之和不等于应收金额！"},
        {"a supplement total that is not the lines' sum", "01TB0005", supplement("01TB0005", "30", "20", {{"1003", "25", "5", "30", "1"}}),
         "实收总额[20]与补交科目的实收金额之和不符！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The snapshot is taken per case, so orders that already hold an earlier refund compare
        // against their own prior state.
        const std::string before = rows(c.order);
        fml::Buffer reply(1024);
        EXPECT_NE(call("MBM_04_0029", c.fields, reply), 0);
        EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        EXPECT_EQ(rows(c.order), before);
    }
}

TEST_P(RefundServices, RefundWritesItsRecordAndASecondFullRefundFails) {
    fml::Buffer reply(1024);
    // A refund of 70 in total: 1003 in full (20 of 20 due back) and 1059 in part (50 paid out of
    // 100 due back).
    ASSERT_EQ(call("MBM_04_0029", refund("01TB0001", "-70", {{"1003", "-20", "20"}, {"1059", "-50", "100"}}), reply), 0)
        << replyText(reply, fml::RETMSG);
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "2");
    EXPECT_EQ(replyText(reply, fml::FIELD(2)), "1");
    // Record 2 sums the lines: fact -20 + -50 = -70 and must -20 + -100 = -120. The 1059 line
    // keeps a favour of -50, its due back less its payout (-100 - (-50)).
    EXPECT_EQ(rows("01TB0001"), "record 1 + 120/120 | record 2 - -70/-120 | 1:1003:20:20:0:1 | 1:1059:100:100:0:1 | "
                                "2:1003:-20:-20:0:1 | 2:1059:-50:-100:-50:1 | ");
    EXPECT_EQ(server.scalar("select return_reason from tbm_pay_record where ework_id = '01TB0001' and pay_record = 2"), "01");
    // What is left of 1059 (50) may still be refunded; 1003 no more.
    fml::Buffer again(1024);
    // 1003 was fully refunded above, so asking for it again is refused even with a valid amount.
    EXPECT_NE(call("MBM_04_0029", refund("01TB0001", "-20", {{"1003", "-20", "20"}}), again), 0);
    EXPECT_EQ(replyText(again, fml::RETMSG), "科目1003已经全额退费，不能重复退费！");
    fml::Buffer rest(1024);
    // The 50 left of 1059 (100 paid, 50 refunded) may still be refunded.
    EXPECT_EQ(call("MBM_04_0029", refund("01TB0001", "-50", {{"1059", "-50", "50"}}), rest), 0) << replyText(rest, fml::RETMSG);
    // The order's lines now net to zero: 20 + 100 - 20 - 50 - 50 = 0.
    EXPECT_EQ(server.scalar("select sum(pay_sub_cash) from tbm_pay_info where ework_id = '01TB0001'"), "0");
}

TEST_P(RefundServices, AnOrderStillAtAuditIsNotQualityChecked) {
    // Demo order 3: its flow holds unit 010 further on; the order is at 002.
    fml::Buffer reply(1024);
    // The refund is accepted, so a later unit in the order's flow does not by itself count as
    // having passed quality check.
    ASSERT_EQ(call("MBM_04_0029", refund("012612000003", "-20", {{"1003", "-20", "20"}}), reply), 0) << replyText(reply, fml::RETMSG);
    EXPECT_EQ(server.scalar("select pay_sub_cash from tbm_pay_info where ework_id = '012612000003' and pay_record = 2"), "-20");
}

TEST_P(RefundServices, SupplementAddsPaidAndUnpaidLinesAsSent) {
    fml::Buffer reply(1024);
    // Totals match the lines: due 40 = 30 + 10, received 35 = 25 + 10; 1003 satisfies received +
    // discount = due (25 + 5 = 30), and 1129 is sent with state "0".
    ASSERT_EQ(call("MBM_04_0029", supplement("01TB0005", "40", "35", {{"1003", "25", "5", "30", "1"}, {"1129", "10", "0", "10", "0"}}), reply),
              0)
        << replyText(reply, fml::RETMSG);
    // The new record 2 takes both lines exactly as sent, the unpaid 1129 line included with its
    // state 0.
    EXPECT_EQ(rows("01TB0005"), "record 1 + 20/20 | record 2 + 35/40 | 1:1003:20:20:0:1 | 2:1003:25:30:5:1 | 2:1129:10:10:0:0 | ");
    // After the supplement, the order's pay_status in tbm_oper_his reads "1".
    EXPECT_EQ(server.scalar("select pay_status from tbm_oper_his where ework_id = '01TB0005'"), "1");
}

TEST_P(RefundServices, OrderReads) {
    fml::Buffer order(4096);
    // The reads run without a transaction.
    ASSERT_EQ(call("MBM_04_0009", {{1, "01TB0005"}}, order, false), 0);
    EXPECT_EQ(replyText(order, fml::FIELD(2)), "TB02");        // application
    EXPECT_EQ(replyText(order, fml::FIELD(3)), "1");           // pay status
    EXPECT_EQ(replyText(order, fml::FIELD(8)), "1");           // action type
    EXPECT_EQ(replyText(order, fml::FIELD(10)), "82019005");   // number
    EXPECT_EQ(replyText(order, fml::FIELD(11)), "乙二");       // user
    EXPECT_EQ(replyText(order, fml::FIELD(17)), "01");         // collection way
    fml::Buffer records(4096);
    ASSERT_EQ(call("MBM_04_0011", {{1, "01TB0009"}}, records, false), 0);
    // 01TB0009 holds two records; occurrence 1, the second, is the "-" record of -30.
    EXPECT_EQ(records.occurrences(fml::FIELD(2)), 2);
    EXPECT_EQ(replyText(records, fml::FIELD(5), 1), "-30");
    EXPECT_EQ(replyText(records, fml::FIELD(6), 1), "-");
    fml::Buffer items(4096);
    ASSERT_EQ(call("MBM_04_0012", {{1, "01TB0009"}}, items, false), 0);
    EXPECT_EQ(items.occurrences(fml::FIELD(2)), 2);
    // Occurrence 0 of the item name is 手续费, and occurrence 1 of FIELD4 carries the -30 refunded.
    EXPECT_EQ(replyText(items, fml::FIELD(3), 0), "手续费");
    EXPECT_EQ(replyText(items, fml::FIELD(4), 1), "-30");
}
