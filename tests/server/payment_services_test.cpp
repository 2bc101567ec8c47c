// Committing charges on the reference server (server/services/charging.cpp): MBM_04_0029 in
// its charging mode, MBM_04_0033 and MBM_01_0148, over the demo city. After every call the
// rows are read back: the payment record, its fee lines and the order's status. Every case
// runs on the SQLite store and on PostgreSQL (a private cluster, skipped where none starts).
#include "service_calls.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using testsupport::Fields;
using testsupport::replyText;

namespace {

// One fee line of a charge, sent as fields 25, 26, 28, 29 and 30, with fields 27 and 31 filled in
// by charge().
struct Line {
    const char* code;
    const char* fact;
    const char* due;
    const char* way;
    const char* paid;
};

// The request the charging screen sends for an order of the demo login.
Fields charge(const std::string& order, const std::string& status, const std::string& due, const std::string& fact,
              const std::vector<Line>& lines) {
    // Field 1 is the order, 6 the due total, 7 and 20 the received total, and 16 the pay status.
    // The other header fields are fixed values of the demo login.
    Fields f = {{1, order},  {2, "0"},  {3, "0126120001"}, {4, "010001"}, {5, "01000011"}, {6, due},   {7, fact},
                {8, "010001"}, {9, "+"}, {10, "01"},       {11, "0"},     {15, "01"},       {16, status}, {17, ""},
                {18, "0"},   {19, "01"}, {20, fact},       {21, "0101"},  {22, "0"},        {24, "0"}};
    // Each line appends a full group of fields 25–31, so the n-th occurrence of every line field
    // belongs to the same fee line.
    for (const Line& l : lines) {
        f.push_back({25, l.code});
        f.push_back({26, l.fact});
        f.push_back({27, "0"});
        f.push_back({28, l.due});
        f.push_back({29, l.way});
        f.push_back({30, l.paid});
        f.push_back({31, ""});
    }
    return f;
}

// Order 1's three lines are all paid by way 01, and 200+20+30 gives the 250 that the tests send as
// both totals.
const std::vector<Line> kOrder1 = {{"1002", "200", "200", "01", "1"}, {"1003", "20", "20", "01", "1"}, {"1004", "30", "30", "01", "1"}};

class PaymentServices : public testsupport::StoreServiceTest {
protected:
    // Every test starts from the demo city's rows in db/demo.sql.
    PaymentServices() : StoreServiceTest({"db/demo.sql"}) {}

    // In a transaction of its own, as the screen commits.
    int call(atmi::Client& who, const std::string& service, const Fields& fields, fml::Buffer& reply) {
        return testsupport::callService(who, service, fields, reply, true);
    }
    // Declaring call here hides the base class's call, so every call in these tests goes through
    // this transactional path.
    int call(const std::string& service, const Fields& fields, fml::Buffer& reply) { return call(client, service, fields, reply); }

    // What the charge left: the order's status, its payment records and its fee lines. Amounts
    // read as SQLite gives them (PostgreSQL keeps the scale a NUMERIC was written with: 230.00).
    static std::string amount(std::string v) {
        // A value without a point is returned as is; otherwise the trailing zeros would eat "200"
        // down to "2". "230.00" becomes "230." and then "230", and "20.50" becomes "20.5".
        if (v.find('.') == std::string::npos) return v;
        while (v.back() == '0') v.pop_back();
        if (v.back() == '.') v.pop_back();
        return v;
    }
    std::string rows(const std::string& order) {
        // Only the tbm_oper_his row with state '1' supplies the status.
        std::string out = "status " + server.scalar("select pay_status from tbm_oper_his where state = '1' and ework_id = '" + order + "'");
        // Each payment record reads as "record <no> <flag> fact/due state <s> by <payee>", in
        // record order.
        for (const auto& r : server.query("select pay_record, inout_flag, fact_cash, must_cash, state, payee_id from tbm_pay_record "
                                          "where ework_id = '" + order + "' order by pay_record"))
            out += " | record " + r[0] + " " + r[1] + " " + amount(r[2]) + "/" + amount(r[3]) + " state " + r[4] + " by " + r[5];
        // Each fee line reads as record:item:amount:way:state, in pay_info_id order.
        for (const auto& r : server.query("select pay_record, pay_sub_id, pay_sub_cash, initial_type_id, state from tbm_pay_info "
                                          "where ework_id = '" + order + "' order by pay_info_id"))
            out += " | " + r[0] + ":" + r[1] + ":" + amount(r[2]) + ":" + r[3] + ":" + r[4];
        return out;
    }
};

TEST_P(PaymentServices, ChargingWritesTheRecordItsLinesAndTheStatus) {
    const std::string before = rows("012612000001");
    fml::Buffer reply(1024);
    // A 1 KiB reply buffer is enough for these replies, which carry only RETMSG and a few short
    // fields.
    ASSERT_EQ(call("MBM_04_0029", charge("012612000001", "1", "250", "250", kOrder1), reply), 0) << replyText(reply, fml::RETMSG);
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "1");
    EXPECT_EQ(replyText(reply, fml::FIELD(2)), "1");
    EXPECT_EQ(rows("012612000001"),
              "status 1 | record 1 + 250/250 state 1 by 010001 | 1:1002:200:01:1 | 1:1003:20:01:1 | 1:1004:30:01:1");

