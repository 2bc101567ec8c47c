/*
 * Translates field identifiers to and from display names. The short named table is checked first,
 * case-insensitively. Next comes the "FIELDn" form, for n from 1 to kMaxFieldN. Anything else is a
 * plain decimal identifier, which is accepted only when it has a nonzero field number and the
 * string type.
 */
#include "fields.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace fml {

namespace {

constexpr std::array<std::pair<std::string_view, FLDID32>, 7> kNamed{{
    {"RETCODE", RETCODE},
    {"RETMSG", RETMSG},
    {"SQLEXEC", SQLEXEC},
    {"SQLTEXT", SQLTEXT},
    {"COLCOUNT", COLCOUNT},
    {"COLNAME", COLNAME},
    {"COLLEN", COLLEN},
}};

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Accepts only unsigned decimal digits that fill the whole view: "", "-3", "+3" and "12a" all give
// nullopt, and so does a value too large for unsigned long.
std::optional<unsigned long> parseNumber(std::string_view s) {
    unsigned long v = 0;
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string fieldName(FLDID32 id) {
    for (const auto& [name, fid] : kNamed)
        if (fid == id) return std::string(name);
    // kFieldBase itself is excluded, so the range is FIELD1..FIELD999; for example kFieldBase + 12
    // prints as "FIELD12".
    if (id > kFieldBase && id <= FIELD(kMaxFieldN)) return "FIELD" + std::to_string(id - kFieldBase);
    return std::to_string(id);
}

std::optional<FLDID32> fieldId(std::string_view name) {
    for (const auto& [n, fid] : kNamed)
        if (equalsNoCase(n, name)) return fid;
    // Once the name starts with FIELD it never falls through to the decimal parse: "FIELD0",
    // "FIELD1000" and "FIELDx" all give nullopt.
    if (name.size() > 5 && equalsNoCase(name.substr(0, 5), "FIELD")) {
        const auto n = parseNumber(name.substr(5));
        if (n && *n >= 1 && *n <= static_cast<unsigned long>(kMaxFieldN)) return FIELD(static_cast<int>(*n));
        return std::nullopt;
    }
    const auto n = parseNumber(name);
    // The upper bound matters where unsigned long is wider than 32 bits, since the cast would
    // otherwise silently truncate.
    if (n && *n <= 0xffffffffUL && Fldno32(static_cast<FLDID32>(*n)) != 0 &&
        Fldtype32(static_cast<FLDID32>(*n)) == FLD_STRING)
        return static_cast<FLDID32>(*n);
    return std::nullopt;
}

}  // namespace fml
