// The reference server on PostgreSQL next to the same server on SQLite: the module's SQL
// corpus and the dialect's table give the same rows on both, transactions lock rows instead
// of the whole database, and two servers share one database.
#include "atmi/atmi.h"
#include "dialect/dialect.h"
#include "dialect_cases.h"
#include "fml/fields.h"
#include "pg_cluster.h"
#include "staticexport.h"
#include "store.h"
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

// The SYSDATE both stores report, so expressions that read the current date give the same text on
// both. pairFor hands it to the SQLite dialect and also stores it as a database setting on the
// PostgreSQL side.
constexpr const char* kSysdate = "2024-05-15 10:30:00";

// Declares `pg` in the test body and skips the test with the cluster's reason when shared() gives
// null. The void cast keeps tests that never use `pg` directly free of an unused-variable warning.
#define NEED_POSTGRES()                                                                       \
    PgCluster* pg = PgCluster::shared();                                                      \
    if (!pg) GTEST_SKIP() << "PostgreSQL cannot start here: " << PgCluster::unavailable();   \
    (void)pg

// Both stores with the same seeds; PostgreSQL's database gets SYSDATE fixed as the SQLite
// dialect has it for the whole process.
struct Pair {
    // lite is started without a db, so it runs on the server's default store; post runs on the
    // database at url.
    std::unique_ptr<TestServer> lite, post;
    std::string url;
};

// An empty db leaves TestServer on its default store. The seeds are moved into the options, so the
// caller's vector is taken by value.
std::unique_ptr<TestServer> start(std::vector<std::string> seeds, const std::string& db = {}) {
    TestServer::Options o;
    o.fixtures = std::move(seeds);
    o.db = db;
    return std::make_unique<TestServer>(std::move(o));
}

// Pairs are kept per name in a static map for the whole process, so tests asking for the same name
// ("cases" is used twice) share one pair of servers and one database and see each other's
// committed rows. A second call with the same name ignores its seeds. The name is spliced unquoted
// into SQL below, so it must be a plain identifier.
Pair& pairFor(const std::string& name, const std::vector<std::string>& seeds) {
    static std::map<std::string, Pair> pairs;
    auto it = pairs.find(name);
    if (it != pairs.end()) return it->second;
    // Fixed before either server starts, so the SQLite server never sees the real clock.
    dialect::fixSysdate(kSysdate);
    Pair p;
    p.url = PgCluster::shared()->createDatabase(name);
    // ALTER DATABASE ... SET applies only to sessions opened afterwards, so it must come before
    // the PostgreSQL server connects at the next line but one.
    PgCluster::shared()->query(p.url, std::string("ALTER DATABASE ") + name + " SET zorvik.sysdate = '" + kSysdate + "'");
    p.lite = start(seeds);
    p.post = start(seeds, p.url);
    return pairs.emplace(name, std::move(p)).first->second;
}

// Written once per process into a temporary directory. The function-local static runs the lambda
// only on the first call, and later calls return the same path.
std::string caseFixture() {
    static const std::string file = [] {
        const std::string f = testsupport::makeTempDir() + "/cases.sql";
        std::ofstream(f) << dialect_cases::kFixture;
        return f;
    }();
    return file;
}

// Despite its name, this is true for the four row verbs select, insert, update and delete. It
// compares the first six characters, lowercased, after leading spaces and opening parentheses. For
// example, "  (SELECT x" gives "select" and is true. "with a as ..." gives "with a" and "begin
// ..." gives "begin ", so both go to the execute service.
bool isSelect(const std::string& sql) {
    std::string head;
    for (char c : sql) {
        // Spaces and '(' are skipped only before the first kept character; once head has one,
        // later spaces are kept as part of it.
        if (head.empty() && (std::isspace(static_cast<unsigned char>(c)) || c == '(')) continue;
        head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (head.size() == 6) break;
    }
    return head == "select" || head == "insert" || head == "update" || head == "delete";
}

