// Writes SQLite text from the Oracle syntax tree, rewriting what SQLite does differently:
// ROWNUM limits, (+) outer joins, DUAL, '' as NULL, || and arithmetic with Oracle's NULL,
// date and number rules, the Oracle functions, column labels and Oracle's NULL ordering.
#include "ast.h"
#include "functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace dialect::detail {

namespace {

// Largest SQLite text of one statement.
constexpr std::size_t kMaxText = std::size_t{32} << 20;

// Precedence levels used to decide on parentheses.
constexpr int kOr = 1, kAnd = 2, kNot = 3, kCompare = 4, kPrimary = 10;

// True for the six comparison operators the parser stores as op text; precedence, rownumLimit and
// binaryBody use it to treat them alike.
bool isCompareOp(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// Returns how tightly e binds, and expr() adds parentheses when this is below the minimum its
// caller asks for. For example, in (a OR b) AND c the AND prints each side with a minimum of kAnd
// = 2, and the OR child has 1, so it is written as (a OR b).
int precedence(const Expr* e) {
    switch (e->k) {
    case Expr::K::Binary:
        if (e->op == "OR") return kOr;
        if (e->op == "AND") return kAnd;
        if (isCompareOp(e->op)) return kCompare;
        return kPrimary;  // arithmetic and || are printed as function calls
    case Expr::K::Not: return kNot;
    case Expr::K::Like:
    case Expr::K::Between:
    case Expr::K::In:
    case Expr::K::IsNull:
    case Expr::K::Quantified: return kCompare;
    default: return kPrimary;
    }
}

// Visits e and its sub-expressions without entering subqueries.
void walk(Expr* e, const std::function<void(Expr*)>& f) {
    // Visits in pre-order: f sees e before its operands, list items, PARTITION BY items and
    // analytic ORDER BY items. A null child ends that branch, and e->sub is never followed.
    if (!e) return;
    f(e);
    walk(e->a, f);
    walk(e->b, f);
    walk(e->c, f);
    for (Expr* x : e->list) walk(x, f);
    for (Expr* x : e->partition) walk(x, f);
    for (const OrderItem& o : e->overOrder) walk(o.e, f);
}

// Walking does not stop at the first match, so pred runs on every node of e; the result only says
// whether any node matched.
bool contains(Expr* e, const std::function<bool(const Expr*)>& pred) {
    bool found = false;
    walk(e, [&](Expr* x) {
        if (pred(x)) found = true;
    });
    return found;
}

bool isRownum(const Expr* e) { return e->k == Expr::K::Rownum; }

bool isOuterColumn(const Expr* e) { return e->k == Expr::K::Column && e->outer; }

// Compares case-insensitively against a fixed list. It is used both to find aggregates in a select
// list and to decide whether DISTINCT is allowed inside a call.
bool isAggregateName(const std::string& n) {
    static constexpr std::string_view names[] = {"COUNT",  "SUM",      "AVG",        "MIN",       "MAX",
                                                  "STDDEV", "VARIANCE", "WM_CONCAT",  "LISTAGG",   "MEDIAN"};
    for (std::string_view a : names)
        if (equalsIgnoreCase(n, a)) return true;
    return false;
}

// Only a plain, unquoted, one-part call without OVER counts, so SUM(x) OVER (...) and "SUM"(x) do
// not make a block aggregate.
bool isAggregateCall(const Expr* e) {
    return e->k == Expr::K::Call && !e->over && e->path.size() == 1 && !e->path[0].quoted &&
           isAggregateName(e->path[0].text);
}

// Flattens nested ANDs into conjuncts in left-to-right order: (a AND b) AND c gives [a, b, c]. An
// OR is kept whole as one conjunct.
void splitAnd(Expr* e, std::vector<Expr*>& out) {
    if (e->k == Expr::K::Binary && e->op == "AND") {
        splitAnd(e->a, out);
        splitAnd(e->b, out);
    } else {
        out.push_back(e);
    }
}

// One row of kFunctions holds the Oracle name, the SQLite function written in its place, and the
// inclusive argument counts that call() accepts. An empty SQLite name means special() builds the
// expression instead.
struct Function {
    std::string_view oracle;
    std::string_view sqlite;
    int minArgs, maxArgs;
};

// Oracle functions and the SQLite functions (built in, or registered by install()) that
// stand for them.
constexpr Function kFunctions[] = {
    {"TO_CHAR", "ora_to_char", 1, 3},          {"TO_DATE", "ora_to_date", 1, 3},
    {"TO_NUMBER", "ora_to_number", 1, 3},      {"SUBSTR", "ora_substr", 2, 3},
    {"SUBSTRB", "ora_substr", 2, 3},           {"INSTR", "ora_instr", 2, 4},
    {"INSTRB", "ora_instr", 2, 4},             {"LENGTH", "ora_length", 1, 1},
    {"LENGTHB", "ora_lengthb", 1, 1},          {"LPAD", "ora_lpad", 2, 3},
    {"RPAD", "ora_rpad", 2, 3},                {"LTRIM", "ora_ltrim", 1, 2},
    {"RTRIM", "ora_rtrim", 1, 2},              {"REPLACE", "ora_replace", 2, 3},
    {"TRANSLATE", "ora_translate", 3, 3},      {"CONCAT", "ora_concat", 2, 2},
    {"ROUND", "ora_round", 1, 2},              {"TRUNC", "ora_trunc", 1, 2},
    {"MOD", "ora_mod", 2, 2},                  {"CEIL", "ora_ceil", 1, 1},
    {"FLOOR", "ora_floor", 1, 1},              {"ABS", "ora_abs", 1, 1},
    {"SIGN", "ora_sign", 1, 1},                {"POWER", "ora_power", 2, 2},
    {"SQRT", "ora_sqrt", 1, 1},                {"EXP", "ora_exp", 1, 1},
    {"LN", "ora_ln", 1, 1},                    {"LOG", "ora_log", 2, 2},
    {"ADD_MONTHS", "ora_add_months", 2, 2},    {"LAST_DAY", "ora_last_day", 1, 1},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2}, {"NEXT_DAY", "ora_next_day", 2, 2},
    {"UPPER", "ora_upper", 1, 1},              {"LOWER", "ora_lower", 1, 1},
    {"INITCAP", "ora_initcap", 1, 1},          {"CHR", "ora_chr", 1, 1},
    {"ASCII", "ora_ascii", 1, 1},              {"NVL", "coalesce", 2, 2},
    {"COALESCE", "coalesce", 2, 100},          {"NULLIF", "nullif", 2, 2},
    {"SUM", "ora_sum", 1, 1},                  {"AVG", "ora_avg", 1, 1},
    {"COUNT", "count", 1, 1},                  {"MAX", "max", 1, 1},
    {"MIN", "min", 1, 1},                      {"ROW_NUMBER", "row_number", 0, 0},
    {"RANK", "rank", 0, 0},                    {"DENSE_RANK", "dense_rank", 0, 0},
    {"NVL2", "", 3, 3},                        {"DECODE", "", 3, 255},
    {"GREATEST", "", 1, 100},                  {"LEAST", "", 1, 100},
    {"SYS_GUID", "ora_sys_guid", 0, 0},        {"USERENV", "ora_userenv", 1, 1},
};

// Linear, case-insensitive search that returns the first entry whose Oracle name matches, or
// nullptr.
const Function* findFunction(std::string_view name) {
    for (const Function& f : kFunctions)
        if (equalsIgnoreCase(name, f.oracle)) return &f;
    return nullptr;
}

// Builds one statement's text in out_ by recursive descent over the tree, and statement() moves
// each finished text into the caller's vector. Checks throw SqlError through fail(), and the text
// being built at that moment is never added to texts.
class Printer {
public:
    // src_ and toks_ are held as a view and a reference, so the source and the token vector must
    // outlive the Printer. longLabels_ may be null.
    Printer(std::string_view src, const std::vector<Token>& toks, const Functions& functions, Target target,
            std::vector<std::string>* longLabels)
        : src_(src), toks_(toks), functions_(functions), pg_(target == Target::Postgres), longLabels_(longLabels) {}

