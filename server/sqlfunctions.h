// The back end's own SQL functions (funGetAccountFromEworkId, fungetuserchrt ...) that the
// module's statements call, each a query over the front-office tables of db/schema.sql run
// on the caller's connection. The server hands their names to the dialect, which writes their
// calls in the form installFrontOfficeFunctions registers.
#pragma once

#include "dialect/dialect.h"

#include <sqlite3.h>

namespace server {

// Names and numbers of arguments, for dialect::translate.
const dialect::Functions& frontOfficeFunctions();

// Registers the functions on a connection, under their own names and under
// dialect::callName(name) with the extra cache argument.
void installFrontOfficeFunctions(sqlite3* db);

}  // namespace server
