/*
 * Opens and prepares the server's store, which is a SQLite file or, when the path is a postgres
 * URL, a PostgreSQL database. For SQLite, prepare creates a missing database from the schema file
 * and then runs each seed file. For PostgreSQL, it loads the schema once under an advisory lock,
 * then the dialect's and back end's functions and the seeds rewritten by seedForPostgres, all in
 * one transaction. connect opens a session for either store. Db::exec runs SQL on whichever handle
 * the Db holds and keeps short SQLite statements prepared for reuse.
 */
#include "store.h"

#include "dialect/dialect.h"
#include "sqlfunctions.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace server {

// The cached statements are finalized before the handle is closed; sqlite3_close_v2 would
// otherwise keep the handle open until they were.
Db::~Db() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    if (h_) sqlite3_close_v2(h_);
    if (pg_) PQfinish(pg_);
}

namespace {

// Takes the result's message, falls back to the connection's when there is no result or its
// message is empty, and trims trailing newlines and spaces.
std::string pgError(PGconn* c, const PGresult* r) {
    std::string m = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    if (m.empty()) m = PQerrorMessage(c);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

// The statements of a SQL file, split at the semicolons outside quotes and comments.
std::vector<std::string> splitStatements(const std::string& sql) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A quoted run is copied whole up to the same quote character, so a semicolon inside it
        // does not split; an unclosed quote runs to the end. 'it''s' still works: the second quote
        // opens a new run.
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 1;
            cur.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string::npos ? sql.size() : end;
            cur.push_back('\n');
        } else if (c == ';') {
            out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(std::move(cur));
    // Pieces holding only whitespace are dropped, such as the piece after a final semicolon or the
    // whole of an empty text.
    std::vector<std::string> kept;
    for (std::string& st : out)
        if (st.find_first_not_of(" \t\r\n") != std::string::npos) kept.push_back(std::move(st));
    return kept;
}

// A seed file written for SQLite as PostgreSQL takes it: INSERT OR IGNORE becomes
// INSERT ... ON CONFLICT DO NOTHING, and strftime('%Y-%m-%d HH:MM:SS', 'now', 'localtime',
// '-N day') the same local time N days back.
std::string seedForPostgres(const std::string& sql) {
    std::string out;
    for (std::string st : splitStatements(sql)) {
        const std::size_t start = st.find_first_not_of(" \t\r\n");
        bool ignore = false;
        // start is never npos, since splitStatements keeps only statements with a non-blank
        // character. The match is case-sensitive and needs single spaces.
        if (st.compare(start, 22, "INSERT OR IGNORE INTO ") == 0) {
            st.replace(start, 22, "INSERT INTO ");
            ignore = true;
        }
        // For strftime('%Y-%m-%d 08:00:00', 'now', 'localtime', '-3 day'), time is the 8
        // characters at offset 19, 08:00:00, and days is the text between the quote and the space
        // before day, -3. The result is to_char(localtimestamp + interval '-3 day', 'YYYY-MM-DD')
        // || ' 08:00:00'. Without a day argument, days stays 0. The replacement holds no strftime,
        // so the loop ends.
        for (std::size_t p; (p = st.find("strftime('%Y-%m-%d ")) != std::string::npos;) {
            const std::size_t close = st.find(')', p);
            if (close == std::string::npos) break;
            const std::string call = st.substr(p, close + 1 - p);
            const std::string time = call.substr(19, 8);
            std::string days = "0";
            if (const std::size_t d = call.find("day'"); d != std::string::npos) {
                const std::size_t q = call.rfind('\'', d);
                days = call.substr(q + 1, d - q - 2);
            }
            st.replace(p, close + 1 - p, "to_char(localtimestamp + interval '" + days + " day', 'YYYY-MM-DD') || ' " +
                                             time + "'");
        }
        out += st;
        // The clause goes after the whole statement, so it follows the VALUES list.
        if (ignore) out += " ON CONFLICT DO NOTHING";
        out += ";\n";
    }
    return out;
}

}  // namespace

bool Store::isPostgresUrl(const std::string& path) {
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

// The connection is wrapped in a Db first, so that each early return of nullptr hands it to Db's
// destructor.
std::unique_ptr<Db> Store::connectPostgres(std::string& error) const {
    PGconn* c = PQconnectdb(options_.path.c_str());
    auto db = std::make_unique<Db>(c);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " + (c ? pgError(c, nullptr) : std::string("out of memory"));
        return nullptr;
    }
    // Dates and numbers are text the dialect's functions make; the session speaks UTF-8.
    if (!db->exec("SET client_encoding = 'UTF8'; SET client_min_messages = warning;", &error)) return nullptr;
    return db;
}