    // Appends zero, one or two texts, in the order they are meant to run. Nothing adds none.
    // CREATE VIEW with OR REPLACE adds two, and so does CREATE SEQUENCE for SQLite.
    void statement(Statement* s, std::size_t sizeHint, std::vector<std::string>& texts) {
        out_.clear();
        // The cap keeps a huge hint from reserving more than the largest text that checkSize lets
        // through.
        out_.reserve(std::min(sizeHint, kMaxText));
        switch (s->k) {
        case Statement::K::Query: query(s->q); break;
        case Statement::K::Insert: insert(s); break;
        case Statement::K::Update: update(s); break;
        case Statement::K::Delete: remove(s); break;
        case Statement::K::Copy: copyTokens(s->tokBegin, s->tokEnd); break;
        case Statement::K::CreateTableAs:
            copyTokens(s->tokBegin, s->tokEnd);
            put(" ");
            query(s->q);
            break;
        case Statement::K::CreateView:
            // SQLite has no CREATE OR REPLACE VIEW, so OR REPLACE becomes a separate DROP VIEW IF
            // EXISTS text built from the tokens tokBegin..nameEnd.
            if (s->orReplace) {
                put("DROP VIEW IF EXISTS ");
                copyTokens(s->tokBegin, s->nameEnd);
                texts.push_back(std::move(out_));
                // A moved-from std::string has an unspecified value, so it is cleared before the
                // CREATE VIEW text is built in it.
                out_.clear();
            }
            put("CREATE VIEW ");
            copyTokens(s->tokBegin, s->tokEnd);
            put(" ");
            query(s->q);
            break;
        case Statement::K::CreateSequence:
            if (pg_) {
                put("CREATE SEQUENCE ");
                pgName(s->sequence);
                put(" START WITH " + std::to_string(s->start) + " INCREMENT BY " + std::to_string(s->increment));
                break;
            }
            // A sequence is a row of ora_sequence; ora_nextval adds the increment to it.
            texts.emplace_back(
                "CREATE TABLE IF NOT EXISTS ora_sequence(name TEXT PRIMARY KEY, value INTEGER NOT NULL, "
                "increment INTEGER NOT NULL DEFAULT 1)");
            put("INSERT INTO ora_sequence(name, value, increment) VALUES (");
            appendQuoted(out_, s->sequence, '\'');
            // The row stores start minus increment so that the first ora_nextval, which adds the
            // increment, returns start. For START WITH 10 INCREMENT BY 5 the row stores 5, and the
            // first NEXTVAL yields 10.
            put(", " + std::to_string(s->start - s->increment) + ", " + std::to_string(s->increment) + ")");
            break;
        case Statement::K::DropSequence:
            if (pg_) {
                put("DROP SEQUENCE ");
                pgName(s->sequence);
                break;
            }
            put("DELETE FROM ora_sequence WHERE name = ");
            appendQuoted(out_, s->sequence, '\'');
            break;
        // Returns before the push at the end, so this statement adds no text.
        case Statement::K::Nothing: return;
        }
        // out_ is left moved-from here; the next statement() call clears it before using it.
        texts.push_back(std::move(out_));
    }

private:
    std::string_view src_;
    const std::vector<Token>& toks_;
    const Functions& functions_;
    const bool pg_;  // PostgreSQL text instead of SQLite's
    // Collects the full text of each label that is too long for PostgreSQL. The position of a text
    // in this vector is the number in its ora_label_ placeholder.
    std::vector<std::string>* longLabels_;
    // Counts the derived tables named by derivedAlias in this Printer, so each ora_qN name is
    // distinct within the statement.
    int derived_ = 0;
    std::string out_;

    // PostgreSQL keeps the schema's names in lower case; Oracle's quoted names are matched
    // against them as SQLite does, ignoring the case.
    void pgName(std::string_view text) {
        // Only ASCII A-Z are lowered. Other bytes, including multibyte UTF-8, pass through
        // unchanged before the name is double-quoted.
        std::string lower;
        for (char c : text) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        appendQuoted(out_, lower, '"');
    }

    void put(std::string_view s) { out_ += s; }

    // Every refusal carries the position pos, described against src_ by describePosition.
    [[noreturn]] void fail(const std::string& message, std::size_t pos) const {
        throw SqlError{message + " (" + describePosition(src_, pos) + ")"};
    }

    // ---- names ----------------------------------------------------------------------

    static bool plainIdentifier(std::string_view s) {
        // A name stays unquoted only if it is non-empty, does not start with a digit, has only
        // ASCII letters, digits and underscores, and is not a keyword.
        if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
        for (char c : s)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        // sqlite3_keyword_check returns nonzero for an SQLite keyword, so a column named ORDER or
        // GROUP gets quoted. SQLite's keyword list is used for PostgreSQL output too.
        return sqlite3_keyword_check(s.data(), static_cast<int>(s.size())) == 0;
    }

    // Plain unquoted names keep their spelling. Quoted or unusual names become `Name` for SQLite,
    // and a lower-cased "name" for PostgreSQL.
    void name(const Name& n) {
        if (!n.quoted && plainIdentifier(n.text)) put(n.text);
        else if (pg_) pgName(n.text);
        else appendQuoted(out_, n.text, '`');
    }

    void label(const std::string& text) {
        checkSize();
        // PostgreSQL tells "NAME" from name: an upper-case label is written in lower case, so
        // that the query around it (and ORDER BY) finds it by its unquoted name; the server
        // reports it in upper case again.
        constexpr std::size_t kPgNameBytes = 63;
        // PostgreSQL cuts identifiers at 63 bytes, so a longer label becomes a short placeholder
        // instead. With an empty vector, a 70-byte label is written as "ora_label_0" and its text
        // is stored at index 0. Without a vector, the label falls through to the quoting below.
        if (pg_ && text.size() > kPgNameBytes && longLabels_) {
            put("\"ora_label_" + std::to_string(longLabels_->size()) + "\"");
            longLabels_->push_back(text);
            return;
        }
        // A label with no lower-case ASCII letter, such as SUM(X), is written as "sum(x)". A label
        // with any lower-case letter keeps its spelling inside quotes.
        if (pg_ && std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            std::string lower;
            for (char c : text) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            appendQuoted(out_, lower, '"');
            return;
        }
        // On SQLite a label is always quoted exactly as Oracle would name the column.
        appendQuoted(out_, text, '"');
    }

    // Some rewrites repeat a part of the statement (DECODE writes its first argument once per
    // search value, a label repeats its item's text), so the SQLite text could grow far beyond
    // the Oracle text; it is refused past kMaxText, checked often enough to overshoot by at
    // most one piece of the source.
    void checkSize() const {
        // Runs before every expression and every label, so the text exceeds kMaxText only by what
        // was appended since the last check.
        if (out_.size() > kMaxText)
            throw SqlError{"ORA-01795: maximum size of a translated statement is " + std::to_string(kMaxText >> 20) +
                           " MB of SQLite text (DECODE repeats its first argument for every search value)"};
    }

    void stringLiteral(std::string_view v) { appendQuoted(out_, v, '\''); }

