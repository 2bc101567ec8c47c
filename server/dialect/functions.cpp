// The SQL functions behind the translated statements: Oracle's conversions, string, number
// and date functions, arithmetic with Oracle's NULL and date rules, exact SUM and AVG,
// sequences and the GBK collation.
#include "functions.h"

#include "lexer.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace dialect::detail {

// ---------------------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------------------

namespace {
// Guards gFixedNow, which setFixedNow writes and now() reads.
std::mutex gClockMutex;
std::string gFixedNow;
// Lets now() skip the mutex entirely while no fixed time is set.
std::atomic<bool> gClockFixed{false};
}  // namespace

// Empty text clears the fixed clock. The flag is set under the same lock as the text, so now()
// never parses a half-written value.
void setFixedNow(std::string_view text) {
    std::lock_guard<std::mutex> lock(gClockMutex);
    gFixedNow.assign(text);
    gClockFixed = !text.empty();
}

DateTime now() {
    // If the fixed text does not parse as a stored date, the local clock is used instead.
    if (gClockFixed) {
        std::lock_guard<std::mutex> lock(gClockMutex);
        DateTime t;
        if (parseStoredDate(gFixedNow, t)) return t;
    }
    const std::time_t secs = std::time(nullptr);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // tm_sec can be 60 during a leap second; capping it at 59 keeps the DateTime valid.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

// ---------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------

namespace {

// Text is fetched before its byte count, so the count is that of the UTF-8 form. A null pointer,
// for a NULL value, gives an empty view.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// The explicit length makes the message exact; SQLite keeps its own copy.
void error(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// Oracle has no empty string: an empty result is NULL.
void resultText(sqlite3_context* ctx, std::string_view s) {
    if (s.empty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// A number as SQLite delivers it: an int64 when isInt is set, otherwise a double. real() and
// decimal() convert either form for the operations that need it.
struct Num {
    bool isInt = true;
    std::int64_t i = 0;
    double d = 0;
    double real() const { return isInt ? static_cast<double>(i) : d; }
    Decimal decimal() const { return isInt ? decimalFromInt(i) : decimalFromDouble(d); }
};

// Null tells the caller to return SQL NULL. Error means the message is already set on the context,
// so the caller just returns.
enum class Arg { Null, Ok, Error };

Num fromDecimal(const Decimal& d) {
    Num n;
    if (auto i = toInt64(d)) {
        n.i = *i;
    } else {
        n.isInt = false;
        n.d = toDouble(d);
    }
    return n;
}

// Oracle's implicit conversion of an argument to a number.
Arg readNumber(sqlite3_context* ctx, sqlite3_value* v, Num& n) {
    // Text '' counts as NULL. Text that parseDecimal rejects gives ORA-01722, and blobs give
    // ORA-00932, the same as Oracle's implicit conversion.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Arg::Null;
    case SQLITE_INTEGER:
        n.isInt = true;
        n.i = sqlite3_value_int64(v);
        return Arg::Ok;
    case SQLITE_FLOAT:
        n.isInt = false;
        n.d = sqlite3_value_double(v);
        return Arg::Ok;
    case SQLITE_TEXT: {
        const std::string_view s = textOf(v);
        if (s.empty()) return Arg::Null;
        const auto d = parseDecimal(s);
        if (!d) {
            error(ctx, "ORA-01722: invalid number");
            return Arg::Error;
        }
        n = fromDecimal(*d);
        return Arg::Ok;
    }
    default:
        error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got BINARY");
        return Arg::Error;
    }
}

// Integer argument (positions, lengths, counts): Oracle truncates.
Arg readInt(sqlite3_context* ctx, sqlite3_value* v, std::int64_t& out) {
    // A double is truncated toward zero and clamped to ±9e18 so the cast stays in range: 2.9 gives
    // 2, -2.9 gives -2, and 1e20 gives 9e18.
    Num n;
    const Arg a = readNumber(ctx, v, n);
    if (a != Arg::Ok) return a;
    if (n.isInt) {
        out = n.i;
    } else {
        const double t = std::trunc(n.d);
        out = t > 9e18 ? static_cast<std::int64_t>(9e18) : t < -9e18 ? static_cast<std::int64_t>(-9e18) : static_cast<std::int64_t>(t);
    }
    return Arg::Ok;
}

// A NaN becomes NULL. Every other double goes through round15 before it is returned.
void resultNum(sqlite3_context* ctx, const Num& n) {
    if (n.isInt) {
        sqlite3_result_int64(ctx, n.i);
        return;
    }
    if (std::isnan(n.d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, round15(n.d));
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) { resultNum(ctx, fromDecimal(d)); }

// Text form of any value, as Oracle converts it implicitly. False for NULL and ''.
bool readText(sqlite3_value* v, std::string& buffer, std::string_view& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        buffer = numberText(v);
        out = buffer;
        return true;
    default:
        out = textOf(v);
        return !out.empty();
    }
}

// Only text shaped like a stored date counts as a date; numbers never do. This is how the
// arithmetic functions decide between date and number rules.
bool isDateValue(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_TEXT && looksLikeStoredDate(textOf(v));
}

// Empty text is NULL, text that is not in the stored form gives ORA-01861, and any non-text value
// gives ORA-00932.
Arg readDate(sqlite3_context* ctx, sqlite3_value* v, DateTime& t) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Arg::Null;
    case SQLITE_TEXT: {
        const std::string_view s = textOf(v);
        if (s.empty()) return Arg::Null;
        if (parseStoredDate(s, t)) return Arg::Ok;
        error(ctx, "ORA-01861: literal does not match format string");
        return Arg::Error;
    }
    default:
        error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
        return Arg::Error;
    }
}

void resultDate(sqlite3_context* ctx, const DateTime& t) {
    // A year outside 1..9999 would not fit the stored form, so it becomes ORA-01841 instead of
    // malformed text.
    if (t.year < 1 || t.year > 9999) {
        error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return;
    }
    const std::string s = formatStored(t);
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Offsets of the characters of a UTF-8 text, plus the end offset.
std::vector<std::size_t> charStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    std::size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. Anything else counts as a single byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > s.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) len = 1;
        i += len;
    }
    starts.push_back(s.size());
    return starts;
}