bool Store::preparePostgres(std::string& error) {
    auto db = connectPostgres(error);
    if (!db) return false;
    std::string dialectSql;
    const std::string dialectFile =
        (std::filesystem::path(options_.schemaFile).parent_path() / "postgres" / "dialect.sql").string();
    if (!readFile(dialectFile, dialectSql)) {
        error = "cannot read " + dialectFile;
        return false;
    }
    // Servers starting together against one database create the schema once: the first takes
    // the lock, the others find the tables made.
    if (!db->exec("BEGIN; SELECT pg_advisory_xact_lock(700123);", &error)) return false;
    // The presence of tsm_error_message is taken as the sign that the schema is loaded; if it is
    // absent, the whole schema file is run.
    PGresult* r = PQexec(db->pg(), "SELECT to_regclass('tsm_error_message') IS NOT NULL");
    const bool exists = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    if (!exists) {
        std::string schema;
        if (!readFile(options_.schemaFile, schema)) {
            error = "cannot read schema file " + options_.schemaFile;
            // Each rollback also releases the transaction-level advisory lock.
            db->exec("ROLLBACK;");
            return false;
        }
        if (!db->exec(schema, &error)) {
            error = "schema " + options_.schemaFile + ": " + error;
            db->exec("ROLLBACK;");
            return false;
        }
    }
    // The dialect's and back end's functions are run on every start, whether the schema is new or
    // not.
    if (!db->exec(dialectSql, &error)) {
        error = dialectFile + ": " + error;
        db->exec("ROLLBACK;");
        return false;
    }
    if (!db->exec(postgresFrontOfficeFunctions(), &error)) {
        error = "the back end's functions: " + error;
        db->exec("ROLLBACK;");
        return false;
    }
    for (const std::string& seed : options_.seeds) {
        std::string sql;
        if (!readFile(seed, sql)) {
            error = "cannot read seed file " + seed;
            db->exec("ROLLBACK;");
            return false;
        }
        if (!db->exec(seedForPostgres(sql), &error)) {
            error = "seed " + seed + ": " + error;
            db->exec("ROLLBACK;");
            return false;
        }
    }
    // Schema, functions and seeds commit together, so a failed start leaves the database as it
    // was.
    return db->exec("COMMIT;", &error);
}

bool Db::exec(const std::string& sql, std::string* error) {
    if (pg_) {
        PGresult* r = PQexec(pg_, sql.c_str());
        const ExecStatusType st = PQresultStatus(r);
        // PGRES_EMPTY_QUERY counts as success, so a blank string is not an error. PQexec takes
        // several statements in one string, so a schema file goes in one call.
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
        if (!ok && error) *error = pgError(pg_, r);
        PQclear(r);
        return ok;
    }
    constexpr std::size_t kShort = 64;
    // Short statements are prepared once with SQLITE_PREPARE_PERSISTENT and kept in prepared_
    // under their text, so repeated calls such as BEGIN IMMEDIATE; and COMMIT; are not parsed
    // again.
    if (sql.size() <= kShort && sql.find(';') + 1 >= sql.size()) {  // one statement, at most a final ';'
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            sqlite3_stmt* stmt = nullptr;
            // When preparing fails, nothing is cached and the text falls through to sqlite3_exec,
            // which reports the error.
            if (sqlite3_prepare_v3(h_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK && stmt)
                it = prepared_.emplace(sql, stmt).first;
        }
        if (it != prepared_.end()) {
            int rc;
            // Result rows are stepped past and discarded; the reset lets the cached statement run
            // again on the next call.
            while ((rc = sqlite3_step(it->second)) == SQLITE_ROW) {
            }
            sqlite3_reset(it->second);
            if (rc == SQLITE_DONE) return true;
            if (error) *error = sqlite3_errmsg(h_);
            return false;
        }
    }
    char* msg = nullptr;
    // Everything else, including multi-statement schema and seed files, goes to sqlite3_exec,
    // which runs the statements in turn and stops at the first error.
    const int rc = sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error) *error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// A SQLite Db is never reported lost.
bool Db::lost() const { return pg_ && PQstatus(pg_) != CONNECTION_OK; }

std::string Db::lastError() const { return pg_ ? pgError(pg_, nullptr) : std::string(sqlite3_errmsg(h_)); }

// Reads the whole file as raw bytes; false only when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::unique_ptr<Db> Store::connect(std::string& error) const {
    if (isPostgres()) return connectPostgres(error);
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(options_.path.c_str(), &h,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails; wrapping it first closes that
    // handle on return, after its message is taken.
    auto db = std::make_unique<Db>(h);
    if (rc != SQLITE_OK) {
        error = "cannot open database " + options_.path + ": " + (h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        return nullptr;
    }
    // A locked database is waited on for up to busyTimeoutMs before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(h, options_.busyTimeoutMs);
    sqlite3_extended_result_codes(h, 1);
    // No text or blob a statement makes may grow past what a reply can carry: a call such as
    // zeroblob(500000000) is refused instead of taking half a gigabyte of the server's memory.
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // foreign_keys holds per connection, so it is set on every connect, as are the functions
    // installed below.
    if (!db->exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", &error)) return nullptr;
    dialect::install(h);
    installFrontOfficeFunctions(h);
    return db;
}

bool Store::prepare(std::string& error) {
    if (isPostgres()) return preparePostgres(error);
    // ":memory:" always counts as new.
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
        // O_EXCL creates the file only if it is absent; if it appeared after the exists check,
        // open fails and that file is left untouched.
        const int fd = ::open(options_.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    // Only a new database gets the schema; an existing one gets only the seeds.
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
    // The journal mode is stored in the database file, so later connections use WAL too.
    if (!db->exec("PRAGMA journal_mode=WAL;", &error)) return false;
    if (schema) {
        // BEGIN IMMEDIATE takes the write lock before the schema runs, and the schema is rolled
        // back whole if any statement fails.
        if (!db->exec("BEGIN IMMEDIATE;", &error)) return false;
        if (!db->exec(*schema, &error)) {
            error = "schema " + options_.schemaFile + ": " + error;
            db->exec("ROLLBACK;");
            return false;
        }
        if (!db->exec("COMMIT;", &error)) return false;
    }
    // Each seed runs in its own transaction, so in an existing database the seeds before a failing
    // one stay committed.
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