    // Tokens as SQLite text (table and index definitions, names of views): SYSDATE as local
    // time, '' as NULL, "Name" as `Name`.
    void copyTokens(std::size_t from, std::size_t to) {
        // Blanks are placed only between tokens written by this call. The first token gets none,
        // even when out_ already holds text, because callers add their own space.
        const std::size_t start = out_.size();
        for (std::size_t k = from; k < to; ++k) {
            const Token& t = toks_[k];
            // No blank goes before . , or ), and none after . or (. So the tokens t ( a , b ) come
            // out as t (a, b), and s . t comes out as s.t.
            const bool glue = t.isOp(".") || t.isOp(",") || t.isOp(")") ||
                              (k > from && (toks_[k - 1].isOp(".") || toks_[k - 1].isOp("(")));
            if (out_.size() > start && !glue) out_.push_back(' ');
            // SYSDATE in copied DDL, for example a DEFAULT, becomes an expression evaluated in
            // local time. The parentheses keep it a single term wherever it lands.
            if (t.kind == Tok::Ident && (t.isWord("SYSDATE") || t.isWord("SYSTIMESTAMP"))) {
                put(pg_ ? "ora_sysdate()" : "(datetime('now','localtime'))");
            } else if (t.kind == Tok::String) {
                // As in expressions, Oracle's empty string literal is written as NULL.
                if (t.value.empty()) put("NULL");
                else stringLiteral(t.value);
            } else if (t.kind == Tok::QIdent) {
                if (pg_) pgName(t.value);
                else appendQuoted(out_, t.value, '`');
            } else {
                put(t.text);
            }
        }
    }

    // SQLite compares names ignoring case, quoted or not.
    static bool sameName(const Name& a, const Name& b) { return equalsIgnoreCase(a.text, b.text); }

    // Only the last name part is compared, so an owner-qualified DUAL is matched too.
    static bool isDual(const TableRef* t) {
        return t->k == TableRef::K::Table && equalsIgnoreCase(t->name.back().text, "DUAL");
    }

    // The name a FROM item is known by in the rest of the query.
    static const Name* exposedName(const TableRef* t) {
        // An alias hides the table name. A table without an alias is known by the last part of its
        // name. A subquery or join without an alias yields nullptr.
        if (t->hasAlias) return &t->alias;
        if (t->k == TableRef::K::Table) return &t->name.back();
        return nullptr;
    }

    // Oracle's label of a select item: the alias, the column name, or the expression text
    // upper-cased without blanks.
    std::string itemLabel(const SelectItem& it) const {
        // Unquoted names are upper-cased as Oracle stores them, and quoted names keep their case.
        if (it.hasAlias) return it.alias.quoted ? it.alias.text : upper(it.alias.text);
        const Expr* e = it.e;
        if (e->k == Expr::K::Column) {
            const Name& n = e->path.back();
            return n.quoted ? n.text : upper(n.text);
        }
        // For NEXTVAL and CURRVAL items, the label is the expression's text field as the parser
        // stored it.
        if (e->k == Expr::K::Sequence) return e->text;
        std::string s;
        // Any other expression is labelled with its source tokens joined without blanks,
        // upper-cased except quoted identifiers. So count(*) gives COUNT(*) and a + b gives A+B.
        // The bound on toks_.size() keeps the loop inside the token vector.
        for (std::size_t k = it.tokBegin; k < it.tokEnd && k < toks_.size(); ++k) {
            const Token& t = toks_[k];
            if (t.kind == Tok::QIdent) s += t.text;
            else s += upper(t.text);
        }
        return s;
    }

    // ---- statements -----------------------------------------------------------------

    void tableName(const std::vector<Name>& path) { name(path.back()); }  // owner prefixes dropped

    // The table's owner prefix is dropped and the column list is optional. Either a query or the
    // VALUES rows follow.
    void insert(Statement* s) {
        put("INSERT INTO ");
        tableName(s->table);
        if (!s->columns.empty()) {
            put(" (");
            for (std::size_t i = 0; i < s->columns.size(); ++i) {
                if (i) put(", ");
                name(s->columns[i]);
            }
            put(")");
        }
        // INSERT ... SELECT goes through query(), so ROWNUM limits and (+) joins are rewritten as
        // in a top-level query.
        if (s->q) {
            put(" ");
            query(s->q);
            return;
        }
        put(" VALUES ");
        for (std::size_t r = 0; r < s->rows.size(); ++r) {
            if (r) put(", ");
            put("(");
            for (std::size_t i = 0; i < s->rows[r].size(); ++i) {
                if (i) put(", ");
                checkPlain(s->rows[r][i], "VALUES");
                expr(s->rows[r][i], 0);
            }
            put(")");
        }
    }

    // WHERE of UPDATE and DELETE: ROWNUM limits become LIMIT (SQLite built with
    // SQLITE_ENABLE_UPDATE_DELETE_LIMIT), outer joins are refused.
    void dmlWhere(Statement* s) {
        // rownumLimit runs first and removes the ROWNUM conditions it turns into a limit, and only
        // the rest is checked and printed. For example, DELETE FROM t WHERE x = 1 AND rownum <= 10
        // becomes DELETE FROM t WHERE x = 1 LIMIT 10.
        if (!s->where) return;
        std::vector<Expr*> conj;
        splitAnd(s->where, conj);
        const std::optional<std::int64_t> limit = rownumLimit(conj);
        for (Expr* c : conj) {
            // Any ROWNUM still present is in a form rownumLimit could not take, such as inside an
            // OR, so it is refused.
            if (contains(c, isOuterColumn)) fail("ORA-01719: outer join operator (+) not allowed here", c->pos);
            if (contains(c, isRownum)) fail("ORA-00933: unsupported use of ROWNUM", c->pos);
        }
        // When every conjunct was a ROWNUM limit, no WHERE is written at all.
        if (!conj.empty()) {
            put(" WHERE ");
            conjunction(conj);
        }
        if (limit) put(" LIMIT " + std::to_string(*limit));
    }

    void targetTable(Statement* s) {
        tableName(s->table);
        if (s->hasAlias) {
            put(" AS ");
            name(s->alias);
        }
    }

    void update(Statement* s) {
        put("UPDATE ");
        targetTable(s);
        put(" SET ");
        for (std::size_t i = 0; i < s->sets.size(); ++i) {
            const SetClause& set = s->sets[i];
            if (i) put(", ");
            // A tuple target keeps its column list in parentheses, as in (a, b) = (...). The right
            // side is printed as one expression.
            if (set.tuple) {
                put("(");
                for (std::size_t c = 0; c < set.cols.size(); ++c) {
                    if (c) put(", ");
                    name(set.cols[c]);
                }
                put(") = ");
            } else {
                name(set.cols[0]);
                put(" = ");
            }
            checkPlain(set.value, "SET");
            expr(set.value, 0);
        }
        dmlWhere(s);
    }

    void remove(Statement* s) {
        put("DELETE FROM ");
        targetTable(s);
        dmlWhere(s);
    }

    // Refuses (+) and ROWNUM where Oracle does not allow them or the dialect cannot follow.
    void checkPlain(Expr* e, const char* where) {
        // A null expression, such as an absent clause, passes. Otherwise the first (+) column
        // found outside subqueries stops the statement, with where named in the message.
        if (!e) return;
        walk(e, [&](Expr* x) {
            if (x->k == Expr::K::Column && x->outer)
                fail(std::string("ORA-30563: outer join operator (+) is not allowed in ") + where, x->pos);
        });
    }

    // The first ROWNUM found in e outside subqueries stops the statement, with where named in the
    // message. GROUP BY, HAVING and ON clauses are checked this way.
    void checkNoRownum(Expr* e, const char* where) {
        walk(e, [&](Expr* x) {
            if (x->k == Expr::K::Rownum) fail(std::string("ORA-00976: ROWNUM is not supported in ") + where, x->pos);
        });
    }

    // ---- queries --------------------------------------------------------------------

