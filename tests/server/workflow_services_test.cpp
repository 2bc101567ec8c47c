// The workflow and follow-up services (server/services/workflow.cpp) and the diagnostic
// service (server/services/diagnostics.cpp) over the client transport, against the schema and
// tests/fixtures/workflow.sql: {fields -> RETMSG / reply fields / rows written}, on SQLite and
// on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Fields;

namespace {

// Fixture seeded with the workflow fixture script; the suite is parameterised over stores, so
// every TEST_P below runs once for each entry of kStores.
class WorkflowServices : public testsupport::StoreServiceTest {
protected:
    WorkflowServices() : StoreServiceTest({"tests/fixtures/workflow.sql"}) {}

    int call(const std::string& service, const Fields& fields, fml::Buffer& reply) {
        // Every call passes true in the slot the diagnostic test fills with ownTransaction, so
        // each call runs in a transaction of its own; 1 << 12 is 4096.
        return testsupport::callService(client, service, fields, reply, true, 1 << 12);
    }
    // RETMSG text of a reply, compared whole in the refusal tests and streamed after failed
    // assertions.
    std::string message(const fml::Buffer& reply) { return testsupport::replyText(reply, fml::RETMSG); }
    // Every occurrence of FIELDn.
    std::vector<std::string> column(const fml::Buffer& reply, int n) {
        std::vector<std::string> out;
        // Occurrences are read in index order, so the vector keeps the reply's row order. Empty
        // values are kept as well, which keeps columns of the same reply lined up by position.
        for (int i = 0; i < reply.occurrences(fml::FIELD(n)); ++i) out.emplace_back(*reply.get(fml::FIELD(n), i));
        return out;
    }
};

using V = std::vector<std::string>;

// Instantiates the suite once per store in kStores, and storeName names each instance.
INSTANTIATE_TEST_SUITE_P(Stores, WorkflowServices, testsupport::kStores, testsupport::storeName);

}  // namespace

TEST_P(WorkflowServices, NodesEdgesAndTheCurrentNodeOfAFlow) {
    fml::Buffer reply;
    // Fields 2 and 3 carry the same flow number; the refusal test shows that two different numbers
    // are refused.
    ASSERT_EQ(call("MWMPubService", {{1, "020040"}, {2, "700001"}, {3, "700001"}}, reply), 0) << message(reply);
    EXPECT_EQ(column(reply, 4), (V{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}));
    EXPECT_EQ(column(reply, 5).at(2), "稽核");
    EXPECT_EQ(column(reply, 7).at(3), "390");
    EXPECT_EQ(column(reply, 8).at(3), "150");
    EXPECT_EQ(column(reply, 9), (V{"1", "1", "0", "0", "0", "0", "0", "0", "0"}));
    // P4 has an empty FIELD10. The positions still line up with FIELD4 only because column returns
    // empty occurrences too.
    EXPECT_EQ(column(reply, 10), (V{"0", "1", "2", "", "3", "4", "5", "6", "7"}));

    fml::Buffer his;  // a finished flow from the history table
    ASSERT_EQ(call("MWMPubService", {{1, "020040"}, {2, "700012"}, {3, "700012"}}, his), 0);
    EXPECT_EQ(column(his, 4), (V{"P1", "P2"}));

    fml::Buffer edges;
    ASSERT_EQ(call("MWMPubService", {{1, "000039"}, {2, "700001"}, {3, "700001"}}, edges), 0);
    EXPECT_EQ(column(edges, 4), (V{"E1", "E2", "E3", "E4", "E5", "E6"}));
    EXPECT_EQ(column(edges, 6), (V{"0", "100", "5", "1", "10", "0"}));
    EXPECT_EQ(column(edges, 7).at(3), "P3");
    EXPECT_EQ(column(edges, 8).at(3), "P2");
    EXPECT_EQ(column(edges, 10).at(3), "稽核不通过");
    EXPECT_EQ(column(edges, 15).at(3), "退回受理点核实");

    fml::Buffer current;
    // With FIELD3 empty the reply names the flow's current node. Naming a node that is not current
    // gives an empty list rather than an error, as the next call checks.
    ASSERT_EQ(call("MWMPubService", {{1, "000052"}, {2, "700001"}, {3, ""}}, current), 0);
    EXPECT_EQ(column(current, 4), (V{"P3"}));
    fml::Buffer notCurrent;
    ASSERT_EQ(call("MWMPubService", {{1, "000052"}, {2, "700001"}, {3, "P2"}}, notCurrent), 0);
    EXPECT_TRUE(column(notCurrent, 4).empty());

    fml::Buffer next;
    // No flow number is passed. The answer, 700013, is one above 700012, a flow found only in the
    // history table, so finished flows count too.
    ASSERT_EQ(call("MWMPubService", {{1, "000006"}}, next), 0);
    EXPECT_EQ(column(next, 2), (V{"700013"}));
}

