// The server on PostgreSQL against the server on SQLite.
//
// counters/<store>/hold-<ms>: 8 counters (threads, one connection each) charge 400 different
// orders, each charge a transaction of its own (the order's row updated, a payment row
// inserted, held open for <ms> as a counter's round trips keep it, committed); the baseline is
// 1 counter charging the same 400 orders. The ratio is the 8-counter time over the 1-counter
// time: its inverse is the scale-up (the number of cores at best; SQLite's single writer keeps it
// near 1).
//
// charge/<store>/hold-<ms>: the same with the charge service itself: 8 counters commit the
// charge of 200 different copies of demo order 1 through MBM_04_0029 (the order row locked and
// its status set, a payment record and three fee lines written), each in a transaction of its
// own held <ms> before the commit; the baseline is 1 counter charging the same 200 orders.
//
// select100k/postgres: 100,000 rows of three columns selected through the server (MPubService,
// rows sent in parts) against the same select run directly with libpq and read as text.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "log.h"
#include "pg_cluster.h"
#include "ratio_main.h"
#include "test_server.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PgCluster;
using testsupport::TestServer;

// kOrders splits evenly over 8 counters or 1, so kOrders / counterCount covers every order exactly
// once.
constexpr int kOrders = 400;
constexpr int kCounters = 8;

// The static lambda writes the file once per process. Both stores load that same file of kOrders
// orders, each unpaid with amount 0.
std::string fixture() {
    static const std::string file = [] {
        const std::string f = testsupport::makeTempDir() + "/orders.sql";
        std::ofstream out(f);
        out << "create table bench_order (id integer primary key, paid text, amount numeric);\n"
               "create table bench_payment (order_id integer, amount numeric, paid_at text);\n";
        for (int i = 1; i <= kOrders; ++i) out << "insert into bench_order values (" << i << ", '0', 0);\n";
        return f;
    }();
    return file;
}

// Both servers are built on the first call only. tried keeps a failed PostgreSQL start from being
// retried: post stays null, and callers turn that into a skip. bench_big exists only in
// PostgreSQL, so the select benchmarks use store(true). Its amt is (i % 1000) / 100.0, so i = 1234
// gives 2.34.
TestServer* store(bool postgres) {
    static std::unique_ptr<TestServer> lite, post;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server::setLogLevel(server::LogLevel::Warn);
        TestServer::Options o;
        o.fixtures = {fixture()};
        lite = std::make_unique<TestServer>(o);
        if (PgCluster* pg = PgCluster::shared()) {
            // The same Options, with db set, feed the PostgreSQL server, so both stores load the
            // same fixture.
            o.db = pg->createDatabase("bench");
            post = std::make_unique<TestServer>(o);
            pg->query(o.db,
                      "create table bench_big as select i as id, 'name ' || i as name, (i % 1000) / 100.0 as amt "
                      "from generate_series(1, 100000) i");
        }
    }
    return postgres ? post.get() : lite.get();
}

// The call sends one SQL text to MPubService. It succeeds only when the call returns 0, and the
// reply's content is not read.
bool sql(atmi::Client& c, const std::string& text) {
    fml::Buffer req(512), rep(512);
    req.add(fml::SQLTEXT, text);
    return c.call("MPubService", req, rep, 0) == 0;
}

// Orders first..last (1-based, inclusive), one transaction each.
bool charge(atmi::Client& c, int first, int last, int holdMs) {
    for (int id = first; id <= last; ++id) {
        if (c.begin(30) != 0) return false;
        const std::string n = std::to_string(id);
        if (!sql(c, "update bench_order set paid = '1', amount = amount + 10 where id = " + n) ||
            !sql(c, "insert into bench_payment (order_id, amount, paid_at) values (" + n + ", 10, sysdate)"))
            return false;
        if (holdMs) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        if (c.commit() != 0) return false;
    }
    return true;
}

