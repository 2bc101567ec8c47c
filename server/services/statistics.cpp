// Services of the business-volume statistics (the MPM_09 counting services, MPM_10_0001, the
// PHS summaries MSA_CHECK_0001/0002 and the prepayment report MSM_20_dyyjk_02). Every one
// counts the accepted orders of tbm_oper_his exactly as the acceptance daily report selects
// them (the valid row, state '1', of an order that is not cancelled: install_flag '0', '1' or
// '8', accepted in the window), so that a figure here agrees with the orders that report
// lists; the prepayment report sums the paid fee rows of tbm_pay_info as the fee reports do.
//
// Request (all): FIELD1 mode ("01" a row per business site of the bureau, "02" a row per
// staff member of the site, "03" a row per branch of the city), FIELD2 bureau (01) or city
// (03), FIELD3 site (narrows 01 to one site; the site of 02), FIELD4 staff (narrows 02 to one
// staff member), FIELD5/FIELD6 window "yyyy-mm-dd hh:mm:ss". Reply: a row per site, staff
// member or branch with figures: FIELD7 code, FIELD8 label, FIELD9.. the figures. Columns of
// a report are SQL conditions on the order (h: tbm_oper_his, p: its tpm_product) or sums and
// differences of earlier columns; docs/services.md lists them.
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

bool isDateTime(const std::string& s) {
    if (s.size() != 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep ? ch != (i == 10 ? ' ' : (i < 10 ? '-' : ':')) : (ch < '0' || ch > '9')) return false;
    }
    return true;
}

// Amounts in fen (the fee rows hold at most two decimals).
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
    const std::int64_t v = whole * 100 + (frac + 5) / 10;  // half up at the fen
    return neg ? -v : v;
}

// ---------------------------------------------------------------------------------------
// Conditions on an order
// ---------------------------------------------------------------------------------------

const std::string NEW = "h.action_type_id = 1";
const std::string DEL = "h.action_type_id in (2, 29, 31)";
const std::string MOVE = "h.action_type_id = 3";
const std::string OTHER_ACTION = "h.action_type_id not in (1, 2, 3, 29, 31)";
const std::string FIX = "h.product_id = 1";
const std::string ISDN = "h.product_id = 2";
const std::string PHS = "substr(coalesce(p.attrib, ''), 9, 1) = '3'";
const std::string POSTPAID = "h.product_id = 3";
const std::string PREPAID = "h.product_id = 4";
const std::string IP = "h.product_id in (29, 100)";
const std::string ADSL = "h.product_id in (30, 31, 101)";
const std::string DONE = "h.complete_flag = '1'";

std::string both(const std::string& a, const std::string& b) { return "(" + a + ") and (" + b + ")"; }
std::string both(const std::string& a, const std::string& b, const std::string& c) { return both(both(a, b), c); }
std::string no(const std::string& a) { return "not (" + a + ")"; }
std::string productLike(const std::string& s) { return "coalesce(p.product_name, '') like '%" + s + "%'"; }
std::string kindLike(const std::string& s) { return "coalesce(h.sub_oper_id, '') like '%" + s + "%'"; }
std::string actionLike(const std::string& s) {
    return "h.action_type_id in (select action_type_id from tpm_action_type where action_type_name like '%" + s + "%')";
}
// A function (additional service) the order installs ("1") or removes ("2"), by code or name.
std::string function(const std::string& nameLike, char flag = '1') {
    return std::string("exists (select 1 from tbm_newfun_reso n left join tpm_serv v on cast(v.serv_id as text) = n.newfunc_id "
                       "where n.ework_id = h.ework_id and n.state = '1' and coalesce(n.action_flag, '1') = '") +
           flag + "' and (n.newfunc_id = '" + nameLike + "' or coalesce(v.serv_name, '') like '%" + nameLike + "%'))";
}
const std::string CID_ON = function("9001", '1');
const std::string CID_OFF = function("9001", '2');
// A handset lease recorded with the order (tbm_terminal_reso.note names the lease kind).
std::string lease(const std::string& kind) {
    return "exists (select 1 from tbm_terminal_reso t where t.ework_id = h.ework_id and t.state = '1' and "
           "coalesce(t.note, '') like '%" + kind + "%')";
}
std::string conversion(int from, int to) {
    return "h.action_type_id = 5 and h.old_product_id = " + std::to_string(from) + " and h.product_id = " + std::to_string(to);
}

