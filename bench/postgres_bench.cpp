// The server on PostgreSQL against the server on SQLite.
//
// counters/<store>/hold-<ms>: 8 counters (threads, one connection each) charge 400 different
// orders, each charge a transaction of its own (the order's row updated, a payment row
// inserted, held open for <ms> as a counter's round trips keep it, committed); the baseline is
// 1 counter charging the same 400 orders. The ratio is the 8-counter time over the 1-counter
// time: its inverse is the scale-up (the number of cores at best; SQLite's single writer keeps it
// near 1).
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

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PgCluster;
using testsupport::TestServer;

constexpr int kOrders = 400;
constexpr int kCounters = 8;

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
            o.db = pg->createDatabase("bench");
            post = std::make_unique<TestServer>(o);
            pg->query(o.db,
                      "create table bench_big as select i as id, 'name ' || i as name, (i % 1000) / 100.0 as amt "
                      "from generate_series(1, 100000) i");
        }
    }
    return postgres ? post.get() : lite.get();
}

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
        std::vector<std::thread> threads;
        std::atomic<bool> ok{true};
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
    state.counters["orders/s"] = benchmark::Counter(double(kOrders) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CountersPg(benchmark::State& s) { counters(s, true, kCounters); }
void BM_CountersPgOne(benchmark::State& s) { counters(s, true, 1); }
void BM_CountersLite(benchmark::State& s) { counters(s, false, kCounters); }
void BM_CountersLiteOne(benchmark::State& s) { counters(s, false, 1); }

BENCHMARK(BM_CountersPg)->Name("counters/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersPgOne)->Name("baseline:counters/postgres/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersLite)->Name("counters/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountersLiteOne)->Name("baseline:counters/sqlite/hold-ms")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    PGconn* c = PQconnectdb(s->dbPath().c_str());
    for (auto _ : state) {
        PGresult* r = PQexec(c, kBigSelect);
        std::size_t bytes = 0;
        std::vector<std::string> values;
        values.reserve(3);
        for (int i = 0; i < PQntuples(r); ++i) {
            for (int j = 0; j < 3; ++j) bytes += std::string(PQgetvalue(r, i, j), std::size_t(PQgetlength(r, i, j))).size();
        }
        benchmark::DoNotOptimize(bytes);
        if (PQntuples(r) != 100000) state.SkipWithError("the select failed");
        PQclear(r);
    }
    PQfinish(c);
}

BENCHMARK(BM_SelectThroughServer)->Name("select100k/postgres")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectDirect)->Name("baseline:select100k/postgres")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHRATIO_MAIN()
