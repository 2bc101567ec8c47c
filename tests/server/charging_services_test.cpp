// The charging counter's services (server/services/charging.cpp) over the client transport,
// against the schema, the demo city and a few extra rows (tests/fixtures/charging_services.sql), on
// the SQLite store and on PostgreSQL.
// Each service has a table of {fields -> RETMSG / reply fields / rows written}.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

// Fixture for the charging services, run on each store in kStores. Its helpers read the server's
// tables directly to check what the services wrote.
class ChargingServices : public testsupport::StoreServiceTest {
protected:
    // fixtures() calls GetParam(), which gtest makes available while the fixture is constructed,
    // so the fixture list can depend on the store.
    ChargingServices() : StoreServiceTest(fixtures()) {}

    // A price that is not an amount only where the column can hold one (SQLite).
    static std::vector<std::string> fixtures() {
        // Every store gets the demo city and the charging rows.
        std::vector<std::string> f = {"db/demo.sql", "tests/fixtures/charging_services.sql"};
        // Only SQLite also loads the row whose price is not an amount, because only there can the
        // column hold it. The fee test skips that case on PostgreSQL.
        if (GetParam() == "SQLite") f.push_back("tests/fixtures/charging_services_sqlite.sql");
        return f;
    }

    // Calls the service with the fields; inside a transaction of its own when inTransaction
    // (committed on success, aborted otherwise), as the screens call the writing services.
    int call(const std::string& service, const Fields& fields, fml::Buffer& reply, bool inTransaction = false) {
        // With inTransaction the call gets its own transaction, so a refused writing service
        // leaves no rows. The tests rely on this when they compare the rows before and after a
        // refusal.
        return testsupport::callService(client, service, fields, reply, inTransaction);
    }

    // Takes a table name with an optional where clause, e.g. "tbm_acct_threshold where ...", and
    // returns the count as text such as "2".
    std::string count(const std::string& sql) { return server.scalar("select count(*) from " + sql); }

    // The first column of the select's rows joined by sep (group_concat in order, on either store).
    std::string joined(const std::string& sql, const std::string& sep = ",") {
        // Builds the join by hand so it runs the same on SQLite and PostgreSQL. No rows gives "".
        std::string out;
        bool first = true;
        for (const auto& r : server.query(sql)) {
            // sep goes only between values, never before the first one. With sep "", values that
            // already start with ',' give a list such as ",9001,9002".
            out += (first ? "" : sep) + r[0];
            first = false;
        }
        return out;
    }

};

// ---------------------------------------------------------------------------------------
// MBM_04_0028
// ---------------------------------------------------------------------------------------

struct FeeCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* what;
    Fields fields;        // FIELD1..9
    const char* refused;  // RETMSG of a refusal, or "" for success
    const char* rows;     // "code:amount:print:way" per reply row, joined by " "
};

// Builds a MBM_04_0028 request: field 1 action, 2 product, 3 previous product, 4 and 5 the added
// and removed services as ",id,id" lists, 6 a fixed text, 7 package, 8 package flag, 9 order.
Fields fee(const char* action, const char* product, const char* oldProduct, const char* added, const char* removed,
           const char* pack, const char* packFlag, const char* order) {
    return {{1, action}, {2, product}, {3, oldProduct}, {4, added}, {5, removed},
            {6, "业务"},  {7, pack},    {8, packFlag},   {9, order}};
}

// Turns the fee rows of a reply into one line, each row as code:amount:print:way, for example
// "1002:200:1:01". The item name in FIELD11 is left out and checked in its own test.
std::string feeRows(const fml::Buffer& reply) {
    std::string out;
    // The number of FIELD10 occurrences is taken as the row count, and occurrence i of FIELD12 to
    // FIELD14 is read as belonging to the same row i.
    const int n = reply.occurrences(fml::FIELD(10));
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += ' ';
        out += replyText(reply, fml::FIELD(10), i) + ":" + replyText(reply, fml::FIELD(12), i) + ":" +
               replyText(reply, fml::FIELD(13), i) + ":" + replyText(reply, fml::FIELD(14), i);
    }
    return out;
}

