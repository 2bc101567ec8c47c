// The services of the list queries (server/services/queries.cpp) over the client transport,
// against the schema, the demo city and tests/server/queries.sql: a table of {fields -> RETMSG
// / reply rows}, on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::replyText;

namespace {

class QueryServices : public testsupport::StoreServiceTest {
protected:
    QueryServices() : StoreServiceTest({"db/demo.sql", "tests/server/queries.sql"}) {}

    // The RETMSG of a refusal, or "" with the reply rows as "|"-joined FIELD<first>..FIELD<last>.
    std::string call(const std::string& service, const std::vector<std::string>& fields, int first, int last,
                     std::vector<std::string>& rows, atmi::Client* through = nullptr) {
        fml::Buffer reply(1 << 16);
        const int rc = testsupport::callService(through ? *through : client, service, testsupport::numbered(fields), reply);
        rows = rc == 0 ? testsupport::replyRows(reply, first, last) : std::vector<std::string>{};
        return rc == 0 ? std::string() : replyText(reply, fml::RETMSG);
    }

    // The tables named so in the store's catalogue.
    std::string tablesNamed(const std::string& name) {
        return server.scalar(postgres() ? "select count(*) from pg_tables where tablename = '" + name + "'"
                                        : "select count(*) from sqlite_master where type = 'table' and name = '" + name + "'");
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, QueryServices, testsupport::kStores, testsupport::storeName);

struct Case {
    const char* service;
    std::vector<std::string> fields;
    int first, last;
    const char* refused;
    std::vector<std::string> rows;
};

void runCases(const std::vector<Case>& cases,
              const std::function<std::string(const Case&, std::vector<std::string>&)>& call) {
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        const std::string refused = call(c, rows);
        EXPECT_EQ(refused, c.refused) << c.service << " " << c.fields[0] << " " << c.fields[1] << " " << c.fields.back();
        EXPECT_EQ(rows, c.rows) << c.service << " " << c.fields[0] << " " << c.fields[1] << " " << c.fields.back();
    }
}

TEST_P(QueryServices, Table) {
    const std::vector<std::string> month = {"01", "2026-11-21", "2026-12-12"};
    const std::vector<Case> cases = {
        // per department: rank, name, window, quarter (from 2026-09-21), year (from 2025-12-21)
        {"MSA_CHECK_0003", month, 4, 8, "", {"1|市区营业部|4|4|4"}},
        {"MSA_CHECK_0003", {"01", "2026-12-12", "2026-12-12"}, 4, 8, "", {"1|市区营业部|2|4|4"}},
        // per staff member credited: equal years share a rank
        {"MSA_CHECK_0004", {"01", "2026-12-12", "2026-12-12"}, 4, 10, "",
         {"1|88003|陶然|市区营业部|2|2|2", "2|88001|韩冬|市区营业部|0|1|1", "2|88002|冯雪|市区营业部|0|1|1"}},
        // per unit: staff, plan, week (from Monday 2026-12-07), year, per head, year / plan
        {"MSA_CHECK_0005", month, 4, 11, "", {"1|市区营业部|3|100|3|4|1.33|4%"}},
        // the city's ranking: plan 100, 4 over 357 days, quarter plan 25, window, month, quarter, ...
        {"MSA_CHECK_0006", month, 4, 15, "", {"1|市区营业部|100|0.01|25|4|4|4|16%|4|4%|97.81%"}},
        {"MSA_CHECK_0003", {"1", "2026-11-21", "2026-12-12"}, 4, 8, "地市编码不正确", {}},
        {"MSA_CHECK_0003", {"01", "2026-12-12", "2026-11-21"}, 4, 8, "开始日期不能晚于结束日期", {}},
        {"MSA_CHECK_0005", {"01", "2026/11/21", "2026-12-12"}, 4, 8, "统计日期格式应为yyyy-mm-dd", {}},
        // the cash fee table: the city must be two digits, nothing else reaches the name
        {"MCM_05_0014", {"01;x", "2026-12-12 00:00:00", "2026-12-12 23:59:59"}, 4, 4, "地市编码不正确", {}},
        {"MCM_05_0014", {"01", "2026-12-12", "2026-12-12 23:59:59"}, 4, 4, "统计时间格式应为yyyy-mm-dd hh24:mi:ss", {}},
        // prepaid handset balance
        {"MIN_09_0003", {"66010060", "01"}, 3, 8, "", {"100060|钱六十|预付费小灵通|在用|2026-11-20 16:00:00|历山路60号"}},
        {"MIN_09_0003", {"66010060", ""}, 3, 8, "", {"100060|钱六十|预付费小灵通|在用|2026-11-20 16:00:00|历山路60号"}},
        {"MIN_09_0003", {"66010060", "03"}, 3, 8, "没有号码66010060的在用用户", {}},
        {"MIN_09_0003", {"82010001", "01"}, 3, 8, "号码82010001不是预付费小灵通用户", {}},
        {"MIN_09_0003", {"69999999", "01"}, 3, 8, "没有号码69999999的在用用户", {}},
        {"MIN_09_0003", {"", "01"}, 3, 8, "请输入小灵通号码", {}},
        {"MIN_09_0005", {"100060"}, 2, 3, "", {"100|20"}},
        {"MIN_09_0005", {"1 or 1=1"}, 2, 3, "用户标识不正确", {}},
        // a user id wider than a 32-bit integer is simply nobody's
        {"MIN_09_0005", {"123456789012345678"}, 2, 3, "", {"0|0"}},
        {"MRQ_Q_0001", {"100060"}, 2, 2, "", {"15.5"}},
        {"MRQ_Q_0001", {"123456789012345678"}, 2, 2, "", {"0"}},
        {"MSM_03_0034", {"100060"}, 2, 5, "", {"2026-11-20 10:05:00|012611000060|预存话费|100"}},
        {"MSM_03_0034", {"123456789012345678"}, 2, 5, "", {}},
    };
    runCases(cases, [&](const Case& c, std::vector<std::string>& rows) { return call(c.service, c.fields, c.first, c.last, rows); });
}

// The contest periods at their edges (tests/server/queries.sql, city 05: D51 with a plan of 365
// and orders on 2025-12-20 23:59:59, 2025-12-21, 2026-03-20, 2026-03-21, 2026-12-20,
// 2026-12-21, Sunday 2026-12-27, Monday 2026-12-28 and 2028-02-29).
TEST_P(QueryServices, ContestPeriodsAtTheirEdges) {
    const std::vector<Case> cases = {
        // MSA_CHECK_0006: rank, unit, plan, per day, quarter plan, window, month, quarter,
        // quarter / plan, year, year / plan, share of the year gone.
        // New Year's Day: the year, month and quarter all from 2025-12-21 (the order a second
        // before it left out), 12 days of 365 gone.
        {"MSA_CHECK_0006", {"05", "2025-12-21", "2026-01-01"}, 4, 15, "", {"1|东区营业部|365|0.08|91|1|1|1|1.1%|1|0.27%|3.29%"}},
        // The eve of the second quarter: the quarter still from 2025-12-21, the month from
        // 2026-02-21; 90 days gone.
        {"MSA_CHECK_0006", {"05", "2026-03-20", "2026-03-20"}, 4, 15, "", {"1|东区营业部|365|0.02|91|1|1|2|2.2%|2|0.55%|24.66%"}},
        // Its first day: the quarter from 2026-03-21; 91 days gone.
        {"MSA_CHECK_0006", {"05", "2026-03-21", "2026-03-21"}, 4, 15, "", {"1|东区营业部|365|0.03|91|1|2|1|1.1%|3|0.82%|24.93%"}},
        // 1 January 2027: the contest year 2027 from 2026-12-21 (the order of 2026-12-20 not in
        // it), the month from 21 December of the year before.
        {"MSA_CHECK_0006", {"05", "2027-01-01", "2027-01-01"}, 4, 15, "", {"1|东区营业部|365|0.25|91|0|3|3|3.3%|3|0.82%|3.29%"}},
        // A leap year: the contest year 2028 has 366 days, 71 of them gone on 29 February.
        {"MSA_CHECK_0006", {"05", "2028-02-29", "2028-02-29"}, 4, 15, "", {"1|东区营业部|365|0.01|91|1|1|1|1.1%|1|0.27%|19.4%"}},
        // From 21 to 31 December the year stays the one of the calendar year (the screens' own
        // select takes the year of the date): from 2025-12-21, the quarter from 2026-09-21.
        {"MSA_CHECK_0003", {"05", "2026-12-21", "2026-12-31"}, 4, 8, "", {"1|东区营业部|3|4|7"}},
        // MSA_CHECK_0005: rank, unit, staff, plan, week, year, per head, year / plan. The week
        // of a Sunday runs from the Monday before (2026-03-16: the Friday and the Saturday) ...
        {"MSA_CHECK_0005", {"05", "2026-03-22", "2026-03-22"}, 4, 11, "", {"1|东区营业部|1|365|2|3|3|0.82%"}},
        // ... of a Monday from that day ...
        {"MSA_CHECK_0005", {"05", "2026-03-23", "2026-03-23"}, 4, 11, "", {"1|东区营业部|1|365|0|3|3|0.82%"}},
        // ... also across the new year (Sunday 2027-01-03: from Monday 2026-12-28).
        {"MSA_CHECK_0005", {"05", "2027-01-03", "2027-01-03"}, 4, 11, "", {"1|东区营业部|1|365|1|3|3|0.82%"}},
        // Orders credited without a department (city 06) are one unit, its staff counted.
        {"MSA_CHECK_0005", {"06", "2026-12-01", "2026-12-12"}, 4, 11, "", {"1|未分部门|1|0|1|1|1|"}},
        {"MSA_CHECK_0004", {"06", "2026-12-01", "2026-12-12"}, 4, 10, "", {"1|88061|魏六||1|1|1"}},
        // Days that are not in the calendar.
        {"MSA_CHECK_0006", {"05", "2026-02-01", "2026-02-30"}, 4, 15, "统计日期2026-02-30不正确", {}},
        {"MSA_CHECK_0005", {"05", "2025-02-29", "2025-03-01"}, 4, 11, "统计日期2025-02-29不正确", {}},
        {"MSA_CHECK_0003", {"05", "2026-13-01", "2026-12-31"}, 4, 8, "统计日期2026-13-01不正确", {}},
    };
    runCases(cases, [&](const Case& c, std::vector<std::string>& rows) { return call(c.service, c.fields, c.first, c.last, rows); });
}

TEST_P(QueryServices, CashFeesRebuildTheCitysTable) {
    std::vector<std::string> rows;
    ASSERT_EQ(call("MCM_05_0014", {"01", "2026-12-12 00:00:00", "2026-12-12 23:59:59"}, 4, 4, rows), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], server.scalar("select count(*) from wtd_xf_tj_01"));
    EXPECT_EQ(server.scalar("select count(*) from wtd_xf_tj_01 where sn > " + rows[0]), "0");
    // A city without a table yet gets one.
    ASSERT_EQ(call("MCM_05_0014", {"07", "2026-12-12 00:00:00", "2026-12-12 23:59:59"}, 4, 4, rows), "");
    EXPECT_EQ(server.scalar("select count(*) from wtd_xf_tj_07"), "0");
}

