// The application server over loopback through the client transport.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "test_server.h"
#include "wire/io.h"
#include "wire/protocol.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using atmi::Client;
using testsupport::TestServer;

namespace {

// Builds the options each test's server starts with: the transport schema fixture, plus two
// services registered only for these tests. One writes a row and then fails. The other sleeps for
// a number of milliseconds given in the request.
TestServer::Options transportOptions() {
    TestServer::Options o;
    o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
    // A service that writes a row and then fails: its write must never land.
    o.registry.add("TEST_WRITE_THEN_FAIL",
                   {[](server::ServiceContext& c) {
                        // The result of sqlite3_exec is not checked. The tests only need the row
                        // to be absent after the failure outcome is returned.
                        sqlite3_exec(c.db, "insert into t values ('failed', 1, null)", nullptr, nullptr, nullptr);
                        return server::ServiceOutcome::failure("refused on purpose");
                    },
                    nullptr, "test"});
    o.registry.add("TEST_SLEEP",
                   {[](server::ServiceContext& c) {
                        // The delay comes from the request's field 1 and is parsed with std::stoi,
                        // which throws on non-numeric text. For example, "1300" sleeps 1.3 s,
                        // which is longer than a one-second transaction timeout.
                        std::this_thread::sleep_for(std::chrono::milliseconds(
                            std::stoi(server::requestField(c.request, 1))));
                        return server::ServiceOutcome::success("slept");
                    },
                    [](const fml::Buffer&) { return false; }, "test"});
    return o;
}

fml::Buffer sqlRequest(fml::FLDID32 field, const std::string& sql) {
    // Starts at 1 << 16 = 65536 bytes, room for a long SQL text.
    fml::Buffer b(1 << 16);
    b.add(field, sql);
    return b;
}

// Sends one SQL text to MPubService in SQLTEXT. Returns the call's code, 0 or an atmi error
// number, and overwrites reply.
int sql(Client& c, const std::string& text, fml::Buffer& reply, long flags = 0) {
    return c.call("MPubService", sqlRequest(fml::SQLTEXT, text), reply, flags);
}

// A missing occurrence becomes "<absent>", so a failed EXPECT_EQ prints a readable value instead
// of touching an empty optional.
std::string get(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string("<absent>");
}

class ServerTest : public ::testing::Test {
protected:
    // Every test builds its own server from transportOptions, so rows written in one test are not
    // seen by another.
    ServerTest() : server(transportOptions()) {}
    // Connecting in SetUp rather than in the constructor lets ASSERT_EQ stop the test and print
    // the client's last detail when the open fails.
    void SetUp() override { ASSERT_EQ(client.open(server.address()), 0) << client.lastDetail(); }
    TestServer server;
    Client client;
    // Only 512 bytes to start, so larger replies must make the client grow the buffer.
    fml::Buffer reply{512};
};

}  // namespace

// The pair fixture holds three rows. Column names come back upper-cased in COLNAME. Each column n
// is FIELD(n), with one occurrence per row, so FIELD(2) occurrence 1 is the second row's qty.
TEST_F(ServerTest, SelectReplyIsColumnMajorWithAColumnList) {
    ASSERT_EQ(sql(client, "select name, qty from pair order by name", reply), 0);
    EXPECT_EQ(get(reply, fml::RETCODE), "0");
    EXPECT_EQ(reply.occurrences(fml::RETMSG), 1);
    EXPECT_EQ(get(reply, fml::COLCOUNT), "2");
    EXPECT_EQ(reply.occurrences(fml::COLNAME), 2);
    EXPECT_EQ(reply.occurrences(fml::COLLEN), 2);
    EXPECT_EQ(get(reply, fml::COLNAME, 0), "NAME");
    EXPECT_EQ(get(reply, fml::COLNAME, 1), "QTY");
    ASSERT_EQ(reply.occurrences(fml::FIELD(1)), 3);
    ASSERT_EQ(reply.occurrences(fml::FIELD(2)), 3);
    EXPECT_EQ(get(reply, fml::FIELD(1), 2), "c");
    EXPECT_EQ(get(reply, fml::FIELD(2), 1), "2.5");
    // The reply buffer grew to hold the reply.
    EXPECT_GE(reply.allocated(), reply.usedSize());
}