// The reply's rows as lines of '|'-separated values, or "ERROR: " and the message. With
// header, the column names and lengths (NAME:LEN|...) come first, on a line of their own.
std::string run(atmi::Client& c, const std::string& sql, bool header = false) {
    // The request is sized to the statement plus 256, so a long SQL text fits in the field.
    fml::Buffer req(static_cast<long>(sql.size()) + 256), rep(512);
    // Row statements go to MPubService as SQLTEXT. Everything else (DDL, blocks) goes to
    // MExecSqlDB as SQLEXEC.
    const bool pub = isSelect(sql);
    req.add(pub ? fml::SQLTEXT : fml::SQLEXEC, sql);
    if (c.call(pub ? "MPubService" : "MExecSqlDB", req, rep, 0) != 0) {
        const auto m = rep.get(fml::RETMSG, 0);
        // The reply's RETMSG is preferred; the client's lastDetail stands in when the reply
        // carries none.
        return "ERROR: " + (m ? std::string(*m) : c.lastDetail());
    }
    const auto count = rep.get(fml::COLCOUNT, 0);
    // With no COLCOUNT there are zero columns, hence no rows. A DDL statement or an insert
    // therefore yields "", which the tests compare against, or just "\n" with header.
    const int cols = count ? std::stoi(std::string(*count)) : 0;
    std::string rows;
    if (header) {
        for (int col = 0; col < cols; ++col) {
            const auto name = rep.get(fml::COLNAME, col);
            const auto len = rep.get(fml::COLLEN, col);
            rows += (col ? "|" : "") + std::string(name ? *name : "?") + ":" + std::string(len ? *len : "?");
        }
        rows += "\n";
    }
    // The row count is the number of occurrences of FIELD(1). Column col lives in FIELD(col + 1),
    // and row r is occurrence r of each field. A missing value leaves an empty cell. Rows are
    // joined without a trailing newline, so one column holding 0, 10 and 100 gives "0\n10\n100".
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


// Every case is checked against its expected text on SQLite first. A failure on that line points
// at the table, and a failure on the next points at the PostgreSQL store.
TEST(PostgresStore, DialectTableGivesTheSameValuesOnBothStores) {
    NEED_POSTGRES();
    Pair& p = pairFor("cases", {caseFixture()});
    atmi::Client lite, post;
    ASSERT_EQ(lite.open(p.lite->address()), 0);
    ASSERT_EQ(post.open(p.post->address()), 0) << post.lastDetail();
    for (const auto& c : dialect_cases::kExpressions) {
        // Each expression is wrapped as a one-row select from dual.
        const std::string sql = std::string("select ") + c.sql + " from dual";
        const std::string want = run(lite, sql);
        EXPECT_EQ(want, c.expected) << sql;
        EXPECT_EQ(run(post, sql), want) << sql;
    }
    for (const auto& c : dialect_cases::kQueries) {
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
    // The corpus is read from the source tree, not the build directory.
    std::ifstream in(testsupport::sourcePath("tests/fixtures/corpus/" + file));
    std::vector<CorpusStatement> out;
    CorpusStatement cur;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a carriage return so files with CRLF endings parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("-- name:", 0) == 0) {
            // The name is the text after "-- name:" with leading spaces skipped. A new marker
            // replaces cur, so a statement left without its "/" is dropped.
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
    // An error passes through untouched so the assertion shows the message.
    if (rows.rfind("ERROR: ", 0) == 0) return rows;
    std::vector<std::string> lines;
    std::istringstream in(rows);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The header line is sorted in with the rows. Both sides are sorted the same way, so the
    // comparison still holds. Every line ends with '\n', so "b\na" becomes "a\nb\n".
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The parameter is a corpus file name under tests/fixtures/corpus.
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
        // header is true, so column names and lengths must also agree, not just the values.
        const std::string want = sortedRows(run(lite, s.sql, true));
        const std::string got = sortedRows(run(post, s.sql, true));
        lite.abort();
        post.abort();
        // SQLite must answer without error, or two identical errors would pass the next check.
        EXPECT_EQ(want.rfind("ERROR: ", 0), std::string::npos) << want << "\n" << s.sql;
        EXPECT_EQ(got, want) << s.name << "\n" << s.sql;
    }
}

// Test names may hold only letters, digits and underscores, so the lambda cuts the extension and
// turns '-' into '_': "entry-gateway.sql" becomes "entry_gateway".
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

// ---- transactions: row locks instead of one writer at a time --------------------------------

std::string counterFixture() {
    // Three rows with ids 1 to 3, each with n = 0. Every test that uses it gets its own database,
    // so each starts from 0|0|0.
    static const std::string file = [] {
        const std::string f = testsupport::makeTempDir() + "/counters.sql";
        std::ofstream(f) << "create table tx_counter (id integer primary key, n integer not null);\n"
                            "insert into tx_counter values (1, 0), (2, 0), (3, 0);\n";
        return f;
    }();
    return file;
}

// Sends any statement as SQLTEXT to MPubService and returns only the call's status (0 on success);
// the reply rows are discarded.
int update(atmi::Client& c, const std::string& sql) {
    fml::Buffer req(512), rep(512);
    req.add(fml::SQLTEXT, sql);
    return c.call("MPubService", req, rep, 0);
}

// Ordered by id, so the text is n for ids 1, 2 and 3 on three lines.
std::string counters(atmi::Client& c) { return run(c, "select n from tx_counter order by id"); }

TEST(PostgresStore, CountersChargingDifferentRowsDoNotWaitForEachOther) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("rows");
    auto server = start({counterFixture()}, url);
    atmi::Client a, b, reader;
    ASSERT_EQ(a.open(server->address()), 0) << a.lastDetail();
    ASSERT_EQ(b.open(server->address()), 0);
    ASSERT_EQ(reader.open(server->address()), 0);
    ASSERT_EQ(a.begin(30), 0);
    ASSERT_EQ(update(a, "update tx_counter set n = n + 1 where id = 1"), 0) << a.lastDetail();
    // a holds its transaction open (an operator answering a question); b goes on at once
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(b.begin(30), 0) << b.lastDetail();
    ASSERT_EQ(update(b, "update tx_counter set n = n + 10 where id = 2"), 0) << b.lastDetail();
    ASSERT_EQ(b.commit(), 0) << b.lastDetail();
    // b's whole transaction must finish well within 5 s while a still holds row 1.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // a writing call outside any transaction does not wait either
    EXPECT_EQ(update(reader, "update tx_counter set n = n + 100 where id = 3"), 0) << reader.lastDetail();
    // what a has not committed is not seen
    EXPECT_EQ(counters(reader), "0\n10\n100");
    ASSERT_EQ(a.commit(), 0) << a.lastDetail();
    EXPECT_EQ(counters(reader), "1\n10\n100");
}

