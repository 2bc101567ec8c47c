// The SQL services: MPubService (select, insert, update, delete in field 20003),
// MExecSqlDB (any other statement in field 20001, with a column list in the reply) and
// MExecSqlDBTw (FIELD1 = a statement run inside the caller's transaction).
#include "dialect/dialect.h"
#include "fml/fields.h"
#include "registry.h"
#include "sql_exec.h"
#include "sqlfunctions.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace server {

namespace {

// Treats a statement as a query when its first word is select or with; a leading comment yields an
// empty first word, so such text does not count as a query.
bool isQueryText(std::string_view sql) {
    const std::string w = firstWord(sql);
    return w == "select" || w == "with";
}

// Statements that change the schema: only an administrator may run them.
bool isSchemaChange(std::string_view sql) {
    const std::string w = firstWord(sql);
    return w == "create" || w == "drop" || w == "alter" || w == "truncate" || w == "rename";
}

// Runs sql for the caller, refusing a schema change to a user who may not make one.
ServiceOutcome runSql(ServiceContext& c, std::string_view sql, bool columnList,
                      const std::function<bool(fml::Buffer&&)>& sendPart) {
    // The check looks at the Oracle text as sent, before translation, and at its first word only.
    // A later statement inside a block is only caught on the PostgreSQL path.
    if (isSchemaChange(sql)) {
        if (!c.mayChangeSchema)
            return ServiceOutcome::failure(
                "ORA-01031: insufficient privileges: CREATE, DROP and ALTER need a user with the administrator role");
        // Reached only when the change is allowed. The flag is set before the statement runs, so
        // it stays set even if the statement then fails.
        c.changedSchema = true;
    }
    if (c.pg) {
        // PostgreSQL has no authorizer: every statement of a block is looked at.
        bool changes = false;
        // Here the refusal and the flag also cover every translated statement of a block. A
        // refused block fails before any of its statements run.
        ServiceOutcome o = executeSqlPostgres(c.pg, sql, c.reply, columnList, sendPart, c.mayChangeSchema, &changes);
        if (changes) c.changedSchema = true;
        return o;
    }
    // The SQLite path adds no check beyond the first-word test above.
    return executeSql(c.db, sql, c.reply, columnList, sendPart);
}

// Declared length "VARCHAR2(20)" -> 20; 0 when none.
int declaredLength(const char* decl) {
    // Without a declared type, or without "(", the length is 0, and callers then fall back to the
    // widest value.
    if (!decl) return 0;
    const char* open = std::strchr(decl, '(');
    if (!open) return 0;
    int n = 0;
    // from_chars stops at the first non-digit: "NUMBER(10,2)" gives 10. If no digit follows "(", n
    // stays 0.
    std::from_chars(open + 1, decl + std::strlen(decl), n);
    return n;
}

std::string sqlField(const fml::Buffer& request, fml::FLDID32 id) {
    const auto v = request.get(id, 0);
    // A missing field and an empty one both give "", and each service turns "" into its "no SQL
    // text" failure.
    return v ? std::string(*v) : std::string();
}

// PostgreSQL's text of a number as Oracle gives it: 12.50 -> 12.5, 0.5 -> .5, 100.00 -> 100.
void appendNumberText(const char* v, std::size_t n, std::string& out) {
    std::string_view t(v, n);
    // Exponent forms, NaN and infinities are passed through unchanged.
    if (t.find_first_of("eE") != std::string_view::npos || t == "NaN" || t.find("Infinity") != std::string_view::npos) {
        out.append(t);
        return;
    }
    // Trailing zeros are stripped only when there is a point, so "100" stays "100", while "100.00"
    // becomes "100." and then "100".
    if (t.find('.') != std::string_view::npos) {
        while (!t.empty() && t.back() == '0') t.remove_suffix(1);
        if (!t.empty() && t.back() == '.') t.remove_suffix(1);
    }
    // "0.5" loses its leading zero to give ".5", and "-0.25" gives "-" followed by ".25".
    if (t.substr(0, 2) == "0.") t.remove_prefix(1);
    else if (t.substr(0, 3) == "-0.") {
        out.push_back('-');
        t.remove_prefix(2);
    }
    out.append(t);
}

bool isNumberType(Oid type) {
    switch (type) {
    case 20: case 21: case 23: case 700: case 701: case 1700: return true;  // int8/2/4, float4/8, numeric
    default: return false;
    }
}

// The column name Oracle reports: names without upper-case letters (the schema's columns of
// "*", and the labels the dialect writes in lower case for PostgreSQL) in upper case; long
// labels as the translation kept them.
std::string pgColumnName(const PGresult* r, int c, const std::vector<std::string>& longLabels) {
    // PQfname's text is copied because the upper-casing below rewrites it.
    std::string n = PQfname(r, c);
    // "ora_label_3" maps to longLabels[3]. An index past the end falls through and is upper-cased
    // like any other name.
    if (n.rfind("ora_label_", 0) == 0) {
        const std::size_t k = std::strtoul(n.c_str() + 10, nullptr, 10);
        if (k < longLabels.size()) return longLabels[k];
    }
    {
        // Any upper-case letter keeps the name as it is: "Total" stays, "total" becomes "TOTAL".
        bool lower = true;
        for (char ch : n)
            if (ch >= 'A' && ch <= 'Z') lower = false;
        if (lower)
            for (char& ch : n)
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return n;
}

}  // namespace

ServiceOutcome executeSqlPostgres(pg_conn* db, std::string_view oracleSql, fml::Buffer& reply, bool columnList,
                                  const std::function<bool(fml::Buffer&&)>& sendPart, bool mayChangeSchema,
                                  bool* changedSchema) {
    const dialect::Translation t = dialect::translate(oracleSql, frontOfficeFunctions(), dialect::Target::Postgres);
    if (!t.error.empty()) return ServiceOutcome::failure(t.error);
    // Every statement is checked before any runs. The extra words cover commands that change the
    // session or server state, not only the schema.
    for (const std::string& text : t.statements) {
        const std::string w = firstWord(text);
        if (isSchemaChange(text) || w == "grant" || w == "revoke" || w == "comment" || w == "do" || w == "set" ||
            w == "reset" || w == "copy" || w == "call" || w == "reindex" || w == "vacuum" || w == "cluster") {
            if (!mayChangeSchema)
                return ServiceOutcome::failure(
                    "ORA-01031: insufficient privileges: CREATE, DROP and ALTER need a user with the administrator role");
            if (changedSchema) *changedSchema = true;
        }
    }
    // Set only when the last statement returned rows and a column list was asked for. Otherwise a
    // column list still gets COLCOUNT 0 at the end.
    bool described = false;
    for (std::size_t s = 0; s < t.statements.size(); ++s) {
        // Only the last translated statement can supply rows. Earlier results are run for their
        // effect and then cleared.
        const bool last = s + 1 == t.statements.size();
        // One statement per call (the extended protocol takes no more), rows as text.
        PGresult* r = PQexecParams(db, t.statements[s].c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
            std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
            // An error such as "ERROR:  relation x does not exist\n" loses its trailing newline
            // and its 8-character prefix.
            if (msg.rfind("ERROR:  ", 0) == 0) msg.erase(0, 8);
            return ServiceOutcome::failure(msg);
        }
        // The last statement is also skipped when it returns no rows, for example an update.
        if (!last || st != PGRES_TUPLES_OK) {
            PQclear(r);
            continue;
        }
        const int cols = PQnfields(r);
        const int rows = PQntuples(r);
        std::vector<std::size_t> widths(static_cast<std::size_t>(cols), 0);
        std::vector<std::string> data(static_cast<std::size_t>(cols));
        // Per column, ends holds the cumulative end offset of each value in data: "ab", "", "xyz"
        // give data "abxyz" and ends 2, 2, 5.
        std::vector<std::vector<std::uint32_t>> ends(static_cast<std::size_t>(cols));
        std::vector<bool> number(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c) number[std::size_t(c)] = isNumberType(PQftype(r, c));
        auto takeRows = [&](fml::Buffer& into) {
            for (int c = 0; c < cols; ++c) {
                into.appendOccurrences(fml::FIELD(c + 1), std::move(data[std::size_t(c)]), std::move(ends[std::size_t(c)]));
                data[std::size_t(c)].clear();
                ends[std::size_t(c)].clear();
            }
        };
        // Estimated bytes gathered since the last part: each value's length plus 4.
        std::size_t pending = 0;
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < cols; ++c) {
                std::string& d = data[std::size_t(c)];
                const std::size_t before = d.size();
                // A NULL adds an empty occurrence, so its end offset equals the previous one and
                // every column keeps one entry per row.
                if (!PQgetisnull(r, row, c)) {
                    const char* v = PQgetvalue(r, row, c);
                    const auto n = static_cast<std::size_t>(PQgetlength(r, row, c));
                    if (number[std::size_t(c)]) appendNumberText(v, n, d);
                    else d.append(v, n);
                }
                // The width counts the text after number rewriting, so "12.50" counts 3.
                widths[std::size_t(c)] = std::max(widths[std::size_t(c)], d.size() - before);
                ends[std::size_t(c)].push_back(static_cast<std::uint32_t>(d.size()));
                pending += d.size() - before + 4;
            }
            // The check runs after each whole row, so a part ends on a row boundary. Once about
            // 256 KiB has built up, the rows go out as FIELD1..n and the vectors start empty
            // again.
            if (sendPart && pending >= kPartBytes) {
                fml::Buffer part(0);
                takeRows(part);
                pending = 0;
                if (!sendPart(std::move(part))) {
                    PQclear(r);
                    return ServiceOutcome::failure("the connection to the client failed");
                }
            }
        }
        // Only the rows after the last part land in the reply itself, together with the column
        // list.
        takeRows(reply);
        if (columnList) {
            reply.addUnbounded(fml::COLCOUNT, std::to_string(cols));
            for (int c = 0; c < cols; ++c) {
                reply.addUnbounded(fml::COLNAME, pgColumnName(r, c, t.longLabels));
                const int mod = PQfmod(r, c);
                // For the types treated as varchar, the typmod carries 4 extra bytes: 24 gives 20.
                // Other columns use the widest value seen, with a minimum of 1.
                const bool varchar = (PQftype(r, c) == 1043 || PQftype(r, c) == 1042) && mod > 4;
                const std::size_t len = varchar ? std::size_t(mod - 4) : std::max<std::size_t>(widths[std::size_t(c)], 1);
                reply.addUnbounded(fml::COLLEN, std::to_string(len));
            }
            described = true;
        }
        PQclear(r);
    }
    if (columnList && !described) reply.addUnbounded(fml::COLCOUNT, "0");
    return ServiceOutcome::success();
}