// The callback receives the gathered buffer after each part arrives, so seen holds the running row
// count at each part.
TEST_F(ServerTest, ALargeResultArrivesInPartsWholeAndInOrder) {
    // 30,000 rows of about 40 bytes: several parts ahead of the final reply.
    server.query("insert into big (id, c1) with recursive n(i) as (select 1 union all select i + 1 from n "
                 "where i < 30000) select i, 'row ' || i || ' of the big table' from n");
    std::vector<int> seen;
    fml::Buffer req(4096);
    req.add(fml::SQLTEXT, "select id, c1 from big order by id");
    ASSERT_EQ(client.call("MPubService", req, reply, 0, [&](const fml::Buffer& gathered) {
        seen.push_back(gathered.occurrences(fml::FIELD(1)));
    }), 0);
    // At least two parts must come before the final reply. The counts must not shrink, because
    // each part adds to what was already gathered.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.back(), 30000);  // the last rows come with the final reply
    ASSERT_EQ(reply.occurrences(fml::FIELD(1)), 30000);
    ASSERT_EQ(reply.occurrences(fml::FIELD(2)), 30000);
    // Checks the first two rows, the rows on both sides of the first part's boundary, and the last
    // row. Occurrence r holds id r + 1.
    for (int r : {0, 1, seen.front() - 1, seen.front(), 29999}) {
        EXPECT_EQ(get(reply, fml::FIELD(1), r), std::to_string(r + 1));
        EXPECT_EQ(get(reply, fml::FIELD(2), r), "row " + std::to_string(r + 1) + " of the big table");
    }
    // Although several parts were merged, the column count, column list and return code each
    // appear only once.
    EXPECT_EQ(reply.occurrences(fml::COLCOUNT), 1);
    EXPECT_EQ(reply.occurrences(fml::COLNAME), 2);
    EXPECT_EQ(reply.occurrences(fml::RETCODE), 1);
    // A statement that fails after some parts went out: the parts are dropped.
    ASSERT_EQ(sql(client, "select id, c1, 1 / (id - 25000) x from big order by id", reply), atmi::TPESVCFAIL);
    EXPECT_EQ(reply.occurrences(fml::FIELD(1)), 0);
    // The database's error text is passed through unchanged in RETMSG.
    EXPECT_NE(get(reply, fml::RETMSG).find("ORA-01476"), std::string::npos) << get(reply, fml::RETMSG);
    // The connection is still in step.
    EXPECT_EQ(sql(client, "select count(*) from big", reply), 0);
    EXPECT_EQ(get(reply, fml::FIELD(1)), "30000");
}

TEST_F(ServerTest, EmptySelectStillDescribesItsColumns) {
    ASSERT_EQ(sql(client, "select name from pair where 1 = 0", reply), 0);
    EXPECT_EQ(get(reply, fml::COLCOUNT), "1");
    EXPECT_EQ(reply.occurrences(fml::FIELD(1)), 0);
}

TEST_F(ServerTest, DmlRepliesWithoutAColumnListAndChangesTheDatabase) {
    ASSERT_EQ(sql(client, "insert into t values ('k1', 10, 'x')", reply), 0);
    EXPECT_EQ(get(reply, fml::RETCODE), "0");
    EXPECT_EQ(reply.occurrences(fml::COLCOUNT), 0);
    ASSERT_EQ(sql(client, "update t set v = v + 5 where k = 'k1'", reply), 0);
    EXPECT_EQ(server.scalar("select v from t where k = 'k1'"), "15");
    ASSERT_EQ(sql(client, "delete from t", reply), 0);
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
}