// The cases are independent. The fee service is called without a transaction of its own, and every
// case only reads the reply.
TEST_P(ChargingServices, FeeItemsComeFromThePriceListsOfTheOrdersCity) {
    // Package 2 lowers 1002 from 200 to 100 and adds 1165, as the same order without its package
    // shows. City 03's own list gives 1002 at 150, and an exact previous product comes before a
    // general one.
    const FeeCase cases[] = {
        {"new line, its package not priced, services not priced",
         fee("1", "1", "", ",9001,9002", "", "1", "1", "012612000001"), "", "1002:200:1:01 1003:20:1:01 1004:30:1:01"},
        {"package 2 replaces installation and adds prepayment; two services add up",
         fee("1", "1", "", ",9003,9150", "", "2", "1", "012612000021"), "",
         "1002:100:1:01 1003:20:1:01 1004:30:1:01 1051:15:1:01 1165:30:1:01"},
        {"the same order without its package", fee("1", "1", "", ",9003,9150", "", "", "0", "012612000021"), "",
         "1002:200:1:01 1003:20:1:01 1004:30:1:01 1051:15:1:01"},
        {"city 03 list replaces the general one", fee("1", "1", "", "", "", "", "0", "032612000001"), "",
         "1002:150:1:01 1003:20:1:01"},
        {"city 03 prices caller display", fee("1", "1", "", ",9001", "", "", "0", "032612000001"), "",
         "1002:150:1:01 1003:20:1:01 1051:15:1:01"},
        {"exact previous product before any", fee("5", "2", "1", "", "", "", "0", "019900000001"), "",
         "1003:10:1:01 1005:80:1:01"},
        {"other previous product takes the general list", fee("5", "2", "29", "", "", "", "0", "019900000001"), "",
         "1005:100:1:01"},
        {"product-specific service price before any product", fee("5", "2", "", ",9003", "", "", "0", "019900000001"),
         "", "1005:100:1:01 1051:12:1:01"},
        {"removed service: print flag and collection way of its row",
         fee("1", "1", "", "", ",9001", "", "", "012612000001"), "",
         "1002:200:1:01 1003:20:1:01 1004:30:1:01 1131:0:0:05"},
        {"a price of three decimals is sent rounded to the fen", fee("4", "2", "", "", "", "", "", "019900000002"), "",
         "1003:12.35:1:01"},
        {"leading zeros, blanks, a service named twice", fee(" 01 ", "001", "", " , 9003,,9003 ", "", "", "", "019900000001"),
         "", "1002:200:1:01 1003:20:1:01 1004:30:1:01 1051:10:1:01"},
        {"nothing priced: success without rows", fee("2", "30", "", "", "", "", "", "012612000018"), "", ""},
        {"order missing", fee("1", "1", "", "", "", "", "", ""), "定单编号不能为空！", ""},
        {"action type missing", fee("", "1", "", "", "", "", "", "012612000001"), "动作类型不能为空！", ""},
        {"action type not a code", fee("1a", "1", "", "", "", "", "", "012612000001"), "动作类型[1a]不正确！", ""},
        {"product missing", fee("1", "", "", "", "", "", "", "012612000001"), "产品不能为空！", ""},
        {"previous product not a code", fee("5", "2", "x", "", "", "", "", "012612000001"), "原产品[x]不正确！", ""},
        {"service list with a name", fee("1", "1", "", ",12,abc", "", "", "", "012612000001"),
         "增加的附加服务列表[,12,abc]格式不正确！", ""},
        {"service added and removed", fee("1", "1", "", ",9001", ",9001", "", "", "012612000001"),
         "附加服务9001不能同时增加和取消！", ""},
        {"package flag unknown", fee("1", "1", "", "", "", "2", "2", "012612000001"), "产品包标志[2]不正确！", ""},
        {"package flag without package", fee("1", "1", "", "", "", "", "1", "012612000001"),
         "产品包标志为1时产品包不能为空！", ""},
        {"unknown order", fee("1", "1", "", "", "", "", "", "019999999999"), "定单019999999999不存在，请检查定单编号！",
         ""},
        {"cancelled order", fee("1", "1", "", "", "", "", "", "012612000011"),
         "定单012612000011已注销，不能再进行收费操作！", ""},
        {"price list names an undefined item", fee("3", "2", "", "", "", "", "", "019900000001"),
         "收费科目9999未定义，请检查资费配置！", ""},
        {"price list holds a price that is not an amount", fee("3", "29", "", "", "", "", "", "019900000001"),
         "收费科目1003的资费[二十]不正确，请检查资费配置！", ""},
    };
    for (const FeeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // This refusal comes only from the SQLite-only fixture row, so on PostgreSQL the case is
        // skipped.
        if (postgres() && std::string(c.refused).find("二十") != std::string::npos) continue;  // no such price there
        // 512 bytes hold the few rows any of these cases returns.
        fml::Buffer reply(512);
        const int rc = call("MBM_04_0028", c.fields, reply);
        if (*c.refused) {
            // A refusal fails with TPESVCFAIL and carries no fee rows.
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(reply.occurrences(fml::FIELD(10)), 0);
            continue;
        }
        // ASSERT stops the test at the first unexpected failure, so later cases are not judged
        // against a reply that failed.
        ASSERT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        EXPECT_EQ(feeRows(reply), c.rows);
    }
}