// City 05 has no table yet: made and filled with the sums of the counter's fees, exact.
TEST_P(QueryServices, CashFeesSumTheCountersFeesPerItem) {
    std::vector<std::string> rows;
    ASSERT_EQ(call("MCM_05_0014", {"05", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows), "");
    EXPECT_EQ(rows, std::vector<std::string>{"2"});
    EXPECT_EQ(this->rows("select sn, km, cash from wtd_xf_tj_05 order by sn"), "1|初装费|100.3 2|预存话费|0.05");
    // Emptied and refilled: the morning alone, before the 手续费 was paid back.
    ASSERT_EQ(call("MCM_05_0014", {"05", "2026-12-21 09:00:00", "2026-12-21 12:00:00"}, 4, 4, rows), "");
    EXPECT_EQ(rows, std::vector<std::string>{"2"});
    EXPECT_EQ(this->rows("select sn, km, cash from wtd_xf_tj_05 order by sn"), "1|初装费|100.3 2|手续费|50");
}

// A clerk may not change the schema: refused for a city without a table, served for one with.
TEST_P(QueryServices, CashFeesOfAClerk) {
    atmi::Client clerk;
    clerk.setCredential({testsupport::TestServer::kClerk, testsupport::TestServer::kClerkPassword});
    ASSERT_EQ(clerk.open(server.address()), 0) << clerk.lastDetail();
    std::vector<std::string> rows;
    EXPECT_EQ(call("MCM_05_0014", {"05", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows, &clerk),
              "地市05没有现费统计表wtd_xf_tj_05");
    EXPECT_EQ(tablesNamed("wtd_xf_tj_05"), "0");
    EXPECT_EQ(call("MCM_05_0014", {"03", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows, &clerk), "");
    EXPECT_EQ(rows, std::vector<std::string>{"0"});
}

// The new table belongs to the call's transaction on both stores: rolled back with it.
TEST_P(QueryServices, CashFeesTableGoesWithAnAbortedTransaction) {
    std::vector<std::string> rows;
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(call("MCM_05_0014", {"05", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows), "");
    ASSERT_EQ(client.abort(), 0);
    EXPECT_EQ(tablesNamed("wtd_xf_tj_05"), "0");
    ASSERT_EQ(call("MCM_05_0014", {"05", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows), "");
    EXPECT_EQ(tablesNamed("wtd_xf_tj_05"), "1");
}

// Two counters build a city's table at once, first a new one, then again: the second waits for
// the first's transaction, then finds the table made and refills it (it neither makes it again
// nor clashes on sn with the rows the first wrote).
TEST_P(QueryServices, TwoCountersBuildOneCitysTable) {
    atmi::Client other;
    ASSERT_EQ(other.open(server.address()), 0) << other.lastDetail();
    for (const char* round : {"new", "kept"}) {
        SCOPED_TRACE(round);
        std::vector<std::string> rows;
        ASSERT_EQ(client.begin(30), 0);
        ASSERT_EQ(call("MCM_05_0014", {"05", "2026-12-21 00:00:00", "2026-12-21 23:59:59"}, 4, 4, rows), "");
        std::string second = "not run";
        std::vector<std::string> secondRows;
        std::thread counter([&] {
            second = call("MCM_05_0014", {"05", "2026-12-21 09:00:00", "2026-12-21 12:00:00"}, 4, 4, secondRows, &other);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(client.commit(), 0);
        counter.join();
        EXPECT_EQ(second, "");
        EXPECT_EQ(secondRows, std::vector<std::string>{"2"});
        EXPECT_EQ(this->rows("select sn, km, cash from wtd_xf_tj_05 order by sn"), "1|初装费|100.3 2|手续费|50");
    }
}

}  // namespace