TEST(PostgresStore, CountersChargingTheSameRowAreSeparatedByItsLock) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("samerow");
    auto server = start({counterFixture()}, url);
    atmi::Client a, reader;
    ASSERT_EQ(a.open(server->address()), 0) << a.lastDetail();
    ASSERT_EQ(reader.open(server->address()), 0);
    ASSERT_EQ(a.begin(30), 0);
    ASSERT_EQ(update(a, "update tx_counter set n = n + 1 where id = 1"), 0);
    // b runs on its own thread because its update blocks on row 1, which a holds. The returned
    // string names the step that failed.
    auto second = std::async(std::launch::async, [&] {
        atmi::Client b;
        if (b.open(server->address()) != 0 || b.begin(30) != 0) return std::string("no connection");
        if (update(b, "update tx_counter set n = n * 10 where id = 1") != 0) return "update: " + b.lastDetail();
        return b.commit() == 0 ? std::string("ok") : "commit: " + b.lastDetail();
    });
    // Still unfinished after 500 ms shows b is waiting on the row.
    EXPECT_EQ(second.wait_for(500ms), std::future_status::timeout) << "the second counter did not wait for the row";
    ASSERT_EQ(a.commit(), 0);
    EXPECT_EQ(second.get(), "ok");
    EXPECT_EQ(counters(reader), "10\n0\n0");  // (0 + 1) * 10: the second saw the first's commit
}

