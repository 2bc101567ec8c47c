// Services of the report screens: the fee reports of the halls (MPM_08_0025, the MPM_2x_0013
// family and MPM_09_0013), computed from the fee rows the charging screens write
// (tbm_pay_info, with the order of tbm_oper_his and the payment way of tbm_pay_record), and
// the billing interface xzmk795 that takes the revenue figures of a period. docs/services.md
// describes each.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

namespace {

// Amounts in whole millionths of a yuan: sums are exact, sent rounded half-up to the fen.
constexpr std::int64_t kMicros = 1'000'000;

std::optional<std::int64_t> parseAmount(const std::string& text) {
    const std::string t = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    std::int64_t whole = 0, frac = 0;
    int fracDigits = 0, digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9') return std::nullopt;
        ++digits;
        if (!point) {
            if (whole > 9'000'000'000'000LL) return std::nullopt;
            whole = whole * 10 + (ch - '0');
        } else if (fracDigits < 6) {
            frac = frac * 10 + (ch - '0');
            ++fracDigits;
        }
    }
    if (digits == 0) return std::nullopt;
    while (fracDigits++ < 6) frac *= 10;
    const std::int64_t v = whole * kMicros + frac;
    return negative ? -v : v;
}

// An amount in millionths of a yuan as it is sent: rounded half-up to the fen, shortest text.
std::string microsFenText(std::int64_t micros) { return fenText(microsToFen(micros)); }

