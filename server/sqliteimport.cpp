/*
 * Copies a SQLite database into a PostgreSQL database, in one transaction, and refuses to write
 * into tables that already hold rows. importSqlite checks that the target is a PostgreSQL URL and
 * hands the work to an Importer. Importer::run opens the SQLite file in a read transaction and
 * reads its tables, columns and ora_sequence rows. It then matches them against PostgreSQL's
 * catalog, checks that the target is empty, and runs the store's prepare step between two
 * connections. Importer::copy locks the existing target tables, checks again, creates what is
 * missing, streams each table through COPY, creates the sequences, names the objects it left
 * behind in the report, and commits; run then prepares the store once more.
 */
#include "sqliteimport.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

namespace server {

namespace {

// Only ASCII letters change; other bytes, such as UTF-8 name parts, pass through as they are.
// PostgreSQL folds unquoted names to lower case, so the lowered and quoted names here match tables
// that the schema made unquoted.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A name in double quotes (SQLite and PostgreSQL alike).
std::string ident(const std::string& name) {
    // Each embedded double quote is doubled, so a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Lists at most `most` items; with 10 items and the default of 8 the text ends in " ... (10 in
// all)".
std::string joined(const std::vector<std::string>& items, std::size_t most = 8) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < most; ++i) out += (i ? ", " : "") + items[i];
    if (items.size() > most) out += " ... (" + std::to_string(items.size()) + " in all)";
    return out;
}

// Owns one prepared SQLite statement and finalizes it when it goes out of scope, so early returns
// need no cleanup. Copying is deleted so that no statement is finalized twice.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

// A NULL column comes back as an empty string, so callers cannot tell NULL from ''. The length
// comes from sqlite3_column_bytes, so embedded zero bytes are kept.
std::string columnText(sqlite3_stmt* s, int c) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
}

// Owns one PGresult and clears it on scope exit. ok() accepts both a command and a query status,
// so one check serves statements with and without rows.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* res) : r(res) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r); }
    bool ok() const {
        const ExecStatusType st = PQresultStatus(r);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }
};