// The editing code's next numbers count the keys it writes ("P<digits>", "E<digits>") and
// nothing else: a lower-case or lettered key neither moves the number on nor stops the select.
TEST_P(WorkflowServices, NextFreeNumbersCountOnlyTheEditorsKeys) {
    // The lambda returns a value, so it checks success with EXPECT; gtest's ASSERT macros need a
    // function returning void.
    const auto next = [&](const char* function) {
        fml::Buffer reply;
        EXPECT_EQ(call("MWMPubService", {{1, function}}, reply), 0) << function << ": " << message(reply);
        return column(reply, 2);
    };
    EXPECT_EQ(next("000006"), (V{"700013"}));
    EXPECT_EQ(next("000008"), (V{"10"}));
    EXPECT_EQ(next("000009"), (V{"7"}));
    EXPECT_EQ(next("000016"), (V{"1"}));

    // Of these node keys for flow 700002, only P012 has the editor's form, and its leading zero is
    // dropped to read as 12, so the next node number becomes 13. The 21-digit key, the lettered
    // ones and the lower-case one do not count.
    server.query("insert into twm_wf_pu (wf_id, wfpu_id) values (700002, 'P012'), (700002, 'P3a'), (700002, 'p77'), "
                 "(700002, 'PX'), (700002, 'P'), (700002, 'P123456789012345678901'), (700002, 'Q40')");
    // Only E11 counts, which moves the next edge number from 7 to 12. The sign, the space, the
    // decimal point and the lower-case key are all passed over.
    server.query("insert into twm_wf_edge (wf_id, sedge) values (700002, 'E11'), (700002, 'e40'), (700002, 'E-50'), "
                 "(700002, 'E 60'), (700002, 'E7.5')");
    // Flows 700020 to 700022 lift the next flow number to 700023; the row whose sysflow_id is NULL
    // still counts as a flow.
    server.query("insert into twm_wf_flow (wf_id, sysflow_id) values (700020, 'SF0003'), (700021, 'SF0001'), "
                 "(700022, NULL)");
    EXPECT_EQ(next("000006"), (V{"700023"}));
    EXPECT_EQ(next("000008"), (V{"13"}));
    EXPECT_EQ(next("000009"), (V{"12"}));
    EXPECT_EQ(next("000016"), (V{"2"}));

    // The history table is emptied as well, because its flows also count toward the next flow
    // number.
    for (const char* table : {"twm_wf_pu", "twm_wf_edge", "twm_wf_flow", "twm_wf_flow_his"})
        server.query(std::string("delete from ") + table);
    EXPECT_EQ(next("000006"), (V{"1"}));
    EXPECT_EQ(next("000008"), (V{"1"}));
    EXPECT_EQ(next("000009"), (V{"1"}));
    EXPECT_EQ(next("000016"), (V{"0"}));
}

