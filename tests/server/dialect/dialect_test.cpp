// The Oracle dialect against a real in-memory SQLite database: Oracle statements in,
// Oracle's answers out.
#include "dialect/dialect.h"
#include "dialect/values.h"
#include "hostile_sql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <random>
#include <string>

namespace {

constexpr const char* kFixture = R"(
create table emp (id integer primary key, name text, dept integer, amt numeric, hired text);
create table dept (id integer primary key, dname text, kind text);
create table n10 (n integer);
insert into dept values (10, 'sales', 'A'), (20, 'ops', 'B'), (30, 'empty', 'A');
insert into emp values
  (1, '张三', 10, 12.50, '2024-01-31 09:00:00'),
  (2, '李四', 20, 0.5,   '2024-02-29 18:30:00'),
  (3, '王五', 10, 100,   '2023-12-01 00:00:00'),
  (4, 'Zed',  99, NULL,  NULL),
  (5, NULL,   NULL, 7,   '2024-05-15 08:00:00');
insert into n10 values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9);
)";

class Db {
public:
    Db() {
        sqlite3_open(":memory:", &db_);
        dialect::install(db_);
    }
    ~Db() { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK) << "a statement was left open"; }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return db_; }

    void exec(const std::string& sql) {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
    }

    // Runs an Oracle statement through the dialect. Rows of the last statement come back as
    // lines of '|'-separated values (through appendValueText), or "ERROR: " + the message.
    std::string run(std::string_view oracleSql, std::vector<std::string>* labels = nullptr) {
        const dialect::Translation t = dialect::translate(oracleSql);
        if (!t.error.empty()) return "ERROR: " + t.error;
        std::string rows;
        for (std::size_t s = 0; s < t.statements.size(); ++s) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, t.statements[s].c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                return "ERROR: " + std::string(sqlite3_errmsg(db_)) + " in " + t.statements[s];
            rows.clear();
            const int cols = sqlite3_column_count(stmt);
            if (labels) {
                labels->clear();
                for (int c = 0; c < cols; ++c) labels->push_back(dialect::columnName(stmt, c));
            }
            int rc;
            bool first = true;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (!first) rows += '\n';
                first = false;
                for (int c = 0; c < cols; ++c) {
                    if (c) rows += '|';
                    dialect::appendValueText(stmt, c, rows);
                }
            }
            const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            if (!error.empty()) return "ERROR: " + error;
        }
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

class Dialect : public ::testing::Test {
protected:
    void SetUp() override {
        dialect::fixSysdate("2024-05-15 10:30:00");
        db.exec(kFixture);
    }
    void TearDown() override { dialect::fixSysdate(""); }
    Db db;
};

struct Case {
    const char* sql;
    const char* expected;
};