// PostgreSQL's message with its detail ("Key (id)=(5) already exists.").
std::string pgMessage(PGconn* c, const PGresult* r) {
    // Prefers the primary message field of the result, then the result's whole message, and uses
    // the connection's message when there is no result or the text is empty.
    std::string m = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                                                                        : PQresultErrorMessage(r)
                      : PQerrorMessage(c);
    // The detail is appended in parentheses, and trailing newlines and spaces from libpq are
    // trimmed so the text can be embedded in longer errors.
    if (m.empty()) m = PQerrorMessage(c);
    if (r)
        if (const char* d = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) m += std::string(" (") + d + ")";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

// Runs a statement with text parameters; the rows as text.
bool pgRun(PGconn* c, const std::string& sql, const std::vector<std::string>& params,
           std::vector<std::vector<std::string>>* rows, std::string& error) {
    // The c_str pointers stay valid while `params` lives, which lasts for the whole call.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    // No parameter types are passed, so PostgreSQL infers each one from the statement. The final 0
    // asks for text results.
    Result r(PQexecParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (!r.ok()) {
        error = pgMessage(c, r.r);
        return false;
    }
    if (rows) {
        rows->clear();
        for (int i = 0; i < PQntuples(r.r); ++i) {
            std::vector<std::string> row;
            // PQgetvalue returns an empty string for SQL NULL, so callers see NULL as "".
            for (int j = 0; j < PQnfields(r.r); ++j) row.emplace_back(PQgetvalue(r.r, i, j));
            rows->push_back(std::move(row));
        }
    }
    return true;
}

// One SQLite column and what is known of its PostgreSQL counterpart. readSqlite fills the SQLite
// fields and readPostgres sets bytea and missing.
struct Column {
    std::string name;      // as in SQLite
    std::string pgName;    // lower case
    std::string declared;  // SQLite's declared type
    bool notNull = false;
    std::string defaultValue;  // SQLite's default, kept when it is a plain literal
    int pk = 0;                // position in the primary key, 0 when not in it
    bool bytea = false;        // the PostgreSQL column holds bytes: values go as hex
    bool missing = false;      // the PostgreSQL table lacks it
};

struct Table {
    std::string name;    // as in SQLite
    std::string pgName;  // lower case
    std::vector<Column> columns;
    // Set by readPostgres. Tables without it are created by makeTables and are neither locked,
    // emptiness-checked nor index-dropped.
    bool onPostgres = false;
};

// A default that means the same on PostgreSQL: a number, a quoted text or NULL.
bool plainLiteral(const std::string& v) {
    // An empty default means none at all. Anything that is not NULL, a quoted text or a plain
    // number is left out of the PostgreSQL column, so expressions such as CURRENT_TIMESTAMP are
    // dropped.
    if (v.empty()) return false;
    if (upperAscii(v) == "NULL") return true;
    // Every quote inside the outer pair must be doubled: 'it''s' passes, 'a'b' does not.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
        for (std::size_t i = 1; i + 1 < v.size(); ++i)
            if (v[i] == '\'' && v[++i] != '\'') return false;
        return true;
    }
    // One optional sign, digits and at most one point: "-3.5" and "7." pass, "1e5" and "+" do not,
    // because at least one digit is required.
    std::size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < v.size(); ++i) {
        if (v[i] >= '0' && v[i] <= '9') digit = true;
        else if (v[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

// The PostgreSQL type for a column SQLite declared so, by SQLite's own affinity rules: whole
// numbers as integer (bigint when declared so or when the data needs it), NUMERIC, DECIMAL,
// NUMBER and floating point as numeric (exact: it holds the decimal text SQLite gives), BLOB as
// bytea, everything else (text, dates as text, no type at all) as text. Lengths and precisions
// are left out: SQLite never held the data to them.
std::string pgTypeFor(const std::string& declared, bool wide) {
    // The substring tests are made in SQLite's affinity order, so INT wins first and "POINT"
    // counts as whole-number. "VARCHAR2(20)" becomes text and "NUMBER(10)" becomes numeric.
    const std::string u = upperAscii(declared);
    // Only the part before the opening parenthesis is tested for BIGINT or INT8, so "BIGINT(20)"
    // becomes bigint.
    const std::string base = u.substr(0, u.find('('));
    const auto has = [&](const char* part) { return u.find(part) != std::string::npos; };
    if (has("INT")) return wide || base.find("BIGINT") != std::string::npos || base.find("INT8") != std::string::npos
                               ? "bigint"
                               : "integer";
    if (has("CHAR") || has("CLOB") || has("TEXT")) return "text";
    if (has("BLOB")) return "bytea";
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("NUMBER")) return "numeric";
    return "text";
}

// COPY's text form of a value: backslash, tab, newline and carriage return escaped.
void appendCopyText(std::string& out, const char* p, std::size_t n) {
    // Runs of ordinary bytes are appended in one step, and only the four special bytes are
    // rewritten: a tab inside "a<tab>b" goes out as the two characters backslash and t.
    const char* end = p + n;
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\\' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
        out.append(p, static_cast<std::size_t>(q - p));
        if (q == end) break;
        switch (*q) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += "\\r"; break;
        }
        p = q + 1;
    }
}

void appendCopyHex(std::string& out, const unsigned char* p, std::size_t n) {
    // The "\\x" prefix is itself escaped for COPY's text form, and COPY unescapes it to bytea's
    // hex input "\x". Each byte becomes two lower-case digits, for example 0xAB becomes "ab".
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\\\x";
    for (std::size_t i = 0; i < n; ++i) {
        out += hex[p[i] >> 4];
        out += hex[p[i] & 15];
    }
}

// A floating point value's text in SQLite's exponent form (1.0e-07, 1.0e+20) as a plain
// decimal (0.0000001, 100000000000000000000): the same number, in the form PostgreSQL prints.
std::string plainDecimal(std::string_view v) {
    // Text without an exponent is returned unchanged. Any unexpected character, an empty mantissa
    // or a malformed exponent also returns the input as it is.
    const std::size_t e = v.find_first_of("eE");
    if (e == std::string_view::npos) return std::string(v);
    std::string sign, digits;
    std::size_t i = 0;
    if (i < e && (v[i] == '-' || v[i] == '+')) {
        if (v[i] == '-') sign = "-";
        ++i;
    }
    // `point` counts how many digits stand before the decimal point; when there is no point, all
    // of them do.
    long point = -1;
    for (; i < e; ++i) {
        if (v[i] == '.') point = static_cast<long>(digits.size());
        else if (v[i] >= '0' && v[i] <= '9') digits += v[i];
        else return std::string(v);
    }
    if (point < 0) point = static_cast<long>(digits.size());
    char* end = nullptr;
    const std::string exponent(v.substr(e + 1));
    // The exponent must parse completely and stay within ±400, which keeps the zero padding below
    // bounded.
    const long shift = std::strtol(exponent.c_str(), &end, 10);
    if (digits.empty() || exponent.empty() || *end || shift > 400 || shift < -400) return std::string(v);
    point += shift;
    std::string out;
    const long n = static_cast<long>(digits.size());
    // Worked example: "1.0e-07" gives digits "10", point 1-7 = -6, so "0." + six zeros + "10" =
    // "0.00000010". "1.0e+20" gives point 21 with n = 2, so "10" followed by 19 zeros.
    if (point <= 0) out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= n) out = digits + std::string(static_cast<std::size_t>(point - n), '0');
    else out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    // Trailing fraction zeros and a bare point are trimmed only when there is a point, so
    // whole-number zeros survive: "0.00000010" becomes "0.0000001".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // Leading zeros are removed, but one zero stays before a point ("0.5") and an all-zero result
    // keeps its last character.
    const std::size_t lead = std::min(out.find_first_not_of('0'), out.size() - 1);
    out.erase(0, out[lead] == '.' ? lead - 1 : lead);
    return sign + out;
}

