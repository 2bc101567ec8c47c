/*
 * Public entry points of the dialect. translate tokenizes the Oracle text, parses it into
 * statements held by one arena, and prints each statement as SQLite or PostgreSQL text, in that
 * order. Parser and printer errors become Translation::error. The arena lives only for one call.
 * The remaining functions install the SQL functions on a connection and turn result columns into
 * Oracle's names and text.
 */
#include "dialect.h"

#include "ast.h"
#include "functions.h"
#include "lexer.h"
#include "values.h"

#include <cstring>
#include <exception>

namespace dialect {

namespace detail {
void setFixedNow(std::string_view text);
}

void Functions::add(std::string_view name, int args) {
    // A pair that has() already finds is skipped, so names differing only in letter case are
    // stored once for each argument count.
    if (!has(name, args)) entries_.emplace_back(std::string(name), args);
}

bool Functions::has(std::string_view name, int args) const {
    for (const auto& [n, a] : entries_)
        if (a == args && detail::equalsIgnoreCase(n, name)) return true;
    return false;
}

std::string callName(std::string_view name) {
    std::string r = "ora_fn_";
    // Only ASCII A-Z is lowered and every other byte is copied, so "Get_Fee" gives
    // "ora_fn_get_fee" and UTF-8 names pass through unchanged.
    for (char c : name) r.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return r;
}

Translation translate(std::string_view oracleSql) { return translate(oracleSql, Functions{}); }

Translation translate(std::string_view oracleSql, const Functions& functions, Target target) {
    Translation t;
    std::vector<detail::Token> tokens;
    // A lexer failure returns at once, with the error already set and no statements.
    if (!detail::tokenize(oracleSql, tokens, t.error)) return t;
    try {
        detail::Arena arena;
        const std::vector<detail::Statement*> statements = detail::parseRequest(oracleSql, tokens, arena);
        // One statement takes about twice its Oracle text; the statements of a block are small.
        const std::size_t sizeHint = statements.size() == 1 ? oracleSql.size() * 2 + 64 : 0;
        for (detail::Statement* s : statements) {
            detail::printStatement(oracleSql, tokens, functions, s, sizeHint, t.statements, target, &t.longLabels);
        }
    } catch (const detail::SqlError& e) {
        // A failure in any statement discards those already printed, so the caller gets either
        // every statement or none.
        t.statements.clear();
        t.error = e.message;
    } catch (const std::exception& e) {
        t.statements.clear();
        t.error = std::string("ORA-00600: internal error in the SQL dialect: ") + e.what();
    }
    return t;
}

void install(sqlite3* db) {
    detail::registerFunctions(db);
    // Oracle's LIKE tells upper from lower case.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
}

std::string columnName(sqlite3_stmt* stmt, int column) {
    const char* n = sqlite3_column_name(stmt, column);
    std::string s = n ? n : "";
    // Translated statements label every expression as Oracle would; only the columns of
    // "*" keep the schema's lower-case names, which Oracle reports in upper case.
    const char* origin = sqlite3_column_origin_name(stmt, column);
    // A name equal to its origin column means the column carried no label of its own, as with "*";
    // labelled expressions keep their spelling.
    if (origin && std::strcmp(origin, s.c_str()) == 0) s = detail::upper(s);
    return s;
}

void appendValueText(sqlite3_stmt* stmt, int column, std::string& out) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(stmt, column)); return;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, column);
        // appendCentsText writes the value when it can; otherwise oracleText gives the text.
        if (!detail::appendCentsText(v, out)) out += detail::oracleText(v);
        return;
    }
    case SQLITE_BLOB: {
        static constexpr char hex[] = "0123456789ABCDEF";
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
        const int n = sqlite3_column_bytes(stmt, column);
        // Each byte becomes two upper-case hex digits, high nibble first, so the bytes 0x0A 0xFF
        // give "0AFF".
        for (int i = 0; i < n; ++i) {
            out.push_back(hex[p[i] >> 4]);
            out.push_back(hex[p[i] & 15]);
        }
        return;
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        // The byte count, not a terminator, bounds the copy, so zero bytes inside the text are
        // kept.
        out.append(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    }
}

std::string numberText(sqlite3_value* value) { return detail::numberText(value); }

void fixSysdate(std::string_view dateTime) { detail::setFixedNow(dateTime); }

}  // namespace dialect
