// Recursive-descent parser for the Oracle statements of the module.
#include "ast.h"

#include <algorithm>

namespace dialect::detail {

namespace {

// Words that never stand for a column, an alias or a table.
constexpr std::string_view kReserved[] = {
    "ALL",       "AND",     "ANY",      "AS",      "ASC",     "BETWEEN", "BY",      "CASE",
    "CHECK",     "CONNECT", "CREATE",   "CROSS",   "DEFAULT", "DELETE",  "DESC",    "DISTINCT",
    "DROP",      "ELSE",    "END",      "EXCEPT",  "EXISTS",  "FETCH",   "FOR",     "FROM",
    "FULL",      "GROUP",   "HAVING",   "IN",      "INNER",   "INSERT",  "INTERSECT", "INTO",
    "IS",        "JOIN",    "LEFT",     "LIKE",    "MINUS",   "NATURAL", "NOT",     "NULL",
    "OFFSET",    "ON",      "OR",       "ORDER",   "OUTER",   "PRIOR",   "RIGHT",   "SELECT",
    "SET",       "SOME",    "START",    "THEN",    "UNION",   "UNIQUE",  "UPDATE",  "USING",
    "VALUES",    "WHEN",    "WHERE",    "WITH",
};

// Further words that end a table reference instead of naming its alias.
constexpr std::string_view kTableStop[] = {
    "LIMIT", "PARTITION", "SAMPLE", "MODEL", "PIVOT", "UNPIVOT", "RETURNING", "RETURN",
    "LOG",                     "WINDOW",    "NOWAIT", "WAIT",
};

// Bit flags for classify; every reserved word also carries the table-stop bit, so a reserved word
// never becomes a table alias.
constexpr unsigned char kIsReserved = 1, kIsTableStop = 2;

// The longest listed words (INTERSECT, PARTITION, RETURNING) have nine letters, so longer
// identifiers skip the list scans. Only unquoted identifiers are classified, which lets a quoted
// "SELECT" serve as an ordinary name.
unsigned char classify(const Token& t) {
    if (t.kind != Tok::Ident || t.text.size() > 9) return 0;
    for (std::string_view w : kReserved)
        if (equalsIgnoreCase(t.text, w)) return kIsReserved | kIsTableStop;
    for (std::string_view w : kTableStop)
        if (equalsIgnoreCase(t.text, w)) return kIsTableStop;
    return 0;
}

// Limits the nesting of the parser's own recursive calls through DepthGuard, which is counted
// apart from the height of the finished tree.
constexpr int kMaxDepth = 200;
// Height limit of the tree: the printer and the checks walk it recursively, and SQLite
// refuses expressions deeper than 1000 anyway.
constexpr int kMaxTreeDepth = 400;
// SQLite's own limits (SQLITE_MAX_COMPOUND_SELECT, tables in a join): text beyond them could
// never run, and refusing it early keeps the work of a translation small.
constexpr int kMaxCompoundTerms = 500;
// Counted per FROM clause: block resets the counter for each SELECT and restores the outer count
// afterwards.
constexpr int kMaxFromTables = 64;

// Recursive descent over the token vector with a single cursor i_: each method reads from cur(),
// advances past what it consumes and leaves the cursor on the first token it did not use. Every
// node comes from the arena and every error is thrown as SqlError, so a failed parse simply
// unwinds.
class Parser {
public:
    // The keyword class of each token is worked out once here; classes_ has the same indexing as
    // the token vector, which isReservedWord and isTableStopWord rely on.
    Parser(std::string_view src, const std::vector<Token>& toks, Arena& arena) : src_(src), t_(toks), a_(arena) {
        classes_.reserve(toks.size());
        for (const Token& t : toks) classes_.push_back(classify(t));
    }

    // Accepts exactly one statement or one BEGIN block, an optional ';' and an optional '/' line,
    // and then requires End. Input made only of comments or whitespace reaches here as a lone End
    // token and gets ORA-00900.
    std::vector<Statement*> request() {
        std::vector<Statement*> out;
        if (cur().kind == Tok::End) fail("ORA-00900: invalid SQL statement", cur());
        if (word("BEGIN") || word("DECLARE")) {
            anonymousBlock(out);
            acceptOp(";");
        } else {
            statement(out);
            acceptOp(";");
        }
        acceptOp("/");
        if (cur().kind != Tok::End) fail("ORA-00933: SQL command not properly ended", cur());
        return out;
    }

private:
    std::string_view src_;
    const std::vector<Token>& t_;
    Arena& a_;
    // Index of the current token; it never passes the End token, because no accept or skip loop
    // moves over End.
    std::size_t i_ = 0;
    // Current nesting of the guarded parsing methods, kept by DepthGuard.
    int depth_ = 0;
    int fromTables_ = 0;                  // tables and subqueries in the FROM clause being read
    std::vector<unsigned char> classes_;  // keyword classes of the tokens
    std::vector<int> queryDepth_;         // deepest expression so far in each open query

    // Records the height of a finished node (its children are finished before it).
    Expr* finish(Expr* e) {
        int d = 0;
        auto take = [&d](const Expr* x) {
            if (x) d = std::max(d, x->depth);
        };
        take(e->a);
        take(e->b);
        take(e->c);
        for (const Expr* x : e->list) take(x);
        for (const Expr* x : e->partition) take(x);
        for (const OrderItem& o : e->overOrder) take(o.e);
        if (e->sub) d = std::max(d, e->sub->depth);
        e->depth = d + 1;
        // tokBegin is clamped to the last token so the error can always name a token.
        if (e->depth > kMaxTreeDepth) fail("ORA-01436: statement nested too deeply", t_[std::min(e->tokBegin, t_.size() - 1)]);
        if (!queryDepth_.empty()) queryDepth_.back() = std::max(queryDepth_.back(), e->depth);
        return e;
    }

    // The index is taken by pointer difference, so the token passed in must be an element of t_
    // itself, not a copy.
    bool isReservedWord(const Token& t) const { return classes_[static_cast<std::size_t>(&t - t_.data())] & kIsReserved; }
    bool isTableStopWord(const Token& t) const { return classes_[static_cast<std::size_t>(&t - t_.data())] & kIsTableStop; }

