#include "dialect.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dialect {

Translation translate(std::string_view oracleSql) {
    Translation t;
    t.statements.emplace_back(oracleSql);
    return t;
}

void install(sqlite3*) {}

std::string columnName(sqlite3_stmt* stmt, int column) {
    const char* n = sqlite3_column_name(stmt, column);
    std::string s = n ? n : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void appendValueText(sqlite3_stmt* stmt, int column, std::string& out) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(stmt, column)); return;
    case SQLITE_FLOAT: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(stmt, column));
        out += buf;
        return;
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        out.append(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    }
}

}  // namespace dialect
