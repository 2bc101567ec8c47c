// zorvik-call run as a program against the in-process server.
#include "test_server.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

using testsupport::TestServer;

namespace {

// status stays -1 unless the program exited normally.
struct CallResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ZorvikCallTest : public ::testing::Test {
protected:
    // The server is built on the transport schema, whose pair, t and dual tables the tests below
    // use.
    ZorvikCallTest() : server([] {
          TestServer::Options o;
          o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
          return o;
      }()) {}

    CallResult run(const std::string& args, const std::string& input = {}) {
        // Each run gets its own directory for its stdin and stderr files, which are removed at
        // process exit.
        const std::string dir = testsupport::makeTempDir();
        std::ofstream(dir + "/in") << input;
        // The test's args follow the server's -a, so a later -a in args takes its place, as the
        // unresolvable-host case relies on.
        const std::string cmd = std::string(ZORVIK_CALL) + " -a " + server.wsnaddr() + " " + args + " < " + dir +
                                "/in 2> " + dir + "/err";
        CallResult r;
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        const int st = ::pclose(p);
        // A run killed by a signal reports -1.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream e(dir + "/err");
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }
    TestServer server;
};

}  // namespace

TEST_F(ZorvikCallTest, SendsEachRequestAndPrintsEachReply) {
    // Requests are separated by a blank line and each reply ends with one; the backslash-t pair in
    // SQLEXEC comes back unchanged in FIELD1.
    const CallResult r = run("", "SRVCNM\tMPubService\nSQLTEXT\tselect name, qty from pair where name = 'b'\n\n"
                          "SRVCNM\tMExecSqlDB\nSQLEXEC\tselect 'tab\\there' x from dual\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "RETCODE\t0\nRETMSG\t\nCOLCOUNT\t2\nCOLNAME\tNAME\nCOLNAME\tQTY\nCOLLEN\t1\nCOLLEN\t3\n"
              "FIELD1\tb\nFIELD2\t2.5\n\n"
              "RETCODE\t0\nRETMSG\t\nCOLCOUNT\t1\nCOLNAME\tX\nCOLLEN\t8\nFIELD1\ttab\\there\n\n");
}

TEST_F(ZorvikCallTest, SqlShortcutPicksTheServiceAsTheGatewayWould) {
    // Leading blanks and upper-case DML still choose MPubService.
    CallResult r = run("--sql \"  UPDATE pair set qty = 9 where name = 'a'\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "RETCODE\t0\nRETMSG\t\n\n");  // MPubService: no column list for DML
    EXPECT_EQ(server.scalar("select qty from pair where name = 'a'"), "9");
    // DDL goes to MExecSqlDB, whose reply carries COLCOUNT.
    r = run("--sql \"create table z (a)\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("COLCOUNT\t0"), std::string::npos);  // MExecSqlDB replies with a column list
}

TEST_F(ZorvikCallTest, TransactionCommitsAllOrNothing) {
    const std::string two = "SRVCNM\tMPubService\nSQLTEXT\tinsert into t values ('a', 1, null)\n\n"
                            "SRVCNM\tMPubService\nSQLTEXT\tinsert into t values ('b', 2, null)\n";
    // The third request fails under -t 30, so the two inserts before it are rolled back and t
    // stays empty.
    CallResult r = run("-t 30", two + "\nSRVCNM\tMPubService\nSQLTEXT\tinsert into t values ('a', 3, null)\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("TPESVCFAIL"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zorvik-call: transaction rolled back"), std::string::npos) << r.err;
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
    // Without the failing third request, both inserts commit and nothing is written to stderr.
    r = run("-t 30", two);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(server.scalar("select count(*) from t"), "2");
}

TEST_F(ZorvikCallTest, FailuresExitNonZeroWithTheTransportText) {
    CallResult r = run("", "SRVCNM\tMNO_SUCH\nFIELD1\tx\n");
    // Service and transport failures exit with 1, while bad input exits with 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TPENOENT"), std::string::npos) << r.err;
    r = run("", "SRVCNM\tMPubService\nNOTAFIELD\tx\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown field NOTAFIELD"), std::string::npos) << r.err;
    r = run("", "FIELD1\tx\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("SRVCNM"), std::string::npos) << r.err;
    // Blanks where the tab belongs: said as such, not as an unknown field "SRVCNM MPubService".
    r = run("", "# a request\nSRVCNM MPubService\nSQLTEXT\tselect 1 from dual\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvik-call: line 2: name and value are separated by a tab, not blanks (NAME<TAB>value): "
                     "SRVCNM MPubService\n");
    // A host name that does not resolve is told as such.
    r = run("-a //no-such-host.invalid:7001 --sql \"select 1 from dual\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("host name 'no-such-host.invalid' not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No route to host"), std::string::npos) << r.err;
    // After the server stops, the call reaches no server and fails with TPESYSTEM.
    server.stop();
    r = run("--sql \"select 1 from dual\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TPESYSTEM"), std::string::npos) << r.err;
}

TEST_F(ZorvikCallTest, JoinsAsTheUserGivenByOptionOrEnvironment) {
    // The environment's credential (the test server's administrator) is used when none is given.
    const std::string ddl = "--sql \"create table made_here (a varchar2(5))\"";
    // An explicit -u and -p take the place of the environment's credential, and a wrong password
    // is refused with TPEPERM.
    CallResult r = run("-u " + std::string(TestServer::kUser) + " -p wrong " + ddl);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TPEPERM"), std::string::npos) << r.err;
    // The clerk joins, but the service refuses the DDL, and its ORA-01031 message appears on
    // stdout with exit 1.
    r = run("-u " + std::string(TestServer::kClerk) + " -p " + TestServer::kClerkPassword + " " + ddl);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("ORA-01031"), std::string::npos) << r.out << r.err;
    // Without -u or -p, the WSUSER and WSPASSWD values set by the TestServer constructor are used.
    r = run(ddl);
    EXPECT_EQ(r.status, 0) << r.err;
    // sqlite_master is read because this server runs on a SQLite file.
    EXPECT_EQ(server.scalar("select count(*) from sqlite_master where name = 'made_here'"), "1");
}
