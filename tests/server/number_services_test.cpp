// The number maintenance services (server/services/numbers.cpp) over the client transport,
// against the schema and tests/screens/screens.sql. Each service has a table of
// {fields -> RETMSG / reply fields / rows written}, on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

using Case = testsupport::ServiceCase;

// Fixture for the number services, with the rows of tests/screens/screens.sql loaded on top of the
// schema for every store in kStores.
class NumberServices : public testsupport::StoreServiceTest {
protected:
    NumberServices() : StoreServiceTest({"tests/screens/screens.sql"}) {}
};

// Runs each TEST_P of this suite once per entry of testsupport::kStores, and storeName turns each
// entry into a readable suffix for the test name.
INSTANTIATE_TEST_SUITE_P(Stores, NumberServices, testsupport::kStores, testsupport::storeName);

TEST_P(NumberServices, EachCallChangesOneNumberOrNothing) {
    // Cases run in order against the same store, so each one sees what the earlier ones wrote.
    // "twice" is refused only because the first case disconnected 66010001, and its history count
    // stays at 1. Expected rows are written with columns joined by '|' and rows by spaces, as in
    // "04|19" and "1 2". The 19 in the first case is the length of a yyyy-mm-dd hh:mm:ss stamp.
    // The padded " 66010001 " in that case is still accepted as the number.
    const std::vector<Case> cases = {
        {"disconnect a number in use", "MBM_22_0022", {{1, " 66010001 "}}, "",
         "select num_line_state, length(rem_date) from trm_all_number where num = '66010001'", "04|19"},
        {"twice", "MBM_22_0022", {{1, "66010001"}}, "号码66010001已经拆机！",
         "select count(*) from trm_num_state_his where num = '66010001'", "1"},
        {"unknown", "MBM_22_0022", {{1, "66019999"}}, "号码66019999不存在！", "select count(*) from trm_num_state_his", "1"},
        {"a free number", "MBM_22_0022", {{1, "82019003"}}, "号码82019003不在用，不能拆机！",
         "select num_line_state from trm_all_number where num = '82019003'", "01"},
        {"not digits", "MBM_22_0022", {{1, "6601'0002"}}, "号码6601'0002不是有效的号码！", "select count(*) from trm_num_state_his", "1"},
        {"empty", "MBM_22_0022", {}, "号码不能为空！", "select count(*) from trm_num_state_his", "1"},

        {"open 9150", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "1"}}, "",
         "select state from trm_num_fun where num = '66010002'", "1"},
        {"open it again", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "1"}}, "号码66010002已开通功能9150！",
         "select count(*) from trm_num_fun_his where num = '66010002'", "1"},
        {"close it", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "2"}}, "",
         "select state from trm_num_fun where num = '66010002'", "0"},
        {"close it again", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "2"}}, "号码66010002未开通功能9150！",
         "select action from trm_num_fun_his where num = '66010002' order by his_id", "1 2"},
        {"on a disconnected number", "MBM_22_0023", {{1, "66010001"}, {2, "9150"}, {3, "1"}},
         "号码66010001不在用，不能开通功能！", "select count(*) from trm_num_fun where num = '66010001'", "0"},
        {"no function", "MBM_22_0023", {{1, "66010002"}, {2, ""}, {3, "1"}}, "功能标识不能为空！", "", ""},
        {"another action", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "3"}}, "操作类型只能为1(装)或2(拆)！", "", ""},

        {"release a cold number", "MRM_02_0029", {{1, "82019001"}, {2, "01"}, {3, "05"}, {4, "010001"}}, "",
         "select num_line_state, coalesce(rem_date, 'NULL') from trm_all_number where num = '82019001'", "01|NULL"},
        {"release it again", "MRM_02_0029", {{1, "82019001"}, {2, "01"}, {3, "05"}, {4, "010001"}},
         "号码82019001不是拆机状态，不能释放！", "select count(*) from trm_num_state_his where oper_type = '05'", "1"},
        {"of another city", "MRM_02_0029", {{1, "82019002"}, {2, "03"}, {3, "05"}, {4, "010001"}},
         "号码82019002不存在！", "select num_line_state from trm_all_number where num = '82019002'", "04"},
        {"by a staff member who left", "MRM_02_0029", {{1, "82019002"}, {2, "01"}, {3, "05"}, {4, "010009"}},
         "操作员工010009不存在或已失效！", "select num_line_state from trm_all_number where num = '82019002'", "04"},
    };
    // Each case gets a fresh 64 KiB reply buffer, so a RETMSG left by one case cannot leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fml::Buffer reply(1 << 16);
        const int rc = call(c.service, c.fields, reply);
        // An empty refused text marks a case that must succeed. Only its first character is
        // tested, so the pointer must never be null.
        if (*c.refused) {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        } else {
            // On an unexpected failure, the service's RETMSG is printed beside the return code.
            EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        }
        // An empty check skips the row comparison, as in the refusals that are caught before any
        // table is read.
        if (*c.check) {
            EXPECT_EQ(rows(c.check), c.rows);
        }
    }
}