// "yyyy-mm-dd hh:mm:ss" (the screens' window), as the tables keep their times.
bool isDateTime(const std::string& s) {
    if (s.size() != 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep ? ch != (i == 10 ? ' ' : (i < 10 ? '-' : ':')) : (ch < '0' || ch > '9')) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The fee rows of a report
// ---------------------------------------------------------------------------------------

// Modes: "01" by site (a row per staff member who collected at the site), "02" one staff
// member (at the site), "03" the business halls of a branch, "04" its agent halls.
struct FeeReportRequest {
    std::string site;         // FIELD1: site (01, 02) or branch (03, 04)
    std::string begin, end;   // FIELD2, FIELD3
    std::string staff;        // FIELD4
    std::string mode;         // FIELD5 occurrence 0
    std::string productClass = "99";  // FIELD5 occurrence 1: 99 all, 1 fixed, 2 broadband, 3 PHS, 0 other
    std::string userKind = "99";      // FIELD5 occurrence 2: 99 all, 1 甲, 0 乙
    std::string product;              // FIELD5 occurrence 3, may be absent

    static FeeReportRequest read(const ServiceContext& c) {
        FeeReportRequest r;
        r.site = field(c, 1);
        r.begin = field(c, 2);
        r.end = field(c, 3);
        r.staff = field(c, 4);
        r.mode = field(c, 5, 0);
        const auto n = c.request.occurrences(fml::FIELD(5));
        if (n > 1) r.productClass = field(c, 5, 1);
        if (n > 2) r.userKind = field(c, 5, 2);
        if (n > 3) r.product = field(c, 5, 3);
        return r;
    }

    std::string validate(bool branches) const {
        const bool modeOk = mode == "01" || mode == "02" || (branches && (mode == "03" || mode == "04"));
        if (!modeOk) return "统计方式[" + mode + "]不正确！";
        if (!isDateTime(begin)) return "开始时间[" + begin + "]不正确！";
        if (!isDateTime(end)) return "结束时间[" + end + "]不正确！";
        if (begin > end) return "开始时间不能晚于结束时间！";
        if (site.empty()) return mode == "03" || mode == "04" ? "分公司不能为空！" : "营业点不能为空！";
        if (mode == "02" && staff.empty()) return "员工不能为空！";
        if (productClass != "99" && productClass != "0" && productClass != "1" && productClass != "2" && productClass != "3")
            return "产品大类[" + productClass + "]不正确！";
        if (userKind != "99" && userKind != "0" && userKind != "1") return "用户性质[" + userKind + "]不正确！";
        if (!product.empty() && !isDigits(product)) return "产品[" + product + "]不正确！";
        return {};
    }
};

// What a fee report counts besides the scope.
struct FeeFilter {
    bool collectedForOthers = false;  // only fees of orders accepted at another site (代收费)
    bool refundsOnly = false;         // only refunds (negative amounts received)
    bool byProduct = false;           // the product of FIELD5 occurrence 3 is required
};

struct FeeRow {
    std::string rowKey, rowLabel, item, payType;
    std::int64_t amount = 0;
    bool agentSite = false;
};

// The fee rows of the request's window and scope. The parameters follow the text in order, so
// none is left out between two that are used (PostgreSQL refuses such a gap). The user kind is
// read through a subselect: tcm_user holds a row per order of a user, and a join would count a
// fee once per row.
std::string readFeeRows(DbRef db, const FeeReportRequest& q, const FeeFilter& f, std::vector<FeeRow>& out) {
    std::vector<std::string> values = {q.begin, q.end};
    std::string sql =
        "select a.payee_id, a.pay_site_id, s.site_name, a.pay_sub_id, a.pay_sub_cash, coalesce(r.pay_type, '01'), "
        "substr(coalesce(s.site_attr, ''), 5, 1) "
        "from tbm_pay_info a "
        "join tbm_oper_his d on d.ework_id = a.ework_id and d.state = '1' "
        "left join tbm_pay_record r on r.ework_id = a.ework_id and r.pay_record = a.pay_record "
        "left join tsm_site_organ s on s.site_id = a.pay_site_id "
        "left join tpm_product p on p.product_id = d.product_id "
        "where a.state = '1' and a.pay_date >= ? and a.pay_date <= ? ";
    if (q.mode == "01" || q.mode == "02") {
        sql += "and a.pay_site_id = ? ";
        values.push_back(q.site);
    }
    if (q.mode == "02") {
        sql += "and a.payee_id = ? ";
        values.push_back(q.staff);
    }
    if (q.mode == "03" || q.mode == "04") {
        sql += std::string("and a.pay_site_id in (select site_id from tsm_site_organ where up_psite_id = ? and site_type_id = '2' "
                           "and substr(coalesce(site_attr, ''), 5, 1) = '") + (q.mode == "04" ? "1" : "0") + "') ";
        values.push_back(q.site);
    }
    if (q.productClass != "99") {
        sql += "and substr(coalesce(p.attrib, ''), 9, 1) = ? ";
        values.push_back(q.productClass);
    }
    if (q.userKind != "99") {
        sql += "and d.user_id in (select user_id from tcm_user where user_type = ?) ";
        values.push_back(q.userKind);
    }
    if (f.byProduct) {
        // Up to 18 digits: wider than the column, never out of range.
        sql += "and d.product_id = cast(? as bigint) ";
        values.push_back(q.product);
    }
    if (f.collectedForOthers) sql += "and coalesce(d.site_id, '') <> a.pay_site_id ";
    if (f.refundsOnly) sql += "and a.pay_sub_cash < 0 ";
    Statement s(db, sql.c_str());
    for (std::size_t i = 0; i < values.size(); ++i) s.bind(int(i) + 1, values[i]);
    const bool branches = q.mode == "03" || q.mode == "04";
    while (s.next()) {
        FeeRow r;
        r.rowKey = branches ? s.text(1) : s.text(0);
        r.rowLabel = branches ? (s.text(2).empty() ? s.text(1) : s.text(2)) : s.text(0);
        r.item = s.text(3);
        const auto amount = parseAmount(s.text(4));
        r.amount = amount ? *amount : 0;
        r.payType = s.text(5);
        r.agentSite = s.text(6) == "1";
        out.push_back(std::move(r));
    }
    return s.ok() ? std::string() : s.error();
}

// A report layout: the amount columns in output order, each an item category; the
// payment-way columns; the total. Column 0 of every row is its label.
enum class Category { Item, Other, Refund };

struct Layout {
    // category columns: the items each takes (empty list with Other / Refund)
    struct Column {
        Category kind = Category::Item;
        std::set<std::string> items;
        bool agentOnly = false;    // only fees taken at agent halls
        bool notAtAgent = false;   // not fees taken at agent halls (they have their own column)
    };
    std::vector<Column> columns;
    std::vector<std::string> ways;  // payment ways (para 059) in output order
};

// The index of the column a fee row goes to.
std::size_t columnOf(const Layout& l, const FeeRow& r) {
    std::size_t other = 0;
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
        const Layout::Column& c = l.columns[i];
        if (c.kind == Category::Refund && r.amount < 0) return i;
        if (c.kind == Category::Other) other = i;
    }
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
        const Layout::Column& c = l.columns[i];
        if (c.kind != Category::Item || !c.items.count(r.item)) continue;
        if (c.agentOnly && !r.agentSite) continue;
        if (c.notAtAgent && r.agentSite) continue;
        return i;
    }
    return other;
}