// Decodes the character at i and advances i; invalid bytes decode to 0x110000 + byte.
char32_t nextChar(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0x110000 + c;
    }
    // Keeps the payload bits of the lead byte; each continuation byte then adds six bits.
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

// Writes the shortest UTF-8 form: U+00E9 becomes C3 A9 and U+0041 stays the single byte 41.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ---------------------------------------------------------------------------------------
// GBK order
// ---------------------------------------------------------------------------------------

const std::vector<std::uint32_t>& gbkKeys() {
    // The table is built once, at first use. ASCII keys are the code points themselves. Every
    // other BMP character starts at 0x10000 + cp, so characters GBK lacks sort after every GBK
    // code. The loop below then replaces that start value with the character's GBK code.
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> t(0x10000);
        for (std::uint32_t cp = 0; cp < 0x10000; ++cp) t[cp] = cp < 0x80 ? cp : 0x10000 + cp;
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        // Without a GBK converter the table stays in code-point order.
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;
        for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
            // Surrogate code points are not characters and cannot be converted, so they keep their
            // default key.
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            // One UTF-32LE unit holds a BMP code point low byte first, with the two upper bytes
            // zero.
            char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
            char outBuf[8];
            char* inPtr = in;
            char* outPtr = outBuf;
            std::size_t inLeft = 4, outLeft = sizeof outBuf;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
                // Resets the converter after a failed character, so the next conversion starts
                // from a clean state.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            const std::size_t n = sizeof outBuf - outLeft;
            // A two-byte GBK code becomes a 16-bit key with its first byte high, so keys compare
            // in GBK byte order.
            if (n == 2)
                t[cp] = (static_cast<std::uint32_t>(static_cast<unsigned char>(outBuf[0])) << 8) |
                        static_cast<unsigned char>(outBuf[1]);
            else if (n == 1)
                t[cp] = static_cast<unsigned char>(outBuf[0]);
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// Adapter that SQLite calls for the ora_gbk collation; the byte counts bound both texts.
int gbkCollation(void*, int la, const void* a, int lb, const void* b) {
    return compareGbk(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(la)),
                      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lb)));
}

}  // namespace

// Walks both texts one character at a time and lets the first differing pair decide. A common
// prefix puts the shorter text first, so "a" sorts before "ab".
int compareGbk(std::string_view a, std::string_view b) {
    const std::vector<std::uint32_t>& keys = gbkKeys();
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = nextChar(a, i), cb = nextChar(b, j);
        if (ca == cb) continue;
        // Characters beyond the BMP have no table entry; they get keys above every BMP key.
        const std::uint32_t ka = ca < 0x10000 ? keys[ca] : 0x10000 + ca;
        const std::uint32_t kb = cb < 0x10000 ? keys[cb] : 0x10000 + cb;
        if (ka != kb) return ka < kb ? -1 : 1;
        // Distinct characters that share a key are ordered by code point, so the order is total
        // and only equal texts compare as 0.
        return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Counts characters the same way charStarts does, so each invalid byte counts as one.
std::size_t utf8Length(std::string_view s) { return charStarts(s).size() - 1; }

// Integers are written exactly. Every other value is read as a double and written by oracleText.
std::string numberText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return std::to_string(sqlite3_value_int64(v));
    return oracleText(sqlite3_value_double(v));
}

// ---------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------

namespace {

// With one argument, numbers get Oracle's number text and any other value is returned as it is.
// With a format, numbers go to formatNumber; text is tried first as a stored date and then as a
// decimal, and anything else gives ORA-01722. A NULL format gives NULL.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (argc == 1) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return resultText(ctx, numberText(v));
        return resultText(ctx, textOf(v));
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string_view fmt = textOf(argv[1]);
    std::string out, err;
    bool ok;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        Num n;
        if (readNumber(ctx, v, n) != Arg::Ok) return;
        ok = formatNumber(n.decimal(), fmt, out, err);
    } else {
        const std::string_view s = textOf(v);
        if (s.empty()) return sqlite3_result_null(ctx);
        DateTime t;
        if (parseStoredDate(s, t)) {
            ok = formatDate(t, fmt, out, err);
        } else if (auto d = parseDecimal(s)) {
            ok = formatNumber(*d, fmt, out, err);
        } else {
            return error(ctx, "ORA-01722: invalid number");
        }
    }
    if (!ok) return error(ctx, err);
    resultText(ctx, out);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string buffer;
    std::string_view text;
    if (!readText(argv[0], buffer, text)) return sqlite3_result_null(ctx);
    DateTime t;
    std::string err;
    // With one argument the stored form is tried first and then 'YYYY-MM-DD HH24:MI:SS'. An
    // explicit NULL format gives NULL.
    if (argc == 1 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        if (argc > 1) return sqlite3_result_null(ctx);
        if (parseStoredDate(text, t)) return resultDate(ctx, t);
        if (!parseDate(text, "YYYY-MM-DD HH24:MI:SS", now(), t, err)) return error(ctx, err);
        return resultDate(ctx, t);
    }
    // now() goes in for the parts the format leaves out, which is why the function is registered
    // as not deterministic.
    if (!parseDate(text, textOf(argv[1]), now(), t, err)) return error(ctx, err);
    resultDate(ctx, t);
}

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    // Numbers are returned unchanged, with their SQLite type.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(ctx, v);
    std::string buffer;
    std::string_view text;
    if (!readText(v, buffer, text)) return sqlite3_result_null(ctx);
    Decimal d;
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        std::string err;
        if (!parseNumberWithFormat(text, textOf(argv[1]), d, err)) return error(ctx, err);
    } else {
        const auto p = parseDecimal(text);
        if (!p) return error(ctx, "ORA-01722: invalid number");
        d = *p;
    }
    resultDecimal(ctx, d);
}

