// The Oracle dialect against a real in-memory SQLite database: Oracle statements in,
// Oracle's answers out.
#include "dialect/dialect.h"
#include "dialect/values.h"
#include "dialect_cases.h"
#include "hostile_sql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <random>
#include <string>

namespace {

using dialect_cases::kFixture;

class Db {
public:
    Db() {
        sqlite3_open(":memory:", &db_);
        dialect::install(db_);
    }
    // sqlite3_close answers SQLITE_BUSY while any prepared statement is still unfinalized, so this
    // expectation catches a path through run that returns without finalizing.
    ~Db() { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK) << "a statement was left open"; }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs text straight through SQLite with no translation, which suits kFixture because it is
    // already SQLite syntax; a failing ASSERT here returns only from exec, not from the calling
    // test.
    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
    }

    // Runs an Oracle statement through the dialect. Rows of the last statement come back as
    // lines of '|'-separated values (through appendValueText), or "ERROR: " + the message.
    std::string run(std::string_view oracleSql, std::vector<std::string>* labels = nullptr) {
        // One Oracle text can become several statements, since a block yields one per inner
        // statement; a translation error returns before the database is touched.
        const dialect::Translation t = dialect::translate(oracleSql);
        if (!t.error.empty()) return "ERROR: " + t.error;
        std::string rows;
        for (std::size_t s = 0; s < t.statements.size(); ++s) {
            sqlite3_stmt* stmt = nullptr;
            // A prepare failure returns at once, so later statements of a block do not run;
            // appending the translated text shows what SQLite was actually given.
            if (sqlite3_prepare_v2(db_, t.statements[s].c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                return "ERROR: " + std::string(sqlite3_errmsg(db_)) + " in " + t.statements[s];
            // Cleared for each statement, so only the last statement's rows are returned; a block
            // ending in an update therefore returns "".
            rows.clear();
            const int cols = sqlite3_column_count(stmt);
            // Labels are likewise replaced per statement and are read from the prepared statement
            // before any step.
            if (labels) {
                labels->clear();
                for (int c = 0; c < cols; ++c) labels->push_back(dialect::columnName(stmt, c));
            }
            int rc;
            // Rows are joined by '\n' with no trailing newline: zero rows give "", one row gives
            // just that row.
            bool first = true;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (!first) rows += '\n';
                first = false;
                for (int c = 0; c < cols; ++c) {
                    if (c) rows += '|';
                    dialect::appendValueText(stmt, c, rows);
                }
            }
            // Any step result other than SQLITE_DONE counts as a runtime failure; the message is
            // read before finalize, keeping it tied to the failed step.
            const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            if (!error.empty()) return "ERROR: " + error;
        }
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// Each test gets a fresh database holding the kFixture tables, with SYSDATE pinned so date results
// are fixed.
class Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        dialect::fixSysdate("2024-05-15 10:30:00");
        db.exec(kFixture);
    }
    void TearDown() override { dialect::fixSysdate(""); }
    // A member is constructed before SetUp runs, so every test starts from a new in-memory
    // database and writes in one test never reach another.
    Db db;
};

using dialect_cases::Case;

// Single values, as "select <expression> from dual" returns them.
TEST_F(Dialect, ExpressionsGiveOraclesValues) {
    // Every expression is wrapped as "select <expression> from dual"; on failure only the bare
    // expression is printed.
    const auto& cases = dialect_cases::kExpressions;
    for (const Case& c : cases)
        EXPECT_EQ(db.run(std::string("select ") + c.sql + " from dual"), c.expected) << c.sql;
}

TEST_F(Dialect, QueriesGiveOraclesRows) {
    const auto& cases = dialect_cases::kQueries;
    for (const Case& c : cases) EXPECT_EQ(db.run(c.sql), c.expected) << c.sql;
}

TEST_F(Dialect, AnonymousBlockRunsItsStatementsInOrder) {
    const dialect::Translation t = dialect::translate(
        "begin update emp set amt = amt + 1 where id = 1; null; update emp set name = 'Q' where id = 4; commit; end;");
    ASSERT_EQ(t.error, "");
    // The block's "null;" and "commit;" produce no statements, leaving only the two updates.
    ASSERT_EQ(t.statements.size(), 2u);
    // Both updates run in order; the result is "" because the last one returns no columns.
    EXPECT_EQ(db.run("begin update emp set amt = amt + 1 where id = 1; update emp set name = 'Q' where id = 4; end;"), "");
    // Row 1 goes from 12.50 to 13.5; row 4 has a NULL amount, printed as an empty field, and its
    // new name Q.
    EXPECT_EQ(db.run("select amt, name from emp where id in (1, 4) order by id"), "13.5|张三\n|Q");
    EXPECT_TRUE(dialect::translate("commit").statements.empty());
}

