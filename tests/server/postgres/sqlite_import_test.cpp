// Moving a branch's SQLite database to PostgreSQL (zorvik-server --import-sqlite): a SQLite
// server does a day's work on the demo city (a charge, a dialect sequence, a city's cash fee
// table made at run time, a client's own table), its file is imported into a new PostgreSQL
// database, and then every table holds the same rows, a server on PostgreSQL goes on where
// SQLite stood, and a target with rows or a row PostgreSQL cannot take leaves nothing copied.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "pg_cluster.h"
#include "service_calls.h"
#include "sqliteimport.h"
#include "store.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

using testsupport::Fields;
using testsupport::PgCluster;
using testsupport::replyText;
using testsupport::TestServer;

#define NEED_POSTGRES()                                                                     \
    PgCluster* pg = PgCluster::shared();                                                    \
    if (!pg) GTEST_SKIP() << "PostgreSQL cannot start here: " << PgCluster::unavailable(); \
    (void)pg

constexpr const char* kNull = "<null>";

// The request the charging screen sends for an order of the demo login.
struct Line {
    const char *code, *fact, *due, *way, *paid;
};
Fields charge(const std::string& order, const std::string& status, const std::string& total, const std::vector<Line>& lines) {
    Fields f = {{1, order},  {2, "0"},  {3, "0126120001"}, {4, "010001"}, {5, "01000011"}, {6, total}, {7, total},
                {8, "010001"}, {9, "+"}, {10, "01"},       {11, "0"},     {15, "01"},       {16, status}, {17, ""},
                {18, "0"},   {19, "01"}, {20, total},      {21, "0101"},  {22, "0"},        {24, "0"}};
    for (const Line& l : lines)
        for (const auto& [n, v] : Fields{{25, l.code}, {26, l.fact}, {27, "0"}, {28, l.due}, {29, l.way}, {30, l.paid}, {31, ""}})
            f.push_back({n, v});
    return f;
}

const std::vector<Line> kOrder1 = {{"1002", "200", "200", "01", "1"}, {"1003", "20", "20", "01", "1"}, {"1004", "30", "30", "01", "1"}};

// A charge in a transaction of its own, as the screen commits it: "" or the refusal.
std::string charged(atmi::Client& c, const Fields& fields) {
    fml::Buffer reply(1024);
    const int rc = testsupport::callService(c, "MBM_04_0029", fields, reply, true);
    return rc == 0 ? std::string() : "rc " + std::to_string(rc) + " " + replyText(reply, fml::RETMSG);
}

// A statement through the SQL services: its rows as "|"-joined lines, or "ERROR: ...".
std::string sql(atmi::Client& c, const std::string& text) {
    const bool query = text.rfind("select", 0) == 0 || text.rfind("insert", 0) == 0;
    fml::Buffer req(4096), rep(4096);
    req.add(query ? fml::SQLTEXT : fml::SQLEXEC, text);
    if (c.call(query ? "MPubService" : "MExecSqlDB", req, rep, 0) != 0) return "ERROR: " + replyText(rep, fml::RETMSG) + c.lastDetail();
    const auto count = rep.get(fml::COLCOUNT, 0);
    const int cols = count ? std::stoi(std::string(*count)) : 0;
    std::string out;
    for (int r = 0; cols && r < rep.occurrences(fml::FIELD(1)); ++r) {
        if (r) out += '\n';
        for (int col = 0; col < cols; ++col) out += (col ? "|" : "") + replyText(rep, fml::FIELD(col + 1), r);
    }
    return out;
}

std::string cashFees(atmi::Client& c, const std::string& city) {
    fml::Buffer reply(1024);
    const int rc = testsupport::callService(c, "MCM_05_0014", testsupport::numbered({city, "2000-01-01 00:00:00", "2099-12-31 23:59:59"}),
                                            reply, true);
    return rc == 0 ? replyText(reply, fml::FIELD(4)) : "refused: " + replyText(reply, fml::RETMSG);
}

// Statements straight on a SQLite file.
void onFile(const std::string& file, const std::string& statements) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(h, statements.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << "\n" << statements;
    sqlite3_free(msg);
    sqlite3_close(h);
}