TEST_P(WorkflowServices, WorkflowRefusals) {
    // Messages are compared whole, so any change to their wording or punctuation fails here. The
    // last case refuses two flow fields that are each valid but differ.
    const std::vector<std::pair<Fields, std::string>> cases = {
        {{{1, ""}}, "功能号不能为空！"},
        {{{1, "999999"}}, "功能号[999999]不正确！"},
        {{{1, "020040"}, {2, ""}}, "流程编号不能为空！"},
        {{{1, "000039"}, {2, "70x"}}, "流程编号[70x]不正确！"},
        {{{1, "020040"}, {2, "700001"}, {3, "700012"}}, "流程编号[700001]与[700012]不一致！"},
    };
    for (const auto& [fields, text] : cases) {
        fml::Buffer reply;
        // A refusal shows up as a non-zero return with the reason in RETMSG.
        EXPECT_NE(call("MWMPubService", fields, reply), 0);
        EXPECT_EQ(message(reply), text);
    }
}

TEST_P(WorkflowServices, FollowUpListByVisitStateAndCondition) {
    struct Case {
        const char* what;
        Fields fields;
        V orders;
    };
    // FIELD2 is SQL text that is appended as a condition and starts with " and". FIELD3 is the
    // city as a quoted literal. Orders come back with the highest order number first. The same
    // to_date(..., 'yyyy-mm-dd hh24:mi:ss') text must run on both SQLite and PostgreSQL.
    const std::vector<Case> cases = {
        {"not visited, whole city", {{1, "1"}, {2, ""}, {3, "'01'"}}, {"012612000019", "012612000003", "012612000001"}},
        {"visited", {{1, "0"}, {2, ""}, {3, "'01'"}}, {"012612000012"}},
        {"by site", {{1, "1"}, {2, " and site_id='01000012'"}, {3, "'01'"}}, {"012612000003"}},
        {"number range and window",
         {{1, "1"},
          {2, " and sel_num>='82010001' and sel_num<='82010019'   AND accept_date>=to_date('2026-12-11 00:00:00',"
              "'yyyy-mm-dd hh24:mi:ss') and complete_flag='0'"},
          {3, "'01'"}},
         {"012612000001"}},
        {"visit staff and date",
         {{1, "0"},
          {2, " and ework_id in (select ework_id from tbm_visit_info where city_id ='01' and staff_id='010003' AND "
              "visit_date >= to_date('2026-12-08 00:00:00','yyyy-mm-dd hh24:mi:ss') AND visit_date <= "
              "to_date('2026-12-08 23:59:59','yyyy-mm-dd hh24:mi:ss'))"},
          {3, "'01'"}},
         {"012612000012"}},
        {"other city", {{1, "1"}, {2, ""}, {3, "'03'"}}, {"032612000001"}},
    };
    for (const Case& c : cases) {
        fml::Buffer reply;
        ASSERT_EQ(call("MQM_01_0006", c.fields, reply), 0) << c.what << ": " << message(reply);
        EXPECT_EQ(column(reply, 4), c.orders) << c.what;
    }
    fml::Buffer reply;
    // MSM_01_0006 takes the same three fields and returns the detail columns of each order. The
    // visited list holds only order 66010012's row, whose fields are picked out below by number.
    ASSERT_EQ(call("MSM_01_0006", {{1, "0"}, {2, ""}, {3, "'01'"}}, reply), 0);
    EXPECT_EQ(column(reply, 3), (V{"66010012"}));
    EXPECT_EQ(column(reply, 1), (V{"新装"}));
    EXPECT_EQ(column(reply, 2), (V{"后付费小灵通"}));
    EXPECT_EQ(column(reply, 11), (V{"李四"}));
    EXPECT_EQ(column(reply, 16), (V{"2026-12-08 15:00:00"}));
    EXPECT_EQ(column(reply, 18), (V{"用户对装机服务满意"}));
    EXPECT_EQ(column(reply, 14), (V{"赵敏"}));
    EXPECT_EQ(column(reply, 15), (V{"人民路营业厅"}));
    EXPECT_EQ(column(reply, 17), (V{"已回访"}));
    EXPECT_EQ(column(reply, 13), (V{"中心营业厅"}));
    EXPECT_EQ(column(reply, 19), (V{"已竣工"}));
}