    // Raises depth_ on entry and lowers it when the scope ends, including when fail throws, so the
    // depth only counts frames still active.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth) p.fail("ORA-01436: statement nested too deeply", p.cur());
        }
        ~DepthGuard() { --p.depth_; }
    };

    const Token& cur() const { return t_[i_]; }
    // Lookahead past the end is clamped to the End token rather than reading beyond the vector.
    const Token& at(std::size_t k) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    bool word(std::string_view w, std::size_t k = 0) const { return at(k).isWord(w); }
    bool op(std::string_view o, std::size_t k = 0) const { return at(k).isOp(o); }
    bool acceptWord(std::string_view w) {
        if (!word(w)) return false;
        ++i_;
        return true;
    }
    bool acceptOp(std::string_view o) {
        if (!op(o)) return false;
        ++i_;
        return true;
    }
    void expectWord(std::string_view w, const char* message) {
        if (!acceptWord(w)) fail(message, cur());
    }
    void expectOp(std::string_view o, const char* message) {
        if (!acceptOp(o)) fail(message, cur());
    }

    // Appends the position and either "at the end of the statement" or at most 40 bytes of the
    // offending token's text.
    [[noreturn]] void fail(const std::string& message, const Token& near) const {
        std::string m = message + " (" + describePosition(src_, near.pos);
        if (near.kind == Tok::End) m += ", at the end of the statement)";
        else m += ", near \"" + std::string(near.text.substr(0, 40)) + "\")";
        throw SqlError{m};
    }

    // A quoted identifier is always a name, even when it is spelled like a keyword; an unquoted
    // one is a name only when it is not reserved.
    bool isName(std::size_t k = 0) const {
        const Token& t = at(k);
        return t.kind == Tok::QIdent || (t.kind == Tok::Ident && !isReservedWord(t));
    }

    Name takeName(const char* message) {
        if (!isName()) fail(message, cur());
        const Token& t = cur();
        ++i_;
        // Quoted names keep their decoded value and the quoted flag; unquoted names keep the
        // spelling as written, with case unchanged.
        return t.kind == Tok::QIdent ? Name{t.value, true} : Name{std::string(t.text), false};
    }

    std::vector<Name> takePath(const char* message) {
        std::vector<Name> path;
        path.push_back(takeName(message));
        // The path goes on only while a name follows the dot, so in "t.*" it stops before the dot
        // and leaves ".*" to the caller.
        while (op(".") && isName(1)) {
            ++i_;
            path.push_back(takeName(message));
        }
        return path;
    }

    Expr* make(Expr::K k, const Token& at) {
        Expr* e = a_.expr();
        e->k = k;
        e->pos = at.pos;
        return e;
    }

    // ---- statements -------------------------------------------------------------------

    void anonymousBlock(std::vector<Statement*>& out) {
        // Statements of the block and of nested blocks are appended to out in source order, so the
        // caller gets one flat list. A "NULL;" statement counts toward the block being non-empty
        // but adds nothing, so BEGIN NULL; END gives an empty list.
        DepthGuard guard(*this);
        if (word("DECLARE")) fail("PLS-00103: declarations in anonymous blocks are not supported", cur());
        expectWord("BEGIN", "PLS-00103: BEGIN expected");
        bool any = false;
        while (true) {
            if (acceptWord("END")) break;
            if (cur().kind == Tok::End) fail("PLS-00103: END expected", cur());
            if (word("EXCEPTION")) fail("PLS-00103: exception handlers are not supported", cur());
            any = true;
            if (word("BEGIN")) {
                anonymousBlock(out);
            } else if (word("NULL") && op(";", 1)) {
                ++i_;
            } else {
                statement(out);
            }
            expectOp(";", "PLS-00103: ';' expected after a statement of the block");
        }
        if (!any) fail("PLS-00103: the block holds no statement", cur());
        // Any identifier after END is taken as the label, whether or not it matches anything.
        if (cur().kind == Tok::Ident) ++i_;  // optional block label after END
    }

    void statement(std::vector<Statement*>& out) {
        DepthGuard guard(*this);
        // Chooses the statement kind from its first word. CREATE pushes its own statements and
        // returns early; every other branch leaves s to be pushed at the end.
        const Token& first = cur();
        Statement* s = a_.statement();
        s->pos = first.pos;
        // A leading '(' starts a query whose first set term is parenthesised.
        if (word("SELECT") || word("WITH") || op("(")) {
            s->k = Statement::K::Query;
            s->q = query();
        } else if (acceptWord("INSERT")) {
            insert(s);
        } else if (acceptWord("UPDATE")) {
            update(s);
        } else if (acceptWord("DELETE")) {
            // FROM is optional in DELETE, so "DELETE t WHERE ..." parses the same as "DELETE FROM
            // t WHERE ...".
            acceptWord("FROM");
            s->k = Statement::K::Delete;
            targetTable(s);
            if (acceptWord("WHERE")) s->where = expr();
        } else if (acceptWord("COMMIT") || acceptWord("ROLLBACK")) {
            acceptWord("WORK");
            s->k = Statement::K::Nothing;
        } else if (acceptWord("TRUNCATE")) {
            expectWord("TABLE", "ORA-03290: invalid truncate command - missing CLUSTER or TABLE keyword");
            // TRUNCATE is stored as a Delete with no WHERE condition, so it removes every row of
            // the table.
            s->k = Statement::K::Delete;
            s->table = takePath("ORA-00903: invalid table name");
        } else if (acceptWord("CREATE")) {
            create(s, out);
            return;
        } else if (acceptWord("DROP")) {
            drop(s);
        } else if (word("MERGE") || word("CALL") || word("EXEC") || word("EXECUTE") || word("ALTER") ||
                   word("GRANT") || word("LOCK") || word("SAVEPOINT") || word("SET") || word("COMMENT")) {
            fail("ORA-00900: invalid SQL statement (" + upper(first.text) + " is not supported by the reference server)",
                 first);
        } else {
            fail("ORA-00900: invalid SQL statement", first);
        }
        out.push_back(s);
    }

