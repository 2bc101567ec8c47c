// The field table shared by the module, the server, zorvik-call and the logs.
#pragma once

#include "fml32.h"

#include <optional>
#include <string>
#include <string_view>

namespace fml {

constexpr FLDID32 str(FLDID32 number) { return Fmkfldid32(FLD_STRING, number); }

constexpr FLDID32 RETCODE = str(10001);   // return code, decimal text
constexpr FLDID32 RETMSG = str(10002);    // return message
constexpr FLDID32 SQLEXEC = str(20001);   // statement that is not select/insert/update/delete
constexpr FLDID32 SQLTEXT = str(20003);   // select, insert, update or delete
constexpr FLDID32 COLCOUNT = str(20004);  // number of result columns
constexpr FLDID32 COLNAME = str(20005);   // column name, occurrence i = column i
constexpr FLDID32 COLLEN = str(20006);    // column length, occurrence i = column i
constexpr FLDID32 kFieldBase = str(30000);
constexpr int kMaxFieldN = 999;

// FIELDn: positional parameter n; in a reply column n (1-based) of the result.
constexpr FLDID32 FIELD(int n) { return kFieldBase + static_cast<FLDID32>(n); }

// "RETCODE", "FIELD12", ... for an identifier of the table; a plain number otherwise.
std::string fieldName(FLDID32 id);
// Identifier for a table name (case-insensitive) or a decimal identifier; nullopt if neither.
std::optional<FLDID32> fieldId(std::string_view name);

}  // namespace fml
