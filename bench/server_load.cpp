// server_load: many clients making mixed calls at once against an in-process server, then a
// writer waiting while another client holds a transaction. Prints errors, throughput, call
// times and the writer's wait; asserts nothing.
//
//   server_load [--clients 50] [--calls 1000] [--hold SECONDS]
//
// The mix, per client: 40 % selects by key, 20 % inserts, 10 % updates, 10 % reads outside
// the transaction (TPNOTRAN), 20 % transactions of an insert and an update (begin, two calls,
// commit).
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "log.h"
#include "test_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using atmi::Client;

namespace {

// Wraps one SQL text in a new 4096-byte field buffer under SQLTEXT. Each call builds a fresh
// buffer, so no request carries fields left over from an earlier one.
fml::Buffer sqlRequest(const std::string& sql) {
    fml::Buffer b(4096);
    b.add(fml::SQLTEXT, sql);
    return b;
}

// Converts any steady-clock duration to fractional milliseconds. Main divides the result by 1000
// to get the seconds used in its throughput lines.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Shared by every client thread. The two counters are atomic and are bumped without the lock;
// times and firstError are touched only under mutex.
struct Stats {
    std::mutex mutex;
    std::vector<double> times;  // ms per operation
    std::atomic<long> errors{0};
    std::atomic<long> calls{0};
    std::string firstError;
};

// One client thread: it opens its own connection, runs `operations` timed operations, and merges
// its local times into stats once at the end. The shared vector is therefore locked once per
// thread, not once per call.
void runClient(const std::string& address, int id, int operations, Stats& stats) {
    Client c;
    fml::Buffer reply(4096);
    std::vector<double> times;
    times.reserve(std::size_t(operations));
    // Counts the error first, then stores the reason with the client's last detail, but only while
    // no thread has stored one yet.
    auto fail = [&](const std::string& what) {
        ++stats.errors;
        std::lock_guard lock(stats.mutex);
        if (stats.firstError.empty()) stats.firstError = what + ": " + c.lastDetail();
    };
    // A client that cannot open counts one error and adds no times, so stats.times may hold fewer
    // than clients × operations entries.
    if (c.open(address) != 0) {
        fail("open");
        return;
    }
    for (int k = 0; k < operations; ++k) {
        // Keys have the form id-k, so two clients never insert the same key; for example, client 3
        // at step 12 uses "3-12".
        const std::string key = std::to_string(id) + "-" + std::to_string(k);
        // Since 7 and 10 share no factor, any ten consecutive k give each residue once. That
        // yields four selects (0–3), two inserts (4–5), one update, one TPNOTRAN read and two
        // transactions (8–9), with clients out of step. For example, id 2 and k 1 give (7+2)%10 =
        // 9, a transaction.
        const int kind = (k * 7 + id) % 10;
        const auto started = Clock::now();
        int rc = 0;
        if (kind < 4) {
            // Looks up the key this client would have used at step k/2. That row may not exist,
            // because step k/2 may have been another kind, so an empty result is not an error.
            rc = c.call("MPubService", sqlRequest("select k, v from t where k = '" + std::to_string(id) + "-" +
                                                  std::to_string(k / 2) + "'"),
                        reply, 0);
            stats.calls += 1;
        } else if (kind < 6) {
            rc = c.call("MPubService", sqlRequest("insert into t values ('" + key + "', " + std::to_string(k) + ", 'load')"),
                        reply, 0);
            stats.calls += 1;
        } else if (kind < 7) {
            // Touches every row whose key starts with this client's id.
            rc = c.call("MPubService", sqlRequest("update t set v = v + 1 where k like '" + std::to_string(id) + "-%'"),
                        reply, 0);
            stats.calls += 1;
        } else if (kind < 8) {
            rc = c.call("MPubService", sqlRequest("select count(*) from t"), reply, atmi::TPNOTRAN);
            stats.calls += 1;
        } else {
            // Begins with the value 30 passed to begin. Each later step runs only if the step
            // before it returned 0.
            rc = c.begin(30);
            if (rc == 0)
                rc = c.call("MPubService", sqlRequest("insert into t values ('" + key + "', 0, 'tx')"), reply, 0);
            if (rc == 0)
                rc = c.call("MPubService", sqlRequest("update t set v = v + 1 where k = '" + key + "'"), reply, 0);
            if (rc == 0) rc = c.commit();
            else if (c.inTransaction()) c.abort();
            // Always adds four (begin, two service calls, commit), even when a step failed early.
            stats.calls += 4;
        }
        // One time per operation, so a whole transaction is a single entry in the percentiles.
        times.push_back(ms(Clock::now() - started));
        if (rc != 0) fail("operation " + std::to_string(kind) + " rc " + std::to_string(rc));
    }
    std::lock_guard lock(stats.mutex);
    stats.times.insert(stats.times.end(), times.begin(), times.end());
}

// Sorts v in place and takes the rounded nearest-rank index. For 1000 times, p 0.99 gives
// round(989.01) = 989, and p 1.0 gives the maximum. An empty vector gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 50, operations = 1000;
    double hold = 2.0;
    // Reads flag/value pairs. An unknown flag skips its value, and a trailing flag with no value
    // is ignored. atoi and atof turn non-numeric text into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clients")) clients = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--calls")) operations = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--hold")) hold = std::atof(argv[i + 1]);
    }
    server::setLogLevel(server::LogLevel::Warn);
    testsupport::TestServer::Options o;
    o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
    testsupport::TestServer server(o);

    // 1. The mixed load.
    Stats stats;
    // Throughput is measured from before the first thread starts to after the last join.
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] { runClient(server.address(), i, operations, stats); });
    for (auto& t : threads) t.join();
    const double seconds = ms(Clock::now() - started) / 1000.0;
    std::printf("load: %d clients x %d operations (%ld calls) in %.2f s: %.0f calls/s, %.0f operations/s\n", clients,
                operations, stats.calls.load(), seconds, double(stats.calls) / seconds,
                double(clients) * operations / seconds);
    std::printf("load: errors %ld%s%s\n", stats.errors.load(), stats.firstError.empty() ? "" : " (first: ",
                stats.firstError.empty() ? "" : (stats.firstError + ")").c_str());
    std::printf("load: operation time p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(stats.times, 0.5),
                percentile(stats.times, 0.99), percentile(stats.times, 1.0));
    // Counts the rows by querying the server directly, not through a client.
    std::printf("load: rows in t %s\n", server.scalar("select count(*) from t").c_str());

    // 2. A writer while another client holds a transaction for `hold` seconds.
    Client holder, writer, reader;
    fml::Buffer reply(4096);
    if (holder.open(server.address()) != 0 || writer.open(server.address()) != 0 || reader.open(server.address()) != 0) {
        std::printf("hold: cannot open clients\n");
        return 1;
    }
    // The holder begins with the value 60 and inserts one row, leaving it uncommitted. The return
    // codes of these two calls are not checked.
    holder.begin(60);
    holder.call("MPubService", sqlRequest("insert into t values ('held', 1, 'held')"), reply, 0);
    const auto heldAt = Clock::now();
    int commitRc = -1;
    // The commit runs on its own thread after `hold` seconds, so the reader and writer calls below
    // run while the holder's transaction is still open.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
        commitRc = holder.commit();
    });
    auto t0 = Clock::now();
    // The reader goes first, then the writer, and each wait is timed separately.
    const int readRc = reader.call("MPubService", sqlRequest("select count(*) from t"), reply, 0);
    const double readWait = ms(Clock::now() - t0);
    t0 = Clock::now();
    const int writeRc = writer.call("MPubService", sqlRequest("insert into t values ('waiter', 1, 'w')"), reply, 0);
    const double writeWait = ms(Clock::now() - t0);
    release.join();
    std::printf("hold: a client kept a transaction open %.1f s (its commit: rc %d); meanwhile a reader waited %.1f ms "
                "(rc %d), a writer %.1f ms (rc %d, %s)\n",
                ms(Clock::now() - heldAt) / 1000.0, commitRc, readWait, readRc, writeWait, writeRc,
                writeRc == 0 ? "served when the holder committed" : writer.lastDetail().c_str());
    // The exit status depends only on errors from the load phase, not on the rc values of the hold
    // phase.
    return stats.errors == 0 ? 0 : 1;
}