// A SQLite server (whatever ZORVIK_TEST_STORE says: the schema is named) with the demo city.
std::unique_ptr<TestServer> sqliteBranch() {
    TestServer::Options o;
    o.schema = testsupport::sourcePath("db/schema.sql");
    o.fixtures = {testsupport::sourcePath("db/demo.sql")};
    return std::make_unique<TestServer>(std::move(o));
}

// The branch's day: order 1 charged (payment lines with keys SQLite numbered), a dialect
// sequence drawn twice, city 07's cash fee table made and city 01's refilled, a client's own
// table, and values whose stored form matters: floating point amounts, '' next to NULL,
// control characters, a whole number past 32 bits, bytes.
void branchDay(TestServer& branch) {
    atmi::Client c;
    ASSERT_EQ(c.open(branch.address()), 0) << c.lastDetail();
    ASSERT_EQ(charged(c, charge("012612000001", "1", "250", kOrder1)), "");
    ASSERT_EQ(sql(c, "create sequence seq_receipt start with 100 increment by 5"), "");
    ASSERT_EQ(sql(c, "select seq_receipt.nextval from dual"), "100");
    ASSERT_EQ(sql(c, "select seq_receipt.nextval from dual"), "105");
    ASSERT_EQ(cashFees(c, "07"), "0");
    ASSERT_NE(cashFees(c, "01"), "0");
    ASSERT_EQ(sql(c, "create table imp_fee (id integer primary key, amt number(12,2), rate float, note varchar2(20), "
                     "big integer, raw blob, made date not null default '2026-12-01 00:00:00')"),
              "");
    // a view an administrator made, and a column the file has beyond the schema
    ASSERT_EQ(sql(c, "create view imp_view as select id, amt from imp_fee"), "");
    onFile(branch.dbPath(),
           "alter table tsm_error_message add extra_note varchar(10);"
           "update tsm_error_message set extra_note = 'note ' || error_id where error_id = '100001';"
           "insert into imp_fee (id, amt, rate, note, big, raw) values (1, 12.34, 0.1, '', 3000000000, x'00ff0a5c'),"
           " (2, 35.5, 0.1 + 0.2, 'a' || char(9) || 'b' || char(10) || 'c\\d' || char(13), null, null),"
           " (3, 230, 1e-7, null, -3000000000, x'');"
           "insert into tsm_para_value (para_id, value_id, value, seq, state) values ('999', 'e', '', 0, '1'),"
           " ('999', 'n', null, 1, '1');"
           // enough orders of a city of their own for the import to make the order table's
           // indexes after its rows
           "insert into tbm_oper_his (ework_id, city_id, site_id, user_name, total_fee, accept_date)"
           " with recursive n(i) as (select 0 union all select i + 1 from n where i < 24999)"
           " select '09' || printf('%010d', i), '09', '09000011', '用户' || i, i % 7 + 0.5, '2026-11-01 08:00:00' from n;");
}

struct Imported {
    int status = -1;
    std::string output;
};

