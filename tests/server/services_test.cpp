// The business services of the reference server, called over the client transport against
// the module's own schema.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::TestServer;

namespace {

std::string get(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string("<absent>");
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(client.open(server.address()), 0) << client.lastDetail(); }
    TestServer server;
    atmi::Client client;
};

// One print record, as the invoice screens send it: the fields given, in FIELD order; a
// null pointer leaves the field out of the request.
struct PrintCall {
    const char* what;
    const char* order;
    const char* billType;
    const char* flag;
    // Expected: the failure message (empty for success), else FIELD8 and the stored row.
    const char* refused;
    const char* count;
    const char* storedOrder;
    const char* storedType;
    const char* storedFlag;
};

// The calls run in order on one database, so each count includes the rows written before it.
TEST_F(ServicesTest, BillPrintRecordsEachPrintAndCountsByOrderAndBillType) {
    const PrintCall calls[] = {
        {"invoice of E1", "E1", "1", "1", "", "1", "E1", "1", "1"},
        {"bill type left out is an invoice", "E1", nullptr, "1", "", "2", "E1", "1", "1"},
        {"empty bill type is an invoice", "E1", "", "1", "", "3", "E1", "1", "1"},
        {"blank bill type is an invoice", "E1", "  ", "1", "", "4", "E1", "1", "1"},
        {"agreement counted apart", "E1", "2", "1", "", "1", "E1", "2", "1"},
        {"another order counted apart", "E2", "1", "1", "", "1", "E2", "1", "1"},
        {"blanks around order and type", " E2 ", " 1 ", "1", "", "2", "E2", "1", "1"},
        {"failed print is recorded and counted", "E1", "2", "0", "", "2", "E1", "2", "0"},
        {"flag other than 0 is printed", "E1", "2", "x", "", "3", "E1", "2", "1"},
        {"flag left out is printed", "E2", "2", nullptr, "", "1", "E2", "2", "1"},
        {"empty order refused", "", "1", "1", "定单号不能为空！", nullptr, nullptr, nullptr, nullptr},
        {"blank order refused", "   ", "1", "1", "定单号不能为空！", nullptr, nullptr, nullptr, nullptr},
        {"order left out refused", nullptr, "1", "1", "定单号不能为空！", nullptr, nullptr, nullptr, nullptr},
    };
    int rows = 0;
    for (const PrintCall& c : calls) {
        SCOPED_TRACE(c.what);
        fml::Buffer request(1024);
        if (c.order) request.add(fml::FIELD(1), c.order);
        if (c.billType) request.add(fml::FIELD(2), c.billType);
        request.add(fml::FIELD(3), "01000011");
        request.add(fml::FIELD(4), "010001");
        if (c.flag) request.add(fml::FIELD(5), c.flag);
        fml::Buffer reply(512);
        const int rc = client.call("MBM_04_0035", request, reply, 0);
        if (*c.refused) {
            EXPECT_EQ(rc, atmi::TPESVCFAIL);
            EXPECT_EQ(get(reply, fml::RETMSG), c.refused);
            EXPECT_EQ(server.scalar("select count(*) from tbm_bill_print"), std::to_string(rows)) << "nothing written";
            continue;
        }
        ASSERT_EQ(rc, 0) << get(reply, fml::RETMSG);
        EXPECT_EQ(get(reply, fml::FIELD(8)), c.count);
        ++rows;
        const auto last = server.query(
            "select ework_id, bill_type, print_flag, site_id, staff_id, length(print_date) "
            "from tbm_bill_print order by print_id desc limit 1");
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0], (std::vector<std::string>{c.storedOrder, c.storedType, c.storedFlag, "01000011", "010001",
                                                      "19"}));
    }
    EXPECT_EQ(server.scalar("select count(*) from tbm_bill_print"), std::to_string(rows));
}

}  // namespace