    // Without AS, a following name becomes the alias only when it is not a table-stop word, so
    // "DELETE FROM t WHERE ..." does not take WHERE as the alias.
    void targetTable(Statement* s) {
        s->table = takePath("ORA-00903: invalid table name");
        if (acceptWord("AS")) {
            s->alias = takeName("ORA-00903: invalid table alias");
            s->hasAlias = true;
        } else if (isName() && !isTableStopWord(cur())) {
            s->alias = takeName("ORA-00903: invalid table alias");
            s->hasAlias = true;
        }
    }

    void insert(Statement* s) {
        s->k = Statement::K::Insert;
        expectWord("INTO", "ORA-00925: missing INTO keyword");
        s->table = takePath("ORA-00903: invalid table name");
        if (isName() && !isTableStopWord(cur())) {
            s->alias = takeName("ORA-00903: invalid table alias");
            s->hasAlias = true;
        }
        // A '(' followed by SELECT or WITH is a parenthesised query, not a column list; for a
        // qualified column only its last part is kept.
        if (op("(") && !(word("SELECT", 1) || word("WITH", 1))) {
            ++i_;
            do {
                std::vector<Name> col = takePath("ORA-00904: invalid identifier");
                s->columns.push_back(col.back());
            } while (acceptOp(","));
            expectOp(")", "ORA-00907: missing right parenthesis");
        }
        if (acceptWord("VALUES")) {
            // Several parenthesised rows may follow VALUES, each stored as its own list of
            // expressions.
            do {
                expectOp("(", "ORA-00906: missing left parenthesis");
                std::vector<Expr*> row;
                do row.push_back(expr());
                while (acceptOp(","));
                expectOp(")", "ORA-00907: missing right parenthesis");
                s->rows.push_back(std::move(row));
            } while (acceptOp(","));
        } else if (word("SELECT") || word("WITH") || op("(")) {
            s->q = query();
        } else {
            fail("ORA-00926: missing VALUES keyword", cur());
        }
        if (word("RETURNING")) fail("ORA-00933: RETURNING is not supported", cur());
    }

    // A tuple assignment (a, b) = (SELECT ...) must have a parenthesised query on the right, which
    // is wrapped in a Subquery node; single columns take any expression.
    void update(Statement* s) {
        s->k = Statement::K::Update;
        targetTable(s);
        expectWord("SET", "ORA-00971: missing SET keyword");
        do {
            SetClause set;
            if (acceptOp("(")) {
                set.tuple = true;
                do set.cols.push_back(takePath("ORA-00904: invalid identifier").back());
                while (acceptOp(","));
                expectOp(")", "ORA-00907: missing right parenthesis");
                expectOp("=", "ORA-00927: missing equal sign");
                const Token& open = cur();
                expectOp("(", "ORA-00906: missing left parenthesis");
                Expr* sub = make(Expr::K::Subquery, open);
                sub->sub = query();
                expectOp(")", "ORA-00907: missing right parenthesis");
                set.value = sub;
            } else {
                set.cols.push_back(takePath("ORA-00904: invalid identifier").back());
                expectOp("=", "ORA-00927: missing equal sign");
                set.value = expr();
            }
            s->sets.push_back(std::move(set));
        } while (acceptOp(","));
        if (acceptWord("WHERE")) s->where = expr();
        if (word("RETURNING")) fail("ORA-00933: RETURNING is not supported", cur());
    }

    // Only the last part of the path is kept, so a schema prefix is dropped; unquoted names are
    // folded to upper case and quoted names are kept as written.
    static std::string sequenceName(const std::vector<Name>& path) {
        const Name& n = path.back();
        return n.quoted ? n.text : upper(n.text);
    }

    // Accepts one optional sign and a plain run of digits; a decimal point or exponent in the
    // number token is an error. Digits stop being added once the value reaches 1e17, which keeps
    // v*10 within std::int64_t.
    std::int64_t signedInteger(const char* message) {
        bool neg = false;
        if (acceptOp("-")) neg = true;
        else acceptOp("+");
        if (cur().kind != Tok::Number) fail(message, cur());
        std::int64_t v = 0;
        for (char c : cur().text) {
            if (c < '0' || c > '9') fail(message, cur());
            if (v < 100000000000000000) v = v * 10 + (c - '0');
        }
        ++i_;
        return neg ? -v : v;
    }

    // CREATE TABLE, INDEX, VIEW and SEQUENCE. Table and index definitions are passed on as
    // their tokens (Oracle's type names work in SQLite).
    void create(Statement* s, std::vector<Statement*>& out) {
        // The token range starts at CREATE itself, so copied statements include the CREATE
        // keyword.
        const std::size_t start = i_ - 1;
        if (acceptWord("OR")) {
            expectWord("REPLACE", "ORA-00922: missing or invalid option");
            s->orReplace = true;
        }
        if (acceptWord("TABLE")) {
            takePath("ORA-00903: invalid table name");
            // CREATE TABLE ... AS stores the tokens up to and including AS and parses the query
            // after them as a tree.
            if (acceptWord("AS")) {
                s->k = Statement::K::CreateTableAs;
                s->tokBegin = start;
                s->tokEnd = i_;
                s->q = query();
            } else {
                // Copies tokens up to the first ';' outside parentheses or up to End; the paren
                // depth keeps a ';' inside a column list from ending the range.
                int depth = 0;
                while (cur().kind != Tok::End && !(depth == 0 && op(";"))) {
                    if (op("(")) ++depth;
                    if (op(")")) --depth;
                    ++i_;
                }
                s->k = Statement::K::Copy;
                s->tokBegin = start;
                s->tokEnd = i_;
            }
            out.push_back(s);
            return;
        }
        // CREATE [UNIQUE] INDEX is copied unparsed up to the first ';' or End.
        if (word("UNIQUE") || word("INDEX")) {
            while (cur().kind != Tok::End && !op(";")) ++i_;
            s->k = Statement::K::Copy;
            s->tokBegin = start;
            s->tokEnd = i_;
            out.push_back(s);
            return;
        }
        if (acceptWord("VIEW")) {
            // For a view the range starts at the name, not at CREATE; nameEnd marks the end of the
            // name, and the optional column list is skipped up to the first ')'.
            s->tokBegin = i_;
            takePath("ORA-00903: invalid view name");
            s->nameEnd = i_;
            if (op("(")) {
                while (cur().kind != Tok::End && !op(")")) ++i_;
                acceptOp(")");
            }
            expectWord("AS", "ORA-00905: missing keyword");
            s->k = Statement::K::CreateView;
            s->tokEnd = i_;
            s->q = query();
            out.push_back(s);
            return;
        }
        if (acceptWord("SEQUENCE")) {
            s->sequence = sequenceName(takePath("ORA-02289: invalid sequence name"));
            // Options are read while identifiers follow, in any order. START WITH and INCREMENT BY
            // are kept; MINVALUE, MAXVALUE and CACHE values and the flag words are read and then
            // ignored.
            while (cur().kind == Tok::Ident) {
                if (acceptWord("START")) {
                    expectWord("WITH", "ORA-00905: missing keyword");
                    s->start = signedInteger("ORA-01722: invalid number");
                } else if (acceptWord("INCREMENT")) {
                    expectWord("BY", "ORA-00905: missing keyword");
                    s->increment = signedInteger("ORA-01722: invalid number");
                    if (s->increment == 0) fail("ORA-04002: INCREMENT must be a non-zero integer", cur());
                } else if (acceptWord("MINVALUE") || acceptWord("MAXVALUE") || acceptWord("CACHE")) {
                    signedInteger("ORA-01722: invalid number");
                } else if (acceptWord("NOMINVALUE") || acceptWord("NOMAXVALUE") || acceptWord("NOCACHE") ||
                           acceptWord("CYCLE") || acceptWord("NOCYCLE") || acceptWord("ORDER") ||
                           acceptWord("NOORDER")) {
                } else {
                    fail("ORA-00933: SQL command not properly ended", cur());
                }
            }
            s->k = Statement::K::CreateSequence;
            out.push_back(s);
            return;
        }
        fail("ORA-00901: invalid CREATE command", cur());
    }

