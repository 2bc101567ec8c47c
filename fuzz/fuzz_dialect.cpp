// The SQL dialect: any text either translates or gives an error text; never a crash.
#include "dialect/dialect.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const dialect::Translation t = dialect::translate(sql);
    if (t.error.empty())
        for (const std::string& s : t.statements) (void)s.size();
    // the same statement printed for PostgreSQL
    const dialect::Translation pg = dialect::translate(sql, dialect::Functions{}, dialect::Target::Postgres);
    if (pg.error.empty())
        for (const std::string& s : pg.statements) (void)s.size();
    return 0;
}
