/*
 * Implements exact decimal numbers and calendar dates for a SQL dialect's built-in functions. A
 * Decimal holds a sign, a digit string and a point position, with value 0.digits × 10^point;
 * normalize keeps one canonical form, and every conversion, rounding and formatting routine builds
 * on that form. Dates are proleptic Gregorian days counted from 1970-01-01 (daysFromCivil and
 * civilFromDays), and week, ISO-week, truncation and rounding logic all go through that count.
 * Format models for numbers and dates are parsed from the upper-cased format while scanning the
 * original text for letter case. Failing routines return false and put a dialect error message in
 * their error string.
 */
#include "values.h"

#include "lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dialect::detail {

// ---------------------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------------------

namespace {

// Puts a Decimal in canonical form: leading zeros move the point left, and trailing zeros are
// dropped without changing the value. Example: digits "0012300", point 5 (0.0012300e5 = 123)
// becomes "123", point 3.
void normalize(Decimal& d) {
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    if (lead) {
        d.digits.erase(0, lead);
        d.point -= static_cast<int>(lead);
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // All-zero input collapses to the single zero form (empty digits, point 0, positive), so a
    // negative zero never survives.
    if (d.digits.empty()) {
        d.neg = false;
        d.point = 0;
    }
}

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Only ASCII whitespace is stripped; other bytes stay and make parsing fail.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// The magnitude is taken as -(v+1)+1 in unsigned arithmetic so that the most negative int64 does
// not overflow. Point equals the digit count, so -120 gives "120", point 3, which normalizes to
// "12", point 3.
Decimal decimalFromInt(std::int64_t v) {
    Decimal d;
    std::uint64_t u;
    if (v < 0) {
        d.neg = true;
        u = static_cast<std::uint64_t>(-(v + 1)) + 1;
    } else {
        u = static_cast<std::uint64_t>(v);
    }
    d.digits = std::to_string(u);
    d.point = static_cast<int>(d.digits.size());
    normalize(d);
    return d;
}

// Zero, NaN and both infinities all return the zero Decimal; callers that need NaN or Inf text
// must test for them first.
Decimal decimalFromDouble(double v) {
    Decimal d;
    if (!std::isfinite(v) || v == 0) return d;
    char buf[64];
    // Scientific notation with kSignificantDigits - 1 digits after the point yields
    // kSignificantDigits significant digits, so the Decimal is the double rounded to that many
    // digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, kSignificantDigits - 1);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (!s.empty() && s.front() == '-') {
        d.neg = true;
        s.remove_prefix(1);
    }
    const std::size_t e = s.find('e');
    int exp = 0;
    // from_chars does not accept a leading '+', so it is skipped; a '-' exponent is read by
    // from_chars itself.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits.push_back(s[i]);
    // A mantissa d.ddd × 10^exp equals 0.dddd × 10^(exp+1). Example: "1.25e+02" gives digits
    // "125", point 3, which is 125.
    d.point = exp + 1;
    normalize(d);
    return d;
}

// Accepts surrounding whitespace, an optional sign, digits with at most one point (either side may
// be empty but not both) and an optional exponent. Anything else yields nullopt.
std::optional<Decimal> parseDecimal(std::string_view text) {
    std::string_view s = trimSpaces(text);
    if (s.empty()) return std::nullopt;
    Decimal d;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        d.neg = s[i] == '-';
        ++i;
    }
    int intDigits = 0;
    bool seenPoint = false, anyDigit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            d.digits.push_back(c);
            anyDigit = true;
            if (!seenPoint) ++intDigits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            // A second '.' or any other character ends the mantissa; the input is then rejected
            // unless that character begins an exponent.
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    long exp = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        // An 'e' must be followed by at least one digit after its optional sign.
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            if (exp < 100000) exp = exp * 10 + (s[i] - '0');
        if (eneg) exp = -exp;
    }
    if (i != s.size()) return std::nullopt;
    // The integer-digit count shifted by the exponent gives the point. Example: "12.5e2" gives
    // intDigits 2 + 2 = 4, digits "125", so 1250.
    d.point = intDigits + static_cast<int>(exp);
    normalize(d);
    return d;
}

// Text form with no leading zero before the point (0.5 prints ".5") and no trailing fractional
// zeros. Fixed notation is used unless the point lies outside -39..40.
std::string oracleText(const Decimal& d) {
    if (d.isZero()) return "0";
    std::string r;
    if (d.neg) r.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    // Example: digits "15", point 42 gives "1.5E+41"; digits "3", point -40 gives "3E-41".
    if (d.point > 40 || d.point < -39) {  // scientific, as Oracle does for very large or small
        r.push_back(d.digits[0]);
        if (n > 1) {
            r.push_back('.');
            r.append(d.digits, 1, std::string::npos);
        }
        const int exp = d.point - 1;
        r += exp < 0 ? "E-" : "E+";
        r += std::to_string(exp < 0 ? -exp : exp);
        return r;
    }
    // Branches by example: "12", point 4 gives "1200"; "125", point 1 gives "1.25"; "5", point -2
    // gives ".005".
    if (d.point >= n) {
        r += d.digits;
        r.append(static_cast<std::size_t>(d.point - n), '0');
    } else if (d.point > 0) {
        r.append(d.digits, 0, static_cast<std::size_t>(d.point));
        r.push_back('.');
        r.append(d.digits, static_cast<std::size_t>(d.point), std::string::npos);
    } else {
        r.push_back('.');
        r.append(static_cast<std::size_t>(-d.point), '0');
        r += d.digits;
    }
    return r;
}

// NaN and the infinities get fixed spellings; every other double goes through decimalFromDouble
// and is rounded to kSignificantDigits digits.
std::string oracleText(double v) {
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    return oracleText(decimalFromDouble(v));
}

std::string oracleText(std::int64_t v) { return std::to_string(v); }