// Single values, as "select <expression> from dual" returns them.
TEST_F(Dialect, ExpressionsGiveOraclesValues) {
    const Case cases[] = {
        // numbers to text
        {"to_char(12.50)", "12.5"},
        {"to_char(0.5)", ".5"},
        {"-0.5", "-.5"},
        {"100", "100"},
        {"0.1 + 0.2", ".3"},
        {"7/2", "3.5"},
        {"6/3", "2"},
        {"to_number('12.50') * 2", "25"},
        {"to_char(1234.5, '9999990.00')", "    1234.50"},
        {"to_char(0.5, 'fm9990.00')", "0.50"},
        {"to_char(-3, 'FM999')", "-3"},
        {"to_char(12345, '99')", "###"},
        {"to_char(1234567.891, 'fm9,999,999.99')", "1,234,567.89"},
        // '' is NULL; || takes NULL as ''
        {"nvl('', 'a')", "a"},
        {"'a' || null || 'b' || 1.5", "ab1.5"},
        {"null || ''", ""},
        {"nvl2('', 'has', 'none')", "none"},
        {"decode(2, 1, 'x', 2, 'y', 'z')", "y"},
        {"decode(null, null, 'n', 'v')", "n"},
        {"decode(3, 1, 'x')", ""},
        {"case when 1 = 1 then 'y' else 'n' end", "y"},
        // strings
        {"substr('abcdef', 0, 2)", "ab"},
        {"substr('abcdef', -3, 2)", "de"},
        {"substr('中文字符', 2, 2)", "文字"},
        {"nvl(substr('ab', 30, 1), '0')", "0"},
        {"instr('abcabc', 'c', 1, 2) || instr('abcabc', 'b', -1) || instr('abc', 'x')", "650"},
        {"length('中文') || length('')", "2"},
        {"lpad('7', 3, '0') || rpad('ab', 4, '*') || lpad('abcd', 2)", "007ab**ab"},
        {"trim('  x  ') || ltrim('0012', '0') || rtrim('xyy', 'y') || trim(leading '0' from '007')", "x12x7"},
        {"replace('a-b-c', '-', '') || translate('abc', 'ab', 'B')", "abcBc"},
        {"upper('ab') || lower('CD') || initcap('hello world')", "ABcdHello World"},
        {"greatest(1, 3, 2) || least('b', 'a')", "3a"},
        // numbers
        {"round(2.5) || ' ' || round(-2.5) || ' ' || round(1.005, 2) || ' ' || round(1234, -2)", "3 -3 1.01 1200"},
        {"trunc(1.999, 2) || ' ' || trunc(-1.5)", "1.99 -1"},
        {"mod(-7, 3) || ' ' || mod(5, 0) || ' ' || mod(7.5, 2)", "-1 5 1.5"},
        {"abs(-3) + sign(-2)", "2"},
        {"ceil(1.2) || ' ' || floor(-1.2)", "2 -2"},
        // dates (SYSDATE is fixed at 2024-05-15 10:30:00)
        {"sysdate", "2024-05-15 10:30:00"},
        {"to_char(sysdate, 'yyyy-mm-dd hh24:mi:ss')", "2024-05-15 10:30:00"},
        {"to_char(sysdate, 'YYYYMMDD') || ' ' || to_char(sysdate, 'yyyymm') || ' ' || to_char(sysdate, 'hh24')",
         "20240515 202405 10"},
        {"to_char(sysdate, 'yyyy-dd-mm')", "2024-15-05"},
        {"to_char(sysdate, 'Mon dd, YYYY HH:MI AM Dy')", "May 15, 2024 10:30 AM Wed"},
        {"trunc(sysdate)", "2024-05-15 00:00:00"},
        {"trunc(sysdate, 'mm')", "2024-05-01 00:00:00"},
        {"sysdate + 1", "2024-05-16 10:30:00"},
        {"sysdate - 0.5", "2024-05-14 22:30:00"},
        {"to_date('2024-05-16', 'yyyy-mm-dd') - to_date('2024-05-15 18:00:00', 'yyyy-mm-dd hh24:mi:ss')", ".25"},
        {"to_date('20240501', 'yyyymmdd')", "2024-05-01 00:00:00"},
        {"to_date('15-MAY-24', 'dd-mon-rr')", "2024-05-15 00:00:00"},
        {"to_date('2024-5-1 8:05', 'yyyy-mm-dd hh24:mi:ss')", "2024-05-01 08:05:00"},
        {"add_months(to_date('2024-01-31', 'yyyy-mm-dd'), 1)", "2024-02-29 00:00:00"},
        {"add_months(to_date('2024-02-29', 'yyyy-mm-dd'), 12)", "2025-02-28 00:00:00"},
        {"last_day(to_date('2023-02-10', 'yyyy-mm-dd'))", "2023-02-28 00:00:00"},
        // contest year start and contest month start of the contest screens
        {"to_char(last_day(add_months(trunc(to_date('2024-05-10','yyyy-mm-dd'),'yyyy'),-2))+21,'yyyy-mm-dd')", "2023-12-21"},
        {"to_char(trunc(last_day(add_months(to_date('2024-05-10','yyyy-mm-dd'),-1)),'MM')+20,'yyyy-mm-dd')", "2024-04-21"},
        // days since a removal, the removal day counting as day 1 (cold number release)
        {"nvl(trunc((trunc(sysdate,'dd') - trunc(to_date('2024-01-01','yyyy-mm-dd'),'dd'))+1,0),0)", "136"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.run(std::string("select ") + c.sql + " from dual"), c.expected) << c.sql;
}

TEST_F(Dialect, QueriesGiveOraclesRows) {
    const Case cases[] = {
        // '' never equals anything, NULL included
        {"select count(*) from emp where name = ''", "0"},
        {"select count(*) from emp where name <> ''", "0"},
        {"select nvl(name, '无名') || '/' || 'x' || name || 'y' from emp where id = 5", "无名/xy"},
        // (+) outer joins
        {"select e.id, d.dname from emp e, dept d where e.dept = d.id(+) order by e.id", "1|sales\n2|ops\n3|sales\n4|\n5|"},
        {"select e.id, d.dname from emp e, dept d where e.dept = d.id(+) and d.kind(+) = 'A' order by e.id",
         "1|sales\n2|\n3|sales\n4|\n5|"},
        {"select e.id from dept d, emp e where e.dept = d.id(+) and d.kind = 'A' order by 1", "1\n3"},
        {"select d.dname, count(e.id) n from dept d, emp e where d.id = e.dept(+) group by d.dname order by d.dname",
         "empty|0\nops|1\nsales|2"},
        // ROWNUM limits, counted before sorting and grouping
        {"select id from emp where rownum < 3 order by id", "1\n2"},
        {"select id from emp where dept = 20 and rownum = 1", "2"},
        {"select count(*) from emp where rownum <= 2", "2"},
        {"select id from emp where rownum > 1", ""},
        {"select * from (select id from emp order by amt desc) where rownum <= 2", "4\n3"},
        {"select name from emp where id = (select id from emp where dept = 20 and rownum < 2)", "李四"},
        {"select id from emp where id = 1 and rownum = 1 union all select id from emp where rownum < 3", "1\n1\n2"},
        // set operators
        {"select dept from emp union select id from dept minus select 20 from dual order by 1", "10\n30\n99\n"},
        {"select id from emp where id < 3 union all select id from emp where id < 2 order by 1", "1\n1\n2"},
        {"(select id from emp where id = 1) union (select id from emp where id = 3) order by 1 desc", "3\n1"},
        // text sorts by GBK code (pinyin order), NULLs last ascending and first descending
        {"select name from emp where name is not null order by name", "Zed\n李四\n王五\n张三"},
        {"select id from emp order by amt", "2\n5\n1\n3\n4"},
        {"select id from emp order by amt desc", "4\n3\n1\n5\n2"},
        {"select id from emp order by amt nulls first", "4\n2\n5\n1\n3"},
        // grouping, distinct, subqueries
        {"select dept, count(*) n, sum(amt) s from emp group by dept having count(*) > 1", "10|2|112.5"},
        {"select distinct dept from emp where dept is not null order by dept desc", "99\n20\n10"},
        {"select id from emp e where exists (select 1 from dept d where d.id = e.dept and d.kind = 'B')", "2"},
        {"select id from emp where dept in (select id from dept where kind = 'A') and amt between 10 and 200 order by id",
         "1\n3"},
        {"with d as (select id, dname from dept where kind = 'A') select count(*) from d", "2"},
        {"select id, sum(amt) over (order by id) from emp where id < 4", "1|12.5\n2|13\n3|113"},
        // identifiers in any case, quoted or not
        {"SELECT Name FROM EMP WHERE ID = 2", "李四"},
        {"select \"NAME\" from emp E where E.\"ID\" = 2", "李四"},
        // LIKE tells the letter case
        {"select count(*) from emp where name like 'z%'", "0"},
        {"select count(*) from emp where name like 'Z%'", "1"},
        // dates stored as text compare and compute as dates
        {"select id from emp where hired between to_date('2024-01-01', 'yyyy-mm-dd') and to_date('2024-03-01', 'yyyy-mm-dd') order by id",
         "1\n2"},
        {"select trunc(sysdate - hired), to_char(hired, 'yyyymmdd') from emp where id = 1", "105|20240131"},
        // amounts summed exactly: 1000 times 0.01 is 10, not 9.99999999999983
        {"select sum(0.01), avg(0.01) from n10 a, n10 b, n10 c", "10|.01"},
    };
    for (const Case& c : cases) EXPECT_EQ(db.run(c.sql), c.expected) << c.sql;
}

TEST_F(Dialect, AnonymousBlockRunsItsStatementsInOrder) {
    const dialect::Translation t = dialect::translate(
        "begin update emp set amt = amt + 1 where id = 1; null; update emp set name = 'Q' where id = 4; commit; end;");
    ASSERT_EQ(t.error, "");
    ASSERT_EQ(t.statements.size(), 2u);
    EXPECT_EQ(db.run("begin update emp set amt = amt + 1 where id = 1; update emp set name = 'Q' where id = 4; end;"), "");
    EXPECT_EQ(db.run("select amt, name from emp where id in (1, 4) order by id"), "13.5|张三\n|Q");
    EXPECT_TRUE(dialect::translate("commit").statements.empty());
}

TEST_F(Dialect, WritesStoreOraclesValues) {
    EXPECT_EQ(db.run("insert into emp (id, name, hired) values (6, '', sysdate)"), "");
    EXPECT_EQ(db.run("select count(*) from emp where id = 6 and name is null and hired = sysdate"), "1");
    EXPECT_EQ(db.run("update emp set amt = amt * 2 where amt is not null and rownum <= 1"), "");
    EXPECT_EQ(db.run("select sum(amt) from emp"), "132.5");
    EXPECT_EQ(db.run("delete emp where id = 6"), "");
    EXPECT_EQ(db.run("select count(*) from emp"), "5");
    EXPECT_EQ(db.run("select s1.nextval, s1.currval from dual"), "1|1");
    EXPECT_EQ(db.run("select s1.nextval from dual"), "2");
}

TEST_F(Dialect, ColumnsCarryOraclesLabels) {
    std::vector<std::string> labels;
    db.run("select e.name, e.name \"Mixed\", e.amt * 2 dbl, to_char(e.hired, 'yyyy'), nvl(e.amt, 0), count(*) "
           "from emp e where id = 1 group by e.name, e.amt, e.hired",
           &labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"NAME", "Mixed", "DBL", "TO_CHAR(E.HIRED,'YYYY')", "NVL(E.AMT,0)", "COUNT(*)"}));
    db.run("select * from dept", &labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"ID", "DNAME", "KIND"}));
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
    ASSERT_EQ(db.run(sql).rfind("ERROR", 0), std::string::npos) << db.run(sql);
    for (std::size_t n = 0; n <= sql.size(); ++n) {
        const dialect::Translation t = dialect::translate(std::string_view(sql).substr(0, n));
        EXPECT_NE(t.error.empty(), t.statements.empty()) << sql.substr(0, n);
        db.run(sql.substr(0, n));  // statements that translate still prepare or fail cleanly
    }
    const std::string deep = "select " + std::string(5000, '(') + "1" + std::string(5000, ')') + " from dual";
    EXPECT_NE(dialect::translate(deep).error.find("nested"), std::string::npos);
    std::string longAnd = "select 1 from dual where 1 = 1", longConcat = "select length('x'";
    for (int k = 0; k < 100000; ++k) longAnd += " and 1 = 1";
    for (int k = 0; k < 300; ++k) longConcat += " || 'x'";
    EXPECT_NE(dialect::translate(longAnd).error.find("nested"), std::string::npos);
    EXPECT_EQ(db.run(longConcat + ") from dual"), "301");

    const char* pieces[] = {"select", "from", "where", "(", ")", ",", "'x'", "''", "\"Q\"", "1", ".5", "+", "-",
                            "||", "(+)", "rownum", "dual", "emp", "e.id", "and", "or", "not", "in", "is",
                            "null", "case", "when", "then", "end", "union", "minus", "order", "by", "group",
                            "begin", ";", "=", "<", "decode", "nvl", "*", "/", "--", "/*", "*/", "'", "\""};
    std::mt19937 rng(20240515);
    for (int round = 0; round < 3000; ++round) {
        std::string soup;
        const int len = static_cast<int>(rng() % 30);
        for (int k = 0; k < len; ++k) soup += std::string(pieces[rng() % std::size(pieces)]) + " ";
        const dialect::Translation t = dialect::translate(soup);
        if (t.error.empty())
            for (const std::string& s : t.statements) {
                sqlite3_stmt* stmt = nullptr;
                sqlite3_prepare_v2(db.handle(), s.c_str(), -1, &stmt, nullptr);
                sqlite3_finalize(stmt);
            }
    }
}