TEST(PostgresStore, AbortAndAFailedServiceRollTheTransactionBack) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("rollback");
    auto server = start({counterFixture()}, url);
    atmi::Client a;
    ASSERT_EQ(a.open(server->address()), 0) << a.lastDetail();
    ASSERT_EQ(a.begin(30), 0);
    ASSERT_EQ(update(a, "update tx_counter set n = 5 where id = 1"), 0);
    ASSERT_EQ(a.abort(), 0);
    EXPECT_EQ(counters(a), "0\n0\n0");
    // a failing statement inside the transaction: the rest of it still runs, the commit refuses
    ASSERT_EQ(a.begin(30), 0);
    ASSERT_EQ(update(a, "update tx_counter set n = 5 where id = 1"), 0);
    // The call fails, but the transaction stays open: the next line still sees a's own n = 5.
    EXPECT_NE(update(a, "update tx_counter set n = no_such_column where id = 2"), 0);
    EXPECT_EQ(run(a, "select n from tx_counter where id = 1"), "5");
    // Commit is refused with TPEABORT, and the following read shows the earlier n = 5 was rolled
    // back too.
    EXPECT_EQ(a.commit(), atmi::TPEABORT);
    EXPECT_EQ(counters(a), "0\n0\n0");
}

TEST(PostgresStore, TwoServersServeOneDatabase) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("shared");
    // both start at once: one of them makes the schema, the other waits for it
    auto first = std::async(std::launch::async, [&] { return start({counterFixture()}, url); });
    auto second = std::async(std::launch::async, [&] { return start({}, url); });
    auto one = first.get();
    auto two = second.get();
    // Different addresses show these are two separate servers.
    ASSERT_NE(one->address(), two->address());
    atmi::Client a, b;
    ASSERT_EQ(a.open(one->address()), 0) << a.lastDetail();
    ASSERT_EQ(b.open(two->address()), 0) << b.lastDetail();
    // a row written through one server is read through the other once committed
    ASSERT_EQ(a.begin(30), 0);
    ASSERT_EQ(update(a, "update tx_counter set n = 7 where id = 1"), 0);
    // b reads through the other server and still sees 0, because a has not committed.
    EXPECT_EQ(counters(b), "0\n0\n0");
    // the row lock holds across servers
    auto waiting = std::async(std::launch::async, [&] {
        atmi::Client c;
        if (c.open(two->address()) != 0) return std::string("no connection");
        // c runs outside any transaction on the second server. It blocks on a's lock, then adds 1
        // to a's committed 7, giving 8.
        return update(c, "update tx_counter set n = n + 1 where id = 1") == 0 ? std::string("ok") : c.lastDetail();
    });
    EXPECT_EQ(waiting.wait_for(500ms), std::future_status::timeout);
    ASSERT_EQ(a.commit(), 0);
    EXPECT_EQ(waiting.get(), "ok");
    EXPECT_EQ(counters(b), "8\n0\n0");
    // sequences are the database's: numbers drawn through both servers never repeat
    ASSERT_EQ(run(a, "create sequence seq_tx start with 100 increment by 1"), "");
    std::set<std::string> drawn;
    for (int i = 0; i < 5; ++i) {
        // Draws alternate between the servers, so ten distinct values show both take numbers from
        // one sequence. The values are all three-digit strings, so the set's string order matches
        // numeric order and its first element is the smallest.
        drawn.insert(run(a, "select seq_tx.nextval from dual"));
        drawn.insert(run(b, "select seq_tx.nextval from dual"));
    }
    EXPECT_EQ(drawn.size(), 10u);
    EXPECT_EQ(*drawn.begin(), "100");
}

TEST(PostgresStore, BusinessServicesNotYetOnPostgresAreRefusedClearly) {
    NEED_POSTGRES();
    // A service registered without anyStore, as one written for SQLite alone would be.
    TestServer::Options o;
    o.db = pg->createDatabase("sqlite_only");
    o.registry.add("MTS_99_0001", {[](server::ServiceContext&) { return server::ServiceOutcome::success(); }, nullptr,
                                   "a service for SQLite only"});
    TestServer post(std::move(o));
    atmi::Client c;
    ASSERT_EQ(c.open(post.address()), 0) << c.lastDetail();
    fml::Buffer req(512), rep(512);
    req.add(fml::FIELD(1), "012612000001");
    // The handler itself would succeed, so TPESVCFAIL here comes from the server refusing to run
    // it on this store.
    EXPECT_EQ(c.call("MTS_99_0001", req, rep, 0), atmi::TPESVCFAIL);
    EXPECT_NE(c.lastDetail().find("SQLite store only"), std::string::npos) << c.lastDetail();
}

