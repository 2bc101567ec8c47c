// SQL functions and the collation that the translated statements call.
#pragma once

#include "values.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace dialect::detail {

// Current local time, or the fixed time set for tests.
DateTime now();

// The Oracle text of a number value (SQLITE_INTEGER or SQLITE_FLOAT).
std::string numberText(sqlite3_value* v);

void registerFunctions(sqlite3* db);

// Orders UTF-8 text by its GBK code, as Oracle does for a GBK database (characters outside
// GBK come after all GBK characters, by code point).
int compareGbk(std::string_view a, std::string_view b);

// UTF-8 helpers (invalid bytes count as one character each).
std::size_t utf8Length(std::string_view s);

}  // namespace dialect::detail
