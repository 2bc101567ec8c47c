// Statements whose length alone would drive the translation deep or large: each one must be
// refused with a clear error (or translated), quickly, without harm to the process.
#pragma once

#include <string>
#include <vector>

namespace hostile {

inline std::string repeat(const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) r += s;
    return r;
}

// A compound SELECT of n terms: 20,000 terms are about 580 KB.
inline std::string unionAll(int terms) {
    return "SELECT 1 FROM DUAL" + repeat(" UNION ALL SELECT 1 FROM DUAL", terms - 1);
}

// DECODE nested in the first argument of DECODE: each level repeats the inner text once per
// search value, so four levels of 120 pairs would make gigabytes of SQLite text.
inline std::string nestedDecode(int levels, int pairs) {
    std::string tail;
    for (int k = 0; k < pairs; ++k) tail += ", " + std::to_string(k) + ", " + std::to_string(k);
    std::string e = "1";
    for (int k = 0; k < levels; ++k) e = "decode(" + e + tail + ")";
    return "select " + e + " from dual";
}

struct Input {
    const char* name;
    std::string sql;
    const char* error;  // a part of the expected error message
};

inline std::vector<Input> inputs() {
    const int n = 20000;
    return {
        {"union_all_chain", unionAll(n), "ORA-01795: maximum number of SELECTs in a compound query is 500"},
        {"parenthesised_union_members", repeat("(select 1 from dual) union ", n) + "(select 1 from dual)",
         "maximum number of SELECTs in a compound query"},
        {"join_chain", "select 1 from dual d" + repeat(" join dual d on 1 = 1", n),
         "ORA-01795: maximum number of tables in a FROM clause is 64"},
        {"comma_join", "select 1 from dual d" + repeat(", dual d", n), "maximum number of tables in a FROM clause"},
        {"nested_decode", nestedDecode(4, 120), "ORA-01795: maximum size of a translated statement"},
        {"parentheses", "select " + repeat("(", n) + "1" + repeat(")", n) + " from dual", "nested too deeply"},
        {"and_chain", "select 1 from dual where 1 = 1" + repeat(" and 1 = 1", n), "nested too deeply"},
        {"or_chain", "select 1 from dual where 1 = 1" + repeat(" or 1 = 1", n), "nested too deeply"},
        {"concat_chain", "select 'x'" + repeat(" || 'x'", n) + " from dual", "nested too deeply"},
        {"plus_chain", "select 1" + repeat(" + 1", n) + " from dual", "nested too deeply"},
        {"not_chain", "select 1 from dual where " + repeat("not ", n) + "1 = 1", "nested too deeply"},
        {"minus_chain", "select " + repeat("- ", n) + "1 from dual", "nested too deeply"},
        {"nested_case", "select " + repeat("case when 1 = 1 then ", n) + "1" + repeat(" end", n) + " from dual",
         "nested too deeply"},
        {"nested_calls", "select " + repeat("nvl(", n) + "1" + repeat(", 2)", n) + " from dual", "nested too deeply"},
        {"nested_scalar_subqueries", repeat("select (", n) + "select 1 from dual" + repeat(") from dual", n),
         "nested too deeply"},
        {"nested_from_subqueries", repeat("select * from (", n) + "select 1 from dual" + repeat(")", n),
         "nested too deeply"},
        {"nested_in_subqueries",
         "select 1 from dual where 1 in " + repeat("(select 1 from dual where 1 in ", n) + "(1)" + repeat(")", n),
         "nested too deeply"},
        {"nested_exists", "select 1 from dual where " + repeat("exists (select 1 from dual where ", n) + "1 = 1" +
                              repeat(")", n),
         "nested too deeply"},
        {"nested_with", repeat("with q as (", n) + "select 1 from dual" + repeat(") select * from q", n),
         "nested too deeply"},
        {"nested_joins", "select 1 from " + repeat("(dual d join ", n) + "dual e" + repeat(" on 1 = 1)", n),
         "maximum number of tables in a FROM clause"},
        {"nested_blocks", repeat("begin ", n) + "delete from dual;" + repeat(" end;", n), "nested too deeply"},
    };
}

}  // namespace hostile