    // DROP SEQUENCE is parsed into a name; DROP TABLE, VIEW and INDEX are copied from DROP through
    // the name.
    void drop(Statement* s) {
        const std::size_t start = i_ - 1;
        if (acceptWord("SEQUENCE")) {
            s->k = Statement::K::DropSequence;
            s->sequence = sequenceName(takePath("ORA-02289: invalid sequence name"));
            return;
        }
        if (!(acceptWord("TABLE") || acceptWord("VIEW") || acceptWord("INDEX")))
            fail("ORA-00950: invalid DROP option", cur());
        takePath("ORA-00903: invalid table name");
        s->k = Statement::K::Copy;
        s->tokBegin = start;
        s->tokEnd = i_;
        // CASCADE CONSTRAINTS and PURGE are consumed after tokEnd is set, so they never reach the
        // copied token range.
        if (acceptWord("CASCADE")) expectWord("CONSTRAINTS", "ORA-00905: missing keyword");
        acceptWord("PURGE");
    }

    // ---- queries --------------------------------------------------------------------

    Query* query() {
        DepthGuard guard(*this);
        Query* q = a_.query();
        const std::size_t begin = i_;
        // Opens a slot for the tallest expression inside this query; finish and nested queries
        // raise it, and the query's depth is one more than it.
        queryDepth_.push_back(0);
        if (acceptWord("WITH")) {
            do {
                Cte cte;
                cte.name = takeName("ORA-00904: invalid identifier");
                if (acceptOp("(")) {
                    do cte.cols.push_back(takeName("ORA-00904: invalid identifier"));
                    while (acceptOp(","));
                    expectOp(")", "ORA-00907: missing right parenthesis");
                }
                expectWord("AS", "ORA-00905: missing keyword");
                expectOp("(", "ORA-00906: missing left parenthesis");
                cte.q = query();
                expectOp(")", "ORA-00907: missing right parenthesis");
                q->with.push_back(std::move(cte));
            } while (acceptOp(","));
        }
        q->body = setExpr();
        // Both words are needed, so a lone ORDER is left for the caller to reject.
        if (word("ORDER") && word("BY", 1)) {
            i_ += 2;
            orderItems(q->orderBy);
        }
        if (acceptWord("OFFSET")) {
            q->offset = expr();
            // ROW or ROWS is optional after OFFSET but required after FETCH FIRST/NEXT.
            if (!acceptWord("ROWS")) acceptWord("ROW");
        }
        if (acceptWord("FETCH")) {
            if (!acceptWord("FIRST")) expectWord("NEXT", "ORA-00905: missing keyword");
            q->fetchFirst = expr();
            if (!acceptWord("ROWS")) expectWord("ROW", "ORA-00905: missing keyword");
            expectWord("ONLY", "ORA-00905: missing keyword");
        }
        // FOR UPDATE and its OF, WAIT, SKIP LOCKED and NOWAIT options are parsed and then
        // discarded; WAIT takes an expression that is dropped as well.
        if (word("FOR") && word("UPDATE", 1)) {  // row locks: the server serialises writers anyway
            i_ += 2;
            if (acceptWord("OF")) {
                do takePath("ORA-00904: invalid identifier");
                while (acceptOp(","));
            }
            if (acceptWord("WAIT")) expr();
            else if (acceptWord("SKIP")) expectWord("LOCKED", "ORA-00905: missing keyword");
            else acceptWord("NOWAIT");
        }
        q->depth = queryDepth_.back() + 1;
        queryDepth_.pop_back();
        if (q->depth > kMaxTreeDepth) fail("ORA-01436: statement nested too deeply", t_[begin]);
        // The finished query raises the running maximum of the query around it, so an outer query
        // is always taller than its subqueries.
        if (!queryDepth_.empty()) queryDepth_.back() = std::max(queryDepth_.back(), q->depth);
        return q;
    }

    SetExpr* setExpr() {
        // Set operators associate to the left: A UNION B MINUS C gives (A UNION B) MINUS C. EXCEPT
        // is stored as MINUS and SOME-free forms keep their text, so later code sees only four
        // operator strings.
        SetExpr* left = setTerm();
        int terms = 1;
        while (true) {
            const Token& at = cur();
            std::string op;
            if (acceptWord("UNION")) op = acceptWord("ALL") ? "UNION ALL" : "UNION";
            else if (acceptWord("MINUS") || acceptWord("EXCEPT")) op = "MINUS";
            else if (acceptWord("INTERSECT")) op = "INTERSECT";
            else break;
            // terms counts every SELECT of the chain, so the 501st one fails.
            if (++terms > kMaxCompoundTerms)
                fail("ORA-01795: maximum number of SELECTs in a compound query is " + std::to_string(kMaxCompoundTerms),
                     at);
            SetExpr* node = a_.set();
            node->op = op;
            node->left = left;
            node->right = setTerm();
            left = node;
        }
        return left;
    }

