// The dialect's table of Oracle expressions and queries with the answers Oracle gives, over a
// small fixture (SYSDATE fixed at 2024-05-15 10:30:00). The SQLite dialect test and the
// PostgreSQL store test both run it.
#pragma once

namespace dialect_cases {

inline constexpr const char* kFixture = R"(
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

struct Case {
    const char* sql;
    const char* expected;
};


// Single values, as "select <expression> from dual" returns them.
inline constexpr Case kExpressions[] = {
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

inline constexpr Case kQueries[] = {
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
    // a number or text in GROUP BY is a constant (one group), not a column position
    {"select count(*) from emp group by 1", "5"},
    {"select sum(amt), count(*) from emp group by 'x'", "120|5"},
    // a later outer join that refers to the first table, past another one
    {"select e.id, d.dname, x.kind from emp e, n10 t, dept d, dept x where t.n = 1 and d.id(+) = t.n * 10 "
     "and x.id(+) = e.dept order by e.id",
     "1|sales|A\n2|sales|B\n3|sales|A\n4|sales|\n5|sales|"},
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

}  // namespace dialect_cases