void counters(benchmark::State& state, bool postgres, int counterCount) {
    TestServer* s = store(postgres);
    if (!s) {
        state.SkipWithError(("PostgreSQL cannot start here: " + PgCluster::unavailable()).c_str());
        return;
    }
    // The value comes from Arg(0) or Arg(2) and is the hold in milliseconds.
    const int hold = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<atmi::Client>> clients;
    // Clients connect before the timed loop, so connection time is excluded. Each client is one
    // counter's own connection.
    for (int i = 0; i < counterCount; ++i) {
        clients.push_back(std::make_unique<atmi::Client>());
        if (clients.back()->open(s->address()) != 0) {
            state.SkipWithError("cannot connect");
            return;
        }
    }
    // Thread start and join are timed. Each iteration charges the same orders again: paid stays
    // '1', amount grows by 10 and payment rows accumulate.
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // ok is atomic because every thread may write it at once.
        std::atomic<bool> ok{true};
        // With 8 counters each gets 50 orders: thread 0 takes 1..50 and thread 7 takes 351..400.
        // One counter takes 1..400.
        const int each = kOrders / counterCount;
        for (int i = 0; i < counterCount; ++i)
            threads.emplace_back([&, i] {
                if (!charge(*clients[std::size_t(i)], i * each + 1, (i + 1) * each, hold)) ok = false;
            });
        for (auto& t : threads) t.join();
        if (!ok) {
            state.SkipWithError("a charge failed");
            return;
        }
    }
    // kIsRate divides the total of kOrders per iteration by the measured time.
    state.counters["orders/s"] = benchmark::Counter(double(kOrders) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CountersPg(benchmark::State& s) { counters(s, true, kCounters); }
void BM_CountersPgOne(benchmark::State& s) { counters(s, true, 1); }
void BM_CountersLite(benchmark::State& s) { counters(s, false, kCounters); }
void BM_CountersLiteOne(benchmark::State& s) { counters(s, false, 1); }

// The argument becomes both state.range(0) and a "/0" or "/2" suffix on the name. The suffix lets
// the reporter pair each run with the baseline of the same hold.
BENCHMARK(BM_CountersPg)->Name("counters/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersPgOne)->Name("baseline:counters/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersLite)->Name("counters/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersLiteOne)->Name("baseline:counters/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo city with kChargeOrders unpaid copies of demo order 1 (0198000000nn), on either store.
constexpr int kChargeOrders = 200;

// These stores are separate from store()'s and start from demo.sql. On each store that started,
// kChargeOrders copies of the source order are added, unpaid, each with its own id.
TestServer* demoStore(bool postgres) {
    static std::unique_ptr<TestServer> lite, post;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server::setLogLevel(server::LogLevel::Warn);
        TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql")};
        lite = std::make_unique<TestServer>(o);
        if (PgCluster* pg = PgCluster::shared()) {
            o.db = pg->createDatabase("bench_charge");
            post = std::make_unique<TestServer>(o);
        }
        for (TestServer* s : {lite.get(), post.get()}) {
            if (!s) continue;
            for (int i = 1; i <= kChargeOrders; ++i) {
                char id[16];
                // "%08d" gives 12 characters, for example i = 7 yields 019800000007, and id[16]
                // holds them with the terminator.
                std::snprintf(id, sizeof id, "0198%08d", i);
                s->query(std::string("insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, "
                                     "user_id, action_type_id, product_id, pay_status, pay_method, initial_type_id, "
                                     "install_flag, user_name, sel_num, state) select '") +
                         id + "', ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id, "
                              "'0', pay_method, initial_type_id, install_flag, user_name, sel_num, '1' from tbm_oper_his "
                              "where ework_id = '012612000001' and state = '1'");
            }
        }
    }
    return postgres ? post.get() : lite.get();
}

// What the charging screen sends for order i: 初装费 200, 调测费 20 and 30, collected in cash.
fml::Buffer chargeRequest(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "0198%08d", i);
    const std::vector<std::pair<int, std::string>> head = {
        {1, id},  {2, "0"},   {3, "0126120001"}, {4, "010001"}, {5, "01000011"}, {6, "250"},  {7, "250"},
        {8, "010001"}, {9, "+"}, {10, "01"}, {11, "0"}, {15, "01"}, {16, "1"}, {17, ""}, {18, "0"}, {19, "01"},
        {20, "250"}, {21, "0101"}, {22, "0"}, {24, "0"}};
    fml::Buffer request(16384);
    for (const auto& [n, v] : head) request.add(fml::FIELD(n), v);
    for (const auto& [code, amount] : {std::pair{"1002", "200"}, std::pair{"1003", "20"}, std::pair{"1004", "30"}})
        for (const auto& [n, v] : std::vector<std::pair<int, std::string>>{
                 {25, code}, {26, amount}, {27, "0"}, {28, amount}, {29, "01"}, {30, "1"}, {31, ""}})
            request.add(fml::FIELD(n), v);
    return request;
}