    SetExpr* setTerm() {
        SetExpr* s = a_.set();
        // A parenthesised term holds a full query, which may have its own WITH, ORDER BY and
        // FETCH.
        if (acceptOp("(")) {
            s->paren = query();
            expectOp(")", "ORA-00907: missing right parenthesis");
        } else {
            s->block = block();
        }
        return s;
    }

    Block* block() {
        Block* b = a_.block();
        b->pos = cur().pos;
        expectWord("SELECT", "ORA-00928: missing SELECT keyword");
        // UNIQUE is a synonym of DISTINCT and ALL is the default.
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) b->distinct = true;
        else acceptWord("ALL");
        do b->items.push_back(selectItem());
        while (acceptOp(","));
        if (word("INTO") || word("BULK")) fail("PLS-00428: SELECT ... INTO is not supported", cur());
        expectWord("FROM", "ORA-00923: FROM keyword not found where expected");
        // Each SELECT counts its own FROM clause: the outer count is set aside while this one is
        // read and then restored.
        const int outerTables = fromTables_;
        fromTables_ = 0;
        do b->from.push_back(tableRef());
        while (acceptOp(","));
        fromTables_ = outerTables;
        if (acceptWord("WHERE")) b->where = expr();
        if (word("CONNECT") || word("START"))
            fail("ORA-00933: hierarchical queries (CONNECT BY) are not supported", cur());
        // Two passes accept GROUP BY and HAVING in either order, so HAVING before GROUP BY also
        // parses.
        for (int pass = 0; pass < 2; ++pass) {
            if (word("GROUP") && word("BY", 1)) {
                i_ += 2;
                do b->groupBy.push_back(expr());
                while (acceptOp(","));
            }
            if (acceptWord("HAVING")) b->having = expr();
        }
        return b;
    }

    SelectItem selectItem() {
        SelectItem it;
        // tokBegin and tokEnd record the item's token span, ending before any alias.
        it.tokBegin = i_;
        if (acceptOp("*")) {
            it.star = true;
            it.tokEnd = i_;
            return it;
        }
        // qualifier.*
        std::size_t k = 0;
        while (isName(k) && op(".", k + 1)) {
            if (op("*", k + 2)) {
                for (std::size_t n = 0; n <= k; n += 2) {
                    const Token& t = at(n);
                    it.starQualifier.push_back(t.kind == Tok::QIdent ? Name{t.value, true} : Name{std::string(t.text), false});
                }
                i_ += k + 3;
                it.star = true;
                it.tokEnd = i_;
                return it;
            }
            k += 2;
        }
        it.e = expr();
        it.tokEnd = i_;
        // After AS any identifier, even a reserved one, is accepted as the alias; without AS only
        // a non-reserved name is.
        if (acceptWord("AS")) {
            if (cur().kind != Tok::Ident && cur().kind != Tok::QIdent) fail("ORA-00923: FROM keyword not found where expected", cur());
            const Token& t = cur();
            ++i_;
            it.alias = t.kind == Tok::QIdent ? Name{t.value, true} : Name{std::string(t.text), false};
            it.hasAlias = true;
        } else if (isName()) {
            it.alias = takeName("ORA-00923: FROM keyword not found where expected");
            it.hasAlias = true;
        }
        return it;
    }

    // Joins associate to the left, each Join node holding the tree so far as left. joinType is
    // built as text such as "JOIN", "LEFT JOIN", "CROSS JOIN" or "NATURAL LEFT JOIN".
    TableRef* tableRef() {
        DepthGuard guard(*this);
        TableRef* left = tablePrimary();
        while (true) {
            const Token& start = cur();
            std::string type;
            if (acceptWord("JOIN")) type = "JOIN";
            else if (word("INNER") && word("JOIN", 1)) {
                i_ += 2;
                type = "JOIN";
            } else if (word("LEFT") || word("RIGHT") || word("FULL")) {
                type = upper(cur().text);
                ++i_;
                acceptWord("OUTER");
                expectWord("JOIN", "ORA-00905: missing keyword");
                type += " JOIN";
            } else if (word("CROSS") && word("JOIN", 1)) {
                i_ += 2;
                type = "CROSS JOIN";
            } else if (word("NATURAL")) {
                ++i_;
                type = "NATURAL ";
                if (word("LEFT") || word("RIGHT") || word("FULL")) {
                    type += upper(cur().text) + " ";
                    ++i_;
                    acceptWord("OUTER");
                } else {
                    acceptWord("INNER");
                }
                expectWord("JOIN", "ORA-00905: missing keyword");
                type += "JOIN";
            } else {
                break;
            }
            TableRef* j = a_.table();
            j->k = TableRef::K::Join;
            j->pos = start.pos;
            j->joinType = type;
            j->left = left;
            j->right = tablePrimary();
            // CROSS and NATURAL joins take no condition; every other join needs ON or USING.
            if (type != "CROSS JOIN" && type.rfind("NATURAL", 0) != 0) {
                if (acceptWord("ON")) {
                    j->on = expr();
                } else if (acceptWord("USING")) {
                    expectOp("(", "ORA-00906: missing left parenthesis");
                    do j->usingCols.push_back(takeName("ORA-00904: invalid identifier"));
                    while (acceptOp(","));
                    expectOp(")", "ORA-00907: missing right parenthesis");
                } else {
                    fail("ORA-00905: missing keyword", cur());
                }
            }
            left = j;
        }
        return left;
    }

    // Without AS, a quoted identifier or any identifier that is not a table-stop word becomes the
    // alias; reserved words carry the table-stop bit too.
    void tableAlias(TableRef* t) {
        if (acceptWord("AS")) {
            t->alias = takeName("ORA-00903: invalid table alias");
            t->hasAlias = true;
        } else if (cur().kind == Tok::QIdent || (cur().kind == Tok::Ident && !isTableStopWord(cur()))) {
            t->alias = takeName("ORA-00903: invalid table alias");
            t->hasAlias = true;
        }
    }

    TableRef* tablePrimary() {
        TableRef* t = a_.table();
        t->pos = cur().pos;
        // A parenthesised join is not counted as a table, but a parenthesised subquery, including
        // one starting with "((" , is.
        if (!op("(") || word("SELECT", 1) || word("WITH", 1) || op("(", 1)) {  // a table or a subquery
            if (++fromTables_ > kMaxFromTables)
                fail("ORA-01795: maximum number of tables in a FROM clause is " + std::to_string(kMaxFromTables), cur());
        }
        if (op("(")) {
            if (word("SELECT", 1) || word("WITH", 1) || op("(", 1)) {
                ++i_;
                t->k = TableRef::K::Subquery;
                t->sub = query();
                expectOp(")", "ORA-00907: missing right parenthesis");
                tableAlias(t);
                return t;
            }
            // A '(' that does not open a subquery holds a join tree, which is returned as it is
            // and takes no alias.
            ++i_;
            TableRef* inner = tableRef();
            expectOp(")", "ORA-00907: missing right parenthesis");
            return inner;
        }
        if (word("TABLE") && op("(", 1)) fail("ORA-00903: table functions are not supported", cur());
        if (!isName()) fail("ORA-00903: invalid table name", cur());
        t->k = TableRef::K::Table;
        t->name = takePath("ORA-00903: invalid table name");
        // At most schema.table is accepted.
        if (t->name.size() > 2) fail("ORA-00903: invalid table name", at(0));
        tableAlias(t);
        return t;
    }

    // nulls is 0 when not given, 1 for NULLS FIRST and 2 for NULLS LAST.
    void orderItems(std::vector<OrderItem>& items) {
        do {
            OrderItem o;
            o.e = expr();
            if (acceptWord("DESC")) o.desc = true;
            else acceptWord("ASC");
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST")) o.nulls = 1;
                else {
                    expectWord("LAST", "ORA-00905: missing keyword");
                    o.nulls = 2;
                }
            }
            items.push_back(o);
        } while (acceptOp(","));
    }

    // ---- expressions ----------------------------------------------------------------

    Expr* expr() {
        // Precedence from lowest to highest is OR, AND, NOT, comparison predicates, + - ||, * /,
        // unary sign, primary; || shares the level of + and -, so a || b + c is (a || b) + c.
        DepthGuard guard(*this);
        return orExpr();
    }

    // The node's token span runs from the start of the left operand to the end of the right one.
    Expr* binary(const std::string& op, Expr* l, Expr* r, const Token& at) {
        Expr* e = make(Expr::K::Binary, at);
        e->op = op;
        e->a = l;
        e->b = r;
        e->tokBegin = l->tokBegin;
        e->tokEnd = r->tokEnd;
        return finish(e);
    }

    Expr* orExpr() {
        Expr* l = andExpr();
        while (word("OR")) {
            const Token& t = cur();
            ++i_;
            l = binary("OR", l, andExpr(), t);
        }
        return l;
    }

    Expr* andExpr() {
        Expr* l = notExpr();
        while (word("AND")) {
            const Token& t = cur();
            ++i_;
            l = binary("AND", l, notExpr(), t);
        }
        return l;
    }

    Expr* notExpr() {
        if (word("NOT")) {
            DepthGuard guard(*this);
            const Token& t = cur();
            ++i_;
            Expr* e = make(Expr::K::Not, t);
            e->a = notExpr();
            return finish(e);
        }
        return predicate();
    }

    Expr* parenList(Expr* e) {  // after '(' of IN / ANY / ALL: a subquery or an expression list
        if (word("SELECT") || word("WITH")) {
            e->sub = query();
        } else {
            do e->list.push_back(expr());
            while (acceptOp(","));
        }
        expectOp(")", "ORA-00907: missing right parenthesis");
        return e;
    }

    Expr* predicate() {
        // Only one comparison is taken, so in a = b = c the second '=' is left over and request
        // fails on it.
        const std::size_t begin = i_;
        if (word("EXISTS")) {
            const Token& t = cur();
            ++i_;
            expectOp("(", "ORA-00906: missing left parenthesis");
            Expr* e = make(Expr::K::Exists, t);
            e->sub = query();
            expectOp(")", "ORA-00907: missing right parenthesis");
            return finish(e);
        }
        Expr* l = additive();
        const Token& t = cur();
        static constexpr std::string_view cmp[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (std::string_view c : cmp) {
            if (!t.isOp(c)) continue;
            ++i_;
            // != and ^= are stored as <>, so later code sees one spelling of inequality.
            const std::string opText = (c == "!=" || c == "^=") ? "<>" : std::string(c);
            // ANY, SOME or ALL counts as a quantifier only when '(' follows; SOME is stored as ANY
            // and the two tokens are skipped before the list or subquery.
            if ((word("ANY") || word("SOME") || word("ALL")) && op("(", 1)) {
                Expr* q = make(Expr::K::Quantified, cur());
                q->text = word("ALL") ? "ALL" : "ANY";
                i_ += 2;
                q->op = opText;
                q->a = l;
                parenList(q);
                q->tokBegin = begin;
                q->tokEnd = i_;
                return finish(q);
            }
            Expr* r = additive();
            return binary(opText, l, r, t);
        }
        bool negated = false;
        // NOT is taken here only before LIKE, BETWEEN or IN; NOT before other words is handled at
        // the notExpr level.
        if (word("NOT") && (word("LIKE", 1) || word("BETWEEN", 1) || word("IN", 1))) {
            negated = true;
            ++i_;
        }
        if (acceptWord("LIKE")) {
            Expr* e = make(Expr::K::Like, t);
            e->negated = negated;
            e->a = l;
            e->b = additive();
            if (acceptWord("ESCAPE")) e->c = additive();
            e->tokBegin = begin;
            e->tokEnd = i_;
            return finish(e);
        }
        if (acceptWord("BETWEEN")) {
            Expr* e = make(Expr::K::Between, t);
            e->negated = negated;
            e->a = l;
            // Bounds are parsed at the additive level, so the AND between them is not taken as a
            // logical AND.
            e->b = additive();
            expectWord("AND", "ORA-00905: missing keyword");
            e->c = additive();
            e->tokBegin = begin;
            e->tokEnd = i_;
            return finish(e);
        }
        if (acceptWord("IN")) {
            Expr* e = make(Expr::K::In, t);
            e->negated = negated;
            e->a = l;
            expectOp("(", "ORA-00906: missing left parenthesis");
            parenList(e);
            e->tokBegin = begin;
            e->tokEnd = i_;
            return finish(e);
        }
        if (negated) fail("ORA-00920: invalid relational operator", cur());
        if (acceptWord("IS")) {
            Expr* e = make(Expr::K::IsNull, t);
            e->negated = acceptWord("NOT");
            expectWord("NULL", "ORA-00908: missing NULL keyword");
            e->a = l;
            e->tokBegin = begin;
            e->tokEnd = i_;
            return finish(e);
        }
        return l;
    }

    Expr* additive() {
        Expr* l = multiplicative();
        while (op("+") || op("-") || op("||")) {
            const Token& t = cur();
            ++i_;
            l = binary(std::string(t.text), l, multiplicative(), t);
        }
        return l;
    }

    Expr* multiplicative() {
        Expr* l = unary();
        while (op("*") || op("/")) {
            const Token& t = cur();
            ++i_;
            l = binary(std::string(t.text), l, unary(), t);
        }
        return l;
    }

    Expr* unary() {
        const std::size_t begin = i_;
        // Unary plus disappears from the tree; only minus makes a Neg node.
        if (op("-") || op("+")) {
            DepthGuard guard(*this);
            const Token& t = cur();
            ++i_;
            Expr* inner = unary();
            if (t.isOp("+")) return inner;
            Expr* e = make(Expr::K::Neg, t);
            e->a = inner;
            e->tokBegin = begin;
            e->tokEnd = i_;
            return finish(e);
        }
        if (word("PRIOR")) fail("ORA-00933: hierarchical queries (PRIOR) are not supported", cur());
        Expr* e = primary();
        return e;
    }

    Expr* primary() {
        const std::size_t begin = i_;
        const Token& t = cur();
        Expr* e = nullptr;
        if (t.kind == Tok::Number) {
            e = make(Expr::K::Number, t);
            e->text = std::string(t.text);
            ++i_;
        } else if (t.kind == Tok::String) {
            e = make(Expr::K::String, t);
            e->text = t.value;
            ++i_;
        } else if (t.isWord("NULL")) {
            e = make(Expr::K::Null, t);
            ++i_;
        } else if (t.isOp("(")) {
            DepthGuard guard(*this);
            ++i_;
            if (word("SELECT") || word("WITH")) {
                e = make(Expr::K::Subquery, t);
                e->sub = query();
                expectOp(")", "ORA-00907: missing right parenthesis");
            } else {
                std::vector<Expr*> items;
                do items.push_back(expr());
                while (acceptOp(","));
                expectOp(")", "ORA-00907: missing right parenthesis");
                // A single parenthesised expression is returned as the inner node itself with its
                // own span, so no node stands for the parentheses; two or more items make a Tuple.
                if (items.size() == 1) {
                    e = items[0];
                } else {
                    e = make(Expr::K::Tuple, t);
                    e->list = std::move(items);
                }
            }
        } else if (t.isWord("CASE")) {
            e = caseExpr();
        } else if ((t.isWord("DATE") || t.isWord("TIMESTAMP")) && at(1).kind == Tok::String) {
            e = make(Expr::K::DateLiteral, t);
            e->text = at(1).value;
            i_ += 2;
        } else if (t.isWord("INTERVAL") && at(1).kind == Tok::String) {
            fail("ORA-00932: INTERVAL literals are not supported", t);
        } else if (t.kind == Tok::Ident || t.kind == Tok::QIdent) {
            e = identifierExpr();
        } else {
            fail("ORA-00936: missing expression", t);
        }
        if (e->tokEnd == 0) {  // not a node passed through from inside parentheses
            e->tokBegin = begin;
            e->tokEnd = i_;
        }
        return finish(e);
    }

    Expr* caseExpr() {
        DepthGuard guard(*this);
        // The operand of a simple CASE goes in a; WHEN and THEN expressions alternate in list as
        // [when1, then1, when2, then2, ...] and ELSE goes in b.
        Expr* e = make(Expr::K::Case, cur());
        ++i_;
        if (!word("WHEN")) e->a = expr();
        if (!word("WHEN")) fail("ORA-00905: missing keyword", cur());
        while (acceptWord("WHEN")) {
            e->list.push_back(expr());
            expectWord("THEN", "ORA-00905: missing keyword");
            e->list.push_back(expr());
        }
        if (acceptWord("ELSE")) e->b = expr();
        expectWord("END", "ORA-00905: missing keyword");
        return e;
    }

    Expr* identifierExpr() {
        const Token& t = cur();
        if (isReservedWord(t)) fail("ORA-00936: missing expression", t);
        // CAST, EXTRACT and TRIM get their own syntax only when '(' follows; otherwise they are
        // ordinary names.
        if (t.kind == Tok::Ident && op("(", 1)) {
            if (t.isWord("CAST")) return castExpr();
            if (t.isWord("EXTRACT")) return extractExpr();
            if (t.isWord("TRIM")) return trimExpr();
        }
        std::vector<Name> path;
        path.push_back(takeName("ORA-00936: missing expression"));
        while (op(".")) {
            if (op("*", 1)) fail("ORA-00936: missing expression", at(1));
            if (!isName(1)) fail("ORA-00904: invalid identifier", at(1));
            ++i_;
            path.push_back(takeName("ORA-00904: invalid identifier"));
        }
        // More than three parts, beyond schema.table.column, is refused.
        if (path.size() > 3) fail("ORA-00904: invalid identifier", t);
        // The Oracle outer join marker (+) after a column sets outer on the Column node.
        if (op("(") && op("+", 1) && op(")", 2)) {
            i_ += 3;
            Expr* e = make(Expr::K::Column, t);
            e->path = std::move(path);
            e->outer = true;
            return e;
        }
        if (op("(")) return callExpr(std::move(path), t);
        const Name& last = path.back();
        // ROWNUM, SYSDATE and the other special words are recognised only as single unquoted
        // names, so t.ROWNUM or "SYSDATE" stay columns.
        if (path.size() == 1 && !last.quoted) {
            if (equalsIgnoreCase(last.text, "ROWNUM")) return make(Expr::K::Rownum, t);
            if (equalsIgnoreCase(last.text, "SYSDATE") || equalsIgnoreCase(last.text, "SYSTIMESTAMP") ||
                equalsIgnoreCase(last.text, "CURRENT_DATE") || equalsIgnoreCase(last.text, "CURRENT_TIMESTAMP") ||
                equalsIgnoreCase(last.text, "LOCALTIMESTAMP"))
                return make(Expr::K::Sysdate, t);
            if (equalsIgnoreCase(last.text, "LEVEL") || equalsIgnoreCase(last.text, "CONNECT_BY_ROOT"))
                fail("ORA-00933: hierarchical queries (LEVEL) are not supported", t);
        }
        // NEXTVAL or CURRVAL as the last part makes a Sequence node whose path is the sequence
        // name without that part: seq.NEXTVAL gives path [seq] and text NEXTVAL.
        if (path.size() >= 2 && !last.quoted &&
            (equalsIgnoreCase(last.text, "NEXTVAL") || equalsIgnoreCase(last.text, "CURRVAL"))) {
            Expr* e = make(Expr::K::Sequence, t);
            e->text = upper(last.text);
            path.pop_back();
            e->path = std::move(path);
            return e;
        }
        Expr* e = make(Expr::K::Column, t);
        e->path = std::move(path);
        return e;
    }

    Expr* callExpr(std::vector<Name> path, const Token& t) {
        DepthGuard guard(*this);
        Expr* e = make(Expr::K::Call, t);
        e->path = std::move(path);
        // An empty list, a lone '*' as in COUNT(*), or expressions with an optional
        // DISTINCT/UNIQUE or ALL are accepted; a '=>' after an argument is refused.
        expectOp("(", "ORA-00906: missing left parenthesis");
        if (acceptOp(")")) {
        } else if (op("*") && op(")", 1)) {
            e->starArg = true;
            i_ += 2;
        } else {
            if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) e->distinct = true;
            else acceptWord("ALL");
            do {
                e->list.push_back(expr());
                if (op("=>")) fail("ORA-00907: named arguments are not supported", cur());
            } while (acceptOp(","));
            expectOp(")", "ORA-00907: missing right parenthesis");
        }
        if (word("KEEP") || (word("WITHIN") && word("GROUP", 1)))
            fail("ORA-00923: KEEP and WITHIN GROUP are not supported", cur());
        // OVER may hold PARTITION BY and ORDER BY lists; ROWS and RANGE frames are refused.
        if (acceptWord("OVER")) {
            e->over = true;
            expectOp("(", "ORA-00906: missing left parenthesis");
            if (word("PARTITION") && word("BY", 1)) {
                i_ += 2;
                do e->partition.push_back(expr());
                while (acceptOp(","));
            }
            if (word("ORDER") && word("BY", 1)) {
                i_ += 2;
                orderItems(e->overOrder);
            }
            if (word("ROWS") || word("RANGE")) fail("ORA-00907: window frames are not supported", cur());
            expectOp(")", "ORA-00907: missing right parenthesis");
        }
        return e;
    }

    Expr* castExpr() {
        const Token& t = cur();
        // Skips CAST and the '(' that identifierExpr already checked.
        i_ += 2;
        Expr* e = make(Expr::K::Cast, t);
        e->a = expr();
        expectWord("AS", "ORA-00905: missing keyword");
        std::string type;
        // The type words are joined by single spaces in upper case, so "double precision" becomes
        // "DOUBLE PRECISION". A size in parentheses is skipped without being stored, so
        // VARCHAR2(10) keeps only "VARCHAR2".
        while (cur().kind == Tok::Ident && !op("(")) {
            if (!type.empty()) type.push_back(' ');
            type += upper(cur().text);
            ++i_;
        }
        if (type.empty()) fail("ORA-00902: invalid datatype", cur());
        if (acceptOp("(")) {
            while (cur().kind != Tok::End && !op(")")) ++i_;
            expectOp(")", "ORA-00907: missing right parenthesis");
        }
        expectOp(")", "ORA-00907: missing right parenthesis");
        e->text = type;
        return e;
    }

    Expr* extractExpr() {
        const Token& t = cur();
        i_ += 2;
        Expr* e = make(Expr::K::Extract, t);
        static constexpr std::string_view fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        // The field must be one of the six listed words; the cursor then passes it and FROM.
        for (std::string_view f : fields)
            if (word(f)) e->text = std::string(f);
        if (e->text.empty()) fail("ORA-00907: invalid EXTRACT field", cur());
        ++i_;
        expectWord("FROM", "ORA-00923: FROM keyword not found where expected");
        e->a = expr();
        expectOp(")", "ORA-00907: missing right parenthesis");
        return e;
    }

    Expr* trimExpr() {
        const Token& t = cur();
        i_ += 2;
        Expr* e = make(Expr::K::Trim, t);
        // a holds the characters to remove and b the source; BOTH is the default. TRIM('x' FROM s)
        // gives a = 'x' and b = s, while TRIM(s) and TRIM(LEADING FROM s) leave a empty.
        e->text = "BOTH";
        if (word("LEADING") || word("TRAILING") || word("BOTH")) {
            e->text = upper(cur().text);
            ++i_;
            if (!acceptWord("FROM")) {
                e->a = expr();
                expectWord("FROM", "ORA-00923: FROM keyword not found where expected");
            }
            e->b = expr();
        } else {
            Expr* first = expr();
            if (acceptWord("FROM")) {
                e->a = first;
                e->b = expr();
            } else {
                e->b = first;
            }
        }
        expectOp(")", "ORA-00907: missing right parenthesis");
        return e;
    }
};

}  // namespace

// The tokens must come from tokenize over this same source: the parser relies on the closing End
// token, and positions in messages are described against the source. The returned statements live
// in the arena.
std::vector<Statement*> parseRequest(std::string_view source, const std::vector<Token>& tokens, Arena& arena) {
    Parser p(source, tokens, arena);
    return p.request();
}

}  // namespace dialect::detail
