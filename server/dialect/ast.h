// Syntax tree of the Oracle statements the dialect accepts, the parser that builds it from
// tokens and the printer that writes SQLite text from it.
#pragma once

#include "dialect.h"
#include "lexer.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace dialect::detail {

// An identifier: unquoted names keep their spelling (SQLite compares them ignoring case),
// quoted ones hold the name between the quotes.
struct Name {
    std::string text;
    bool quoted = false;
};

struct Expr;
struct Query;

struct OrderItem {
    Expr* e = nullptr;
    bool desc = false;
    int nulls = 0;  // 0 unspecified, 1 NULLS FIRST, 2 NULLS LAST
};

struct Expr {
    enum class K {
        Number, String, Null, Column, Neg, Not, Binary, Like, Between, In, IsNull, Exists, Call, Case,
        Subquery, Tuple, Rownum, Sysdate, Sequence, Cast, Extract, Trim, Quantified, DateLiteral,
    };
    K k = K::Null;
    std::string op;            // Binary / Quantified operator: AND OR = <> < <= > >= + - * / ||
    std::string text;          // Number text, String value, Cast type, Extract field, Trim mode,
                               // Sequence NEXTVAL/CURRVAL, Quantified ANY/ALL
    std::vector<Name> path;    // Column path, Call name, Sequence name path
    bool negated = false;      // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL, NOT EXISTS
    bool outer = false;        // Column marked with (+)
    bool distinct = false;     // aggregate call with DISTINCT
    bool starArg = false;      // COUNT(*)
    Expr* a = nullptr;
    Expr* b = nullptr;
    Expr* c = nullptr;
    std::vector<Expr*> list;   // call arguments, IN list, tuple, CASE when/then pairs
    Query* sub = nullptr;      // subquery
    bool over = false;         // analytic call
    std::vector<Expr*> partition;
    std::vector<OrderItem> overOrder;
    std::size_t tokBegin = 0, tokEnd = 0;  // source tokens, for Oracle's column labels
    std::size_t pos = 0;                   // source offset, for error messages
    int depth = 1;                         // height of the tree below, subqueries included
};

struct TableRef {
    enum class K { Table, Subquery, Join };
    K k = K::Table;
    std::vector<Name> name;
    Name alias;
    bool hasAlias = false;
    Query* sub = nullptr;
    TableRef* left = nullptr;
    TableRef* right = nullptr;
    std::string joinType;  // "JOIN", "LEFT JOIN", "CROSS JOIN", "NATURAL JOIN", ...
    Expr* on = nullptr;
    std::vector<Name> usingCols;
    std::size_t pos = 0;
};

struct SelectItem {
    Expr* e = nullptr;
    bool star = false;
    std::vector<Name> starQualifier;
    Name alias;
    bool hasAlias = false;
    std::size_t tokBegin = 0, tokEnd = 0;
};

struct Block {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef*> from;
    Expr* where = nullptr;
    std::vector<Expr*> groupBy;
    Expr* having = nullptr;
    std::size_t pos = 0;
    // Filled by the printer: LIMIT taken from ROWNUM conditions.
    std::optional<std::int64_t> limit;
};

struct SetExpr {
    Block* block = nullptr;
    Query* paren = nullptr;
    SetExpr* left = nullptr;
    SetExpr* right = nullptr;
    std::string op;  // UNION, UNION ALL, MINUS, INTERSECT
};

struct Cte {
    Name name;
    std::vector<Name> cols;
    Query* q = nullptr;
};

struct Query {
    std::vector<Cte> with;
    SetExpr* body = nullptr;
    std::vector<OrderItem> orderBy;
    Expr* fetchFirst = nullptr;  // FETCH FIRST n ROWS ONLY
    Expr* offset = nullptr;      // OFFSET n ROWS
    int depth = 1;               // height of the tree below
};

struct SetClause {
    std::vector<Name> cols;
    Expr* value = nullptr;
    bool tuple = false;
};

struct Statement {
    enum class K {
        Query, Insert, Update, Delete, Nothing,
        Copy,            // passed on token by token: CREATE TABLE / INDEX, DROP TABLE / VIEW / INDEX
        CreateTableAs,   // CREATE TABLE name AS query
        CreateView,      // CREATE [OR REPLACE] VIEW name [(columns)] AS query
        CreateSequence,  // CREATE SEQUENCE name [START WITH n] [INCREMENT BY k]
        DropSequence,
    };
    K k = K::Nothing;
    Query* q = nullptr;
    std::vector<Name> table;
    Name alias;
    bool hasAlias = false;
    std::vector<Name> columns;
    std::vector<std::vector<Expr*>> rows;
    std::vector<SetClause> sets;
    Expr* where = nullptr;
    // Copy: the tokens of the statement; CreateTableAs: CREATE .. AS; CreateView: from the
    // view's name to AS, the name ending at nameEnd.
    std::size_t tokBegin = 0, tokEnd = 0, nameEnd = 0;
    bool orReplace = false;                 // CREATE OR REPLACE VIEW
    std::string sequence;                   // CreateSequence, DropSequence: the name as stored
    std::int64_t start = 1, increment = 1;  // CreateSequence
    std::size_t pos = 0;
};

// Owns every node of one translation.
struct Arena {
    std::deque<Expr> exprs;
    std::deque<Query> queries;
    std::deque<Block> blocks;
    std::deque<SetExpr> sets;
    std::deque<TableRef> tables;
    std::deque<Statement> statements;
    Expr* expr() { return &exprs.emplace_back(); }
    Query* query() { return &queries.emplace_back(); }
    Block* block() { return &blocks.emplace_back(); }
    SetExpr* set() { return &sets.emplace_back(); }
    TableRef* table() { return &tables.emplace_back(); }
    Statement* statement() { return &statements.emplace_back(); }
};

// Thrown inside the parser and printer; translate() turns it into Translation::error.
struct SqlError {
    std::string message;
};

// Parses a whole request: one statement (with an optional trailing ';' or '/') or an
// anonymous block BEGIN ... END, whose statements come back in order.
std::vector<Statement*> parseRequest(std::string_view source, const std::vector<Token>& tokens, Arena& arena);

// Writes the SQLite text of one statement (CREATE SEQUENCE and CREATE OR REPLACE VIEW give
// two) to out. Calls of the caller's functions are written as dialect::callName(name)(.., 0).
// sizeHint: the room to reserve for the text.
void printStatement(std::string_view source, const std::vector<Token>& tokens, const Functions& functions,
                    Statement* s, std::size_t sizeHint, std::vector<std::string>& out,
                    Target target = Target::Sqlite, std::vector<std::string>* longLabels = nullptr);

}  // namespace dialect::detail
