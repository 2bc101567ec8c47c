// The process-wide client API against the in-process server.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace atmi;
using namespace std::chrono_literals;
using testsupport::TestServer;

namespace {

// The schema comes from the transport fixture. TEST_SLEEP reads request field 1 as a number of
// milliseconds (the test adds "2500" as FIELD(1)), sleeps that long and then succeeds, which lets
// a test outlast the client's BLOCKTIME.
TestServer::Options options() {
    TestServer::Options o;
    o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
    o.registry.add("TEST_SLEEP", {[](server::ServiceContext& c) {
                                      std::this_thread::sleep_for(
                                          std::chrono::milliseconds(std::stoi(server::requestField(c.request, 1))));
                                      return server::ServiceOutcome::success();
                                  },
                                  [](const fml::Buffer&) { return false; }, "test"});
    return o;
}

// The client connection is process-wide, so SetUp calls tpterm first to drop any connection an
// earlier test left behind. It then points WSNADDR at this fixture's server and clears BLOCKTIME
// and WSCONNTIMEOUT, which some tests set, so each test starts with default timeouts.
class AtmiTest : public ::testing::Test {
protected:
    AtmiTest() : server(options()) {}
    void SetUp() override {
        tpterm();
        ASSERT_EQ(tuxputenv(("WSNADDR=" + server.wsnaddr()).c_str()), 0);
        ::unsetenv("BLOCKTIME");
        ::unsetenv("WSCONNTIMEOUT");
    }
    void TearDown() override { tpterm(); }
    TestServer server;
};

// A listener that accepts connections but never answers.
class SilentListener {
public:
    // Binding to port 0 lets the system pick a free loopback port, which getsockname then reads
    // back. Because the socket listens but never accepts or reads, a client's connect succeeds
    // while its request never gets an answer.
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

TEST_F(AtmiTest, InitCallTermThroughTheProcessWideConnection) {
    // tpinit returns 1 on joining. A second call while already joined also returns 1 and keeps the
    // existing connection.
    ASSERT_EQ(tpinit(nullptr), 1);
    EXPECT_EQ(tpinit(nullptr), 1);  // already joined: kept
    fml::Buffer* req = tpalloc("FML32", nullptr, 8192);
    fml::Buffer* rep = tpalloc("FML32", nullptr, 512);
    ASSERT_NE(req, nullptr);
    ASSERT_EQ(Fadd32(req, fml::SQLTEXT, "select name from pair order by name"), 1);
    long len = 0;
    ASSERT_EQ(tpcall("MPubService", req, 0, &rep, &len, TPNOTRAN), 0);
    EXPECT_EQ(Foccur32(rep, fml::FIELD(1)), 3);
    // The reported reply length must equal the bytes the reply buffer uses.
    EXPECT_EQ(len, Fused32(rep));
    EXPECT_EQ(tpterm(), 1);
    // Once tpterm has closed the connection, a call is a protocol error (TPEPROTO) rather than an
    // implicit reconnect.
    EXPECT_EQ(tpcall("MPubService", req, 0, &rep, &len, 0), -1);
    EXPECT_EQ(gettperrno(), TPEPROTO);
    tpfree(req);
    tpfree(rep);
}

TEST_F(AtmiTest, TransactionFunctionsFollowTheConnection) {
    ASSERT_EQ(tpinit(nullptr), 1);
    fml::Buffer* req = tpalloc("FML32", nullptr, 8192);
    fml::Buffer* rep = tpalloc("FML32", nullptr, 512);
    // Only one transaction may be open at a time: the second tpbegin fails with TPEPROTO. After
    // the commit, the row is visible through the server directly and tpabort has nothing left to
    // abort.
    ASSERT_EQ(tpbegin(30, 0), 0);
    EXPECT_EQ(tpgetlev(), 1);
    EXPECT_EQ(tpbegin(30, 0), -1);  // one at a time
    EXPECT_EQ(gettperrno(), TPEPROTO);
    Fadd32(req, fml::SQLTEXT, "insert into t values ('a', 1, null)");
    long len = 0;
    ASSERT_EQ(tpcall("MPubService", req, 0, &rep, &len, 0), 0);
    ASSERT_EQ(tpcommit(0), 0);
    EXPECT_EQ(tpgetlev(), 0);
    EXPECT_EQ(server.scalar("select count(*) from t"), "1");
    EXPECT_EQ(tpabort(0), -1);
    tpfree(req);
    tpfree(rep);
}

TEST_F(AtmiTest, BuffersOfOtherTypesAreRefusedAndReallocGrows) {
    // Only FML32 buffers can be allocated: STRING gives TPEOTYPE. A 2000-byte value does not fit
    // in 1024 bytes, but after tprealloc to 8192 (which returns the same pointer here) it does.
    EXPECT_EQ(tpalloc("STRING", nullptr, 100), nullptr);
    EXPECT_EQ(gettperrno(), TPEOTYPE);
    fml::Buffer* b = tpalloc("FML32", nullptr, 1024);
    EXPECT_EQ(Fadd32(b, fml::FIELD(1), std::string(2000, 'x')), -1);
    ASSERT_EQ(tprealloc(b, 8192), b);
    EXPECT_EQ(Fadd32(b, fml::FIELD(1), std::string(2000, 'x')), 1);
    EXPECT_EQ(Fsizeof32(b), 8192);
    tpfree(b);
}

TEST_F(AtmiTest, MissingOrMalformedAddressFailsAtInit) {
    ::unsetenv("WSNADDR");
    EXPECT_EQ(tpinit(nullptr), -1);
    EXPECT_EQ(gettperrno(), TPEINVAL);
    tuxputenv("WSNADDR=//no-port-here");
    EXPECT_EQ(tpinit(nullptr), -1);
    EXPECT_EQ(gettperrno(), TPEINVAL);
    EXPECT_EQ(tuxputenv("=x"), -1);
    EXPECT_EQ(tuxputenv("no equals sign"), -1);
}

TEST_F(AtmiTest, ADeadOrSilentServerFailsWithinTheConfiguredTime) {
    // Nothing listens.
    server.stop();
    tuxputenv(("WSNADDR=" + server.wsnaddr()).c_str());
    EXPECT_EQ(tpinit(nullptr), -1);
    EXPECT_EQ(gettperrno(), TPESYSTEM);
    // Something accepts but never answers.
    SilentListener silent;
    tuxputenv(("WSNADDR=//127.0.0.1:" + std::to_string(silent.port())).c_str());
    tuxputenv("WSCONNTIMEOUT=1");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(tpinit(nullptr), -1);
    EXPECT_EQ(gettperrno(), TPETIME);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(AtmiTest, AReplyThatTakesLongerThanTheBlockTimeIsATimeout) {
    // BLOCKTIME=1 against a 2500 ms service makes tpcall fail with TPETIME.
    tuxputenv("BLOCKTIME=1");
    ASSERT_EQ(tpinit(nullptr), 1);
    fml::Buffer* req = tpalloc("FML32", nullptr, 1024);
    fml::Buffer* rep = tpalloc("FML32", nullptr, 512);
    Fadd32(req, fml::FIELD(1), "2500");
    long len = 0;
    EXPECT_EQ(tpcall("TEST_SLEEP", req, 0, &rep, &len, 0), -1);
    EXPECT_EQ(gettperrno(), TPETIME);
    // The connection was dropped rather than left out of step; joining again works.
    ASSERT_EQ(tpinit(nullptr), 1);
    fml::Buffer* q = tpalloc("FML32", nullptr, 1024);
    Fadd32(q, fml::SQLTEXT, "select 1 from dual");
    EXPECT_EQ(tpcall("MPubService", q, 0, &rep, &len, 0), 0);
    tpfree(q);
    tpfree(req);
    tpfree(rep);
}

TEST(TuxReadEnv, LoadsOneSectionIntoTheEnvironment) {
    const std::string dir = testsupport::makeTempDir();
    const std::string file = dir + "/env.ini";
    std::ofstream(file) << "TOP=before\n[ENV]\nWSNADDR=//10.0.0.1:9000\n; comment\nFIELDTBLS32=fields\n"
                           "[PUBLIC]\nWSNADDR = //127.0.0.1:7001\nPUBAddr=127.0.0.1:7001\n";
    // Only the named section is loaded, and a later load overwrites earlier values. Section names
    // match without regard to case ("env" finds [ENV]), and the ';' line is not taken as a
    // setting. A missing section or a missing file returns -1.
    ASSERT_EQ(tuxreadenv(file.c_str(), "PUBLIC"), 0);
    EXPECT_STREQ(tuxgetenv("WSNADDR"), "//127.0.0.1:7001");  // blanks around the = are dropped
    ASSERT_EQ(tuxreadenv(file.c_str(), "env"), 0);
    EXPECT_STREQ(tuxgetenv("WSNADDR"), "//10.0.0.1:9000");
    EXPECT_STREQ(tuxgetenv("FIELDTBLS32"), "fields");
    EXPECT_EQ(tuxreadenv(file.c_str(), "MISSING"), -1);
    EXPECT_EQ(tuxreadenv((dir + "/none.ini").c_str(), "ENV"), -1);
}

TEST(TpStrError, EveryNumberHasAText) {
    EXPECT_STREQ(tpstrerror(TPENOENT), "TPENOENT - no entry found");
    // Codes 1 up to TPMAXVAL-1 must each have their own text rather than the fallback.
    for (int e = 1; e < TPMAXVAL; ++e) EXPECT_STRNE(tpstrerror(e), "unknown error") << e;
}
