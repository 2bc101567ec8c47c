/*
 * Turns Oracle SQL text into a flat list of tokens that always ends with an End token. tokenize
 * makes one pass over the source with an index; after skipping whitespace it tries comments,
 * q-quoted literals, ordinary and N'' literals, quoted identifiers, numbers, identifiers and
 * operators in that order, and the first match wins. Token text is a view into the source, so the
 * source must outlive the token vector. Each lexical error stops the scan, returns false and sets
 * an ORA- message with the position from describePosition. The quoting and ASCII case helpers sit
 * alongside for the code that reads and writes SQL.
 */
#include "lexer.h"

namespace dialect::detail {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Every byte from 0x80 up counts as a letter, so a UTF-8 character in an unquoted name stays
// inside one Ident token instead of being rejected as an invalid character.
bool isIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
// '$' and '#' may appear inside a name but never start one, so "#x" is an invalid character while
// "x#1" is one identifier.
bool isIdentPart(unsigned char c) { return isIdentStart(c) || isDigit(c) || c == '$' || c == '#'; }

// Gives the closing character of a q-quote: the four bracket pairs close with their mate, and any
// other delimiter closes itself, so q'!a!' ends at "!'".
char closingDelimiter(char open) {
    switch (open) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return open;
    }
}

}  // namespace

// Each quote character inside the text is written twice, so "it's" with quote '\'' becomes
// 'it''s'.
void appendQuoted(std::string& out, std::string_view text, char quote) {
    out.push_back(quote);
    for (char c : text) {
        if (c == quote) out.push_back(quote);
        out.push_back(c);
    }
    out.push_back(quote);
}

std::string quoted(std::string_view text, char quote) {
    std::string r;
    // The two extra bytes cover the surrounding quotes; any doubled quote makes the string grow
    // past the reserve.
    r.reserve(text.size() + 2);
    appendQuoted(r, text, quote);
    return r;
}

// Only a to z change, so UTF-8 bytes and other characters are copied unchanged.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Folds only ASCII letters on both sides, so non-ASCII bytes must match exactly; strings of
// different byte length are never equal.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool Token::isWord(std::string_view upperWord) const {
    return kind == Tok::Ident && equalsIgnoreCase(text, upperWord);
}