TEST_F(ServerTest, OtherStatementsGoThroughMExecSqlDBWithAColumnList) {
    // MExecSqlDB reads its statement from SQLEXEC, not SQLTEXT. A DDL statement still gets a
    // column list, with COLCOUNT "0".
    ASSERT_EQ(client.call("MExecSqlDB", sqlRequest(fml::SQLEXEC, "create table extra (a text)"), reply, 0), 0);
    EXPECT_EQ(get(reply, fml::COLCOUNT), "0");
    ASSERT_EQ(client.call("MExecSqlDB",
                          sqlRequest(fml::SQLEXEC, "with x as (select qty from pair) select sum(qty) total from x"),
                          reply, 0),
              0);
    EXPECT_EQ(get(reply, fml::COLCOUNT), "1");
    // The alias "total" comes back upper-cased, like a table column.
    EXPECT_EQ(get(reply, fml::COLNAME), "TOTAL");
    EXPECT_EQ(get(reply, fml::FIELD(1)), "6.5");
}

TEST_F(ServerTest, FailuresComeBackAsErrorNumbersWithTheDatabaseMessage) {
    // A failed statement makes the call return TPESVCFAIL and puts RETCODE "-1" in the reply.
    EXPECT_EQ(sql(client, "select * from no_such_table", reply), atmi::TPESVCFAIL);
    EXPECT_EQ(get(reply, fml::RETCODE), "-1");
    EXPECT_NE(get(reply, fml::RETMSG).find("no_such_table"), std::string::npos);
    // An unknown service gives TPENOENT. A request that carries no SQL text fails inside
    // MPubService itself.
    EXPECT_EQ(client.call("MNO_SUCH_SVC", fml::Buffer(64), reply, 0), atmi::TPENOENT);
    EXPECT_EQ(client.call("MPubService", fml::Buffer(64), reply, 0), atmi::TPESVCFAIL);
    // A failure does not end the connection.
    EXPECT_EQ(sql(client, "select 1 from dual", reply), 0);
}

TEST_F(ServerTest, TransactionCommitMakesBothCallsVisibleTogether) {
    // A second connection observes only what has been committed.
    Client other;
    ASSERT_EQ(other.open(server.address()), 0);
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(sql(client, "insert into t values ('a', 1, null)", reply), 0);
    // MExecSqlDBTw takes its statement from FIELD(1). Both inserts join the transaction opened by
    // begin, so they must appear together.
    ASSERT_EQ(client.call("MExecSqlDBTw", [] {
        fml::Buffer b(1024);
        b.add(fml::FIELD(1), "insert into t values ('b', 2, null)");
        return b;
    }(), reply, 0), 0);
    fml::Buffer seen(512);
    ASSERT_EQ(sql(other, "select count(*) from t", seen), 0);
    EXPECT_EQ(get(seen, fml::FIELD(1)), "0");  // nothing before the commit
    ASSERT_EQ(client.commit(), 0);
    ASSERT_EQ(sql(other, "select count(*) from t", seen), 0);
    EXPECT_EQ(get(seen, fml::FIELD(1)), "2");
}

TEST_F(ServerTest, AbortLeavesNothing) {
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(sql(client, "insert into t values ('a', 1, null)", reply), 0);
    ASSERT_EQ(client.abort(), 0);
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
    // After abort there is no transaction to end, so commit reports a protocol error.
    EXPECT_EQ(client.commit(), atmi::TPEPROTO);  // nothing open any more
}

TEST_F(ServerTest, AFailedServiceMakesTheTransactionRollBackOnly) {
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(sql(client, "insert into t values ('good', 1, null)", reply), 0);
    // Both the earlier good insert and the service's own insert must disappear once commit is
    // turned into an abort.
    EXPECT_EQ(client.call("TEST_WRITE_THEN_FAIL", fml::Buffer(64), reply, 0), atmi::TPESVCFAIL);
    EXPECT_EQ(get(reply, fml::RETMSG), "refused on purpose");
    EXPECT_EQ(client.commit(), atmi::TPEABORT);
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
}