ServiceOutcome executeSql(sqlite3* db, std::string_view oracleSql, fml::Buffer& reply, bool columnList,
                          const std::function<bool(fml::Buffer&&)>& sendPart) {
    // No target is passed here, unlike the PostgreSQL call, so the translation uses its default
    // dialect.
    const dialect::Translation t = dialect::translate(oracleSql, frontOfficeFunctions());
    if (!t.error.empty()) return ServiceOutcome::failure(t.error);
    // A block with nothing to do (COMMIT, "begin null; end;") succeeds without a statement.
    bool described = false;
    for (std::size_t s = 0; s < t.statements.size(); ++s) {
        const std::string& text = t.statements[s];
        const char* tail = text.c_str();
        const char* end = text.c_str() + text.size();
        // One translated statement can still hold several SQL statements. Each prepare consumes
        // one and advances tail to the rest.
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &stmt, &tail) != SQLITE_OK)
                return ServiceOutcome::failure(sqlite3_errmsg(db));
            // Prepare succeeds with a null statement when only blanks or comments remain.
            if (!stmt) break;  // only blanks or comments left
            const int cols = sqlite3_column_count(stmt);
            // Rows are collected only from the final statement, the one after which nothing but
            // blanks is left in the last translated text.
            const bool last = s + 1 == t.statements.size() && [&] {
                const char* p = tail;
                while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
                return p == end;
            }();
            // Values are gathered column by column and handed to the reply whole.
            std::vector<std::size_t> widths(static_cast<std::size_t>(cols), 0);
            std::vector<std::string> data(static_cast<std::size_t>(cols));
            std::vector<std::vector<std::uint32_t>> ends(static_cast<std::size_t>(cols));
            // Moves the rows gathered so far into a buffer.
            auto takeRows = [&](fml::Buffer& into) {
                for (int c = 0; c < cols; ++c) {
                    into.appendOccurrences(fml::FIELD(c + 1), std::move(data[std::size_t(c)]),
                                           std::move(ends[std::size_t(c)]));
                    data[std::size_t(c)].clear();
                    ends[std::size_t(c)].clear();
                }
            };
            std::size_t pending = 0;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                // Earlier statements are still stepped to completion, so their effects happen, but
                // their rows are dropped.
                if (!last) continue;
                for (int c = 0; c < cols; ++c) {
                    std::string& d = data[std::size_t(c)];
                    const std::size_t before = d.size();
                    dialect::appendValueText(stmt, c, d);
                    widths[std::size_t(c)] = std::max(widths[std::size_t(c)], d.size() - before);
                    ends[std::size_t(c)].push_back(static_cast<std::uint32_t>(d.size()));
                    pending += d.size() - before + 4;
                }
                // A large result goes ahead in parts, so the client reads while the rest is made.
                if (sendPart && pending >= kPartBytes) {
                    fml::Buffer part(0);
                    takeRows(part);
                    pending = 0;
                    if (!sendPart(std::move(part))) {
                        sqlite3_finalize(stmt);
                        return ServiceOutcome::failure("the connection to the client failed");
                    }
                }
            }
            // A failure in the middle of the rows returns at once. Any parts already sent stay
            // sent, and the reply's columns are not filled.
            if (rc != SQLITE_DONE) {
                std::string msg = sqlite3_errmsg(db);
                sqlite3_finalize(stmt);
                return ServiceOutcome::failure(msg);
            }
            // For statements that are not last, nothing has been gathered, so only the last one's
            // rows matter.
            takeRows(reply);
            if (last && columnList) {
                reply.addUnbounded(fml::COLCOUNT, std::to_string(cols));
                for (int c = 0; c < cols; ++c) {
                    reply.addUnbounded(fml::COLNAME, dialect::columnName(stmt, c));
                    const int declared = declaredLength(sqlite3_column_decltype(stmt, c));
                    // A declared length such as VARCHAR2(20) wins; otherwise the widest value is
                    // used, at least 1.
                    const std::size_t len = declared > 0 ? std::size_t(declared) : std::max<std::size_t>(widths[std::size_t(c)], 1);
                    reply.addUnbounded(fml::COLLEN, std::to_string(len));
                }
                described = true;
            }
            sqlite3_finalize(stmt);
        }
    }
    // A column list always carries COLCOUNT, even when nothing returned rows; for example, a block
    // of updates replies with COLCOUNT 0.
    if (columnList && !described) reply.addUnbounded(fml::COLCOUNT, "0");
    return ServiceOutcome::success();
}

