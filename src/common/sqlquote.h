// Putting values into SQL text.
//
// The screens build their statements by concatenation. Every value that comes from the
// operator or from the database and goes into such a text -- order numbers, names, codes,
// site and staff ids, dates as text, even ids read back from a list -- goes through SqlText,
// never between hand-written quotes:
//
//     "... where ework_id=" + SqlText(order)                  instead of  "... where ework_id='" + order + "'"
//     "... where site_id like " + SqlText(cityid + "%")       for a LIKE pattern
//     "... where oper_type_id=" + SqlText(id)                 numeric columns compare with text too
//
// Column names, table names and whole conditions are SQL, not values, and are never quoted.
#pragma once

#include <QString>

namespace common {

// The value as one SQL string literal: in single quotes, every single quote inside doubled.
// NUL characters cannot be part of a value and are dropped (the wire would cut the statement
// there). An empty value gives ''.
QString SqlText(const QString& value);

}  // namespace common