// Package 1 with flag 1 on order 012612000001 prices three items, and their names come back in row
// order. Each of FIELD10 to FIELD14 has exactly three occurrences, which confirms that feeRows can
// read the rows by index.
TEST_P(ChargingServices, FeeItemsCarryTheItemNamesAndAreReadAsRowsOfFiveFields) {
    fml::Buffer reply(512);
    ASSERT_EQ(call("MBM_04_0028", fee("1", "1", "", "", "", "1", "1", "012612000001"), reply), 0);
    ASSERT_EQ(reply.occurrences(fml::FIELD(11)), 3);
    EXPECT_EQ(replyText(reply, fml::FIELD(11), 0), "初装费");
    EXPECT_EQ(replyText(reply, fml::FIELD(11), 1), "手续费");
    EXPECT_EQ(replyText(reply, fml::FIELD(11), 2), "调测费");
    for (int n = 10; n <= 14; ++n) EXPECT_EQ(reply.occurrences(fml::FIELD(n)), 3) << "FIELD" << n;
}

// Every order of the demo city that the charging screen prices through the fee service (not
// charged or saved, not free, not cancelled, not a data product) gets fee items, built from its
// row as the screen builds the request; only order 25 (a transfer) is left unpriced on purpose,
// for message 47.
TEST_P(ChargingServices, EveryDemoOrderTheScreenPricesHasFeeItems) {
    // Selects the orders the screen would price, matching the filter in the comment. coalesce and
    // cast turn missing ids into '' on both stores, so they go into the request as empty fields,
    // just as the screen sends them.
    const auto orders = server.query(
        "select ework_id, action_type_id, product_id, coalesce(cast(old_product_id as text), ''), "
        "coalesce(cast(sub_oper_id as text), ''), coalesce(cast(pack_id as text), '') from tbm_oper_his h where state "
        "= '1' and pay_status in ('0', '4', '5') and coalesce(install_flag, '') <> '9' and product_id not in (38, "
        "39, 40, 41) and ework_id not like '0199%' order by ework_id");
    // Requires at least 15 orders, so a filter that matched nothing would fail instead of passing
    // vacuously.
    ASSERT_GE(orders.size(), 15u);
    for (const auto& o : orders) {
        SCOPED_TRACE(o[0]);
        fml::Buffer reply(512);
        const std::string pack = o[5];
        // Builds the service list the screen sends: each newfunc_id with the given action_flag
        // ("1" added, "2" removed) prefixed by ',' and concatenated in id order, or "" when there
        // are none.
        const auto services = [&](const char* flag) {
            return joined("select ',' || newfunc_id from tbm_newfun_info where ework_id = '" + o[0] +
                              "' and action_flag = '" + flag + "' order by newfunc_id",
                          "");
        };
        const std::string added = services("1"), removed = services("2");
        // Field 6 takes the order's sub_oper_id here instead of the fixed text fee() uses. The
        // package flag is "1" only when a package is given, which keeps the service's rule that
        // flag 1 needs a package.
        ASSERT_EQ(call("MBM_04_0028",
                       {{1, o[1]}, {2, o[2]}, {3, o[3]}, {4, added}, {5, removed}, {6, o[4]}, {7, pack},
                        {8, pack.empty() ? "0" : "1"}, {9, o[0]}},
                       reply),
                  0)
            << replyText(reply, fml::RETMSG);
        // Order 25 must succeed with no rows. Every other order must get at least one fee item.
        if (o[0] == "012612000025")
            EXPECT_EQ(reply.occurrences(fml::FIELD(10)), 0);
        else
            EXPECT_GT(reply.occurrences(fml::FIELD(10)), 0);
    }
}

// ---------------------------------------------------------------------------------------
// MBM_04_0032, MBM_04_0015, MBM_01_0145
// ---------------------------------------------------------------------------------------