// Appends the shortest text of v only when v is a whole number of cents. On false, out is left
// untouched, so the caller can fall back to another formatter.
bool appendCentsText(double v, std::string& out) {
    const double scaled = v * 100.0;
    // At 1e15 cents and beyond, the relative-error argument below and the int64 conversion are no
    // longer relied on; NaN fails this comparison too.
    if (!(std::fabs(scaled) < 1e15)) return false;  // also false for NaN
    const double c = std::nearbyint(scaled);
    // Within 3e-16 of whole cents (relative), the value rounded to 15 significant digits is
    // exactly those cents: the multiplication adds at most 1.1e-16, and half a unit of the
    // 15th digit is never below 5e-16 of the value.
    if (std::fabs(scaled - c) > 3e-16 * std::fabs(scaled)) return false;
    // Examples: 12.5 gives 1250 cents and "12.5"; 0.05 gives ".05" with no leading zero; -3 gives
    // "-3". A trailing zero cent digit is never written.
    auto cents = static_cast<std::int64_t>(c);
    if (cents == 0) {
        out.push_back('0');
        return true;
    }
    if (cents < 0) {
        out.push_back('-');
        cents = -cents;
    }
    const std::int64_t whole = cents / 100;
    const int frac = static_cast<int>(cents % 100);
    if (whole != 0) out += std::to_string(whole);
    if (frac != 0) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + frac / 10));
        if (frac % 10 != 0) out.push_back(static_cast<char>('0' + frac % 10));
    }
    return true;
}

// Rounds half up on the magnitude, so negative values round away from zero. cut is the index of
// the first dropped digit; a negative places rounds to tens, hundreds and so on.
Decimal roundDecimal(const Decimal& d, int places) {
    if (d.isZero()) return d;
    const long cut = static_cast<long>(d.point) + places;
    if (cut >= static_cast<long>(d.digits.size())) return d;
    Decimal r;
    r.neg = d.neg;
    // A negative cut means the leading digit lies at least two places below the rounding unit, so
    // the value is under half a unit and rounds to zero. Example: 0.004 (digits "4", point -2)
    // with places 0 gives cut -2, so 0.
    if (cut < 0) return Decimal{};
    const bool up = d.digits[static_cast<std::size_t>(cut)] >= '5';
    r.digits = d.digits.substr(0, static_cast<std::size_t>(cut));
    r.point = d.point;
    // The carry ripples through trailing 9s. Example: 9.99 with places 1 gives cut 2, kept "99",
    // which becomes "00"; a '1' is then prepended and the point moves to 2, giving 10. With cut 0
    // and a dropped digit of 5 or more, 0.6 becomes 1.
    if (up) {
        long i = static_cast<long>(r.digits.size()) - 1;
        while (i >= 0 && r.digits[static_cast<std::size_t>(i)] == '9') r.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++r.digits[static_cast<std::size_t>(i)];
        } else {
            r.digits.insert(r.digits.begin(), '1');
            ++r.point;
        }
    }
    normalize(r);
    return r;
}

// Drops the digits past the cut toward zero. Example: 12.345 ("12345", point 2) with places 1
// gives cut 3, so 12.3; a cut at or before the first digit gives zero.
Decimal truncDecimal(const Decimal& d, int places) {
    if (d.isZero()) return d;
    const long cut = static_cast<long>(d.point) + places;
    if (cut >= static_cast<long>(d.digits.size())) return d;
    if (cut <= 0) return Decimal{};
    Decimal r = d;
    r.digits.resize(static_cast<std::size_t>(cut));
    normalize(r);
    return r;
}

