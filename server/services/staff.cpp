// Staff credit and the discounted handset purchase of PHS orders, recorded afterwards: the
// wage number of the staff who brought in an order (tbm_phs_associate), its change, the
// purchase discount of an order, and the handset model of a number. docs/services.md
// describes each.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <string>

namespace server {

namespace {

// A wage number: 1 to 20 characters without blanks inside.
std::string wageRefusal(const std::string& id, const std::string& what) {
    if (id.empty()) return what + "不能为空！";
    if (id.size() > 20 || id.find_first_of(" \t'") != std::string::npos) return what + id + "格式不正确！";
    return {};
}

struct Order {
    bool found = false;
    std::string userId, complete, city, num;
};

Order validOrder(DbRef db, const std::string& order, std::string& error) {
    Order o;
    Statement s(db, "select coalesce(cast(user_id as text), ''), complete_flag, coalesce(city_id, ''), coalesce(sel_num, '') "
                    "from tbm_oper_his where ework_id = ? and state = '1' and coalesce(install_flag, '0') <> '9'");
    s.bind(1, order);
    if (s.next()) o = {true, s.text(0), s.text(1), s.text(2), s.text(3)};
    if (!s.ok()) error = s.error();
    return o;
}

std::string count(DbRef db, const char* sql, const std::string& a, std::string& error) {
    Statement s(db, sql);
    s.bind(1, a);
    std::string n;
    if (!s.scalar(n)) error = s.error();
    return n;
}

// MBM_01_0139: FIELD1 "1" adds the wage number FIELD4 of the staff who brought in order FIELD2;
// FIELD1 "2" with FIELD3 "1" records the discounted handset purchase of order FIELD2 (on the
// order while it is not completed, tbm_user_favour; on its user once it is, tbm_favour_reso;
// discount rule 1, init_pay_flag '1'). Refused: an unknown or cancelled order, an order that
// has a wage number (or a purchase) already, an empty wage number.
ServiceOutcome addStaffOrPurchase(ServiceContext& c) {
    const DbRef db(c);
    const std::string kind = field(c, 1), order = field(c, 2), flag = field(c, 3), wage = field(c, 4);
    if (order.empty()) return ServiceOutcome::failure("定单号不能为空！");
    if (kind != "1" && kind != "2") return ServiceOutcome::failure("操作类型只能为1(职工id)或2(优惠购机)！");
    std::string error;
    const Order o = validOrder(db, order, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (!o.found) return ServiceOutcome::failure("定单" + order + "不存在或已撤单！");
    if (kind == "1") {
        if (std::string r = wageRefusal(wage, "职工id"); !r.empty()) return ServiceOutcome::failure(r);
        if (count(db, "select count(*) from tbm_phs_associate where ework_id = ? and state = '1'", order, error) != "0")
            return ServiceOutcome::failure(error.empty() ? "该定单已存在员工工资号！" : error);
        Statement s(db, (std::string("insert into tbm_phs_associate (ework_id, associate_one, oper_date, state) "
                                       "values (?1, ?2, ") + nowSql(db) + ", '1')").c_str());
        s.bind(1, order).bind(2, wage);
        return s.run() ? ServiceOutcome::success() : ServiceOutcome::failure(s.error());
    }
    if (flag != "1") return ServiceOutcome::failure("优惠购机标志只能为1！");
    if (o.userId.empty()) return ServiceOutcome::failure("定单" + order + "没有用户，不能增补优惠购机！");
    const bool completed = o.complete == "1";
    const std::string held =
        completed ? count(db, "select count(*) from tbm_favour_reso where user_id = ? and state = '1' and "
                                "init_pay_flag = '1' and pay_idea_id = 1", o.userId, error)
                  : count(db, "select count(*) from tbm_user_favour where ework_id = ? and state = '1' and "
                                "init_pay_flag = '1' and pay_idea_id = 1", order, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (held != "0") return ServiceOutcome::failure("该定单已有优惠购机！");
    Statement s(db, completed
                          ? (std::string("insert into tbm_favour_reso (user_id, ework_id, favour_id, pay_idea_id, "
                                         "init_pay_flag, eff_date, state) values (?1, ?2, 1, 1, '1', ") + nowSql(db) + ", '1')").c_str()
                          : "insert into tbm_user_favour (ework_id, user_id, city_id, favour_id, pay_idea_id, "
                            "init_pay_flag, action_flag, state) values (?2, ?1, ?3, 1, 1, '1', '1', '1')");
    s.bind(1, o.userId).bind(2, order);
    if (!completed) s.bind(3, o.city);
    return s.run() ? ServiceOutcome::success() : ServiceOutcome::failure(s.error());
}

// MBM_01_0140: changes the handset of number FIELD2 to model FIELD1, colour FIELD3 (para 055)
// and source FIELD4 (para 054). Refused: a model unknown in the handset's city, a number
// without a handset in use, a colour or source that is not in its list.
ServiceOutcome changeHandset(ServiceContext& c) {
    const DbRef db(c);
    const std::string model = field(c, 1), num = field(c, 2), colour = field(c, 3), source = field(c, 4);
    if (model.empty()) return ServiceOutcome::failure("终端型号不能为空！");
    if (num.empty()) return ServiceOutcome::failure("号码不能为空！");
    Statement h(db, "select term_reso_id, coalesce(city_id, '') from tbm_terminal_reso where num = ? and state = '1' "
                      "order by term_reso_id desc limit 1");
    h.bind(1, num);
    std::string reso, city;
    if (h.next()) reso = h.text(0), city = h.text(1);
    if (!h.ok()) return ServiceOutcome::failure(h.error());
    if (reso.empty()) return ServiceOutcome::failure("号码" + num + "没有在用的终端！");
    Statement m(db, "select count(*) from tbm_terminal where term_id = ?1 and city_id = ?2");
    m.bind(1, model).bind(2, city);
    std::string n;
    if (!m.scalar(n)) return ServiceOutcome::failure(m.error());
    if (n == "0") return ServiceOutcome::failure("终端型号" + model + "不存在！");
    for (const auto& [value, para, what] : {std::tuple{colour, "055", "颜色"}, std::tuple{source, "054", "终端来源"}}) {
        if (value.empty()) continue;
        Statement p(db, "select count(*) from tsm_para_value where para_id = ?1 and value_id = ?2");
        p.bind(1, para).bind(2, value);
        if (!p.scalar(n)) return ServiceOutcome::failure(p.error());
        if (n == "0") return ServiceOutcome::failure(std::string(what) + value + "不存在！");
    }
    Statement u(db, "update tbm_terminal_reso set term_id = ?1, color_id = ?2, come_from = ?3 where term_reso_id = ?4");
    u.bind(1, model).bind(2, colour).bind(3, source).bind(4, reso);
    return u.run() ? ServiceOutcome::success() : ServiceOutcome::failure(u.error());
}

// MBM_01_0141: changes the wage number credited with order FIELD3 from FIELD1 to FIELD2; the
// operator FIELD4 is recorded, the old number kept in associate_two. Refused: an order without
// a wage number, an old number that is not the one recorded, a new one equal to it, an
// unknown operator.
ServiceOutcome changeStaff(ServiceContext& c) {
    const DbRef db(c);
    const std::string oldId = field(c, 1), newId = field(c, 2), order = field(c, 3), staff = field(c, 4);
    if (order.empty()) return ServiceOutcome::failure("定单号不能为空！");
    if (std::string r = wageRefusal(oldId, "原职工id"); !r.empty()) return ServiceOutcome::failure(r);
    if (std::string r = wageRefusal(newId, "新职工id"); !r.empty()) return ServiceOutcome::failure(r);
    if (oldId == newId) return ServiceOutcome::failure("新职工id与原职工id相同！");
    std::string error;
    if (count(db, "select count(*) from tsm_staff where staff_id = ? and statu = '1'", staff, error) == "0")
        return ServiceOutcome::failure(error.empty() ? "操作员工" + staff + "不存在或已失效！" : error);
    Statement s(db, "select associate_id, coalesce(associate_one, '') from tbm_phs_associate where ework_id = ? and "
                      "state = '1' order by associate_id desc limit 1");
    s.bind(1, order);
    std::string id, current;
    if (s.next()) id = s.text(0), current = s.text(1);
    if (!s.ok()) return ServiceOutcome::failure(s.error());
    if (id.empty()) return ServiceOutcome::failure("定单" + order + "没有员工工资号！");
    if (current != oldId) return ServiceOutcome::failure("定单" + order + "的原职工id是" + current + "，不是" + oldId + "！");
    Statement u(db, (std::string("update tbm_phs_associate set associate_two = associate_one, associate_one = ?1, "
                                   "staff_id = ?2, oper_date = ") + nowSql(db) + " where associate_id = ?3").c_str());
    u.bind(1, newId).bind(2, staff).bind(3, id);
    return u.run() ? ServiceOutcome::success() : ServiceOutcome::failure(u.error());
}

}  // namespace

void registerStaffServices(ServiceRegistry& r) {
    r.add("MBM_01_0139", {addStaffOrPurchase, nullptr,
                          "FIELD1 1: add the wage number FIELD4 of order FIELD2; FIELD1 2: record its handset purchase",
                          true});
    r.add("MBM_01_0140", {changeHandset, nullptr,
                          "change the handset of number FIELD2 to model FIELD1, colour FIELD3, source FIELD4",
                          true});
    r.add("MBM_01_0141", {changeStaff, nullptr,
                          "change the wage number of order FIELD3 from FIELD1 to FIELD2 (operator FIELD4)",
                          true});
}

}  // namespace server
