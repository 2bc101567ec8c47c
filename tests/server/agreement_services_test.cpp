// The agreement services (server/services/agreements.cpp) over the client transport,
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

// Fixture for the agreement services: it loads tests/screens/screens.sql as its extra fixture, and
// each TEST_P runs once per store listed in testsupport::kStores, each time on its own server and
// database.
class AgreementServices : public testsupport::StoreServiceTest {
protected:
    // The fixture list holds only the screens data, so every case works on the customers,
    // agreements and one-net members defined there.
    AgreementServices() : StoreServiceTest({"tests/screens/screens.sql"}) {}
};

// Runs each TEST_P below once per store, and storeName turns the parameter into the test name's
// suffix.
INSTANTIATE_TEST_SUITE_P(Stores, AgreementServices, testsupport::kStores, testsupport::storeName);

// Builds a MBM_01_0143 request: field 1 is the operation ("1" adds and "0" changes in the cases
// below), then id, name, agreement number and type. Discount type and dates have defaults, and the
// staff, site and branch are fixed. The dates go in as yyyy/mm/dd; the first case shows 2026/12/01
// and 2027/11/30 stored as 2026-12-01 00:00:00 and 2027-11-30 23:59:59.
Fields customer(const char* op, const char* id, const char* name, const char* protocol, const char* type,
                const char* yh = "01", const char* begin = "2026/12/01", const char* end = "2027/11/30") {
    // Fields is a list of (field number, text) pairs, so this builds one occurrence of each field
    // from 1 to 11.
    return {{1, op}, {2, id}, {3, name}, {4, protocol}, {5, type}, {6, yh}, {7, begin}, {8, end},
            {9, "010001"}, {10, "01000011"}, {11, "01000001"}};
}

// One member row of MBM_01_0146: kind, group, PHS agreement, PHS type, wide group.
Fields member(Fields f, const char* id, const char* kind, const char* group, const char* phs, const char* wide) {
    // Field 7 is "D" when a PHS agreement is given and "0" when the phs string is empty; *phs
    // looks only at its first character. The other kinds fill group (kind 01) or wide (kind 02)
    // and leave the rest empty.
    const std::vector<std::pair<int, std::string>> row = {
        {1, id}, {2, "1"}, {3, kind}, {4, "01"}, {5, group}, {6, phs}, {7, *phs ? "D" : "0"}, {8, "01"}, {9, "SW010101"},
        {10, wide}, {11, ""}, {12, "010001"}, {13, ""}, {14, "01000011"}, {15, "01000001"}, {16, "备注"}, {17, ""}, {18, ""},
        {19, "泰山集团一网通"}};
    // f arrives by value, so appending gives a new list and leaves the caller's untouched. Nesting
    // member(member(...)) repeats fields 1 to 19 once per row, in order.
    f.insert(f.end(), row.begin(), row.end());
    return f;
}