TEST_P(WorkflowServices, FollowUpListRefusesWhatIsNotACondition) {
    // Only 1 and 0 are visit states, and the city must be a quoted literal on its own. A condition
    // that adds a second statement, or names an unknown column, fails with a message that starts
    // with 查询条件不正确. Its tail differs between stores, so only that start is checked.
    const std::vector<std::pair<Fields, std::string>> cases = {
        {{{1, "2"}, {2, ""}, {3, "'01'"}}, "回访状态[2]不正确！"},
        {{{1, "1"}, {2, ""}, {3, ""}}, "地市编码不能为空！"},
        {{{1, "1"}, {2, ""}, {3, "'0' or 1=1"}}, "地市编码['0' or 1=1]不正确！"},
        {{{1, "1"}, {2, "; delete from tbm_oper_his"}, {3, "'01'"}}, ""},
        {{{1, "1"}, {2, " and nosuchcolumn='1'"}, {3, "'01'"}}, ""},
    };
    for (const auto& [fields, text] : cases) {
        fml::Buffer reply;
        EXPECT_NE(call("MQM_01_0006", fields, reply), 0);
        // An empty expected text marks the cases checked by prefix; rfind(prefix, 0) == 0 tests
        // whether the message starts with prefix.
        if (!std::string(text).empty())
            EXPECT_EQ(message(reply), text);
        else
            EXPECT_EQ(message(reply).rfind("查询条件不正确", 0), 0u) << message(reply);
    }
    // The count is still the fixture's 5 rows, so the appended delete never ran.
    EXPECT_EQ(server.scalar("select count(*) from tbm_oper_his"), "5");
}

// The condition is read-only on both stores, even where a function it calls would write: a
// sequence's nextval is refused and leaves the sequence where it was, and the connection
// writes again afterwards, in a call of its own and inside the client's transaction.
TEST_P(WorkflowServices, FollowUpConditionCannotWrite) {
    const auto sql = [&](const std::string& statement) {
        fml::Buffer reply;
        // MExecSqlDBTw runs the statement in FIELD1 and returns the first column of the result in
        // FIELD1. The same ".nextval ... from dual" text works on both stores.
        EXPECT_EQ(call("MExecSqlDBTw", {{1, statement}}, reply), 0) << statement << ": " << message(reply);
        return column(reply, 1);
    };
    // The sequence exists only for this test and starts at 1, so any nextval that a refused
    // condition managed to run would show in the check after the loop.
    sql("create sequence s_follow_up");
    const std::vector<std::string> writing = {
        " and object_id = to_char(s_follow_up.nextval)",
        " and ework_id in (select to_char(s_follow_up.nextval) from dual)",
        // Turning the guard off from inside (PostgreSQL's setting; SQLite has no such function).
        " and set_config('transaction_read_only', 'off', true) = 'off' and object_id = to_char(s_follow_up.nextval)",
    };
    for (const std::string& condition : writing) {
        fml::Buffer reply;
        // Each refused call must also return no rows, so a condition cannot write and still hand
        // back a partial list.
        EXPECT_NE(call("MQM_01_0006", {{1, "1"}, {2, condition}, {3, "'01'"}}, reply), 0) << condition;
        EXPECT_EQ(message(reply).rfind("查询条件不正确", 0), 0u) << condition << ": " << message(reply);
        EXPECT_TRUE(column(reply, 4).empty()) << condition;
    }
    EXPECT_EQ(sql("select s_follow_up.nextval from dual"), (V{"1"}));

    fml::Buffer visit;
    // Adds a visit row for order 012612000001. The ordering check at the end expects it in second
    // place.
    ASSERT_EQ(call("MQM_01_0007",
                   {{1, "0"}, {2, "012612000001"}, {3, "01"}, {4, "01000001"}, {5, "01000011"}, {6, "010001"},
                    {7, "满意"}},
                   visit),
              0)
        << message(visit);

    // Inside the client's transaction: a condition read under its read-only savepoint, then a
    // write that commits.
    ASSERT_EQ(client.begin(30), 0);
    fml::Buffer read, written, list;
    // These calls go through callService with its defaults, not through call, which always asks
    // for a transaction of its own. They therefore run inside the transaction opened by begin(30).
    EXPECT_EQ(testsupport::callService(client, "MSM_01_0006", {{1, "1"}, {2, " and site_id = '01000012'"}, {3, "'01'"}},
                                       read),
              0)
        << message(read);
    EXPECT_EQ(column(read, 4), (V{"012612000003"}));
    EXPECT_EQ(testsupport::callService(client, "MQM_01_0007",
                                       {{1, "0"}, {2, "012612000003"}, {3, "01"}, {4, "01000001"}, {5, "01000012"},
                                        {6, "010003"}, {7, "已回访"}},
                                       written),
              0)
        << message(written);
    EXPECT_EQ(testsupport::callService(client, "MSM_01_0006", {{1, "0"}, {2, ""}, {3, "'01'"}}, list), 0)
        << message(list);
    ASSERT_EQ(client.commit(), 0) << client.lastDetail();
    // The list read before commit already shows the order visited earlier in this transaction,
    // highest order number first.
    EXPECT_EQ(column(list, 4), (V{"012612000012", "012612000003", "012612000001"}));
    // Visit rows in the order they were written: the fixture's row, then the visit recorded after
    // the refusals, then the one from inside the transaction.
    EXPECT_EQ(rows("select ework_id from tbm_visit_info order by visit_id"), "012612000012 012612000001 012612000003");
    // 2 means the only advance was the select after the loop, so nothing in the transaction moved
    // the sequence.
    EXPECT_EQ(sql("select s_follow_up.nextval from dual"), (V{"2"}));
}

