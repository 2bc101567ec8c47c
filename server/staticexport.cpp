/*
 * Reads the active rows of tsm_para_value from either store, turns them into a binary image of
 * length-prefixed strings, and writes that image to a file. readStaticRows fills the row list and
 * encodeStaticData builds the bytes from it. exportStaticData runs the two in turn and writes the
 * result through a temporary file that is renamed over the target.
 */
#include "staticexport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace server {

namespace {

// Writes v little-endian, lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Each string is its byte length as four little-endian bytes, then the bytes themselves with no
// terminator; an empty string is four zero bytes.
void putString(std::string& out, const std::string& s) {
    putU32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

}  // namespace

bool readStaticRows(DbRef db, std::vector<StaticRow>& rows, std::string& error) {
    // PostgreSQL would order the codes by the database's collation; the file lists them in
    // byte order, as SQLite gives them.
    Statement st(db, db.isPostgres() ? "select para_id, value_id, value from tsm_para_value where state = '1' "
                                       "order by para_id collate \"C\", seq, value_id collate \"C\""
                                     : "select para_id, value_id, value from tsm_para_value where state = '1' "
                                       "order by para_id, seq, value_id");
    rows.clear();
    while (st.next()) rows.push_back({st.text(0), st.text(1), st.text(2)});
    if (!st.ok()) {
        error = "cannot read the parameter table: " + st.error();
        // The list is emptied again so a caller never sees the rows read before the error.
        rows.clear();
        return false;
    }
    return true;
}

std::string encodeStaticData(const std::vector<StaticRow>& rows) {
    // The layout is the tag ZSD1, the row count, then paraId, code and name of each row as
    // putString writes them; with no rows the result is the tag and four zero bytes.
    std::string out = "ZSD1";
    putU32(out, static_cast<std::uint32_t>(rows.size()));
    for (const StaticRow& r : rows) {
        putString(out, r.paraId);
        putString(out, r.code);
        putString(out, r.name);
    }
    return out;
}

bool exportStaticData(DbRef db, const std::string& file, std::string& error, std::size_t* rowCount) {
    std::vector<StaticRow> rows;
    if (!readStaticRows(db, rows, error)) return false;
    const std::string data = encodeStaticData(rows);
    // The bytes go to file.part first; the rename below replaces the target in one step, so a
    // reader finds either the old file or the complete new one.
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
