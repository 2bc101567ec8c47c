// The back end's own SQL functions (server/sqlfunctions.*) that the module's statements call,
// handed to the dialect by the server, over the real schema.
#include "dialect/dialect.h"
#include "sqlfunctions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test opens a fresh in-memory SQLite database. It installs the dialect and then the server's
// functions, loads the real db/schema.sql, and adds a small fixed data set.
class FrontOfficeFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        dialect::install(db_);
        server::installFrontOfficeFunctions(db_);
        // ZORVIK_SOURCE_DIR is set by the build and points at the source tree holding the schema.
        std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/db/schema.sql");
        ASSERT_TRUE(in) << "db/schema.sql";
        std::stringstream schema;
        schema << in.rdbuf();
        exec(schema.str());
        // Customer 700 owns account 9001 through user 1 (orders E1 and E2). Customer 701 has no
        // account, which is why E3's account comes back empty in the cases below.
        exec(R"(
insert into tcm_cust (cust_id, cust_name) values (700, '刘客户'), (701, '无账户客户');
insert into tcm_acct (acct_id, acct_name, cust_id) values (9001, '刘家账户', 700);
insert into tcm_user (user_id, ework_id, cust_id, user_name, num, product_id, action_type_id, user_type, state, finish_flag)
  values (1, 'E1', 700, '刘', '66010001', 4, 1, '1', '0', '1'),
         (1, 'E2', 700, '刘', '66010001', 4, 2, '1', '1', '1'),
         (2, 'E3', 701, '马', '82010003', 1, 1, '0', '1', '0');
insert into tcm_user_acct (user_id, acct_id) values (1, 9001);
insert into tbm_oper_his (ework_id, user_id, cust_id, sel_num, state) values ('E1', 1, 700, '66010001', '1'), ('E3', 2, 701, '82010003', '1');
insert into tbm_terminal_reso (ework_id, num, state) values ('E3', '82010003', '1');
insert into tcm_deposit_class (class_id, class_name) values ('C1', '一线');
insert into tcm_deposit (deposit_id, deposit_name, class_id) values ('D1', '营业一部', 'C1');
insert into tsm_staff (staff_id, staff_name, dept_id) values ('S1', '王晓梅', 'D1');
insert into tbm_pay_record (ework_id, pay_record, inout_flag) values ('E3', 1, '+'), ('E3', 2, '-');
insert into tbm_unreal_vphs_info (uv_group_no, seq, vphs_confer_no) values ('W01', 1, 'V7');
)");
    }
    // sqlite3_close fails while any prepared statement is still unfinalized. This catches a
    // statement left open by run or by the functions.
    void TearDown() override { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK) << "a statement was left open"; }

    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }

    // Runs an Oracle query translated with the server's functions: rows as lines of
    // '|'-separated values, or "ERROR: " + the message.
    std::string run(const std::string& oracleSql) {
        // Translation uses the server's function list. A translation error is returned as text
        // rather than failing, so a case can expect it.
        const dialect::Translation t = dialect::translate(oracleSql, server::frontOfficeFunctions());
        if (!t.error.empty()) return "ERROR: " + t.error;
        sqlite3_stmt* stmt = nullptr;
        // Only the first translated statement is prepared and run; at() throws if there is none.
        if (sqlite3_prepare_v2(db_, t.statements.at(0).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return "ERROR: " + std::string(sqlite3_errmsg(db_));
        std::string rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!rows.empty()) rows += '\n';
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c) rows += '|';
                // Columns are joined by '|' and rows by newlines. A value that appends nothing
                // leaves two bars side by side, as in "E3||…".
                dialect::appendValueText(stmt, c, rows);
            }
        }
        // An error during stepping replaces any rows gathered so far, so a half-read result is
        // never compared.
        if (rc != SQLITE_DONE) rows = "ERROR: " + std::string(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(FrontOfficeFunctions, AnswerFromTheFrontOfficeTables) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    // Each expression is wrapped as "select … from dual". Concatenation lets one case check
    // several calls: for example, "9001/" is E1's account, the slash, then E3's empty result.
    const Case cases[] = {
        {"funGetAccountFromEworkId('E1') || '/' || funGetAccountFromEworkId('E3')", "9001/"},
        {"fungetacctnamefromeworkid('E1') || '/' || fungetacctnamefromeworkid('E3')", "刘家账户/无账户客户"},
        {"fungetuserchrttype('E1') || fungetuserchrttype('E3') || fungetuserchrt('E1') || fungetuserchrt('E3')", "10甲乙"},
        {"decode(fungetuserchrttype('E3'), '0', '乙种', '1', '甲种')", "乙种"},
        {"funExistVmailTerm('E3') || funExistVmailTerm('E1')", "10"},
        {"fungetpaytypefromusernum('66010001') || '/' || fungetpaytypefromusernum('82010003')", "预付费/后付费"},
        {"funifnotphsgamedelnum('E1') || funifnotphsgamedelnum('E3') || funisdelord('E1') || funisdelord('E3')", "0110"},
        {"fungetgamestaffname('S1') || '/' || fungetgamestaffclass('S1')", "王晓梅/一线"},
        {"fungetinoutflag('E3', 2) || fungetinoutflag(-5) || fungetinoutflag(5)", "退费退费收费"},
        {"FunGetYwtConferNo('V7') || '/' || Funcrtywtework(1) || '/' || funcrtywteworkfinishstate(2)", "W01/E2/未竣工"},
        {"nvl(funGetAccountFromEworkId(null), 'none')", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(std::string("select ") + c.sql + " from dual"), c.expected) << c.sql;
    // row by row, as the daily report calls them
    EXPECT_EQ(run("select ework_id, funGetAccountFromEworkId(ework_id), fungetacctnamefromeworkid(ework_id) "
                  "from tbm_oper_his order by ework_id"),
              "E1|9001|刘家账户\nE3||无账户客户");
}

// The dialect knows only the functions it is handed: with them a call takes the cached form,
// without them it stays a plain call (which the connection still answers).
TEST_F(FrontOfficeFunctions, AreHandedToTheDialectByTheServer) {
    const std::string sql = "select funGetAccountFromEworkId(ework_id) from tbm_oper_his";
    const std::string handed = dialect::translate(sql, server::frontOfficeFunctions()).statements.at(0);
    // With the list handed over, the call is rewritten to its lower-case ora_fn_ name with an
    // extra trailing argument 0.
    EXPECT_NE(handed.find("ora_fn_fungetaccountfromeworkid(ework_id, 0)"), std::string::npos) << handed;
    const std::string plain = dialect::translate(sql).statements.at(0);
    EXPECT_EQ(plain.find("ora_fn_"), std::string::npos) << plain;
    // the wrong number of arguments is not one of them
    EXPECT_EQ(dialect::translate("select fungetuserchrt(1, 2) from dual", server::frontOfficeFunctions())
                  .statements.at(0)
                  .find("ora_fn_"),
              std::string::npos);
    // The plain form is still answered by this connection, because the functions are installed on
    // it in SetUp.
    EXPECT_EQ(run("select count(*) from dual where funGetAccountFromEworkId('E1') = '9001'"), "1");
}

}  // namespace