std::string describePosition(std::string_view source, std::size_t pos) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < pos && i < source.size(); ++i) {
        const auto c = static_cast<unsigned char>(source[i]);
        if (c == '\n') {
            ++line;
            col = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool tokenize(std::string_view src, std::vector<Token>& out, std::string& error) {
    out.clear();
    // A rough guess of one token per three bytes plus the End token, which avoids most regrowth;
    // the vector still grows if the guess is low.
    out.reserve(src.size() / 3 + 4);
    const std::size_t n = src.size();
    std::size_t i = 0;
    // Returns false so that each error site can end tokenize with one "return fail(...)".
    auto fail = [&](std::size_t at, std::string_view message) {
        error = std::string(message) + " at " + describePosition(src, at);
        return false;
    };
    while (true) {
        while (i < n && isSpace(static_cast<unsigned char>(src[i]))) ++i;
        if (i >= n) break;
        const std::size_t start = i;
        const auto c = static_cast<unsigned char>(src[i]);
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(src[i + 1]) : 0;

        // The newline itself is left for the whitespace skip; a comment running to the end of
        // input simply ends the loop.
        if (c == '-' && next == '-') {  // line comment
            while (i < n && src[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {  // block comment (optimizer hints included)
            const std::size_t close = src.find("*/", i + 2);
            if (close == std::string_view::npos) return fail(start, "ORA-01742: comment not terminated properly");
            i = close + 2;
            continue;
        }

        Token t;
        t.pos = start;

        // q'[...]' and nq'[...]' alternative quoting
        std::size_t qAt = std::string_view::npos;
        if ((c == 'q' || c == 'Q') && next == '\'') qAt = i;
        else if ((c == 'n' || c == 'N') && (next == 'q' || next == 'Q') && i + 2 < n && src[i + 2] == '\'') qAt = i + 1;
        if (qAt != std::string_view::npos) {
            const std::size_t delimAt = qAt + 2;
            // Oracle does not allow whitespace as a q-quote delimiter, and a q' at the very end of
            // input has no delimiter at all.
            if (delimAt >= n || isSpace(static_cast<unsigned char>(src[delimAt])))
                return fail(start, "ORA-01756: quoted string not properly terminated");
            const char close = closingDelimiter(src[delimAt]);
            std::size_t j = delimAt + 1;
            while (j + 1 < n && !(src[j] == close && src[j + 1] == '\'')) ++j;
            if (j + 1 >= n) return fail(start, "ORA-01756: quoted string not properly terminated");
            t.kind = Tok::String;
            t.value.assign(src.substr(delimAt + 1, j - delimAt - 1));
            i = j + 2;
            t.text = src.substr(start, i - start);
            out.push_back(std::move(t));
            continue;
        }

        // N'...' national literal is an ordinary literal here
        if ((c == 'n' || c == 'N') && next == '\'') ++i;

        if (src[i] == '\'') {
            std::size_t j = i + 1;
            std::string value;
            bool closed = false;
            while (j < n) {
                if (src[j] == '\'') {
                    if (j + 1 < n && src[j + 1] == '\'') {
                        value.push_back('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                // A NUL byte inside a literal is rejected rather than copied into the value.
                if (src[j] == '\0') return fail(j, "ORA-00911: invalid character");
                value.push_back(src[j++]);
            }
            if (!closed) return fail(start, "ORA-01756: quoted string not properly terminated");
            t.kind = Tok::String;
            t.value = std::move(value);
            i = j;
            t.text = src.substr(start, i - start);
            out.push_back(std::move(t));
            continue;
        }

        if (c == '"') {
            std::size_t j = i + 1;
            std::string value;
            bool closed = false;
            while (j < n) {
                if (src[j] == '"') {
                    if (j + 1 < n && src[j + 1] == '"') {  // tolerated: "" inside a name
                        value.push_back('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                // A quoted identifier may not span lines, and a NUL byte ends it too; both leave
                // it unclosed and give ORA-01740.
                if (src[j] == '\0' || src[j] == '\n') break;
                value.push_back(src[j++]);
            }
            if (!closed) return fail(start, "ORA-01740: missing double quote in identifier");
            if (value.empty()) return fail(start, "ORA-01741: illegal zero-length identifier");
            t.kind = Tok::QIdent;
            t.value = std::move(value);
            i = j;
            t.text = src.substr(start, i - start);
            out.push_back(std::move(t));
            continue;
        }

        // True when the previous token is a name ending exactly where this one starts, as in
        // "t.5": the '.' is then the qualifier dot, not the start of the number .5.
        const bool afterQualifier =
            !out.empty() && (out.back().kind == Tok::Ident || out.back().kind == Tok::QIdent) &&
            out.back().pos + out.back().text.size() == start;
        if (isDigit(c) || (c == '.' && isDigit(next) && !afterQualifier)) {
            std::size_t j = i;
            while (j < n && isDigit(static_cast<unsigned char>(src[j]))) ++j;
            // A dot followed by another dot is not taken as a decimal point, so "1..2" gives the
            // number 1 and leaves the dots as operators.
            if (j < n && src[j] == '.' && !(j + 1 < n && src[j + 1] == '.')) {
                ++j;
                while (j < n && isDigit(static_cast<unsigned char>(src[j]))) ++j;
            }
            if (j < n && (src[j] == 'e' || src[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (src[k] == '+' || src[k] == '-')) ++k;
                // The exponent is taken only when digits follow, so in "1e" or "1e+" the number
                // stays "1" and the rest is read as later tokens.
                if (k < n && isDigit(static_cast<unsigned char>(src[k]))) {
                    while (k < n && isDigit(static_cast<unsigned char>(src[k]))) ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = src.substr(start, j - start);
            i = j;
            out.push_back(std::move(t));
            continue;
        }

        if (isIdentStart(c)) {
            std::size_t j = i + 1;
            while (j < n && isIdentPart(static_cast<unsigned char>(src[j]))) ++j;
            t.kind = Tok::Ident;
            t.text = src.substr(start, j - start);
            i = j;
            out.push_back(std::move(t));
            continue;
        }

        // operators
        static constexpr std::string_view twoChar[] = {"||", "<>", "!=", "^=", "<=", ">=", ":=", "=>"};
        std::size_t len = 0;
        // Two-character operators are tried first, so "<=" is never split into "<" and "=".
        for (std::string_view op : twoChar)
            if (src.substr(i, 2) == op) len = 2;
        if (len == 0) {
            switch (c) {
            case '(': case ')': case ',': case '.': case ';': case '+': case '-': case '*':
            case '/': case '=': case '<': case '>':
                len = 1;
                break;
            case ':':
                // A lone ':' (":=" was matched above) can only start a bind variable, which this
                // lexer refuses.
                return fail(start, "ORA-01008: not all variables bound (bind variables are not supported)");
            case '@':
                return fail(start, "ORA-02019: database links are not supported");
            default:
                return fail(start, "ORA-00911: invalid character");
            }
        }
        t.kind = Tok::Op;
        t.text = src.substr(i, len);
        i += len;
        out.push_back(std::move(t));
    }
    Token end;
    end.kind = Tok::End;
    // The End token sits at the source length, so a parse error at the end reports the position
    // just after the last character.
    end.pos = n;
    out.push_back(std::move(end));
    return true;
}

}  // namespace dialect::detail
