// Transport and server costs against baselines measured in the same run:
//   call/echo          a tpcall round trip of an echo service vs a raw TCP echo round trip
//   select/100000rows  a 100,000-row x 10-column select through the server vs the same
//                      select stepped directly on SQLite (values read as text)
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "ratio_main.h"
#include "log.h"
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// Size of the single field in the ECHO request. The raw TCP baseline sends kPayload + 40 bytes.
constexpr int kPayload = 64;

// Built on first use and shared by every benchmark in the process. The lambda sets the log level,
// the schema and the big-table fixture, and registers ECHO. BaselineSelect calls it before opening
// the database file, so the file exists by then.
testsupport::TestServer& server() {
    static testsupport::TestServer s([] {
        server::setLogLevel(server::LogLevel::Warn);
        testsupport::TestServer::Options o;
        o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
        o.fixtures = {testsupport::sourcePath("bench/big_table.sql")};
        // The handler copies every occurrence of every request field, in fieldIds order, into the
        // reply.
        o.registry.add("ECHO", {[](server::ServiceContext& c) {
                                    for (auto id : c.request.fieldIds())
                                        for (int i = 0; i < c.request.occurrences(id); ++i)
                                            c.reply.addUnbounded(id, *c.request.get(id, i));
                                    return server::ServiceOutcome::success();
                                },
                                [](const fml::Buffer&) { return false; }, "echo"});
        return o;
    }());
    return s;
}

// A raw TCP echo peer on loopback.
class EchoPeer {
public:
    // Binds a loopback listener with port 0 and reads back the port the kernel chose with
    // getsockname. It then starts a thread that accepts one connection and echoes each chunk it
    // receives until the peer closes. TCP_NODELAY is set on both ends so small sends go out at
    // once.
    EchoPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buf[4096];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) ::send(fd, buf, std::size_t(n), 0);
            ::close(fd);
        });
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // shutdown makes the echo thread's recv return 0, which ends its loop. Only then can join
    // return; the listener is closed last.
    ~EchoPeer() {
        ::shutdown(client_, SHUT_RDWR);
        ::close(client_);
        thread_.join();
        ::close(listen_);
    }
    // Sends the whole message and reads until as many bytes have come back, because TCP may return
    // the echo in pieces. It stops early on close or error.
    void roundTrip(const std::string& msg) {
        ::send(client_, msg.data(), msg.size(), 0);
        std::size_t got = 0;
        char buf[4096];
        while (got < msg.size()) {
            const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got += std::size_t(n);
        }
    }

private:
    int listen_ = -1, client_ = -1;
    std::thread thread_;
};

void BaselineEcho(benchmark::State& state) {
    EchoPeer peer;
    // The same bytes a one-field request frame carries.
    const std::string msg(kPayload + 40, 'x');
    for (auto _ : state) peer.roundTrip(msg);
}
BENCHMARK(BaselineEcho)->Name("baseline:call/echo")->UseRealTime();

// Opens the connection before the timed loop, so each iteration times only the call round trip.
// TPNOTRAN keeps the call outside any transaction.
void CallEcho(benchmark::State& state) {
    atmi::Client c;
    c.open(server().address());
    fml::Buffer req(1024), rep(512);
    req.add(fml::FIELD(1), std::string(kPayload, 'x'));
    for (auto _ : state)
        if (c.call("ECHO", req, rep, atmi::TPNOTRAN) != 0) state.SkipWithError("call failed");
}
BENCHMARK(CallEcho)->Name("call/echo")->UseRealTime();

constexpr const char* kSelect = "select id, c1, c2, c3, c4, c5, c6, c7, c8, c10 from big";

// Opens the server's database file read-only. Each iteration prepares the select, steps every row
// and reads all 10 columns as text, adding their byte counts; a NULL column adds 0.
void BaselineSelect(benchmark::State& state) {
    server();
    sqlite3* h = nullptr;
    sqlite3_open_v2(server().dbPath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, kSelect, -1, &st, nullptr);
        std::size_t rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                bytes += t ? static_cast<std::size_t>(sqlite3_column_bytes(st, c)) : 0;
            }
            ++rows;
        }
        sqlite3_finalize(st);
        // Overwritten on every iteration, so the reported value is the row count of the last
        // iteration.
        state.counters["rows"] = double(rows);
    }
    // Keeps the column reads observable, so they cannot be optimized away.
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(h);
}
BENCHMARK(BaselineSelect)->Name("baseline:select/100000rows")->Unit(benchmark::kMillisecond)->UseRealTime();

// The reply holds column c as FIELD(c), one occurrence per row. The row count is the number of
// occurrences of FIELD(1), and the reply's bytes are summed like the baseline's.
void SelectThroughServer(benchmark::State& state) {
    atmi::Client c;
    c.open(server().address());
    fml::Buffer req(8192), rep(512);
    req.add(fml::SQLTEXT, kSelect);
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (c.call("MPubService", req, rep, atmi::TPNOTRAN) != 0) state.SkipWithError("call failed");
        const int rows = rep.occurrences(fml::FIELD(1));
        for (int r = 0; r < rows; ++r)
            for (int col = 1; col <= 10; ++col) bytes += rep.get(fml::FIELD(col), r)->size();
        state.counters["rows"] = rows;
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(SelectThroughServer)->Name("select/100000rows")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHRATIO_MAIN()
