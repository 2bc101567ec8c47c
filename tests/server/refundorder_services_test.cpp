// The refund order services (server/services/refundorders.cpp) over the client transport,
// against the schema and tests/refundorders/refundorders.sql: a table per service of
// {fields -> RETMSG / reply fields / rows of tbm_return_ord}, every case on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::TestServer;
using testsupport::Fields;
using testsupport::replyText;

namespace {

// The only fixture file for this suite; fixture() loads the same list into fresh servers, so every
// case starts from the same refund orders.
const std::vector<std::string> kFixtures = {"tests/refundorders/refundorders.sql"};

// The refund orders, one text per row: order:type:value:flag:rule:favour:item:staff:site:branch.
const char* const kRows =
    "select ework_id || ':' || return_type_id || ':' || return_value || ':' || return_flag || ':' || "
    "coalesce(cast(favour_rule_id as text), '') || ':' || coalesce(cast(favour_id as text), '') || ':' || acct_item_type_id || ':' || "
    "staff_id || ':' || site_id || ':' || object_id from tbm_return_ord ";

// Runs each test once per store kind (GetParam()); the store, server and client come from
// StoreServiceTest, which loads kFixtures before each test.
class RefundOrderServices : public testsupport::StoreServiceTest {
protected:
    RefundOrderServices() : StoreServiceTest(kFixtures) {}

    // Options for a separate TestServer of the current store kind with the same fixtures, for
    // cases that must not see rows written by an earlier case in the same test.
    TestServer::Options fixture() const { return testsupport::withFixturesOn(GetParam(), kFixtures); }
    // Today's date, 'YYYY-MM-DD', in the store's SQL.
    std::string today() const {
        // Returns SQL text, not a date, so the comparison with return_date runs on the store's own
        // clock; both forms yield ten characters, matching substr(return_date, 1, 10).
        return postgres() ? "to_char(localtimestamp, 'YYYY-MM-DD')" : "strftime('%Y-%m-%d', 'now', 'localtime')";
    }

    // Calls the service in a transaction of its own (committed on success), as the screens do.
    int call(const std::string& service, const Fields& fields, fml::Buffer& reply) {
        // Because each successful call commits, rows written by one call are visible to the next
        // call and to server.query in the same test.
        return testsupport::callService(client, service, fields, reply, true, 1 << 12);
    }

    // The where text is appended after kRows, which ends in a space, so it must be empty or start
    // with "where"; ordering by ework_id then return_type_id keeps vector comparisons stable, and
    // r[0] is the single concatenated column.
    std::vector<std::string> rows(const std::string& where) {
        std::vector<std::string> out;
        for (const auto& r : server.query(kRows + where + " order by ework_id, return_type_id")) out.push_back(r[0]);
        return out;
    }
};

// kStores supplies the store kinds and storeName names each instantiation.
INSTANTIATE_TEST_SUITE_P(Stores, RefundOrderServices, testsupport::kStores, testsupport::storeName);

// One refusal: what labels the failure, fields are the numbered request fields, and message must
// equal the whole RETMSG.
struct Case {
    const char* what;
    Fields fields;
    const char* message;  // the refusal
};

}  // namespace

// ---------------------------------------------------------------------------------------
// MBM_26_0002

TEST_P(RefundOrderServices, DiscountRefundRefusalsWriteNothing) {
    // Fields are 1 rule, 2 amount after the discount, 3 staff. In the "nobody pays more" case rule
    // 40 has 3 charged orders: 1 already refunded (order 4) plus 2 that paid no more than 160
    // (order 1 paid 160, order 2 paid 80) leaves none to refund.
    const std::vector<Case> cases = {
        {"no rule", {{1, ""}, {2, "100"}, {3, "010001"}}, "优惠规则不能为空！"},
        {"rule not a code", {{1, "4x"}, {2, "100"}, {3, "010001"}}, "优惠规则[4x]不正确！"},
        {"no amount", {{1, "40"}, {2, " "}, {3, "010001"}}, "优惠后金额不能为空！"},
        {"negative amount", {{1, "40"}, {2, "-5"}, {3, "010001"}}, "优惠后金额[-5]不正确！"},
        {"amount not a number", {{1, "40"}, {2, "1O0"}, {3, "010001"}}, "优惠后金额[1O0]不正确！"},
        {"no staff", {{1, "40"}, {2, "100"}, {3, ""}}, "操作员工不能为空！"},
        {"inactive staff", {{1, "40"}, {2, "100"}, {3, "010009"}}, "操作员工010009不存在或已失效！"},
        {"unknown rule", {{1, "77"}, {2, "100"}, {3, "010001"}}, "优惠规则77不存在！"},
        {"nobody pays more than the new amount", {{1, "40"}, {2, "160"}, {3, "010001"}},
         "优惠规则40没有需要新退差价的工单（享受此优惠的已收费工单3张，其中已有退款单1张，实收不高于优惠后金额2张）！"},
        {"no charged order holds the rule", {{1, "41"}, {2, "5"}, {3, "010001"}},
         "优惠规则41没有需要新退差价的工单（享受此优惠的已收费工单0张，其中已有退款单0张，实收不高于优惠后金额0张）！"},
    };
    // Snapshot of every refund order, compared after the loop to show that no refusal wrote a row.
    const auto before = rows("");
    for (const Case& c : cases) {
        fml::Buffer reply;
        // A refusal comes back as TPESVCFAIL with the reason still in the reply's RETMSG.
        EXPECT_EQ(call("MBM_26_0002", c.fields, reply), atmi::TPESVCFAIL) << c.what;
        EXPECT_EQ(replyText(reply, fml::RETMSG), c.message) << c.what;
    }
    EXPECT_EQ(rows(""), before);
}