Fields choice(const char* order, const char* rule, const char* city = "01", const char* ask = "",
              const char* product = "", const char* init = "1", const char* action = "1") {
    // Builds a MBM_04_0032 request: field 1 order, 5 city, 6 a fixed branch, 7 the value given as
    // ask, 9 rule, 14 product, 15 and 16 the init and action flags. The defaults ("1", "1") are
    // the only flags the service accepts.
    return {{1, order}, {2, ""},  {3, ""},  {4, ""},      {5, city},   {6, "01000001"}, {7, ask},   {8, ""},
            {9, rule},  {10, ""}, {11, ""}, {12, ""},     {13, ""},    {14, product},   {15, init}, {16, action}};
}

struct ChoiceCase {
    const char* what;
    Fields fields;
    const char* refused;
    const char* reply;  // FIELD1/FIELD2
    // The held rules are written as pay_idea_id, with '*' after the one whose pick_flag is '1',
    // separated by spaces. "" means none.
    const char* held;   // rules the order holds (init '1', held), by seq; "*" marks a counter choice
};

// A choice made at the counter replaces only the earlier counter choice; rules the order holds
// from acceptance stay. The last cases also check which orders, products and rules are refused.
TEST_P(ChargingServices, DiscountChoiceReplacesTheEarlierCounterChoiceOnly) {
    // In order, on one database: each row sees what the rows before it wrote.
    const ChoiceCase cases[] = {
        {"first choice", choice("012612000001", "901", "01", "0126120001", "1"), "", "901/0", "901*"},
        {"another choice replaces it", choice("012612000001", "902"), "", "902/1", "902*"},
        {"the same choice again writes nothing", choice("012612000001", " 0902 "), "", "902/0", "902*"},
        {"no rule withdraws the choice", choice("012612000001", ""), "", "/1", ""},
        {"rules of the acceptance stay", choice("019900000003", "902"), "", "902/0", "901 903 77 902*"},
        {"a rule the order holds from acceptance is not added twice", choice("019900000003", "901"), "", "901/1",
         "901 903 77"},
        {"order missing", choice("", "901"), "定单编号不能为空！", "", ""},
        {"city missing", choice("012612000001", "901", ""), "地市编码不能为空！", "", ""},
        {"rule not a code", choice("012612000001", "9x"), "优惠规则[9x]不正确！", "", ""},
        {"payment plan instead of rule", choice("012612000001", "901", "01", "", "", "6"),
         "优惠标志[6]不正确，只能保存优惠规则！", "", ""},
        {"action flag other than held", choice("012612000001", "901", "01", "", "", "1", "2"),
         "优惠操作标志[2]不正确！", "", ""},
        {"unknown order", choice("019999999999", "901"), "定单019999999999不存在，请检查定单编号！", "", ""},
        {"cancelled order", choice("012612000011", "901"), "定单012612000011已注销，不能再进行收费操作！", "", ""},
        {"order of another city", choice("012612000001", "901", "03"), "定单012612000001不属于地市03！", "", ""},
        {"product of another order", choice("012612000001", "901", "01", "", "3"), "产品3与定单012612000001不符！",
         "", ""},
        {"charged order", choice("012612000003", "901"), "定单012612000003已收费或已保存费用，不能再修改优惠！", "", ""},
        {"unknown rule", choice("012612000001", "999"), "优惠规则999不存在！", "", ""},
        {"expired rule", choice("012612000001", "903"), "优惠规则903不在有效期内！", "", ""},
        {"rule not offered for the order", choice("012612000001", "904"),
         "优惠规则904不适用于该定单的动作类型和产品！", "", ""},
    };
    // Each iteration sees the rows the earlier cases wrote. For example, "another choice replaces
    // it" replaces the 901 that the first case chose.
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapshots every tbm_user_favour row. The leading '' || makes the concatenation text on
        // both stores, so a refusal can be shown to have changed nothing.
        const std::string before = joined("select '' || seq || pay_idea_id || action_flag || state from tbm_user_favour order by seq");
        fml::Buffer reply(512);
        // Runs in its own transaction, so a refused choice is aborted and the snapshot comparison
        // can hold.
        const int rc = call("MBM_04_0032", c.fields, reply, true);
        if (*c.refused) {
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(joined("select '' || seq || pay_idea_id || action_flag || state from tbm_user_favour order by seq"),
                      before)
                << "nothing written";
            continue;
        }
        ASSERT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        // FIELD1/FIELD2 reads like "902/1" when 902 replaced an earlier choice, and "902/0" when
        // nothing was replaced.
        EXPECT_EQ(replyText(reply, fml::FIELD(1)) + "/" + replyText(reply, fml::FIELD(2)), c.reply);
        // choice() puts the order first, so the order is the text of the first field pair.
        const std::string order = c.fields[0].second;
        EXPECT_EQ(joined("select '' || pay_idea_id || case pick_flag when '1' then '*' else '' end from tbm_user_favour "
                         "where ework_id = '" + order + "' and init_pay_flag = '1' and action_flag = '1' and state = '1' "
                         "order by seq", " "),
                  c.held);
    }
    // The choices given up stay as given-up rows until they are moved to the history.
    EXPECT_EQ(count("tbm_user_favour where ework_id = '012612000001' and action_flag = '2' and state = '0'"), "2");
    // Checks the 902 row added to order 019900000003, which came from the "rules of the acceptance
    // stay" case.
    const auto row = server.query("select user_id, city_id, favour_id from tbm_user_favour where ework_id = "
                                  "'019900000003' and pay_idea_id = 902");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (std::vector<std::string>{"100001", "01", "902"}));
}