// ---------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Positions count characters, not bytes. Position 0 acts as 1, and a negative position counts
    // from the end: SUBSTR('abcdef', -2) starts at 6 - 2 + 1 = 5 and gives 'ef'. SUBSTR('abcdef',
    // 2, 3) ends at min(6, 4) and gives 'bcd'. A start outside the text, or a length that is NULL
    // or below 1, gives NULL.
    std::string buffer;
    std::string_view s;
    if (!readText(argv[0], buffer, s)) return sqlite3_result_null(ctx);
    std::int64_t pos = 0, len = -1;
    if (readInt(ctx, argv[1], pos) != Arg::Ok) return;
    if (argc > 2) {
        const Arg a = readInt(ctx, argv[2], len);
        if (a == Arg::Error) return;
        if (a == Arg::Null || len < 1) return sqlite3_result_null(ctx);
    }
    const std::vector<std::size_t> starts = charStarts(s);
    const auto count = static_cast<std::int64_t>(starts.size() - 1);
    if (pos == 0) pos = 1;
    std::int64_t first = pos > 0 ? pos : count + pos + 1;  // 1-based
    if (first < 1 || first > count) return sqlite3_result_null(ctx);
    std::int64_t last = len < 0 ? count : std::min(count, first + len - 1);
    resultText(ctx, s.substr(starts[static_cast<std::size_t>(first - 1)],
                             starts[static_cast<std::size_t>(last)] - starts[static_cast<std::size_t>(first - 1)]));
}

// Returns the 1-based character position of the occ-th match. A negative start searches backward
// from character count + pos: INSTR('abcabc', 'b', -1) checks index 5 first, then finds 'b' at
// index 4 and returns 5. Start 0 gives 0, an occurrence below 1 gives ORA-01428, and a NULL
// argument gives NULL.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string b1, b2;
    std::string_view s, sub;
    if (!readText(argv[0], b1, s) || !readText(argv[1], b2, sub)) return sqlite3_result_null(ctx);
    std::int64_t pos = 1, occ = 1;
    if (argc > 2) {
        const Arg a = readInt(ctx, argv[2], pos);
        if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    }
    if (argc > 3) {
        const Arg a = readInt(ctx, argv[3], occ);
        if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
        if (occ < 1) return error(ctx, "ORA-01428: argument '" + std::to_string(occ) + "' is out of range");
    }
    if (pos == 0) return sqlite3_result_int64(ctx, 0);
    const std::vector<std::size_t> starts = charStarts(s);
    const auto count = static_cast<std::int64_t>(starts.size() - 1);
    // Compares the bytes of sub at the start of character k; s.compare stops at the end of s, so a
    // partial tail never matches.
    auto matchAt = [&](std::int64_t k) { return s.compare(starts[static_cast<std::size_t>(k)], sub.size(), sub) == 0; };
    std::int64_t found = 0;
    if (pos > 0) {
        for (std::int64_t k = pos - 1; k < count; ++k)
            if (matchAt(k) && ++found == occ) return sqlite3_result_int64(ctx, k + 1);
    } else {
        for (std::int64_t k = count + pos; k >= 0; --k)
            if (k < count && matchAt(k) && ++found == occ) return sqlite3_result_int64(ctx, k + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string buffer;
    std::string_view s;
    if (!readText(argv[0], buffer, s)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(utf8Length(s)));
}

// Bytes in the database character set (GBK): one for ASCII, two for other characters.
void fnLengthB(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string buffer;
    std::string_view s;
    if (!readText(argv[0], buffer, s)) return sqlite3_result_null(ctx);
    std::int64_t n = 0;
    for (std::size_t i = 0; i < s.size();) n += nextChar(s, i) < 0x80 ? 1 : 2;
    sqlite3_result_int64(ctx, n);
}

// Shared by LPAD and RPAD. The result has exactly n characters: a longer text is cut to its first
// n, and a shorter one is filled by repeating the pad text, so LPAD('7', 4, 'ab') gives 'aba7'. n
// below 1 gives NULL, and n over 1,000,000 gives ORA-01489.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    std::string b1, b2;
    std::string_view s, with = " ";
    if (!readText(argv[0], b1, s)) return sqlite3_result_null(ctx);
    std::int64_t n = 0;
    const Arg a = readInt(ctx, argv[1], n);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    // readText rejects an empty pad text, so padCount below is never zero and the modulo is well
    // defined.
    if (argc > 2 && !readText(argv[2], b2, with)) return sqlite3_result_null(ctx);
    if (n < 1) return sqlite3_result_null(ctx);
    if (n > 1000000) return error(ctx, "ORA-01489: result of string concatenation is too long");
    const std::vector<std::size_t> starts = charStarts(s);
    const auto count = static_cast<std::int64_t>(starts.size() - 1);
    if (count >= n) return resultText(ctx, s.substr(0, starts[static_cast<std::size_t>(n)]));
    const std::vector<std::size_t> padStarts = charStarts(with);
    const std::size_t padCount = padStarts.size() - 1;
    std::string fill;
    for (std::int64_t k = 0; k < n - count; ++k) {
        const std::size_t c = static_cast<std::size_t>(k) % padCount;
        fill.append(with.substr(padStarts[c], padStarts[c + 1] - padStarts[c]));
    }
    resultText(ctx, left ? fill + std::string(s) : std::string(s) + fill);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

// Removes characters of `set` from the start (mode 0, 1) and/or end (mode 0, 2) of s.
std::string_view trimSet(std::string_view s, std::string_view set, int mode) {
    const std::vector<std::size_t> starts = charStarts(s);
    std::size_t first = 0, last = starts.size() - 1;
    // Splits set into characters with nextChar, so a multi-byte character in set removes only that
    // whole character.
    auto inSet = [&](std::size_t k) {
        const std::string_view ch = s.substr(starts[k], starts[k + 1] - starts[k]);
        for (std::size_t i = 0; i < set.size();) {
            const std::size_t at = i;
            nextChar(set, i);
            if (set.substr(at, i - at) == ch) return true;
        }
        return false;
    };
    if (mode != 2)
        while (first < last && inSet(first)) ++first;
    if (mode != 1)
        while (last > first && inSet(last - 1)) --last;
    return s.substr(starts[first], starts[last] - starts[first]);
}

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string b1, b2;
    std::string_view s, set = " ";
    if (!readText(argv[0], b1, s)) return sqlite3_result_null(ctx);
    if (argc > 1 && !readText(argv[1], b2, set)) return sqlite3_result_null(ctx);
    resultText(ctx, trimSet(s, set, 1));
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string b1, b2;
    std::string_view s, set = " ";
    if (!readText(argv[0], b1, s)) return sqlite3_result_null(ctx);
    if (argc > 1 && !readText(argv[1], b2, set)) return sqlite3_result_null(ctx);
    resultText(ctx, trimSet(s, set, 2));
}