TEST_F(Dialect, WritesStoreOraclesValues) {
    EXPECT_EQ(db.run("insert into emp (id, name, hired) values (6, '', sysdate)"), "");
    EXPECT_EQ(db.run("select count(*) from emp where id = 6 and name is null and hired = sysdate"), "1");
    // The fixture amounts sum to 12.5 + 0.5 + 100 + 7 = 120, and the new row 6 has none; 132.5
    // means exactly one amount, 12.5, was doubled.
    EXPECT_EQ(db.run("update emp set amt = amt * 2 where amt is not null and rownum <= 1"), "");
    EXPECT_EQ(db.run("select sum(amt) from emp"), "132.5");
    // Oracle's DELETE without FROM is accepted; the count then returns to the fixture's 5 rows.
    EXPECT_EQ(db.run("delete emp where id = 6"), "");
    EXPECT_EQ(db.run("select count(*) from emp"), "5");
    // The first nextval yields 1 and currval in the same row sees that value; the next call moves
    // on to 2.
    EXPECT_EQ(db.run("select s1.nextval, s1.currval from dual"), "1|1");
    EXPECT_EQ(db.run("select s1.nextval from dual"), "2");
}

TEST_F(Dialect, ColumnsCarryOraclesLabels) {
    std::vector<std::string> labels;
    db.run("select e.name, e.name \"Mixed\", e.amt * 2 dbl, to_char(e.hired, 'yyyy'), nvl(e.amt, 0), count(*) "
           "from emp e where id = 1 group by e.name, e.amt, e.hired",
           &labels);
    // Unquoted names and aliases come back upper-case, a quoted alias keeps its case, and an
    // unaliased expression shows as its upper-cased text with spaces removed.
    EXPECT_EQ(labels, (std::vector<std::string>{"NAME", "Mixed", "DBL", "TO_CHAR(E.HIRED,'YYYY')", "NVL(E.AMT,0)", "COUNT(*)"}));
    db.run("select * from dept", &labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"ID", "DNAME", "KIND"}));
    // d.* expands to dept's three columns, and a repeated label such as ID is kept rather than
    // renamed.
    db.run("select d.*, e.id from dept d, emp e where e.dept = d.id and rownum = 1", &labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"ID", "DNAME", "KIND", "ID"}));
    db.run("SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD HH24:MI:SS') NowSysdate  FROM DUAL", &labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"NOWSYSDATE"}));
}

TEST_F(Dialect, BadStatementsGiveClearErrors) {
    const Case cases[] = {
        {"", "ORA-00900"},
        {"   -- only a comment", "ORA-00900"},
        {"select 'abc from dual", "ORA-01756"},
        {"select \"abc from dual", "ORA-01740"},
        {"select 1 from dual /* open", "ORA-01742"},
        {"select 1 from dual; select 2 from dual", "ORA-00933"},
        {"select from emp", "ORA-00936"},
        {"select id from emp where", "ORA-00936"},
        {"select id from emp where id = (1", "ORA-00907"},
        {"select e.id from emp e, dept d where e.dept = d.id(+) or d.kind(+) = 'A'", "ORA-01719"},
        {"select e.id from emp e, dept d where e.dept = d.id(+) and d.id = e.dept(+)", "ORA-01416"},
        {"select e.id from emp e, dept d where dept = d.id(+) and e.id = id(+)", "ORA-00918"},
        {"select id from emp where rownum < id", "ROWNUM"},
        {"select nvl(1) from dual", "ORA-00909"},
        {"select :x from dual", "bind"},
        {"select id from emp connect by prior id = dept", "CONNECT BY"},
        {"begin end;", "PLS-00103"},
        {"drop user scott", "ORA-00950"},
        // failures while running
        {"select to_number('1x') from dual", "ORA-01722"},
        {"select 1/0 from dual", "ORA-01476"},
        {"select to_date('2024-02-30', 'yyyy-mm-dd') from dual", "ORA-01839"},
        {"select to_date('2024-05-01 10:00', 'yyyy-mm-dd') from dual", "ORA-01830"},
        {"select hired + hired from emp", "ORA-00975"},
        {"select to_char(sysdate, 'yyyy-qq-bogus') from dual", "ORA-01821"},
        {"select s9.currval from dual", "ORA-08002"},
    };
    // Each bad statement must yield text that begins with "ERROR: " and contains the expected
    // code; some fail in translation, the rest while SQLite runs them.
    for (const Case& c : cases) {
        const std::string r = db.run(c.sql);
        EXPECT_EQ(r.rfind("ERROR: ", 0), 0u) << c.sql << " -> " << r;
        EXPECT_NE(r.find(c.expected), std::string::npos) << c.sql << " -> " << r;
    }
}

