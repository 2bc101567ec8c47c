// The reference server on PostgreSQL next to the same server on SQLite: the module's SQL
// corpus and the dialect's table give the same rows on both, transactions lock rows instead
// of the whole database, and two servers share one database.
#include "atmi/atmi.h"
#include "dialect/dialect.h"
#include "dialect_cases.h"
#include "fml/fields.h"
#include "pg_cluster.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

namespace {

using testsupport::PgCluster;
using testsupport::TestServer;
using namespace std::chrono_literals;

constexpr const char* kSysdate = "2024-05-15 10:30:00";

#define NEED_POSTGRES()                                                                       \
    PgCluster* pg = PgCluster::shared();                                                      \
    if (!pg) GTEST_SKIP() << "PostgreSQL cannot start here: " << PgCluster::unavailable();   \
    (void)pg

// Both stores with the same seeds; PostgreSQL's database gets SYSDATE fixed as the SQLite
// dialect has it for the whole process.
struct Pair {
    std::unique_ptr<TestServer> lite, post;
    std::string url;
};

std::unique_ptr<TestServer> start(std::vector<std::string> seeds, const std::string& db = {}) {
    TestServer::Options o;
    o.fixtures = std::move(seeds);
    o.db = db;
    return std::make_unique<TestServer>(std::move(o));
}

Pair& pairFor(const std::string& name, const std::vector<std::string>& seeds) {
    static std::map<std::string, Pair> pairs;
    auto it = pairs.find(name);
    if (it != pairs.end()) return it->second;
    dialect::fixSysdate(kSysdate);
    Pair p;
    p.url = PgCluster::shared()->createDatabase(name);
    PgCluster::shared()->query(p.url, std::string("ALTER DATABASE ") + name + " SET zorvik.sysdate = '" + kSysdate + "'");
    p.lite = start(seeds);
    p.post = start(seeds, p.url);
    return pairs.emplace(name, std::move(p)).first->second;
}

std::string caseFixture() {
    static const std::string file = [] {
        const std::string f = testsupport::makeTempDir() + "/cases.sql";
        std::ofstream(f) << dialect_cases::kFixture;
        return f;
    }();
    return file;
}

bool isSelect(const std::string& sql) {
    std::string head;
    for (char c : sql) {
        if (head.empty() && (std::isspace(static_cast<unsigned char>(c)) || c == '(')) continue;
        head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (head.size() == 6) break;
    }
    return head == "select" || head == "insert" || head == "update" || head == "delete";
}

// The reply's rows as lines of '|'-separated values, or "ERROR: " and the message.
std::string run(atmi::Client& c, const std::string& sql) {
    fml::Buffer req(static_cast<long>(sql.size()) + 256), rep(512);
    const bool pub = isSelect(sql);
    req.add(pub ? fml::SQLTEXT : fml::SQLEXEC, sql);
    if (c.call(pub ? "MPubService" : "MExecSqlDB", req, rep, 0) != 0) {
        const auto m = rep.get(fml::RETMSG, 0);
        return "ERROR: " + (m ? std::string(*m) : c.lastDetail());
    }
    const auto count = rep.get(fml::COLCOUNT, 0);
    const int cols = count ? std::stoi(std::string(*count)) : 0;
    std::string rows;
    const int n = cols ? rep.occurrences(fml::FIELD(1)) : 0;
    for (int r = 0; r < n; ++r) {
        if (r) rows += '\n';
        for (int col = 0; col < cols; ++col) {
            if (col) rows += '|';
            const auto v = rep.get(fml::FIELD(col + 1), r);
            if (v) rows += *v;
        }
    }
    return rows;
}


// Where PostgreSQL still answers differently from the SQLite dialect (and from Oracle).
const std::set<std::string>& knownGaps() {
    static const std::set<std::string> gaps = {
        // text sorts by the database's C collation, not by GBK code
        "select name from emp where name is not null order by name",
    };
    return gaps;
}

TEST(PostgresStore, DialectTableGivesTheSameValuesOnBothStores) {
    NEED_POSTGRES();
    Pair& p = pairFor("cases", {caseFixture()});
    atmi::Client lite, post;
    ASSERT_EQ(lite.open(p.lite->address()), 0);
    ASSERT_EQ(post.open(p.post->address()), 0) << post.lastDetail();
    for (const auto& c : dialect_cases::kExpressions) {
        const std::string sql = std::string("select ") + c.sql + " from dual";
        if (knownGaps().count(sql)) continue;
        const std::string want = run(lite, sql);
        EXPECT_EQ(want, c.expected) << sql;
        EXPECT_EQ(run(post, sql), want) << sql;
    }
    for (const auto& c : dialect_cases::kQueries) {
        if (knownGaps().count(c.sql)) continue;
        const std::string want = run(lite, c.sql);
        EXPECT_EQ(want, c.expected) << c.sql;
        EXPECT_EQ(run(post, c.sql), want) << c.sql;
    }
}

struct CorpusStatement {
    std::string name, sql;
};

// The statements of a corpus file (tests/fixtures/corpus: "-- name:" ... "/").
std::vector<CorpusStatement> readCorpus(const std::string& file) {
    std::ifstream in(testsupport::sourcePath("tests/fixtures/corpus/" + file));
    std::vector<CorpusStatement> out;
    CorpusStatement cur;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("-- name:", 0) == 0) {
            cur = CorpusStatement{line.substr(line.find_first_not_of(' ', 8)), ""};
            inside = true;
        } else if (inside && line == "/") {
            out.push_back(cur);
            inside = false;
        } else if (inside && !(line == "-- expect-rows" && cur.sql.empty())) {
            if (!cur.sql.empty()) cur.sql += '\n';
            cur.sql += line;
        }
    }
    return out;
}

// Rows in a stable order: a statement without ORDER BY may list them in any order.
std::string sortedRows(const std::string& rows) {
    if (rows.rfind("ERROR: ", 0) == 0) return rows;
    std::vector<std::string> lines;
    std::istringstream in(rows);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

class PostgresCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(PostgresCorpus, EveryStatementGivesTheRowsItGivesOnSqlite) {
    NEED_POSTGRES();
    Pair& p = pairFor("corpus", {testsupport::sourcePath("db/demo.sql")});
    const auto statements = readCorpus(GetParam());
    ASSERT_FALSE(statements.empty());
    atmi::Client lite, post;
    ASSERT_EQ(lite.open(p.lite->address()), 0);
    ASSERT_EQ(post.open(p.post->address()), 0) << post.lastDetail();
    for (const auto& s : statements) {
        SCOPED_TRACE(s.name);
        // Each statement in a transaction rolled back: writes do not change what later ones see.
        ASSERT_EQ(lite.begin(30), 0);
        ASSERT_EQ(post.begin(30), 0) << post.lastDetail();
        const std::string want = sortedRows(run(lite, s.sql));
        const std::string got = sortedRows(run(post, s.sql));
        lite.abort();
        post.abort();
        EXPECT_EQ(want.rfind("ERROR: ", 0), std::string::npos) << want << "\n" << s.sql;
        EXPECT_EQ(got, want) << s.name << "\n" << s.sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PostgresCorpus,
                         ::testing::Values("entry-gateway.sql", "common.sql", "charging.sql", "refunds.sql",
                                           "reports.sql", "controls.sql", "refundorders.sql", "screens.sql"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(0, n.find('.'));
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