// ora_trim(mode, character, source): TRIM([LEADING|TRAILING|BOTH] [c FROM] s).
void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string b1, b2;
    std::string_view set, s;
    if (!readText(argv[1], b1, set) || !readText(argv[2], b2, s)) return sqlite3_result_null(ctx);
    if (utf8Length(set) != 1) return error(ctx, "ORA-30001: trim set should have only one character");
    resultText(ctx, trimSet(s, set, sqlite3_value_int(argv[0])));
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string b1, b2, b3;
    std::string_view s, from, to;
    if (!readText(argv[0], b1, s)) return sqlite3_result_null(ctx);
    // A NULL or empty search text returns s unchanged. This also stops the loop below from
    // searching for an empty string forever.
    if (!readText(argv[1], b2, from)) return resultText(ctx, s);
    // If the replacement is NULL, to stays empty and every match is removed.
    if (argc > 2) readText(argv[2], b3, to);
    std::string out;
    std::size_t i = 0;
    while (true) {
        // Matches are found left to right and do not overlap: REPLACE('aaa', 'aa', 'b') gives
        // 'ba'.
        const std::size_t at = s.find(from, i);
        if (at == std::string_view::npos) break;
        out.append(s.substr(i, at - i));
        out.append(to);
        i = at + from.size();
    }
    out.append(s.substr(i));
    resultText(ctx, out);
}

// Characters of from with no partner in to are deleted, so TRANSLATE('abc', 'ab', 'x') gives 'xc'.
// A character listed twice in from uses its first position. Any NULL argument gives NULL.
void fnTranslate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string b1, b2, b3;
    std::string_view s, from, to;
    if (!readText(argv[0], b1, s) || !readText(argv[1], b2, from) || !readText(argv[2], b3, to))
        return sqlite3_result_null(ctx);
    std::vector<char32_t> f, t;
    for (std::size_t i = 0; i < from.size();) f.push_back(nextChar(from, i));
    for (std::size_t i = 0; i < to.size();) t.push_back(nextChar(to, i));
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = nextChar(s, i);
        const auto it = std::find(f.begin(), f.end(), c);
        if (it == f.end()) {
            appendUtf8(out, c);
        } else {
            const auto k = static_cast<std::size_t>(it - f.begin());
            if (k < t.size()) appendUtf8(out, t[k]);
        }
    }
    resultText(ctx, out);
}

// ora_concat(a, b, ...): Oracle's ||, which takes NULL as ''.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL and '' arguments add nothing; if every argument is empty, the result is NULL.
    std::string out, buffer;
    for (int k = 0; k < argc; ++k) {
        std::string_view s;
        if (readText(argv[k], buffer, s)) out.append(s);
    }
    resultText(ctx, out);
}

// Changes only ASCII letters; bytes 0x80 and above are copied unchanged but count as word
// characters. For initcap, a letter that follows any other character becomes lower case, so
// 'mcDONALD o''neil' gives 'Mcdonald O''Neil'.
void caseMap(sqlite3_context* ctx, sqlite3_value* v, int mode) {  // 0 upper, 1 lower, 2 initcap
    std::string buffer;
    std::string_view s;
    if (!readText(v, buffer, s)) return sqlite3_result_null(ctx);
    std::string out(s);
    bool wordStart = true;
    for (char& c : out) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           static_cast<unsigned char>(c) >= 0x80;
        const bool toUpper = mode == 0 || (mode == 2 && wordStart);
        if (toUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!toUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        wordStart = !alnum;
    }
    resultText(ctx, out);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) { caseMap(ctx, argv[0], 0); }
void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) { caseMap(ctx, argv[0], 1); }
void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) { caseMap(ctx, argv[0], 2); }

// The number is taken as a code point and written as UTF-8. Surrogates and values beyond 0x10FFFF
// give ORA-01428. sqlite3_result_text is used directly, so CHR(0) stays a one-byte text instead of
// NULL.
void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int64_t n = 0;
    const Arg a = readInt(ctx, argv[0], n);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return error(ctx, "ORA-01428: argument is out of range");
    std::string out;
    appendUtf8(out, static_cast<char32_t>(n));
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Returns the code point of the first character; an invalid first byte gives 0x110000 plus the
// byte.
void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string buffer;
    std::string_view s;
    if (!readText(argv[0], buffer, s)) return sqlite3_result_null(ctx);
    std::size_t i = 0;
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(nextChar(s, i)));
}

// ---------------------------------------------------------------------------------------
// Numbers and arithmetic
// ---------------------------------------------------------------------------------------

void dateResultPlusDays(sqlite3_context* ctx, const DateTime& t, const Num& days) {
    const double secs = days.isInt ? static_cast<double>(days.i) * 86400.0 : std::round(days.d * 86400.0);
    if (std::fabs(secs) > 4e11) return error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    resultDate(ctx, fromSeconds(toSeconds(t) + static_cast<std::int64_t>(secs)));
}

// Reads both arguments as numbers. False when the result is already set: an error, or NULL
// because an argument is NULL.
bool readTwoNumbers(sqlite3_context* ctx, sqlite3_value** argv, Num& x, Num& y) {
    const Arg ax = readNumber(ctx, argv[0], x);
    if (ax == Arg::Error) return false;
    const Arg ay = readNumber(ctx, argv[1], y);
    if (ay == Arg::Error) return false;
    if (ax == Arg::Null || ay == Arg::Null) {
        sqlite3_result_null(ctx);
        return false;
    }
    return true;
}

// A date plus a number, in either order, moves the date by days; two dates give ORA-00975. For two
// numbers an int64 sum is kept unless it overflows, and then the double sum is returned.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const bool da = isDateValue(argv[0]), db = isDateValue(argv[1]);
    if (da || db) {
        if (da && db) return error(ctx, "ORA-00975: date + date not allowed");
        DateTime t;
        Num n;
        if (readDate(ctx, argv[da ? 0 : 1], t) != Arg::Ok) return;
        const Arg a = readNumber(ctx, argv[da ? 1 : 0], n);
        if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
        return dateResultPlusDays(ctx, t, n);
    }
    Num x, y;
    if (!readTwoNumbers(ctx, argv, x, y)) return;
    Num r;
    if (x.isInt && y.isInt && !__builtin_add_overflow(x.i, y.i, &r.i)) return resultNum(ctx, r);
    r.isInt = false;
    r.d = x.real() + y.real();
    resultNum(ctx, r);
}