// MBM_04_0015 gives up expired discount rules and keeps the rest. MBM_01_0145 then moves the
// given-up rows to tbm_favour_his, once. Both refuse a missing or unknown order, and MBM_04_0015
// also refuses a cancelled one.
TEST_P(ChargingServices, ReevaluationGivesUpExpiredRulesAndTheHistoryTakesThem) {
    fml::Buffer reply(512);
    // The first reevaluation of order 019900000003 keeps two rules and gives up one.
    ASSERT_EQ(call("MBM_04_0015", {{1, "019900000003"}}, reply, true), 0) << replyText(reply, fml::RETMSG);
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "2") << "901 and 77 (a rule the branch does not know) stay";
    EXPECT_EQ(replyText(reply, fml::FIELD(2)), "1") << "903 expired";
    EXPECT_EQ(count("tbm_user_favour where ework_id = '019900000003' and pay_idea_id = 501 and state = '1'"), "1")
        << "payment plans are not discount rules";
    // Running it again finds nothing newly expired: two kept, none given up.
    fml::Buffer again(512);
    ASSERT_EQ(call("MBM_04_0015", {{1, "019900000003"}}, again, true), 0);
    EXPECT_EQ(replyText(again, fml::FIELD(1)) + "/" + replyText(again, fml::FIELD(2)), "2/0");

    // A charged order keeps what it was charged with.
    ASSERT_EQ(call("MBM_04_0015", {{1, "012612000003"}}, again, true), 0);
    // The charged order comes back as 2/0, keeping the two rules it was charged with and giving up
    // none.
    EXPECT_EQ(replyText(again, fml::FIELD(1)) + "/" + replyText(again, fml::FIELD(2)), "2/0");

    // MBM_01_0145 moves the given-up row to the history, once.
    fml::Buffer moved(512);
    // FIELD1 is the number of rows moved: one, the expired 903.
    ASSERT_EQ(call("MBM_01_0145", {{1, "019900000003"}}, moved), 0) << replyText(moved, fml::RETMSG);
    EXPECT_EQ(replyText(moved, fml::FIELD(1)), "1");
    // Three rows stay on the order after the move.
    EXPECT_EQ(count("tbm_user_favour where ework_id = '019900000003'"), "3");
    const auto his = server.query("select pay_idea_id, action_flag, state, length(his_date) from tbm_favour_his "
                                  "where ework_id = '019900000003'");
    ASSERT_EQ(his.size(), 1u);
    // The history row keeps the given-up flags (action_flag 2, state 0). A 19-character his_date
    // fits a full yyyy-mm-dd hh:mm:ss time.
    EXPECT_EQ(his[0], (std::vector<std::string>{"903", "2", "0", "19"}));
    // A second move finds no given-up row and replies "0".
    ASSERT_EQ(call("MBM_01_0145", {{1, "019900000003"}}, moved), 0);
    EXPECT_EQ(replyText(moved, fml::FIELD(1)), "0");

    // Each of these orders must be refused by both services with the same text.
    const std::pair<const char*, const char*> refusals[] = {
        {"", "定单编号不能为空！"},
        {"019999999999", "定单019999999999不存在，请检查定单编号！"},
    };
    for (const auto& [order, text] : refusals) {
        SCOPED_TRACE(order);
        fml::Buffer r1(512), r2(512);
        // Only MBM_04_0015 is called in a transaction of its own, matching the calls above.
        EXPECT_EQ(call("MBM_04_0015", {{1, order}}, r1, true), atmi::TPESVCFAIL);
        EXPECT_EQ(replyText(r1, fml::RETMSG), text);
        EXPECT_EQ(call("MBM_01_0145", {{1, order}}, r2), atmi::TPESVCFAIL);
        EXPECT_EQ(replyText(r2, fml::RETMSG), text);
    }
    // Only the reevaluation service is tried on the cancelled order.
    fml::Buffer cancelled(512);
    EXPECT_EQ(call("MBM_04_0015", {{1, "012612000011"}}, cancelled, true), atmi::TPESVCFAIL);
    EXPECT_EQ(replyText(cancelled, fml::RETMSG), "定单012612000011已注销，不能再进行收费操作！");
}