    void query(Query* q) {
        // Each CTE prints its name, its optional column list and its query, recursively, so ROWNUM
        // and (+) are rewritten inside it as in the main query.
        if (!q->with.empty()) {
            put("WITH ");
            for (std::size_t i = 0; i < q->with.size(); ++i) {
                const Cte& c = q->with[i];
                if (i) put(", ");
                name(c.name);
                if (!c.cols.empty()) {
                    put("(");
                    for (std::size_t k = 0; k < c.cols.size(); ++k) {
                        if (k) put(", ");
                        name(c.cols[k]);
                    }
                    put(")");
                }
                put(" AS (");
                query(c.q);
                put(")");
            }
            put(" ");
        }
        // setExpr runs block(), which stores the block's ROWNUM limit in block->limit, so it must
        // come before that limit is read below.
        setExpr(q->body);
        if (!q->orderBy.empty()) {
            put(" ORDER BY ");
            orderItems(q->orderBy, "ORDER BY");
        }
        // Only a lone block can carry a limit to this point. For a compound the top node has no
        // block, and setTerm has already printed each member's limit.
        const std::optional<std::int64_t> limit = q->body->block ? q->body->block->limit : std::nullopt;
        // FETCH FIRST/OFFSET and ROWNUM would each need the single LIMIT clause, so a block using
        // both is refused.
        if (q->fetchFirst || q->offset) {
            if (limit) fail("ORA-00933: ROWNUM and FETCH FIRST cannot be combined", q->body->block->pos);
            put(" LIMIT ");
            // SQLite reads a negative LIMIT as no limit. max(0, n) makes FETCH FIRST -3 ROWS
            // return no rows instead of all rows.
            if (q->fetchFirst) {
                put("max(0, ");
                expr(q->fetchFirst, 0);
                put(")");
            } else {
                // SQLite needs a LIMIT before OFFSET, and -1 there means no upper bound.
                put("-1");
            }
            if (q->offset) {
                put(" OFFSET ");
                expr(q->offset, 0);
            }
        } else if (limit) {
            put(" LIMIT " + std::to_string(*limit));
        }
    }