// Counter k takes orders 1 + k, 1 + k + counterCount and so on. With 8 counters, counter 0 charges
// 1, 9, …, 193 and counter 7 charges 8, …, 200, 25 orders each. A failure is counted and the
// counter moves on, and any failure skips the run.
void chargeCounters(benchmark::State& state, bool postgres, int counterCount) {
    TestServer* s = demoStore(postgres);
    if (!s) {
        state.SkipWithError(("PostgreSQL cannot start here: " + PgCluster::unavailable()).c_str());
        return;
    }
    const int hold = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<atmi::Client>> clients;
    for (int i = 0; i < counterCount; ++i) {
        clients.push_back(std::make_unique<atmi::Client>());
        if (clients.back()->open(s->address()) != 0) {
            state.SkipWithError("cannot connect");
            return;
        }
    }
    for (auto _ : state) {
        // The reset is excluded from the time. It deletes the copies' payment rows and sets them
        // unpaid again, so every iteration charges the same 200 unpaid orders.
        state.PauseTiming();
        s->query("delete from tbm_pay_record where ework_id like '0198%'");
        s->query("delete from tbm_pay_info where ework_id like '0198%'");
        s->query("update tbm_oper_his set pay_status = '0' where ework_id like '0198%'");
        state.ResumeTiming();
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int k = 0; k < counterCount; ++k)
            threads.emplace_back([&, k] {
                atmi::Client& c = *clients[std::size_t(k)];
                for (int i = 1 + k; i <= kChargeOrders; i += counterCount) {
                    const fml::Buffer request = chargeRequest(i);
                    fml::Buffer reply(1024);
                    if (c.begin(30) != 0 || c.call("MBM_04_0029", request, reply, 0) != 0) {
                        // The abort runs whether the begin or the call failed, so the next order
                        // starts outside any transaction.
                        c.abort();
                        ++failed;
                        continue;
                    }
                    if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
                    if (c.commit() != 0) ++failed;
                }
            });
        for (auto& t : threads) t.join();
        if (failed > 0) {
            state.SkipWithError("a charge failed");
            return;
        }
    }
    state.counters["orders/s"] =
        benchmark::Counter(double(kChargeOrders) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChargePg(benchmark::State& s) { chargeCounters(s, true, kCounters); }
void BM_ChargePgOne(benchmark::State& s) { chargeCounters(s, true, 1); }
void BM_ChargeLite(benchmark::State& s) { chargeCounters(s, false, kCounters); }
void BM_ChargeLiteOne(benchmark::State& s) { chargeCounters(s, false, 1); }

BENCHMARK(BM_ChargePg)->Name("charge/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChargePgOne)->Name("baseline:charge/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChargeLite)->Name("charge/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChargeLiteOne)->Name("baseline:charge/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides of the ratio send this exact text.
constexpr const char* kBigSelect = "select id, name, amt from bench_big";

void BM_SelectThroughServer(benchmark::State& state) {
    TestServer* s = store(true);
    if (!s) {
        state.SkipWithError(("PostgreSQL cannot start here: " + PgCluster::unavailable()).c_str());
        return;
    }
    atmi::Client c;
    c.open(s->address());
    for (auto _ : state) {
        // A fresh reply buffer of 1 << 20 bytes is made each iteration. The check wants field 1 to
        // occur 100,000 times, once per row of bench_big.
        fml::Buffer req(512), rep(1 << 20);
        req.add(fml::SQLTEXT, kBigSelect);
        if (c.call("MPubService", req, rep, 0) != 0 || rep.occurrences(fml::FIELD(1)) != 100000) {
            state.SkipWithError("the select failed");
            return;
        }
    }
}

void BM_SelectDirect(benchmark::State& state) {
    TestServer* s = store(true);
    if (!s) {
        state.SkipWithError(("PostgreSQL cannot start here: " + PgCluster::unavailable()).c_str());
        return;
    }
    // dbPath() serves as libpq's connection string. The connection opens once, outside the timed
    // loop.
    PGconn* c = PQconnectdb(s->dbPath().c_str());
    for (auto _ : state) {
        PGresult* r = PQexec(c, kBigSelect);
        std::size_t bytes = 0;
        std::vector<std::string> values;
        values.reserve(3);
        for (int i = 0; i < PQntuples(r); ++i) {
            // Each value is copied into a std::string so the baseline pays for reading every value
            // as text. Summing the sizes keeps the reads from being dropped.
            for (int j = 0; j < 3; ++j) bytes += std::string(PQgetvalue(r, i, j), std::size_t(PQgetlength(r, i, j))).size();
        }
        benchmark::DoNotOptimize(bytes);
        if (PQntuples(r) != 100000) state.SkipWithError("the select failed");
        // The result is freed every iteration, so only one result set is held at a time.
        PQclear(r);
    }
    PQfinish(c);
}

BENCHMARK(BM_SelectThroughServer)->Name("select100k/postgres")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectDirect)->Name("baseline:select100k/postgres")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// This main runs the registered benchmarks through the ratio reporter. It prints each "X" time
// over its "baseline:X" time.
BENCHRATIO_MAIN()
