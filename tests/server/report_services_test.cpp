// The report services (server/services/reports.cpp) over the client transport, against the
// schema, the demo city and the city 04 rows of tests/reports/reports.sql: a table per service
// of {fields -> RETMSG / reply rows / rows written}, on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

// Loads the demo city first and then the city 04 report rows from tests/reports/reports.sql.
class ReportServices : public testsupport::StoreServiceTest {
protected:
    ReportServices() : StoreServiceTest({"db/demo.sql", "tests/reports/reports.sql"}) {}

    // Calls the service; the RETMSG of a refusal, or "" with the reply rows as lines of
    // "|"-joined FIELDfirst..FIELDlast.
    std::string call(const std::string& service, const Fields& fields, int first, int last, std::vector<std::string>& rows,
                     bool inTransaction = false) {
        fml::Buffer reply(1 << 16);
        // Report calls run outside a transaction by default; only xzmk795, which writes, passes
        // true.
        const int rc = testsupport::callService(client, service, fields, reply, inTransaction);
        // A refusal leaves rows empty, and success with no data returns "" with no rows, as for
        // the unknown site 04000099.
        rows = rc == 0 ? testsupport::replyRows(reply, first, last) : std::vector<std::string>{};
        return rc == 0 ? std::string() : replyText(reply, fml::RETMSG);
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, ReportServices, testsupport::kStores, testsupport::storeName);

// Site and staff go in fields 1 and 4 over the whole day of 2026-12-12; each field5 entry becomes
// another FIELD5 occurrence, read in order as mode, product class, user kind and product.
Fields window(const std::string& site, const std::string& staff, std::vector<std::string> field5) {
    Fields f = {{1, site}, {2, "2026-12-12 00:00:00"}, {3, "2026-12-12 23:59:59"}, {4, staff}};
    for (auto& v : field5) f.push_back({5, v});
    return f;
}

// refused is the expected RETMSG, or "" on success; each entry in rows is one expected reply line.
struct Case {
    const char* service;
    Fields fields;
    const char* refused;
    std::vector<std::string> rows;
};

// MPM_08_0025: label, 工料费 初装费 手续费 改制费 程控功能费 预存话费 其他费用 退费, 支票 银行托收 现金
// 点对点 贸易, total.
TEST_P(ReportServices, HallFeeReport) {
    // FIELD6..FIELD20 are the 15 columns named above. Mode 01 lists every staff plus a total (40 +
    // 200 = 240), mode 02 needs a staff and returns that staff without a total, and an unknown
    // site returns no rows rather than a refusal.
    const Case cases[] = {
        {"MPM_08_0025", window("04000011", "", {"01"}), "",
         {"04'001|0|0|40|0|0|0|0|0|20|0|20|0|0|40", "040002|0|200|0|0|15|0|0|-15|0|0|200|0|0|200",
          "合计|0|200|40|0|15|0|0|-15|20|0|220|0|0|240"}},
        {"MPM_08_0025", window("04000011", "040002", {"02"}), "", {"040002|0|200|0|0|15|0|0|-15|0|0|200|0|0|200"}},
        {"MPM_08_0025", window("04000011", "", {"03"}), "统计方式[03]不正确！", {}},
        {"MPM_08_0025", window("", "", {"01"}), "营业点不能为空！", {}},
        {"MPM_08_0025", window("04000011", "", {"02"}), "员工不能为空！", {}},
        {"MPM_08_0025", {{1, "04000011"}, {2, "2026-12-12"}, {3, "2026-12-12 23:59:59"}, {5, "01"}},
         "开始时间[2026-12-12]不正确！", {}},
        {"MPM_08_0025", {{1, "04000011"}, {2, "2026-12-13 00:00:00"}, {3, "2026-12-12 23:59:59"}, {5, "01"}},
         "开始时间不能晚于结束时间！", {}},
        {"MPM_08_0025", window("04000099", "", {"01"}), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        std::vector<std::string> rows;
        EXPECT_EQ(call(c.service, c.fields, 6, 20, rows), c.refused);
        EXPECT_EQ(rows, c.rows);
    }
}

// The MPM_2x_0013 family: label, 工料费 手续费 调测费 预付费 程控功能费 改制费 预存话费 押金 设备接入费
// 话机费 包年上网费 宽带使用费 预付充值费 代理商手续费 其他费用 退费, 支票 银行 现金 点对点 贸易, total.
TEST_P(ReportServices, DailyFeeReports) {
    // FIELD6..FIELD28 are the 23 columns named above. A "99" class or kind gives the same rows as
    // no filter, and a product too wide for its column matches nothing instead of being refused.
    const Case cases[] = {
        {"MPM_23_0013", window("04000001", "", {"03", "99", "99"}), "",
         {"西区营业厅|0|40|0|0|15|0|0|0|0|0|0|0|0|0|200|-15|20|0|220|0|0|240",
          "合计|0|40|0|0|15|0|0|0|0|0|0|0|0|0|200|-15|20|0|220|0|0|240"}},
        {"MPM_09_0013", window("04000011", "040002", {"02", "99", "99"}), "",
         {"040002|0|0|0|0|15|0|0|0|0|0|0|0|0|0|200|-15|0|0|200|0|0|200"}},
        {"MPM_20_0013", window("04000011", "", {"01", "99", "99"}), "",
         {"040002|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|-15|0|-15",
          "合计|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|-15|0|-15"}},
        {"MPM_24_0013", window("04000011", "", {"01", "99", "99", "3"}), "",
         {"04'001|0|20|0|0|0|0|0|0|0|0|0|0|0|0|0|0|20|0|0|0|0|20",
          "040002|0|0|0|0|15|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|0|0|0",
          "合计|0|20|0|0|15|0|0|0|0|0|0|0|0|0|0|-15|20|0|0|0|0|20"}},
        {"MPM_23_0013", window("04000011", "", {"01", "3", "99"}), "",
         {"04'001|0|20|0|0|0|0|0|0|0|0|0|0|0|0|0|0|20|0|0|0|0|20",
          "040002|0|0|0|0|15|0|0|0|0|0|0|0|0|0|0|-15|0|0|0|0|0|0",
          "合计|0|20|0|0|15|0|0|0|0|0|0|0|0|0|0|-15|20|0|0|0|0|20"}},
        {"MPM_25_0013", window("04000011", "", {"01", "99", "99", "1"}), "", {}},
        {"MPM_21_0013", window("04000011", "", {"01", "99", "99"}), "", {}},
        {"MPM_23_0013", window("04000011", "", {"01", "99", "1"}), "", {}},  // no user of kind 甲
        {"MPM_24_0013", window("04000011", "", {"01", "99", "99"}), "产品不能为空！", {}},
        {"MPM_23_0013", window("04000011", "", {"05", "99", "99"}), "统计方式[05]不正确！", {}},
        {"MPM_23_0013", window("", "", {"03", "99", "99"}), "分公司不能为空！", {}},
        {"MPM_23_0013", window("04000011", "", {"01", "7", "99"}), "产品大类[7]不正确！", {}},
        {"MPM_23_0013", window("04000011", "", {"01", "99", "2"}), "用户性质[2]不正确！", {}},
        {"MPM_26_0013", window("04000011", "", {"01", "99", "99", "x"}), "产品[x]不正确！", {}},
        {"MPM_24_0013", window("04000011", "", {"01", "99", "99", "999999999999"}), "", {}},  // wider than the column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.refused);
        std::vector<std::string> rows;
        EXPECT_EQ(call(c.service, c.fields, 6, 28, rows), c.refused);
        EXPECT_EQ(rows, c.rows);
    }
    // 代收费: fees taken at a hall for orders accepted at another one.
    server.query("update tbm_oper_his set site_id='01000011' where ework_id='042612000003'");
    std::vector<std::string> rows;
    EXPECT_EQ(call("MPM_21_0013", window("04000011", "", {"01", "99", "99"}), 6, 28, rows), "");
    EXPECT_EQ(rows, (std::vector<std::string>{"04'001|0|20|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|20|0|0|20",
                                              "040002|0|0|0|0|0|0|0|0|0|0|0|0|0|0|200|0|0|0|200|0|0|200",
                                              "合计|0|20|0|0|0|0|0|0|0|0|0|0|0|0|200|0|0|0|220|0|0|220"}));
}

// A user has a tcm_user row per order: filtered by user kind, each fee still counts once.
TEST_P(ReportServices, UserKindCountsEachFeeOnce) {
    // User 400003 gets two tcm_user rows for different orders, in states '1' and '0'; kind "0"
    // must still report order 3's fees once, the same lines as the MPM_21_0013 case above.
    server.query("update tbm_oper_his set user_id = 400003 where ework_id = '042612000003'");
    server.query("insert into tcm_user (user_id, ework_id, user_name, num, product_id, user_type, city_id, state) values "
                 "(400003, '042612000003', '乙一', '82040003', 1, '0', '04', '1'), "
                 "(400003, '042611000009', '乙一', '82040003', 1, '0', '04', '0')");
    const std::vector<std::string> order3 = {"04'001|0|20|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|20|0|0|20",
                                             "040002|0|0|0|0|0|0|0|0|0|0|0|0|0|0|200|0|0|0|200|0|0|200",
                                             "合计|0|20|0|0|0|0|0|0|0|0|0|0|0|0|200|0|0|0|220|0|0|220"};
    std::vector<std::string> reply;
    EXPECT_EQ(call("MPM_23_0013", window("04000011", "", {"01", "99", "0"}), 6, 28, reply), "");
    EXPECT_EQ(reply, order3);
    EXPECT_EQ(call("MPM_23_0013", window("04000011", "", {"01", "99", "1"}), 6, 28, reply), "");
    EXPECT_EQ(reply, std::vector<std::string>{});
}

// The halls of a branch come in the order of their codes, whoever collected first.
TEST_P(ReportServices, BranchRowsInSiteOrder) {
    // A second hall 04000012 under 04000001, which collects 10.50 on item 1001; it sorts after
    // 04000011, and the total rises from 240 to 250.5.
    server.query("insert into tsm_site_organ (site_id, site_name, bureau_id, site_type_id, up_site_id, up_psite_id, "
                 "busi_pu_id, object_id, city_id, site_attr, state) values ('04000012', '西区二厅', '0401', '2', "
                 "'04000001', '04000001', '001', '04000001', '04', '000000000000000000000000000000', '1')");
    server.query("insert into tbm_pay_info (pay_info_id, ework_id, city_id, pay_record, pay_sub_id, must_cash, favour_cash, "
                 "pay_sub_cash, initial_type_id, print_flag, state, payee_id, pay_site_id, pay_date) values "
                 "(4006, '042612000002', '04', 1, 1001, 10.50, 0, 10.50, '01', '1', '1', '030001', '04000012', "
                 "'2026-12-12 10:10:00')");
    std::vector<std::string> reply;
    EXPECT_EQ(call("MPM_23_0013", window("04000001", "", {"03", "99", "99"}), 6, 28, reply), "");
    EXPECT_EQ(reply, (std::vector<std::string>{"西区营业厅|0|40|0|0|15|0|0|0|0|0|0|0|0|0|200|-15|20|0|220|0|0|240",
                                               "西区二厅|10.5|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|10.5|0|0|10.5",
                                               "合计|10.5|40|0|0|15|0|0|0|0|0|0|0|0|0|200|-15|20|0|230.5|0|0|250.5"}));
}

// Fields 3 to 14 of one send record; several records are sent as repeated fields, and refusals
// name the record as "第N条".
Fields figure(const std::string& mode, const std::string& period, const std::string& item, const std::string& due,
              const std::string& received) {
    return {{3, "01000001"}, {4, "市区分公司"}, {5, "中心营业厅"}, {6, mode},  {7, "1"},       {8, period},
            {9, "普通电话"}, {10, item},       {11, "科目"},       {12, due},  {13, received}, {14, "01000011"}};
}

TEST_P(ReportServices, BillingInterface) {
    // The period must take the form start--end with slashes; the dashed "2026-12-12" is refused.
    const std::string p = "2026/12/12--2026/12/12";
    auto with = [](Fields head, std::vector<Fields> figures) {
        for (auto& f : figures) head.insert(head.end(), f.begin(), f.end());
        return head;
    };
    // Head with interface flag "Z"; "A" is refused, and a head with no records is refused as
    // having nothing to send.
    const Fields zHead = {{1, "Z"}, {2, ""}};
    // 2147483648 is one more than the largest 32-bit int, so the item is refused; the accepted
    // send returns the record count "2" in FIELD(1), and received amounts may be negative.
    const Case cases[] = {
        {"xzmk795", with(zHead, {figure("1", p, "1002", "200", "200"), figure("1", p, "1003", "20.5", "-20.5")}), "", {"2"}},
        {"xzmk795", with({{1, "A"}, {2, ""}}, {figure("1", p, "1002", "200", "200")}), "接口标志[A]不正确！", {}},
        {"xzmk795", zHead, "没有要送计费接口的数据！", {}},
        {"xzmk795", with(zHead, {figure("4", p, "1002", "200", "200")}), "第1条：统计方式[4]不正确！", {}},
        {"xzmk795", with(zHead, {figure("1", "2026-12-12", "1002", "200", "200")}), "第1条：统计期间[2026-12-12]不正确！", {}},
        {"xzmk795", with(zHead, {figure("1", p, "1002", "2x", "200")}), "第1条：应收金额[2x]不正确！", {}},
        {"xzmk795", with(zHead, {figure("1", p, "2147483648", "1", "1")}), "第1条：收费科目[2147483648]不正确！", {}},
        {"xzmk795", with(zHead, {figure("1", p, "1002", "200", "200"), figure("2", p, "1003", "1", "1")}),
         "第2条：一次只能送一个统计期间和统计方式的数据！", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        std::vector<std::string> rows;
        EXPECT_EQ(call(c.service, c.fields, 1, 1, rows, true), c.refused);
        EXPECT_EQ(rows, c.rows);
    }
    // Only the accepted send wrote; a second send of the period replaces it.
    EXPECT_EQ(rows("select acct_item_type_id, must_cash, pay_sub_cash, product_id from jf_revenue_transfer order by transfer_id"),
              "1002|200|200|1 1003|20.5|-20.5|1");
    EXPECT_EQ(rows("select count(*) from jf_revenue_transfer where transfer_date like '____-__-__ __:__:__'"), "2");
    std::vector<std::string> reply;
    // A new send for the same period and mode replaces both earlier rows, leaving only item 1004.
    EXPECT_EQ(call("xzmk795", with(zHead, {figure("1", p, "1004", "30", "30")}), 1, 1, reply, true), "");
    EXPECT_EQ(rows("select acct_item_type_id from jf_revenue_transfer"), "1004");
}

}  // namespace
