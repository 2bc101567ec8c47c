// The server facing a careless or hostile peer: who may join and change the schema, how long
// anyone may hold the write lock, a connection or a statement, how large a request or reply
// may be, what the log shows and who may read the database files.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "log.h"
#include "server.h"
#include "test_server.h"
#include "users.h"
#include "wire/io.h"
#include "wire/protocol.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using atmi::Client;
using testsupport::TestServer;
using Clock = std::chrono::steady_clock;

namespace {

// Every server here uses the transport fixture schema. The tune callback is handed to TestServer
// so that a test can tighten a single ServerOptions limit, such as callTimeout or maxPerPeer,
// before the server starts.
TestServer::Options options(std::function<void(server::ServerOptions&)> tune = {}) {
    TestServer::Options o;
    o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
    o.tune = std::move(tune);
    return o;
}

// The buffer is 64 KiB, enough for the statements used here. The oversized-request test builds its
// own larger buffer instead.
fml::Buffer sqlRequest(fml::FLDID32 field, const std::string& sql) {
    fml::Buffer b(1 << 16);
    b.add(field, sql);
    return b;
}

// Ordinary statements go to MPubService in SQLTEXT. The flags are passed through unchanged, which
// is how a test sends TPNOTRAN.
int sql(Client& c, const std::string& text, fml::Buffer& reply, long flags = 0) {
    return c.call("MPubService", sqlRequest(fml::SQLTEXT, text), reply, flags);
}

// Schema changes go to MExecSqlDB in SQLEXEC, always with no flags. The role check on DDL is made
// on this path.
int exec(Client& c, const std::string& text, fml::Buffer& reply) {
    return c.call("MExecSqlDB", sqlRequest(fml::SQLEXEC, text), reply, 0);
}

// A missing field becomes "<absent>" rather than "", so it cannot pass for an empty expected value
// and is visible in failure output.
std::string get(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string("<absent>");
}

// Measured on the steady clock, so a wall-clock change during a test cannot upset the "within N
// seconds" checks.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Lines the server logs while it lives.
class LogCapture {
public:
    // Lines arrive from server threads while the test thread reads them, so every access to lines_
    // takes mutex_.
    LogCapture() {
        server::setLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // Resets the sink to empty, so the server stops calling into this object once it is destroyed.
    ~LogCapture() { server::setLogSink({}); }
    // Returns a copy taken under the lock, so callers can iterate over it while the server goes on
    // logging.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The first line holding all the pieces, or "" (waiting up to a few seconds for it).
    std::string find(std::initializer_list<std::string_view> pieces, std::chrono::milliseconds wait = 3s) const {
        // Polls every 20 ms until the deadline, because the server may write the line after the
        // call that caused it has already returned. The do-while checks at least once even with a
        // zero wait.
        const auto until = Clock::now() + wait;
        do {
            for (const std::string& l : lines())
                if (std::all_of(pieces.begin(), pieces.end(), [&](std::string_view p) { return l.find(p) != std::string::npos; }))
                    return l;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < until);
        return {};
    }

private:
    // Mutable so that the const lines() and find() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A raw connection, for peers that do not behave like our transport.
struct RawPeer {
    // Stays -1 if the connection failed; the destructor closes only a valid descriptor.
    int fd = -1;
    // Connects over plain TCP with a two-second deadline and no handshake. This lets a test send
    // frames in any order, or none at all, which Client would not do.
    explicit RawPeer(const TestServer& s) {
        std::string host;
        std::uint16_t port = 0;
        wire::parseAddress(s.address(), host, port);
        fd = wire::connectTcp(host, port, Clock::now() + 2s);
    }
    ~RawPeer() {
        if (fd >= 0) ::close(fd);
    }
    // True only if the whole encoded frame is written before the two-second deadline.
    bool send(const wire::Request& r) { return wire::writeAll(fd, wire::encodeRequest(r), Clock::now() + 2s) == wire::IoStatus::Ok; }
    wire::IoStatus read(wire::Reply& rep, std::chrono::milliseconds wait = 5s) {
        std::string frame;
        const auto s = wire::readFrame(fd, frame, Clock::now() + wait);
        // A frame that arrives but does not decode as a reply is reported as Error. Callers
        // therefore treat garbage the same as a broken connection.
        if (s == wire::IoStatus::Ok && !wire::decodeReply(frame, rep)) return wire::IoStatus::Error;
        return s;
    }
    // Sends Init with the administrator's credential. True only if a reply came back and its error
    // is 0.
    bool join() {
        wire::Request init;
        init.op = wire::Op::Init;
        init.user = TestServer::kUser;
        init.password = TestServer::kPassword;
        wire::Reply rep;
        return send(init) && read(rep) == wire::IoStatus::Ok && rep.error == 0;
    }
    // True when the server closed the connection within the wait.
    bool closedWithin(std::chrono::milliseconds wait) {
        wire::Reply rep;
        const auto s = read(rep, wait);
        // Either Closed or Error counts as the server having dropped the peer. A plain Timeout,
        // meaning no answer and no close within the wait, does not count.
        return s == wire::IoStatus::Closed || s == wire::IoStatus::Error;
    }
};

}  // namespace

// ---- who may join --------------------------------------------------------------------

TEST(Users, PasswordsAreKeptAsSaltedHashes) {
    // Checks the hash primitive against the well-known SHA-256 digest of "abc". A 1000-byte input
    // must still give 64 hex digits.
    EXPECT_EQ(server::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(server::sha256Hex(std::string(1000, 'a')).size(), 64u);
    const std::string h = server::hashPassword("s3cret");
    // The stored form begins with the "sha256:" prefix, and rfind from position 0 tests only that
    // start.
    EXPECT_EQ(h.rfind("sha256:", 0), 0u);
    EXPECT_NE(h, server::hashPassword("s3cret"));  // a new salt each time
    EXPECT_TRUE(server::verifyPassword(h, "s3cret"));
    EXPECT_FALSE(server::verifyPassword(h, "s3cret "));
    // A stored value without the prefix never verifies, even against the same text, so a plaintext
    // entry cannot log anyone in.
    EXPECT_FALSE(server::verifyPassword("plain", "plain"));

    const std::string dir = testsupport::makeTempDir();
    std::ofstream(dir + "/bad") << "# users\nalice admin " << h << "\nbob clerk secret\n";
    server::UserTable t;
    std::string error;
    EXPECT_FALSE(t.load(dir + "/bad", error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    std::ofstream(dir + "/good") << "alice admin " << h << "\n";
    ASSERT_TRUE(t.load(dir + "/good", error)) << error;
    // check returns the user's entry, or nullptr for a wrong password or an unknown user.
    ASSERT_NE(t.check("alice", "s3cret"), nullptr);
    EXPECT_TRUE(t.check("alice", "s3cret")->admin());
    EXPECT_EQ(t.check("alice", "wrong"), nullptr);
    EXPECT_EQ(t.check("carol", "s3cret"), nullptr);
}

// Each case opens a fresh Client. Only the clerk's and the administrator's credentials may join;
// an empty, wrong or unknown credential gets TPEPERM.
TEST(AccessControl, OnlyAKnownUserWithThePasswordJoins) {
    TestServer server(options());
    struct Case {
        const char* user;
        const char* password;
        int expected;
    };
    for (const Case& c : {Case{"", "", atmi::TPEPERM}, Case{TestServer::kUser, "wrong", atmi::TPEPERM},
                          Case{"nobody", TestServer::kPassword, atmi::TPEPERM},
                          Case{TestServer::kClerk, TestServer::kClerkPassword, 0},
                          Case{TestServer::kUser, TestServer::kPassword, 0}}) {
        Client client;
        client.setCredential({c.user, c.password});
        // An empty user means "from the environment": take it out for that case.
        const std::string savedUser = std::getenv("WSUSER") ? std::getenv("WSUSER") : "";
        if (!*c.user) ::unsetenv("WSUSER");
        EXPECT_EQ(client.open(server.address()), c.expected) << c.user << ": " << client.lastDetail();
        ::setenv("WSUSER", savedUser.c_str(), 1);
        // A refused open must leave the client closed, not half-joined.
        EXPECT_EQ(client.isOpen(), c.expected == 0) << c.user;
    }
}

// One raw peer calls without any Init, and the other calls after a failed Init. Neither may run
// the delete: at most it gets a TPEPROTO reply, and then it is disconnected.
TEST(AccessControl, APeerThatHasNotJoinedGetsOnlyARefusal) {
    TestServer server(options());
    for (bool triesToJoin : {false, true}) {
        RawPeer peer(server);
        if (triesToJoin) {
            wire::Request init;
            init.op = wire::Op::Init;
            init.user = TestServer::kUser;
            init.password = "guess";
            ASSERT_TRUE(peer.send(init));
            wire::Reply rep;
            ASSERT_EQ(peer.read(rep), wire::IoStatus::Ok);
            EXPECT_EQ(rep.error, unsigned(atmi::TPEPERM));
        }
        wire::Request call;
        call.op = wire::Op::Call;
        call.service = "MPubService";
        call.body = sqlRequest(fml::SQLTEXT, "delete from pair").encode();
        peer.send(call);  // may already fail: the server closed the connection
        wire::Reply rep;
        const auto s = peer.read(rep);
        if (s == wire::IoStatus::Ok) {
            EXPECT_EQ(rep.error, unsigned(atmi::TPEPROTO));
        }
        EXPECT_TRUE(peer.closedWithin(2s));
    }
    // The fixture's three pair rows are still there, so neither delete ran.
    EXPECT_EQ(server.scalar("select count(*) from pair"), "3");
}

// The process-level API reads its address and password from WSNADDR and WSPASSWD when tpinit gets
// nullptr. A TPINIT block supplies its own user and password instead. Success is 1 here; failure
// is -1 with the reason in gettperrno.
TEST(AccessControl, TheProcessClientJoinsWithTheEnvironmentsCredentialOrItsInitData) {
    TestServer server(options());
    ::setenv("WSNADDR", server.wsnaddr().c_str(), 1);
    ::setenv("WSPASSWD", "wrong", 1);
    // Ends any earlier process-level session, so the first tpinit really joins with the wrong
    // environment password.
    atmi::tpterm();
    EXPECT_EQ(atmi::tpinit(nullptr), -1);
    EXPECT_EQ(atmi::gettperrno(), atmi::TPEPERM);
    atmi::TPINIT data;
    std::snprintf(data.usrname, sizeof data.usrname, "%s", TestServer::kClerk);
    std::snprintf(data.passwd, sizeof data.passwd, "%s", TestServer::kClerkPassword);
    EXPECT_EQ(atmi::tpinit(&data), 1);
    atmi::tpterm();
    ::setenv("WSPASSWD", TestServer::kPassword, 1);
    EXPECT_EQ(atmi::tpinit(nullptr), 1);
    atmi::tpterm();
}

TEST(AccessControl, SchemaChangesNeedTheAdministratorRole) {
    LogCapture log;
    TestServer server(options());
    Client clerk;
    clerk.setCredential({TestServer::kClerk, TestServer::kClerkPassword});
    ASSERT_EQ(clerk.open(server.address()), 0) << clerk.lastDetail();
    fml::Buffer reply(512);
    // Covers lower and upper case, ALTER, CREATE INDEX and a leading comment. Each must be
    // recognised as DDL and refused for the clerk with TPESVCFAIL and ORA-01031.
    for (const std::string& ddl : {std::string("create table extra (a varchar2(10))"), std::string("DROP TABLE pair"),
                                   std::string("alter table pair add (c varchar2(1))"),
                                   std::string("create index pair_i on pair (name)"),
                                   std::string("/* a comment first */ drop table pair")}) {
        EXPECT_EQ(exec(clerk, ddl, reply), atmi::TPESVCFAIL) << ddl;
        EXPECT_NE(get(reply, fml::RETMSG).find("ORA-01031"), std::string::npos) << ddl << ": " << get(reply, fml::RETMSG);
    }
    // Nothing was created and pair still has its rows, so the refusal came before execution, not
    // after.
    EXPECT_EQ(server.scalar("select count(*) from sqlite_master where name in ('extra', 'pair_i')"), "0");
    EXPECT_EQ(server.scalar("select count(*) from pair"), "3");
    EXPECT_NE(log.find({"DDL refused", "DROP TABLE pair"}), "");
    // The clerk's ordinary work goes on.
    EXPECT_EQ(sql(clerk, "insert into t values ('clerk', 1, null)", reply), 0);
    EXPECT_EQ(sql(clerk, "select count(*) from pair", reply), 0);

    Client admin;  // the environment's credential: the administrator
    ASSERT_EQ(admin.open(server.address()), 0);
    EXPECT_EQ(exec(admin, "create table extra (a varchar2(10))", reply), 0) << get(reply, fml::RETMSG);
    EXPECT_EQ(server.scalar("select count(*) from sqlite_master where name = 'extra'"), "1");
    // Accepted DDL is logged with the user's name and the statement text.
    EXPECT_NE(log.find({"user tester DDL: create table extra"}), "");
    // A sequence is made by the administrator; anyone may draw from it.
    ASSERT_EQ(exec(admin, "create sequence seq_order start with 7", reply), 0) << get(reply, fml::RETMSG);
    // Dropping a sequence is DDL and needs the administrator, but drawing nextval from it is an
    // ordinary query. The first value drawn is the start value, 7.
    EXPECT_EQ(exec(clerk, "drop sequence seq_order", reply), atmi::TPESVCFAIL);
    ASSERT_EQ(sql(clerk, "select seq_order.nextval from dual", reply), 0) << get(reply, fml::RETMSG);
    EXPECT_EQ(get(reply, fml::FIELD(1)), "7");
}

// Listening on every interface without a users file must make start fail, with an error that names
// the --users option.
TEST(AccessControl, AnAddressOtherMachinesReachNeedsAuthentication) {
    server::ServerOptions o;
    o.host = "0.0.0.0";
    o.store.path = testsupport::makeTempDir() + "/open.db";
    o.store.schemaFile = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
    server::Server s(o);
    std::string error;
    EXPECT_FALSE(s.start(error));
    EXPECT_NE(error.find("--users"), std::string::npos) << error;
}

// ---- the write lock --------------------------------------------------------------------

TEST(WriteLock, TheServerCapsATransactionsTimeout) {
    // maxTxTimeout of one second cuts the holder's requested hour down to a second.
    TestServer server(options([](server::ServerOptions& o) { o.maxTxTimeout = 1s; }));
    Client holder, writer;
    ASSERT_EQ(holder.open(server.address()), 0);
    ASSERT_EQ(writer.open(server.address()), 0);
    ASSERT_EQ(holder.begin(3600), 0);  // asks for an hour
    const auto started = Clock::now();
    // The writer's begin blocks until the holder's capped transaction expires, then takes the
    // lock.
    ASSERT_EQ(writer.begin(30), 0) << writer.lastDetail();
    EXPECT_LT(secondsSince(started), 3.0);  // waited for the capped second, not the hour
    EXPECT_EQ(writer.commit(), 0);
    fml::Buffer reply(256);
    // The holder's transaction ended without it, so its next call gets TPETIME rather than running
    // outside a transaction.
    EXPECT_EQ(sql(holder, "select 1 from dual", reply), atmi::TPETIME);  // the holder learns it ran out
}

TEST(WriteLock, ALockWaitThatRunsOutIsATimeoutWithAClearText) {
    // lockWait of 500 ms bounds how long both a begin and a single write wait for the lock the
    // holder keeps.
    TestServer server(options([](server::ServerOptions& o) { o.lockWait = 500ms; }));
    Client holder, writer;
    ASSERT_EQ(holder.open(server.address()), 0);
    ASSERT_EQ(writer.open(server.address()), 0);
    ASSERT_EQ(holder.begin(30), 0);
    fml::Buffer reply(256);
    auto started = Clock::now();
    // The refusal must come quickly and explain itself, mentioning both the write lock and the
    // session.
    EXPECT_EQ(writer.begin(30), atmi::TPETIME);
    EXPECT_LT(secondsSince(started), 3.0);
    EXPECT_NE(writer.lastDetail().find("write lock"), std::string::npos) << writer.lastDetail();
    EXPECT_NE(writer.lastDetail().find("session"), std::string::npos) << writer.lastDetail();
    started = Clock::now();
    EXPECT_EQ(sql(writer, "insert into t values ('w', 1, null)", reply), atmi::TPETIME);
    EXPECT_LT(secondsSince(started), 3.0);
    EXPECT_EQ(sql(writer, "select count(*) from pair", reply), 0);  // reads never wait
    ASSERT_EQ(holder.commit(), 0);
    EXPECT_EQ(sql(writer, "insert into t values ('w', 1, null)", reply), 0);
}

TEST(WriteLock, WaitingWritersAreServedInTheOrderTheyCame) {
    TestServer server(options());
    Client holder, first, second;
    ASSERT_EQ(holder.open(server.address()), 0);
    ASSERT_EQ(first.open(server.address()), 0);
    ASSERT_EQ(second.open(server.address()), 0);
    ASSERT_EQ(holder.begin(30), 0);
    std::mutex m;
    std::vector<std::string> order;
    // Each writer begins in its own thread and records its name once begin returns, under m
    // because both threads append. It then holds the lock for 300 ms before committing, so the
    // second cannot finish first by luck.
    auto writer = [&](Client& c, const char* name) {
        return std::async(std::launch::async, [&, name] {
            const int rc = c.begin(30);
            {
                std::lock_guard lock(m);
                order.push_back(name);
            }
            std::this_thread::sleep_for(300ms);  // holds the lock a while
            if (rc == 0) c.commit();
            return rc;
        });
    };
    auto a = writer(first, "first");
    std::this_thread::sleep_for(300ms);  // the first is surely waiting before the second asks
    auto b = writer(second, "second");
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(holder.commit(), 0);
    EXPECT_EQ(a.get(), 0);
    EXPECT_EQ(b.get(), 0);
    // Names are recorded in the order begin returned, which must match the order in which the
    // writers asked.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// The holder's transaction could last 30 seconds, but stop must end the queued begin with an error
// within two seconds.
TEST(WriteLock, StoppingTheServerDoesNotWaitForQueuedWriters) {
    TestServer server(options());
    Client holder, writer;
    ASSERT_EQ(holder.open(server.address()), 0);
    ASSERT_EQ(writer.open(server.address()), 0);
    ASSERT_EQ(holder.begin(30), 0);
    auto waiting = std::async(std::launch::async, [&] { return writer.begin(30); });
    std::this_thread::sleep_for(300ms);
    const auto started = Clock::now();
    server.stop();
    EXPECT_LT(secondsSince(started), 2.0);
    EXPECT_NE(waiting.get(), 0);
}

// The client already holds the write lock, so a TPNOTRAN write would wait on itself. The server
// must refuse it at once with TPEPROTO, and the detail must name the flag.
TEST(WriteLock, ANoTransactionWriteInsideTheCallersOwnTransactionAnswersAtOnce) {
    TestServer server(options());
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    ASSERT_EQ(client.begin(30), 0);
    fml::Buffer reply(256);
    const auto started = Clock::now();
    EXPECT_EQ(sql(client, "insert into t values ('side', 1, null)", reply, atmi::TPNOTRAN), atmi::TPEPROTO);
    EXPECT_LT(secondsSince(started), 1.0);
    EXPECT_NE(client.lastDetail().find("TPNOTRAN"), std::string::npos) << client.lastDetail();
    // The transaction itself goes on.
    EXPECT_EQ(sql(client, "insert into t values ('in', 1, null)", reply), 0);
    EXPECT_EQ(client.commit(), 0);
    // Only the row written inside the transaction was committed; the TPNOTRAN insert never ran.
    EXPECT_EQ(server.scalar("select group_concat(k) from t"), "in");
}

// A raw peer joins, begins asking for 600 seconds, then goes silent. The one-second cap frees the
// lock for other writers, and the two-second idle timeout later closes the peer's connection.
TEST(WriteLock, AFrozenClientHoldsItsTransactionOnlyUntilItsTimeoutAndLosesItsSessionLater) {
    TestServer server(options([](server::ServerOptions& o) {
        o.maxTxTimeout = 1s;
        o.idleTimeout = 2s;
    }));
    RawPeer frozen(server);
    ASSERT_TRUE(frozen.join());
    wire::Request begin;
    begin.op = wire::Op::Begin;
    begin.timeout = 600;
    wire::Reply rep;
    ASSERT_TRUE(frozen.send(begin));
    ASSERT_EQ(frozen.read(rep), wire::IoStatus::Ok);
    EXPECT_EQ(rep.urcode, 1u);  // the timeout in force
    // From now on the peer neither reads nor writes.
    Client writer;
    ASSERT_EQ(writer.open(server.address()), 0);
    const auto started = Clock::now();
    fml::Buffer reply(256);
    // The writer gets the lock once the frozen transaction's capped second is over.
    EXPECT_EQ(sql(writer, "insert into t values ('after', 1, null)", reply), 0);
    EXPECT_LT(secondsSince(started), 3.0);
    EXPECT_TRUE(frozen.closedWithin(5s));
}

// ---- statements, connections and sizes -----------------------------------------------

class Limits : public ::testing::Test {
protected:
    // Fills big with ids 1 to 3000 through a recursive CTE. The triple self-join used below then
    // spans 3000 × 3000 × 3000, about 27 billion combinations, which no test deadline lets finish.
    static void fill(TestServer& s) {
        s.query("insert into big (id, c1) with recursive n(i) as (select 1 union all select i + 1 from n "
                "where i < 3000) select i, 'row ' || i from n");
    }
};

TEST_F(Limits, ALongStatementIsStoppedAtItsDeadline) {
    // callTimeout of one second is the deadline for a statement run outside any transaction.
    TestServer server(options([](server::ServerOptions& o) { o.callTimeout = 1s; }));
    fill(server);
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    fml::Buffer reply(256);
    const std::string slow = "select count(*) from big a, big b, big c where a.c1 <> b.c1";
    auto started = Clock::now();
    EXPECT_EQ(sql(client, slow, reply), atmi::TPETIME);
    EXPECT_LT(secondsSince(started), 4.0);
    // The refusal text must say the statement was stopped, not merely that the call timed out.
    EXPECT_NE(client.lastDetail().find("stopped"), std::string::npos) << client.lastDetail();
    // Inside a transaction, the transaction's deadline stops it and the work is undone.
    ASSERT_EQ(client.begin(2), 0);
    ASSERT_EQ(sql(client, "insert into t values ('tx', 1, null)", reply), 0);
    started = Clock::now();
    EXPECT_EQ(sql(client, slow, reply), atmi::TPETIME);
    EXPECT_LT(secondsSince(started), 5.0);
    // The timeout ended the transaction and undid the 'tx' insert. The session itself stays usable
    // for the next query.
    EXPECT_FALSE(client.inTransaction());
    EXPECT_EQ(server.scalar("select count(*) from t"), "0");
    EXPECT_EQ(sql(client, "select count(*) from pair", reply), 0);
}

// A value larger than any reply could carry is refused by the statement, not built.
TEST_F(Limits, AHugeValueIsRefusedInsteadOfBuilt) {
    TestServer server(options());
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    fml::Buffer reply(256);
    // The hex text of a 100,000,000-byte zero blob would be 200,000,000 characters. The statement
    // must fail with "too big", while 1000 bytes, that is 2000 characters, must still work.
    EXPECT_NE(sql(client, "select hex(zeroblob(100000000)) from dual", reply), 0);
    EXPECT_NE(client.lastDetail().find("too big"), std::string::npos) << client.lastDetail();
    ASSERT_EQ(sql(client, "select length(hex(zeroblob(1000))) from dual", reply), 0);
}

TEST_F(Limits, AStatementStopsWhenItsClientIsGone) {
    LogCapture log;
    TestServer server(options());
    fill(server);
    Client impatient;
    ASSERT_EQ(impatient.open(server.address(), 5, 1), 0);  // waits one second for a reply
    fml::Buffer reply(256);
    EXPECT_EQ(sql(impatient, "select count(*) from big a, big b, big c where a.c1 <> b.c1", reply), atmi::TPETIME);
    // After the client gives up and goes away, the server must notice and stop the running
    // statement, logging why.
    EXPECT_NE(log.find({"stopped: the client is gone"}, 3s), "");
}

TEST_F(Limits, SilentAndIdleConnectionsAreClosed) {
    // joinTimeout closes a peer that never sends Init; idleTimeout closes a joined peer that then
    // sends nothing.
    TestServer server(options([](server::ServerOptions& o) {
        o.joinTimeout = 300ms;
        o.idleTimeout = 500ms;
    }));
    RawPeer silent(server);
    EXPECT_TRUE(silent.closedWithin(3s));
    RawPeer idle(server);
    ASSERT_TRUE(idle.join());
    EXPECT_TRUE(idle.closedWithin(3s));
    // Our transport joins again by itself when its idle connection was closed.
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    // 900 ms is past the 500 ms idle timeout, so the server has closed this client's connection.
    // The next call must still succeed.
    std::this_thread::sleep_for(900ms);
    fml::Buffer reply(256);
    EXPECT_EQ(sql(client, "select count(*) from pair", reply), 0) << client.lastDetail();
}

TEST_F(Limits, ConnectionsFromOneAddressAreLimited) {
    // All test clients connect from the same loopback address, so the fourth open exceeds
    // maxPerPeer of 3 and gets TPELIMIT.
    TestServer server(options([](server::ServerOptions& o) { o.maxPerPeer = 3; }));
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_EQ(clients.back()->open(server.address()), 0);
    }
    Client extra;
    EXPECT_EQ(extra.open(server.address()), atmi::TPELIMIT);
    EXPECT_NE(extra.lastDetail().find("too many"), std::string::npos) << extra.lastDetail();
    clients.front()->close();
    int rc = -1;
    for (int i = 0; i < 50 && rc != 0; ++i) {  // the closed session is let go within moments
        rc = extra.open(server.address());
        if (rc != 0) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(rc, 0);
}

// 100 KiB of statement text against a 64 KiB limit must be refused with TPELIMIT and a detail that
// mentions the limit.
TEST_F(Limits, AnOversizedRequestIsRefusedWithAReason) {
    TestServer server(options([](server::ServerOptions& o) { o.maxRequestBytes = 64 * 1024; }));
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    fml::Buffer big(1 << 20);
    big.add(fml::SQLTEXT, "select '" + std::string(100 * 1024, 'x') + "' from dual");
    fml::Buffer reply(256);
    EXPECT_EQ(client.call("MPubService", big, reply, 0), atmi::TPELIMIT);
    EXPECT_NE(client.lastDetail().find("limit"), std::string::npos) << client.lastDetail();
    // Opens again, and a 1000-character statement under the limit then works.
    ASSERT_EQ(client.open(server.address()), 0);
    EXPECT_EQ(sql(client, "select '" + std::string(1000, 'y') + "' from dual", reply), 0);
}

TEST_F(Limits, TheClientCapsTheReplyItGathers) {
    TestServer server(options());
    // 30,000 rows of around 30 bytes each come to well over the 200 KiB reply limit set below.
    server.query("insert into big (id, c1) with recursive n(i) as (select 1 union all select i + 1 from n "
                 "where i < 30000) select i, 'row ' || i || ' of the big table' from n");
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    client.setReplyLimit(200 * 1024);
    fml::Buffer reply(256);
    EXPECT_EQ(sql(client, "select id, c1 from big", reply), atmi::TPELIMIT);
    EXPECT_FALSE(client.isOpen());  // the rest of the reply is not read
    client.setReplyLimit(atmi::kDefaultReplyLimit);
    ASSERT_EQ(client.open(server.address()), 0);
    EXPECT_EQ(sql(client, "select id, c1 from big", reply), 0);
    // With the default limit the whole result arrives, one FIELD(1) occurrence per row.
    EXPECT_EQ(reply.occurrences(fml::FIELD(1)), 30000);
}

// ---- the log and the files -----------------------------------------------------------

TEST(AuditTrail, ClientTextCannotForgeLogLines) {
    // Three kinds of client text reach the log: a service name with a newline, an Init user name
    // with CR LF, and a refused DDL statement carrying a 20,000-byte comment.
    LogCapture log;
    TestServer server(options());
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    fml::Buffer reply(256);
    // The service name is unknown, so the call gets TPENOENT, but the name is still logged.
    EXPECT_EQ(client.call("X\n2026-01-01 00:00:00.000 INFO  forged", fml::Buffer(64), reply, 0), atmi::TPENOENT);
    RawPeer peer(server);
    wire::Request init;
    init.op = wire::Op::Init;
    init.user = "evil\r\nINFO forged";
    init.password = "x";
    peer.send(init);
    wire::Reply rep;
    peer.read(rep);
    Client clerk;
    clerk.setCredential({TestServer::kClerk, TestServer::kClerkPassword});
    ASSERT_EQ(clerk.open(server.address()), 0);
    EXPECT_EQ(exec(clerk, "drop table pair /*" + std::string(20000, 'z') + "*/", reply), atmi::TPESVCFAIL);
    // Control characters appear in the log escaped as backslash sequences, so they cannot start a
    // new line.
    EXPECT_NE(log.find({"X\\n2026-01-01"}), "");
    EXPECT_NE(log.find({"evil\\r\\nINFO forged"}), "");
    const std::string refused = log.find({"DDL refused"});
    ASSERT_NE(refused, "");
    // The long statement is cut, keeping the line under 1000 characters, and the line ends with a
    // note on the size that ends in "bytes]".
    EXPECT_LT(refused.size(), 1000u);
    EXPECT_NE(refused.find("bytes]"), std::string::npos) << refused;  // the cut is told
    // Every captured line must be a single line starting with its timestamp, checked by its
    // leading "20".
    for (const std::string& l : log.lines()) {
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
        EXPECT_NE(l.rfind("20", 0), std::string::npos) << "a line that does not start with its time: " << l;
    }
}

TEST(AuditTrail, JoinsRefusalsAndShutdownAreLogged) {
    LogCapture log;
    // Held by unique_ptr so the test can stop the server itself and then look for the shutdown
    // line while log still captures.
    auto server = std::make_unique<TestServer>(options());
    Client client;
    ASSERT_EQ(client.open(server->address()), 0);
    Client stranger;
    stranger.setCredential({"stranger", "x"});
    EXPECT_EQ(stranger.open(server->address()), atmi::TPEPERM);
    // A successful join is logged at INFO with the peer's address and user, and a refused join
    // with the rejected user name.
    EXPECT_NE(log.find({"INFO", "joined from 127.0.0.1:", "as user tester"}), "");
    EXPECT_NE(log.find({"INFO", "refused join from 127.0.0.1:", "user stranger"}), "");
    server->stop();
    EXPECT_NE(log.find({"INFO", "stopped cleanly"}), "");
}

TEST(DatabaseFiles, OnlyTheOwnerMayReadThem) {
    TestServer server(options());
    Client client;
    ASSERT_EQ(client.open(server.address()), 0);
    fml::Buffer reply(256);
    ASSERT_EQ(sql(client, "insert into t values ('k', 1, null)", reply), 0);
    // After a write, the database file, its WAL and its shared-memory file all exist, and none may
    // grant any group or other permission bits (mask 077).
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((server.dbPath() + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 077, 0u) << suffix << " mode " << std::oct << (st.st_mode & 0777);
    }
}
