// The SQLite store: creates the database from the schema when it is new, loads seed files,
// and opens connections with the dialect installed.
#pragma once

#include <sqlite3.h>

struct pg_conn;  // libpq's PGconn

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace server {

// The longest text or blob a statement may make (SQLite's length limit on every connection).
inline constexpr int kMaxValueBytes = 64 * 1024 * 1024;

// One connection: SQLite, or PostgreSQL when the store is a postgresql:// one.
class Db {
public:
    explicit Db(sqlite3* h) : h_(h) {}
    explicit Db(pg_conn* pg) : h_(nullptr), pg_(pg) {}
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* handle() const { return h_; }  // nullptr on PostgreSQL
    pg_conn* pg() const { return pg_; }     // nullptr on SQLite
    bool isPostgres() const { return pg_ != nullptr; }
    // A PostgreSQL connection that was lost (the database restarted, the session was ended).
    bool lost() const;
    // Runs statements without results; false with *error filled on failure. Short single
    // statements (BEGIN, COMMIT, SAVEPOINT ...) stay prepared for the next time.
    bool exec(const std::string& sql, std::string* error = nullptr);
    std::string lastError() const;

private:
    sqlite3* h_;
    pg_conn* pg_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

struct StoreOptions {
    std::string path;                // database file, or a postgresql:// connection string
    std::string schemaFile;          // loaded when the database is new
    std::vector<std::string> seeds;  // SQL files loaded at start, in order
    int busyTimeoutMs = 30000;
};

class Store {
public:
    explicit Store(StoreOptions options) : options_(std::move(options)) {}
    // Creates the database when missing (schema), switches to WAL, loads the seeds. A database
    // file this call created is removed again when any of it fails.
    bool prepare(std::string& error);
    // A new connection, or nullptr with error filled.
    std::unique_ptr<Db> connect(std::string& error) const;
    const StoreOptions& options() const { return options_; }
    bool isPostgres() const { return isPostgresUrl(options_.path); }
    static bool isPostgresUrl(const std::string& path);

private:
    bool prepareWith(const std::string* schema, std::string& error);
    bool preparePostgres(std::string& error);
    std::unique_ptr<Db> connectPostgres(std::string& error) const;
    StoreOptions options_;
};

bool readFile(const std::string& path, std::string& out);

}  // namespace server
