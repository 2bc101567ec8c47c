// The counting services of the business-volume statistics (server/services/statistics.cpp)
// over the client transport, against the schema, the demo city and the 2025 orders of
// tests/fixtures/statistics_services.sql: a table of {fields -> RETMSG / reply rows}, on the
// report day 2026-12-12 and on 2025-12-20, on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::replyText;

namespace {

class StatisticsServices : public testsupport::StoreServiceTest {
protected:
    StatisticsServices() : StoreServiceTest({"db/demo.sql", "tests/fixtures/statistics_services.sql"}) {}

    // The RETMSG of a refusal, or "" with the reply rows as "|"-joined FIELD7..FIELD<last>.
    std::string call(const std::string& service, const std::vector<std::string>& fields, int last, std::vector<std::string>& rows) {
        fml::Buffer reply(1 << 16);
        const int rc = testsupport::callService(client, service, testsupport::numbered(fields), reply);
        rows = rc == 0 ? testsupport::replyRows(reply, 7, last) : std::vector<std::string>{};
        return rc == 0 ? std::string() : replyText(reply, fml::RETMSG);
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, StatisticsServices, testsupport::kStores, testsupport::storeName);

std::vector<std::string> day(const std::string& mode, const std::string& scope, const std::string& site, const std::string& staff,
                             const std::string& date = "2026-12-12") {
    return {mode, scope, site, staff, date + " 00:00:00", date + " 23:59:59"};
}

struct Case {
    const char* service;
    std::vector<std::string> fields;
    int last;
    const char* refused;
    std::vector<std::string> rows;
};

TEST_P(StatisticsServices, Table) {
    const Case cases[] = {
        // caller display: 装, 新装, 拆, 合计 per site of the branch
        {"MPM_09_0002", day("01", "01000001", "", ""), 12, "",
         {"01000011|中心营业厅|1|1|1|2", "01000013|10060客户服务中心|1|1|0|1"}},
        // one site; by staff of a site (code and name)
        {"MPM_09_0002", day("01", "01000001", "01000013", ""), 12, "", {"01000013|10060客户服务中心|1|1|0|1"}},
        {"MPM_09_0002", day("02", "", "01000011", ""), 12, "", {"010001|010001 王晓梅|0|0|1|1", "010002|010002 李建国|1|1|0|1"}},
        {"MPM_09_0002", day("02", "", "01000011", "010002"), 12, "", {"010002|010002 李建国|1|1|0|1"}},
        // broadband growth: ADSL 装 拆 小计, 宽带IP 装 拆 小计, 合计
        {"MPM_09_0010", day("01", "01000001", "", ""), 15, "",
         {"01000011|中心营业厅|1|1|2|1|0|1|3", "01000013|10060客户服务中心|2|0|2|0|0|0|2"}},
        // completed new lines with caller display
        {"MPM_09_0014", day("01", "01000001", "", ""), 10, "", {"01000013|10060客户服务中心|1|1"}},
        // removals per product type and reason
        {"MPM_10_0001", day("01", "01000001", "", ""), 10, "",
         {"1|固定电话|用户搬迁|1", "2|宽带|改用其他业务|1", "3|小灵通|欠费拆机|1"}},
        // prepayments per branch, exact amounts: 固定电话, 移动无线, 宽带, 其他类, 合计
        {"MSM_20_dyyjk_02", day("03", "01", "", ""), 13, "", {"01000001|市区分公司|100|100|0|0|200"}},
        // the month and the year to date: 灵通在线 and 灵通短信 of the day, nothing earlier this year
        {"MSA_CHECK_0002", day("03", "01", "", ""), 16, "", {"01000001|市区分公司|1|1|1|1|0|0|0|0"}},
        // the year to date starts on 1 January of the end's year: 灵通在线 of March counts
        // there only; a cancelled order counts nowhere
        {"MSA_CHECK_0002", day("03", "01", "", "", "2025-12-20"), 16, "", {"01000001|市区分公司|1|2|1|1|0|0|0|0"}},
        // a window across the new year: the window holds both years, the year to date 2026 only
        {"MSA_CHECK_0002", {"03", "01", "", "", "2025-12-01 00:00:00", "2026-12-12 23:59:59"}, 16, "",
         {"01000001|市区分公司|2|1|2|1|0|0|0|0"}},
        // the reasons of a type by name in pinyin order; no reason, a reason not in the table
        {"MPM_10_0001", day("01", "01000001", "", "", "2025-12-20"), 10, "",
         {"1|固定电话|欠费拆机|1", "1|固定电话|停机销号|1", "1|固定电话|未填原因|1", "1|固定电话|用户搬迁|1", "3|小灵通|99|1"}},
        {"MPM_10_0001", day("02", "", "01000011", "010001", "2025-12-20"), 10, "",
         {"1|固定电话|欠费拆机|1", "1|固定电话|停机销号|1", "1|固定电话|未填原因|1", "1|固定电话|用户搬迁|1", "3|小灵通|99|1"}},
        {"MPM_10_0001", day("01", "01000001", "01000012", "", "2025-12-20"), 10, "", {}},
        // exact sums to the fen of the paid prepayment rows only
        {"MSM_20_dyyjk_02", day("03", "01", "", "", "2025-12-20"), 13, "", {"01000001|市区分公司|20.05|35.65|0|0|55.7"}},
        {"MSM_20_dyyjk_02", day("01", "01000001", "", "", "2025-12-20"), 13, "", {"01000011|中心营业厅|20.05|35.65|0|0|55.7"}},
        {"MSM_20_dyyjk_02", day("02", "", "01000011", "010001", "2025-12-20"), 13, "",
         {"010001|010001 王晓梅|20.05|35.65|0|0|55.7"}},
        // PHS growth: one new prepaid line and one removal, no net growth; the cancelled one left out
        {"MPM_09_0004", day("01", "01000001", "", "", "2025-12-20"), 18, "", {"01000011|中心营业厅|0|0|0|1|1|0|0|0|0|0"}},
        // every other report once, its figures and subtotals on the report day
        {"MPM_09_0001", day("01", "01000001", "", ""), 11, "",
         {"01000011|中心营业厅|6|1|0", "01000012|人民路营业厅|1|0|0", "01000013|10060客户服务中心|1|1|1"}},
        {"MPM_09_0006", day("01", "01000001", "", ""), 18, "", {"01000012|人民路营业厅|1|0|1|0|0|0|0|0|0|1"}},
        {"MPM_09_0009", day("01", "01000001", "", ""), 30, "",
         {"01000011|中心营业厅|6|0|1|1|0|0|0|0|0|0|0|0|0|0|4|0|3|0|1|2|1|7",
          "01000012|人民路营业厅|1|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|1|0",
          "01000013|10060客户服务中心|1|0|2|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0",
          "01000014|华星代理营业厅|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0"}},
        {"MPM_09_0012", day("01", "01000001", "", ""), 38, "",
         {"01000011|中心营业厅|6|3|1|1|0|0|0|1|0|0|0|0|0|0|0|0|12|1|1|0|1|0|3|1|1|2|7|2|9|26",
          "01000012|人民路营业厅|1|1|0|0|0|1|0|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|0|0|0|0|1|0|1|4",
          "01000013|10060客户服务中心|1|0|0|2|0|0|0|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|0|1|0|1|0|0|0|4",
          "01000014|华星代理营业厅|0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|0|1"}},
        {"MPM_09_0015", day("01", "01000001", "", ""), 16, "",
         {"01000011|中心营业厅|0|0|0|0|0|0|1|1", "01000013|10060客户服务中心|0|0|0|0|0|1|0|1"}},
        {"MPM_09_0017", day("01", "01000001", "", ""), 36, "",
         {"01000011|中心营业厅|6|2|3|1|1|0|0|0|0|0|0|0|0|0|13|0|0|0|0|0|0|0|0|6|6|1|7|26",
          "01000012|人民路营业厅|1|0|1|0|0|0|0|0|0|0|1|0|0|0|3|0|0|0|1|0|0|0|0|0|1|0|1|5",
          "01000013|10060客户服务中心|1|0|0|0|2|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|0|0|0|0|0|1|0|3",
          "01000014|华星代理营业厅|0|0|1|0|0|0|0|0|0|0|0|0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|0|1"}},
        {"MSA_CHECK_0001", day("03", "01", "", ""), 30, "",
         {"01000001|市区分公司|4|8|0|0|0|0|1|1|0|0|5|9|1|1|0|0|0|0|0|0|1|1"}},
        {"MPM_09_0007", day("02", "", "01000011", ""), 32, "",
         {"010001|010001 王晓梅|5|3|1|1|0|0|10|2|0|0|0|0|2|0|0|0|1|0|1|0|1|1|8|21",
          "010002|010002 李建国|1|0|0|0|0|0|1|0|0|0|0|0|0|1|1|0|0|0|2|1|0|1|1|4"}},
        // nothing in the window: no rows, no refusal
        {"MPM_09_0002", {"01", "01000001", "", "", "2020-01-01 00:00:00", "2020-01-01 23:59:59"}, 12, "", {}},
        // refusals
        {"MPM_09_0002", day("05", "01000001", "", ""), 12, "统计方式[05]不正确！", {}},
        {"MPM_09_0002", day("01", "", "", ""), 12, "处理局不能为空！", {}},
        {"MPM_09_0002", day("02", "01000001", "", ""), 12, "营业点不能为空！", {}},
        {"MPM_09_0004", {"01", "01000001", "", "", "2026-12-12", "2026-12-12 23:59:59"}, 12, "开始时间[2026-12-12]不正确！", {}},
        {"MPM_09_0004", {"01", "01000001", "", "", "2026-12-13 00:00:00", "2026-12-12 23:59:59"}, 12, "开始时间不能晚于结束时间！", {}},
        // a quote in a code is a value, not SQL
        {"MPM_09_0007", day("01", "01000001' or '1'='1", "", ""), 12, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.fields[0] + " " + c.fields[1] + " " + c.fields[2] + " " + c.fields[3]);
        std::vector<std::string> rows;
        EXPECT_EQ(call(c.service, c.fields, c.last, rows), c.refused);
        EXPECT_EQ(rows, c.rows);
    }
}

// Every report's total columns are the sums they name: the 各受理点 总计 is the number of valid
// orders the site accepted in the window, the same orders the acceptance daily report lists.
TEST_P(StatisticsServices, EachSiteTotalIsTheAcceptedOrders) {
    std::vector<std::string> report;
    ASSERT_EQ(call("MPM_09_0007", day("01", "01000001", "", ""), 32, report), "");
    ASSERT_FALSE(report.empty());
    for (const std::string& row : report) {
        const std::string site = row.substr(0, row.find('|'));
        const std::string total = row.substr(row.rfind('|') + 1);
        EXPECT_EQ(total, rows("select count(*) from tbm_oper_his where state='1' and install_flag in ('1','8','0') "
                                       "and accept_date >= '2026-12-12 00:00:00' and accept_date <= '2026-12-12 23:59:59' "
                                       "and site_id='" + site + "'"))
            << row;
    }
}

}  // namespace