// Adds one reply row per row key (staff or site code, in byte order, the same on every store)
// and, with a total row, a "合计" row: the label in FIELD6, the columns from FIELD7 on, then the
// ways, then the row total.
void replyRows(ServiceContext& c, const Layout& l, const std::vector<FeeRow>& rows, bool totalRow) {
    struct Sums {
        std::string label;
        std::vector<std::int64_t> columns, ways;
        std::int64_t total = 0;
    };
    auto blank = [&] { return Sums{{}, std::vector<std::int64_t>(l.columns.size()), std::vector<std::int64_t>(l.ways.size()), 0}; };
    std::map<std::string, Sums> byKey;
    Sums all = blank();
    all.label = "合计";
    for (const FeeRow& r : rows) {
        auto it = byKey.find(r.rowKey);
        if (it == byKey.end()) {
            it = byKey.emplace(r.rowKey, blank()).first;
            it->second.label = r.rowLabel;
        }
        const std::size_t col = columnOf(l, r);
        const auto way = std::find(l.ways.begin(), l.ways.end(), r.payType);
        for (Sums* s : {&it->second, &all}) {
            s->columns[col] += r.amount;
            if (way != l.ways.end()) s->ways[std::size_t(way - l.ways.begin())] += r.amount;
            s->total += r.amount;
        }
    }
    auto add = [&](const Sums& s) {
        int n = 6;
        c.reply.addUnbounded(fml::FIELD(n++), s.label);
        for (std::int64_t v : s.columns) c.reply.addUnbounded(fml::FIELD(n++), microsFenText(v));
        for (std::int64_t v : s.ways) c.reply.addUnbounded(fml::FIELD(n++), microsFenText(v));
        c.reply.addUnbounded(fml::FIELD(n++), microsFenText(s.total));
    };
    for (const auto& [key, sums] : byKey) add(sums);
    if (totalRow && !byKey.empty()) add(all);
}

Layout::Column items(std::initializer_list<const char*> codes) {
    Layout::Column c;
    for (const char* code : codes) c.items.insert(code);
    return c;
}

// The fee report of the halls (TFrmTollReport): 工料费, 初装费, 手续费, 改制费, 程控功能费,
// 预存话费, 其他费用, 退费; ways 支票, 银行托收, 现金, 点对点, 贸易; total.
const Layout& hallLayout() {
    static const Layout l = [] {
        Layout x;
        x.columns = {items({"1001"}), items({"1002"}), items({"1003"}), items({"1005"}), items({"1051"}),
                     items({"1059", "1165", "1156"}), Layout::Column{Category::Other, {}, false, false},
                     Layout::Column{Category::Refund, {}, false, false}};
        x.ways = {"02", "03", "01", "04", "05"};
        return x;
    }();
    return l;
}

// The daily fee report (TFrmTollReportNew): 工料费, 手续费, 调测费, 预付费, 程控功能费, 改制费,
// 预存话费, 押金, 设备接入费, 话机费, 包年上网费, 宽带使用费, 预付充值费, 代理商手续费, 其他费用,
// 退费; ways 支票, 银行, 现金, 点对点, 贸易; total: FIELD6 to FIELD28.
const Layout& dailyLayout() {
    static const Layout l = [] {
        Layout x;
        Layout::Column handling = items({"1003"});
        handling.notAtAgent = true;
        Layout::Column agentHandling = items({"1003"});
        agentHandling.agentOnly = true;
        x.columns = {items({"1001"}),
                     handling,
                     items({"1004"}),
                     items({"1129"}),
                     items({"1051"}),
                     items({"1005"}),
                     items({"1059", "1165", "1156"}),
                     items({"1060", "1155", "1167", "1183", "1191", "1592", "1593", "1594"}),
                     items({"1168"}),
                     items({"1163", "1144"}),
                     items({"1062"}),
                     items({"1063"}),
                     items({"1130"}),
                     agentHandling,
                     Layout::Column{Category::Other, {}, false, false},
                     Layout::Column{Category::Refund, {}, false, false}};
        x.ways = {"02", "03", "01", "04", "05"};
        return x;
    }();
    return l;
}