// The padded " 40 " shows that the rule code is trimmed before use.
TEST_P(RefundOrderServices, DiscountRefundsAreWrittenOnceAtTheNewAmount) {
    fml::Buffer reply;
    ASSERT_EQ(call("MBM_26_0002", {{1, " 40 "}, {2, "100"}, {3, "010001"}}, reply), 0) << replyText(reply, fml::RETMSG);
    // Order 1 paid 160 and gets 60 back; order 2 paid 80; order 4 has its refund order already;
    // the unpaid, given-up and cancelled orders are not counted.
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "1");
    // FIELD(2) counts orders that already had a refund order: 1 here (order 4), and 2 after the
    // second call (orders 1 and 4).
    EXPECT_EQ(replyText(reply, fml::FIELD(2)), "1");
    EXPECT_EQ(replyText(reply, fml::FIELD(3)), "1");
    // Only orders below 010000000100 belong to this test; the higher ones are the settling
    // fixtures. Order 1 gets 160 - 100 = 60 with type 1 and flag 0, while order 4 keeps its
    // existing row with flag 1.
    EXPECT_EQ(rows("where ework_id < '010000000100'"),
              (std::vector<std::string>{"010000000001:1:60:0:40:40:1002:010001:01000011:01000001",
                                        "010000000004:1:60:1:40:40:1002:010001:01000011:01000001"}));
    // Checks the columns copied from the order; the boolean comparisons are cast to integer so
    // that both stores return "1".
    EXPECT_EQ(server.query("select user_name, cust_card_type, cust_card_no, acct_id, num, product_id, action_type_id, "
                           "branch_no, addr, cast(accept_date = (select accept_date from tbm_oper_his where ework_id = "
                           "'010000000001') as integer), cast(in_date is not null as integer), "
                           "cast(return_date is null as integer), cast(hl_date is null as integer) "
                           "from tbm_return_ord where ework_id = '010000000001'")[0],
              (std::vector<std::string>{"张一", "1", "370102198001010011", "500001", "82000001", "1", "1", "JF0101",
                                        "经七路1号", "1", "1", "1", "1"}));

    // A second collection at a lower amount writes no second refund order for order 1.
    ASSERT_EQ(call("MBM_26_0002", {{1, "40"}, {2, "50"}, {3, "010001"}}, reply), 0) << replyText(reply, fml::RETMSG);
    // Order 1 is skipped because it now holds a refund order, even though 160 - 50 would be
    // larger.
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "1");  // order 2 now: 80 - 50
    // Orders 1 and 4 now hold refund orders.
    EXPECT_EQ(replyText(reply, fml::FIELD(2)), "2");
    EXPECT_EQ(rows("where ework_id < '010000000100'"),
              (std::vector<std::string>{"010000000001:1:60:0:40:40:1002:010001:01000011:01000001",
                                        "010000000002:1:30:0:40:40:1002:010001:01000011:01000001",
                                        "010000000004:1:60:1:40:40:1002:010001:01000011:01000001"}));
    // A third identical call finds all three charged orders already refunded, so it is refused and
    // the row count stays at 3.
    EXPECT_EQ(call("MBM_26_0002", {{1, "40"}, {2, "50"}, {3, "010001"}}, reply), atmi::TPESVCFAIL);
    EXPECT_EQ(rows("where ework_id < '010000000100'").size(), 3u);
}

// ---------------------------------------------------------------------------------------
// MBM_26_0003

