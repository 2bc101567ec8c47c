// The city's mapping of billing fee items to lines of the cash-fee report
// (jk_ykhl_97_kmgl), kept by screen 20319. docs/services.md describes the service.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <string>

namespace server {

namespace {

bool exists(DbRef db, const char* sql, const std::string& v, std::string& error) {
    Statement s(db, sql);
    s.bind(1, v);
    std::string n;
    if (!s.scalar(n)) error = s.error();
    return n != "0" && !n.empty();
}

struct Mapping {
    std::string city, op, sn, product, action, userType, line, item, agio, once;
};

// The refusal of a mapping's values, or empty.
std::string valuesRefusal(DbRef db, const Mapping& m, std::string& error) {
    if (m.product != "0" && !(isDigits(m.product, 9) &&
                              exists(db, "select count(*) from tpm_product where product_id = ?", m.product, error)))
        return error.empty() ? "产品" + m.product + "不存在！" : error;
    if (!isDigits(m.action, 9) || !exists(db, "select count(*) from tpm_action_type where action_type_id = ?", m.action, error))
        return error.empty() ? "动作" + m.action + "不存在！" : error;
    if (m.userType.empty()) return "用户类型不能为空！";
    if (m.line.empty()) return "现费报表科目序号不能为空！";
    if (!isDigits(m.item, 9) ||
        !exists(db, "select count(*) from tpm_acct_item_type where acct_item_type_id = ?", m.item, error))
        return error.empty() ? "97收费科目" + m.item + "不存在！" : error;
    if (m.agio != "0" && m.agio != "1") return "是否折扣只能为0或1！";
    if (m.once != "0" && m.once != "1") return "是否一次性收费只能为0或1！";
    // The same mapping twice would count the fee twice in the report.
    Statement d(db, "select sn from jk_ykhl_97_kmgl where city_id = ?1 and product_id = ?2 and action_type_id = ?3 and "
                    "user_type = ?4 and jqxm = ?5 and agio_flag = ?6 and flag = ?7 and sn <> ?8 limit 1");
    d.bind(1, m.city).bind(2, m.product).bind(3, m.action).bind(4, m.userType).bind(5, m.item).bind(6, m.agio)
        .bind(7, m.once).bind(8, m.sn);
    std::string other;
    if (!d.scalar(other)) {
        error = d.error();
        return error;
    }
    if (!other.empty()) return "该对应关系已经存在（序号" + other + "）！";
    return {};
}

// MCM_05_0015: adds (FIELD2 "0"), changes ("1") or deletes ("2") mapping row FIELD3 of city
// FIELD1: FIELD4 product ("0" every product), FIELD5 action, FIELD6 user type, FIELD7 line of
// the cash-fee report, FIELD8 fee item, FIELD9 discounted ("0"/"1"), FIELD10 charged at
// acceptance ("1") or at one-off invoice printing ("0"). Refused: a row number in use (add) or
// not of the city (change, delete), unknown product, action or fee item, flags other than 0
// and 1, the same mapping twice.
ServiceOutcome keepMapping(ServiceContext& c) {
    const DbRef db(c);
    Mapping m{field(c, 1), field(c, 2), field(c, 3), field(c, 4), field(c, 5),
              field(c, 6), field(c, 7), field(c, 8), field(c, 9), field(c, 10)};
    if (m.city.empty()) return ServiceOutcome::failure("地市不能为空！");
    if (m.op != "0" && m.op != "1" && m.op != "2") return ServiceOutcome::failure("操作类型只能为0(新增)、1(修改)或2(删除)！");
    if (!isDigits(m.sn, 9)) return ServiceOutcome::failure("序号" + m.sn + "不正确！");
    std::string error;
    Statement own(db, "select city_id from jk_ykhl_97_kmgl where sn = ?");
    own.bind(1, m.sn);
    std::string city;
    if (!own.scalar(city)) return ServiceOutcome::failure(own.error());
    if (m.op == "0" && !city.empty()) return ServiceOutcome::failure("序号" + m.sn + "已经存在！");
    if (m.op != "0" && city != m.city) return ServiceOutcome::failure("序号" + m.sn + "的配置不存在！");
    if (m.op == "2") {
        Statement d(db, "delete from jk_ykhl_97_kmgl where sn = ? and city_id = ?");
        d.bind(1, m.sn).bind(2, m.city);
        return d.run() ? ServiceOutcome::success() : ServiceOutcome::failure(d.error());
    }
    if (m.product.empty()) m.product = "0";
    if (std::string r = valuesRefusal(db, m, error); !r.empty()) return ServiceOutcome::failure(r);
    Statement w(db, m.op == "0"
                          ? "insert into jk_ykhl_97_kmgl (product_id, action_type_id, user_type, cwxm, jqxm, agio_flag, "
                            "flag, city_id, sn) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                          : "update jk_ykhl_97_kmgl set product_id = ?1, action_type_id = ?2, user_type = ?3, cwxm = ?4, "
                            "jqxm = ?5, agio_flag = ?6, flag = ?7 where city_id = ?8 and sn = ?9");
    w.bind(1, m.product).bind(2, m.action).bind(3, m.userType).bind(4, m.line).bind(5, m.item).bind(6, m.agio)
        .bind(7, m.once).bind(8, m.city).bind(9, m.sn);
    return w.run() ? ServiceOutcome::success() : ServiceOutcome::failure(w.error());
}

}  // namespace

void registerFeeMappingServices(ServiceRegistry& r) {
    r.add("MCM_05_0015", {keepMapping, nullptr,
                          "add (FIELD2 0), change (1) or delete (2) row FIELD3 of the cash-fee mapping of city FIELD1",
                          true});
}

}  // namespace server
