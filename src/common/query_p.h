// Reading the rows of one statement at PUBAddr, for the picker and field helpers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace common::detail {

struct Rows {
    bool ok = false;          // the request ran (Active); false when it failed
    int columns = 0;          // columns of the reply
    QList<QStringList> rows;  // each row with `columns` trimmed values
};

// Runs sql through a gateway object at PUBAddr (with the call log when log is set) and
// returns what came back. Never throws.
Rows ReadRows(const QString& sql, bool log = false);

}  // namespace common::detail
