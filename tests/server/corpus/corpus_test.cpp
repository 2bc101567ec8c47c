// Every SQL text the module sends, as its screens build it, run through the server against
// the schema and the demo city: none may fail, and those marked "-- expect-rows" must
// return rows. Each statement runs in a transaction that is rolled back, so statements
// that write do not change what the later ones see.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct Statement {
    std::string name;
    std::string sql;
    bool expectRows = false;
};

std::vector<Statement> readCorpus(const std::string& file) {
    std::ifstream in(testsupport::sourcePath("tests/fixtures/corpus/" + file));
    std::vector<Statement> out;
    Statement cur;
    bool inStatement = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("-- name:", 0) == 0) {
            cur = Statement{};
            cur.name = line.substr(8);
            cur.name.erase(0, cur.name.find_first_not_of(' '));
            inStatement = true;
        } else if (inStatement && line == "-- expect-rows" && cur.sql.empty()) {
            cur.expectRows = true;
        } else if (inStatement && line == "/") {
            out.push_back(cur);
            inStatement = false;
        } else if (inStatement) {
            if (!cur.sql.empty()) cur.sql += '\n';
            cur.sql += line;
        }
    }
    return out;
}

// Routing as the gateway does it: select / insert / update / delete to MPubService.
bool toPubService(const std::string& sql) {
    std::string head;
    for (char c : sql) {
        if (head.empty() && std::isspace(static_cast<unsigned char>(c))) continue;
        head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (head.size() == 6) break;
    }
    return head == "select" || head == "insert" || head == "update" || head == "delete";
}

testsupport::TestServer& demoServer() {
    static testsupport::TestServer s([] {
        testsupport::TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql")};
        return o;
    }());
    return s;
}

class Corpus : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Corpus, EveryStatementRunsAndFindsItsRows) {
    const auto statements = readCorpus(GetParam());
    ASSERT_FALSE(statements.empty());
    atmi::Client c;
    ASSERT_EQ(c.open(demoServer().address()), 0);
    for (const Statement& s : statements) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(c.begin(30), 0);
        fml::Buffer req(1 << 16), rep(512);
        const bool pub = toPubService(s.sql);
        req.add(pub ? fml::SQLTEXT : fml::SQLEXEC, s.sql);
        const int rc = c.call(pub ? "MPubService" : "MExecSqlDB", req, rep, 0);
        const auto msg = rep.get(fml::RETMSG, 0);
        EXPECT_EQ(rc, 0) << s.name << ": " << (msg ? std::string(*msg) : c.lastDetail()) << "\n" << s.sql;
        if (rc == 0 && s.expectRows) {
            EXPECT_GT(rep.occurrences(fml::FIELD(1)), 0) << s.name << " found no rows\n" << s.sql;
        }
        c.abort();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus,
                         ::testing::Values("entry-gateway.sql", "common.sql", "charging.sql", "refunds.sql",
                                           "reports.sql", "controls.sql", "refundorders.sql", "screens.sql"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(0, n.find('.'));
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });
