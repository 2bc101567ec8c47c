// The Oracle dialect of the reference server: the module sends Oracle SQL text; the
// server runs it on SQLite with the results Oracle would give.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dialect {

struct Translation {
    // SQLite statements to run in order (an anonymous block gives several). For a query
    // the last statement returns the rows. Empty, without error, for statements that have
    // nothing to do here (COMMIT, ROLLBACK: the server owns the transactions).
    std::vector<std::string> statements;
    // Non-empty when the text cannot be translated; it is then the service's error message.
    std::string error;
    // PostgreSQL only: labels longer than its names may be (63 bytes) are written as
    // ora_label_<n>; the n-th entry here is the label Oracle reports.
    std::vector<std::string> longLabels;
};

// Functions of the database beyond Oracle's own (the back end's stored functions), by name
// and number of arguments, that the caller supplies on its connections. Translation writes a
// call name(a, b) of one of them as callName(name)(a, b, 0): the function is registered under
// that name with one more argument, a constant under which it may keep what it prepared for
// the rest of the calling statement (sqlite3_set_auxdata).
class Functions {
public:
    void add(std::string_view name, int args);
    // Names compare ignoring the letter case, as Oracle's unquoted names.
    bool has(std::string_view name, int args) const;

private:
    std::vector<std::pair<std::string, int>> entries_;
};

// The database the statements are written for. PostgreSQL gets the same statements with its
// own spelling of names, sequences, DECODE's matching and ||; the ora_* functions they call are
// installed in its schema (db/postgres/dialect.sql).
enum class Target { Sqlite, Postgres };

// "ora_fn_" and the name in lower case.
std::string callName(std::string_view name);

// Translates one Oracle statement (or anonymous block) into SQLite statements; calls of the
// given functions are written as callName(name)(arguments, 0).
Translation translate(std::string_view oracleSql, const Functions& functions, Target target = Target::Sqlite);
Translation translate(std::string_view oracleSql);

// Registers the functions and collations the translated statements use (to_char, nvl,
// decode, ...) on a connection.
void install(sqlite3* db);

// The text Oracle gives for a number value (SQLITE_INTEGER or SQLITE_FLOAT): 12.5, .5, 100.
std::string numberText(sqlite3_value* value);

// The column name Oracle would report for result column i (unquoted names upper-cased).
std::string columnName(sqlite3_stmt* stmt, int column);

// Appends the text Oracle would give for the value of result column i of the current row:
// NULL as empty text, numbers as Oracle converts NUMBER to text (12.5 -> "12.5", 100 -> "100",
// 0.5 -> ".5"; doubles rounded to 15 significant digits, so 0.1 + 0.2 gives ".3"), dates and
// other text as stored.
void appendValueText(sqlite3_stmt* stmt, int column, std::string& out);

// Fixes SYSDATE (and the defaults of TO_DATE) at 'YYYY-MM-DD HH:MM:SS' for the whole process,
// for tests and demonstrations; an empty text goes back to the local clock.
void fixSysdate(std::string_view dateTime);

}  // namespace dialect
