#include "staticexport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace server {

namespace {

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putString(std::string& out, const std::string& s) {
    putU32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

std::string columnText(sqlite3_stmt* st, int column) {
    const auto* p = sqlite3_column_text(st, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
             : std::string();
}

}  // namespace

bool readStaticRows(sqlite3* db, std::vector<StaticRow>& rows, std::string& error) {
    static const char* const sql =
        "select para_id, value_id, value from tsm_para_value where state = '1' order by para_id, seq, value_id";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = std::string("cannot read the parameter table: ") + sqlite3_errmsg(db);
        return false;
    }
    rows.clear();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2)});
    if (rc != SQLITE_DONE) error = std::string("cannot read the parameter table: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

std::string encodeStaticData(const std::vector<StaticRow>& rows) {
    std::string out = "ZSD1";
    putU32(out, static_cast<std::uint32_t>(rows.size()));
    for (const StaticRow& r : rows) {
        putString(out, r.paraId);
        putString(out, r.code);
        putString(out, r.name);
    }
    return out;
}

bool exportStaticData(sqlite3* db, const std::string& file, std::string& error, std::size_t* rowCount) {
    std::vector<StaticRow> rows;
    if (!readStaticRows(db, rows, error)) return false;
    const std::string data = encodeStaticData(rows);
    const std::string temp = file + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) {
            error = "cannot write " + temp;
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (rowCount) *rowCount = rows.size();
    return true;
}

}  // namespace server