void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const bool da = isDateValue(argv[0]), db = isDateValue(argv[1]);
    if (da && db) {
        DateTime a, b;
        if (readDate(ctx, argv[0], a) != Arg::Ok || readDate(ctx, argv[1], b) != Arg::Ok) return;
        // Date minus date gives days, as an integer only for whole days: two dates 36 hours apart
        // give 1.5.
        const std::int64_t secs = toSeconds(a) - toSeconds(b);
        Num r;
        if (secs % 86400 == 0) {
            r.i = secs / 86400;
        } else {
            r.isInt = false;
            r.d = static_cast<double>(secs) / 86400.0;
        }
        return resultNum(ctx, r);
    }
    if (db) return error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    if (da) {
        DateTime t;
        Num n;
        if (readDate(ctx, argv[0], t) != Arg::Ok) return;
        const Arg a = readNumber(ctx, argv[1], n);
        if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
        // INT64_MIN cannot be negated as an int64, so it is negated as a double.
        if (n.isInt && n.i != INT64_MIN) n.i = -n.i;
        else {
            n.d = -n.real();
            n.isInt = false;
        }
        return dateResultPlusDays(ctx, t, n);
    }
    Num x, y;
    if (!readTwoNumbers(ctx, argv, x, y)) return;
    Num r;
    if (x.isInt && y.isInt && !__builtin_sub_overflow(x.i, y.i, &r.i)) return resultNum(ctx, r);
    r.isInt = false;
    r.d = x.real() - y.real();
    resultNum(ctx, r);
}

// For operators that take no dates: a date in either argument gives ORA-00932 before any number is
// read.
bool twoNumbers(sqlite3_context* ctx, sqlite3_value** argv, Num& x, Num& y) {
    if (isDateValue(argv[0]) || isDateValue(argv[1])) {
        error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return false;
    }
    return readTwoNumbers(ctx, argv, x, y);
}

void fnMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Num x, y, r;
    if (!twoNumbers(ctx, argv, x, y)) return;
    if (x.isInt && y.isInt && !__builtin_mul_overflow(x.i, y.i, &r.i)) return resultNum(ctx, r);
    r.isInt = false;
    r.d = x.real() * y.real();
    resultNum(ctx, r);
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Num x, y, r;
    if (!twoNumbers(ctx, argv, x, y)) return;
    // The zero check uses real(), so an integer 0 and a 0.0 both give ORA-01476.
    if (y.real() == 0) return error(ctx, "ORA-01476: divisor is equal to zero");
    // Exact integer quotients stay integers: 6 / 3 gives 2, but 7 / 2 gives the double 3.5.
    // INT64_MIN / -1 would overflow, so it takes the double path.
    if (x.isInt && y.isInt && !(x.i == INT64_MIN && y.i == -1) && x.i % y.i == 0) {
        r.i = x.i / y.i;
        return resultNum(ctx, r);
    }
    r.isInt = false;
    r.d = x.real() / y.real();
    resultNum(ctx, r);
}

void fnNeg(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isDateValue(argv[0])) return error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    Num x;
    const Arg a = readNumber(ctx, argv[0], x);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    if (x.isInt && x.i != INT64_MIN) x.i = -x.i;
    else {
        x.d = -x.real();
        x.isInt = false;
    }
    resultNum(ctx, x);
}

// ROUND and TRUNC take a number and decimals, or a date and a format.
void roundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (isDateValue(argv[0])) {
        DateTime t, r;
        if (readDate(ctx, argv[0], t) != Arg::Ok) return;
        std::string fmt = "DD";
        if (argc > 1) {
            if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
            fmt.assign(textOf(argv[1]));
        }
        std::string err;
        if (!(round ? roundDate(t, fmt, r, err) : truncDate(t, fmt, r, err))) return error(ctx, err);
        return resultDate(ctx, r);
    }
    Num x;
    const Arg a = readNumber(ctx, argv[0], x);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    std::int64_t places = 0;
    if (argc > 1) {
        const Arg p = readInt(ctx, argv[1], places);
        if (p != Arg::Ok) return p == Arg::Null ? sqlite3_result_null(ctx) : void();
    }
    if (x.isInt && places >= 0) return resultNum(ctx, x);
    places = std::clamp<std::int64_t>(places, -400, 400);
    const Decimal d = x.decimal();
    resultDecimal(ctx, round ? roundDecimal(d, static_cast<int>(places)) : truncDecimal(d, static_cast<int>(places)));
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) { roundOrTrunc(ctx, argc, argv, true); }
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) { roundOrTrunc(ctx, argc, argv, false); }

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Num x, y, r;
    if (!twoNumbers(ctx, argv, x, y)) return;
    // A zero divisor returns x unchanged instead of raising an error.
    if (y.real() == 0) return resultNum(ctx, x);
    if (x.isInt && y.isInt) {
        // The sign follows the dividend, as with C's % and fmod: MOD(-7, 3) gives -1. A divisor of
        // -1 always gives 0, which also avoids the overflow of INT64_MIN % -1.
        r.i = y.i == -1 ? 0 : x.i % y.i;
        return resultNum(ctx, r);
    }
    r.isInt = false;
    r.d = std::fmod(x.real(), y.real());
    resultNum(ctx, r);
}

// One-argument numeric function; integers keep their type where the result is integral.
template <typename F>
void numeric1(sqlite3_context* ctx, sqlite3_value* v, F f) {
    if (isDateValue(v)) return error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    Num x;
    const Arg a = readNumber(ctx, v, x);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    f(x);
}

