// The cash-fee mapping service (server/services/feemapping.cpp) over the client transport,
// against the schema and tests/screens/screens.sql. Each service has a table of
// {fields -> RETMSG / reply fields / rows written}, on SQLite and on PostgreSQL.
#include "service_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

using Case = testsupport::ServiceCase;

// Fixture for the cash-fee mapping cases: a store test parameterised over the stores, with
// tests/screens/screens.sql loaded so the cases start from the seeded mapping rows. Its call and
// rows helpers run a service and read the table.
class FeeMappingServices : public testsupport::StoreServiceTest {
protected:
    // The first case expects exactly rows 1, 3, 4 and 5 before adding row 6, so the seed must
    // leave those four rows and no others in jk_ykhl_97_kmgl.
    FeeMappingServices() : StoreServiceTest({"tests/screens/screens.sql"}) {}
};

// Each TEST_P runs once per store in kStores, and storeName gives each run its suffix, so a
// failure names the store it happened on.
INSTANTIATE_TEST_SUITE_P(Stores, FeeMappingServices, testsupport::kStores, testsupport::storeName);

// Builds the request in field order 1 to 10: city, operation, row number (sn), product, action
// type, user type, cwxm, jqxm, discount flag and once flag. For example, ("0", "6", "1", "1", "1",
// "02", "1003", "0", "1") asks to add row 6 and reads back as 6|1|1|1|02|1003|0|1|01.
Fields mapping(const char* op, const char* sn, const char* product, const char* action, const char* userType,
               const char* line, const char* item, const char* agio, const char* once, const char* city = "01") {
    return {{1, city}, {2, op},   {3, sn},  {4, product}, {5, action},
            {6, userType}, {7, line}, {8, item}, {9, agio},    {10, once}};
}

// Every expected string below writes each row's columns joined by '|' and the rows, ordered by sn,
// separated by spaces.
const char* const kRows = "select sn, product_id, action_type_id, user_type, cwxm, jqxm, agio_flag, flag, city_id "
                          "from jk_ykhl_97_kmgl order by sn";

// All cases share one database and run in order, so each depends on what earlier cases left
// behind. "delete row 6" can expect before only because "add row 6" inserted that row and the
// change cases then altered it.
TEST_P(FeeMappingServices, AddChangeAndDeleteARow) {
    // The four seeded rows. Adding and then deleting row 6 must leave the table exactly as it
    // started.
    const std::string before = "1|1|1|1|01|1002|0|1|01 3|3|1|0|05|1163|1|1|01 4|0|1|1|09|1161|0|0|01 5|1|1|1|01|1002|0|1|03";
    const std::vector<Case> cases = {
        {"add row 6", "MCM_05_0015", mapping("0", "6", "1", "1", "1", "02", "1003", "0", "1"), "", kRows,
         "1|1|1|1|01|1002|0|1|01 3|3|1|0|05|1163|1|1|01 4|0|1|1|09|1161|0|0|01 5|1|1|1|01|1002|0|1|03 6|1|1|1|02|1003|0|1|01"},
        {"a number in use", "MCM_05_0015", mapping("0", "5", "1", "1", "1", "02", "1003", "0", "1"), "序号5已经存在！",
         "select count(*) from jk_ykhl_97_kmgl", "5"},
        {"the same mapping again", "MCM_05_0015", mapping("0", "7", "1", "1", "1", "03", "1002", "0", "1"),
         "该对应关系已经存在（序号1）！", "select count(*) from jk_ykhl_97_kmgl", "5"},
        {"an unknown fee item", "MCM_05_0015", mapping("0", "7", "1", "1", "1", "03", "9999", "0", "1"),
         "97收费科目9999不存在！", "", ""},
        {"an unknown product", "MCM_05_0015", mapping("0", "7", "8", "1", "1", "03", "1002", "0", "1"), "产品8不存在！", "", ""},
        {"a flag other than 0 and 1", "MCM_05_0015", mapping("0", "7", "0", "1", "1", "03", "1002", "2", "1"),
         "是否折扣只能为0或1！", "", ""},
        {"change row 6 to every product", "MCM_05_0015", mapping("1", "6", "0", "1", "1", "08", "1003", "1", "0"), "",
         "select product_id, cwxm, agio_flag, flag from jk_ykhl_97_kmgl where sn = 6", "0|08|1|0"},
        {"change a row of another city", "MCM_05_0015", mapping("1", "5", "1", "1", "1", "08", "1003", "1", "0"),
         "序号5的配置不存在！", "select cwxm from jk_ykhl_97_kmgl where sn = 5", "01"},
        {"change into another row's mapping", "MCM_05_0015", mapping("1", "6", "1", "1", "1", "01", "1002", "0", "1"),
         "该对应关系已经存在（序号1）！", "select product_id, cwxm from jk_ykhl_97_kmgl where sn = 6", "0|08"},
        {"delete row 6", "MCM_05_0015", {{1, "01"}, {2, "2"}, {3, "6"}}, "", kRows, before.c_str()},
        {"delete it again", "MCM_05_0015", {{1, "01"}, {2, "2"}, {3, "6"}}, "序号6的配置不存在！", kRows, before.c_str()},
        {"another operation", "MCM_05_0015", {{1, "01"}, {2, "3"}, {3, "1"}}, "操作类型只能为0(新增)、1(修改)或2(删除)！", "", ""},
        {"no row number", "MCM_05_0015", {{1, "01"}, {2, "2"}, {3, ""}}, "序号不正确！", kRows, before.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fml::Buffer reply(1 << 16);
        const int rc = call(c.service, c.fields, reply);
        // A non-empty refusal text means the call must fail with exactly that RETMSG. An empty one
        // means the call must succeed, and the RETMSG is printed if it does not.
        if (*c.refused) {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        } else {
            EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        }
        // The check runs after refusals as well, showing that a refused call left the rows
        // unchanged. For example, row 5 keeps cwxm 01 after its change from city 01 is refused,
        // because row 5 belongs to city 03.
        if (*c.check) {
            EXPECT_EQ(rows(c.check), c.rows);
        }
    }
}

}  // namespace