TEST_P(NumberServices, TheHistoryListsEachNumberOpenedInTheWindowOnce) {
    // Four history rows are written directly beside the seeded ones. 66010002 opens 9150 twice
    // inside the first window (12:00 and 12:20) but must still be listed once. 66010003 and
    // 66010004 come from the seed script, and the 9999 row only shows when field 3 asks for 9999.
    server.query("insert into trm_num_fun_his (num, fun_id, action, oper_date) values "
                 "('66010002', '9150', '1', '2026-12-11 12:00:00'), ('66010002', '9150', '2', '2026-12-11 12:10:00'),"
                 "('66010002', '9150', '1', '2026-12-11 12:20:00'), ('66010001', '9999', '1', '2026-12-11 12:00:00')");
    // Each window runs from 08:00 to 07:59:59 the next day. The last window falls after every row,
    // so the expected list is empty.
    const std::vector<std::pair<Fields, std::string>> cases = {
        {{{1, "2026-12-11 08:00:00"}, {2, "2026-12-12 07:59:59"}, {3, "9150"}}, "66010004 66010002"},
        {{{1, "2026-12-10 00:00:00"}, {2, "2026-12-12 07:59:59"}, {3, "9150"}}, "66010003 66010004 66010002"},
        {{{1, "2026-12-11 08:00:00"}, {2, "2026-12-12 07:59:59"}, {3, "9999"}}, "66010001"},
        {{{1, "2026-12-13 08:00:00"}, {2, "2026-12-14 07:59:59"}, {3, "9150"}}, ""},
    };
    for (const auto& [fields, numbers] : cases) {
        fml::Buffer reply(1 << 16);
        ASSERT_EQ(call("MBM_22_0024", fields, reply), 0) << replyText(reply, fml::RETMSG);
        std::string got;
        // Every occurrence of field 4 is joined with single spaces in reply order. A reply with no
        // occurrences gives "", which is what the empty window expects.
        for (int i = 0; i < reply.occurrences(fml::FIELD(4)); ++i) got += (i ? " " : "") + replyText(reply, fml::FIELD(4), i);
        EXPECT_EQ(got, numbers);
    }
    // These cover a start given as a date only, a start later than the end, and a request without
    // field 3. Each must fail with its own RETMSG.
    const std::vector<std::pair<Fields, std::string>> refusals = {
        {{{1, "2026-12-11"}, {2, "2026-12-12 07:59:59"}, {3, "9150"}}, "起止时间格式应为yyyy-mm-dd hh:mm:ss！"},
        {{{1, "2026-12-12 08:00:00"}, {2, "2026-12-11 07:59:59"}, {3, "9150"}}, "开始时间不能晚于结束时间！"},
        {{{1, "2026-12-11 08:00:00"}, {2, "2026-12-12 07:59:59"}}, "功能标识不能为空！"},
    };
    for (const auto& [fields, text] : refusals) {
        fml::Buffer reply(1 << 16);
        EXPECT_NE(call("MBM_22_0024", fields, reply), 0);
        EXPECT_EQ(replyText(reply, fml::RETMSG), text);
    }
}

// Two counters change the same number at once: the second waits for the first's transaction
// and then refuses what the first did, leaving one history row.
TEST_P(NumberServices, TwoCountersOneNumberOnlyOneChanges) {
    // Both cases act on rows the earlier test did not touch. Here the second caller sees the
    // first's committed change and is refused, so the history count stays at 1.
    const std::vector<Case> cases = {
        {"disconnect twice", "MBM_22_0022", {{1, "66010003"}}, "号码66010003已经拆机！",
         "select count(*) from trm_num_state_his where num = '66010003'", "1"},
        {"open a function twice", "MBM_22_0023", {{1, "66010002"}, {2, "9150"}, {3, "1"}}, "号码66010002已开通功能9150！",
         "select count(*) from trm_num_fun_his where num = '66010002'", "1"},
    };
    // A second connection to the same server plays the other counter. It is only used from the
    // worker thread below.
    atmi::Client other;
    ASSERT_EQ(other.open(server.address()), 0) << other.lastDetail();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fml::Buffer first(1 << 16);
        // The first counter's call runs inside an open transaction, so its change and locks are
        // held until the commit below.
        ASSERT_EQ(client.begin(30), 0);
        ASSERT_EQ(call(c.service, c.fields, first), 0) << replyText(first, fml::RETMSG);
        int secondRc = 0;
        std::string secondText;
        // The lambda captures the locals by reference. They are read only after join, so the
        // thread's writes are complete by then.
        std::thread counter([&] {
            fml::Buffer reply(1 << 16);
            secondRc = testsupport::callService(other, c.service, c.fields, reply);
            secondText = replyText(reply, fml::RETMSG);
        });
        // The pause lets the second call reach the server and block on the first transaction's
        // rows before the commit. Without it, the second call could arrive after the commit and
        // the waiting path would go untested.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(client.commit(), 0);
        counter.join();
        EXPECT_NE(secondRc, 0);
        EXPECT_EQ(secondText, c.refused);
        EXPECT_EQ(rows(c.check), c.rows);
    }
}

}  // namespace