// Integral doubles below 9e15 in magnitude become int64; larger ones stay doubles.
void resultIntegral(sqlite3_context* ctx, double v) {
    Num r;
    if (std::fabs(v) < 9e15) {
        r.i = static_cast<std::int64_t>(v);
    } else {
        r.isInt = false;
        r.d = v;
    }
    resultNum(ctx, r);
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Integers are returned as they are. Doubles go through round15 before ceil, and floor does
    // the same below.
    numeric1(ctx, argv[0], [&](const Num& x) { x.isInt ? resultNum(ctx, x) : resultIntegral(ctx, std::ceil(round15(x.d))); });
}
void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](const Num& x) { x.isInt ? resultNum(ctx, x) : resultIntegral(ctx, std::floor(round15(x.d))); });
}
void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](Num x) {
        // INT64_MIN has no int64 absolute value, so it becomes a double.
        if (x.isInt && x.i != INT64_MIN) x.i = x.i < 0 ? -x.i : x.i;
        else {
            x.d = std::fabs(x.real());
            x.isInt = false;
        }
        resultNum(ctx, x);
    });
}
void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](const Num& x) {
        const double v = x.real();
        sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
    });
}

// An infinite or NaN result gives ORA-01426. If the round15 value is integral and below 9e15, an
// integer is returned, so SQRT(16) gives integer 4 and POWER(2, 10) gives 1024.
void resultReal(sqlite3_context* ctx, double v) {
    if (!std::isfinite(v)) return error(ctx, "ORA-01426: numeric overflow");
    Num r;
    r.isInt = false;
    r.d = v;
    const double rounded = round15(v);
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 9e15) {
        r.isInt = true;
        r.i = static_cast<std::int64_t>(rounded);
    }
    resultNum(ctx, r);
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Num x, y;
    if (!twoNumbers(ctx, argv, x, y)) return;
    // A negative base with a non-integral exponent has no real result and gives ORA-01428.
    if (x.real() < 0 && y.real() != std::floor(y.real())) return error(ctx, "ORA-01428: argument is out of range");
    resultReal(ctx, std::pow(x.real(), y.real()));
}
void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](const Num& x) {
        if (x.real() < 0) return error(ctx, "ORA-01428: argument '" + oracleText(x.real()) + "' is out of range");
        resultReal(ctx, std::sqrt(x.real()));
    });
}
void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](const Num& x) { resultReal(ctx, std::exp(x.real())); });
}
void fnLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numeric1(ctx, argv[0], [&](const Num& x) {
        if (x.real() <= 0) return error(ctx, "ORA-01428: argument '" + oracleText(x.real()) + "' is out of range");
        resultReal(ctx, std::log(x.real()));
    });
}
void fnLog(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Num b, x;
    if (!twoNumbers(ctx, argv, b, x)) return;
    // LOG(b, x) is ln x / ln b. Base 1 is excluded because ln 1 is 0.
    if (b.real() <= 0 || b.real() == 1 || x.real() <= 0) return error(ctx, "ORA-01428: argument is out of range");
    resultReal(ctx, std::log(x.real()) / std::log(b.real()));
}

// ---------------------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------------------

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) { resultDate(ctx, now()); }

// The month count is truncated like every integer argument. A result that addMonths cannot produce
// gives ORA-01841.
void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTime t, r;
    const Arg a = readDate(ctx, argv[0], t);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    std::int64_t n = 0;
    const Arg b = readInt(ctx, argv[1], n);
    if (b != Arg::Ok) return b == Arg::Null ? sqlite3_result_null(ctx) : void();
    if (!addMonths(t, n, r)) return error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    resultDate(ctx, r);
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTime t;
    const Arg a = readDate(ctx, argv[0], t);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    resultDate(ctx, lastDay(t));
}

void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTime a, b;
    const Arg x = readDate(ctx, argv[0], a);
    if (x != Arg::Ok) return x == Arg::Null ? sqlite3_result_null(ctx) : void();
    const Arg y = readDate(ctx, argv[1], b);
    if (y != Arg::Ok) return y == Arg::Null ? sqlite3_result_null(ctx) : void();
    resultReal(ctx, monthsBetween(a, b));
}

// The day name may be written in full or as a prefix of at least 3 letters, in any case, so 'mon'
// selects MONDAY. A start date already on that weekday moves a full week ahead. The time of day is
// kept.
void fnNextDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    static constexpr const char* days[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    DateTime t;
    const Arg a = readDate(ctx, argv[0], t);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    std::string buffer;
    std::string_view name;
    if (!readText(argv[1], buffer, name)) return sqlite3_result_null(ctx);
    const std::string u = upper(name);
    int target = -1;
    for (int k = 0; k < 7; ++k) {
        const std::string_view d(days[k]);
        if (u == d || (u.size() >= 3 && d.substr(0, u.size()) == u)) target = k;
    }
    if (target < 0) return error(ctx, "ORA-01846: not a valid day of the week");
    const std::int64_t day = daysFromCivil(t.year, t.month, t.day);
    // Weekday index with SUNDAY as 0; the formula maps day 0 to 4, THURSDAY, and the +7 keeps
    // negative days in range.
    const int dow = static_cast<int>(((day % 7) + 7 + 4) % 7);
    int ahead = (target - dow + 7) % 7;
    if (ahead == 0) ahead = 7;
    DateTime r = t;
    civilFromDays(day + ahead, r.year, r.month, r.day);
    resultDate(ctx, r);
}

void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTime t;
    const Arg a = readDate(ctx, argv[1], t);
    if (a != Arg::Ok) return a == Arg::Null ? sqlite3_result_null(ctx) : void();
    const std::string_view f = textOf(argv[0]);
    // The field text is compared in upper case exactly, and any other text returns the seconds.
    const int v = f == "YEAR" ? t.year : f == "MONTH" ? t.month : f == "DAY" ? t.day : f == "HOUR" ? t.hour
                : f == "MINUTE" ? t.minute : t.second;
    sqlite3_result_int(ctx, v);
}

// ---------------------------------------------------------------------------------------
// SUM and AVG: exact decimal sums of the amounts (a double sum of 0.01 drifts)
// ---------------------------------------------------------------------------------------

__extension__ typedef __int128 Int128;

// Zero-initialised memory is the empty state (sqlite3_aggregate_context zero-fills). The
// context is only 8-byte aligned, so the 128-bit mantissa is kept as bytes.
struct SumState {
    // The running exact sum: mantissa / 10^scale. It is copied in and out with memcpy because of
    // the context's alignment.
    unsigned char mantissaBytes[sizeof(Int128)];
    int scale;            // decimals of mantissa
    // Once set, stays set. From then on the result comes from the compensated double sum.
    bool inexact;         // the exact sum overflowed: use the double sum
    bool anyReal;         // some input was not an integer
    double sum, compensation;  // Neumaier sum, kept as the fallback
    std::int64_t count;
};

