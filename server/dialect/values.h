// Oracle value semantics on plain C++ values: NUMBER text forms and format models, DATE
// arithmetic, parsing and format models. Dates are held as 'YYYY-MM-DD HH:MM:SS' text in
// the database; numbers as SQLite integers or doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialect::detail {

// A decimal number: value = (neg ? -1 : 1) * 0.d1d2d3... * 10^point, i.e. the decimal point
// stands after `point` digits. digits has no leading or trailing zeros; zero is digits "".
struct Decimal {
    bool neg = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
    // True when there is no fractional part.
    bool isIntegral() const { return static_cast<int>(digits.size()) <= point || digits.empty(); }
};

// Significant digits kept when a double stands for a decimal amount.
constexpr int kSignificantDigits = 15;

Decimal decimalFromInt(std::int64_t v);
// The double's shortest decimal form with at most 15 significant digits.
Decimal decimalFromDouble(double v);
// Oracle's implicit text-to-number conversion: blanks around, sign, digits, one point,
// exponent. Returns nullopt when the text is not a number.
std::optional<Decimal> parseDecimal(std::string_view text);

// Oracle's number-to-text conversion: 12.5 -> "12.5", 0.5 -> ".5", -0.5 -> "-.5", 100 -> "100".
std::string oracleText(const Decimal& d);
std::string oracleText(double v);
// The same text, appended, for the common case of a value with at most two decimals (an
// amount): computed from whole cents without building a Decimal. False, appending nothing,
// when the value is not within rounding distance of whole cents; oracleText then applies.
bool appendCentsText(double v, std::string& out);
std::string oracleText(std::int64_t v);

// Rounds (half away from zero) or truncates to `places` decimals (negative: left of the point).
Decimal roundDecimal(const Decimal& d, int places);
Decimal truncDecimal(const Decimal& d, int places);

// Conversions back. toInt64 fails when the value is not integral or out of range.
double toDouble(const Decimal& d);
std::optional<std::int64_t> toInt64(const Decimal& d);
// Rounds a double to 15 significant digits, so that 0.1 + 0.2 gives the double nearest 0.3.
double round15(double v);

// TO_CHAR(number, format): format models with 9 0 . , D G S MI $ FM TM. On an unknown
// format element returns false with an Oracle-style error.
bool formatNumber(const Decimal& value, std::string_view format, std::string& out, std::string& error);
// TO_NUMBER(text, format): the format only tells which grouping and currency characters to
// ignore. Returns false with an error when the text is not a number.
bool parseNumberWithFormat(std::string_view text, std::string_view format, Decimal& out, std::string& error);

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

bool isLeapYear(int y);
int daysInMonth(int y, int m);
// Days since 1970-01-01 (proleptic Gregorian) and back.
std::int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(std::int64_t days, int& y, int& m, int& d);
std::int64_t toSeconds(const DateTime& t);
DateTime fromSeconds(std::int64_t s);

// Recognises the stored forms 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM', 'YYYY-MM-DD HH:MM:SS' (also
// with 'T' or fractional seconds). Validates ranges.
bool parseStoredDate(std::string_view text, DateTime& out);
// Cheap test used by arithmetic to tell a date operand from a number.
bool looksLikeStoredDate(std::string_view text);
std::string formatStored(const DateTime& t);

// TO_CHAR(date, format) with Oracle's format elements (any letter case).
bool formatDate(const DateTime& t, std::string_view format, std::string& out, std::string& error);
// TO_DATE(text, format). Missing elements take Oracle's defaults (current year and month,
// day 1, midnight). `now` supplies the current year and month.
bool parseDate(std::string_view text, std::string_view format, const DateTime& now, DateTime& out, std::string& error);
// TRUNC(date, format) and ROUND(date, format).
bool truncDate(const DateTime& t, std::string_view format, DateTime& out, std::string& error);
bool roundDate(const DateTime& t, std::string_view format, DateTime& out, std::string& error);
// ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN with Oracle's month-end rules.
bool addMonths(const DateTime& t, std::int64_t months, DateTime& out);
DateTime lastDay(const DateTime& t);
double monthsBetween(const DateTime& a, const DateTime& b);

}  // namespace dialect::detail