TEST_F(ServerTest, AFailedServiceOutsideATransactionWritesNothing) {
    EXPECT_EQ(client.call("TEST_WRITE_THEN_FAIL", fml::Buffer(64), reply, 0), atmi::TPESVCFAIL);
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
}

TEST_F(ServerTest, TimedOutTransactionRollsBackAndCommitReportsTheTimeout) {
    // A one-second timeout. The 1.5 s sleep below lets the server roll back on its own while the
    // client is idle.
    ASSERT_EQ(client.begin(1), 0);
    ASSERT_EQ(sql(client, "insert into t values ('late', 1, null)", reply), 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");  // rolled back while idle
    // The timeout is reported to the client at commit, not at the moment of the rollback.
    EXPECT_EQ(client.commit(), atmi::TPETIME);
    // The lock is gone: another client writes at once.
    Client other;
    ASSERT_EQ(other.open(server.address()), 0);
    EXPECT_EQ(sql(other, "insert into t values ('next', 1, null)", reply), 0);
}

TEST_F(ServerTest, ACallThatOutlivesTheTransactionTimeoutIsRolledBack) {
    ASSERT_EQ(client.begin(1), 0);
    ASSERT_EQ(sql(client, "insert into t values ('x', 1, null)", reply), 0);
    fml::Buffer req(256);
    req.add(fml::FIELD(1), "1300");
    // 1300 ms is longer than the one-second timeout, so the call itself returns TPETIME and the
    // client is no longer in the transaction.
    EXPECT_EQ(client.call("TEST_SLEEP", req, reply, 0), atmi::TPETIME);
    EXPECT_FALSE(client.inTransaction());
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
}

TEST_F(ServerTest, DroppedClientRollsBackItsTransaction) {
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(sql(client, "insert into t values ('gone', 1, null)", reply), 0);
    client.close();  // the connection ends with the transaction open
    Client other;
    ASSERT_EQ(other.open(server.address()), 0);
    // The write lock is released: this write waits at most for the rollback.
    ASSERT_EQ(sql(other, "insert into t values ('other', 1, null)", reply), 0);
    // Only the other client's row remains; the closed client's 'gone' row was rolled back.
    EXPECT_EQ(server.scalar("select group_concat(k) from t"), "other");
}

TEST_F(ServerTest, CallsOutsideTheTransactionSeeCommittedDataAndCommitOnTheirOwn) {
    ASSERT_EQ(client.begin(30), 0);
    ASSERT_EQ(sql(client, "insert into t values ('in', 1, null)", reply), 0);
    // TPNOTRAN runs this read outside the open transaction, so it sees only committed rows.
    ASSERT_EQ(sql(client, "select count(*) from t", reply, atmi::TPNOTRAN), 0);
    EXPECT_EQ(get(reply, fml::FIELD(1)), "0");  // the open transaction's row is not seen
    ASSERT_EQ(sql(client, "select count(*) from t", reply), 0);
    EXPECT_EQ(get(reply, fml::FIELD(1)), "1");  // inside, it is
    ASSERT_EQ(client.abort(), 0);
    // A read outside a transaction with no transaction open behaves alike.
    ASSERT_EQ(sql(client, "select count(*) from t", reply, atmi::TPNOTRAN), 0);
    EXPECT_EQ(get(reply, fml::FIELD(1)), "0");
}

TEST_F(ServerTest, ManyClientsAtOnce) {
    constexpr int kClients = 12, kCalls = 25;
    // Threads count failures instead of calling EXPECT, so that every thread runs to the end. The
    // count is checked after all joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            Client c;
            if (c.open(server.address()) != 0) {
                ++failures;
                return;
            }
            fml::Buffer r(512);
            for (int k = 0; k < kCalls; ++k) {
                // Keys such as "3-7" differ for every thread and call, so each select must find
                // exactly one row. The final total is 12 × 25 = 300.
                const std::string key = std::to_string(i) + "-" + std::to_string(k);
                if (sql(c, "insert into t values ('" + key + "', " + std::to_string(k) + ", null)", r) != 0) ++failures;
                if (sql(c, "select count(*) from t where k = '" + key + "'", r) != 0 || get(r, fml::FIELD(1)) != "1")
                    ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(server.scalar("select count(*) from t"), std::to_string(kClients * kCalls));
}

TEST_F(ServerTest, AMalformedFrameClosesOnlyThatConnection) {
    std::string host;
    std::uint16_t port = 0;
    ASSERT_TRUE(wire::parseAddress(server.address(), host, port));
    // Three byte strings that are not valid request frames. Each is sent on its own raw
    // connection, not through Client.
    for (const std::string& junk : {std::string("\x05\0\0\0\x42hello", 9), std::string("\xff\xff\xff\xff", 4),
                                   std::string("\x01\0\0\0\x02", 5)}) {
        const int fd = wire::connectTcp(host, port, wire::Clock::now() + 2s);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(wire::writeAll(fd, junk, wire::Clock::now() + 2s), wire::IoStatus::Ok);
        std::string frame;
        // The server may send one refusal reply before closing. Either way, the following read
        // must see the connection end.
        auto s = wire::readFrame(fd, frame, wire::Clock::now() + 5s);
        wire::Reply refusal;
        if (s == wire::IoStatus::Ok) {  // a refusal may come first (an oversized request is told why)
            ASSERT_TRUE(wire::decodeReply(frame, refusal));
            EXPECT_NE(refusal.error, 0u);
            s = wire::readFrame(fd, frame, wire::Clock::now() + 5s);
        }
        EXPECT_TRUE(s == wire::IoStatus::Closed || s == wire::IoStatus::Error) << wire::ioStatusText(s);
        ::close(fd);
    }
    // The fixture's own connection keeps working after the bad connections were closed.
    EXPECT_EQ(sql(client, "select 1 from dual", reply), 0);
}

TEST_F(ServerTest, CallsBeforeJoiningAreRefused) {
    std::string host;
    std::uint16_t port = 0;
    ASSERT_TRUE(wire::parseAddress(server.address(), host, port));
    // A raw connection that sends a hand-built Call without joining first.
    const int fd = wire::connectTcp(host, port, wire::Clock::now() + 2s);
    wire::Request req;
    req.op = wire::Op::Call;
    req.service = "MPubService";
    req.body = sqlRequest(fml::SQLTEXT, "delete from pair").encode();
    ASSERT_EQ(wire::writeAll(fd, wire::encodeRequest(req), wire::Clock::now() + 2s), wire::IoStatus::Ok);
    std::string frame;
    ASSERT_EQ(wire::readFrame(fd, frame, wire::Clock::now() + 5s), wire::IoStatus::Ok);
    wire::Reply rep;
    ASSERT_TRUE(wire::decodeReply(frame, rep));
    EXPECT_EQ(rep.error, unsigned(atmi::TPEPROTO));
    ::close(fd);
    // pair still holds its three rows, so the refused delete never ran.
    EXPECT_EQ(server.scalar("select count(*) from pair"), "3");
}

TEST_F(ServerTest, AStoppedServerGivesATransportErrorNotAHang) {
    // After stop, the call must fail with TPESYSTEM and leave the client closed. A reopen with a
    // two-second limit must fail, and all of this must finish within 10 s.
    server.stop();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(sql(client, "select 1 from dual", reply), atmi::TPESYSTEM);
    EXPECT_FALSE(client.isOpen());
    EXPECT_NE(client.open(server.address(), 2), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}