// Sums are kept within ±1e36, well below the int128 limit of about 1.7e38, so adding one more
// value of up to 1e36 cannot overflow before the check.
constexpr Int128 kLimit = static_cast<Int128>(1000000000000000000LL) * 1000000000000000000LL;  // 1e36

Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Compensated summation: the rounding error of each addition is collected in compensation, and sum
// + compensation is the result.
void neumaier(SumState& s, double v) {
    const double t = s.sum + v;
    if (std::fabs(s.sum) >= std::fabs(v)) s.compensation += (s.sum - t) + v;
    else s.compensation += (v - t) + s.sum;
    s.sum = t;
}

Int128 loadMantissa(const SumState& s) {
    Int128 m;
    std::memcpy(&m, s.mantissaBytes, sizeof m);
    return m;
}

void storeMantissa(SumState& s, Int128 m) { std::memcpy(s.mantissaBytes, &m, sizeof m); }

// sign is +1 when a row enters the window and -1 when it leaves. The double sum is always updated
// first, so the fallback stays complete even after the exact sum gives up. A value with more than
// 18 digits, or a scale beyond ±18, switches to the double sum. A zero value changes only the
// count.
void sumAdd(SumState& s, const Num& n, int sign) {
    s.count += sign;
    if (!n.isInt) s.anyReal = true;
    neumaier(s, sign * n.real());
    if (s.inexact) return;
    const Decimal d = n.decimal();
    if (d.isZero()) return;
    const int digits = static_cast<int>(d.digits.size());
    int scale = digits - d.point;  // decimals
    if (digits > 18 || scale > 18 || scale < -18) {
        s.inexact = true;
        return;
    }
    Int128 m = 0;
    for (char c : d.digits) m = m * 10 + (c - '0');
    // A negative scale means trailing zeros: the mantissa is multiplied out so that the scale is
    // never below 0.
    if (scale < 0) {
        m *= pow10(-scale);
        scale = 0;
    }
    if (d.neg) m = -m;
    Int128 total = loadMantissa(s);
    // The side with fewer decimals is scaled up to match. For example, adding a value with 2
    // decimals to a total at scale 0 multiplies the total by 100 and sets the scale to 2, and it
    // first checks that the product stays within kLimit.
    if (scale > s.scale) {
        const Int128 f = pow10(scale - s.scale);
        if (total > kLimit / f || total < -kLimit / f) {
            s.inexact = true;
            return;
        }
        total *= f;
        s.scale = scale;
    } else if (scale < s.scale) {
        m *= pow10(s.scale - scale);
    }
    total += sign * m;
    if (total > kLimit || total < -kLimit) s.inexact = true;
    storeMantissa(s, total);
}

// Rebuilds the decimal digits of mantissa / 10^scale and strips trailing zeros; a zero total
// becomes the default Decimal.
Decimal decimalOf(const SumState& s) {
    Decimal d;
    Int128 m = loadMantissa(s);
    if (m < 0) {
        d.neg = true;
        m = -m;
    }
    std::string digits;
    while (m > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    d.digits = digits;
    d.point = static_cast<int>(digits.size()) - s.scale;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d = Decimal{};
    return d;
}

// NULL and '' inputs return before the context is allocated, so they are not counted. A bad number
// leaves its error set.
void sumStep(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    if (isDateValue(v)) return error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    Num n;
    const Arg a = readNumber(ctx, v, n);
    if (a != Arg::Ok) return;
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    sumAdd(*s, n, sign);
}

// No counted rows, or a window that has emptied, gives NULL. The double fallback is divided by the
// count for AVG. SUM of integer inputs only returns an int64 when it fits, and AVG goes through
// resultReal.
void sumResult(sqlite3_context* ctx, bool average) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) return sqlite3_result_null(ctx);
    if (s->inexact) {
        Num r;
        r.isInt = false;
        r.d = (s->sum + s->compensation) / (average ? static_cast<double>(s->count) : 1.0);
        return resultNum(ctx, r);
    }
    const Decimal d = decimalOf(*s);
    if (!average) {
        if (!s->anyReal) {
            if (auto i = toInt64(d)) return sqlite3_result_int64(ctx, *i);
        }
        Num r;
        r.isInt = false;
        r.d = toDouble(d);
        return resultNum(ctx, r);
    }
    resultReal(ctx, toDouble(d) / static_cast<double>(s->count));
}

void sumStepFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sumStep(ctx, argv[0], 1); }
void sumInverseFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sumStep(ctx, argv[0], -1); }
void sumFinal(sqlite3_context* ctx) { sumResult(ctx, false); }
void avgFinal(sqlite3_context* ctx) { sumResult(ctx, true); }

// ---------------------------------------------------------------------------------------
// Sequences
// ---------------------------------------------------------------------------------------

struct SequenceSession {
    // Last NEXTVAL of each sequence name on this connection, keyed by the exact name text.
    std::map<std::string, std::int64_t> current;  // CURRVAL of this connection
};

// Creates the ora_sequence table on first use. The upsert starts an unknown name at 1 and
// otherwise adds its increment, and RETURNING gives the new value. The remaining steps run the
// statement to completion before it is finalized. The value is then stored as this connection's
// CURRVAL.
void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* session = static_cast<SequenceSession*>(sqlite3_user_data(ctx));
    const std::string name(textOf(argv[0]));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    char* msg = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS ora_sequence(name TEXT PRIMARY KEY, value INTEGER NOT NULL, "
                     "increment INTEGER NOT NULL DEFAULT 1)",
                     nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string m = std::string("ORA-02289: sequence ") + name + ": " + (msg ? msg : "");
        sqlite3_free(msg);
        return error(ctx, m);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO ora_sequence(name, value, increment) VALUES (?1, 1, 1) "
                           "ON CONFLICT(name) DO UPDATE SET value = value + increment RETURNING value",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string m = std::string("ORA-02289: sequence ") + name + ": " + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return error(ctx, m);
    }
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        const std::string m = std::string("ORA-02289: sequence ") + name + ": " + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return error(ctx, m);
    }
    const std::int64_t value = sqlite3_column_int64(stmt, 0);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    session->current[name] = value;
    sqlite3_result_int64(ctx, value);
}