// MPM_08_0025: FIELD1 site, FIELD2/3 window, FIELD4 staff, FIELD5 mode 01/02. One row per staff
// member (mode 01, then a 合计 row) or the staff member (02): FIELD6 staff, FIELD7-14 the
// categories, FIELD15-19 the ways, FIELD20 total. Reads only.
ServiceOutcome hallFeeReport(ServiceContext& c) {
    const FeeReportRequest q = FeeReportRequest::read(c);
    if (auto refusal = q.validate(false); !refusal.empty()) return ServiceOutcome::failure(refusal);
    std::vector<FeeRow> rows;
    if (auto error = readFeeRows(DbRef(c), q, FeeFilter{}, rows); !error.empty()) return ServiceOutcome::failure(error);
    replyRows(c, hallLayout(), rows, q.mode == "01");
    return ServiceOutcome::success();
}

ServiceHandler dailyFeeReport(FeeFilter filter) {
    return [filter](ServiceContext& c) {
        const FeeReportRequest q = FeeReportRequest::read(c);
        if (auto refusal = q.validate(true); !refusal.empty()) return ServiceOutcome::failure(refusal);
        if (filter.byProduct && q.product.empty()) return ServiceOutcome::failure("产品不能为空！");
        FeeFilter f = filter;
        f.byProduct = !q.product.empty();
        std::vector<FeeRow> rows;
        if (auto error = readFeeRows(DbRef(c), q, f, rows); !error.empty()) return ServiceOutcome::failure(error);
        replyRows(c, dailyLayout(), rows, q.mode != "02");
        return ServiceOutcome::success();
    };
}

// ---------------------------------------------------------------------------------------
// xzmk795: the billing interface
// ---------------------------------------------------------------------------------------

struct TransferRow {
    std::string psite, psiteName, siteName, mode, product, period, productName, item, itemName, site;
    std::int64_t due = 0, received = 0;
};

// "yyyy/mm/dd--yyyy/mm/dd"
bool isPeriod(const std::string& p) {
    if (p.size() != 22 || p.substr(10, 2) != "--") return false;
    for (const std::string& d : {p.substr(0, 10), p.substr(12)})
        for (std::size_t i = 0; i < 10; ++i)
            if ((i == 4 || i == 7) ? d[i] != '/' : (d[i] < '0' || d[i] > '9')) return false;
    return true;
}

// A code kept in an INTEGER column: digits whose value fits the column on every store
// (PostgreSQL's integer stops at 2147483647).
bool isIntegerCode(const std::string& s) {
    if (!isDigits(s)) return false;
    const std::size_t first = std::min(s.find_first_not_of('0'), s.size());
    const std::string value = s.substr(first);
    return value.size() < 10 || (value.size() == 10 && value <= "2147483647");
}

