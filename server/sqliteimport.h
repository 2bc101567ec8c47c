// Moving a branch's SQLite database to PostgreSQL: every table of the file copied into a
// PostgreSQL database prepared as a server start prepares it, in one transaction.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace server {

struct ImportedTable {
    std::string name;                       // as on PostgreSQL (lower case)
    std::size_t rows = 0;
    bool created = false;                   // made from its SQLite columns (a table made at run time)
    std::vector<std::string> addedColumns;  // columns the PostgreSQL table did not have
};

struct ImportedSequence {
    std::string name;  // the dialect's name (CREATE SEQUENCE ...), upper case unless it was quoted
    std::int64_t next = 0;
    std::int64_t increment = 1;
};

struct SqliteImportReport {
    std::vector<ImportedTable> tables;
    std::vector<ImportedSequence> sequences;
    std::vector<std::string> notCopied;  // "view NAME", "index NAME", "trigger NAME" made at run time
    std::size_t rows = 0;
    double seconds = 0;
};

// Prepares the PostgreSQL database of target (the schema when it has no tables yet, the
// dialect's functions, as a start does; target.seeds must be empty), then copies every table
// of the SQLite file into it in one transaction: tables PostgreSQL lacks are made from their
// SQLite columns, the dialect's sequences (SQLite's table ora_sequence) become PostgreSQL
// sequences that go on from SQLite's values, and every key sequence moves past the highest
// key copied. Refused before anything is written when a table to be copied already holds rows
// or a sequence exists. Each copied table is passed to progress as it is done. On failure the
// error names the table (and the row's key where one row was refused) and nothing is copied.
bool importSqlite(const StoreOptions& target, const std::string& sqliteFile, SqliteImportReport& report,
                  std::string& error, const std::function<void(const ImportedTable&)>& progress = {});

}  // namespace server