TEST(PostgresStore, NumbersReadAsOracleWritesThem) {
    NEED_POSTGRES();
    Pair& p = pairFor("cases", {caseFixture()});
    atmi::Client lite, post;
    ASSERT_EQ(lite.open(p.lite->address()), 0);
    ASSERT_EQ(post.open(p.post->address()), 0) << post.lastDetail();
    // Compares numbers as SQLite's text shows them, both bare and after concatenation, arithmetic,
    // to_char and aggregates.
    for (const char* sql : {"select amt, 'x' || amt, amt * 2, to_char(amt) from emp order by id",
                            "select sum(amt), avg(amt), max(amt) || '/' || min(amt) from emp",
                            "select id || '-' || dept || '-' || 0.50 from emp order by id"}) {
        const std::string want = run(lite, sql);
        EXPECT_EQ(run(post, sql), want) << sql;
    }
}

TEST(PostgresStore, ASessionConnectsAgainAfterTheDatabaseEndedItsConnection) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("reconnect");
    auto server = start({counterFixture()}, url);
    atmi::Client c;
    ASSERT_EQ(c.open(server->address()), 0) << c.lastDetail();
    ASSERT_EQ(counters(c), "0\n0\n0");
    // Ends every backend on the "reconnect" database except the one running this query, which
    // drops the server's connections.
    pg->query(url, "select pg_terminate_backend(pid) from pg_stat_activity where datname = 'reconnect' "
                   "and pid <> pg_backend_pid()");
    // The result is ignored on purpose; only the calls after it must succeed.
    run(c, "select 1 from dual");  // may fail: the server learns here that the connection is gone
    EXPECT_EQ(counters(c), "0\n0\n0");
    ASSERT_EQ(c.begin(30), 0) << c.lastDetail();
    EXPECT_EQ(update(c, "update tx_counter set n = 1 where id = 1"), 0) << c.lastDetail();
    EXPECT_EQ(c.commit(), 0) << c.lastDetail();
}

TEST(PostgresStore, AClerkChangesNoSchemaNotEvenInsideABlock) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("privileges");
    auto server = start({counterFixture()}, url);
    atmi::Client clerk;
    // Connects as the clerk. The admin client below opens without a credential.
    clerk.setCredential({TestServer::kClerk, TestServer::kClerkPassword});
    ASSERT_EQ(clerk.open(server->address()), 0) << clerk.lastDetail();
    for (const char* sql : {"drop table tx_counter", "begin drop table tx_counter; end;",
                            "begin update tx_counter set n = 1 where id = 1; create table x (a integer); end;"}) {
        SCOPED_TRACE(sql);
        // Each statement must be refused with text containing ORA-01031. The third also holds an
        // update, which the check after the loop shows was not kept.
        EXPECT_NE(run(clerk, sql).find("ORA-01031"), std::string::npos);
    }
    EXPECT_EQ(counters(clerk), "0\n0\n0");
    atmi::Client admin;
    ASSERT_EQ(admin.open(server->address()), 0);
    EXPECT_EQ(run(admin, "begin create table y (a integer); end;"), "");
}

TEST(PostgresStore, AStatementIsStoppedAtTheServersTimeLimit) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("timeout");
    TestServer::Options o;
    o.db = url;
    // Shortens the server's call limit to 500 ms for this server only.
    o.tune = [](server::ServerOptions& so) { so.callTimeout = std::chrono::milliseconds(500); };
    TestServer server(o);
    atmi::Client c;
    ASSERT_EQ(c.open(server.address()), 0) << c.lastDetail();
    fml::Buffer req(512), rep(512);
    req.add(fml::SQLTEXT, "select pg_sleep(5) from dual");
    const auto started = std::chrono::steady_clock::now();
    // pg_sleep(5) outlasts the 500 ms limit. Returning within 3 s shows the statement was stopped
    // rather than waited out, and the same client keeps working afterwards.
    EXPECT_EQ(c.call("MPubService", req, rep, 0), atmi::TPETIME) << c.lastDetail();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(run(c, "select 'still here' from dual"), "still here");
}

}  // namespace

