#pragma once

#include "registry.h"

#include <string_view>

namespace server {

// Runs an Oracle statement (through the dialect) on db. Rows of the last statement go to
// FIELD1..n column-major; with columnList the reply also gets COLCOUNT, COLNAME, COLLEN.
ServiceOutcome executeSql(sqlite3* db, std::string_view oracleSql, fml::Buffer& reply, bool columnList);

}  // namespace server