// The cases run in order on one database, so later ones see what earlier ones wrote. "the same
// number again" is refused only because the first case added YWT0002, and the item cases count the
// two rows that "items of the new agreement" wrote.
TEST_P(AgreementServices, CustomersItemsAndMembers) {
    // Each member row sets only the number that fits its kind, so coalesce yields one number per
    // row. The result reads seq|kind|number.
    const char* members = "select seq, lc_o_uv_group_type, coalesce(group_no, vphs_confer_no, wide_group_no) from "
                          "tbm_unreal_vphs_info where uv_group_no = 'YWT0001' order by seq";
    // Each Case is {what, service, fields, refused RETMSG or "", check select or "", expected
    // rows}. In the expected rows, '|' separates columns and a space separates rows.
    const std::vector<Case> cases = {
        {"add a one-net customer", "MBM_01_0143", customer("1", "YWT0002", "银座集团一网通", "P0009", "W"), "",
         "select client_name, protocol_id, client_type, begin_date, end_date, staff_id from jf_client where client_id = 'YWT0002'",
         "银座集团一网通|P0009|W|2026-12-01 00:00:00|2027-11-30 23:59:59|010001"},
        {"the same number again", "MBM_01_0143", customer("1", "YWT0002", "x", "P0010", "W"), "该客户编号已经存在", "", ""},
        {"a four-digit V灵通", "MBM_01_0143", customer("1", "VQ0009", "x", "P0010", "Q"), "新增协议类型不能为4位", "", ""},
        {"another's agreement number", "MBM_01_0143", customer("1", "YWT0003", "x", "P0001", "W"),
         "协议编号P0001已被客户YWT0001使用！", "", ""},
        {"an unknown type", "MBM_01_0143", customer("1", "YWT0003", "x", "P0010", "Z"), "协议类型Z不存在！", "", ""},
        {"an unknown discount type", "MBM_01_0143", customer("1", "YWT0003", "x", "P0010", "W", "09"), "优惠类型09不存在！", "", ""},
        {"ends before it begins", "MBM_01_0143", customer("1", "YWT0003", "x", "P0010", "W", "01", "2027/01/01", "2026/01/01"),
         "截止日期不能早于生效日期！", "", ""},
        {"not a date", "MBM_01_0143", customer("1", "YWT0003", "x", "P0010", "W", "01", "2027/13/01"),
         "生效日期和截止日期应为yyyy/mm/dd！", "", ""},
        {"a four-digit customer changed to seven digits", "MBM_01_0143", customer("0", "VQ0001", "老城区V灵通", "P0003", "D"),
         "改协议类型时,如为4位V灵通请点[V灵通协议4位转7位]按纽", "select client_type from jf_client where client_id = 'VQ0001'", "Q"},
        {"change a name", "MBM_01_0143", customer("0", "VL0001", "华联商厦七位V灵通", "P0002", "D"), "",
         "select client_name from jf_client where client_id = 'VL0001'", "华联商厦七位V灵通"},
        {"change the agreement number of one with items", "MBM_01_0143", customer("0", "VL0001", "x", "P0099", "D"),
         "该协议已有协议内容，协议编号不能修改！", "", ""},
        {"change an unknown customer", "MBM_01_0143", customer("0", "NOPE", "x", "P0099", "D"), "客户编号NOPE不存在！", "", ""},

        {"items of the new agreement", "MBM_01_0142", {{1, "P0009"}, {2, "C01"}, {3, "5"}, {4, "1"}, {2, "C02"}, {3, "8.5"}, {4, "1"}, {5, "1"}},
         "", "select cash_id, cash_cost from jf_protocol where protocol_id = 'P0009' order by cash_id", "C01|5 C02|8.5"},
        {"an item of another type", "MBM_01_0142", {{1, "P0009"}, {2, "C03"}, {3, "5"}, {4, "1"}, {5, "1"}},
         "协议项C03不属于该协议类型！", "select count(*) from jf_protocol where protocol_id = 'P0009'", "2"},
        {"a fee that is not a number", "MBM_01_0142", {{1, "P0009"}, {2, "C01"}, {3, "5分"}, {4, "1"}, {5, "1"}},
         "协议项C01的费用5分不正确！", "select count(*) from jf_protocol where protocol_id = 'P0009'", "2"},
        {"an item twice", "MBM_01_0142", {{1, "P0009"}, {2, "C01"}, {3, "5"}, {4, "1"}, {2, "C01"}, {3, "6"}, {4, "1"}, {5, "1"}},
         "协议项C01重复！", "select count(*) from jf_protocol where protocol_id = 'P0009'", "2"},
        {"an unknown agreement", "MBM_01_0142", {{1, "P9999"}, {5, "2"}}, "协议编号P9999不存在！", "", ""},
        {"the empty list", "MBM_01_0142", {{1, "P0009"}, {5, "2"}}, "",
         "select count(*) from jf_protocol where protocol_id = 'P0009'", "0"},
        {"delete a customer with members", "MBM_01_0143", {{1, "2"}, {2, "YWT0001"}}, "该客户已建立一网通，请先删除一网通成员！",
         "select count(*) from jf_client where client_id = 'YWT0001'", "1"},
        {"delete a customer and its items", "MBM_01_0143", {{1, "2"}, {2, "VL0001"}}, "",
         "select (select count(*) from jf_client where client_id = 'VL0001'), "
         "(select count(*) from jf_protocol where protocol_id = 'P0002')", "0|0"},

        {"members from a network, an agreement and a wide network", "MBM_01_0146",
         member(member(member({}, "YWT0001", "01", "XN001", "", ""), "YWT0001", "03", "", "VP0002", ""), "YWT0001", "02", "", "", "GX001"),
         "", members, "1|01|XN001 2|03|VP0002 3|02|GX001"},
        {"a network twice", "MBM_01_0146", member(member({}, "YWT0001", "01", "XN001", "", ""), "YWT0001", "01", "XN001", "", ""),
         "虚拟网XN001重复加入！", members, "1|01|XN001 2|03|VP0002 3|02|GX001"},
        {"an unknown agreement", "MBM_01_0146", member({}, "YWT0001", "03", "", "VP9999", ""), "小灵通协议VP9999不存在！",
         members, "1|01|XN001 2|03|VP0002 3|02|GX001"},
        {"a customer that is not one-net", "MBM_01_0146", member({}, "VQ0001", "01", "XN002", "", ""),
         "只有一网通协议才可以进行一网通创网", "", ""},
        {"a network of another one-net agreement", "MBM_01_0146", member({}, "YWT0002", "01", "XN001", "", ""),
         "虚拟网XN001已加入一网通YWT0001！", "select count(*) from tbm_unreal_vphs_info where uv_group_no = 'YWT0002'", "0"},
        {"no row", "MBM_01_0146", {}, "没有一网通成员！", "", ""},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure inside this iteration, since all cases share one
        // test.
        SCOPED_TRACE(c.what);
        // 1 << 16 gives a 65536-byte reply buffer.
        fml::Buffer reply(1 << 16);
        const int rc = call(c.service, c.fields, reply);
        // A non-empty refused text means the service must fail with exactly that RETMSG. An empty
        // one means it must succeed.
        if (*c.refused) {
            EXPECT_NE(rc, 0);
            EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        } else {
            // On an unexpected failure, the service's RETMSG is printed beside the return code.
            EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
        }
        // Refusals that come with a check select also prove what the refusal left in place, for
        // example the two P0009 items still being there.
        if (*c.check) {
            EXPECT_EQ(rows(c.check), c.rows);
        }
    }
}