// Writes the value as "0.<digits>e<point>" so that from_chars performs one correctly rounded
// decimal-to-binary conversion.
double toDouble(const Decimal& d) {
    if (d.isZero()) return 0.0;
    std::string s;
    if (d.neg) s.push_back('-');
    s += "0.";
    s += d.digits;
    s += 'e';
    s += std::to_string(d.point);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// A point above 19 means at least 20 integer digits, which is rejected early. Nineteen-digit
// values beyond the int64 range are caught by from_chars reporting an error.
std::optional<std::int64_t> toInt64(const Decimal& d) {
    if (d.isZero()) return 0;
    if (!d.isIntegral() || d.point > 19) return std::nullopt;
    std::string s;
    if (d.neg) s.push_back('-');
    s += d.digits;
    // Pads with zeros up to the point position. Example: digits "12", point 4 gives "1200".
    s.append(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Rounding through scientific text trims binary noise below kSignificantDigits significant digits.
// Non-finite values and zero pass through unchanged.
double round15(double v) {
    if (!std::isfinite(v) || v == 0) return v;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, kSignificantDigits - 1);
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out;
}

// ---------------------------------------------------------------------------------------
// Number format models
// ---------------------------------------------------------------------------------------

namespace {

// Parsed number format model. intPart keeps group marks in place so the formatter can emit them
// between digits; point records whether a decimal marker was seen.
struct NumberFormat {
    bool fm = false;
    bool leadingSign = false, trailingSign = false, trailingMinus = false, dollar = false;
    bool textMinimum = false;
    std::string intPart;   // '9', '0' and ',' in order
    std::string fracPart;  // '9' and '0'
    bool point = false;
};

// Scans the upper-cased model left to right. MI must be last; S must come first (or right after a
// leading FM) or last; only one decimal marker is allowed, and no group mark may follow it. TM
// also swallows one following 9 or E.
bool parseNumberFormat(std::string_view f, NumberFormat& nf, std::string& error) {
    const std::string u = upper(f);
    std::size_t i = 0;
    auto bad = [&] {
        error = "ORA-01481: invalid number format model";
        return false;
    };
    while (i < u.size()) {
        if (u.compare(i, 2, "FM") == 0) {
            nf.fm = true;
            i += 2;
        } else if (u.compare(i, 2, "TM") == 0) {
            nf.textMinimum = true;
            i += 2;
            if (i < u.size() && (u[i] == '9' || u[i] == 'E')) ++i;
        } else if (u.compare(i, 2, "MI") == 0) {
            if (i + 2 != u.size()) return bad();
            nf.trailingMinus = true;
            i += 2;
        } else if (u[i] == 'S') {
            // Position 2 with FM set and no digits yet means the model begins "FMS".
            if (i == 0 || (i == 2 && nf.fm && nf.intPart.empty())) nf.leadingSign = true;
            else if (i + 1 == u.size()) nf.trailingSign = true;
            else return bad();
            ++i;
        } else if (u[i] == '$') {
            nf.dollar = true;
            ++i;
        } else if (u[i] == '9' || u[i] == '0') {
            (nf.point ? nf.fracPart : nf.intPart).push_back(u[i]);
            ++i;
        } else if (u[i] == ',' || u[i] == 'G') {
            if (nf.point) return bad();
            nf.intPart.push_back(',');
            ++i;
        } else if (u[i] == '.' || u[i] == 'D') {
            if (nf.point) return bad();
            nf.point = true;
            ++i;
        } else {
            return bad();
        }
    }
    return true;
}

}  // namespace

// Example: 1234.5 with "9,999.99" rounds to two places, splits into "1234" and "50", and prints "
// 1,234.50". The leading blank is the sign column that a non-negative value leaves empty.
bool formatNumber(const Decimal& value, std::string_view format, std::string& out, std::string& error) {
    NumberFormat nf;
    if (!parseNumberFormat(format, nf, error)) return false;
    if (nf.textMinimum) {
        out = oracleText(value);
        return true;
    }
    const int fracPlaces = static_cast<int>(nf.fracPart.size());
    // Rounding to the fractional positions comes first, so a carry such as 9.996 becoming 10.00
    // reaches the integer part before the digits are split.
    Decimal v = roundDecimal(value, fracPlaces);
    const bool negative = v.neg && !v.isZero();

    std::string intDigits;  // integer part digits, no leading zeros
    std::string fracDigits(static_cast<std::size_t>(fracPlaces), '0');
    for (int k = 0; k < static_cast<int>(v.digits.size()); ++k) {
        // Digit k belongs to the integer part while k < point. Example: "12345" with point 2 gives
        // integer "12" and fractional "345".
        const int pos = k - v.point;  // < 0: integer position, >= 0: fractional index
        if (pos < 0) intDigits.push_back(v.digits[static_cast<std::size_t>(k)]);
        else if (pos < fracPlaces) fracDigits[static_cast<std::size_t>(pos)] = v.digits[static_cast<std::size_t>(k)];
    }
    if (v.point > static_cast<int>(v.digits.size()))
        intDigits.append(static_cast<std::size_t>(v.point - static_cast<int>(v.digits.size())), '0');

    // firstZero is the first '0' digit position; every position from there on prints even when the
    // value has fewer digits. Example: 5 with "099" prints "005".
    int digitPositions = 0, firstZero = -1;
    for (char c : nf.intPart)
        if (c != ',') {
            if (c == '0' && firstZero < 0) firstZero = digitPositions;
            ++digitPositions;
        }
    // Without S or MI, one column is reserved for the minus sign, and it stays blank for
    // non-negative values.
    const bool signSlot = !nf.leadingSign && !nf.trailingSign && !nf.trailingMinus;
    // width is the full field length, used only for the '#' fill when the value does not fit.
    std::size_t width = nf.intPart.size() + (nf.point ? 1 : 0) + nf.fracPart.size() + (nf.dollar ? 1 : 0) +
                        (signSlot || nf.leadingSign || nf.trailingSign || nf.trailingMinus ? 1 : 0);
    int needed = static_cast<int>(intDigits.size());
    if (firstZero >= 0) needed = std::max(needed, digitPositions - firstZero);
    if (needed == 0 && fracPlaces == 0) needed = 1;  // zero prints as "0"
    // Too many integer digits fills the field with '#'. Example: 12345 with "999" gives "####"
    // (three digit columns plus the sign column).
    if (needed > digitPositions) {
        out.assign(width, '#');
        return true;
    }
    std::string padded(static_cast<std::size_t>(needed) - intDigits.size(), '0');
    padded += intDigits;

    std::string body;
    int position = 0, printed = 0;
    std::size_t leadingBlanks = 0;
    // Unneeded leading digit positions become blanks. A group mark before the first printed digit
    // also becomes a blank, so 5 in "9,999" shows no comma.
    for (char c : nf.intPart) {
        if (c == ',') {
            if (printed > 0) body.push_back(',');
            else ++leadingBlanks;
            continue;
        }
        if (position >= digitPositions - needed) body.push_back(padded[static_cast<std::size_t>(printed++)]);
        else ++leadingBlanks;
        ++position;
    }
    if (nf.point) {
        body.push_back('.');
        std::string frac = fracDigits;
        if (nf.fm) {  // FM drops trailing zeros standing in '9' positions
            std::size_t keep = frac.size();
            while (keep > 0 && nf.fracPart[keep - 1] == '9' && frac[keep - 1] == '0') --keep;
            frac.resize(keep);
        }
        body += frac;
    }
    std::string prefix;
    if (nf.dollar) prefix.push_back('$');
    // S puts its '+' or '-' ahead of any '$'.
    if (nf.leadingSign) prefix.insert(prefix.begin(), negative ? '-' : '+');
    else if (signSlot && negative) prefix.insert(prefix.begin(), '-');
    else if (signSlot && !nf.fm) ++leadingBlanks;
    std::string suffix;
    if (nf.trailingSign) suffix.push_back(negative ? '-' : '+');
    if (nf.trailingMinus) {
        if (negative) suffix.push_back('-');
        else if (!nf.fm) suffix.push_back(' ');
    }
    out.clear();
    // FM drops every padding blank, including the sign column and blanked group marks.
    if (!nf.fm) out.append(leadingBlanks, ' ');
    out += prefix;
    out += body;
    out += suffix;
    return true;
}

// A loose parse: the format only decides which decorations to strip from the text, and
// parseDecimal validates what remains, so exponents are still accepted.
bool parseNumberWithFormat(std::string_view text, std::string_view format, Decimal& out, std::string& error) {
    const std::string f = upper(format);
    std::string t(trimSpaces(text));
    bool neg = false;
    // A trailing minus is removed before angle brackets are checked.
    if (f.find("MI") != std::string::npos && !t.empty() && t.back() == '-') {
        neg = true;
        t.pop_back();
    }
    if (f.find("PR") != std::string::npos && t.size() >= 2 && t.front() == '<' && t.back() == '>') {
        neg = true;
        t = t.substr(1, t.size() - 2);
    }
    std::string cleaned;
    const bool groups = f.find(',') != std::string::npos || f.find('G') != std::string::npos;
    for (char c : t) {
        // Commas and dollar signs are removed wherever they occur, not only at the positions the
        // format marks.
        if ((c == ',' && groups) || (c == '$' && f.find('$') != std::string::npos)) continue;
        cleaned.push_back(c);
    }
    const auto d = parseDecimal(cleaned);
    if (!d) {
        error = "ORA-01722: invalid number";
        return false;
    }
    out = *d;
    // The sign is flipped rather than set, so a text that is already signed and also carries MI or
    // PR ends up positive; zero stays positive.
    if (neg && !out.isZero()) out.neg = !out.neg;
    return true;
}

// ---------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Returns 0 for a month outside 1..12, so any check of the form day <= daysInMonth fails for such
// months.
int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Proleptic Gregorian day count relative to 1970-01-01, which maps to 0, with earlier dates
// negative. Years are shifted to start in March so that the leap day ends the year; 400-year eras
// of 146097 days use floor division for negative years.
std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil. Example: 0 gives year 1970, month 1, day 1.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Seconds relative to 1970-01-01 00:00:00, computed in int64 without any range check on the
// fields.
std::int64_t toSeconds(const DateTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Floor division keeps negative counts on the correct day. Example: -1 gives days -1 and rest
// 86399, which is 1969-12-31 23:59:59.
DateTime fromSeconds(std::int64_t s) {
    std::int64_t days = s / 86400, rest = s % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

namespace {

// Requires exactly count digits starting at at. value may be partly written before a false return.
bool digitsAt(std::string_view s, std::size_t at, std::size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// Years 1..9999, a real day of the month, and 24-hour time with seconds 0..59.
bool validDate(const DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// Day 0 (1970-01-01) was a Thursday, hence the +4. The +7 keeps C++'s negative remainder in range
// for earlier dates.
int dayOfWeekSunday0(const DateTime& t) {  // 0 = Sunday
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int dayOfYear(const DateTime& t) {
    return static_cast<int>(daysFromCivil(t.year, t.month, t.day) - daysFromCivil(t.year, 1, 1)) + 1;
}

// The ISO year is the calendar year of the Thursday in the same Monday-to-Sunday week, and the
// week number is that Thursday's offset from January 1 of that year, divided by 7, plus 1. A
// January 1 that falls on a Friday therefore belongs to the last week of the previous ISO year.
void isoWeek(const DateTime& t, int& isoYear, int& week) {
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
    const int wd = static_cast<int>(((days + 3) % 7 + 7) % 7) + 1;  // Monday 1 .. Sunday 7
    const std::int64_t thursday = days - wd + 4;
    int y, m, d;
    civilFromDays(thursday, y, m, d);
    isoYear = y;
    week = static_cast<int>((thursday - daysFromCivil(y, 1, 1)) / 7) + 1;
}

// January 4 always falls in ISO week 1, so stepping back to its Monday gives the start of the ISO
// year.
std::int64_t isoYearStart(int isoYear) {  // Monday of ISO week 1
    const std::int64_t jan4 = daysFromCivil(isoYear, 1, 4);
    const int wd = static_cast<int>(((jan4 + 3) % 7 + 7) % 7) + 1;
    return jan4 - (wd - 1);
}

// Upper-case month names with January at index 0. kDays is indexed by dayOfWeekSunday0, and kRoman
// by month - 1.
constexpr const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr const char* kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
constexpr const char* kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// Format elements, longest first so that the first match is the longest.
constexpr std::string_view kElements[] = {
    "SYYYY", "SSSSS", "Y,YYY", "MONTH", "YYYY", "IYYY", "RRRR", "HH24", "HH12", "A.M.", "P.M.", "YYY", "IYY",
    "MON",   "DAY",   "DDD",   "YY",    "IY",   "RR",   "MM",   "DD",   "DY",   "HH",   "MI",   "SS",  "AM",
    "PM",    "WW",    "IW",    "RM",    "FM",   "FX",   "CC",   "Q",    "W",    "D",    "J",    "Y",   "I"};

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Letter case of a text element as written in the format: 0 upper, 1 capitalised, 2 lower.
int caseOf(std::string_view written) {
    // Only the first two letters decide: "month" gives 2, "Month" gives 1, and both "MONTH" and
    // "MOnth" give 0.
    if (!written.empty() && written[0] >= 'a' && written[0] <= 'z') return 2;
    if (written.size() > 1 && written[1] >= 'a' && written[1] <= 'z') return 1;
    return 0;
}

std::string applyCase(std::string_view upperText, int mode) {
    std::string r(upperText);
    for (std::size_t i = 0; i < r.size(); ++i) {
        if ((mode == 2 || (mode == 1 && i > 0)) && r[i] >= 'A' && r[i] <= 'Z') r[i] = static_cast<char>(r[i] - 'A' + 'a');
    }
    return r;
}

// Zero-pads to width unless fm, keeping the sign outside the padding. Example: -5 with width 4
// gives "-0005".
std::string number(long v, int width, bool fm) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (!fm && static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    if (v < 0) s.insert(s.begin(), '-');
    return s;
}

// Names such as MONTH and DAY are blank-padded to a fixed width unless fm.
std::string padRight(std::string s, std::size_t width, bool fm) {
    if (!fm && s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// Matches the format element at position i of the upper-cased format; empty when none.
std::string_view matchElement(std::string_view upperFormat, std::size_t i) {
    // Relies on kElements being ordered longest first, so "MONTH" wins over "MON" and "MM", and
    // "SSSSS" wins over "SS".
    for (std::string_view e : kElements)
        if (upperFormat.compare(i, e.size(), e) == 0) return e;
    return {};
}

}  // namespace

// Reads "YYYY-MM-DD" or "YYYY/MM/DD" (the same separator both times), optionally followed by a
// blank or 'T', then "HH:MM", then ":SS", then '.' and digits. The fraction is checked to be
// digits but discarded.
bool parseStoredDate(std::string_view s, DateTime& t) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.size() < 10) return false;
    if (!digitsAt(s, 0, 4, t.year) || !(s[4] == '-' || s[4] == '/') || !digitsAt(s, 5, 2, t.month) || s[7] != s[4] ||
        !digitsAt(s, 8, 2, t.day))
        return false;
    // Date-only text means midnight.
    t.hour = t.minute = t.second = 0;
    if (s.size() > 10) {
        if (!(s[10] == ' ' || s[10] == 'T') || s.size() < 16) return false;
        if (!digitsAt(s, 11, 2, t.hour) || s[13] != ':' || !digitsAt(s, 14, 2, t.minute)) return false;
        if (s.size() > 16) {
            if (s[16] != ':' || !digitsAt(s, 17, 2, t.second)) return false;
            if (s.size() > 19) {
                if (s[19] != '.') return false;
                for (std::size_t i = 20; i < s.size(); ++i)
                    if (s[i] < '0' || s[i] > '9') return false;
            }
        }
    }
    return validDate(t);
}

// Stricter than parseStoredDate: it requires dashes and a length of 10..32, and because positions
// 4 and 7 are checked before trimming, surrounding blanks are rejected.
bool looksLikeStoredDate(std::string_view s) {
    if (s.size() < 10 || s.size() > 32) return false;
    if (s[4] != '-' || s[7] != '-') return false;
    DateTime t;
    return parseStoredDate(s, t);
}

// Canonical stored text that parseStoredDate reads back. It is 19 characters for four-digit years,
// well within buf.
std::string formatStored(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// Walks the upper-cased format and emits each element. Letter case for names and AM/PM is taken
// from the same slice of the original format, so "Mon" yields a capitalised abbreviation. FM
// switches zero and blank padding off and on as it recurs.
bool formatDate(const DateTime& t, std::string_view format, std::string& out, std::string& error) {
    const std::string u = upper(format);
    out.clear();
    bool fm = false;
    std::size_t i = 0;
    while (i < u.size()) {
        const char c = u[i];
        if (c == '"') {
            // Quoted text is copied from the original format, keeping its case, without the
            // quotes.
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "ORA-01821: date format not recognized";
                return false;
            }
            out.append(format.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // Punctuation and any other non-alphanumeric character is copied unchanged.
        if (!isAlnum(c)) {
            out.push_back(format[i]);
            ++i;
            continue;
        }
        const std::string_view e = matchElement(u, i);
        if (e.empty()) {
            error = "ORA-01821: date format not recognized";
            return false;
        }
        const std::string_view written = format.substr(i, e.size());
        i += e.size();
        const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        if (e == "FM") fm = !fm;
        else if (e == "FX") {
        } else if (e == "YYYY" || e == "SYYYY" || e == "RRRR") out += number(t.year, 4, fm);
        else if (e == "Y,YYY") {
            // Always four digits with a comma after the thousands digit, ignoring FM.
            std::string y = number(t.year, 4, false);
            out += y.substr(0, 1) + "," + y.substr(1);
        } else if (e == "YYY") out += number(t.year % 1000, 3, fm);
        else if (e == "YY" || e == "RR") out += number(t.year % 100, 2, fm);
        else if (e == "Y") out += number(t.year % 10, 1, fm);
        else if (e == "IYYY" || e == "IYY" || e == "IY" || e == "I") {
            int iy, w;
            isoWeek(t, iy, w);
            const int width = static_cast<int>(e.size());
            // mod[width] keeps the last width digits of the ISO year. Example: "IY" prints the ISO
            // year modulo 100.
            static constexpr int mod[] = {1, 10, 100, 1000, 10000};
            out += number(iy % mod[width], width, fm);
        } else if (e == "CC") out += number((t.year + 99) / 100, 2, fm);
        else if (e == "Q") out += std::to_string((t.month - 1) / 3 + 1);
        else if (e == "MM") out += number(t.month, 2, fm);
        else if (e == "MON") out += applyCase(std::string_view(kMonths[t.month - 1], 3), caseOf(written));
        else if (e == "MONTH") out += padRight(applyCase(kMonths[t.month - 1], caseOf(written)), 9, fm);
        else if (e == "RM") out += padRight(applyCase(kRoman[t.month - 1], caseOf(written) == 2 ? 2 : 0), 4, fm);
        else if (e == "WW") out += number((dayOfYear(t) - 1) / 7 + 1, 2, fm);
        else if (e == "IW") {
            int iy, w;
            isoWeek(t, iy, w);
            out += number(w, 2, fm);
        } else if (e == "W") out += std::to_string((t.day - 1) / 7 + 1);
        else if (e == "DDD") out += number(dayOfYear(t), 3, fm);
        else if (e == "DD") out += number(t.day, 2, fm);
        else if (e == "D") out += std::to_string(dayOfWeekSunday0(t) + 1);
        else if (e == "DY") out += applyCase(std::string_view(kDays[dayOfWeekSunday0(t)], 3), caseOf(written));
        else if (e == "DAY") out += padRight(applyCase(kDays[dayOfWeekSunday0(t)], caseOf(written)), 9, fm);
        else if (e == "J") out += std::to_string(daysFromCivil(t.year, t.month, t.day) + 2440588);
        else if (e == "HH" || e == "HH12") out += number(hour12, 2, fm);
        else if (e == "HH24") out += number(t.hour, 2, fm);
        else if (e == "MI") out += number(t.minute, 2, fm);
        else if (e == "SS") out += number(t.second, 2, fm);
        else if (e == "SSSSS") out += number(t.hour * 3600 + t.minute * 60 + t.second, 5, fm);
        else if (e == "AM" || e == "PM") out += applyCase(t.hour < 12 ? "AM" : "PM", caseOf(written));
        else if (e == "A.M." || e == "P.M.") out += applyCase(t.hour < 12 ? "A.M." : "P.M.", caseOf(written));
        else {
            error = "ORA-01821: date format not recognized";
            return false;
        }
    }
    return true;
}

// Parses text against a format model. Fields the text does not supply default to the current year
// and month (from now), day 1 and midnight. Each element reads its value in order, and all range
// checks and overrides (J, then DDD, then SSSSS) are applied only after the whole text is
// consumed.
bool parseDate(std::string_view text, std::string_view format, const DateTime& now, DateTime& out, std::string& error) {
    const std::string u = upper(format);
    int year = now.year, month = now.month, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYearValue = -1, secondsOfDay = -1;
    std::int64_t julian = -1;
    bool pm = false, twelveHour = false;
    std::size_t p = 0;  // position in text
    std::size_t lastDigits = 0;  // digits read by the last number
    auto skipSpaces = [&] {
        while (p < text.size() && isAsciiSpace(text[p])) ++p;
    };
    auto fail = [&](const char* message) {
        error = message;
        return false;
    };
    // Reads at most maxDigits digits, so formats without separators split fixed-width runs. A sign
    // is allowed only for widths of 4 or more (year fields). lastDigits records how many digits
    // were actually read.
    auto readNumber = [&](int maxDigits, long& value) {
        skipSpaces();
        bool neg = false;
        if (p < text.size() && (text[p] == '-' || text[p] == '+') && maxDigits >= 4) neg = text[p++] == '-';
        const std::size_t start = p;
        value = 0;
        while (p < text.size() && static_cast<int>(p - start) < maxDigits && text[p] >= '0' && text[p] <= '9')
            value = value * 10 + (text[p++] - '0');
        if (neg) value = -value;
        lastDigits = p - start;
        return p > start;
    };
    // Matches case-insensitively, trying full names first and then three-letter prefixes; the
    // first match in list order wins.
    auto matchName = [&](const char* const* names, int count, bool allowAbbrev, int& index) {
        skipSpaces();
        for (int k = 0; k < count; ++k) {
            const std::string_view full(names[k]);
            if (text.size() - p >= full.size() && equalsIgnoreCase(text.substr(p, full.size()), full)) {
                p += full.size();
                index = k;
                return true;
            }
        }
        if (allowAbbrev)
            for (int k = 0; k < count; ++k) {
                const std::string_view abbrev = std::string_view(names[k]).substr(0, 3);
                if (text.size() - p >= 3 && equalsIgnoreCase(text.substr(p, 3), abbrev)) {
                    p += 3;
                    index = k;
                    return true;
                }
            }
        return false;
    };
    std::size_t i = 0;
    while (i < u.size()) {
        const char c = u[i];
        if (c == '"') {
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos) return fail("ORA-01821: date format not recognized");
            const std::string_view lit = format.substr(i + 1, close - i - 1);
            if (text.size() - p < lit.size() || !equalsIgnoreCase(text.substr(p, lit.size()), lit))
                return fail("ORA-01861: literal does not match format string");
            p += lit.size();
            i = close + 1;
            continue;
        }
        // One punctuation character in the format skips any run of ASCII punctuation or blanks in
        // the text, including an empty run, so "-" in the format also matches "/" or " ".
        if (!isAlnum(c)) {  // punctuation matches any run of punctuation or blanks
            ++i;
            while (p < text.size() && !isAlnum(text[p]) && static_cast<unsigned char>(text[p]) < 0x80) ++p;
            continue;
        }
        const std::string_view e = matchElement(u, i);
        if (e.empty()) return fail("ORA-01821: date format not recognized");
        i += e.size();
        // Once the text is used up, the remaining elements keep their defaults instead of failing.
        // FM and FX consume nothing and are still processed.
        if (p >= text.size() && e != "FM" && e != "FX") break;  // the rest takes defaults
        long v = 0;
        auto num = [&](int maxDigits) {
            if (!readNumber(maxDigits, v)) {
                error = "ORA-01858: a non-numeric character was found where a numeric was expected";
                return false;
            }
            return true;
        };
        if (e == "FM" || e == "FX") {
        } else if (e == "YYYY" || e == "SYYYY") {
            if (!num(4)) return false;
            year = static_cast<int>(v);
        } else if (e == "RRRR" || e == "RR") {
            if (!num(e == "RR" ? 2 : 4)) return false;
            // With two digits, the year is placed in the century nearest the current year. If the
            // current year's last two digits are below 50, values 50..99 go to the previous
            // century; otherwise values 0..49 go to the next century.
            if (lastDigits <= 2) {  // two digits: the century nearest to the current year
                const int cur = now.year % 100, century = now.year / 100 * 100;
                if (cur < 50) year = static_cast<int>(v < 50 ? century + v : century - 100 + v);
                else year = static_cast<int>(v < 50 ? century + 100 + v : century + v);
            } else {
                year = static_cast<int>(v);
            }
        } else if (e == "YYY" || e == "YY" || e == "Y") {
            const int width = static_cast<int>(e.size());
            if (!num(width)) return false;
            const int mod = width == 3 ? 1000 : width == 2 ? 100 : 10;
            // The digits replace the low digits of the current year. Example: "YY" with 7 keeps
            // the current century and sets the last two digits to 07.
            year = now.year / mod * mod + static_cast<int>(v);
        } else if (e == "MM") {
            if (!num(2)) return false;
            month = static_cast<int>(v);
        } else if (e == "MON" || e == "MONTH") {
            int k = 0;
            if (!matchName(kMonths, 12, true, k)) return fail("ORA-01843: not a valid month");
            month = k + 1;
        } else if (e == "RM") {
            skipSpaces();
            int k = -1;
            std::size_t best = 0;
            // Picks the longest matching numeral, so "VIII" is not read as "V" followed by
            // leftover text.
            for (int r = 0; r < 12; ++r) {  // the longest numeral that matches
                const std::string_view rn(kRoman[r]);
                if (rn.size() > best && text.size() - p >= rn.size() && equalsIgnoreCase(text.substr(p, rn.size()), rn)) {
                    k = r;
                    best = rn.size();
                }
            }
            if (k < 0) return fail("ORA-01843: not a valid month");
            p += best;
            month = k + 1;
        } else if (e == "DD") {
            if (!num(2)) return false;
            day = static_cast<int>(v);
        } else if (e == "DDD") {
            if (!num(3)) return false;
            dayOfYearValue = static_cast<int>(v);
        } else if (e == "D" || e == "W" || e == "WW" || e == "IW" || e == "Q" || e == "CC" || e == "IYYY" ||
                   e == "IYY" || e == "IY" || e == "I") {
            // These fields are read and range-limited only by width; they do not affect the
            // resulting date.
            if (!num(e.size() >= 2 ? 4 : 1)) return false;  // accepted, not used for the date
        } else if (e == "DY" || e == "DAY") {
            int k = 0;
            if (!matchName(kDays, 7, true, k)) return fail("ORA-01846: not a valid day of the week");
        } else if (e == "J") {
            if (!num(7)) return false;
            julian = v;
        } else if (e == "HH" || e == "HH12") {
            if (!num(2)) return false;
            hour = static_cast<int>(v);
            twelveHour = true;
            if (hour < 1 || hour > 12) return fail("ORA-01849: hour must be between 1 and 12");
        } else if (e == "HH24") {
            if (!num(2)) return false;
            hour = static_cast<int>(v);
            if (hour > 23) return fail("ORA-01850: hour must be between 0 and 23");
        } else if (e == "MI") {
            if (!num(2)) return false;
            minute = static_cast<int>(v);
            if (minute > 59) return fail("ORA-01851: minutes must be between 0 and 59");
        } else if (e == "SS") {
            if (!num(2)) return false;
            second = static_cast<int>(v);
            if (second > 59) return fail("ORA-01852: seconds must be between 0 and 59");
        } else if (e == "SSSSS") {
            if (!num(5)) return false;
            secondsOfDay = static_cast<int>(v);
            if (secondsOfDay > 86399) return fail("ORA-01853: seconds in day must be between 0 and 86399");
        } else if (e == "AM" || e == "PM" || e == "A.M." || e == "P.M.") {
            skipSpaces();
            const std::string_view rest = text.substr(p);
            twelveHour = true;
            if (rest.size() >= 4 && (equalsIgnoreCase(rest.substr(0, 4), "A.M.") || equalsIgnoreCase(rest.substr(0, 4), "P.M."))) {
                pm = rest[0] == 'P' || rest[0] == 'p';
                p += 4;
            } else if (rest.size() >= 2 && (equalsIgnoreCase(rest.substr(0, 2), "AM") || equalsIgnoreCase(rest.substr(0, 2), "PM"))) {
                pm = rest[0] == 'P' || rest[0] == 'p';
                p += 2;
            } else {
                return fail("ORA-01855: AM/A.M. or PM/P.M. required");
            }
        }
    }
    skipSpaces();
    if (p < text.size()) return fail("ORA-01830: date format picture ends before converting entire input string");
    // Converts 12-hour clock values: 12 AM gives 0, 12 PM gives 12, 3 PM gives 15. A 0 hour (no HH
    // element given) is left as midnight.
    if (twelveHour && hour > 0) hour = hour % 12 + (pm ? 12 : 0);
    if (year < 1 || year > 9999) return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // The year range is checked before this point, so J or DDD then overrides year, month and day.
    // Julian day 2440588 corresponds to day 0 of the internal count.
    if (julian >= 0) {
        civilFromDays(julian - 2440588, year, month, day);
    } else if (dayOfYearValue >= 0) {
        const int total = isLeapYear(year) ? 366 : 365;
        if (dayOfYearValue < 1 || dayOfYearValue > total)
            return fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        civilFromDays(daysFromCivil(year, 1, 1) + dayOfYearValue - 1, year, month, day);
    }
    if (month < 1 || month > 12) return fail("ORA-01843: not a valid month");
    if (day < 1 || day > 31) return fail("ORA-01847: day of month must be between 1 and last day of month");
    if (day > daysInMonth(year, month)) return fail("ORA-01839: date not valid for month specified");
    // SSSSS overrides any separately read hour, minute and second.
    if (secondsOfDay >= 0) {
        hour = secondsOfDay / 3600;
        minute = secondsOfDay / 60 % 60;
        second = secondsOfDay % 60;
    }
    out = DateTime{year, month, day, hour, minute, second};
    return true;
}

// Time is cleared first, and each format keeps the fields above its unit. An empty format
// truncates to the day; unlisted formats are an error.
bool truncDate(const DateTime& t, std::string_view format, DateTime& out, std::string& error) {
    const std::string f = upper(format);
    DateTime r = t;
    r.hour = r.minute = r.second = 0;
    if (f == "DD" || f == "DDD" || f == "J" || f.empty()) {
    } else if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") {
        r.day = 1;
    } else if (f == "YYYY" || f == "SYYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" || f == "SYEAR" ||
               f == "RRRR" || f == "RR") {
        r.day = 1;
        r.month = 1;
    } else if (f == "Q") {
        r.day = 1;
        r.month = (t.month - 1) / 3 * 3 + 1;
    } else if (f == "HH" || f == "HH12" || f == "HH24") {
        r.hour = t.hour;
    } else if (f == "MI") {
        r.hour = t.hour;
        r.minute = t.minute;
    } else if (f == "D" || f == "DY" || f == "DAY") {
        // Steps back to the preceding Sunday, or stays on the date if it is a Sunday.
        const std::int64_t days = daysFromCivil(t.year, t.month, t.day) - dayOfWeekSunday0(t);
        civilFromDays(days, r.year, r.month, r.day);
    } else if (f == "IW") {
        const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
        // Monday counts as 0 here, so subtracting gives the Monday that starts the ISO week.
        const int wd = static_cast<int>(((days + 3) % 7 + 7) % 7);  // Monday 0
        civilFromDays(days - wd, r.year, r.month, r.day);
    } else if (f == "WW") {
        const std::int64_t jan1 = daysFromCivil(t.year, 1, 1);
        // WW weeks begin on the weekday of January 1, not on a fixed weekday.
        civilFromDays(jan1 + (dayOfYear(t) - 1) / 7 * 7, r.year, r.month, r.day);
    } else if (f == "W") {
        // Week of month starts on day 1, 8, 15, 22 or 29.
        r.day = (t.day - 1) / 7 * 7 + 1;
    } else if (f == "CC" || f == "SCC") {
        // Centuries start at year ...01. Example: year 2000 gives 1901, and year 2001 gives 2001.
        r.year = (t.year - 1) / 100 * 100 + 1;
        r.month = 1;
        r.day = 1;
    } else if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") {
        int iy, w;
        isoWeek(t, iy, w);
        civilFromDays(isoYearStart(iy), r.year, r.month, r.day);
    } else {
        error = "ORA-01821: date format not recognized";
        return false;
    }
    // Stepping back to a week start near the beginning of year 1 can leave year 0, which is
    // rejected.
    if (r.year < 1) {
        error = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
        return false;
    }
    out = r;
    return true;
}

// Truncates with the same format, then adds one unit when the date lies in the upper half of it.
// Formats that truncDate accepts but that are not listed here, such as D, IW or CC, fail with an
// error.
bool roundDate(const DateTime& t, std::string_view format, DateTime& out, std::string& error) {
    const std::string f = upper(format);
    DateTime base;
    if (!truncDate(t, format, base, error)) return false;
    bool up = false;
    std::int64_t stepSeconds = 0;
    int stepMonths = 0;
    if (f == "DD" || f == "DDD" || f == "J" || f.empty()) {
        up = t.hour >= 12;
        stepSeconds = 86400;
    } else if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") {
        up = t.day >= 16;
        stepMonths = 1;
    } else if (f == "YYYY" || f == "SYYYY" || f == "YYY" || f == "YY" || f == "Y" || f == "YEAR" || f == "SYEAR" ||
               f == "RRRR" || f == "RR") {
        up = t.month >= 7;
        stepMonths = 12;
    } else if (f == "Q") {
        const int inQuarter = (t.month - 1) % 3;
        // A quarter rounds up from day 16 of its second month, and for all of its third month.
        up = inQuarter == 2 || (inQuarter == 1 && t.day >= 16);
        stepMonths = 3;
    } else if (f == "HH" || f == "HH12" || f == "HH24") {
        up = t.minute >= 30;
        stepSeconds = 3600;
    } else if (f == "MI") {
        up = t.second >= 30;
        stepSeconds = 60;
    } else {
        error = "ORA-01821: date format not recognized";
        return false;
    }
    if (!up) {
        out = base;
        return true;
    }
    // base is on day 1 for month steps, so the last-day rule in addMonths does not change the day.
    if (stepMonths) return addMonths(base, stepMonths, out);
    out = fromSeconds(toSeconds(base) + stepSeconds);
    return true;
}

// Shifts by whole months using a month index counted from year 0. On failure, out is not written.
bool addMonths(const DateTime& t, std::int64_t months, DateTime& out) {
    const std::int64_t total = static_cast<std::int64_t>(t.year) * 12 + (t.month - 1) + months;
    // Index 12 is January of year 1 and 119999 is December of year 9999; anything outside fails.
    if (total < 12 || total >= 120000) return false;
    const int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
    const int last = daysInMonth(y, m);
    out = t;
    out.year = y;
    out.month = m;
    // A month-end input stays at month end, and other days are clamped. Example: February 28 in a
    // common year plus one month gives March 31, while January 30 plus one month gives the last
    // day of February.
    out.day = t.day == daysInMonth(t.year, t.month) ? last : std::min(t.day, last);
    return true;
}

DateTime lastDay(const DateTime& t) {
    DateTime r = t;
    r.day = daysInMonth(t.year, t.month);
    return r;
}

// Whole months between a and b (a later gives a positive result). The result stays integral when
// the days match or both are month ends; otherwise the day-and-time difference is spread over a
// 31-day month. Example: day 15 at noon against day 1 at midnight in the same month gives 14.5 /
// 31, about 0.4677.
double monthsBetween(const DateTime& a, const DateTime& b) {
    const double whole = (a.year * 12.0 + a.month) - (b.year * 12.0 + b.month);
    const bool aLast = a.day == daysInMonth(a.year, a.month), bLast = b.day == daysInMonth(b.year, b.month);
    if (a.day == b.day || (aLast && bLast)) return whole;
    const double fa = a.day + (a.hour * 3600 + a.minute * 60 + a.second) / 86400.0;
    const double fb = b.day + (b.hour * 3600 + b.minute * 60 + b.second) / 86400.0;
    return whole + (fa - fb) / 31.0;
}

}  // namespace dialect::detail
