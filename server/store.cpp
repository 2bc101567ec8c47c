#include "store.h"

#include "dialect/dialect.h"
#include "sqlfunctions.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace server {

Db::~Db() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    if (h_) sqlite3_close_v2(h_);
}

bool Db::exec(const std::string& sql, std::string* error) {
    constexpr std::size_t kShort = 64;
    if (sql.size() <= kShort && sql.find(';') + 1 >= sql.size()) {  // one statement, at most a final ';'
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(h_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK && stmt)
                it = prepared_.emplace(sql, stmt).first;
        }
        if (it != prepared_.end()) {
            int rc;
            while ((rc = sqlite3_step(it->second)) == SQLITE_ROW) {
            }
            sqlite3_reset(it->second);
            if (rc == SQLITE_DONE) return true;
            if (error) *error = sqlite3_errmsg(h_);
            return false;
        }
    }
    char* msg = nullptr;
    const int rc = sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error) *error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

std::string Db::lastError() const { return sqlite3_errmsg(h_); }

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::unique_ptr<Db> Store::connect(std::string& error) const {
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(options_.path.c_str(), &h,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto db = std::make_unique<Db>(h);
    if (rc != SQLITE_OK) {
        error = "cannot open database " + options_.path + ": " + (h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(h, options_.busyTimeoutMs);
    sqlite3_extended_result_codes(h, 1);
    // No text or blob a statement makes may grow past what a reply can carry: a call such as
    // zeroblob(500000000) is refused instead of taking half a gigabyte of the server's memory.
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    if (!db->exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", &error)) return nullptr;
    dialect::install(h);
    installFrontOfficeFunctions(h);
    return db;
}

bool Store::prepare(std::string& error) {
    const bool isNew = options_.path == ":memory:" || !std::filesystem::exists(options_.path);
    std::string schema;
    // The schema is read before anything is created: a missing file leaves no database behind.
    if (isNew && !readFile(options_.schemaFile, schema)) {
        error = "cannot read schema file " + options_.schemaFile;
        return false;
    }
    // A new database is readable by its owner only; SQLite gives its -wal and -shm files the
    // same mode.
    if (isNew && options_.path != ":memory:") {
        const int fd = ::open(options_.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (prepareWith(isNew ? &schema : nullptr, error)) return true;
    // A database this start created and could not finish is removed, so that the next start
    // creates it afresh instead of serving an empty or half-loaded one.
    if (isNew && options_.path != ":memory:") {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(options_.path + suffix, ignored);
    }
    return false;
}

bool Store::prepareWith(const std::string* schema, std::string& error) {
    auto db = connect(error);
    if (!db) return false;
    if (!db->exec("PRAGMA journal_mode=WAL;", &error)) return false;
    if (schema) {
        if (!db->exec("BEGIN IMMEDIATE;", &error)) return false;
        if (!db->exec(*schema, &error)) {
            error = "schema " + options_.schemaFile + ": " + error;
            db->exec("ROLLBACK;");
            return false;
        }
        if (!db->exec("COMMIT;", &error)) return false;
    }
    for (const std::string& seed : options_.seeds) {
        std::string sql;
        if (!readFile(seed, sql)) {
            error = "cannot read seed file " + seed;
            return false;
        }
        if (!db->exec("BEGIN IMMEDIATE;", &error)) return false;
        if (!db->exec(sql, &error)) {
            error = "seed " + seed + ": " + error;
            db->exec("ROLLBACK;");
            return false;
        }
        if (!db->exec("COMMIT;", &error)) return false;
    }
    return true;
}

}  // namespace server
