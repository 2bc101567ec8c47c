#pragma once

#include "registry.h"

#include <cctype>
#include <string>
#include <string_view>

namespace server {

// The first word of a statement in lower case, after blanks and opening parentheses.
inline std::string firstWord(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    std::string w;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++]))));
    return w;
}

// Runs an Oracle statement (through the dialect) on db. Rows of the last statement go to
// FIELD1..n column-major; with columnList the reply also gets COLCOUNT, COLNAME, COLLEN.
// With sendPart, the rows of a large result go ahead in parts of about kPartBytes.
constexpr std::size_t kPartBytes = 256 * 1024;
ServiceOutcome executeSql(sqlite3* db, std::string_view oracleSql, fml::Buffer& reply, bool columnList,
                          const std::function<bool(fml::Buffer&&)>& sendPart = {});
// The same on a PostgreSQL connection, the statement printed for PostgreSQL.
// Statements that change the schema (or the session) are refused unless mayChangeSchema.
ServiceOutcome executeSqlPostgres(pg_conn* db, std::string_view oracleSql, fml::Buffer& reply, bool columnList,
                                  const std::function<bool(fml::Buffer&&)>& sendPart = {}, bool mayChangeSchema = true,
                                  bool* changedSchema = nullptr);

}  // namespace server
