// The staff credit and handset purchase services (server/services/staff.cpp) over the client transport,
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

// Adds the screens fixture to the schema for each store the suite runs on.
class StaffServices : public testsupport::StoreServiceTest {
protected:
    StaffServices() : StoreServiceTest({"tests/screens/screens.sql"}) {}
};

// Runs each test once per store in testsupport::kStores, and names each instance with storeName.
INSTANTIATE_TEST_SUITE_P(Stores, StaffServices, testsupport::kStores, testsupport::storeName);

// The cases run in order on one database, so every check sees the effects of earlier successful
// calls. For example, "an unknown order" expects 2 rows in tbm_phs_associate: one written by the
// first case and one that was already there.
TEST_P(StaffServices, EachCallWritesAllOrNothing) {
    const std::vector<Case> cases = {
        {"a wage number for an order without one", "MBM_01_0139", {{1, "1"}, {2, "012612000012"}, {3, ""}, {4, "88005"}}, "",
         "select associate_one, state from tbm_phs_associate where ework_id = '012612000012'", "88005|1"},
        {"a second one", "MBM_01_0139", {{1, "1"}, {2, "012612000012"}, {3, ""}, {4, "88006"}}, "该定单已存在员工工资号！",
         "select count(*) from tbm_phs_associate where ework_id = '012612000012'", "1"},
        {"an unknown order", "MBM_01_0139", {{1, "1"}, {2, "012612009999"}, {3, ""}, {4, "88006"}},
         "定单012612009999不存在或已撤单！", "select count(*) from tbm_phs_associate", "2"},
        {"no wage number", "MBM_01_0139", {{1, "1"}, {2, "012612000021"}, {3, ""}, {4, " "}}, "职工id不能为空！",
         "select count(*) from tbm_phs_associate", "2"},
        {"a purchase on an order not completed", "MBM_01_0139", {{1, "2"}, {2, "012612000021"}, {3, "1"}, {4, ""}}, "",
         "select user_id, city_id, favour_id, pay_idea_id, init_pay_flag from tbm_user_favour where ework_id = '012612000021'",
         "100021|01|1|1|1"},
        {"twice", "MBM_01_0139", {{1, "2"}, {2, "012612000021"}, {3, "1"}, {4, ""}}, "该定单已有优惠购机！",
         "select count(*) from tbm_user_favour where ework_id = '012612000021'", "1"},
        {"a completed order holding it", "MBM_01_0139", {{1, "2"}, {2, "012612000012"}, {3, "1"}, {4, ""}},
         "该定单已有优惠购机！", "select count(*) from tbm_favour_reso", "1"},
        {"another kind", "MBM_01_0139", {{1, "3"}, {2, "012612000012"}}, "操作类型只能为1(职工id)或2(优惠购机)！", "", ""},

        {"a new handset model", "MBM_01_0140", {{1, "T100"}, {2, "66010003"}, {3, "01"}, {4, "01"}}, "",
         "select term_id, color_id, come_from from tbm_terminal_reso where num = '66010003'", "T100|01|01"},
        {"an unknown model", "MBM_01_0140", {{1, "T999"}, {2, "66010003"}, {3, "01"}, {4, "01"}}, "终端型号T999不存在！",
         "select term_id from tbm_terminal_reso where num = '66010003'", "T100"},
        {"a number without a handset", "MBM_01_0140", {{1, "T100"}, {2, "66010012"}}, "号码66010012没有在用的终端！", "", ""},
        {"an unknown colour", "MBM_01_0140", {{1, "T200"}, {2, "66010003"}, {3, "09"}, {4, "01"}}, "颜色09不存在！",
         "select term_id from tbm_terminal_reso where num = '66010003'", "T100"},

        {"change the wage number", "MBM_01_0141", {{1, "88001"}, {2, "88009"}, {3, "012612000003"}, {4, "010002"}}, "",
         "select associate_one, associate_two, staff_id from tbm_phs_associate where ework_id = '012612000003'",
         "88009|88001|010002"},
        {"from a number it does not have", "MBM_01_0141", {{1, "88001"}, {2, "88010"}, {3, "012612000003"}, {4, "010002"}},
         "定单012612000003的原职工id是88009，不是88001！",
         "select associate_one from tbm_phs_associate where ework_id = '012612000003'", "88009"},
        {"to the same", "MBM_01_0141", {{1, "88009"}, {2, "88009"}, {3, "012612000003"}, {4, "010002"}},
         "新职工id与原职工id相同！", "", ""},
        {"an order without one", "MBM_01_0141", {{1, "1"}, {2, "2"}, {3, "012612000020"}, {4, "010002"}},
         "定单012612000020没有员工工资号！", "", ""},
        {"by a staff member who left", "MBM_01_0141", {{1, "88009"}, {2, "88010"}, {3, "012612000003"}, {4, "010009"}},
         "操作员工010009不存在或已失效！", "select associate_one from tbm_phs_associate where ework_id = '012612000003'",
         "88009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 64 KiB reply buffer, so a long RETMSG or several reply fields fit.
        fml::Buffer reply(1 << 16);
        // The numbered fields are sent as the request's FIELD values to the named service.
        const int rc = call(c.service, c.fields, reply);
        // A non-empty refused text means the call must fail with exactly that RETMSG; an empty one
        // means it must succeed.
        if (*c.refused) {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        } else {
            EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        }
        // An empty check query skips the row check. Otherwise the check also shows that a refusal
        // wrote nothing; for example, after "an unknown model" the number still has the T100
        // stored by the case before it.
        if (*c.check) {
            // The query result comes back as text, with columns joined by '|', as in "88005|1" for
            // associate_one and state.
            EXPECT_EQ(rows(c.check), c.rows);
        }
    }
}

}  // namespace