// FIELD1 "Z", FIELD2 empty, then one occurrence per figure of FIELD3 branch, FIELD4 branch
// name, FIELD5 site name, FIELD6 mode (1 branches, 2 by site, 3 by staff), FIELD7 product,
// FIELD8 period, FIELD9 product name, FIELD10 item, FIELD11 item name, FIELD12 due, FIELD13
// received, FIELD14 site. The figures of one period and mode replace any sent before.
// Replies FIELD1 the rows kept.
ServiceOutcome billingTransfer(ServiceContext& c) {
    if (field(c, 1) != "Z") return ServiceOutcome::failure("接口标志[" + field(c, 1) + "]不正确！");
    const auto n = c.request.occurrences(fml::FIELD(10));
    std::vector<TransferRow> rows;
    for (fml::FLDOCC32 i = 0; i < n; ++i) {
        TransferRow r;
        r.psite = field(c, 3, i);
        r.psiteName = field(c, 4, i);
        r.siteName = field(c, 5, i);
        r.mode = field(c, 6, i);
        r.product = field(c, 7, i);
        r.period = field(c, 8, i);
        r.productName = field(c, 9, i);
        r.item = field(c, 10, i);
        r.itemName = field(c, 11, i);
        r.site = field(c, 14, i);
        const std::string no = "第" + std::to_string(i + 1) + "条：";
        if (r.mode != "1" && r.mode != "2" && r.mode != "3") return ServiceOutcome::failure(no + "统计方式[" + r.mode + "]不正确！");
        if (!isPeriod(r.period)) return ServiceOutcome::failure(no + "统计期间[" + r.period + "]不正确！");
        if (r.site.empty()) return ServiceOutcome::failure(no + "营业点不能为空！");
        if (!isIntegerCode(r.item)) return ServiceOutcome::failure(no + "收费科目[" + r.item + "]不正确！");
        if (!r.product.empty() && !isIntegerCode(r.product)) return ServiceOutcome::failure(no + "产品[" + r.product + "]不正确！");
        const auto due = parseAmount(field(c, 12, i)), received = parseAmount(field(c, 13, i));
        if (!due) return ServiceOutcome::failure(no + "应收金额[" + field(c, 12, i) + "]不正确！");
        if (!received) return ServiceOutcome::failure(no + "实收金额[" + field(c, 13, i) + "]不正确！");
        r.due = *due;
        r.received = *received;
        if (!rows.empty() && (r.period != rows.front().period || r.mode != rows.front().mode))
            return ServiceOutcome::failure(no + "一次只能送一个统计期间和统计方式的数据！");
        rows.push_back(std::move(r));
    }
    if (rows.empty()) return ServiceOutcome::failure("没有要送计费接口的数据！");
    const DbRef db(c);
    Statement del(db, "delete from jf_revenue_transfer where period = ?1 and stat_mode = ?2");
    del.bind(1, rows.front().period).bind(2, rows.front().mode);
    if (!del.run()) return ServiceOutcome::failure(del.error());
    Statement ins(db, (std::string(
                  "insert into jf_revenue_transfer (period, stat_mode, psite_id, psite_name, site_id, site_name, product_id, "
                  "product_name, acct_item_type_id, acct_item_type_name, must_cash, pay_sub_cash, transfer_date) "
                  "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ") + nowSql(db) + ")").c_str());
    for (const TransferRow& r : rows) {
        ins.reset();
        ins.bind(1, r.period).bind(2, r.mode).bind(3, r.psite).bind(4, r.psiteName).bind(5, r.site).bind(6, r.siteName);
        ins.bind(7, r.product).bind(8, r.productName).bind(9, r.item).bind(10, r.itemName).bind(11, microsFenText(r.due));
        ins.bind(12, microsFenText(r.received));
        if (!ins.run()) return ServiceOutcome::failure(ins.error());
    }
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(rows.size()));
    return ServiceOutcome::success();
}

const auto readsOnly = [](const fml::Buffer&) { return false; };

}  // namespace

void registerReportServices(ServiceRegistry& r) {
    r.add("MPM_08_0025", {hallFeeReport, readsOnly,
                          "fee report of a site or staff member: FIELD1 site, FIELD2/3 window, FIELD4 staff, FIELD5 mode "
                          "01/02; rows FIELD6 staff, FIELD7-14 fee categories, FIELD15-19 payment ways, FIELD20 total",
                          true});
    const struct {
        const char* name;
        FeeFilter filter;
        const char* what;
    } daily[] = {
        {"MPM_20_0013", {false, true, false}, "refunds"},
        {"MPM_21_0013", {true, false, false}, "fees collected for orders of other sites"},
        {"MPM_22_0013", {true, true, false}, "refunds of orders of other sites"},
        {"MPM_23_0013", {false, false, false}, "fees"},
        {"MPM_24_0013", {false, false, true}, "fees of one product"},
        {"MPM_25_0013", {false, true, true}, "refunds of one product"},
        {"MPM_26_0013", {true, false, true}, "fees of one product collected for orders of other sites"},
        {"MPM_27_0013", {true, true, true}, "refunds of one product of orders of other sites"},
        {"MPM_09_0013", {false, false, false}, "fees (city 08)"},
    };
    for (const auto& d : daily)
        r.add(d.name, {dailyFeeReport(d.filter), readsOnly,
                       std::string("daily fee report, ") + d.what +
                           ": FIELD1 site or branch, FIELD2/3 window, FIELD4 staff, FIELD5 mode 01-04, product class, "
                           "user kind[, product]; rows FIELD6 label, FIELD7-22 fee categories, FIELD23-27 payment "
                           "ways, FIELD28 total",
                       true});
    r.add("xzmk795", {billingTransfer, nullptr,
                      "billing interface: FIELD1 \"Z\", occurrences of FIELD3-14 (branch, names, mode, product, period, "
                      "item, due, received, site); the period's figures replace those sent before; replies FIELD1 rows",
                      true});
}

}  // namespace server