TEST_P(RefundOrderServices, OverdueRefundRefusalsWriteNothing) {
    // Fields are 1 branch, 2 site, 3 staff, 4 product, 5 action, 6 old product; 4 to 6 are
    // optional filters and must be numeric codes when given.
    const std::vector<Case> cases = {
        {"no branch", {{1, ""}, {2, "01000011"}, {3, "010001"}}, "处理局不能为空！"},
        {"no site", {{1, "01000001"}, {2, ""}, {3, "010001"}}, "处理点不能为空！"},
        {"product not a code", {{1, "01000001"}, {2, "01000011"}, {3, "010001"}, {4, "x"}}, "产品[x]不正确！"},
        {"action not a code", {{1, "01000001"}, {2, "01000011"}, {3, "010001"}, {4, "1"}, {5, "新装"}},
         "动作类型[新装]不正确！"},
        {"old product not a code", {{1, "01000001"}, {2, "01000011"}, {3, "010001"}, {6, "-1"}}, "原产品[-1]不正确！"},
        {"no staff", {{1, "01000001"}, {2, "01000011"}, {3, " "}}, "操作员工不能为空！"},
        {"unknown branch", {{1, "01000009"}, {2, "01000011"}, {3, "010001"}}, "处理局01000009不存在！"},
        {"site of another branch", {{1, "01000002"}, {2, "01000011"}, {3, "010001"}},
         "处理点01000011不属于处理局01000002！"},
        {"nothing overdue at the site", {{1, "01000002"}, {2, "01000021"}, {3, "010001"}},
         "处理点01000021没有需要新退款的逾期工单（逾期工单0张，其中已有退款单0张，该科目未收费0张）！"},
        {"filters that match nothing", {{1, "01000001"}, {2, "01000011"}, {3, "010001"}, {4, "4"}, {5, "1"}},
         "处理点01000011没有需要新退款的逾期工单（逾期工单0张，其中已有退款单0张，该科目未收费0张）！"},
    };
    // Snapshot of all refund orders; no refusal may change it.
    const auto before = rows("");
    for (const Case& c : cases) {
        fml::Buffer reply;
        EXPECT_EQ(call("MBM_26_0003", c.fields, reply), atmi::TPESVCFAIL) << c.what;
        EXPECT_EQ(replyText(reply, fml::RETMSG), c.message) << c.what;
    }
    EXPECT_EQ(rows(""), before);
}

// Each case needs untouched fixtures, since rows written by one filter would count as existing
// refund orders in the next.
TEST_P(RefundOrderServices, OverdueRefundsFollowTheFilters) {
    const struct {
        const char* what;
        // Sent even when empty, so "no filter" passes empty values rather than leaving the fields
        // out.
        Fields filters;  // FIELD4-6
        std::vector<std::string> written;
    } cases[] = {
        // Order 11 paid 200 and had 15.50 refunded; order 14 is not due yet; order 15 was
        // finished in time; order 13 is of the other site.
        {"product and action", {{4, "1"}, {5, "1"}, {6, ""}},
         {"010000000011:2:184.5:2:::1002:010001:01000011:01000001"}},
        {"broadband", {{4, "29"}, {5, "01"}, {6, ""}}, {"010000000012:2:160:2:::1168:010001:01000011:01000001"}},
        {"old product", {{4, "30"}, {5, "5"}, {6, "1"}}, {"010000000016:2:100:2:::1005:010001:01000011:01000001"}},
        {"no filter", {{4, ""}, {5, ""}, {6, ""}},
         {"010000000011:2:184.5:2:::1002:010001:01000011:01000001",
          "010000000012:2:160:2:::1168:010001:01000011:01000001",
          "010000000016:2:100:2:::1005:010001:01000011:01000001"}},
    };
    for (const auto& c : cases) {
        // A new server per case, with its own client below, so no case sees rows written by
        // another.
        TestServer fresh{fixture()};
        atmi::Client other;
        ASSERT_EQ(other.open(fresh.address()), 0);
        fml::Buffer request, reply;
        Fields fields = {{1, "01000001"}, {2, "01000011"}, {3, "010001"}};
        fields.insert(fields.end(), c.filters.begin(), c.filters.end());
        for (const auto& [n, v] : fields) request.add(fml::FIELD(n), v);
        // The call runs in an explicit transaction that is committed before fresh.query reads the
        // written rows.
        ASSERT_EQ(other.begin(30), 0);
        ASSERT_EQ(other.call("MBM_26_0003", request, reply, 0), 0) << c.what << ": " << replyText(reply, fml::RETMSG);
        ASSERT_EQ(other.commit(), 0);
        // FIELD(1) of the reply is the number of refund orders written.
        EXPECT_EQ(replyText(reply, fml::FIELD(1)), std::to_string(c.written.size())) << c.what;
        std::vector<std::string> got;
        // return_flag = '2' picks out the newly written overdue rows, leaving out the other
        // fixture rows below 010000000100.
        for (const auto& r : fresh.query(kRows + std::string("where return_flag = '2' and ework_id < '010000000100' "
                                                             "order by ework_id")))
            got.push_back(r[0]);
        EXPECT_EQ(got, c.written) << c.what;
    }
}