// Hostile text never crashes the translation: every prefix of a real statement, deep
// nesting and random token soup either translate or give an error.
TEST_F(Dialect, AnyTextTranslatesOrFailsCleanly) {
    const std::string sql =
        "SELECT e.id, nvl(d.dname, '无') dn, to_char(e.hired, 'yyyy-mm-dd') h, decode(e.dept, 10, 'x', 'y') k "
        "FROM emp e, dept d /* hint */ WHERE e.dept = d.id(+) AND e.name <> 'it''s' "
        "AND e.amt BETWEEN -1 AND 1e3 GROUP BY e.id, d.dname, e.hired, e.dept HAVING count(*) >= 1 "
        "UNION SELECT 9, q'[a]', '', '' FROM dual WHERE rownum <= 3 ORDER BY 1";
    // The full statement must run without error before its prefixes are tried.
    ASSERT_EQ(db.run(sql).rfind("ERROR", 0), std::string::npos) << db.run(sql);
    for (std::size_t n = 0; n <= sql.size(); ++n) {
        const dialect::Translation t = dialect::translate(std::string_view(sql).substr(0, n));
        // For each prefix, from empty to the whole text, exactly one of error and statements is
        // non-empty.
        EXPECT_NE(t.error.empty(), t.statements.empty()) << sql.substr(0, n);
        // The result is ignored; the check is that run returns, and the Db destructor then
        // confirms no statement was left unfinalized.
        db.run(sql.substr(0, n));  // statements that translate still prepare or fail cleanly
    }
    // 5000 nested parentheses must be refused as too deeply nested rather than recursed into.
    const std::string deep = "select " + std::string(5000, '(') + "1" + std::string(5000, ')') + " from dual";
    EXPECT_NE(dialect::translate(deep).error.find("nested"), std::string::npos);
    std::string longAnd = "select 1 from dual where 1 = 1", longConcat = "select length('x'";
    for (int k = 0; k < 100000; ++k) longAnd += " and 1 = 1";
    for (int k = 0; k < 300; ++k) longConcat += " || 'x'";
    EXPECT_NE(dialect::translate(longAnd).error.find("nested"), std::string::npos);
    // A chain of 300 concatenations onto 'x' is accepted and gives 301 characters, while the
    // 100,000-term AND chain above is refused as nested.
    EXPECT_EQ(db.run(longConcat + ") from dual"), "301");

    const char* pieces[] = {"select", "from", "where", "(", ")", ",", "'x'", "''", "\"Q\"", "1", ".5", "+", "-",
                            "||", "(+)", "rownum", "dual", "emp", "e.id", "and", "or", "not", "in", "is",
                            "null", "case", "when", "then", "end", "union", "minus", "order", "by", "group",
                            "begin", ";", "=", "<", "decode", "nvl", "*", "/", "--", "/*", "*/", "'", "\""};
    // A fixed seed makes the token soup the same on every run; each round uses 0 to 29 pieces.
    std::mt19937 rng(20240515);
    for (int round = 0; round < 3000; ++round) {
        std::string soup;
        const int len = static_cast<int>(rng() % 30);
        for (int k = 0; k < len; ++k) soup += std::string(pieces[rng() % std::size(pieces)]) + " ";
        // the PostgreSQL printing of the same tree gives text or an error too
        const dialect::Translation pg = dialect::translate(soup, dialect::Functions{}, dialect::Target::Postgres);
        EXPECT_NE(pg.error.empty(), pg.statements.empty()) << soup;
        const dialect::Translation t = dialect::translate(soup);
        EXPECT_EQ(t.error, pg.error) << soup;
        if (t.error.empty())
            for (const std::string& s : t.statements) {
                sqlite3_stmt* stmt = nullptr;
                // The prepare result is ignored; this only exercises SQLite on the translated
                // text, and finalizing a null statement does nothing.
                sqlite3_prepare_v2(db.handle(), s.c_str(), -1, &stmt, nullptr);
                sqlite3_finalize(stmt);
            }
    }
}

