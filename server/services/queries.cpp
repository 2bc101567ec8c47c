// Services of the list queries: the contest rankings MSA_CHECK_0003 ... MSA_CHECK_0006, the cash
// fee report MCM_05_0014 and the prepaid handset balance MIN_09_0003, MIN_09_0005, MRQ_Q_0001,
// MSM_03_0034.
//
// Contest orders are counted as the contest list screens select them: an order credited to a
// staff member (tbm_phs_associate, state 1) whose valid row in tbm_oper_his (state 1) is not
// cancelled (install_flag 0, 1 or 8), of the city, dated by its acceptance. The contest year
// starts on 21 December of the previous year, a contest month on the 21st of the previous
// month, a contest quarter every three months from the year's start (21 December, 21 March,
// 21 June, 21 September); the week starts on Monday.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace server {

namespace {

bool isDate(const std::string& s) {
    if (s.size() != 10) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((i == 4 || i == 7) ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

// A day of the calendar (isDate's form): no 2026-02-30, no month 13.
bool isCalendarDay(const std::string& s) {
    if (!isDate(s)) return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool isDateTime(const std::string& s) {
    if (s.size() != 19 || !isDate(s.substr(0, 10)) || s[10] != ' ') return false;
    for (std::size_t i = 11; i < 19; ++i)
        if ((i == 13 || i == 16) ? s[i] != ':' : (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

bool isCity(const std::string& s) { return s.size() == 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9'; }

// Amounts in fen, half up (the fee rows hold at most two decimals).
std::int64_t fenOf(const std::string& text) {
    std::string t = trimmed(text);
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) neg = t[0] == '-', t.erase(0, 1);
    std::int64_t whole = 0, frac = 0;
    int fd = 0;
    bool point = false;
    for (char ch : t) {
        if (ch == '.') {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9') return 0;
        if (!point)
            whole = whole * 10 + (ch - '0');
        else if (fd < 3)
            frac = frac * 10 + (ch - '0'), ++fd;
    }
    while (fd < 3) frac *= 10, ++fd;
    const std::int64_t v = whole * 100 + (frac + 5) / 10;
    return neg ? -v : v;
}

// n / d as a percentage with two decimals ("" without a plan).
std::string percent(std::int64_t n, std::int64_t d) {
    if (d <= 0) return "";
    const std::int64_t hundredths = (n * 10000 * 2 + d) / (2 * d);  // half up
    return fenText(hundredths) + "%";
}

// ---------------------------------------------------------------------------------------
// Contest rankings
// ---------------------------------------------------------------------------------------

struct ContestRequest {
    std::string city, begin, end;
    static ContestRequest read(const ServiceContext& c) { return {field(c, 1), field(c, 2), field(c, 3)}; }
    std::string validate() const {
        if (!isCity(city)) return "地市编码不正确";
        if (!isDate(begin) || !isDate(end)) return "统计日期格式应为yyyy-mm-dd";
        for (const std::string& day : {begin, end})
            if (!isCalendarDay(day)) return "统计日期" + day + "不正确";
        if (begin > end) return "开始日期不能晚于结束日期";
        return "";
    }
};

// The periods of the contest for the end date.
struct Periods {
    std::string yearStart, monthStart, quarterStart, weekStart;
    int elapsedDays = 0, yearDays = 0;
};

// Columns: the year's start (21 December of the previous calendar year), the month's (the 21st
// of the previous calendar month), the week's (its Monday), the days of the contest year up to
// the end date counted in, the days of the whole contest year (366 when it holds a 29 February),
// then the year's start plus 3, 6 and 9 months. The end date is a day of the calendar
// (isCalendarDay), so both stores take it alike.
const char* const kPeriodsSqlite =
    "select date(?1, 'start of year', '-11 days'), date(?1, 'start of month', '-1 month', '+20 days'),"
    " date(?1, '-' || ((cast(strftime('%w', ?1) as integer) + 6) % 7) || ' days'),"
    " cast(julianday(?1) - julianday(date(?1, 'start of year', '-11 days')) as integer) + 1,"
    " cast(julianday(date(?1, 'start of year', '+1 year', '-11 days')) - julianday(date(?1, 'start of year', '-11 days')) as integer),"
    " date(?1, 'start of year', '-11 days', '+3 months'), date(?1, 'start of year', '-11 days', '+6 months'),"
    " date(?1, 'start of year', '-11 days', '+9 months')";
// The same on PostgreSQL: date - date counts days, date - n goes back n days, isodow is 1 on
// Monday; the truncations work on a timestamp without time zone, so no daylight saving moves a
// day.
const char* const kPeriodsPostgres =
    "select to_char(y, 'YYYY-MM-DD'), to_char(m, 'YYYY-MM-DD'),"
    " to_char(d - (cast(extract(isodow from d) as integer) - 1), 'YYYY-MM-DD'),"
    " d - y + 1, cast(y + interval '1 year' as date) - y,"
    " to_char(y + interval '3 months', 'YYYY-MM-DD'), to_char(y + interval '6 months', 'YYYY-MM-DD'),"
    " to_char(y + interval '9 months', 'YYYY-MM-DD')"
    " from (select d, cast(date_trunc('year', cast(d as timestamp)) - interval '11 days' as date) as y,"
    " cast(date_trunc('month', cast(d as timestamp)) - interval '1 month' + interval '20 days' as date) as m"
    " from (select cast(?1 as date) as d) as e) as p";

bool periodsOf(DbRef db, const std::string& end, Periods& p) {
    Statement st(db, db.isPostgres() ? kPeriodsPostgres : kPeriodsSqlite);
    st.bind(1, end);
    if (!st.next() || st.text(0).empty()) return false;
    p.yearStart = st.text(0);
    p.monthStart = st.text(1);
    p.weekStart = st.text(2);
    p.elapsedDays = std::stoi(st.text(3));
    p.yearDays = std::stoi(st.text(4));
    // The quarter: the latest of the year's start plus 0, 3, 6, 9 months not after the end.
    p.quarterStart = p.yearStart;
    for (int k = 5; k <= 7; ++k)
        if (st.text(k) <= end) p.quarterStart = st.text(k);
    return true;
}

// Counts per key of the contest orders in the periods (dates), keyed by key (SQL over a, h, d)
// and labelled by the first order of the key (the lowest associate_id): a name and, per staff
// member, the department.
struct Counted {
    std::string label, dept;
};

struct ContestCounts {
    std::vector<std::string> order;            // the keys, in byte order
    std::map<std::string, Counted> labels;
    std::map<std::string, std::map<std::string, std::int64_t>> n;  // key -> period -> count
};

bool countOrders(DbRef db, const std::string& city, const std::string& key, const std::string& label, const std::string& dept,
                 const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& periods, ContestCounts& out,
                 std::string& error) {
    const std::string sql =
        "select " + key + ", " + label + ", " + dept +
        ", substr(h.accept_date, 1, 10) from tbm_phs_associate a join tbm_oper_his h on h.ework_id = a.ework_id"
        " and h.state = '1' and h.install_flag in ('0', '1', '8') left join tcm_deposit d on d.deposit_id = a.deposit_id"
        " where a.state = '1' and h.city_id = ?1 and h.accept_date >= ?2 and h.accept_date <= ?3 order by a.associate_id";
    std::string lo = "9999-99-99", hi = "0000-00-00";
    for (const auto& [name, range] : periods) lo = std::min(lo, range.first), hi = std::max(hi, range.second);
    Statement st(db, sql.c_str());
    st.bind(1, city).bind(2, lo + " 00:00:00").bind(3, hi + " 23:59:59");
    while (st.next()) {
        const std::string k = st.text(0), day = st.text(3);
        if (!out.labels.count(k)) {
            out.order.push_back(k);
            out.labels[k] = {st.text(1), st.text(2)};
        }
        for (const auto& [name, range] : periods)
            if (day >= range.first && day <= range.second) ++out.n[k][name];
    }
    if (!st.ok()) {
        error = st.error();
        return false;
    }
    // Byte order, not the database's collation: equal figures keep one order on every store.
    std::sort(out.order.begin(), out.order.end());
    return true;
}

// The department of a contest order: its key and its name.
const char* const kDeptKey = "coalesce(a.deposit_id, '')";
const char* const kDeptName = "coalesce(d.deposit_name, a.deposit_id, '未分部门')";

// The annual plan of a department (para 090: value_id the department, value the plan).
std::int64_t planOf(DbRef db, const std::string& dept) {
    Statement st(db, "select value from tsm_para_value where para_id = '090' and value_id = ?1 and state = '1'");
    st.bind(1, dept);
    std::string v;
    if (!st.scalar(v) || v.empty()) return 0;
    try {
        return std::stoll(v);
    } catch (...) {
        return 0;
    }
}

// Rank by a figure, highest first; equal figures share a rank.
template <class Row, class Key>
void rank(std::vector<Row>& rows, Key key) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return key(a) > key(b); });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = (i > 0 && key(rows[i]) == key(rows[i - 1])) ? rows[i - 1].rank : int(i) + 1;
}

using PeriodList = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;

// MSA_CHECK_0003 (per department) and MSA_CHECK_0004 (per staff member): FIELD1 city, FIELD2/3
// the window (yyyy-mm-dd). Rows: 0003 FIELD4 rank, FIELD5 department, FIELD6 window, FIELD7
// quarter, FIELD8 year; 0004 FIELD4 rank, FIELD5 wage number, FIELD6 name, FIELD7 department,
// FIELD8 window, FIELD9 quarter, FIELD10 year. Ranked by the year's count.
ServiceHandler growthRanking(bool perStaff) {
    return [perStaff](ServiceContext& c) {
        const DbRef db(c);
        const ContestRequest q = ContestRequest::read(c);
        if (auto refusal = q.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
        Periods p;
        if (!periodsOf(db, q.end, p)) return ServiceOutcome::failure("统计日期" + q.end + "不正确");
        const PeriodList periods = {{"window", {q.begin, q.end}}, {"quarter", {p.quarterStart, q.end}}, {"year", {p.yearStart, q.end}}};
        ContestCounts counts;
        std::string error;
        const bool ok =
            perStaff ? countOrders(db, q.city, "coalesce(a.associate_one, '')",
                                   "coalesce((select staff_name from tsm_staff s where s.staff_id = a.associate_one), a.associate_one, '')",
                                   "coalesce(d.deposit_name, '')", periods, counts, error)
                     : countOrders(db, q.city, kDeptKey, kDeptName, "''", periods, counts, error);
        if (!ok) return ServiceOutcome::failure(error);
        struct Row {
            std::string key, label, dept;
            std::int64_t window, quarter, year;
            int rank = 0;
        };
        std::vector<Row> rows;
        for (const std::string& k : counts.order) {
            auto& n = counts.n[k];
            if (n["window"] + n["quarter"] + n["year"] == 0) continue;
            rows.push_back({k, counts.labels[k].label, counts.labels[k].dept, n["window"], n["quarter"], n["year"]});
        }
        rank(rows, [](const Row& r) { return r.year; });
        for (const Row& r : rows) {
            int f = 4;
            c.reply.addUnbounded(fml::FIELD(f++), std::to_string(r.rank));
            if (perStaff) {
                c.reply.addUnbounded(fml::FIELD(f++), r.key);
                c.reply.addUnbounded(fml::FIELD(f++), r.label);
                c.reply.addUnbounded(fml::FIELD(f++), r.dept);
            } else {
                c.reply.addUnbounded(fml::FIELD(f++), r.label);
            }
            c.reply.addUnbounded(fml::FIELD(f++), std::to_string(r.window));
            c.reply.addUnbounded(fml::FIELD(f++), std::to_string(r.quarter));
            c.reply.addUnbounded(fml::FIELD(f++), std::to_string(r.year));
        }
        return ServiceOutcome::success();
    };
}

// MSA_CHECK_0005 (per unit): FIELD1 city, FIELD2/3 window. Rows: FIELD4 rank, FIELD5 unit,
// FIELD6 staff credited this contest year, FIELD7 annual plan, FIELD8 this week, FIELD9 year
// to date, FIELD10 per head (two decimals), FIELD11 year to date / plan. Ranked by per head.
ServiceOutcome unitRanking(ServiceContext& c) {
    const DbRef db(c);
    const ContestRequest q = ContestRequest::read(c);
    if (auto refusal = q.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    Periods p;
    if (!periodsOf(db, q.end, p)) return ServiceOutcome::failure("统计日期" + q.end + "不正确");
    const PeriodList periods = {{"week", {p.weekStart, q.end}}, {"year", {p.yearStart, q.end}}};
    ContestCounts counts;
    std::string error;
    if (!countOrders(db, q.city, kDeptKey, kDeptName, "''", periods, counts, error)) return ServiceOutcome::failure(error);
    struct Row {
        std::string key, label;
        std::int64_t staff, plan, week, year, perHeadFen;
        int rank = 0;
    };
    std::vector<Row> rows;
    for (const std::string& k : counts.order) {
        auto& n = counts.n[k];
        if (n["year"] == 0) continue;
        // The key of the orders without a department is '', which a parameter carries as NULL.
        Statement st(db,
                     "select count(distinct a.associate_one) from tbm_phs_associate a join tbm_oper_his h on h.ework_id = a.ework_id"
                     " and h.state = '1' and h.install_flag in ('0', '1', '8') where a.state = '1' and h.city_id = ?1"
                     " and coalesce(a.deposit_id, '') = coalesce(?2, '') and h.accept_date >= ?3 and h.accept_date <= ?4");
        st.bind(1, q.city).bind(2, k).bind(3, p.yearStart + " 00:00:00").bind(4, q.end + " 23:59:59");
        std::string staff;
        if (!st.scalar(staff)) return ServiceOutcome::failure(st.error());
        const std::int64_t s = staff.empty() ? 0 : std::stoll(staff);
        const std::int64_t perHead = s ? (n["year"] * 100 * 2 + s) / (2 * s) : 0;
        rows.push_back({k, counts.labels[k].label, s, planOf(db, k), n["week"], n["year"], perHead});
    }
    rank(rows, [](const Row& r) { return r.perHeadFen; });
    for (const Row& r : rows) {
        int f = 4;
        for (const std::string& v : {std::to_string(r.rank), r.label, std::to_string(r.staff), std::to_string(r.plan),
                                     std::to_string(r.week), std::to_string(r.year), fenText(r.perHeadFen), percent(r.year, r.plan)})
            c.reply.addUnbounded(fml::FIELD(f++), v);
    }
    return ServiceOutcome::success();
}

// MSA_CHECK_0006 (the units' ranking of city 01): FIELD1 city, FIELD2/3 window. Rows: FIELD4
// rank, FIELD5 unit, FIELD6 annual plan, FIELD7 per day of the contest year so far, FIELD8
// quarter plan (a quarter of the year's, rounded), FIELD9 window, FIELD10 contest month,
// FIELD11 quarter, FIELD12 quarter / quarter plan, FIELD13 year, FIELD14 year / plan, FIELD15
// the share of the contest year gone (what the plan asks for by now). Ranked by the year.
ServiceOutcome cityRanking(ServiceContext& c) {
    const DbRef db(c);
    const ContestRequest q = ContestRequest::read(c);
    if (auto refusal = q.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    Periods p;
    if (!periodsOf(db, q.end, p)) return ServiceOutcome::failure("统计日期" + q.end + "不正确");
    const PeriodList periods = {{"window", {q.begin, q.end}},
                                {"month", {p.monthStart, q.end}},
                                {"quarter", {p.quarterStart, q.end}},
                                {"year", {p.yearStart, q.end}}};
    ContestCounts counts;
    std::string error;
    if (!countOrders(db, q.city, kDeptKey, kDeptName, "''", periods, counts, error)) return ServiceOutcome::failure(error);
    struct Row {
        std::string label;
        std::int64_t plan, window, month, quarter, year;
        int rank = 0;
    };
    std::vector<Row> rows;
    for (const std::string& k : counts.order) {
        auto& n = counts.n[k];
        if (n["window"] + n["month"] + n["quarter"] + n["year"] == 0) continue;
        rows.push_back({counts.labels[k].label, planOf(db, k), n["window"], n["month"], n["quarter"], n["year"]});
    }
    rank(rows, [](const Row& r) { return r.year; });
    const int days = std::max(1, p.elapsedDays);
    for (const Row& r : rows) {
        const std::int64_t quarterPlan = (r.plan + 2) / 4;
        const std::int64_t perDay = (r.year * 100 * 2 + days) / (2 * days);
        int f = 4;
        for (const std::string& v :
             {std::to_string(r.rank), r.label, std::to_string(r.plan), fenText(perDay), std::to_string(quarterPlan),
              std::to_string(r.window), std::to_string(r.month), std::to_string(r.quarter), percent(r.quarter, quarterPlan),
              std::to_string(r.year), percent(r.year, r.plan), percent(std::min(p.elapsedDays, p.yearDays), p.yearDays)})
            c.reply.addUnbounded(fml::FIELD(f++), v);
    }
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MCM_05_0014: the cash fees of a window per credit account into wtd_xf_tj_<city>
// ---------------------------------------------------------------------------------------

// The class of PostgreSQL advisory locks (the two-number form) of the cash fee tables: one
// lock per city.
constexpr int kCashFeeLocks = 50014;

// FIELD1 city (two digits: the table's suffix), FIELD2/3 window "yyyy-mm-dd hh:mm:ss". The
// fees received at the counter (paid fee rows of tbm_pay_info, collection way 01 or none) of
// valid orders of the city, paid in the window, summed per fee item; the city's table is
// emptied and refilled (sn from 1 in item order, km the item's name, cash the sum). Reply
// FIELD4 the number of rows written. The table is made when the city has none yet (for a
// caller who may change the schema; others are refused).
ServiceOutcome cashFees(ServiceContext& c) {
    const DbRef db(c);
    const std::string city = field(c, 1), begin = field(c, 2), end = field(c, 3);
    if (!isCity(city)) return ServiceOutcome::failure("地市编码不正确");
    if (!isDateTime(begin) || !isDateTime(end)) return ServiceOutcome::failure("统计时间格式应为yyyy-mm-dd hh24:mi:ss");
    if (begin > end) return ServiceOutcome::failure("开始时间不能晚于结束时间");
    const std::string table = "wtd_xf_tj_" + city;  // two digits: nothing else can reach the name
    if (db.isPostgres()) {
        // Rebuilds of one city's table take turns until their transactions end (SQLite's single
        // writer does that already): two counters would otherwise both create the new table, or
        // both refill it from sn 1, and the second fail on the key.
        Statement turn(db, ("select pg_advisory_xact_lock(" + std::to_string(kCashFeeLocks) + ", cast(?1 as integer))").c_str());
        turn.bind(1, city);
        if (!turn.run()) return ServiceOutcome::failure(turn.error());
    }
    // The city's table as the statements below find it (on PostgreSQL through the search path).
    // After the turn above, a table that another call made and committed meanwhile is seen.
    Statement exists(db, db.isPostgres()
                             ? "select count(*) from pg_class where oid = to_regclass(cast(?1 as text)) and relkind in ('r', 'p')"
                             : "select count(*) from sqlite_master where type = 'table' and name = ?1");
    exists.bind(1, table);
    std::string found;
    if (!exists.scalar(found)) return ServiceOutcome::failure(exists.error());
    if (found == "0") {
        if (!c.mayChangeSchema) return ServiceOutcome::failure("地市" + city + "没有现费统计表" + table);
        // The shape of wtd_xf_tj_01 in db/schema.sql. Both stores make it inside the call's
        // transaction: a call that fails later leaves no table behind.
        Statement make(db, ("create table " + table + " (sn INTEGER PRIMARY KEY, km TEXT, cash NUMERIC)").c_str());
        if (!make.run()) return ServiceOutcome::failure(make.error());
        c.changedSchema = true;
    }
    // Summed here, exactly: the amounts are NUMERIC, which SQLite may keep as floating point.
    Statement sum(db,
                  "select b.pay_sub_id, coalesce(t.acct_item_type_name, cast(b.pay_sub_id as text)), b.pay_sub_cash"
                  " from tbm_pay_info b join tbm_oper_his h on h.ework_id = b.ework_id and h.state = '1'"
                  " and h.install_flag in ('0', '1', '8')"
                  " left join tpm_acct_item_type t on t.acct_item_type_id = b.pay_sub_id"
                  " where b.state = '1' and coalesce(b.initial_type_id, '01') = '01' and h.site_id like ?1"
                  " and b.pay_date >= ?2 and b.pay_date <= ?3 order by b.pay_sub_id, b.pay_info_id");
    sum.bind(1, city + "%").bind(2, begin).bind(3, end);
    std::vector<std::pair<std::string, std::int64_t>> items;
    std::string item;
    while (sum.next()) {
        if (items.empty() || sum.text(0) != item) {
            if (!items.empty() && items.back().second == 0) items.pop_back();
            item = sum.text(0);
            items.push_back({sum.text(1), 0});
        }
        items.back().second += fenOf(sum.text(2));
    }
    if (!sum.ok()) return ServiceOutcome::failure(sum.error());
    if (!items.empty() && items.back().second == 0) items.pop_back();
    Statement clear(db, ("delete from " + table).c_str());
    if (!clear.run()) return ServiceOutcome::failure(clear.error());
    Statement put(db, ("insert into " + table + " (sn, km, cash) values (?1, ?2, ?3)").c_str());
    int sn = 0;
    for (const auto& [km, fen] : items) {
        put.reset();
        put.bind(1, std::to_string(++sn)).bind(2, km).bind(3, fenText(fen));
        if (!put.run()) return ServiceOutcome::failure(put.error());
    }
    c.reply.addUnbounded(fml::FIELD(4), std::to_string(sn));
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// The prepaid handset balance
// ---------------------------------------------------------------------------------------

const char* const kPrepayItems = "(1059, 1129, 1130, 1156, 1165)";
const char* const kBonusItems = "('1131', '1157', '1158')";
// The orders of a user (every order that has a row of the user). The user id has up to 18
// digits (isUserId), more than PostgreSQL's INTEGER column holds: compared as a bigint.
const char* const kUserOrders = "(select ework_id from tcm_user where user_id = cast(?1 as bigint))";

// MIN_09_0003: FIELD1 number, FIELD2 city. Reply FIELD3 user id, FIELD4 name, FIELD5 product,
// FIELD6 state (在用 / 停机), FIELD7 opened, FIELD8 address. Refusals: no number, no such
// user, not a prepaid handset user (product 4).
ServiceOutcome prepaidUser(ServiceContext& c) {
    const DbRef db(c);
    const std::string num = field(c, 1), city = field(c, 2);
    if (num.empty()) return ServiceOutcome::failure("请输入小灵通号码");
    // Without a city, the number in any city.
    const std::string sql = std::string("select u.user_id, u.user_name, coalesce(p.product_name, ''), u.state, u.open_date, u.addr,"
                                        " u.product_id from tcm_user u left join tpm_product p on p.product_id = u.product_id"
                                        " where u.num = ?1 and u.state in ('1', '2')") +
                            (city.empty() ? "" : " and u.city_id = ?2") + " order by u.state, u.ework_id desc, u.user_id desc limit 1";
    Statement st(db, sql.c_str());
    st.bind(1, num);
    if (!city.empty()) st.bind(2, city);
    if (!st.next()) return st.ok() ? ServiceOutcome::failure("没有号码" + num + "的在用用户") : ServiceOutcome::failure(st.error());
    if (st.text(6) != "4") return ServiceOutcome::failure("号码" + num + "不是预付费小灵通用户");
    int f = 3;
    for (const std::string& v : {st.text(0), st.text(1), st.text(2), std::string(st.text(3) == "2" ? "停机" : "在用"), st.text(4), st.text(5)})
        c.reply.addUnbounded(fml::FIELD(f++), v);
    return ServiceOutcome::success();
}

bool isUserId(const std::string& s) {
    return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::int64_t sumFen(DbRef db, const std::string& sql, const std::string& user, std::string& error) {
    Statement st(db, sql.c_str());
    st.bind(1, user);
    std::int64_t fen = 0;
    while (st.next()) fen += fenOf(st.text(0));
    if (!st.ok()) error = st.error();
    return fen;
}

// MIN_09_0005: FIELD1 user id. Reply FIELD2 prepayments received (paid fee rows of the prepaid
// items 1059, 1129, 1130, 1156, 1165 of the user's valid orders), FIELD3 bonuses granted (paid
// tbm_extend_pay rows of the user for the bonus items 1131, 1157, 1158).
ServiceOutcome prepaidReceived(ServiceContext& c) {
    const DbRef db(c);
    const std::string user = field(c, 1);
    if (!isUserId(user)) return ServiceOutcome::failure("用户标识不正确");
    std::string error;
    const std::int64_t prepay = sumFen(db,
                                       std::string("select b.pay_sub_cash from tbm_pay_info b join tbm_oper_his h on h.ework_id = b.ework_id"
                                                   " and h.state = '1' and h.install_flag in ('0', '1', '8') where b.state = '1'"
                                                   " and b.pay_sub_id in ") + kPrepayItems + " and b.ework_id in " + kUserOrders,
                                       user, error);
    const std::int64_t bonus = sumFen(db,
                                      std::string("select pay_cash from tbm_extend_pay where state = '1' and pay_state = '1'"
                                                  " and user_id = cast(?1 as bigint) and note_one in ") + kBonusItems,
                                      user, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    c.reply.addUnbounded(fml::FIELD(2), fenText(prepay));
    c.reply.addUnbounded(fml::FIELD(3), fenText(bonus));
    return ServiceOutcome::success();
}

// MRQ_Q_0001: FIELD1 user id. Reply FIELD2 the charges taken from the balance: the fees of the
// charging rules in force on the user's orders (tbm_phs_rule_fee, state 1, not withdrawn).
ServiceOutcome prepaidCharged(ServiceContext& c) {
    const DbRef db(c);
    const std::string user = field(c, 1);
    if (!isUserId(user)) return ServiceOutcome::failure("用户标识不正确");
    std::string error;
    const std::int64_t fen = sumFen(db,
                                    std::string("select amount from tbm_phs_rule_fee where state = '1' and coalesce(change_mode, '') <> '3'"
                                                " and ework_id in ") + kUserOrders,
                                    user, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    c.reply.addUnbounded(fml::FIELD(2), fenText(fen));
    return ServiceOutcome::success();
}

// MSM_03_0034: FIELD1 user id. Rows FIELD2 date paid, FIELD3 order, FIELD4 item, FIELD5 amount:
// the prepayments counted by MIN_09_0005, newest first.
ServiceOutcome prepaidTopUps(ServiceContext& c) {
    const DbRef db(c);
    const std::string user = field(c, 1);
    if (!isUserId(user)) return ServiceOutcome::failure("用户标识不正确");
    const std::string sql =
        std::string("select b.pay_date, b.ework_id, coalesce(t.acct_item_type_name, ''), b.pay_sub_cash from tbm_pay_info b"
                    " join tbm_oper_his h on h.ework_id = b.ework_id and h.state = '1' and h.install_flag in ('0', '1', '8')"
                    " left join tpm_acct_item_type t on t.acct_item_type_id = b.pay_sub_id where b.state = '1'"
                    " and b.pay_sub_id in ") + kPrepayItems + " and b.ework_id in " + kUserOrders +
        " order by b.pay_date desc, b.pay_info_id desc";
    Statement st(db, sql.c_str());
    st.bind(1, user);
    while (st.next()) {
        c.reply.addUnbounded(fml::FIELD(2), st.text(0));
        c.reply.addUnbounded(fml::FIELD(3), st.text(1));
        c.reply.addUnbounded(fml::FIELD(4), st.text(2));
        c.reply.addUnbounded(fml::FIELD(5), fenText(fenOf(st.text(3))));
    }
    return st.ok() ? ServiceOutcome::success() : ServiceOutcome::failure(st.error());
}

const auto readsOnly = [](const fml::Buffer&) { return false; };
const auto writes = [](const fml::Buffer&) { return true; };

}  // namespace

void registerQueryServices(ServiceRegistry& r) {
    r.add("MSA_CHECK_0003", {growthRanking(false), readsOnly,
                             "contest growth per department: FIELD1 city, FIELD2/3 window yyyy-mm-dd; rows FIELD4 rank, FIELD5 "
                             "department, FIELD6 window, FIELD7 contest quarter, FIELD8 contest year",
                             true});
    r.add("MSA_CHECK_0004", {growthRanking(true), readsOnly,
                             "contest growth per staff member: inputs as MSA_CHECK_0003; rows FIELD4 rank, FIELD5 wage number, "
                             "FIELD6 name, FIELD7 department, FIELD8 window, FIELD9 quarter, FIELD10 year",
                             true});
    r.add("MSA_CHECK_0005", {unitRanking, readsOnly,
                             "contest per unit: inputs as MSA_CHECK_0003; rows FIELD4 rank, FIELD5 unit, FIELD6 staff, FIELD7 plan, "
                             "FIELD8 week, FIELD9 year, FIELD10 per head, FIELD11 year/plan",
                             true});
    r.add("MSA_CHECK_0006", {cityRanking, readsOnly,
                             "contest ranking of the units: inputs as MSA_CHECK_0003; rows FIELD4 rank ... FIELD15 (docs/services.md)",
                             true});
    r.add("MCM_05_0014", {cashFees, writes,
                          "cash fees per fee item of a window into wtd_xf_tj_<city>: FIELD1 city, FIELD2/3 window; FIELD4 rows written",
                          true});
    r.add("MIN_09_0003", {prepaidUser, readsOnly,
                          "prepaid handset user by number: FIELD1 number, FIELD2 city; FIELD3 user id, FIELD4 name, FIELD5 product, "
                          "FIELD6 state, FIELD7 opened, FIELD8 address",
                          true});
    r.add("MIN_09_0005", {prepaidReceived, readsOnly,
                          "prepaid handset user's prepayments and bonuses: FIELD1 user id; FIELD2 prepaid, FIELD3 bonus",
                          true});
    r.add("MRQ_Q_0001", {prepaidCharged, readsOnly,
                         "charges taken under the user's charging rules: FIELD1 user id; FIELD2 amount", true});
    r.add("MSM_03_0034", {prepaidTopUps, readsOnly,
                          "top-ups of a prepaid handset user: FIELD1 user id; rows FIELD2 date, FIELD3 order, FIELD4 item, FIELD5 amount",
                          true});
}

}  // namespace server