// zorvik-server --db URL --import-sqlite FILE, as an operator runs it.
Imported runImport(const std::string& url, const std::string& file) {
    const std::string command = std::string("'") + ZORVIK_SERVER_BINARY + "' --db '" + url + "' --schema '" +
                                testsupport::sourcePath("db/schema.sql") + "' --import-sqlite '" + file + "' 2>&1";
    Imported out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.output.append(buf, n);
    const int st = pclose(p);
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

server::StoreOptions target(const std::string& url) {
    server::StoreOptions o;
    o.path = url;
    o.schemaFile = testsupport::sourcePath("db/schema.sql");
    return o;
}

struct TableColumns {
    std::string name;
    std::vector<std::string> columns;
};

// The tables of a SQLite file with their columns (the dialect's sequences apart).
std::vector<TableColumns> tablesOf(const std::string& file) {
    std::vector<TableColumns> out;
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' "
                       "and m.name not like 'sqlite%' and m.name <> 'ora_sequence' order by m.name, p.cid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (out.empty() || out.back().name != t) out.push_back({t, {}});
        out.back().columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// A floating point value SQLite writes with an exponent (1.0e-07) as PostgreSQL writes the
// same number (0.0000001).
std::string positional(const std::string& v) {
    const std::size_t e = v.find('e');
    if (e == std::string::npos) return v;
    const bool negative = v[0] == '-';
    std::string digits;
    long point = 0;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (v[i] == '.') point = static_cast<long>(digits.size());
        else digits += v[i];
    }
    point += std::stol(v.substr(e + 1));
    const long n = static_cast<long>(digits.size());
    std::string out = point <= 0  ? "0." + std::string(static_cast<std::size_t>(-point), '0') + digits
                      : point >= n ? digits + std::string(static_cast<std::size_t>(point - n), '0')
                                   : digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    if (out.find('.') != std::string::npos) out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return (negative ? "-" : "") + out;
}

// A table's rows as text, sorted: values joined by a unit separator, NULL as <null>. Two text
// forms differ between the stores and are written here as PostgreSQL writes them: bytes
// (SQLite gives the bytes themselves, PostgreSQL \x and hex) and floating point values that
// SQLite writes with an exponent (see positional).
std::vector<std::string> sqliteRows(const std::string& file, const TableColumns& t) {
    std::string select = "select ";
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const std::string c = "\"" + t.columns[i] + "\"";
        select += (i ? " || char(31) || " : "") + std::string("case typeof(") + c + ") when 'null' then '" + kNull +
                  "' when 'blob' then '\\x' || lower(hex(" + c + ")) when 'real' then char(30) || cast(" + c +
                  " as text) else cast(" + c + " as text) end";
    }
    select += " from \"" + t.name + "\"";
    std::vector<std::string> rows;
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, select.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string row = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string out;
        for (std::size_t b = 0; b <= row.size();) {
            const std::size_t e = std::min(row.find('\x1f', b), row.size());
            const std::string v = row.substr(b, e - b);
            out += (b ? "\x1f" : "") + (v.rfind('\x1e', 0) == 0 ? positional(v.substr(1)) : v);
            b = e + 1;
        }
        rows.push_back(out);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> postgresRows(const std::string& url, const TableColumns& t) {
    std::string select = "select ";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        select += (i ? " || chr(31) || " : "") + std::string("coalesce(\"") + t.columns[i] + "\"::text, '" + kNull + "')";
    select += " from \"" + t.name + "\"";
    std::vector<std::string> rows;
    for (const auto& r : PgCluster::shared()->query(url, select)) rows.push_back(r[0]);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string rowCounts(const std::string& url) {
    const auto tables = PgCluster::shared()->query(
        url, "select string_agg(format('select %L || '':'' || count(*) from %I', tablename, tablename), ' union all ' "
             "order by tablename) from pg_tables where schemaname = current_schema()");
    std::string out;
    for (const auto& r : PgCluster::shared()->query(url, tables[0][0]))
        if (r[0].substr(r[0].find(':') + 1) != "0") out += r[0] + " ";
    return out;
}

// The branch moved once for the tests below: its file, and the database it went to.
struct Moved {
    std::unique_ptr<TestServer> branch;
    std::string file, url;
    Imported result;
};

Moved& moved() {
    static Moved m = [] {
        Moved out;
        out.branch = sqliteBranch();
        branchDay(*out.branch);
        out.file = out.branch->dbPath();
        out.branch->stop();  // the branch is closed before it moves
        out.url = PgCluster::shared()->createDatabase("moved");
        out.result = runImport(out.url, out.file);
        return out;
    }();
    return m;
}

TEST(SqliteImport, EveryTableHoldsTheSameRowsOnPostgres) {
    NEED_POSTGRES();
    Moved& m = moved();
    ASSERT_EQ(m.result.status, 0) << m.result.output;
    std::cout << m.result.output;  // the demo's tables and how long they took
    // one line per table and the total
    EXPECT_NE(m.result.output.find("tbm_pay_info "), std::string::npos) << m.result.output;
    EXPECT_NE(m.result.output.find("wtd_xf_tj_07                              0 rows (new table)"), std::string::npos)
        << m.result.output;
    EXPECT_NE(m.result.output.find("sequence SEQ_RECEIPT goes on at 110"), std::string::npos) << m.result.output;
    EXPECT_NE(m.result.output.find(" rows (added columns: extra_note)"), std::string::npos) << m.result.output;
    EXPECT_NE(m.result.output.find("not copied: view imp_view"), std::string::npos) << m.result.output;
    EXPECT_NE(m.result.output.find("imported "), std::string::npos) << m.result.output;
    const auto tables = tablesOf(m.file);
    ASSERT_GT(tables.size(), 50u);
    std::size_t rows = 0;
    for (const TableColumns& t : tables) {
        const auto lite = sqliteRows(m.file, t), post = postgresRows(m.url, t);
        rows += lite.size();
        EXPECT_EQ(lite.size(), post.size()) << t.name;
        const auto diff = std::mismatch(lite.begin(), lite.end(), post.begin(), post.end());
        if (diff.first != lite.end() || diff.second != post.end())
            ADD_FAILURE() << t.name << ": SQLite " << (diff.first != lite.end() ? *diff.first : "(no more rows)")
                          << "\nPostgreSQL " << (diff.second != post.end() ? *diff.second : "(no more rows)");
    }
    EXPECT_NE(m.result.output.find("imported " + std::to_string(rows) + " rows"), std::string::npos) << m.result.output;
    // Every key sequence stands past the highest key copied (the table made here included), so
    // that the next row a service inserts without its key gets a new one.
    std::set<std::string> numbered;
    for (const auto& r : PgCluster::shared()->query(
             m.url, "select c.relname, a.attname, pg_get_serial_sequence(quote_ident(c.relname), a.attname) from pg_attribute a "
                    "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                    "where a.attidentity <> '' and c.relkind = 'r' and n.nspname = current_schema()")) {
        numbered.insert(r[0] + "." + r[1]);
        EXPECT_EQ(PgCluster::shared()->query(m.url, "select (select last_value from " + r[2] + ") >= coalesce(max(\"" + r[1] +
                                                        "\"), 0) from \"" + r[0] + "\"")[0][0],
                  "t")
            << r[0] << "." << r[1];
    }
    EXPECT_TRUE(numbered.count("tbm_pay_info.pay_info_id") && numbered.count("imp_fee.id")) << numbered.size();
    // The order table's indexes, made again after its rows, are the schema's.
    const std::string url = PgCluster::shared()->createDatabase("schema_only");
    server::Store schemaOnly(target(url));
    std::string error;
    ASSERT_TRUE(schemaOnly.prepare(error)) << error;
    const std::string indexes = "select string_agg(indexdef, ';' order by indexname) from pg_indexes where tablename = 'tbm_oper_his'";
    EXPECT_EQ(PgCluster::shared()->query(m.url, indexes), PgCluster::shared()->query(url, indexes));
    // The stored forms that matter, read on PostgreSQL with its own types.
    EXPECT_EQ(PgCluster::shared()->query(m.url, "select amt = 12.34, rate = 0.1, note = '', big = 3000000000, "
                                                "raw = '\\x00ff0a5c'::bytea, made from imp_fee where id = 1")[0],
              (std::vector<std::string>{"t", "t", "t", "t", "t", "2026-12-01 00:00:00"}));
    EXPECT_EQ(PgCluster::shared()->query(m.url, "select amt::text, rate::text, note = 'a' || chr(9) || 'b' || chr(10) || "
                                                "'c\\d' || chr(13), big is null from imp_fee where id = 2")[0],
              (std::vector<std::string>{"35.5", "0.3", "t", "t"}));
    EXPECT_EQ(PgCluster::shared()->query(m.url, "select value_id, coalesce(value, '<null>') from tsm_para_value "
                                                "where para_id = '999' order by value_id"),
              (std::vector<std::vector<std::string>>{{"e", ""}, {"n", "<null>"}}));
    EXPECT_EQ(PgCluster::shared()->query(m.url, "select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                                "'imp_fee'::regclass and attnum > 0 order by attnum"),
              (std::vector<std::vector<std::string>>{{"integer"}, {"numeric"}, {"numeric"}, {"text"}, {"bigint"}, {"bytea"}, {"text"}}));
}

TEST(SqliteImport, AServerOnPostgresGoesOnWhereTheBranchStood) {
    NEED_POSTGRES();
    Moved& m = moved();
    ASSERT_EQ(m.result.status, 0) << m.result.output;
    const std::string lastKey = PgCluster::shared()->query(m.url, "select max(pay_info_id) from tbm_pay_info")[0][0];
    TestServer::Options o;
    o.schema = testsupport::sourcePath("db/schema.sql");
    o.db = m.url;
    TestServer post(std::move(o));
    atmi::Client c;
    ASSERT_EQ(c.open(post.address()), 0) << c.lastDetail();
    // order 1 was charged on SQLite: refused as charged; another order gets payment lines of new keys
    EXPECT_NE(charged(c, charge("012612000001", "1", "250", kOrder1)).find("已是"), std::string::npos);
    ASSERT_EQ(charged(c, charge("012612000021", "2", "120", {{"1002", "100", "100", "02", "0"}, {"1003", "20", "20", "04", "0"}})), "");
    EXPECT_EQ(post.scalar("select count(*) from tbm_pay_info where ework_id = '012612000021' and pay_info_id > " + lastKey), "2");
    EXPECT_EQ(sql(c, "select seq_receipt.nextval from dual"), "110");
    // the table made at run time is there for the city's next rebuild
    EXPECT_EQ(cashFees(c, "07"), "0");
    EXPECT_NE(cashFees(c, "01"), "0");
}

TEST(SqliteImport, ATargetWithRowsIsRefusedAndLeftAsItWas) {
    NEED_POSTGRES();
    Moved& m = moved();
    ASSERT_EQ(m.result.status, 0) << m.result.output;
    // the database moved to already: every table refused at once
    const std::string before = rowCounts(m.url);
    const Imported again = runImport(m.url, m.file);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already holds rows in "), std::string::npos) << again.output;
    EXPECT_EQ(rowCounts(m.url), before);
    // a prepared database with one row of its own: refused, naming the table; nothing added
    const std::string url = pg->createDatabase("one_row");
    server::Store store(target(url));
    std::string error;
    ASSERT_TRUE(store.prepare(error)) << error;
    pg->query(url, "insert into tsm_para_value (para_id, value_id, value) values ('998', 'x', 'kept')");
    server::SqliteImportReport report;
    EXPECT_FALSE(server::importSqlite(target(url), m.file, report, error));
    EXPECT_EQ(error, "the PostgreSQL database already holds rows in tsm_para_value: an import goes only into a database "
                     "without rows in the tables it copies; nothing was imported");
    EXPECT_EQ(rowCounts(url), "tsm_para_value:1 ");
    EXPECT_EQ(pg->query(url, "select count(*) from pg_class where relname in ('imp_fee', 'wtd_xf_tj_07', 'seq_receipt')")[0][0], "0");
    // a database that has a sequence of the file's name already: refused the same way
    const std::string withSequence = pg->createDatabase("with_sequence");
    ASSERT_TRUE(server::Store(target(withSequence)).prepare(error)) << error;
    pg->query(withSequence, "create sequence seq_receipt");
    EXPECT_FALSE(server::importSqlite(target(withSequence), m.file, report, error));
    EXPECT_EQ(error, "the PostgreSQL database already has the sequence seq_receipt; nothing was imported");
    EXPECT_EQ(rowCounts(withSequence), "");
}

TEST(SqliteImport, ARowPostgresCannotTakeFailsTheWholeImport) {
    NEED_POSTGRES();
    Moved& m = moved();
    ASSERT_EQ(m.result.status, 0) << m.result.output;
    // Copies of the branch with a value SQLite keeps as it is and PostgreSQL's column refuses.
    // tsm_para_value comes after the payment tables, the run-time tables and the client's own.
    struct Case {
        const char* change;
        const char* error;
    };
    const Case cases[] = {
        {"insert into tsm_para_value (para_id, value_id, value, seq) values ('999', 'bad', 'x', 'abc')",
         "table tsm_para_value, row para_id=999, value_id=bad, column seq: invalid input syntax for type integer: \"abc\""},
        // a table without a key is named by the row's rowid
        {"create table imp_log (n integer, note text); insert into imp_log values (1, 'a'), ('', 'b')",
         "table imp_log, row rowid=2, column n: invalid input syntax for type integer: \"\""},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string bad = testsupport::makeTempDir() + "/bad.db";
        onFile(m.file, "vacuum into '" + bad + "'");
        onFile(bad, c.change);
        const std::string url = pg->createDatabase("bad_row_" + std::to_string(++k));
        server::SqliteImportReport report;
        std::string error;
        EXPECT_FALSE(server::importSqlite(target(url), bad, report, error));
        EXPECT_EQ(error, std::string(c.error) + "; nothing was imported");
        EXPECT_FALSE(report.tables.empty());  // tables before it were copied, then rolled back with it
        EXPECT_EQ(rowCounts(url), "");
        // the order table's indexes, dropped for its rows, are back
        const std::string indexes = "select string_agg(indexdef, ';' order by indexname) from pg_indexes where tablename = 'tbm_oper_his'";
        EXPECT_EQ(pg->query(url, indexes), pg->query(m.url, indexes));
        EXPECT_EQ(pg->query(url, "select count(*) from pg_class where relname in ('imp_fee', 'imp_log', 'wtd_xf_tj_07', "
                                 "'seq_receipt')")[0][0],
                  "0");
        if (k > 1) continue;
        // the command line says the same and fails
        const Imported cli = runImport(url, bad);
        EXPECT_EQ(cli.status, 1);
        EXPECT_NE(cli.output.find("zorvik-server: import of " + bad + ": " + c.error), std::string::npos) << cli.output;
        EXPECT_EQ(rowCounts(url), "");
    }
}

TEST(SqliteImport, TheCommandLineNeedsPostgresAndAFile) {
    NEED_POSTGRES();
    const Imported notPostgres = runImport("var/x.db", "var/demo.db");
    EXPECT_EQ(notPostgres.status, 2);
    EXPECT_NE(notPostgres.output.find("--import-sqlite copies into PostgreSQL"), std::string::npos) << notPostgres.output;
    server::SqliteImportReport report;
    std::string error;
    EXPECT_FALSE(server::importSqlite(target(pg->createDatabase("no_file")), "/nonexistent/branch.db", report, error));
    EXPECT_EQ(error, "no SQLite database /nonexistent/branch.db");
}

}  // namespace

// The speed of a large move, by hand (--gtest_also_run_disabled_tests): the demo city and a
// million generated orders of city 01 with two fee lines each (the reports bench's data).
TEST(SqliteImport, DISABLED_AMillionOrders) {
    NEED_POSTGRES();
    const std::string dir = testsupport::makeTempDir();
    std::ofstream(dir + "/city.sql")
        << "insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, action_type_id, product_id,"
           " user_name, addr, sel_num, pay_status, pay_method, initial_type_id, install_flag, total_fee, accept_date, note, state)\n"
           "with recursive n(i) as (select 0 union all select i + 1 from n where i < 999999)\n"
           "select '01' || printf('%010d', i), '01A' || printf('%09d', i / 2), '01', '01000001', '01000011', '010001',"
           " 1 + (i % 5), 1, '用户' || printf('%07d', i), '测试路' || i || '号', '8' || printf('%07d', i), '1', '01', '01', '1',"
           " (i % 7) * 10 + 20.5, datetime('2026-11-01 08:00:00', '+' || (i / 10000) || ' days'), '测试', '1' from n;\n"
           "insert into tbm_pay_info (ework_id, city_id, pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash,"
           " initial_type_id, print_flag, state, payee_id, pay_site_id, pay_date)\n"
           "select ework_id, '01', 1, 1002 + j, 10.5 + j, 0, 10.5 + j, '01', '1', '1', staff_id, site_id, accept_date"
           " from tbm_oper_his, (select 0 j union all select 1) where ework_id like '01__________' and length(ework_id) = 12;\n";
    TestServer::Options o;
    o.schema = testsupport::sourcePath("db/schema.sql");
    o.fixtures = {testsupport::sourcePath("db/demo.sql"), dir + "/city.sql"};
    TestServer branch(std::move(o));
    branch.stop();
    const std::string url = pg->createDatabase("million");
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    const Imported result = runImport(url, branch.dbPath());
    getrusage(RUSAGE_CHILDREN, &after);
    EXPECT_EQ(result.status, 0);
    std::cout << result.output.substr(result.output.rfind('\n', result.output.size() - 2) + 1)
              << "zorvik-server's own processor time: "
              << double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                     double(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6
              << " s\n";
}