// Tables of at least this many rows get their secondary indexes made after the copy.
constexpr std::size_t kIndexesAfter = 20000;

// Runs one import. It holds the caller's options, file name, report and progress callback by
// reference, so these must outlive it, as they do in importSqlite. It also owns the SQLite handle
// and the current PostgreSQL connection.
class Importer {
public:
    Importer(const StoreOptions& target, const std::string& file, SqliteImportReport& report,
             const std::function<void(const ImportedTable&)>& progress)
        : target_(target), file_(file), report_(report), progress_(progress) {}
    // Closing the handle also ends the read transaction that openSqlite began.
    ~Importer() {
        if (lite_) sqlite3_close_v2(lite_);
    }

    // Order matters. SQLite is read first, and the target is checked before any prepare. The
    // connection is dropped around each store.prepare. The copy is rolled back as a whole on
    // failure. Sequences are fixed by the final prepare.
    bool run(std::string& error) {
        const auto started = std::chrono::steady_clock::now();
        // An import only loads the SQLite file; any seed files in the options cause a refusal
        // before anything is opened.
        if (!target_.seeds.empty()) {
            error = "seed files are not loaded by an import";
            return false;
        }
        if (!openSqlite(error) || !readSqlite(error)) return false;
        Store store(target_);
        // Checked before the database is prepared, so that a refused target is not touched;
        // checked again under the tables' locks before the first row is written.
        if (!(pg_ = store.connect(error)) || !readPostgres(error)) return false;
        if (!checkEmpty(error)) {
            error += "; nothing was imported";
            return false;
        }
        // No connection of the importer's own is held while prepare runs.
        pg_.reset();
        if (!store.prepare(error)) return false;
        // readPostgres runs again on the new connection, so onPostgres, missing and bytea describe
        // the database as prepare left it.
        if (!(pg_ = store.connect(error)) || !readPostgres(error)) return false;
        if (!copy(error)) {
            // copy may fail inside its transaction, before COMMIT; the rollback discards every
            // table, sequence and column already made.
            pg_->exec("ROLLBACK;");
            error += "; nothing was imported";
            return false;
        }
        pg_.reset();
        // A start's own routine, once more: the keys of the tables made here are numbered as on
        // every table of the schema, and every key sequence moves past the highest key copied.
        if (!store.prepare(error)) {
            error = "the rows were imported, but the key sequences could not be moved past the keys copied: " + error +
                    " (the next start of the server does it)";
            return false;
        }
        // Counts from the start of run, so it includes reading SQLite and both prepare steps.
        report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return true;
    }

private:
    bool openSqlite(std::string& error) {
        std::error_code ec;
        // A missing path, a directory or an unreadable entry is refused here, before SQLite could
        // create an empty file.
        if (!std::filesystem::is_regular_file(file_, ec)) {
            error = "no SQLite database " + file_;
            return false;
        }
        // Read-only, so the import can never change the source. NOMUTEX is enough because only
        // this object uses the handle.
        if (sqlite3_open_v2(file_.c_str(), &lite_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            error = "cannot open " + file_ + ": " + (lite_ ? sqlite3_errmsg(lite_) : "out of memory");
            return false;
        }
        // Waits up to 30 seconds for a writer holding the file before a read fails with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(lite_, 30000);
        // One read transaction: every table as it stood at one moment.
        if (sqlite3_exec(lite_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = file_ + ": " + sqlite3_errmsg(lite_);
            return false;
        }
        return true;
    }

    // Builds "file: what: SQLite message" and returns false, so callers can write `return
    // liteFail(...)`.
    bool liteFail(const std::string& what, std::string& error) {
        error = file_ + ": " + what + ": " + sqlite3_errmsg(lite_);
        return false;
    }

    bool readSqlite(std::string& error) {
        Stmt tables;
        // The escaped underscore makes LIKE skip only SQLite's internal sqlite_ tables, not any
        // name that merely has some character in that position.
        if (sqlite3_prepare_v2(lite_,
                               "SELECT name, coalesce(sql, '') FROM sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                               -1, &tables.s, nullptr) != SQLITE_OK)
            return liteFail("the list of tables", error);
        int rc;
        while ((rc = sqlite3_step(tables.s)) == SQLITE_ROW) {
            const std::string name = columnText(tables.s, 0), sql = upperAscii(columnText(tables.s, 1));
            // The CREATE text was upper-cased above, so the prefix test ignores case. Virtual
            // tables are named in the report, not copied.
            if (sql.rfind("CREATE VIRTUAL TABLE", 0) == 0) {
                report_.notCopied.push_back("virtual table " + name);
                continue;
            }
            // ora_sequence holds the dialect's sequences. It becomes PostgreSQL sequences, not a
            // table.
            if (lowerAscii(name) == "ora_sequence") {
                hasSequences_ = true;
                continue;
            }
            Table t{name, lowerAscii(name), {}, false};
            Stmt cols;
            if (sqlite3_prepare_v2(lite_, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", -1,
                                   &cols.s, nullptr) != SQLITE_OK)
                return liteFail("the columns of " + name, error);
            sqlite3_bind_text(cols.s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            while ((rc = sqlite3_step(cols.s)) == SQLITE_ROW) {
                Column c;
                c.name = columnText(cols.s, 0);
                c.pgName = lowerAscii(c.name);
                c.declared = columnText(cols.s, 1);
                c.notNull = sqlite3_column_int(cols.s, 2) != 0;
                c.defaultValue = columnText(cols.s, 3);
                c.pk = sqlite3_column_int(cols.s, 4);
                t.columns.push_back(std::move(c));
            }
            if (rc != SQLITE_DONE) return liteFail("the columns of " + name, error);
            // A table with no columns is skipped silently.
            if (t.columns.empty()) continue;
            tables_.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) return liteFail("the list of tables", error);
        if (hasSequences_) {
            Stmt seq;
            if (sqlite3_prepare_v2(lite_, "SELECT name, value, increment FROM ora_sequence ORDER BY name", -1, &seq.s,
                                   nullptr) != SQLITE_OK)
                return liteFail("the sequences (table ora_sequence)", error);
            while ((rc = sqlite3_step(seq.s)) == SQLITE_ROW) {
                ImportedSequence s;
                s.name = columnText(seq.s, 0);
                // Each row needs integer value and increment, a nonzero increment and a name;
                // otherwise the whole import stops before PostgreSQL is touched.
                if (sqlite3_column_type(seq.s, 1) != SQLITE_INTEGER || sqlite3_column_type(seq.s, 2) != SQLITE_INTEGER ||
                    sqlite3_column_int64(seq.s, 2) == 0 || s.name.empty()) {
                    error = file_ + ": table ora_sequence: the sequence '" + s.name + "' has no whole value and increment";
                    return false;
                }
                const std::int64_t value = sqlite3_column_int64(seq.s, 1);
                s.increment = sqlite3_column_int64(seq.s, 2);
                // next = value + increment, the first number PostgreSQL should hand out. A sum
                // beyond int64 is refused.
                if (__builtin_add_overflow(value, s.increment, &s.next)) {
                    error = file_ + ": table ora_sequence: the sequence " + s.name + " has run out of numbers";
                    return false;
                }
                sequences_.push_back(s);
            }
            if (rc != SQLITE_DONE) return liteFail("the sequences (table ora_sequence)", error);
        }
        return true;
    }

    // The PostgreSQL side: which tables exist with which columns.
    bool readPostgres(std::string& error) {
        std::vector<std::vector<std::string>> rows;
        // Only ordinary and partitioned tables of the current schema count, and dropped columns
        // are excluded. The third column tells whether each column is bytea.
        if (!pgRun(pg_->pg(),
                   "SELECT c.relname, a.attname, a.atttypid = 'bytea'::regtype FROM pg_class c "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                   "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                   "WHERE c.relkind IN ('r', 'p')",
                   {}, &rows, error)) {
            error = "the tables of the PostgreSQL database: " + error;
            return false;
        }
        std::map<std::string, std::map<std::string, bool>> have;
        // have[table][column] = is bytea, keyed by PostgreSQL's lower-case names, the same form as
        // pgName.
        for (const auto& r : rows) have[r[0]][r[1]] = r[2] == "t";
        for (Table& t : tables_) {
            const auto it = have.find(t.pgName);
            t.onPostgres = it != have.end();
            for (Column& c : t.columns) {
                // For a table that will be created, bytea follows the type makeTables will give
                // the column.
                if (!t.onPostgres) {
                    c.bytea = pgTypeFor(c.declared, false) == "bytea";
                    continue;
                }
                const auto col = it->second.find(c.pgName);
                c.missing = col == it->second.end();
                // An existing column's real type decides whether its values go as hex; a missing
                // column uses the type it will be added with.
                c.bytea = c.missing ? pgTypeFor(c.declared, false) == "bytea" : col->second;
            }
        }
        return true;
    }

    // Nothing is copied over rows that are there already, nor over a sequence of the same name.
    bool checkEmpty(std::string& error) {
        std::vector<std::string> full;
        for (const Table& t : tables_) {
            if (!t.onPostgres) continue;
            std::vector<std::vector<std::string>> rows;
            // Only tables that exist on PostgreSQL are checked; EXISTS stops at the first row.
            if (!pgRun(pg_->pg(), "SELECT EXISTS (SELECT FROM " + ident(t.pgName) + ")", {}, &rows, error)) {
                error = "table " + t.pgName + " of the PostgreSQL database: " + error;
                return false;
            }
            // "t" is PostgreSQL's text form of true.
            if (rows[0][0] == "t") full.push_back(t.pgName);
        }
        if (!full.empty()) {
            error = "the PostgreSQL database already holds rows in " + joined(full) +
                    ": an import goes only into a database without rows in the tables it copies";
            return false;
        }
        std::vector<std::string> taken;
        for (const ImportedSequence& s : sequences_) {
            std::vector<std::vector<std::string>> rows;
            // to_regclass takes the quoted lower-case name and returns NULL when no relation of
            // that name exists, so an index or table of that name also counts as taken.
            if (!pgRun(pg_->pg(), "SELECT to_regclass($1) IS NOT NULL", {ident(lowerAscii(s.name))}, &rows, error))
                return false;
            if (rows[0][0] == "t") taken.push_back(lowerAscii(s.name));
        }
        if (!taken.empty()) {
            error = "the PostgreSQL database already has the sequence " + joined(taken);
            return false;
        }
        return true;
    }

    // Whether a whole-number column of a table made here needs bigint for its values.
    bool needsBigint(const Table& t, const Column& c, std::string& error) {
        Stmt s;
        // Only values SQLite stores as integers are tested against the int32 range; for example
        // one value of 3000000000 makes the column bigint.
        const std::string sql = "SELECT EXISTS (SELECT 1 FROM " + ident(t.name) + " WHERE typeof(" + ident(c.name) +
                                ") = 'integer' AND (" + ident(c.name) + " > 2147483647 OR " + ident(c.name) +
                                " < -2147483648))";
        // On failure the error is set and false is returned, the same as "no bigint needed";
        // callers detect the failure by the non-empty error.
        if (sqlite3_prepare_v2(lite_, sql.c_str(), -1, &s.s, nullptr) != SQLITE_OK || sqlite3_step(s.s) != SQLITE_ROW) {
            liteFail("table " + t.name, error);
            return false;
        }
        return sqlite3_column_int(s.s, 0) != 0;
    }

    std::string columnDefinition(const Table& t, const Column& c, std::string& error) {
        std::string type = pgTypeFor(c.declared, false);
        // Only integer-typed columns trigger the scan of their SQLite data.
        if (type == "integer" && needsBigint(t, c, error)) type = "bigint";
        std::string def = ident(c.pgName) + " " + type;
        if (c.notNull) def += " NOT NULL";
        if (plainLiteral(c.defaultValue)) def += " DEFAULT " + c.defaultValue;
        return def;
    }

    // Tables made at run time (a city's cash fee table, a client's own) and columns added to a
    // table: made on PostgreSQL from their SQLite columns.
    bool makeTables(std::string& error) {
        // The error string must be empty on entry, because columnDefinition reports failure only
        // by filling it.
        for (Table& t : tables_) {
            if (!t.onPostgres) {
                std::string sql = "CREATE TABLE " + ident(t.pgName) + " (";
                std::vector<const Column*> key;
                for (const Column& c : t.columns) {
                    // The first column is found by address, so it gets no leading comma.
                    sql += (&c == &t.columns.front() ? "" : ", ") + columnDefinition(t, c, error);
                    if (!error.empty()) return false;
                    if (c.pk > 0) key.push_back(&c);
                }
                std::sort(key.begin(), key.end(), [](const Column* a, const Column* b) { return a->pk < b->pk; });
                // Key columns are ordered by their pk position: with b at position 1 and a at
                // position 2 the clause becomes ", PRIMARY KEY (b, a)".
                for (std::size_t i = 0; i < key.size(); ++i)
                    sql += (i ? ", " : ", PRIMARY KEY (") + ident(key[i]->pgName) + (i + 1 == key.size() ? ")" : "");
                sql += ")";
                if (!pg_->exec(sql, &error)) {
                    error = "table " + t.pgName + " (made from its SQLite columns): " + error;
                    return false;
                }
                continue;
            }
            // Existing tables only get the columns they lacked, with the same definition a new
            // table would give them.
            for (const Column& c : t.columns) {
                if (!c.missing) continue;
                const std::string def = columnDefinition(t, c, error);
                if (!error.empty()) return false;
                if (!pg_->exec("ALTER TABLE " + ident(t.pgName) + " ADD COLUMN " + def, &error)) {
                    error = "table " + t.pgName + ", the column " + c.pgName + " it lacked: " + error;
                    return false;
                }
            }
        }
        return true;
    }

    // A table counts as keyless when no column has a primary-key position.
    static bool keyless(const Table& t) {
        return std::none_of(t.columns.begin(), t.columns.end(), [](const Column& c) { return c.pk > 0; });
    }

    // The table's columns; for a table without a primary key its rowid last, to name a row by.
    std::string selectSql(const Table& t) const {
        std::string sql = "SELECT ";
        for (const Column& c : t.columns) sql += (&c == &t.columns.front() ? "" : ", ") + ident(c.name);
        // For keyless tables rowid is appended after every column; copyRows sends only the
        // declared columns, while keyOfRow reads the extra one.
        return sql + (keyless(t) ? ", rowid" : "") + " FROM " + ident(t.name);
    }

    // The key of the table's n-th row (1 = the first) as the copy read them: "a=1, b=x".
    std::string keyOfRow(const Table& t, long n) {
        Stmt s;
        // Reruns the copy's own SELECT and steps n rows inside the same read transaction, so the
        // data is unchanged. Failure returns an empty string, and the caller then shows the plain
        // line number.
        if (n < 1 || sqlite3_prepare_v2(lite_, selectSql(t).c_str(), -1, &s.s, nullptr) != SQLITE_OK) return {};
        for (long i = 0; i < n; ++i)
            if (sqlite3_step(s.s) != SQLITE_ROW) return {};
        std::vector<std::pair<int, std::string>> key;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i].pk == 0) continue;
            std::string v = sqlite3_column_type(s.s, static_cast<int>(i)) == SQLITE_NULL
                                ? "NULL"
                                : columnText(s.s, static_cast<int>(i));
            // Long key values are cut to 60 characters plus "...", so a huge text key cannot flood
            // the message.
            if (v.size() > 60) v = v.substr(0, 60) + "...";
            key.push_back({t.columns[i].pk, t.columns[i].pgName + "=" + v});
        }
        // rowid takes position 0, which cannot clash because keyless tables have no other key
        // parts.
        if (keyless(t)) key.push_back({0, "rowid=" + columnText(s.s, static_cast<int>(t.columns.size()))});
        // Sorting by pk position lists the key in key order, for example "id=5, seq=2".
        std::sort(key.begin(), key.end());
        std::string out;
        for (const auto& [pos, part] : key) out += (out.empty() ? "" : ", ") + part;
        return out;
    }

    // A COPY that PostgreSQL refused: the table, the row (from the line COPY names) and why.
    std::string copyFailure(const Table& t, PGresult* r) {
        std::string where = "table " + t.pgName;
        const char* context = r ? PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr;
        if (context) {
            const std::string ctx = context;
            const std::size_t line = ctx.find(", line ");
            if (line != std::string::npos) {
                // The number starts 7 characters after the match, the length of ", line ".
                const long n = std::strtol(ctx.c_str() + line + 7, nullptr, 10);
                const std::string key = keyOfRow(t, n);
                where += ", row " + (key.empty() ? std::to_string(n) : key);
                // The column name runs from just after ", column " (9 characters) up to the next
                // colon, or to the end when there is none.
                const std::size_t column = ctx.find(", column ", line);
                if (column != std::string::npos) {
                    const std::size_t end = ctx.find(':', column + 9);
                    where += ", column " + ctx.substr(column + 9, end == std::string::npos ? std::string::npos : end - column - 9);
                }
            }
        }
        return where + ": " + pgMessage(pg_->pg(), r);
    }

    // The rows of a SQLite table (0 when they cannot be counted: the copy says why).
    std::size_t rowsIn(const Table& t) {
        // A failed count returns 0, so that table keeps its indexes; the read failure then shows
        // up in copyRows.
        Stmt s;
        if (sqlite3_prepare_v2(lite_, ("SELECT count(*) FROM " + ident(t.name)).c_str(), -1, &s.s, nullptr) != SQLITE_OK ||
            sqlite3_step(s.s) != SQLITE_ROW)
            return 0;
        return static_cast<std::size_t>(sqlite3_column_int64(s.s, 0));
    }

    // A large table's indexes that no key or unique rule needs are dropped before its rows
    // come and made again after them (in the same transaction): one sort per index instead of
    // an index entry per row. Their definitions go into *made.
    bool dropIndexes(const Table& t, std::vector<std::string>& made, std::string& error) {
        made.clear();
        // Tables made by this import, or with fewer than 20000 rows, keep their indexes.
        if (!t.onPostgres || rowsIn(t) < kIndexesAfter) return true;
        std::vector<std::vector<std::string>> rows;
        // Primary, unique and constraint-backing indexes are excluded, so keys and unique rules
        // keep being checked while rows come.
        if (!pgRun(pg_->pg(),
                   "SELECT c.relname, pg_get_indexdef(i.indexrelid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                   "WHERE i.indrelid = to_regclass($1) AND NOT i.indisprimary AND NOT i.indisunique "
                   "AND NOT EXISTS (SELECT FROM pg_constraint k WHERE k.conindid = i.indexrelid)",
                   {ident(t.pgName)}, &rows, error)) {
            error = "table " + t.pgName + ", its indexes: " + error;
            return false;
        }
        for (const auto& r : rows) {
            if (!pg_->exec("DROP INDEX " + ident(r[0]), &error)) {
                error = "table " + t.pgName + ", index " + r[0] + ": " + error;
                return false;
            }
            // The definition text from pg_get_indexdef is replayed as it is by copyTable.
            made.push_back(r[1]);
        }
        return true;
    }

    bool copyTable(const Table& t, std::size_t& rows, std::string& error) {
        std::vector<std::string> indexes;
        // The indexes are made again only after every row is in. A failure leaves them dropped,
        // but copy's transaction then rolls back.
        if (!dropIndexes(t, indexes, error) || !copyRows(t, rows, error)) return false;
        for (const std::string& index : indexes)
            if (!pg_->exec(index, &error)) {
                error = "table " + t.pgName + ": " + index + ": " + error;
                return false;
            }
        return true;
    }

    bool copyRows(const Table& t, std::size_t& rows, std::string& error) {
        PGconn* c = pg_->pg();
        // Columns are named in the same order as selectSql reads them, so each tab-separated field
        // lands in its column.
        std::string sql = "COPY " + ident(t.pgName) + " (";
        for (const Column& col : t.columns) sql += (&col == &t.columns.front() ? "" : ", ") + ident(col.pgName);
        sql += ") FROM STDIN";
        {
            Result r(PQexec(c, sql.c_str()));
            // Only PGRES_COPY_IN means the server now waits for data; the result is cleared at the
            // end of this block before any data is sent.
            if (PQresultStatus(r.r) != PGRES_COPY_IN) {
                error = "table " + t.pgName + ": " + pgMessage(c, r.r);
                return false;
            }
        }
        Stmt s;
        if (sqlite3_prepare_v2(lite_, selectSql(t).c_str(), -1, &s.s, nullptr) != SQLITE_OK) {
            liteFail("table " + t.name, error);
            // Ending the copy with an error message makes PostgreSQL abort it; the results are
            // then drained so the connection can take the next command.
            PQputCopyEnd(c, "the SQLite table cannot be read");
            while (PGresult* r = PQgetResult(c)) PQclear(r);
            return false;
        }
        const int n = static_cast<int>(t.columns.size());
        std::string buf;
        // Rows are gathered into about half a megabyte before each send, so there is one libpq
        // call per batch rather than per row.
        buf.reserve(1 << 20);
        bool sent = true;
        int rc;
        rows = 0;
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                if (i) buf += '\t';
                const int type = sqlite3_column_type(s.s, i);
                if (type == SQLITE_NULL) {
                    // \N is COPY's text form of NULL, which keeps NULL apart from an empty string.
                    buf += "\\N";
                } else if (t.columns[static_cast<std::size_t>(i)].bytea) {
                    // The bytes of any stored value, text included, are sent as hex when the
                    // target column is bytea.
                    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s.s, i));
                    appendCopyHex(buf, p, static_cast<std::size_t>(sqlite3_column_bytes(s.s, i)));
                } else {
                    // The text SQLite gives for the value, as the services read it: whole numbers
                    // as they are, floating point amounts to 15 digits (35.5, not 35.49999...).
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.s, i));
                    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s.s, i));
                    if (type == SQLITE_FLOAT) {
                        const std::string plain = plainDecimal(std::string_view(p, size));
                        appendCopyText(buf, plain.data(), plain.size());
                    } else {
                        appendCopyText(buf, p, size);
                    }
                }
            }
            buf += '\n';
            ++rows;
            // The send threshold is 1 << 19 bytes; a failed send stops reading, and the
            // connection's message is used below.
            if (buf.size() >= (1 << 19)) {
                if (PQputCopyData(c, buf.data(), static_cast<int>(buf.size())) != 1) {
                    sent = false;
                    break;
                }
                buf.clear();
            }
        }
        // A SQLite error mid-table, after every batch was sent, aborts the COPY the same way a
        // failed prepare does.
        if (sent && rc != SQLITE_ROW && rc != SQLITE_DONE) {
            liteFail("table " + t.name, error);
            PQputCopyEnd(c, "the SQLite table cannot be read");
            while (PGresult* r = PQgetResult(c)) PQclear(r);
            return false;
        }
        if (sent && !buf.empty()) sent = PQputCopyData(c, buf.data(), static_cast<int>(buf.size())) == 1;
        // With a null message PQputCopyEnd ends the stream normally; PostgreSQL checks and stores
        // the rows only then.
        if (sent) sent = PQputCopyEnd(c, nullptr) == 1;
        bool ok = sent;
        bool first = true;
        while (PGresult* r = PQgetResult(c)) {
            // Only the first result carries the COPY's outcome; later ones are cleared.
            if (first && PQresultStatus(r) != PGRES_COMMAND_OK) {
                error = copyFailure(t, r);
                ok = false;
            }
            first = false;
            PQclear(r);
        }
        // When sending failed and no COPY result gave a reason, the connection's own message is
        // used.
        if (!sent && error.empty()) error = "table " + t.pgName + ": " + pgMessage(c, nullptr);  // the connection
        return ok;
    }

    bool copy(std::string& error) {
        // Memory for the indexes made again after a large table's rows (the database's own).
        if (!pg_->exec("BEGIN; SET LOCAL maintenance_work_mem = '256MB';", &error)) return false;
        // Servers already running on the database write nothing into these tables meanwhile.
        std::string lock;
        for (const Table& t : tables_)
            if (t.onPostgres) lock += (lock.empty() ? "" : ", ") + ident(t.pgName);
        // EXCLUSIVE mode still lets other sessions read but blocks their writes until COMMIT. The
        // wait is capped at 30 seconds and then reset to no limit for the rest of the transaction.
        if (!lock.empty() && !pg_->exec("SET LOCAL lock_timeout = '30s'; LOCK TABLE " + lock + " IN EXCLUSIVE MODE; "
                                        "SET LOCAL lock_timeout = 0;", &error)) {
            error = "the tables to be copied are in use (is a server still running on the PostgreSQL database?): " + error;
            return false;
        }
        // Emptiness is checked again now that the locks are held, so rows written since the first
        // check are also refused.
        if (!checkEmpty(error) || !makeTables(error)) return false;
        for (const Table& t : tables_) {
            ImportedTable done;
            done.name = t.pgName;
            // The report says whether this import made the table, and which columns it added.
            done.created = !t.onPostgres;
            for (const Column& c : t.columns)
                if (c.missing) done.addedColumns.push_back(c.pgName);
            if (!copyTable(t, done.rows, error)) return false;
            report_.rows += done.rows;
            report_.tables.push_back(done);
            if (progress_) progress_(done);
        }
        // The dialect's sequences: SQLite keeps the last value drawn (or the start less one
        // increment) in ora_sequence; PostgreSQL's sequence starts at the next one.
        for (const ImportedSequence& s : sequences_) {
            // Example: ora_sequence value 100 and increment 1 give START WITH 101.
            std::string sql = "CREATE SEQUENCE " + ident(lowerAscii(s.name)) + " INCREMENT BY " +
                              std::to_string(s.increment) + " START WITH " + std::to_string(s.next);
            // PostgreSQL's default bounds are 1 for an ascending and -1 for a descending sequence,
            // and a start outside them is rejected. So a start of -4 with increment 1 gets
            // MINVALUE -4.
            if (s.increment > 0 && s.next < 1) sql += " MINVALUE " + std::to_string(s.next);
            if (s.increment < 0 && s.next > -1) sql += " MAXVALUE " + std::to_string(s.next);
            if (!pg_->exec(sql, &error)) {
                error = "sequence " + s.name + ": " + error;
                return false;
            }
            report_.sequences.push_back(s);
        }
        // Views, indexes and triggers made at run time are not carried over: named in the report.
        Stmt others;
        // When this listing cannot be prepared, the step is skipped and the import still commits.
        if (sqlite3_prepare_v2(lite_,
                               "SELECT type, name FROM sqlite_master WHERE type IN ('view', 'index', 'trigger') "
                               "AND sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name",
                               -1, &others.s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(others.s) == SQLITE_ROW) {
                const std::string type = columnText(others.s, 0), name = columnText(others.s, 1);
                std::vector<std::vector<std::string>> rows;
                // Triggers are looked up by lower-case name in pg_trigger; views and indexes by
                // their quoted lower-case name through to_regclass. Only objects absent from
                // PostgreSQL are reported.
                const bool there =
                    type == "trigger"
                        ? pgRun(pg_->pg(), "SELECT count(*) FROM pg_trigger WHERE tgname = $1", {lowerAscii(name)}, &rows, error)
                        : pgRun(pg_->pg(), "SELECT count(*) FROM pg_class WHERE oid = to_regclass($1)",
                                {ident(lowerAscii(name))}, &rows, error);
                if (!there) return false;
                if (rows[0][0] == "0") report_.notCopied.push_back(type + " " + name);
            }
        }
        // Tables, columns, rows, rebuilt indexes and sequences all become visible together here.
        return pg_->exec("COMMIT;", &error);
    }

    const StoreOptions& target_;
    const std::string& file_;
    SqliteImportReport& report_;
    const std::function<void(const ImportedTable&)>& progress_;
    sqlite3* lite_ = nullptr;
    // Replaced on each connect and reset before each store.prepare.
    std::unique_ptr<Db> pg_;
    std::vector<Table> tables_;
    // Set when ora_sequence exists; readSqlite then reads sequences_ from it.
    bool hasSequences_ = false;
    std::vector<ImportedSequence> sequences_;
};

}  // namespace

bool importSqlite(const StoreOptions& target, const std::string& sqliteFile, SqliteImportReport& report,
                  std::string& error, const std::function<void(const ImportedTable&)>& progress) {
    // The report and the error are reset first, so a failed call leaves nothing from an earlier
    // one.
    report = SqliteImportReport{};
    error.clear();
    // Only a PostgreSQL URL is accepted as the target.
    if (!Store::isPostgresUrl(target.path)) {
        error = "an import goes into a PostgreSQL database (postgresql://...), not " + target.path;
        return false;
    }
    // The Importer lives only for this call, so its references to the arguments stay valid.
    Importer importer(target, sqliteFile, report, progress);
    return importer.run(error);
}

}  // namespace server