// A column: a condition counted (or whose fee rows are summed); "=a..b" the sum of columns a
// to b; "=a+b-c" a sum and difference of columns; "Y:" before a condition counts the year to
// the end of the window instead of the window. Columns are numbered as the report's, the
// label being column 1 and the first figure column 2.
struct Report {
    std::vector<std::string> columns;
    bool fees = false;  // sums the amounts received of paid fee rows instead of counting orders
    std::string what;   // summary
};

struct Request {
    std::string mode, scope, site, staff, begin, end;
    static Request read(const ServiceContext& c) {
        return {field(c, 1), field(c, 2), field(c, 3), field(c, 4), field(c, 5), field(c, 6)};
    }
    std::string validate() const {
        if (mode != "01" && mode != "02" && mode != "03") return "统计方式[" + mode + "]不正确！";
        if (!isDateTime(begin)) return "开始时间[" + begin + "]不正确！";
        if (!isDateTime(end)) return "结束时间[" + end + "]不正确！";
        if (begin > end) return "开始时间不能晚于结束时间！";
        if (mode == "01" && scope.empty()) return "处理局不能为空！";
        if (mode == "02" && site.empty()) return "营业点不能为空！";
        if (mode == "03" && scope.empty()) return "地市不能为空！";
        return {};
    }
};

// The grouping and the restriction of a mode; date, site and staff columns of the source.
struct Source {
    std::string from, date, site, staff, object, weight;
};

Source sourceOf(bool fees) {
    if (fees)
        return {"from tbm_pay_info a join tbm_oper_his h on h.ework_id = a.ework_id and h.state = '1' "
                "left join tpm_product p on p.product_id = h.product_id "
                "where a.state = '1' and h.install_flag in ('0', '1', '8') ",
                "a.pay_date", "a.pay_site_id", "a.payee_id", "h.object_id", "a.pay_sub_cash"};
    return {"from tbm_oper_his h left join tpm_product p on p.product_id = h.product_id "
            "where h.state = '1' and h.install_flag in ('0', '1', '8') ",
            "h.accept_date", "h.site_id", "h.staff_id", "h.object_id", "1"};
}

// The parameters of a select, numbered ?1, ?2 ... in the order they are first put into the
// text; only the values a filter uses are sent, so that no parameter goes without a type.
struct Parameters {
    std::vector<std::string> values;
    std::string operator()(const std::string& value) {
        values.push_back(value);
        return "?" + std::to_string(values.size());
    }
    void bind(Statement& st) const {
        for (std::size_t i = 0; i < values.size(); ++i) st.bind(int(i) + 1, values[i]);
    }
};

// The rows of a mode: key and label expressions and the scope restriction (the site narrows
// mode 01 and the staff member mode 02 only when given).
std::string groupSql(const Source& s, const Request& q, std::string& key, std::string& label, Parameters& p) {
    if (q.mode == "01") {
        key = s.site;
        label = "coalesce((select site_name from tsm_site_organ where site_id = " + s.site + "), " + s.site + ")";
        const std::string scope = p(q.scope);
        return "and " + s.site + " in (select site_id from tsm_site_organ where up_psite_id = " + scope +
               " or up_site_id = " + scope + ") " + (q.site.empty() ? "" : "and " + s.site + " = " + p(q.site) + " ");
    }
    if (q.mode == "02") {
        key = s.staff;
        label = s.staff + " || ' ' || coalesce((select staff_name from tsm_staff where staff_id = " + s.staff + "), '')";
        return "and " + s.site + " = " + p(q.site) + " " + (q.staff.empty() ? "" : "and " + s.staff + " = " + p(q.staff) + " ");
    }
    key = s.object;
    label = "coalesce((select site_name from tsm_site_organ where site_id = " + s.object + "), " + s.object + ")";
    return "and h.city_id = " + p(q.scope) + " ";
}

// Evaluates "=..." columns from the counted ones, in order.
std::int64_t derived(const std::string& expr, const std::vector<std::int64_t>& v) {
    const std::string e = expr.substr(1);
    if (const auto dots = e.find(".."); dots != std::string::npos) {
        const int a = std::stoi(e.substr(0, dots)), b = std::stoi(e.substr(dots + 2));
        std::int64_t sum = 0;
        for (int i = a; i <= b; ++i) sum += v[std::size_t(i)];
        return sum;
    }
    std::int64_t sum = 0;
    int sign = 1;
    std::size_t i = 0;
    while (i < e.size()) {
        if (e[i] == '+' || e[i] == '-') {
            sign = e[i] == '-' ? -1 : 1;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < e.size() && e[j] >= '0' && e[j] <= '9') ++j;
        sum += sign * v[std::size_t(std::stoi(e.substr(i, j - i)))];
        i = j;
    }
    return sum;
}

