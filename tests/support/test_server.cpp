/*
 * Runs the application server in-process over a fresh database and gives the test direct SQL
 * access to it. makeTempDir makes a unique directory per call and records it, and an exit handler
 * registered once removes them all. The constructor uses such a directory for the SQLite file and
 * users file, or picks a new PostgreSQL database when asked. It builds the server options with a
 * loopback port chosen by the system, the schema and the fixtures, writes the credentials, and
 * starts the server, throwing on failure. query opens its own connection on each call, and scalar
 * takes its first cell.
 */
#include "test_server.h"

#include "pg_cluster.h"
#include "server.h"
#include "users.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

std::vector<std::string>& tempDirs() {
    static auto* dirs = new std::vector<std::string>;  // outlives the exit handler below
    return *dirs;
}

void removeTempDirs() {
    for (const auto& d : tempDirs()) {
        // The error_code form lets a directory that cannot be removed be passed over without
        // throwing from the exit handler.
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
    }
}

}  // namespace

std::string sourcePath(const std::string& relative) {
    const char* env = std::getenv("ZORVIK_SOURCE_DIR");
    // A non-empty environment value overrides the compiled-in ZORVIK_SOURCE_DIR.
    return std::string(env && *env ? env : ZORVIK_SOURCE_DIR) + "/" + relative;
}

std::string makeTempDir() {
    static std::once_flag once;
    // The handler is registered once, however many directories are made.
    std::call_once(once, [] { std::atexit(removeTempDirs); });
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so pattern becomes the new directory's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    tempDirs().push_back(pattern);
    return pattern;
}

struct TestServer::Impl {
    std::string dir;
    std::string db;
    std::unique_ptr<server::Server> server;
};

bool onPostgres() {
    const char* store = std::getenv("ZORVIK_TEST_STORE");
    return store && std::string(store) == "PostgreSQL";
}

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : d_(std::make_unique<Impl>()) {
    d_->dir = makeTempDir();
    // An explicit options.db wins over both the SQLite file and the PostgreSQL pass.
    d_->db = options.db.empty() ? d_->dir + "/test.db" : options.db;
    // ZORVIK_TEST_STORE=PostgreSQL runs a test program's servers on the private PostgreSQL
    // cluster (a new database each) instead of SQLite files: the screens' second pass.
    if (options.db.empty() && options.schema.empty() && onPostgres()) {
        PgCluster* pg = PgCluster::shared();
        if (!pg) throw std::runtime_error("ZORVIK_TEST_STORE=PostgreSQL, but PostgreSQL cannot start: " + PgCluster::unavailable());
        // The process id and the counter keep names apart within one process and across processes
        // sharing the cluster, for example pass_4242_1.
        static std::atomic<int> databases{0};
        d_->db = pg->createDatabase("pass_" + std::to_string(::getpid()) + "_" + std::to_string(++databases));
    }
    server::ServerOptions so;
    so.host = "127.0.0.1";
    // With port 0 the server takes a free port, which address() reads back.
    so.port = 0;
    so.store.path = d_->db;
    so.store.schemaFile = options.schema.empty() ? sourcePath("db/schema.sql") : options.schema;
    so.store.seeds = options.fixtures;
    so.store.busyTimeoutMs = 5000;
    if (options.authentication) {
        so.usersFile = d_->dir + "/users";
        std::ofstream users(so.usersFile);
        // Each line holds a name, a role and a password hash; the setenv calls change the
        // environment of the whole test process.
        users << kUser << " admin " << server::hashPassword(kPassword) << "\n"
              << kClerk << " clerk " << server::hashPassword(kClerkPassword) << "\n";
        ::setenv("WSUSER", kUser, 1);
        ::setenv("WSPASSWD", kPassword, 1);
    }
    // tune runs last, so it can override any option set above.
    if (options.tune) options.tune(so);
    d_->server = std::make_unique<server::Server>(so, std::move(options.registry));
    std::string error;
    if (!d_->server->start(error)) throw std::runtime_error("test server: " + error);
}

TestServer::~TestServer() { stop(); }

std::string TestServer::address() const { return "127.0.0.1:" + std::to_string(d_->server->port()); }
std::string TestServer::wsnaddr() const { return "//" + address(); }
std::string TestServer::dbPath() const { return d_->db; }

void TestServer::stop() {
    // The check on null keeps stop safe when called again, as the destructor does.
    if (d_->server) d_->server->stop();
}

std::vector<std::vector<std::string>> TestServer::query(const std::string& sql) const {
    // The store is chosen by the form of the db string, not by onPostgres.
    if (server::Store::isPostgresUrl(d_->db)) {
        PgCluster* pg = PgCluster::shared();
        if (!pg) throw std::runtime_error("PostgreSQL: " + PgCluster::unavailable());
        return pg->query(d_->db, sql);
    }
    sqlite3* h = nullptr;
    // READWRITE without CREATE makes a missing file fail instead of creating an empty database.
    if (sqlite3_open_v2(d_->db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open test database");
    }
    // A wait of 5000 ms, as the server's store uses, lets the query wait while the server holds a
    // lock.
    sqlite3_busy_timeout(h, 5000);
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* st = nullptr;
    // Only the first statement of sql is prepared; rows are collected while sqlite3_step returns
    // SQLITE_ROW.
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        const std::string msg = sqlite3_errmsg(h);
        sqlite3_close(h);
        throw std::runtime_error("test query: " + msg);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* t = sqlite3_column_text(st, c);
            // NULL becomes "", so NULL and empty text look the same.
            row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

std::string TestServer::scalar(const std::string& sql) const {
    const auto rows = query(sql);
    // An empty string is returned when there are no rows or the first row has no columns.
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

}  // namespace testsupport