    void orderItems(const std::vector<OrderItem>& items, const char* where) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const OrderItem& o = items[i];
            if (i) put(", ");
            checkPlain(o.e, where);
            // kCompare + 1 puts parentheses around a comparison or other predicate used as a sort
            // key.
            expr(o.e, kCompare + 1);
            // Oracle sorts text by the code of the database character set (GBK) and puts
            // NULLs after everything else unless told otherwise.
            if (!pg_) put(" COLLATE ora_gbk");
            if (o.desc) put(" DESC");
            // nulls 1 is an explicit NULLS FIRST and 0 means no choice was given. The default is
            // written out as Oracle's: NULLS LAST ascending and NULLS FIRST descending. Any other
            // value gives NULLS LAST.
            put(o.nulls == 1 || (o.nulls == 0 && o.desc) ? " NULLS FIRST" : " NULLS LAST");
        }
    }

    // A compound member: a block, or a query in parentheses.
    void setTerm(SetExpr* s, bool compound) {
        // compound is true for every member of a set-operator chain and false for a lone block.
        if (s->block) {
            const std::size_t start = out_.size();
            block(s->block);
            // Inserting at start wraps the member text just written, so the compound term becomes
            // SELECT * FROM (member LIMIT n).
            if (compound && s->block->limit) {  // a compound member cannot carry LIMIT itself
                out_.insert(start, "SELECT * FROM (");
                put(" LIMIT " + std::to_string(*s->block->limit) + ")");
                derivedAlias();
                // Resetting marks the member's limit as already printed.
                s->block->limit.reset();
            }
            return;
        }
        put("SELECT * FROM (");
        query(s->paren);
        put(")");
        derivedAlias();
    }

    // PostgreSQL (before 16) wants a name for every subquery in FROM.
    void derivedAlias() {
        // Names are ora_q1, ora_q2, and so on, in printing order; SQLite output gets no name here.
        if (pg_) put(" AS ora_q" + std::to_string(++derived_));
    }

    // The parser builds a compound as a chain leaning left, (((a op b) op c) op d), whose
    // right operands are members; it is printed in a loop, whatever its length.
    void setExpr(SetExpr* s) {
        std::vector<SetExpr*> chain;  // the operator nodes, last one first
        SetExpr* first = s;
        // A node with neither a block nor a parenthesized query is an operator node, and following
        // left reaches the leftmost member. For a UNION b MINUS c, chain is [MINUS node, UNION
        // node] and first is a.
        while (!first->block && !first->paren) {
            chain.push_back(first);
            first = first->left;
        }
        const bool compound = !chain.empty();
        setTerm(first, compound);
        // Walking the chain backwards prints the operators in source order, giving a UNION b
        // EXCEPT c.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            put(" ");
            // Oracle's MINUS is written as EXCEPT; other operator texts are copied as stored.
            put((*it)->op == "MINUS" ? "EXCEPT" : (*it)->op);
            put(" ");
            setTerm((*it)->right, true);
        }
    }

    // ROWNUM conditions of a WHERE become a LIMIT: rownum < n, rownum <= n, rownum = 1 and
    // the like (also written the other way round). The conditions are removed from conj.
    std::optional<std::int64_t> rownumLimit(std::vector<Expr*>& conj) {
        // Every ROWNUM comparison is removed from conj, even one that limits nothing. The result
        // is the smallest limit found, or nullopt when none restricts the rows.
        std::optional<std::int64_t> limit;
        for (std::size_t i = 0; i < conj.size();) {
            Expr* c = conj[i];
            // Skips conjuncts that are not a comparison with ROWNUM on exactly one side. Those
            // stay in conj, so the caller can refuse any ROWNUM left inside them.
            if (c->k != Expr::K::Binary || !isCompareOp(c->op) || (!isRownum(c->a) && !isRownum(c->b)) ||
                (isRownum(c->a) && isRownum(c->b))) {
                ++i;
                continue;
            }
            // left is true when ROWNUM is the left operand. The other side must be a number
            // literal, or a negated number literal.
            const bool left = isRownum(c->a);
            const Expr* other = left ? c->b : c->a;
            double n = 0;
            // The limit must be known while the text is written, so only literals are accepted;
            // strtod reads the literal's text.
            if (other->k == Expr::K::Number) {
                n = std::strtod(other->text.c_str(), nullptr);
            } else if (other->k == Expr::K::Neg && other->a->k == Expr::K::Number) {
                n = -std::strtod(other->a->text.c_str(), nullptr);
            } else {
                fail("ORA-00933: ROWNUM can only be compared with a number literal", c->pos);
            }
            // With ROWNUM on the right the operator is mirrored, so 5 > rownum is read as rownum <
            // 5. = and <> need no change.
            std::string op = c->op;
            if (!left) {  // n op rownum  ->  rownum op' n
                if (op == "<") op = ">";
                else if (op == ">") op = "<";
                else if (op == "<=") op = ">=";
                else if (op == ">=") op = "<=";
            }
            // ROWNUM numbers the rows that have passed so far (1, 2, 3...), so each comparison
            // keeps a prefix of the rows, and its length is worked out below.
            std::optional<std::int64_t> l;  // nullopt: every row qualifies
            // Truncates toward zero, gives 0 for anything not positive, and caps large values at
            // 9e15 so the conversion to int64 stays in range.
            const auto clampRows = [](double v) -> std::int64_t {
                if (v <= 0) return 0;
                if (v > 9e15) return static_cast<std::int64_t>(9e15);
                return static_cast<std::int64_t>(v);
            };
            // rownum < 5 keeps 4 rows, and rownum < 2.5 keeps ceil(2.5) - 1 = 2. rownum <= 3.7
            // keeps 3. rownum = 1 keeps 1 row, while rownum = 2 keeps none, because row 1 fails
            // and ROWNUM never reaches 2.
            if (op == "<") l = clampRows(std::ceil(n) - 1);
            else if (op == "<=") l = clampRows(std::floor(n));
            else if (op == "=") l = n == 1 ? 1 : 0;
            else if (op == ">") {
                // rownum > 0.5 holds from row 1 on and limits nothing. rownum > 1 fails on row 1,
                // so ROWNUM never reaches 2 and the limit is 0.
                if (n >= 1) l = 0;
            } else if (op == ">=") {
                // rownum >= 1 keeps every row, while rownum >= 2 fails on row 1 and keeps none.
                if (n > 1) l = 0;
            } else if (op == "<>") {
                // rownum <> 3 keeps rows 1 and 2 and then stops, because every later candidate is
                // numbered 3 again. A value below 1, or a non-integer, never matches and limits
                // nothing.
                if (n >= 1 && n == std::floor(n)) l = clampRows(n - 1);
            }
            // The conditions are ANDed, so the smallest limit wins: rownum <= 10 AND rownum < 5
            // gives 4.
            if (l) limit = limit ? std::min(*limit, *l) : *l;
            // i is not advanced after erasing, so the element moved into slot i is examined next.
            conj.erase(conj.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return limit;
    }

    // Result of planFrom, with each vector indexed like b->from except order: whether an item is
    // LEFT JOINed, the conditions of its ON clause, and the printing order of the items.
    struct FromPlan {
        std::vector<std::size_t> order;           // FROM items in output order
        std::vector<std::vector<Expr*>> on;       // ON conditions of the outer-joined items
        std::vector<bool> optional;               // item joined with LEFT JOIN
    };

    // Returns the index of the first FROM item whose exposed name matches qualifier, ignoring
    // case, or -1. An unnamed subquery never matches.
    int findItem(const Block* b, const Name& qualifier) const {
        for (std::size_t i = 0; i < b->from.size(); ++i) {
            const Name* n = exposedName(b->from[i]);
            if (n && sameName(*n, qualifier)) return static_cast<int>(i);
        }
        return -1;
    }

    // Sorts every column under e, without entering subqueries, into (+) columns (marked) and
    // others (plain). badOr is set to the first (+) column found anywhere below an OR.
    static void collectColumns(Expr* e, bool underOr, std::vector<Expr*>& marked, std::vector<Expr*>& plain,
                               Expr*& badOr) {
        if (!e) return;
        if (e->k == Expr::K::Column) {
            if (e->outer) {
                marked.push_back(e);
                if (underOr && !badOr) badOr = e;
            } else {
                plain.push_back(e);
            }
            return;
        }
        // Once an OR has been passed, underOr stays true for the whole subtree, so a.x(+) = 1 OR
        // b.y = 2 sets badOr.
        const bool orHere = underOr || (e->k == Expr::K::Binary && e->op == "OR");
        collectColumns(e->a, orHere, marked, plain, badOr);
        collectColumns(e->b, orHere, marked, plain, badOr);
        collectColumns(e->c, orHere, marked, plain, badOr);
        for (Expr* x : e->list) collectColumns(x, orHere, marked, plain, badOr);
    }

    // Turns Oracle's (+) conditions into LEFT JOINs: each condition with (+) columns of one
    // FROM item becomes part of that item's ON clause; the item is joined after the items
    // its conditions refer to.
    FromPlan planFrom(Block* b, std::vector<Expr*>& conj) {
        // deps[i][j] is true when the ON conditions of item i refer to item j, so j must be
        // printed before i.
        const std::size_t n = b->from.size();
        FromPlan plan;
        plan.on.assign(n, {});
        plan.optional.assign(n, false);
        std::vector<std::vector<bool>> deps(n, std::vector<bool>(n, false));
        std::vector<Expr*> rest;
        bool anyOuter = false;
        for (Expr* c : conj) {
            std::vector<Expr*> marked, plain;
            Expr* badOr = nullptr;
            collectColumns(c, false, marked, plain, badOr);
            // A conjunct without (+) stays in the WHERE clause unchanged.
            if (marked.empty()) {
                rest.push_back(c);
                continue;
            }
            if (badOr) fail("ORA-01719: outer join operator (+) not allowed in operand of OR or IN", badOr->pos);
            int target = -1;
            // Each (+) column must be qualified. Its qualifier (the part just before the column,
            // even in owner.table.col) must name a FROM item that is not an ANSI join. All (+)
            // columns of one conjunct must belong to the same item, which becomes the target.
            for (Expr* m : marked) {
                if (m->path.size() < 2)
                    fail("ORA-00918: a column marked with (+) must be qualified with its table or alias", m->pos);
                const int idx = findItem(b, m->path[m->path.size() - 2]);
                if (idx < 0) fail("ORA-00904: \"" + upper(m->path[m->path.size() - 2].text) + "\": invalid identifier", m->pos);
                if (b->from[static_cast<std::size_t>(idx)]->k == TableRef::K::Join)
                    fail("ORA-25156: old style outer join (+) cannot be used with ANSI joins", m->pos);
                if (target >= 0 && target != idx)
                    fail("ORA-01468: a predicate may reference only one outer-joined table", m->pos);
                target = idx;
            }
            // Unqualified columns, and qualifiers not found in this FROM, add no dependency.
            for (Expr* p : plain) {
                if (p->path.size() < 2) continue;
                const int idx = findItem(b, p->path[p->path.size() - 2]);
                if (idx >= 0 && idx != target) deps[static_cast<std::size_t>(target)][static_cast<std::size_t>(idx)] = true;
            }
            // For WHERE a.id = b.aid(+) the target is b, deps[b][a] is set, and the condition
            // moves to b's ON clause.
            plan.on[static_cast<std::size_t>(target)].push_back(c);
            anyOuter = true;
        }
        // Without any (+) the items keep their source order and conj is left as it was.
        if (!anyOuter) {
            for (std::size_t i = 0; i < n; ++i) plan.order.push_back(i);
            return plan;
        }
        // Only items with ON conditions are examined here.
        for (std::size_t i = 0; i < n; ++i) {
            if (plan.on[i].empty()) continue;
            // For example, b.kind(+) = 'X' alone refers to no other item, so the condition returns
            // to WHERE and b stays an inner item.
            if (std::none_of(deps[i].begin(), deps[i].end(), [](bool d) { return d; })) {
                // (+) only against constants: Oracle filters the table as usual
                rest.insert(rest.end(), plan.on[i].begin(), plan.on[i].end());
                plan.on[i].clear();
            } else {
                // Once an item really becomes a LEFT JOIN, any ANSI join anywhere in the same FROM
                // refuses the statement.
                plan.optional[i] = true;
                for (TableRef* t : b->from)
                    if (t->k == TableRef::K::Join)
                        fail("ORA-25156: old style outer join (+) cannot be used with ANSI joins", t->pos);
            }
        }
        // Non-optional items are printed at once, in source order. An optional item waits in
        // pending until every item it depends on has been printed.
        std::vector<bool> emitted(n, false);
        std::vector<std::size_t> pending;
        auto ready = [&](std::size_t i) {
            for (std::size_t d = 0; d < n; ++d)
                if (deps[i][d] && !emitted[d]) return false;
            return true;
        };
        // Emits a pending item that has become ready, then rescans from the start, because one
        // emission can make an earlier pending item ready. It stops when a full scan emits
        // nothing.
        auto drain = [&] {
            bool changed = true;
            while (changed) {
                changed = false;
                for (std::size_t k = 0; k < pending.size(); ++k) {
                    if (!ready(pending[k])) continue;
                    emitted[pending[k]] = true;
                    plan.order.push_back(pending[k]);
                    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(k));
                    changed = true;
                    break;
                }
            }
        };
        // For FROM a, b, c with b.x(+) = c.x: a is printed, b waits, c is printed, then b follows,
        // giving a, c LEFT JOIN b ON b.x = c.x.
        for (std::size_t i = 0; i < n; ++i) {
            if (plan.optional[i]) {
                pending.push_back(i);
            } else {
                emitted[i] = true;
                plan.order.push_back(i);
            }
            drain();
        }
        // Items still pending depend on each other in a cycle, as in a.x(+) = b.x AND b.y(+) =
        // a.y.
        if (!pending.empty())
            fail("ORA-01416: two tables cannot be outer-joined to each other", b->from[pending[0]]->pos);
        // conj now holds only the WHERE conditions, since the ON conditions live in plan.on.
        conj = std::move(rest);
        return plan;
    }

    // Order matters here. ROWNUM limits leave the WHERE first, then planFrom moves (+) conditions
    // to ON clauses, and only what is left in conj is written as WHERE.
    void block(Block* b) {
        std::vector<Expr*> conj;
        if (b->where) splitAnd(b->where, conj);
        // Keeping the limit in the tree lets query() or setTerm print LIMIT after ORDER BY; the
        // wrap case below prints and clears it itself.
        b->limit = rownumLimit(conj);
        for (Expr* c : conj)
            if (contains(c, isRownum)) fail("ORA-00933: unsupported use of ROWNUM (use rownum < n, rownum <= n or rownum = 1)", c->pos);
        for (Expr* g : b->groupBy) {
            checkNoRownum(g, "GROUP BY");
            checkPlain(g, "GROUP BY");
        }
        if (b->having) {
            checkNoRownum(b->having, "HAVING");
            checkPlain(b->having, "HAVING");
        }
        FromPlan plan = planFrom(b, conj);

        // DISTINCT, GROUP BY, HAVING, or an aggregate call outside subqueries in the select list
        // makes the block aggregate.
        bool aggregate = b->distinct || !b->groupBy.empty() || b->having;
        for (const SelectItem& it : b->items)
            if (it.e && contains(it.e, isAggregateCall)) aggregate = true;
        // ROWNUM counts rows before grouping and DISTINCT: limit the rows of the single FROM
        // item first.
        const bool wrap = b->limit && aggregate;
        // The rewrite below puts only from[0] inside the inner SELECT, so more items or a join are
        // refused.
        if (wrap && (b->from.size() != 1 || b->from[0]->k == TableRef::K::Join))
            fail("ORA-00933: ROWNUM together with grouping is supported on a single table only", b->pos);

        put("SELECT ");
        if (b->distinct) put("DISTINCT ");
        for (std::size_t i = 0; i < b->items.size(); ++i) {
            const SelectItem& it = b->items[i];
            if (i) put(", ");
            // t.* keeps its qualifier, and a star item gets no AS label.
            if (it.star) {
                for (const Name& q : it.starQualifier) {
                    // With two or more qualifier parts the first is an owner and is skipped, so
                    // s.t.* prints as t.*.
                    if (&q == &it.starQualifier.front() && it.starQualifier.size() > 1) continue;  // owner
                    name(q);
                    put(".");
                }
                put("*");
                continue;
            }
            // Each item gets an explicit AS with its Oracle label, so the result columns carry
            // Oracle's names on both targets.
            checkPlain(it.e, "the select list");
            expr(it.e, 0);
            put(" AS ");
            label(itemLabel(it));
        }
        put(" FROM ");
        // For example, SELECT DISTINCT x FROM t WHERE y = 1 AND rownum <= 10 becomes SELECT
        // DISTINCT x AS "X" FROM (SELECT * FROM t WHERE y = 1 LIMIT 10) AS t. The WHERE moves
        // inside so it applies before the limit, as ROWNUM does.
        if (wrap) {
            TableRef* t = b->from[0];
            put("(SELECT * FROM ");
            tableRef(t);
            if (!conj.empty()) {
                put(" WHERE ");
                conjunction(conj);
            }
            put(" LIMIT " + std::to_string(*b->limit) + ") AS ");
            // The outer query still refers to the item by its old name, so the derived table takes
            // that alias or table name. An item with neither is called t.
            const Name* exposed = exposedName(t);
            if (exposed) name(*exposed);
            else put("t");
            // The limit and the WHERE were both used inside, so they are cleared so that neither
            // query() nor the code below prints them again.
            b->limit.reset();
            conj.clear();
        } else {
            // PostgreSQL binds a JOIN tighter than a comma: in "a, b LEFT JOIN c ON c.x = a.x"
            // the ON clause cannot see a. CROSS JOIN keeps SQLite's left-to-right reading.
            const bool anyOptional = std::find(plan.optional.begin(), plan.optional.end(), true) != plan.optional.end();
            // Without any LEFT JOIN, plain commas are kept on both targets.
            const char* inner = pg_ && anyOptional ? " CROSS JOIN " : ", ";
            for (std::size_t k = 0; k < plan.order.size(); ++k) {
                const std::size_t i = plan.order[k];
                // Items come in plan.order, so an outer-joined item always follows the items its
                // ON clause names.
                if (k) put(plan.optional[i] ? " LEFT JOIN " : inner);
                tableRef(b->from[i]);
                if (plan.optional[i]) {
                    put(" ON ");
                    conjunction(plan.on[i]);
                }
            }
        }
        if (!conj.empty()) {
            put(" WHERE ");
            conjunction(conj);
        }
        if (!b->groupBy.empty()) {
            put(" GROUP BY ");
            for (std::size_t i = 0; i < b->groupBy.size(); ++i) {
                if (i) put(", ");
                Expr* g = b->groupBy[i];
                // A constant groups nothing (one group); both stores take a bare number for a
                // column position, and PostgreSQL a bare text too.
                if (g->k == Expr::K::Number || g->k == Expr::K::String) {
                    // For example, GROUP BY 1 becomes GROUP BY CAST(1 AS numeric), grouping all
                    // rows by the constant rather than by the first select column.
                    put("CAST(");
                    expr(g, 0);
                    put(g->k == Expr::K::Number ? " AS numeric)" : " AS text)");
                    continue;
                }
                // kCompare + 1 parenthesizes a comparison used as a grouping key.
                expr(g, kCompare + 1);
            }
        }
        if (b->having) {
            put(" HAVING ");
            expr(b->having, 0);
        }
    }

    // Each conjunct is printed with a minimum of kAnd, so an OR inside one is parenthesized: a AND
    // (b OR c).
    void conjunction(const std::vector<Expr*>& conj) {
        for (std::size_t i = 0; i < conj.size(); ++i) {
            if (i) put(" AND ");
            expr(conj[i], kAnd);
        }
    }

    void tableRef(TableRef* t) {
        switch (t->k) {
        case TableRef::K::Table:
            // DUAL, with or without an owner, becomes a one-row derived table whose column DUMMY
            // holds 'X', so SELECT 1 FROM dual returns one row.
            if (isDual(t)) {
                put("(SELECT 'X' AS DUMMY) AS ");
                if (t->hasAlias) name(t->alias);
                else put("dual");
                return;
            }
            tableName(t->name);
            if (t->hasAlias) {
                put(" AS ");
                name(t->alias);
            }
            return;
        case TableRef::K::Subquery:
            put("(");
            query(t->sub);
            put(")");
            if (t->hasAlias) {
                put(" AS ");
                name(t->alias);
            } else {
                derivedAlias();
            }
            return;
        case TableRef::K::Join:
            tableRef(t->left);
            put(" ");
            put(t->joinType);
            put(" ");
            // A join on the right side is parenthesized to keep the tree's nesting, as in a JOIN
            // (b JOIN c ON ...) ON .... A join on the left prints flat, which reads the same left
            // to right.
            if (t->right->k == TableRef::K::Join) {
                put("(");
                tableRef(t->right);
                put(")");
            } else {
                tableRef(t->right);
            }
            if (t->on) {
                checkPlain(t->on, "an ON clause");
                checkNoRownum(t->on, "an ON clause");
                put(" ON ");
                expr(t->on, 0);
            } else if (!t->usingCols.empty()) {
                put(" USING (");
                for (std::size_t i = 0; i < t->usingCols.size(); ++i) {
                    if (i) put(", ");
                    name(t->usingCols[i]);
                }
                put(")");
            }
            return;
        }
    }

    // ---- expressions ----------------------------------------------------------------

    void args(const std::vector<Expr*>& list, std::size_t from = 0, std::size_t count = SIZE_MAX) {
        // Prints at most count items, starting at index from; the default count sets no bound.
        for (std::size_t i = from; i < list.size() && i - from < count; ++i) {
            if (i > from) put(", ");
            expr(list[i], 0);
        }
    }

    void numberLiteral(const std::string& text) {
        put(text);
        // A literal with a trailing dot, such as 5., is written as 5.0.
        if (!text.empty() && text.back() == '.') put("0");
    }

    // Collects the operands of a chain of || so that it becomes one ora_concat call.
    static void concatOperands(Expr* e, std::vector<Expr*>& out) {
        // a || b || c yields [a, b, c] in source order, however the chain is grouped.
        if (e->k == Expr::K::Binary && e->op == "||") {
            concatOperands(e->a, out);
            concatOperands(e->b, out);
        } else {
            out.push_back(e);
        }
    }

    // Every expression passes through here, so the size check runs once per node.
    void expr(Expr* e, int minPrec) {
        checkSize();
        const bool paren = precedence(e) < minPrec;
        if (paren) put("(");
        exprBody(e);
        if (paren) put(")");
    }

    void exprBody(Expr* e) {
        switch (e->k) {
        case Expr::K::Number: numberLiteral(e->text); return;
        case Expr::K::String:
            if (e->text.empty()) put("NULL");  // Oracle's '' is NULL
            else stringLiteral(e->text);
            return;
        case Expr::K::Null: put("NULL"); return;
        case Expr::K::Column: {
            // owner.table.column drops the owner; table.column and a bare column print all their
            // parts.
            const std::size_t from = e->path.size() == 3 ? 1 : 0;  // owner.table.column
            for (std::size_t i = from; i < e->path.size(); ++i) {
                if (i > from) put(".");
                name(e->path[i]);
            }
            return;
        }
        case Expr::K::Neg:
            // A negated literal stays a literal, such as -5; any other operand goes through
            // ora_neg.
            if (e->a->k == Expr::K::Number) {
                put("-");
                numberLiteral(e->a->text);
            } else {
                put("ora_neg(");
                expr(e->a, 0);
                put(")");
            }
            return;
        case Expr::K::Not:
            put("NOT ");
            expr(e->a, kNot + 1);
            return;
        case Expr::K::Binary: binaryBody(e); return;
        case Expr::K::Like:
            expr(e->a, kCompare + 1);
            put(e->negated ? " NOT LIKE " : " LIKE ");
            expr(e->b, kCompare + 1);
            if (e->c) {
                put(" ESCAPE ");
                expr(e->c, kCompare + 1);
            }
            return;
        case Expr::K::Between:
            expr(e->a, kCompare + 1);
            put(e->negated ? " NOT BETWEEN " : " BETWEEN ");
            expr(e->b, kCompare + 1);
            put(" AND ");
            expr(e->c, kCompare + 1);
            return;
        case Expr::K::In:
            expr(e->a, kCompare + 1);
            put(e->negated ? " NOT IN (" : " IN (");
            if (e->sub) query(e->sub);
            else args(e->list);
            put(")");
            return;
        case Expr::K::Quantified:
            // = ANY and <> ALL are the same as IN and NOT IN, over a list or a subquery. Other
            // quantified comparisons are refused.
            if ((e->text == "ANY" && e->op == "=") || (e->text == "ALL" && e->op == "<>")) {
                expr(e->a, kCompare + 1);
                put(e->op == "=" ? " IN (" : " NOT IN (");
                if (e->sub) query(e->sub);
                else args(e->list);
                put(")");
                return;
            }
            // fail() does not return, so control never falls through into the IsNull case.
            fail("ORA-00933: only = ANY and <> ALL are supported", e->pos);
        case Expr::K::IsNull:
            expr(e->a, kCompare + 1);
            put(e->negated ? " IS NOT NULL" : " IS NULL");
            return;
        case Expr::K::Exists:
            put("EXISTS (");
            query(e->sub);
            put(")");
            return;
        case Expr::K::Call: call(e); return;
        case Expr::K::Case:
            put("CASE");
            if (e->a) {
                put(" ");
                expr(e->a, 0);
            }
            // list holds WHEN/THEN pairs in order. a is the operand of a simple CASE and b is the
            // ELSE; both are optional.
            for (std::size_t i = 0; i + 1 < e->list.size(); i += 2) {
                put(" WHEN ");
                expr(e->list[i], 0);
                put(" THEN ");
                expr(e->list[i + 1], 0);
            }
            if (e->b) {
                put(" ELSE ");
                expr(e->b, 0);
            }
            put(" END");
            return;
        case Expr::K::Subquery:
            put("(");
            query(e->sub);
            put(")");
            return;
        case Expr::K::Tuple:
            put("(");
            args(e->list);
            put(")");
            return;
        // ROWNUM outside a WHERE limit, such as in the select list, numbers the result rows over
        // an empty window.
        case Expr::K::Rownum: put("row_number() OVER ()"); return;
        case Expr::K::Sysdate: put("ora_sysdate()"); return;
        case Expr::K::Sequence: {
            // Any text other than NEXTVAL is treated as CURRVAL.
            put(e->text == "NEXTVAL" ? "ora_nextval(" : "ora_currval(");
            const Name& n = e->path.back();
            // The sequence name is passed as a string, upper-cased unless it was quoted.
            stringLiteral(n.quoted ? n.text : upper(n.text));
            put(")");
            return;
        }
        case Expr::K::Cast: {
            const std::string& type = e->text;
            const char* fn = nullptr;
            // Type names match by prefix (rfind at 0), so VARCHAR2(20) and TIMESTAMP(6) match.
            // Only the value e->a is passed to the conversion function, and unlisted types are
            // refused.
            if (type.rfind("VARCHAR", 0) == 0 || type.rfind("CHAR", 0) == 0 || type.rfind("NVARCHAR", 0) == 0 ||
                type.rfind("NCHAR", 0) == 0 || type == "CLOB")
                fn = "ora_to_char(";
            else if (type == "DATE" || type.rfind("TIMESTAMP", 0) == 0)
                fn = "ora_to_date(";
            else if (type == "NUMBER" || type == "INTEGER" || type == "INT" || type == "DECIMAL" || type == "NUMERIC" ||
                     type == "FLOAT" || type == "SMALLINT" || type == "REAL" || type == "DOUBLE PRECISION" ||
                     type == "BINARY_DOUBLE" || type == "BINARY_FLOAT")
                fn = "ora_to_number(";
            else
                fail("ORA-00902: invalid datatype " + type, e->pos);
            put(fn);
            expr(e->a, 0);
            put(")");
            return;
        }
        case Expr::K::Extract:
            put("ora_extract('");
            put(e->text);
            put("', ");
            expr(e->a, 0);
            put(")");
            return;
        case Expr::K::Trim:
            // Mode 0 trims both ends, 1 the start and 2 the end. Without a trim character a single
            // blank is used.
            put(e->text == "LEADING" ? "ora_trim(1, " : e->text == "TRAILING" ? "ora_trim(2, " : "ora_trim(0, ");
            if (e->a) expr(e->a, 0);
            else put("' '");
            put(", ");
            expr(e->b, 0);
            put(")");
            return;
        case Expr::K::DateLiteral:
            // A DATE literal passes its text to ora_to_date.
            put("ora_to_date(");
            stringLiteral(e->text);
            put(")");
            return;
        }
    }

    // ora_concat of parts[from..]; SQLite takes at most 127 arguments, so long chains nest.
    void concat(const std::vector<Expr*>& parts, std::size_t from) {
        // Each level takes up to 100 parts plus one nested call. So 250 parts print as
        // ora_concat(p0..p99, ora_concat(p100..p199, ora_concat(p200..p249))).
        constexpr std::size_t kChunk = 100;
        // PostgreSQL's concat() takes NULL as '' too; Oracle's empty result is NULL.
        put(pg_ ? "nullif(concat(" : "ora_concat(");
        const std::size_t end = std::min(parts.size(), from + kChunk);
        for (std::size_t i = from; i < end; ++i) {
            if (i > from) put(", ");
            // numbers as Oracle writes them (1.50 -> 1.5), not as NUMERIC keeps them
            if (pg_ && parts[i]->k != Expr::K::String) {
                // Text literals go in as they are; every other part goes through ora_valtext.
                put("ora_valtext(");
                expr(parts[i], 0);
                put(")");
            } else {
                expr(parts[i], 0);
            }
        }
        // The nested call is a single argument of this level, so on PostgreSQL its own nullif has
        // already turned an empty result into NULL, which concat then reads as ''.
        if (end < parts.size()) {
            put(", ");
            concat(parts, end);
        }
        // On PostgreSQL this closes concat( and the nullif(..., '') around it, so an empty result
        // comes out as NULL.
        put(pg_ ? "), '')" : ")");
    }

    void binaryBody(Expr* e) {
        const std::string& op = e->op;
        // Both sides use the operator's own level, so a OR b OR c needs no parentheses, while an
        // OR under an AND gets them.
        if (op == "AND" || op == "OR") {
            const int p = op == "AND" ? kAnd : kOr;
            expr(e->a, p);
            put(op == "AND" ? " AND " : " OR ");
            expr(e->b, p);
            return;
        }
        if (isCompareOp(op)) {
            // Operands get kCompare + 1, so a = (b = c) keeps its parentheses.
            expr(e->a, kCompare + 1);
            put(" ");
            put(op);
            put(" ");
            expr(e->b, kCompare + 1);
            return;
        }
        if (op == "||") {  // Oracle's || takes NULL as ''
            std::vector<Expr*> parts;
            concatOperands(e, parts);
            concat(parts, 0);
            return;
        }
        // + - * / with Oracle's number and date rules
        put(op == "+" ? "ora_add(" : op == "-" ? "ora_sub(" : op == "*" ? "ora_mul(" : "ora_div(");
        // Arithmetic is written as a function call, so its operands need no parentheses and get a
        // minimum of 0.
        expr(e->a, 0);
        put(", ");
        expr(e->b, 0);
        put(")");
    }

    void call(Expr* e) {
        // Qualified calls such as pkg.fn(x) are refused, naming the full upper-cased path.
        if (e->path.size() > 1) {
            std::string full;
            for (const Name& n : e->path) full += (full.empty() ? "" : ".") + upper(n.text);
            fail("ORA-00904: \"" + full + "\": invalid identifier (package functions are not supported)", e->pos);
        }
        const Name& fname = e->path[0];
        // A quoted function name skips the table, so "NVL"(a, b) is not rewritten.
        const Function* f = fname.quoted ? nullptr : findFunction(fname.text);
        // The star of COUNT(*) counts as one argument.
        const int argc = static_cast<int>(e->list.size()) + (e->starArg ? 1 : 0);
        // Argument counts are checked only for names in kFunctions.
        if (f && (argc < f->minArgs || argc > f->maxArgs))
            fail("ORA-00909: invalid number of arguments for " + upper(fname.text), e->pos);
        // DISTINCT is allowed only for names both in kFunctions and in the aggregate list: COUNT,
        // SUM, AVG, MIN and MAX.
        if (e->distinct && !(f && isAggregateName(fname.text)))
            fail("ORA-30482: DISTINCT option not allowed for this function", e->pos);
        // An empty SQLite name marks NVL2, DECODE, GREATEST and LEAST, which special() writes as
        // whole expressions.
        if (f && f->sqlite.empty()) {
            special(e, f);
            return;
        }
        // Names not in kFunctions are looked up among the back end's functions with this argument
        // count. A match is written through callName and gets an extra trailing argument.
        const bool server = !f && !fname.quoted && functions_.has(fname.text, argc);
        // On PostgreSQL, SUM and AVG use the built-in aggregates. Other listed functions use their
        // mapped name, and unknown names are written as plain names.
        if (f && pg_ && (f->oracle == "SUM" || f->oracle == "AVG")) put(f->oracle == "SUM" ? "sum" : "avg");
        else if (f) put(f->sqlite);
        else if (server) put(callName(fname.text));
        else name(fname);
        put("(");
        if (e->starArg) {
            put("*");
        } else if (server && pg_) {
            // the back end's functions take text on PostgreSQL
            for (std::size_t i = 0; i < e->list.size(); ++i) {
                // On PostgreSQL a back-end function f(a, 1) becomes f(CAST(a AS text), CAST(1 AS
                // text), 0).
                put(i ? ", CAST(" : "CAST(");
                expr(e->list[i], 0);
                put(" AS text)");
            }
            put(", 0");
        } else {
            if (e->distinct) put("DISTINCT ");
            // the NLS parameter of TO_CHAR / TO_DATE / TO_NUMBER is not used
            const bool nlsArg = f && (f->oracle == "TO_CHAR" || f->oracle == "TO_DATE" || f->oracle == "TO_NUMBER");
            // Only the first two arguments of TO_CHAR, TO_DATE and TO_NUMBER are printed.
            args(e->list, 0, nlsArg ? 2 : SIZE_MAX);
            if (server) put(", 0");  // cache slot
        }
        put(")");
        // A call with OVER gets a window with PARTITION BY and then ORDER BY, using the same NULL
        // ordering and collation as a query's ORDER BY.
        if (e->over) {
            put(" OVER (");
            if (!e->partition.empty()) {
                put("PARTITION BY ");
                args(e->partition);
            }
            if (!e->overOrder.empty()) {
                if (!e->partition.empty()) put(" ");
                put("ORDER BY ");
                orderItems(e->overOrder, "an analytic ORDER BY");
            }
            put(")");
        }
    }

    // Functions printed as expressions of their own.
    void special(Expr* e, const Function* f) {
        const std::vector<Expr*>& a = e->list;
        // None of the special functions can be written with OVER.
        if (e->over) fail("ORA-30484: missing window definition for this function", e->pos);
        // NVL2(a, b, c) gives b when a is not NULL and c otherwise.
        if (f->oracle == "NVL2") {
            put("CASE WHEN ");
            expr(a[0], kCompare + 1);
            put(" IS NOT NULL THEN ");
            expr(a[1], 0);
            put(" ELSE ");
            expr(a[2], 0);
            put(" END");
        } else if (f->oracle == "DECODE") {
            // DECODE matches NULL with NULL, which IS does as well
            put("CASE");
            // DECODE(x, 1, 'a', 2, 'b', 'z') becomes CASE WHEN x IS 1 THEN 'a' WHEN x IS 2 THEN
            // 'b' ELSE 'z' END. Pairs are taken from index 1 while two items remain, and a single
            // leftover is the default. DECODE(x, 1, 'a') has no leftover and so no ELSE.
            std::size_t i = 1;
            for (; i + 1 < a.size(); i += 2) {
                put(" WHEN ");
                // a[0] is printed again for every pair.
                expr(a[0], kCompare + 1);
                put(pg_ ? " IS NOT DISTINCT FROM " : " IS ");
                expr(a[i], kCompare + 1);
                put(" THEN ");
                expr(a[i + 1], 0);
            }
            if (i < a.size()) {
                put(" ELSE ");
                expr(a[i], 0);
            }
            put(" END");
        } else if (f->oracle == "GREATEST" || f->oracle == "LEAST") {
            // With one argument the result is the argument itself, and kPrimary parenthesizes it
            // unless it is a primary.
            if (a.size() == 1) {
                expr(a[0], kPrimary);
                return;
            }
            // With two or more arguments, SQLite's max and min are scalar functions that return
            // the largest or smallest argument; they do not aggregate.
            if (pg_) put(f->oracle == "GREATEST" ? "greatest(" : "least(");
            else put(f->oracle == "GREATEST" ? "max(" : "min(");
            args(a);
            put(")");
        }
    }
};

}  // namespace

// Uses a fresh Printer per statement, so the ora_q counter starts over. Texts are appended to out,
// and long labels to longLabels when it is given.
void printStatement(std::string_view source, const std::vector<Token>& tokens, const Functions& functions,
                    Statement* s, std::size_t sizeHint, std::vector<std::string>& out, Target target,
                    std::vector<std::string>* longLabels) {
    Printer p(source, tokens, functions, target, longLabels);
    p.statement(s, sizeHint, out);
}

}  // namespace dialect::detail