ServiceHandler countingService(const Report& report) {
    return [report](ServiceContext& c) {
        const Request q = Request::read(c);
        if (auto refusal = q.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
        const DbRef db(c);
        const Source s = sourceOf(report.fees);
        Parameters p;
        const std::string begin = p(q.begin), end = p(q.end);
        // A year-to-date column counts from 1 January of the end's year; the window read then
        // starts at the earlier of that day and the window's own start.
        const bool yearToDate = std::any_of(report.columns.begin(), report.columns.end(),
                                            [](const std::string& col) { return col.rfind("Y:", 0) == 0; });
        const std::string yearStart = q.end.substr(0, 4) + "-01-01 00:00:00";
        const std::string ytd = yearToDate ? p(yearStart) : begin;
        const std::string from = yearToDate && yearStart < q.begin ? ytd : begin;
        std::string flags;
        std::vector<int> counted;  // report column of each flag
        for (std::size_t i = 0; i < report.columns.size(); ++i) {
            const std::string& col = report.columns[i];
            if (col.rfind("=", 0) == 0) continue;
            const bool y = col.rfind("Y:", 0) == 0;
            flags += ", case when (" + (y ? col.substr(2) : col) + ") and " + s.date + " >= " + (y ? ytd : begin) +
                     " then 1 else 0 end";
            counted.push_back(int(i) + 2);
        }
        std::string key, label;
        const std::string restriction = groupSql(s, q, key, label, p);
        // Rows come in code order (the map's byte order), the same on either store.
        const std::string sql = "select " + key + ", " + label + ", " + s.weight + flags + " " + s.from + "and " + s.date +
                                " >= " + from + " and " + s.date + " <= " + end + " " + restriction;
        Statement st(db, sql.c_str());
        p.bind(st);
        struct Row {
            std::string label;
            std::vector<std::int64_t> v;
        };
        std::map<std::string, Row> rows;
        const std::size_t width = report.columns.size() + 2;
        while (st.next()) {
            auto it = rows.try_emplace(st.text(0), Row{st.text(1), std::vector<std::int64_t>(width)}).first;
            const std::int64_t w = report.fees ? fenOf(st.text(2)) : 1;
            for (std::size_t f = 0; f < counted.size(); ++f)
                if (st.text(3 + int(f)) == "1") it->second.v[std::size_t(counted[f])] += w;
        }
        if (!st.ok()) return ServiceOutcome::failure(st.error());
        for (auto& [k, r] : rows) {
            for (std::size_t i = 0; i < report.columns.size(); ++i)
                if (report.columns[i].rfind("=", 0) == 0) r.v[i + 2] = derived(report.columns[i], r.v);
            bool any = false;
            for (std::int64_t x : r.v) any = any || x != 0;
            if (!any) continue;
            int n = 7;
            c.reply.addUnbounded(fml::FIELD(n++), k);
            c.reply.addUnbounded(fml::FIELD(n++), r.label);
            for (std::size_t i = 0; i < report.columns.size(); ++i)
                c.reply.addUnbounded(fml::FIELD(n++), report.fees ? fenText(r.v[i + 2]) : std::to_string(r.v[i + 2]));
        }
        return ServiceOutcome::success();
    };
}

// MPM_10_0001: removals per product type and reason: rows FIELD7 type code, FIELD8 type
// name, FIELD9 reason, FIELD10 count (the orders with a removal record, as 拆机统计报表 lists).
// Types in code order, the reasons of a type by name in GBK (pinyin) order, as the back end
// sorts Chinese: SQLite through the ora_gbk collation, PostgreSQL through the database's
// GB2312 collation; the type codes by their bytes on both.
ServiceOutcome removalsByReason(ServiceContext& c) {
    const Request q = Request::read(c);
    if (auto refusal = q.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    const DbRef db(c);
    const Source s = sourceOf(false);
    Parameters p;
    const std::string begin = p(q.begin), end = p(q.end);
    std::string key, label;
    const std::string restriction = groupSql(s, q, key, label, p);
    const std::string sql =
        "select type_id, type_name, reason, n from (select coalesce(p.product_type_id, '') as type_id, "
        "coalesce(t.product_type_name, '其他') as type_name, "
        "coalesce(r.del_reason_name, d.del_reason_id, '未填原因') as reason, count(*) as n "
        "from tbm_oper_his h join tbm_reso_del d on d.ework_id = h.ework_id "
        "left join tvlbm_del_reason r on r.del_reason_id = d.del_reason_id "
        "left join tpm_product p on p.product_id = h.product_id "
        "left join tpm_product_type t on t.product_type_id = p.product_type_id "
        "where h.state = '1' and h.install_flag in ('0', '1', '8') and h.accept_date >= " + begin +
        " and h.accept_date <= " + end + " " + restriction + "group by 1, 2, 3) x " +
        (db.isPostgres() ? "order by type_id collate \"C\", reason" : "order by type_id, reason collate ora_gbk");
    Statement st(db, sql.c_str());
    p.bind(st);
    while (st.next())
        for (int i = 0; i < 4; ++i) c.reply.addUnbounded(fml::FIELD(7 + i), st.text(i));
    return st.ok() ? ServiceOutcome::success() : ServiceOutcome::failure(st.error());
}

const auto readsOnly = [](const fml::Buffer&) { return false; };

std::vector<std::pair<std::string, Report>> reports() {
    const std::string Y = "Y:";
    // PHS kinds by the order's business type
    const std::string NODAY = kindLike("无日租"), THREE = kindLike("3+1"), SCHOOL = kindLike("校园通"),
                      SHISHI = kindLike("事事通"), QUAN = kindLike("泉灵通");
    const std::string PLAIN_PHS = both(PHS, no(NODAY + " or " + THREE + " or " + SCHOOL + " or " + SHISHI + " or " + QUAN));
    const std::string FIX_NEW_CID = both(NEW, FIX, CID_ON);
    std::vector<std::pair<std::string, Report>> r;
    r.push_back({"MPM_09_0001", {{both(NEW, FIX), FIX_NEW_CID, both(NEW, FIX, function("热线"))}, false,
                                 "new fixed lines: 装机量, 来显量 (with caller display 9001), 福彩医保热线量"}});
    r.push_back({"MPM_09_0002", {{CID_ON, both(NEW, CID_ON), CID_OFF, "=2+4"}, false,
                                 "caller display 9001: 装 (installed with any order), 新装 (with a new line), 拆, 合计 (装+拆)"}});
    r.push_back({"MPM_09_0004",
                 {{both(NEW, POSTPAID), both(DEL, POSTPAID), "=2-3", both(NEW, PREPAID, no(NODAY)), both(DEL, PREPAID, no(NODAY)),
                   "=5-6", both(NEW, PHS, NODAY), both(DEL, PHS, NODAY), "=8-9", "=4+7+10"},
                  false, "PHS: 后付费, 预付费, 无日租预付费 each 装, 拆, 净增; 合计 (net growth)"}});
    r.push_back({"MPM_09_0006",
                 {{both(NEW, lease("学生租机")), both(DEL, lease("学生租机")), "=2-3",
                   both(NEW, lease("租机"), no(lease("学生租机") + " or " + lease("代理商租机"))),
                   both(DEL, lease("租机"), no(lease("学生租机") + " or " + lease("代理商租机"))), "=5-6",
                   both(NEW, lease("代理商租机")), both(DEL, lease("代理商租机")), "=8-9", "=4+7+10"},
                  false, "PHS handset leases (tbm_terminal_reso note 学生租机 / 租机 / 代理商租机): 装, 拆, 净增 each; 合计"}});
    const std::string OTHER_NEW = both(NEW, no(FIX + " or " + PHS + " or " + IP + " or " + ADSL));
    r.push_back({"MPM_09_0007",
                 {{both(NEW, FIX), both(NEW, PHS, no(lease("租机"))), both(NEW, IP), both(NEW, ADSL), both(NEW, PHS, lease("租机")),
                   OTHER_NEW, "=2..7",
                   both(MOVE, FIX), both(MOVE, ISDN), both(MOVE, IP), both(MOVE, ADSL),
                   both(MOVE, no(FIX + " or " + ISDN + " or " + IP + " or " + ADSL)), "=9..13",
                   both(DEL, FIX), both(DEL, PHS), both(DEL, IP), both(DEL, ADSL),
                   both(DEL, no(FIX + " or " + PHS + " or " + IP + " or " + ADSL)), "=15..19",
                   CID_ON, CID_OFF, "=21..22", OTHER_ACTION, "=8+14+20+24"},
                  false, "per accepting site: 新装, 移机, 拆机 by product with subtotals, caller display 装/拆, 其他业务, 总计 (orders)"}});
    r.push_back({"MPM_09_0009",
                 {{both(NEW, FIX), both(NEW, ISDN), both(NEW, ADSL), both(NEW, IP), both(NEW, productLike("169")),
                   both(NEW, productLike("专线")), both(NEW, productLike("虚拟")), both(NEW, productLike("中继")),
                   both(NEW, productLike("公话"), "h.user_id in (select user_id from tcm_user where user_type = '1')"),
                   both(NEW, productLike("公话"), "h.user_id not in (select user_id from tcm_user where user_type = '1')"),
                   both(no(NEW), productLike("169"), no(PHS)), both(no(NEW), ISDN), actionLike("退差价"),
                   both(no(NEW), productLike("专线")), both(no(NEW), FIX), actionLike("密码"), both(no(NEW), ADSL),
                   both(no(NEW), IP), CID_ON, both(NEW, POSTPAID), both(NEW, PREPAID), both(no(NEW), PHS)},
                  false, "customer service centre: 新装 by product, 业务 (other actions) by product, 小灵通 装后付费/装预付费/业务"}});
    r.push_back({"MPM_09_0010", {{both(NEW, ADSL), both(DEL, ADSL), "=2+3", both(NEW, IP), both(DEL, IP), "=5+6", "=4+7"}, false,
                                 "broadband: ADSL and 宽带IP 装, 拆, 小计; 合计"}});
    r.push_back({"MPM_09_0012",
                 {{both(NEW, FIX), both(NEW, PHS), both(NEW, IP), both(NEW, ADSL), both(NEW, ISDN),
                   conversion(1, 2), conversion(2, 1), both(actionLike("改"), productLike("虚拟")),
                   both(actionLike("改"), FIX, "h.old_product_id in (select product_id from tpm_product where product_name like '%虚拟%')"),
                   both(NEW, productLike("中继")), both(kindLike("增装"), productLike("中继")),
                   both(actionLike("改"), productLike("中继"), "h.old_product_id = 1"),
                   both(actionLike("改"), FIX, "h.old_product_id in (select product_id from tpm_product where product_name like '%中继%')"),
                   kindLike("公话改私话"), kindLike("私话改公话"), both(NEW, productLike("169")), "=2..17",
                   both(DEL, FIX), both(DEL, PHS), both(DEL, IP), both(DEL, ADSL),
                   both(DEL, no(FIX + " or " + PHS + " or " + IP + " or " + ADSL)), "=19..23",
                   CID_ON, CID_OFF, "=25+26", both(OTHER_ACTION, "coalesce(h.total_fee, 0) <> 0"),
                   both(OTHER_ACTION, "coalesce(h.total_fee, 0) = 0"), "=28+29", "=18+24+27+30"},
                  false, "customer service centre, second layout: 新装 by product and conversions, 拆机, 来显, 收费/免费业务, 总计"}});
    r.push_back({"MPM_09_0014", {{both(NEW, FIX, DONE), both(NEW, FIX, DONE + " and " + CID_ON)}, false,
                                 "as MPM_09_0001 for completed orders (complete_flag 1): 装机量, 来显量"}});
    const auto pack = [&](const char* term, const char* speed) { return both(NEW, ADSL, kindLike(term) + " and " + kindLike(speed)); };
    r.push_back({"MPM_09_0015",
                 {{pack("包半年", "512K"), pack("包半年", "1M"), pack("包季", "512K"), pack("包季", "1M"), pack("包年", "512K"),
                   pack("包年", "1M"), both(NEW, IP, kindLike("包年")), "=2..8"},
                  false, "broadband packages (business type 包半年/包季/包年 with 512K/1M): ADSL, 宽带IP包年, 合计"}});
    r.push_back({"MPM_09_0017",
                 {{both(NEW, FIX), MOVE, both(NEW, PHS), both(NEW, IP), both(NEW, ADSL), both(NEW, ISDN), both(NEW, productLike("易网通")),
                   both(NEW, productLike("视通")), both(NEW, productLike("信箱")), both(NEW, productLike("169")),
                   conversion(1, 2), conversion(2, 1),
                   both(actionLike("改"), FIX, "h.old_product_id in (select product_id from tpm_product where product_name like '%中继%')"),
                   both(NEW, no(FIX + " or " + PHS + " or " + IP + " or " + ADSL + " or " + ISDN + " or " + productLike("易网通") + " or " +
                                productLike("视通") + " or " + productLike("信箱") + " or " + productLike("169"))),
                   "=2..15", both(PHS, actionLike("换机")), both(PHS, "h.action_type_id = 4"), both(PHS, actionLike("改密码")),
                   both(PHS, function("短信")), both(PHS, function("上网")), both(PHS, actionLike("暂拆")), both(PHS, actionLike("复装")),
                   both(PHS, actionLike("密码初始化")),
                   both(PHS, OTHER_ACTION, no(actionLike("换机") + " or h.action_type_id = 4 or " + actionLike("密码") + " or " +
                                              actionLike("暂拆") + " or " + actionLike("复装"))),
                   "=17..25", FIX_NEW_CID, both(no(NEW), no(PHS)), "=16+26+28"},
                  false, "10060 line: 新装 by product (column 11: 16900/16901), 小灵通售后业务, 新装电话办来显, 售后业务, 总计"}});
    r.push_back({"MSA_CHECK_0001",
                 {{both(NEW, PLAIN_PHS), Y + both(NEW, PLAIN_PHS), both(NEW, PHS, NODAY), Y + both(NEW, PHS, NODAY),
                   both(NEW, PHS, THREE), Y + both(NEW, PHS, THREE), both(NEW, PHS, SCHOOL), Y + both(NEW, PHS, SCHOOL),
                   both(NEW, PHS, SHISHI), Y + both(NEW, PHS, SHISHI), "=2+4+6+8+10", "=3+5+7+9+11",
                   both(DEL, PLAIN_PHS), Y + both(DEL, PLAIN_PHS), both(DEL, PHS, QUAN), Y + both(DEL, PHS, QUAN),
                   both(DEL, PHS, SCHOOL), Y + both(DEL, PHS, SCHOOL), both(DEL, PHS, SHISHI), Y + both(DEL, PHS, SHISHI),
                   "=14+16+18+20", "=15+17+19+21"},
                  false, "PHS summary per branch: 新装 and 拆机 by kind (business type), 当月 (the window) and 本年累计"}});
    r.push_back({"MSA_CHECK_0002",
                 {{function("灵通在线"), Y + function("灵通在线"), function("灵通短信"), Y + function("灵通短信"),
                   function("顺振"), Y + function("顺振"), function("并振"), Y + function("并振")},
                  false, "PHS value-added services installed per branch: 灵通在线, 灵通短信, 灵通伴侣顺振/并振; 当月, 本年累计"}});
    const std::string PREPAY = "a.pay_sub_id in (1059, 1129, 1130, 1156, 1165)";
    const std::string FIXED_CLASS = "substr(coalesce(p.attrib, ''), 9, 1) = '1'";
    const std::string BROAD_CLASS = "substr(coalesce(p.attrib, ''), 9, 1) = '2'";
    r.push_back({"MSM_20_dyyjk_02",
                 {{both(PREPAY, FIXED_CLASS), both(PREPAY, PHS), both(PREPAY, BROAD_CLASS),
                   both(PREPAY, no(FIXED_CLASS + " or " + PHS + " or " + BROAD_CLASS)), "=2..5"},
                  true, "prepayments received (items 1059, 1129, 1130, 1156, 1165) per branch: 固定电话, 移动无线, 宽带, 其他类, 合计"}});
    return r;
}

}  // namespace

void registerStatisticsServices(ServiceRegistry& r) {
    for (auto& [name, report] : reports())
        r.add(name, {countingService(report), readsOnly,
                     report.what + ". FIELD1 mode 01/02/03, FIELD2 bureau or city, FIELD3 site, FIELD4 staff, FIELD5/6 "
                                   "window; rows FIELD7 code, FIELD8 label, FIELD9.. figures",
                     true});
    r.add("MPM_10_0001", {removalsByReason, readsOnly,
                          "removals per product type and reason: inputs as MPM_09_0002; rows FIELD7 type, FIELD8 type "
                          "name, FIELD9 reason, FIELD10 count",
                          true});
}

}  // namespace server