// Knows only values that NEXTVAL produced on this same connection. Before the first NEXTVAL the
// result is ORA-08002.
void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* session = static_cast<SequenceSession*>(sqlite3_user_data(ctx));
    const std::string name(textOf(argv[0]));
    const auto it = session->current.find(name);
    if (it == session->current.end())
        return error(ctx, "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session");
    sqlite3_result_int64(ctx, it->second);
}

// Two 64-bit random draws give 32 upper-case hex digits. Each thread has its own generator.
void fnSysGuid(sqlite3_context* ctx, int, sqlite3_value**) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llX%016llX", static_cast<unsigned long long>(rng()),
                  static_cast<unsigned long long>(rng()));
    sqlite3_result_text(ctx, buf, 32, SQLITE_TRANSIENT);
}

// The parameter is compared in upper case. Known parameters get fixed answers, and any other gives
// NULL.
void fnUserenv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string p = upper(textOf(argv[0]));
    if (p == "LANGUAGE") return resultText(ctx, "SIMPLIFIED CHINESE_CHINA.ZHS16GBK");
    if (p == "LANG") return resultText(ctx, "ZHS");
    if (p == "TERMINAL") return resultText(ctx, "zorvik");
    sqlite3_result_null(ctx);
}

// One scalar registration. deterministic adds SQLITE_DETERMINISTIC and SQLITE_INNOCUOUS.
struct ScalarDef {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

// One row per name and argument count; -1 means any number of arguments. The functions that read
// the clock, the random generator or the session environment are marked as not deterministic.
constexpr ScalarDef kScalars[] = {
    {"ora_to_char", 1, fnToChar, true},          {"ora_to_char", 2, fnToChar, true},
    {"ora_to_date", 1, fnToDate, false},         {"ora_to_date", 2, fnToDate, false},
    {"ora_to_number", 1, fnToNumber, true},      {"ora_to_number", 2, fnToNumber, true},
    {"ora_substr", 2, fnSubstr, true},           {"ora_substr", 3, fnSubstr, true},
    {"ora_instr", 2, fnInstr, true},             {"ora_instr", 3, fnInstr, true},
    {"ora_instr", 4, fnInstr, true},             {"ora_length", 1, fnLength, true},
    {"ora_lengthb", 1, fnLengthB, true},         {"ora_lpad", 2, fnLpad, true},
    {"ora_lpad", 3, fnLpad, true},               {"ora_rpad", 2, fnRpad, true},
    {"ora_rpad", 3, fnRpad, true},               {"ora_ltrim", 1, fnLtrim, true},
    {"ora_ltrim", 2, fnLtrim, true},             {"ora_rtrim", 1, fnRtrim, true},
    {"ora_rtrim", 2, fnRtrim, true},             {"ora_trim", 3, fnTrim, true},
    {"ora_replace", 2, fnReplace, true},         {"ora_replace", 3, fnReplace, true},
    {"ora_translate", 3, fnTranslate, true},     {"ora_concat", -1, fnConcat, true},
    {"ora_upper", 1, fnUpper, true},             {"ora_lower", 1, fnLower, true},
    {"ora_initcap", 1, fnInitcap, true},         {"ora_chr", 1, fnChr, true},
    {"ora_ascii", 1, fnAscii, true},             {"ora_add", 2, fnAdd, true},
    {"ora_sub", 2, fnSub, true},                 {"ora_mul", 2, fnMul, true},
    {"ora_div", 2, fnDiv, true},                 {"ora_neg", 1, fnNeg, true},
    {"ora_round", 1, fnRound, true},             {"ora_round", 2, fnRound, true},
    {"ora_trunc", 1, fnTrunc, true},             {"ora_trunc", 2, fnTrunc, true},
    {"ora_mod", 2, fnMod, true},                 {"ora_ceil", 1, fnCeil, true},
    {"ora_floor", 1, fnFloor, true},             {"ora_abs", 1, fnAbs, true},
    {"ora_sign", 1, fnSign, true},               {"ora_power", 2, fnPower, true},
    {"ora_sqrt", 1, fnSqrt, true},               {"ora_exp", 1, fnExp, true},
    {"ora_ln", 1, fnLn, true},                   {"ora_log", 2, fnLog, true},
    {"ora_sysdate", 0, fnSysdate, false},        {"ora_add_months", 2, fnAddMonths, true},
    {"ora_last_day", 1, fnLastDay, true},        {"ora_months_between", 2, fnMonthsBetween, true},
    {"ora_next_day", 2, fnNextDay, true},        {"ora_extract", 2, fnExtract, true},
    {"ora_sys_guid", 0, fnSysGuid, false},       {"ora_userenv", 1, fnUserenv, false},
};

}  // namespace

// Every name used by the translated statements is registered on db: the scalars, ORA_SUM and
// ORA_AVG as window functions with the inverse step, the two sequence functions and the ora_gbk
// collation.
void registerFunctions(sqlite3* db) {
    for (const ScalarDef& d : kScalars) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
        sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr);
    }
    // sumFinal serves as both xValue and xFinal, so a window can read the current sum without
    // ending the aggregate.
    sqlite3_create_window_function(db, "ora_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   sumStepFn, sumFinal, sumFinal, sumInverseFn, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   sumStepFn, avgFinal, avgFinal, sumInverseFn, nullptr);
    // One session per connection, so CURRVAL never crosses connections.
    auto* session = new SequenceSession;
    auto destroy = [](void* p) { delete static_cast<SequenceSession*>(p); };
    // Both functions share the session; the second registration owns it.
    sqlite3_create_function_v2(db, "ora_currval", 1, SQLITE_UTF8, session, fnCurrval, nullptr, nullptr, nullptr);
    // Only this registration carries the destructor, so SQLite frees the shared session once, when
    // the function is replaced or the connection closes.
    sqlite3_create_function_v2(db, "ora_nextval", 1, SQLITE_UTF8, session, fnNextval, nullptr, nullptr, destroy);
    sqlite3_create_collation_v2(db, "ora_gbk", SQLITE_UTF8, nullptr, gbkCollation, nullptr);
}

}  // namespace dialect::detail