TEST_P(WorkflowServices, RecordingAVisit) {
    // This local name hides the fixture's rows helper inside this test.
    const char* const rows = "select ework_id, city_id, object_id, site_id, staff_id, visit_info from tbm_visit_info";
    // Each visit row is joined with '|' in visit_id order, so comparing before and after catches
    // any added or changed row.
    const auto visitRows = [&] {
        std::vector<std::string> out;
        for (const auto& r : server.query(std::string(rows) + " order by visit_id"))
            out.push_back(r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4] + "|" + r[5]);
        return out;
    };
    const auto before = visitRows();
    // Builds all ten fields of a visit. FIELD4 is fixed and ends up as object_id, FIELD5 as
    // site_id, and FIELD8 to FIELD10 are empty.
    const auto fields = [](std::string op, std::string order, std::string city, std::string site, std::string staff,
                           std::string text) {
        return Fields{{1, op},     {2, order}, {3, city}, {4, "01000001"}, {5, site}, {6, staff},
                      {7, text},   {8, ""},    {9, ""},   {10, ""}};
    };
    // A blank order number and visit text made only of spaces count as empty. The long text is
    // 1503 bytes of 'x', over 500 whether the limit counts single-byte or three-byte characters.
    // Order 012612000012 was already visited in the fixture, so it is refused with the time of
    // that visit.
    const std::vector<std::pair<Fields, std::string>> refusals = {
        {fields("1", "012612000001", "01", "01000011", "010001", "满意"), "操作类型[1]不正确！"},
        {fields("0", " ", "01", "01000011", "010001", "满意"), "定单编号不能为空！"},
        {fields("0", "012612000001", "", "01000011", "010001", "满意"), "地市编码不能为空！"},
        {fields("0", "012612000001", "01", "", "010001", "满意"), "回访处理点不能为空！"},
        {fields("0", "012612000001", "01", "01000011", "", "满意"), "回访员工不能为空！"},
        {fields("0", "012612000001", "01", "01000011", "010001", "  "), "回访信息不能为空！"},
        {fields("0", "012612000001", "01", "01000011", "010001", std::string(501 * 3, 'x')), "回访信息不能超过500个字！"},
        {fields("0", "019999999999", "01", "01000011", "010001", "满意"), "定单019999999999不存在，请检查定单编号！"},
        {fields("0", "012612000001", "03", "01000011", "010001", "满意"), "定单012612000001不属于地市03！"},
        {fields("0", "012612000001", "01", "01000011", "010009", "满意"), "回访员工010009不存在或已失效！"},
        {fields("0", "012612000012", "01", "01000011", "010001", "满意"),
         "定单012612000012已于2026-12-08 15:00:00回访，不能重复登记！"},
    };
    for (const auto& [f, text] : refusals) {
        fml::Buffer reply;
        EXPECT_NE(call("MQM_01_0007", f, reply), 0) << text;
        EXPECT_EQ(message(reply), text);
    }
    // No refused call may leave or change a row.
    EXPECT_EQ(visitRows(), before);

    fml::Buffer reply;
    ASSERT_EQ(call("MQM_01_0007", fields("0", "012612000001", "01", "01000011", "010001", "用户表示满意"), reply), 0)
        << message(reply);
    EXPECT_EQ(column(reply, 1), (V{"2"}));
    auto after = visitRows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1], "012612000001|01|01000001|01000011|010001|用户表示满意");
    // visit_date must match a LIKE pattern that fixes the length and every separator of a date and
    // time, and the new row must be the order's only visit.
    EXPECT_EQ(server.scalar("select count(*) from tbm_visit_info where ework_id = '012612000001' and visit_date like "
                            "'20__-__-__ __:__:__'"),
              "1");
    fml::Buffer again;
    // Now that the order has a visit, a second one for it is refused.
    EXPECT_NE(call("MQM_01_0007", fields("0", "012612000001", "01", "01000011", "010001", "再次回访"), again), 0);
}

