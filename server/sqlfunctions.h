// The back end's own SQL functions (funGetAccountFromEworkId, fungetuserchrt ...) that the
// module's statements call, each a query over the front-office tables of db/schema.sql run
// on the caller's connection. The server hands their names to the dialect, which writes their
// calls in the form installFrontOfficeFunctions registers.
#pragma once

#include "dialect/dialect.h"

#include <sqlite3.h>

#include <string>

namespace server {

// Names and numbers of arguments, for dialect::translate.
const dialect::Functions& frontOfficeFunctions();

// Registers the functions on a connection, under their own names and under
// dialect::callName(name) with the extra cache argument.
void installFrontOfficeFunctions(sqlite3* db);

// The same functions for a PostgreSQL database: CREATE OR REPLACE FUNCTION statements of
// callName(name)(text arguments, cache slot), run when the server prepares the database.
std::string postgresFrontOfficeFunctions();

}  // namespace server