// Two screens add customers with the same new agreement number at once: the second waits for
// the first's transaction and is then refused, so the agreement keeps one customer.
TEST_P(AgreementServices, TwoScreensOneAgreementNumberOnlyOneAdds) {
    // A second client connection stands in for the other screen, so the two calls travel on
    // separate transports and in separate transactions.
    atmi::Client other;
    ASSERT_EQ(other.open(server.address()), 0) << other.lastDetail();
    fml::Buffer first(1 << 16);
    // Opens a transaction on the main client so the first add stays uncommitted while the second
    // screen calls.
    ASSERT_EQ(client.begin(30), 0);
    // The first add takes agreement P0009 inside the open transaction.
    ASSERT_EQ(call("MBM_01_0143", customer("1", "YWT0002", "银座集团一网通", "P0009", "W"), first), 0)
        << replyText(first, fml::RETMSG);
    // secondRc and secondText are written by the thread and read only after join, so no locking is
    // needed.
    int secondRc = 0;
    std::string secondText;
    // The second screen asks for the same agreement number P0009 for a different customer,
    // YWT0003.
    std::thread screen([&] {
        fml::Buffer reply(1 << 16);
        secondRc = testsupport::callService(other, "MBM_01_0143", customer("1", "YWT0003", "大润发一网通", "P0009", "W"), reply);
        secondText = replyText(reply, fml::RETMSG);
    });
    // Gives the second call time to reach the service and wait on the uncommitted add before the
    // commit. Without the pause it could run after the commit and never exercise the waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Committing ends the first transaction, which lets the waiting second call go on and find
    // P0009 taken.
    ASSERT_EQ(client.commit(), 0);
    // join must come before reading secondRc and secondText.
    screen.join();
    EXPECT_NE(secondRc, 0);
    // The refusal names YWT0002, the customer committed first.
    EXPECT_EQ(secondText, "协议编号P0009已被客户YWT0002使用！");
    // Only YWT0002 holds P0009, so the waiting call wrote no row.
    EXPECT_EQ(rows("select client_id from jf_client where protocol_id = 'P0009'"), "YWT0002");
}

}  // namespace