// MTS_00_0001: the call fails with FIELD2 when FIELD1 is "fail"; the note in FIELD3 stays only
// when the call's work is committed.
class DiagnosticService : public testsupport::StoreServiceTest {
protected:
    // No fixture script is loaded; the test reads only tsm_diagnostic_log, which starts empty.
    DiagnosticService() : StoreServiceTest({}) {}
};

INSTANTIATE_TEST_SUITE_P(Stores, DiagnosticService, testsupport::kStores, testsupport::storeName);

TEST_P(DiagnosticService, FailsOnRequestAndKeepsOnlyCommittedNotes) {
    struct Case {
        Fields fields;
        bool ownTransaction;
        const char* refused;  // nullptr: succeeds
        const char* notes;
    };
    // notes is the log expected after each case. Across the cases, a failing call keeps no note
    // whether or not it runs in a transaction of its own, and a successful call keeps its note
    // either way. The third case fails with an empty FIELD2 and so expects an empty RETMSG.
    const std::vector<Case> cases = {
        {{{1, "ok"}, {2, ""}, {3, "one"}}, true, nullptr, "one"},
        {{{1, "fail"}, {2, "诊断失败"}, {3, "two"}}, true, "诊断失败", "one"},
        {{{1, "fail"}, {2, ""}, {3, ""}}, true, "", "one"},
        {{{1, ""}, {2, ""}, {3, "三"}}, false, nullptr, "one 三"},
        {{{1, "fail"}, {2, "x"}, {3, "four"}}, false, "x", "one 三"},
    };
    for (const Case& c : cases) {
        fml::Buffer reply;
        const int rc = testsupport::callService(client, "MTS_00_0001", c.fields, reply, c.ownTransaction);
        if (c.refused) {
            EXPECT_NE(rc, 0) << c.notes;
            EXPECT_EQ(testsupport::replyText(reply, fml::RETMSG), c.refused);
        } else {
            EXPECT_EQ(rc, 0) << testsupport::replyText(reply, fml::RETMSG);
        }
        // rows joins values with single spaces in id order, so "one 三" is two rows.
        EXPECT_EQ(rows("select note from tsm_diagnostic_log order by id"), c.notes);
    }

    // A note written inside a transaction the client then aborts does not stay.
    ASSERT_EQ(client.begin(30), 0);
    fml::Buffer reply;
    // FIELD2 is left out entirely; with FIELD1 "ok" the call still succeeds.
    EXPECT_EQ(testsupport::callService(client, "MTS_00_0001", {{1, "ok"}, {3, "five"}}, reply), 0);
    EXPECT_EQ(client.abort(), 0);
    EXPECT_EQ(rows("select note from tsm_diagnostic_log order by id"), "one 三");
}