// Text whose length alone would drive the translation deep (a compound of 20,000 SELECTs
// once overflowed the stack) or large is refused with a clear error; text at the limits
// still translates and runs.
TEST_F(Dialect, LongAndDeepStatementsAreRefusedClearly) {
    // Each hostile input must give no statements and an error containing that input's expected
    // text.
    for (const hostile::Input& in : hostile::inputs()) {
        const dialect::Translation t = dialect::translate(in.sql);
        EXPECT_TRUE(t.statements.empty()) << in.name;
        EXPECT_NE(t.error.find(in.error), std::string::npos) << in.name << ": " << t.error;
    }
    std::string rows = db.run(hostile::unionAll(500));
    // 500 SELECTs give 500 rows, which is 499 newlines; 501 are refused with ORA-01795.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 499) << rows.substr(0, 300);
    EXPECT_NE(db.run(hostile::unionAll(501)).find("ORA-01795"), std::string::npos);
    std::string joins = "select count(*) from dual d0";
    // k from 1 to 63 adds 63 tables to d0, joined alternately with JOIN ... ON (odd k) and commas,
    // for 64 tables; one more must be refused.
    for (int k = 1; k < 64; ++k) joins += k % 2 ? " join dual d" + std::to_string(k) + " on 1 = 1" : ", dual d" + std::to_string(k);
    EXPECT_EQ(db.run(joins), "1");
    EXPECT_NE(db.run(joins + ", dual d64").find("ORA-01795: maximum number of tables"), std::string::npos);
    EXPECT_EQ(db.run(hostile::nestedDecode(2, 120)), "1");
    // 90 nested parentheses still translate and run, well short of the 5000 refused earlier.
    EXPECT_EQ(db.run("select " + hostile::repeat("(", 90) + "1" + hostile::repeat(")", 90) + " from dual"), "1");
    // a long block is many small statements, not one large one
    const dialect::Translation block =
        dialect::translate("begin " + hostile::repeat("insert into n10 values (1); ", 20000) + "end;");
    EXPECT_EQ(block.error, "");
    EXPECT_EQ(block.statements.size(), 20000u);
    // The capacities of all 20,000 statement strings must stay under 10 << 20 bytes (10,485,760),
    // so no statement keeps a buffer sized for the whole block.
    std::size_t capacity = 0;
    for (const std::string& s : block.statements) capacity += s.capacity();
    EXPECT_LT(capacity, 10u << 20);
}

}  // namespace

// Amount texts take a shortcut through whole cents; it must always agree with the general
// number-to-text conversion, and step aside for values that are not whole cents.
TEST(AmountText, CentsShortcutAgreesWithTheGeneralConversion) {
    using dialect::detail::appendCentsText;
    using dialect::detail::oracleText;
    // Each of these is treated as whole cents, including 0.1 + 0.2 and 0.07 * 3, which are not
    // exact in binary; the shortcut must accept it and match oracleText.
    for (double v : {0.0, 0.5, -0.5, 0.05, 12.5, 100.0, 0.1 + 0.2, 1234567890123.45, -0.01, 0.07 * 3, 99.99}) {
        std::string s;
        ASSERT_TRUE(appendCentsText(v, s)) << v;
        EXPECT_EQ(s, oracleText(v)) << v;
    }
    for (double v : {0.125, 1.0 / 3.0, 1e-7, 123456789012345.6, 1e300}) {
        std::string s;
        // For these values the shortcut must decline and leave s untouched, so the caller falls
        // back to the general conversion.
        EXPECT_FALSE(appendCentsText(v, s)) << v;
        EXPECT_TRUE(s.empty());
    }
    std::mt19937_64 rng(42);
    // Amounts of up to ±1e9 in whole cents; b is kept within ±999.99 by the modulo.
    std::uniform_int_distribution<std::int64_t> cents(-100000000000, 100000000000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 200000; ++i) {
        // Amounts as a program computes them: cents divided, sums and products of a few.
        const double a = static_cast<double>(cents(rng)) / 100.0;
        const double b = static_cast<double>(cents(rng) % 100000) / 100.0;
        // any(rng) mostly lands off whole cents; agreement is required only when the shortcut
        // accepts a value.
        for (double v : {a, a + b, a - b, b * 3, any(rng)}) {
            std::string s;
            if (appendCentsText(v, s)) {
                // Seventeen significant digits print the double exactly, so a failing value can be
                // reproduced.
                ASSERT_EQ(s, oracleText(v)) << std::setprecision(17) << v;
            }
        }
    }
}