// A client that stops waiting leaves no statement behind in PostgreSQL: the server cancels it.
TEST(PostgresStore, AStatementIsStoppedWhenItsClientIsGone) {
    NEED_POSTGRES();
    const std::string url = pg->createDatabase("gone");
    TestServer::Options o;
    o.db = url;
    TestServer server(o);
    // Counts active backends on "gone" running pg_sleep. It excludes its own connection, whose
    // query text also contains pg_sleep.
    const auto sleeping = [&] {
        return pg->query(url, "select count(*) from pg_stat_activity where datname = 'gone' and state = 'active' "
                              "and query like '%pg_sleep%' and pid <> pg_backend_pid()")[0][0];
    };
    {
        atmi::Client impatient;
        ASSERT_EQ(impatient.open(server.address(), 5, 1), 0) << impatient.lastDetail();  // waits 1 s for a reply
        fml::Buffer req(512), rep(512);
        req.add(fml::SQLTEXT, "select pg_sleep(30) from dual");
        EXPECT_EQ(impatient.call("MPubService", req, rep, 0), atmi::TPETIME);
    }
    // Cancelling is not instant once the client is gone, so this polls every 50 ms for up to 5 s.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (sleeping() != "0" && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sleeping(), "0");
    atmi::Client next;
    ASSERT_EQ(next.open(server.address()), 0) << next.lastDetail();
    EXPECT_EQ(run(next, "select 'still serving' from dual"), "still serving");
}

// The parameter table file written from PostgreSQL is byte for byte the one SQLite gives.
TEST(PostgresStore, TheParameterTableFileIsTheSameFromBothStores) {
    NEED_POSTGRES();
    // "demo" has a database of its own, so the rows inserted below reach no other pair's tests.
    Pair& p = pairFor("demo", {testsupport::sourcePath("db/demo.sql")});
    // Reads the static rows straight from the store at path, which is either a SQLite file or a
    // PostgreSQL URL, and encodes them. EXPECT is used because a lambda returning a value cannot
    // hold ASSERT.
    const auto fileOf = [](const std::string& path) {
        server::StoreOptions o;
        o.path = path;
        server::Store store(o);
        std::string error;
        std::unique_ptr<server::Db> db = store.connect(error);
        EXPECT_TRUE(db) << error;
        std::vector<server::StaticRow> rows;
        // `db &&` keeps a failed connect from being dereferenced.
        EXPECT_TRUE(db && server::readStaticRows(server::DbRef(db->handle(), db->pg()), rows, error)) << error;
        return server::encodeStaticData(rows);
    };
    // Codes that a collation orders otherwise than their bytes: 'B' (66) before 'a' and 'b'.
    for (TestServer* server : {p.lite.get(), p.post.get()}) {
        atmi::Client c;
        ASSERT_EQ(c.open(server->address()), 0) << c.lastDetail();
        // The same three rows go to each store through its own server. An insert returns no
        // columns, so success reads as "".
        ASSERT_EQ(run(c, "insert into tsm_para_value (para_id, value_id, value, seq, state) select '999', 'b', '乙', 0, '1' "
                         "from dual union all select '999', 'B', '丙', 0, '1' from dual union all "
                         "select '999', 'a', '甲', 0, '1' from dual"), "");
    }
    // The SQLite side is read from the server's file; the PostgreSQL side from the pair's URL.
    const std::string lite = fileOf(p.lite->dbPath()), post = fileOf(p.url);
    // A minimum size keeps two empty encodings from passing as equal.
    EXPECT_GT(lite.size(), 1000u);
    EXPECT_TRUE(lite == post) << "SQLite " << lite.size() << " bytes, PostgreSQL " << post.size() << " bytes";
}