void registerSqlServices(ServiceRegistry& r) {
    r.add("MPubService",
          {[](ServiceContext& c) {
               // Whether the text is a query decides whether a column list is added. The second
               // function given to add returns true when the text is not a query.
               const std::string sql = sqlField(c.request, fml::SQLTEXT);
               if (sql.empty()) return ServiceOutcome::failure("no SQL text in field 20003");
               return runSql(c, sql, isQueryText(sql), c.sendPart);
           },
           [](const fml::Buffer& req) { return !isQueryText(sqlField(req, fml::SQLTEXT)); },
           "SQL select, insert, update or delete in field 20003 (SQLTEXT); a select replies with "
           "COLCOUNT, COLNAME, COLLEN and the values column-major in FIELD1..n",
           true});
    r.add("MExecSqlDB",
          {[](ServiceContext& c) {
               const std::string sql = sqlField(c.request, fml::SQLEXEC);
               if (sql.empty()) return ServiceOutcome::failure("no SQL text in field 20001");
               // A column list is always requested here, so a WITH query gets names and lengths,
               // and DDL gets COLCOUNT 0.
               return runSql(c, sql, true, c.sendPart);
           },
           [](const fml::Buffer& req) { return !isQueryText(sqlField(req, fml::SQLEXEC)); },
           "any other SQL statement (WITH query, anonymous block, DDL) in field 20001 (SQLEXEC); "
           "replies with a column list (COLCOUNT 0 when there are no result columns)",
           true});
    r.add("MExecSqlDBTw",
          {[](ServiceContext& c) {
               // The statement comes from field 1, not from SQLTEXT or SQLEXEC.
               const std::string sql = requestField(c.request, 1);
               if (sql.empty()) return ServiceOutcome::failure("no SQL text in FIELD1");
               // No column list and no partial sending: any rows of the last statement go into the
               // reply whole.
               return runSql(c, sql, false, {});
           },
           nullptr,
           "FIELD1 = an update (or insert/delete) run inside the caller's transaction; replies "
           "RETCODE and RETMSG",
           true});
}

}  // namespace server
