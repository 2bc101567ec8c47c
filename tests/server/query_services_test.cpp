// The services of the list queries (server/services/queries.cpp) over the client transport,
// against the schema and the demo city: a table of {fields -> RETMSG / reply rows}.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::replyText;

namespace {

class QueryServices : public testsupport::ServiceTest {
protected:
    QueryServices() : ServiceTest(testsupport::withFixtures({"db/demo.sql"})) {}

    // The RETMSG of a refusal, or "" with the reply rows as "|"-joined FIELD<first>..FIELD<last>.
    std::string call(const std::string& service, const std::vector<std::string>& fields, int first, int last,
                     std::vector<std::string>& rows) {
        fml::Buffer reply(1 << 16);
        const int rc = testsupport::callService(client, service, testsupport::numbered(fields), reply);
        rows = rc == 0 ? testsupport::replyRows(reply, first, last) : std::vector<std::string>{};
        return rc == 0 ? std::string() : replyText(reply, fml::RETMSG);
    }
};

struct Case {
    const char* service;
    std::vector<std::string> fields;
    int first, last;
    const char* refused;
    std::vector<std::string> rows;
};

TEST_F(QueryServices, Table) {
    const std::vector<std::string> month = {"01", "2026-11-21", "2026-12-12"};
    const Case cases[] = {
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
        {"MIN_09_0003", {"82010001", "01"}, 3, 8, "号码82010001不是预付费小灵通用户", {}},
        {"MIN_09_0003", {"69999999", "01"}, 3, 8, "没有号码69999999的在用用户", {}},
        {"MIN_09_0003", {"", "01"}, 3, 8, "请输入小灵通号码", {}},
        {"MIN_09_0005", {"100060"}, 2, 3, "", {"100|20"}},
        {"MIN_09_0005", {"1 or 1=1"}, 2, 3, "用户标识不正确", {}},
        {"MRQ_Q_0001", {"100060"}, 2, 2, "", {"15.5"}},
        {"MSM_03_0034", {"100060"}, 2, 5, "", {"2026-11-20 10:05:00|012611000060|预存话费|100"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        const std::string refused = call(c.service, c.fields, c.first, c.last, rows);
        EXPECT_EQ(refused, c.refused) << c.service << " " << c.fields[0];
        EXPECT_EQ(rows, c.rows) << c.service << " " << c.fields[0] << " " << c.fields[1];
    }
}

TEST_F(QueryServices, CashFeesRebuildTheCitysTable) {
    std::vector<std::string> rows;
    ASSERT_EQ(call("MCM_05_0014", {"01", "2026-12-12 00:00:00", "2026-12-12 23:59:59"}, 4, 4, rows), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], server.scalar("select count(*) from wtd_xf_tj_01"));
    EXPECT_EQ(server.scalar("select count(*) from wtd_xf_tj_01 where sn > " + rows[0]), "0");
    // A city without a table yet gets one.
    ASSERT_EQ(call("MCM_05_0014", {"07", "2026-12-12 00:00:00", "2026-12-12 23:59:59"}, 4, 4, rows), "");
    EXPECT_EQ(server.scalar("select count(*) from wtd_xf_tj_07"), "0");
}

}  // namespace
