// The charging counter's services (server/services/charging.cpp) over the client transport,
// against the schema, the demo city and a few extra rows (tests/fixtures/charging_services.sql).
// Each service has a table of {fields -> RETMSG / reply fields / rows written}.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testsupport::TestServer;

namespace {

using Fields = std::vector<std::pair<int, std::string>>;  // FIELDn, value; repeated n = occurrences

std::string get(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string();
}

TestServer::Options demoCity() {
    TestServer::Options o;
    o.fixtures = {testsupport::sourcePath("db/demo.sql"),
                  testsupport::sourcePath("tests/fixtures/charging_services.sql")};
    return o;
}

class ChargingServices : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(client.open(server.address()), 0) << client.lastDetail(); }

    // Calls the service with the fields; inside a transaction of its own when inTransaction
    // (committed on success, aborted otherwise), as the screens call the writing services.
    int call(const std::string& service, const Fields& fields, fml::Buffer& reply, bool inTransaction = false) {
        fml::Buffer request(1 << 16);
        for (const auto& [n, v] : fields) request.add(fml::FIELD(n), v);
        if (inTransaction && client.begin(30) != 0) return -100;
        const int rc = client.call(service, request, reply, 0);
        if (inTransaction) {
            if (rc == 0)
                return client.commit() == 0 ? 0 : -101;
            client.abort();
        }
        return rc;
    }

    std::string count(const std::string& sql) { return server.scalar("select count(*) from " + sql); }

    TestServer server{demoCity()};
    atmi::Client client;
};

// ---------------------------------------------------------------------------------------
// MBM_04_0028
// ---------------------------------------------------------------------------------------

struct FeeCase {
    const char* what;
    Fields fields;        // FIELD1..9
    const char* refused;  // RETMSG of a refusal, or "" for success
    const char* rows;     // "code:amount:print:way" per reply row, joined by " "
};

Fields fee(const char* action, const char* product, const char* oldProduct, const char* added, const char* removed,
           const char* pack, const char* packFlag, const char* order) {
    return {{1, action}, {2, product}, {3, oldProduct}, {4, added}, {5, removed},
            {6, "业务"},  {7, pack},    {8, packFlag},   {9, order}};
}

std::string feeRows(const fml::Buffer& reply) {
    std::string out;
    const int n = reply.occurrences(fml::FIELD(10));
    for (int i = 0; i < n; ++i) {
        if (!out.empty()) out += ' ';
        out += get(reply, fml::FIELD(10), i) + ":" + get(reply, fml::FIELD(12), i) + ":" +
               get(reply, fml::FIELD(13), i) + ":" + get(reply, fml::FIELD(14), i);
    }
    return out;
}

TEST_F(ChargingServices, FeeItemsComeFromThePriceListsOfTheOrdersCity) {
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
    };
    for (const FeeCase& c : cases) {
        SCOPED_TRACE(c.what);
        fml::Buffer reply(512);
        const int rc = call("MBM_04_0028", c.fields, reply);
        if (*c.refused) {
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(get(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(reply.occurrences(fml::FIELD(10)), 0);
            continue;
        }
        ASSERT_EQ(rc, 0) << get(reply, fml::RETMSG);
        EXPECT_EQ(feeRows(reply), c.rows);
    }
}

TEST_F(ChargingServices, FeeItemsCarryTheItemNamesAndAreReadAsRowsOfFiveFields) {
    fml::Buffer reply(512);
    ASSERT_EQ(call("MBM_04_0028", fee("1", "1", "", "", "", "1", "1", "012612000001"), reply), 0);
    ASSERT_EQ(reply.occurrences(fml::FIELD(11)), 3);
    EXPECT_EQ(get(reply, fml::FIELD(11), 0), "初装费");
    EXPECT_EQ(get(reply, fml::FIELD(11), 1), "手续费");
    EXPECT_EQ(get(reply, fml::FIELD(11), 2), "调测费");
    for (int n = 10; n <= 14; ++n) EXPECT_EQ(reply.occurrences(fml::FIELD(n)), 3) << "FIELD" << n;
}

}  // namespace