// Product 1 and action 1 match only order 11, so the second identical call finds it already
// refunded.
TEST_P(RefundOrderServices, OverdueRefundsAreWrittenOnce) {
    fml::Buffer reply;
    const Fields fields = {{1, "01000001"}, {2, "01000011"}, {3, "010001"}, {4, "1"}, {5, "1"}};
    ASSERT_EQ(call("MBM_26_0003", fields, reply), 0) << replyText(reply, fml::RETMSG);
    // The refusal counts 1 overdue order, 1 of them with a refund order, and 0 unpaid on the item.
    EXPECT_EQ(call("MBM_26_0003", fields, reply), atmi::TPESVCFAIL);
    EXPECT_EQ(replyText(reply, fml::RETMSG),
              "处理点01000011没有需要新退款的逾期工单（逾期工单1张，其中已有退款单1张，该科目未收费0张）！");
    // Still one overdue refund order: the refused call wrote nothing.
    EXPECT_EQ(rows("where return_type_id = '2' and ework_id < '010000000100'").size(), 1u);
}

// ---------------------------------------------------------------------------------------
// MBM_16_0045

TEST_P(RefundOrderServices, SettlingRefusals) {
    // Fields are 1 order, 2 staff, 3 kind; "1" settles the discount refund, a missing kind settles
    // the overdue refund, and "2" is refused.
    const std::vector<Case> cases = {
        {"no order", {{1, ""}, {2, "010001"}, {3, "1"}}, "定单编号不能为空！"},
        {"bad kind", {{1, "010000000101"}, {2, "010001"}, {3, "2"}}, "退款类型[2]不正确！"},
        {"no staff", {{1, "010000000101"}, {2, ""}, {3, "1"}}, "操作员工不能为空！"},
        {"no discount refund order", {{1, "010000000201"}, {2, "010001"}, {3, "1"}},
         "定单010000000201没有优惠退差价退款单！"},
        {"no overdue refund order", {{1, "010000000101"}, {2, "010001"}}, "定单010000000101没有逾期退款单！"},
        {"settled discount refund", {{1, "010000000004"}, {2, "010001"}, {3, "1"}},
         "定单010000000004的优惠退差价退款单已于2026-12-02退款，不能重复退款！"},
        {"settled overdue refund", {{1, "010000000301"}, {2, "010001"}},
         "定单010000000301的逾期退款单已于2026-10-20退款，不能重复退款！"},
    };
    // Snapshot compared after the loop, so the settled-twice cases leave their existing rows
    // unchanged.
    const auto before = rows("");
    for (const Case& c : cases) {
        fml::Buffer reply;
        EXPECT_EQ(call("MBM_16_0045", c.fields, reply), atmi::TPESVCFAIL) << c.what;
        EXPECT_EQ(replyText(reply, fml::RETMSG), c.message) << c.what;
    }
    EXPECT_EQ(rows(""), before);
}

// Each row is settled once and then refused. Afterwards four rows carry flag 1: the two settled
// beforehand (orders 4 and 301) and the two settled here.
TEST_P(RefundOrderServices, SettlingSetsTheFlagDateAndAmountOnce) {
    const struct {
        Fields fields;
        const char* order;
        const char* type;
        const char* amount;
    } cases[] = {
        {{{1, "010000000101"}, {2, "010001"}, {3, "1"}}, "010000000101", "1", "40"},
        {{{1, " 010000000201 "}, {2, "010001"}}, "010000000201", "2", "200"},
    };
    for (const auto& c : cases) {
        fml::Buffer reply;
        // FIELD(1) of the reply is the settled amount, which equals return_value.
        ASSERT_EQ(call("MBM_16_0045", c.fields, reply), 0) << replyText(reply, fml::RETMSG);
        EXPECT_EQ(replyText(reply, fml::FIELD(1)), c.amount);
        // type selects the row: "1" for the discount refund, "2" for the overdue one.
        const std::string where =
            std::string(" from tbm_return_ord where ework_id = '") + c.order + "' and return_type_id = '" + c.type + "'";
        EXPECT_EQ(server.query("select return_flag, cast(fact_value = return_value as integer), second_note, "
                               "cast(substr(return_date, 1, 10) = " + today() + " as integer)" + where)[0],
                  (std::vector<std::string>{"1", "1", "010001", "1"}));
        // Settling again is refused with the "不能重复退款" message instead of changing the date or
        // amount.
        EXPECT_EQ(call("MBM_16_0045", c.fields, reply), atmi::TPESVCFAIL);
        EXPECT_NE(replyText(reply, fml::RETMSG).find("不能重复退款"), std::string::npos) << replyText(reply, fml::RETMSG);
    }
    // Nothing else changed.
    EXPECT_EQ(server.scalar("select count(*) from tbm_return_ord where return_flag = '1'"), "4");
}
