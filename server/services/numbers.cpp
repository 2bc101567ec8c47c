// Number maintenance: disconnection of a PHS number for arrears, opening and closing a switch
// function of a number with its history, and the release of a cold (disconnected) number.
// docs/services.md describes each.
//
// The number's state is trm_all_number.num_line_state (para 285): '01' free, '02' reserved,
// '03' in use, '04' disconnected. Every change of state is kept in trm_num_state_his, every
// opening and closing of a function in trm_num_fun_his. One call changes one number, all or
// nothing; the batch screens call once per number.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <string>

namespace server {

namespace {

// A number as the screens send it: digits only; empty when so, else the refusal.
std::string numberRefusal(const std::string& num) {
    if (num.empty()) return "号码不能为空！";
    if (!isDigits(num, 20)) return "号码" + num + "不是有效的号码！";
    return {};
}

// The states of the number's rows (any city, or the given one).
struct NumberRow {
    std::string bureau, state;
};

// The rows stay locked to the end of the transaction (PostgreSQL; on SQLite the write lock
// already keeps other writers out): a second counter changing the same number waits here and
// then reads the state the first one left, so its own check refuses what is done already.
bool numberRows(DbRef db, const std::string& num, const std::string& city, std::vector<NumberRow>& rows,
                std::string& error) {
    const std::string sql = std::string("select bureau_id, coalesce(num_line_state, '') from trm_all_number where num = ?1") +
                            (city.empty() ? "" : " and bureau_id = ?2") + " order by bureau_id" +
                            (db.isPostgres() ? " for update" : "");
    Statement s(db, sql.c_str());
    s.bind(1, num);
    if (!city.empty()) s.bind(2, city);
    while (s.next()) rows.push_back({s.text(0), s.text(1)});
    if (!s.ok()) error = s.error();
    return s.ok();
}

std::string staffRefusal(DbRef db, const std::string& staff) {
    if (staff.empty()) return "操作员工不能为空！";
    Statement s(db, "select count(*) from tsm_staff where staff_id = ? and statu = '1'");
    s.bind(1, staff);
    std::string n;
    if (!s.scalar(n)) return s.error();
    return n == "0" ? "操作员工" + staff + "不存在或已失效！" : std::string();
}

bool setState(DbRef db, const std::string& num, const std::string& bureau, const std::string& oldState,
              const std::string& newState, const std::string& operType, const std::string& staff,
              std::string& error) {
    const std::string remDate = newState == "04" ? nowSql(db) : "NULL";
    Statement u(db, ("update trm_all_number set num_line_state = ?1, rem_date = " + remDate +
                     " where num = ?2 and bureau_id = ?3")
                        .c_str());
    u.bind(1, newState).bind(2, num).bind(3, bureau);
    if (!u.run()) {
        error = u.error();
        return false;
    }
    Statement h(db, (std::string("insert into trm_num_state_his (num, bureau_id, old_state, new_state, oper_type, "
                                 "staff_id, oper_date) values (?1, ?2, ?3, ?4, ?5, ?6, ") +
                     nowSql(db) + ")")
                        .c_str());
    h.bind(1, num).bind(2, bureau).bind(3, oldState).bind(4, newState).bind(5, operType).bind(6, staff);
    if (!h.run()) {
        error = h.error();
        return false;
    }
    return true;
}

// MBM_22_0022: disconnects a number in use for arrears.
// FIELD1 number. The number's rows in use ('03') become disconnected ('04', removal date now).
// Refused: an empty or non-digit number, a number that does not exist, one already
// disconnected, one not in use.
ServiceOutcome disconnectForArrears(ServiceContext& c) {
    const DbRef db(c);
    const std::string num = field(c, 1);
    if (std::string r = numberRefusal(num); !r.empty()) return ServiceOutcome::failure(r);
    std::vector<NumberRow> rows;
    std::string error;
    if (!numberRows(db, num, "", rows, error)) return ServiceOutcome::failure(error);
    if (rows.empty()) return ServiceOutcome::failure("号码" + num + "不存在！");
    int changed = 0;
    for (const NumberRow& r : rows) {
        if (r.state != "03") continue;
        if (!setState(db, num, r.bureau, r.state, "04", "22", "", error)) return ServiceOutcome::failure(error);
        ++changed;
    }
    if (changed == 0) {
        const bool removed = std::any_of(rows.begin(), rows.end(), [](const NumberRow& r) { return r.state == "04"; });
        return ServiceOutcome::failure(removed ? "号码" + num + "已经拆机！" : "号码" + num + "不在用，不能拆机！");
    }
    return ServiceOutcome::success();
}

// MBM_22_0023: opens ("1", 装) or closes ("2", 拆) a switch function of a number in use.
// FIELD1 number, FIELD2 function identifier, FIELD3 "1" or "2". Writes trm_num_fun (state '1'
// open, '0' closed) and one row of trm_num_fun_his. Refused: a number that does not exist or
// is not in use, an empty function, another action, opening an open function, closing one
// that is not open.
ServiceOutcome switchFunction(ServiceContext& c) {
    const DbRef db(c);
    const std::string num = field(c, 1), fun = field(c, 2), action = field(c, 3);
    if (std::string r = numberRefusal(num); !r.empty()) return ServiceOutcome::failure(r);
    if (fun.empty()) return ServiceOutcome::failure("功能标识不能为空！");
    if (action != "1" && action != "2") return ServiceOutcome::failure("操作类型只能为1(装)或2(拆)！");
    std::vector<NumberRow> rows;
    std::string error;
    if (!numberRows(db, num, "", rows, error)) return ServiceOutcome::failure(error);
    if (rows.empty()) return ServiceOutcome::failure("号码" + num + "不存在！");
    if (std::none_of(rows.begin(), rows.end(), [](const NumberRow& r) { return r.state == "03"; }))
        return ServiceOutcome::failure("号码" + num + "不在用，不能" + (action == "1" ? "开通" : "拆除") + "功能！");
    // The number's rows locked above keep a second counter switching its functions waiting
    // until this one is done.
    Statement q(db, "select state from trm_num_fun where num = ? and fun_id = ?");
    q.bind(1, num).bind(2, fun);
    std::string state;
    if (!q.scalar(state)) return ServiceOutcome::failure(q.error());
    const bool open = state == "1";
    if (action == "1" && open) return ServiceOutcome::failure("号码" + num + "已开通功能" + fun + "！");
    if (action == "2" && !open) return ServiceOutcome::failure("号码" + num + "未开通功能" + fun + "！");
    Statement u(db, (std::string("insert into trm_num_fun (num, fun_id, state, oper_date) values (?1, ?2, ?3, ") +
                     nowSql(db) + ") on conflict (num, fun_id) do update set state = excluded.state, "
                                  "oper_date = excluded.oper_date")
                        .c_str());
    u.bind(1, num).bind(2, fun).bind(3, action == "1" ? "1" : "0");
    if (!u.run()) return ServiceOutcome::failure(u.error());
    Statement h(db, (std::string("insert into trm_num_fun_his (num, fun_id, action, oper_date) values (?1, ?2, ?3, ") +
                     nowSql(db) + ")")
                        .c_str());
    h.bind(1, num).bind(2, fun).bind(3, action);
    if (!h.run()) return ServiceOutcome::failure(h.error());
    return ServiceOutcome::success();
}

bool isDateTime(const std::string& s) {
    // yyyy-mm-dd hh:mm:ss
    if (s.size() != 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (i == 4 || i == 7) {
            if (ch != '-') return false;
        } else if (i == 10) {
            if (ch != ' ') return false;
        } else if (i == 13 || i == 16) {
            if (ch != ':') return false;
        } else if (ch < '0' || ch > '9') {
            return false;
        }
    }
    return true;
}

// MBM_22_0024: the numbers whose function was opened in a window.
// FIELD1 begin and FIELD2 end ("yyyy-mm-dd hh:mm:ss", both included), FIELD3 function.
// Replies FIELD4 once per number, in the order of its first opening in the window. Reads only.
ServiceOutcome functionHistory(ServiceContext& c) {
    const DbRef db(c);
    const std::string begin = field(c, 1), end = field(c, 2), fun = field(c, 3);
    if (!isDateTime(begin) || !isDateTime(end)) return ServiceOutcome::failure("起止时间格式应为yyyy-mm-dd hh:mm:ss！");
    if (begin > end) return ServiceOutcome::failure("开始时间不能晚于结束时间！");
    if (fun.empty()) return ServiceOutcome::failure("功能标识不能为空！");
    Statement s(db,
                "select num from trm_num_fun_his where fun_id = ?1 and action = '1' and oper_date between ?2 and ?3 "
                "group by num order by min(oper_date), min(his_id)");
    s.bind(1, fun).bind(2, begin).bind(3, end);
    while (s.next()) c.reply.addUnbounded(fml::FIELD(4), s.text(0));
    if (!s.ok()) return ServiceOutcome::failure(s.error());
    return ServiceOutcome::success();
}

// MRM_02_0029: releases a cold number: a disconnected number ('04') of the city becomes free
// ('01', removal date cleared). FIELD1 number, FIELD2 city, FIELD3 kind of the release ("05"),
// FIELD4 operator. Refused: a number not of the city, one not disconnected, an unknown
// operator.
ServiceOutcome releaseColdNumber(ServiceContext& c) {
    const DbRef db(c);
    const std::string num = field(c, 1), city = field(c, 2), kind = field(c, 3), staff = field(c, 4);
    if (std::string r = numberRefusal(num); !r.empty()) return ServiceOutcome::failure(r);
    if (city.empty()) return ServiceOutcome::failure("地市不能为空！");
    if (std::string r = staffRefusal(db, staff); !r.empty()) return ServiceOutcome::failure(r);
    std::vector<NumberRow> rows;
    std::string error;
    if (!numberRows(db, num, city, rows, error)) return ServiceOutcome::failure(error);
    if (rows.empty()) return ServiceOutcome::failure("号码" + num + "不存在！");
    if (rows[0].state != "04") return ServiceOutcome::failure("号码" + num + "不是拆机状态，不能释放！");
    if (!setState(db, num, city, "04", "01", kind.empty() ? "05" : kind, staff, error))
        return ServiceOutcome::failure(error);
    return ServiceOutcome::success();
}

bool readsOnly(const fml::Buffer&) { return false; }

}  // namespace

void registerNumberServices(ServiceRegistry& r) {
    r.add("MBM_22_0022", {disconnectForArrears, nullptr,
                          "disconnect a number in use for arrears; FIELD1 number", true});
    r.add("MBM_22_0023", {switchFunction, nullptr,
                          "open (FIELD3 1) or close (2) the switch function FIELD2 of number FIELD1", true});
    r.add("MBM_22_0024", {functionHistory, readsOnly,
                          "numbers whose function FIELD3 was opened between FIELD1 and FIELD2; replies FIELD4", true});
    r.add("MRM_02_0029", {releaseColdNumber, nullptr,
                          "release the disconnected number FIELD1 of city FIELD2 (kind FIELD3, operator FIELD4)", true});
}

}  // namespace server