    // A second click after a lost reply, or another counter: refused, nothing changes.
    const std::string charged = rows("012612000001");
    // Order 1 is now charged, so the identical request fails with TPESVCFAIL and the rows stay
    // exactly as the first charge left them.
    EXPECT_EQ(call("MBM_04_0029", charge("012612000001", "1", "250", "250", kOrder1), reply), atmi::TPESVCFAIL);
    EXPECT_EQ(replyText(reply, fml::RETMSG), "定单012612000001的缴款状态已是\"已收费\"，不能再处理收费！请重新查询该定单。");
    EXPECT_EQ(rows("012612000001"), charged);
    // Confirms the first charge did change the rows, so the equality above is not comparing two
    // untouched states.
    EXPECT_NE(before, charged);
}

TEST_P(PaymentServices, PartAndSavedChargesAndTheAfterInstallationRule) {
    struct Case {
        const char* what;
        std::string order;
        std::string status;
        std::string total;
        std::vector<Line> lines;
        const char* rows;
    };
    // The first case sends status 2 with one unpaid way-02 line, and 2 is stored. The second sends
    // 2 for ways 02 and 04 and the stored status becomes 5. The third, one free line, is stored as
    // 1 with the line marked paid.
    const std::vector<Case> cases = {
        {"01 and 02 collected: part paid", "012612000001", "2", "250",
         {{"1002", "200", "200", "01", "1"}, {"1003", "20", "20", "02", "0"}, {"1004", "30", "30", "01", "1"}},
         "status 2 | record 1 + 250/250 state 2 by 010001 | 1:1002:200:01:1 | 1:1003:20:02:0 | 1:1004:30:01:1"},
        {"02 and 04 saved: sent as 2, kept as 5", "012612000021", "2", "120",
         {{"1002", "100", "100", "02", "0"}, {"1003", "20", "20", "04", "0"}},
         "status 5 | record 1 + 120/120 state 5 by 010001 | 1:1002:100:02:0 | 1:1003:20:04:0"},
        {"all free saved: 1, every line paid", "012612000023", "1", "0", {{"1003", "0", "0", "05", "1"}},
         "status 1 | record 1 + 0/0 state 1 by 010001 | 1:1003:0:05:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fml::Buffer reply(1024);
        ASSERT_EQ(call("MBM_04_0029", charge(c.order, c.status, c.total, c.total, c.lines), reply), 0) << replyText(reply, fml::RETMSG);
        EXPECT_EQ(rows(c.order), c.rows);
    }
}

TEST_P(PaymentServices, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        Fields fields;
        const char* refused;
    };
    // The lambda takes the fields by value, so good is never changed. Every occurrence of field n
    // is replaced, and nesting with() changes two fields.
    auto with = [](Fields f, int n, const std::string& v) {
        for (auto& [k, value] : f)
            if (k == n) value = v;
        return f;
    };
    const Fields good = charge("012612000001", "1", "250", "250", kOrder1);
    // Every refusal is built from the valid order-1 request, so each one differs from a passing
    // call only in the field it changes.
    const std::vector<Case> cases = {
        {"received total not the sum", with(good, 7, "260"), "实收总额[260]与收费科目的实收金额之和不符！"},
        {"due total not the sum", with(good, 6, "25"), "应收总额[25]与收费科目的应收金额之和不符！"},
        {"status not of these ways", with(good, 16, "3"), "缴款状态[3]与收费科目的付款方式不符！"},
        {"a paid flag against the status",
         charge("012612000001", "1", "250", "250", {{"1002", "200", "200", "01", "0"}, {"1003", "20", "20", "01", "1"}, {"1004", "30", "30", "01", "1"}}),
         "科目1002的缴费标志[0]与缴款状态1不符！"},
        {"a refund of an unpaid order", with(good, 9, "-"), "定单012612000001尚未收费，不能退费！"},
        {"no direction", with(good, 9, "*"), "收支标志[*]不正确：只能为\"+\"或\"-\"！"},
        {"a charged order", charge("012612000003", "1", "20", "20", {{"1003", "20", "20", "01", "1"}}),
         "定单012612000003的缴款状态已是\"已收费\"，不能再处理收费！请重新查询该定单。"},
        {"a cancelled order", charge("012612000011", "1", "200", "200", {{"1002", "200", "200", "01", "1"}}),
         "定单012612000011已注销，不能再进行收费操作！"},
        {"no lines", charge("012612000001", "1", "0", "0", {}), "定单012612000001没有收费科目，不能处理收费！"},
        // Last: it charges the order. Totals of any length and form are taken as amounts.
        {"a total cut to 8 characters", with(with(good, 7, "250.0000"), 20, "250.000"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = rows("012612000001");
        fml::Buffer reply(1024);
        const int rc = call("MBM_04_0029", c.fields, reply);
        // The passing case skips the before/after comparison because it does change order 1.
        if (!*c.refused) {
            EXPECT_EQ(rc, 0) << replyText(reply, fml::RETMSG);
            continue;
        }
        EXPECT_EQ(rc, atmi::TPESVCFAIL);
        EXPECT_EQ(replyText(reply, fml::RETMSG), c.refused);
        // Each refusal must leave order 1's status, records and lines exactly as they were before
        // the call.
        EXPECT_EQ(rows("012612000001"), before);
    }
}

// Two counters commit the same order at once: the second waits for the first's transaction
// and is then refused with a text the screen shows.
TEST_P(PaymentServices, TwoCountersOneOrderOnlyOneCharges) {
    atmi::Client other;
    ASSERT_EQ(other.open(server.address()), 0);
    fml::Buffer request(1 << 16);
    // The request is built by hand and sent with client.call so the charge joins the transaction
    // opened by begin, rather than the separate transaction that the fixture's call uses.
    for (const auto& [n, v] : charge("012612000001", "1", "250", "250", kOrder1)) request.add(fml::FIELD(n), v);
    fml::Buffer first(1024);
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(client.call("MBM_04_0029", request, first, 0), 0) << replyText(first, fml::RETMSG);

    int secondRc = 0;
    std::string secondText;
    // The second counter uses the fixture's call, so it commits in its own transaction once it
    // gets past the first counter's locks.
    std::thread counter([&] {
        fml::Buffer reply(1024);
        secondRc = call(other, "MBM_04_0029", charge("012612000001", "1", "250", "250", kOrder1), reply);
        secondText = replyText(reply, fml::RETMSG);
    });
    // The pause lets the second call block on the uncommitted charge before the commit releases
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(client.commit(), 0);
    counter.join();
    EXPECT_EQ(secondRc, atmi::TPESVCFAIL);
    EXPECT_EQ(secondText, "定单012612000001的缴款状态已是\"已收费\"，不能再处理收费！请重新查询该定单。");
    // One payment record and three fee lines prove that only one of the two charges was kept.
    EXPECT_EQ(server.scalar("select count(*) from tbm_pay_record where ework_id = '012612000001'"), "1");
    EXPECT_EQ(server.scalar("select count(*) from tbm_pay_info where ework_id = '012612000001'"), "3");
}

// The server stops between the call and the commit: nothing of the charge is kept.
TEST_P(PaymentServices, AChargeNotCommittedLeavesNoTrace) {
    fml::Buffer request(1 << 16);
    for (const auto& [n, v] : charge("012612000001", "1", "250", "250", kOrder1)) request.add(fml::FIELD(n), v);
    fml::Buffer reply(1024);
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(client.call("MBM_04_0029", request, reply, 0), 0);
    const std::string path = server.dbPath();
    // With the server stopped inside the open transaction, the commit must fail and the charge
    // must be rolled back.
    server.stop();
    EXPECT_NE(client.commit(), 0);
    // Read straight from the database, the server being gone.
    sqlite3* db = nullptr;
    // On SQLite the database file is opened directly. On PostgreSQL the same dbPath value is
    // handed to the shared cluster's query.
    if (!postgres()) {
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    }
    auto scalar = [&](const char* sql) {
        if (postgres()) {
            const auto rows = testsupport::PgCluster::shared()->query(path, sql);
            return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
        }
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        std::string out;
        // A missing row or a null column leaves the result empty.
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(scalar("select pay_status from tbm_oper_his where ework_id = '012612000001' and state = '1'"), "0");
    EXPECT_EQ(scalar("select count(*) from tbm_pay_record where ework_id = '012612000001'"), "0");
    // All three fee lines are still at state 0, as the demo data holds them before any charge.
    EXPECT_EQ(scalar("select count(*) from tbm_pay_info where ework_id = '012612000001' and state = '0'"), "3");
    if (db) sqlite3_close(db);
}

TEST_P(PaymentServices, OtherExceptionHandlingChangesTheWaysOfACarriedOrder) {
    // Order 4: 初装费 and 调测费 paid, 程控功能费 carried to next month; now collected too.
    Fields f = {{1, "012612000004"}, {2, "1"}, {10, "245"}, {11, "245"}, {12, "245"}};
    // Each fee line becomes one group of fields 3–9, with the due amount sent as both field 6 and
    // field 8.
    for (const auto& [code, due, way, paid] : std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"1002", "200", "01", "1"}, {"1004", "30", "01", "1"}, {"1051", "15", "01", "1"}}) {
        f.insert(f.end(), {{3, "1"}, {4, code}, {5, way}, {6, due}, {7, paid}, {8, due}, {9, "0"}});
    }
    fml::Buffer reply(1024);
    ASSERT_EQ(call("MBM_04_0033", f, reply), 0) << replyText(reply, fml::RETMSG);
    EXPECT_EQ(replyText(reply, fml::FIELD(1)), "3");
    // The record reads 230 received of 245 due even though all three lines are now marked paid.
    EXPECT_EQ(rows("012612000004"),
              "status 1 | record 1 + 230/245 state 1 by 010001 | 1:1002:200:01:1 | 1:1004:30:01:1 | 1:1051:15:01:1");
    // An unpaid order has nothing to handle.
    f[0].second = "012612000001";
    EXPECT_EQ(call("MBM_04_0033", f, reply), atmi::TPESVCFAIL);
    EXPECT_EQ(replyText(reply, fml::RETMSG), "定单012612000001的缴款状态是\"未缴费\"，不能做其他异常处理！");
}

TEST_P(PaymentServices, AgreementDiscountRegistersTheHandsetSerial) {
    fml::Buffer reply(1024);
    const Fields f = {{1, "100024"}, {2, "66010024"}, {3, "6"}, {4, "0"}, {6, "01"}, {7, "012612000024"},
                      {10, "012612000024"}, {11, "862501030099999"}, {12, "6"}, {13, "0"}};
    ASSERT_EQ(call("MBM_01_0148", f, reply), 0) << replyText(reply, fml::RETMSG);
    EXPECT_EQ(server.scalar("select t_memo from tbm_phscorrnum where new_ework_id = '012612000024'"), "862501030099999");
    EXPECT_EQ(server.scalar("select count(*) from tbm_favour_reso where ework_id = '012612000024' and state = '1'"), "1");
    Fields noSerial = f;
    // Entry 7 is field 11, the serial number that the passing call stored in t_memo.
    noSerial[7].second = "";
    EXPECT_EQ(call("MBM_01_0148", noSerial, reply), atmi::TPESVCFAIL);
    EXPECT_EQ(replyText(reply, fml::RETMSG), "小灵通串号不能为空！");
}

// The suite is instantiated once per store, as the other service suites are.
INSTANTIATE_TEST_SUITE_P(Stores, PaymentServices, testsupport::kStores, testsupport::storeName);

}  // namespace