// ---------------------------------------------------------------------------------------
// MBM_06_0011
// ---------------------------------------------------------------------------------------

struct PhsLine {
    // One line of a MBM_06_0011 request: order, charging item, amount, PHS rule and change mode.
    const char *order, *item, *amount, *rule, *mode;
};

// Each line adds fields 1 to 6, with field 4 left empty, so several lines become repeated
// occurrences in line order. The refusals count those lines from 1.
Fields phs(std::initializer_list<PhsLine> lines) {
    Fields f;
    for (const auto& l : lines) {
        f.push_back({1, l.order});
        f.push_back({2, l.item});
        f.push_back({3, l.amount});
        f.push_back({4, ""});
        f.push_back({5, l.rule});
        f.push_back({6, l.mode});
    }
    return f;
}

// The cases run in order on order 012612000020. Mode "4" sets a rule, and mode "3" withdraws one
// only when it is the current rule. Only items 1156 and 1157 and rules 99 to 103 are accepted, and
// a rule's amounts must match the ones it defines: under rule 100, item 1156 must be 500.
TEST_P(ChargingServices, PhsRuleChangeKeepsTheAmountsOfOneRuleCurrent) {
    const char* o = "012612000020";
    struct Case {
        const char* what;
        Fields fields;
        const char* refused;
        const char* current;  // rule:item:amount of the order's current rows
    } cases[] = {
        {"change to rule 100", phs({{o, "1156", "500", "100", "4"}, {o, "1157", "125.00", "100", "4"}}), "",
         "100:1156:500 100:1157:125"},
        {"change to rule 99 replaces it", phs({{o, "1156", "300", "99", "4"}, {o, "1157", "50", "99", "4"}}), "",
         "99:1156:300 99:1157:50"},
        {"withdrawing another rule changes nothing", phs({{o, "1156", "5000", "102", "3"}, {o, "1157", "2700", "102", "3"}}),
         "", "99:1156:300 99:1157:50"},
        {"withdrawing rule 99", phs({{o, "1156", "300", "99", "3"}, {o, "1157", "50", "99", "3"}}), "", ""},
        {"no fields", {}, "没有要变更的小灵通预存规则！", ""},
        {"deposit item", phs({{o, "1155", "300", "99", "4"}}), "第1条：收费科目[1155]不是小灵通预存规则的科目！", ""},
        {"rule 98", phs({{o, "1156", "300", "98", "4"}}), "第1条：优惠规则[98]不是小灵通预存规则(99-103)！", ""},
        {"rule 104", phs({{o, "1156", "300", "104", "4"}}), "第1条：优惠规则[104]不是小灵通预存规则(99-103)！", ""},
        {"mode 5", phs({{o, "1156", "300", "99", "5"}}), "第1条：变更方式[5]不正确！", ""},
        {"two rules", phs({{o, "1156", "300", "99", "4"}, {o, "1157", "125", "100", "4"}}),
         "第2条：同一次变更的规则和变更方式必须一致！", ""},
        {"two orders", phs({{o, "1156", "300", "99", "4"}, {"012612000013", "1157", "50", "99", "4"}}),
         "第2条：一次只能变更一张定单的预存规则！", ""},
        {"an item twice", phs({{o, "1156", "300", "99", "4"}, {o, "1156", "300", "99", "4"}}), "第2条：收费科目1156重复！",
         ""},
        {"amount not a number", phs({{o, "1156", "三百", "99", "4"}}), "第1条：金额[三百]不正确！", ""},
        {"amount of another rule", phs({{o, "1156", "400", "100", "4"}, {o, "1157", "125", "100", "4"}}),
         "规则100科目1156的金额应为500，不能为400！", ""},
        {"order of another action", phs({{"012612000001", "1156", "300", "99", "4"}}),
         "定单012612000001不是预存优惠变更定单，不能变更小灵通预存规则！", ""},
        {"unknown order", phs({{"019999999999", "1156", "300", "99", "4"}}), "定单019999999999不存在，请检查定单编号！",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapshots the total and current row counts, so a refusal can be shown to have written
        // and closed nothing.
        const std::string before = count("tbm_phs_rule_fee") + "/" + count("tbm_phs_rule_fee where state = '1'");
        fml::Buffer reply(512);
        // Runs in its own transaction, so a refusal after earlier lines were handled still leaves
        // the counts unchanged.
        const int rc = call("MBM_06_0011", c.fields, reply, true);
        if (*c.refused) {
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(count("tbm_phs_rule_fee") + "/" + count("tbm_phs_rule_fee where state = '1'"), before);
            continue;
        }
        ASSERT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        // Lists the order's current rows as rule:item:amount. "125.00" comes back as 125.
        EXPECT_EQ(joined("select '' || favour_rule_id || ':' || acct_item_type_id || ':' || amount from tbm_phs_rule_fee "
                         "where ework_id = '" + std::string(o) + "' and state = '1' order by acct_item_type_id", " "),
                  c.current);
        // The reply counts the order's current rows; other orders' rows (the demo city has some) do
        // not count.
        EXPECT_EQ(replyText(reply, fml::FIELD(1)),
                  count("tbm_phs_rule_fee where state = '1' and ework_id = '" + std::string(o) + "'"));
    }
    // Two rows must be withdrawn rows (change_mode '3', state '0') by the end of the cases.
    EXPECT_EQ(count("tbm_phs_rule_fee where change_mode = '3' and state = '0'"), "2") << "the withdrawn rows";
}

// ---------------------------------------------------------------------------------------
// MBM_01_0061
// ---------------------------------------------------------------------------------------

struct Threshold {
    // The six leading members have no defaults, so each row must give them. The members after them
    // keep their defaults unless a row lists them in order, as "two orders" does with the order
    // and "staff missing" does with the staff.
    const char *acct, *type, *threshold, *total, *start, *note;
    const char* order = "012612000005";
    const char* user = "100005";
    const char* item = "1005";
    const char* staff = "010001";
};

// Each row becomes fields 1 to 16, with fixed values in fields 1, 10, 12, 13, 14 and 16. The
// stored row shows field 10 as operate_id, 12 as bureau_id and 14 as part_value.
Fields thresholds(std::initializer_list<Threshold> rows) {
    Fields f;
    for (const auto& r : rows) {
        const char* v[] = {"2",     r.start, r.user,    r.acct,     r.item, r.type, r.threshold, r.order,
                           r.staff, "op1",   r.note,    "0101",     "",     "50",   r.total,     ""};
        // v is 0-based while field numbers start at 1, so v[n - 1] fills field n.
        for (int n = 1; n <= 16; ++n) f.push_back({n, v[n - 1]});
    }
    return f;
}

TEST_P(ChargingServices, InstallmentThresholdsReplaceTheItemsArrangement) {
    // One character over the 100-character limit the service checks.
    const std::string note101(101, 'x');
    struct Case {
        const char* what;
        Fields fields;
        const char* refused;
        // Each stored row reads acct:type:threshold:total:begin. An empty begin stays empty, as
        // "500005:2:30:100:" shows, and "2027/1/5" is stored as 2027-01-05 00:00:00.
        const char* stored;  // acct:type:threshold:total:begin of the order's item 1005 rows
    } cases[] = {
        {"percentages of two accounts",
         thresholds({{"500005", "1", "60", "100", "2027-01-01", "次月收取"}, {"500051", "1", "40", "100", "2027/1/5", ""}}),
         "", "500005:1:60:100:2027-01-01 00:00:00 500051:1:40:100:2027-01-05 00:00:00"},
        {"fixed amounts replace them",
         thresholds({{"500005", "2", "30", "100", "", ""}, {"500051", "2", "70", "100", "2027-02-01 08:00:00", ""}}), "",
         "500005:2:30:100: 500051:2:70:100:2027-02-01 08:00:00"},
        {"no rows", {}, "没有要保存的阀值信息！", nullptr},
        {"percentages not 100",
         thresholds({{"500005", "1", "60", "100", "", ""}, {"500051", "1", "30", "100", "", ""}}),
         "阀值类型为百分比的阀值之和不等于100%，请检查后在保存！", nullptr},
        {"percentages of 200",
         thresholds({{"500005", "1", "100", "100", "", ""}, {"500051", "1", "100", "100", "", ""}}),
         "阀值类型为百分比的阀值之和不等于100%，请检查后在保存！", nullptr},
        {"fixed amounts above the total",
         thresholds({{"500005", "2", "80", "100", "", ""}, {"500051", "2", "30", "100", "", ""}}),
         "费用科目1005的固定金额阀值之和超过费用总额！", nullptr},
        {"totals differ", thresholds({{"500005", "2", "10", "100", "", ""}, {"500051", "2", "10", "90", "", ""}}),
         "第2行：同一费用科目的费用总额不一致！", nullptr},
        {"account of another user", thresholds({{"500001", "1", "100", "100", "", ""}}), "第1行：帐户500001不属于用户100005！",
         nullptr},
        {"threshold missing", thresholds({{"500005", "1", "", "100", "", ""}}), "第1行：请输入阀值信息", nullptr},
        {"threshold zero", thresholds({{"500005", "1", "0", "100", "", ""}}), "第1行：阀值[0]不正确！", nullptr},
        {"total zero", thresholds({{"500005", "1", "100", "0", "", ""}}), "第1行：费用总额不能为空或为零", nullptr},
        {"threshold type unknown", thresholds({{"500005", "3", "100", "100", "", ""}}), "第1行：阀值类型[3]不正确！",
         nullptr},
        {"start date impossible", thresholds({{"500005", "1", "100", "100", "2027-02-30", ""}}),
         "第1行：开始日期[2027-02-30]不正确！", nullptr},
        {"note too long", thresholds({{"500005", "1", "100", "100", "", note101.c_str()}}), "第1行：备注不能超过100个字！",
         nullptr},
        {"two orders",
         thresholds({{"500005", "1", "50", "100", "", ""}, {"500051", "1", "50", "100", "", "", "012612000001"}}),
         "第2行：一次只能保存一张定单的阀值信息！", nullptr},
        {"user of another order", thresholds({{"500005", "1", "100", "100", "", "", "012612000005", "100001"}}),
         "第1行：用户100001不是定单012612000005的用户！", nullptr},
        {"staff missing", thresholds({{"500005", "1", "100", "100", "", "", "012612000005", "100005", "1005", ""}}),
         "第1行：操作员不能为空！", nullptr},
        {"unknown order", thresholds({{"500005", "1", "100", "100", "", "", "019999999999"}}),
         "定单019999999999不存在，请检查定单编号！", nullptr},
    };
    // Reads the order's item 1005 rows in acct_id order, so the second success case can show the
    // first one's rows replaced, not added to.
    const auto stored = [&] {
        return joined("select '' || acct_id || ':' || threshold_type || ':' || threshold || ':' || fee_total || ':' || "
                      "coalesce(begin_date, '') from tbm_acct_threshold where ework_id = '012612000005' and "
                      "acct_item_type_id = 1005 order by acct_id", " ");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = stored();
        // Counts the whole table, so a refusal that wrote rows for any order would also be caught.
        const std::string rowsBefore = count("tbm_acct_threshold");
        fml::Buffer reply(512);
        // Runs in its own transaction, so a refusal on a later row undoes the earlier rows too.
        const int rc = call("MBM_01_0061", c.fields, reply, true);
        if (*c.refused) {
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(count("tbm_acct_threshold"), rowsBefore);
            continue;
        }
        ASSERT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        EXPECT_EQ(stored(), c.stored);
        // Both success cases save two rows, and FIELD1 replies "2" for each.
        EXPECT_EQ(replyText(reply, fml::FIELD(1)), "2");
    }
    // Checks the row left by the last successful save. user, staff, operate_id and bureau come
    // from the request, and a 19-character oper_date fits a full yyyy-mm-dd hh:mm:ss time.
    const auto row = server.query("select user_id, staff_id, operate_id, bureau_id, part_value, part_count, "
                                  "length(oper_date) from tbm_acct_threshold where ework_id = '012612000005' and "
                                  "acct_id = 500005");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (std::vector<std::string>{"100005", "010001", "op1", "0101", "50", "2", "19"}));
}

// Instantiates every ChargingServices TEST_P above once per store in kStores, named by storeName.
INSTANTIATE_TEST_SUITE_P(Stores, ChargingServices, testsupport::kStores, testsupport::storeName);

}  // namespace
