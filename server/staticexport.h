// The client's static parameter table file ("StaticData.bin") written from the parameter
// table tsm_para_value: the active rows (state '1') as parameter id, code, name, ordered by
// parameter id and the list order (seq, then code). The file format is the one the module
// reads (src/gateway/staticdata.h, docs/module.md).
#pragma once

#include "services/services.h"

#include <cstddef>
#include <string>
#include <vector>

namespace server {

struct StaticRow {
    std::string paraId, code, name;
};

// The rows, in the order they go into the file (codes in byte order on either store). False
// with error filled on failure.
bool readStaticRows(DbRef db, std::vector<StaticRow>& rows, std::string& error);
// The file's bytes for the rows.
std::string encodeStaticData(const std::vector<StaticRow>& rows);
// Reads the rows and writes the file (replaced whole, never left half-written).
bool exportStaticData(DbRef db, const std::string& file, std::string& error, std::size_t* rowCount = nullptr);

}  // namespace server