// Text whose length alone would drive the translation deep (a compound of 20,000 SELECTs
// once overflowed the stack) or large is refused with a clear error; text at the limits
// still translates and runs.
TEST_F(Dialect, LongAndDeepStatementsAreRefusedClearly) {
    for (const hostile::Input& in : hostile::inputs()) {
        const dialect::Translation t = dialect::translate(in.sql);
        EXPECT_TRUE(t.statements.empty()) << in.name;
        EXPECT_NE(t.error.find(in.error), std::string::npos) << in.name << ": " << t.error;
    }
    std::string rows = db.run(hostile::unionAll(500));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 499) << rows.substr(0, 300);
    EXPECT_NE(db.run(hostile::unionAll(501)).find("ORA-01795"), std::string::npos);
    std::string joins = "select count(*) from dual d0";
    for (int k = 1; k < 64; ++k) joins += k % 2 ? " join dual d" + std::to_string(k) + " on 1 = 1" : ", dual d" + std::to_string(k);
    EXPECT_EQ(db.run(joins), "1");
    EXPECT_NE(db.run(joins + ", dual d64").find("ORA-01795: maximum number of tables"), std::string::npos);
    EXPECT_EQ(db.run(hostile::nestedDecode(2, 120)), "1");
    EXPECT_EQ(db.run("select " + hostile::repeat("(", 90) + "1" + hostile::repeat(")", 90) + " from dual"), "1");
    // a long block is many small statements, not one large one
    const dialect::Translation block =
        dialect::translate("begin " + hostile::repeat("insert into n10 values (1); ", 20000) + "end;");
    EXPECT_EQ(block.error, "");
    EXPECT_EQ(block.statements.size(), 20000u);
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
    for (double v : {0.0, 0.5, -0.5, 0.05, 12.5, 100.0, 0.1 + 0.2, 1234567890123.45, -0.01, 0.07 * 3, 99.99}) {
        std::string s;
        ASSERT_TRUE(appendCentsText(v, s)) << v;
        EXPECT_EQ(s, oracleText(v)) << v;
    }
    for (double v : {0.125, 1.0 / 3.0, 1e-7, 123456789012345.6, 1e300}) {
        std::string s;
        EXPECT_FALSE(appendCentsText(v, s)) << v;
        EXPECT_TRUE(s.empty());
    }
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int64_t> cents(-100000000000, 100000000000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 200000; ++i) {
        // Amounts as a program computes them: cents divided, sums and products of a few.
        const double a = static_cast<double>(cents(rng)) / 100.0;
        const double b = static_cast<double>(cents(rng) % 100000) / 100.0;
        for (double v : {a, a + b, a - b, b * 3, any(rng)}) {
            std::string s;
            if (appendCentsText(v, s)) {
                ASSERT_EQ(s, oracleText(v)) << std::setprecision(17) << v;
            }
        }
    }
}
