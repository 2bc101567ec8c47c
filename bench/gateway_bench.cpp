// TTdeCon Open plus a walk of every row and column of a 100,000-row x 10-column select,
// against the same select stepped directly on SQLite with every value read as text.
// Two sizes show how the time grows with the rows.
#include "gateway/tgloble.h"
#include "log.h"
#include "ratio_main.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <sqlite3.h>

namespace {

// The text ends in "id <= " so the appended argument sets the row count; the Gateway check expects
// exactly that many rows back, and the ten selected columns match the ten each walk reads.
constexpr const char* kSelect = "select id, c1, c2, c3, c4, c5, c6, c7, c8, c10 from big where id <= ";

// Built once with the transport schema and the big table fixture; the first call also moves the
// working directory into a fresh temporary one.
testsupport::TestServer& server() {
    static testsupport::TestServer s([] {
        server::setLogLevel(server::LogLevel::Warn);
        testsupport::TestServer::Options o;
        o.schema = testsupport::sourcePath("tests/fixtures/transport_schema.sql");
        o.fixtures = {testsupport::sourcePath("bench/big_table.sql")};
        return o;
    }());
    static bool inTempDir = [] {
        QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir()));
        return true;
    }();
    (void)inTempDir;
    return s;
}

// Reads the server's database file directly, read-only, bypassing the server.
void Direct(benchmark::State& state) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(server().dbPath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = kSelect + std::to_string(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 10; ++c) {
                // Asking for the text converts each value as the gateway must, and summing the
                // byte counts keeps the reads from being dropped.
                sqlite3_column_text(st, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
            }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(h);
    // Items are iterations times rows, so both sizes report rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 50,000 and 100,000 rows show how the time grows with the row count.
BENCHMARK(Direct)->Name("baseline:gateway/select")->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new gateway object per iteration with auto-connect off, opened, walked in full and closed, as
// the screens run their reads.
void Gateway(benchmark::State& state) {
    const QString addr = QString::fromStdString(server().address());
    const QString sql = QString::fromLatin1(kSelect) + QString::number(state.range(0));
    qsizetype chars = 0;
    for (auto _ : state) {
        TGloble::TTdeCon q;
        q.setAutoConnect(false);
        q.setWsnAddr(addr);
        q.setSql(sql);
        q.Open();
        // A failed open or a row count other than the argument marks the run as failed.
        if (!q.Active() || q.RecordCount() != state.range(0)) state.SkipWithError("select failed");
        q.First();
        while (!q.Eof()) {
            // Summing the field sizes keeps every value read.
            for (int c = 0; c < 10; ++c) chars += q.FieldByIndex(c).size();
            q.Next();
        }
        q.Close();
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Gateway)->Name("gateway/select")->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return benchratio::run(argc, argv);
}
