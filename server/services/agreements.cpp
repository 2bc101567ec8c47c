// Agreement customers (jf_client), the tariff items of their agreements (jf_protocol) and the
// members of one-net agreements (tbm_unreal_vphs_info), kept by screen 20527.
// docs/services.md describes each.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <set>
#include <string>
#include <vector>

namespace server {

namespace {

// Characters, counting a UTF-8 sequence as one.
std::size_t chars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// The first column of the select's first row ("" for none). Once a statement failed, error
// keeps that first failure's text and later calls return "" without running (PostgreSQL
// refuses every statement after a failure in the transaction).
std::string scalar(DbRef db, const std::string& sql, const std::vector<std::string>& args, std::string& error) {
    if (!error.empty()) return {};
    Statement s(db, sql.c_str());
    for (std::size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i + 1), args[i]);
    std::string v;
    if (!s.scalar(v)) error = s.error();
    return v;
}

bool run(DbRef db, const std::string& sql, const std::vector<std::string>& args, std::string& error) {
    if (!error.empty()) return false;
    Statement s(db, sql.c_str());
    for (std::size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i + 1), args[i]);
    if (!s.run()) {
        error = s.error();
        return false;
    }
    return true;
}

// The agreement services check, then write: one of them at a time, to the end of its
// transaction. On SQLite the write lock does so already; on PostgreSQL a lock of their own
// keeps a second screen from passing the same check (a customer number or agreement number
// still free, an item list or member list being replaced) before the first one commits.
bool lockAgreements(DbRef db, std::string& error) {
    return !db.isPostgres() || run(db, "select pg_advisory_xact_lock(hashtext('zorvik.agreements'))", {}, error);
}

// A failure: the database's text when a statement failed, else the refusal.
ServiceOutcome refuse(const std::string& error, const std::string& refusal) {
    return ServiceOutcome::failure(error.empty() ? refusal : error);
}

// "yyyy/mm/dd" (or with '-') as "yyyy-mm-dd"; empty when it is not a date.
std::string dateOf(const std::string& text) {
    if (text.size() != 10 || (text[4] != '/' && text[4] != '-') || text[7] != text[4]) return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return {};
    const int m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
    if (m < 1 || m > 12 || d < 1 || d > 31) return {};
    return text.substr(0, 4) + "-" + text.substr(5, 2) + "-" + text.substr(8, 2);
}

// MBM_01_0143: adds (FIELD1 "1"), changes ("0") or deletes ("2") agreement customer FIELD2.
// Add and change: FIELD3 name, FIELD4 agreement number, FIELD5 agreement type (para 806),
// FIELD6 discount type (yh_type), FIELD7/FIELD8 begin and end "yyyy/mm/dd", FIELD9 staff,
// FIELD10 site, FIELD11 branch. Refused: a customer number in use (add) or unknown, a
// four-digit V灵通 ("Q") added or changed to another type, an agreement number of another
// customer, an unknown type or discount type, dates that are not dates or end before they
// begin, deleting a customer with one-net members. Deleting removes its tariff items too.
ServiceOutcome keepCustomer(ServiceContext& c) {
    const DbRef db(c);
    const std::string op = field(c, 1), id = field(c, 2);
    if (op != "0" && op != "1" && op != "2") return ServiceOutcome::failure("操作类型只能为1(新增)、0(修改)或2(删除)！");
    if (id.empty()) return ServiceOutcome::failure("客户编号不能为空");
    if (chars(id) > 30) return ServiceOutcome::failure("客户编号不能超过30个字符");
    std::string error;
    lockAgreements(db, error);
    const std::string oldType = scalar(db, "select coalesce(client_type, '?') from jf_client where client_id = ?", {id}, error);
    const std::string oldProtocol = scalar(db, "select coalesce(protocol_id, '') from jf_client where client_id = ?", {id}, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (op == "1" && !oldType.empty()) return ServiceOutcome::failure("该客户编号已经存在");
    if (op != "1" && oldType.empty()) return ServiceOutcome::failure("客户编号" + id + "不存在！");
    if (op == "2") {
        if (scalar(db, "select count(*) from tbm_unreal_vphs_info where uv_group_no = ?", {id}, error) != "0")
            return refuse(error, "该客户已建立一网通，请先删除一网通成员！");
        if (!run(db, "delete from jf_protocol where protocol_id = ? and not exists (select 1 from jf_client where "
                     "protocol_id = ?1 and client_id <> ?2)", {oldProtocol, id}, error) ||
            !run(db, "delete from jf_client where client_id = ?", {id}, error))
            return ServiceOutcome::failure(error);
        return ServiceOutcome::success();
    }
    const std::string name = field(c, 3), protocol = field(c, 4), type = field(c, 5), yh = field(c, 6);
    const std::string begin = dateOf(field(c, 7)), end = dateOf(field(c, 8));
    if (name.empty()) return ServiceOutcome::failure("客户名称不能为空");
    if (chars(name) > 50) return ServiceOutcome::failure("客户名称不能超过50个字符");
    if (type.empty()) return ServiceOutcome::failure("协议类型不能为空");
    if (protocol.empty()) return ServiceOutcome::failure("协议编号不能为空");
    if (chars(protocol) > 30) return ServiceOutcome::failure("协议编号不能超过30个字符");
    if (op == "1" && type == "Q") return ServiceOutcome::failure("新增协议类型不能为4位");
    if (op == "0" && oldType == "Q" && type != "Q")
        return ServiceOutcome::failure("改协议类型时,如为4位V灵通请点[V灵通协议4位转7位]按纽");
    if (scalar(db, "select count(*) from tsm_para_value where para_id = '806' and value_id = ?", {type}, error) != "1")
        return refuse(error, "协议类型" + type + "不存在！");
    if (!yh.empty() && scalar(db, "select count(*) from yh_type where yh_type_id = ?", {yh}, error) != "1")
        return refuse(error, "优惠类型" + yh + "不存在！");
    if (begin.empty() || end.empty()) return ServiceOutcome::failure("生效日期和截止日期应为yyyy/mm/dd！");
    if (end < begin) return ServiceOutcome::failure("截止日期不能早于生效日期！");
    const std::string other = scalar(
        db, "select client_id from jf_client where protocol_id = ?1 and client_id <> ?2 order by client_id limit 1",
        {protocol, id}, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (!other.empty()) return ServiceOutcome::failure("协议编号" + protocol + "已被客户" + other + "使用！");
    if (op == "0" && protocol != oldProtocol &&
        scalar(db, "select count(*) from jf_protocol where protocol_id = ?", {oldProtocol}, error) != "0")
        return refuse(error, "该协议已有协议内容，协议编号不能修改！");
    const std::vector<std::string> args = {id, name, protocol, type, yh, begin + " 00:00:00", end + " 23:59:59",
                                           field(c, 9), field(c, 10), field(c, 11)};
    const bool ok = op == "1"
                        ? run(db, "insert into jf_client (client_id, client_name, protocol_id, client_type, yh_type, "
                                  "begin_date, end_date, staff_id, site_id, object_id, ask_date) "
                                  "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, " + nowSql(db) + ")",
                              args, error)
                        : run(db, "update jf_client set client_name = ?2, protocol_id = ?3, client_type = ?4, yh_type = ?5, "
                                  "begin_date = ?6, end_date = ?7, staff_id = ?8, site_id = ?9, object_id = ?10 "
                                  "where client_id = ?1",
                              args, error);
    return ok ? ServiceOutcome::success() : ServiceOutcome::failure(error);
}

bool isFee(const std::string& s) {
    if (s.empty() || s.size() > 12) return false;
    int points = 0, digits = 0;
    for (char ch : s) {
        if (ch == '.') ++points;
        else if (ch >= '0' && ch <= '9') ++digits;
        else return false;
    }
    return points <= 1 && digits > 0;
}

// MBM_01_0142: the tariff items of agreement FIELD1 become the items sent: per item FIELD2 item
// code, FIELD3 fee in fen per minute, FIELD4 "1"; FIELD5 "1" closes the list, FIELD5 "2" alone
// empties it. Refused: an agreement of no customer, an item not of the customer's agreement
// type, an item twice, a fee that is not a number, item and fee counts that differ.
ServiceOutcome keepItems(ServiceContext& c) {
    const DbRef db(c);
    const std::string protocol = field(c, 1), close = field(c, 5);
    if (protocol.empty()) return ServiceOutcome::failure("协议编号不能为空");
    std::string error;
    lockAgreements(db, error);
    const std::string type = scalar(
        db, "select coalesce(client_type, '') from jf_client where protocol_id = ? order by client_id limit 1", {protocol},
        error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (type.empty()) return ServiceOutcome::failure("协议编号" + protocol + "不存在！");
    const int n = c.request.occurrences(fml::FIELD(2));
    if (close != "1" && close != "2") return ServiceOutcome::failure("FIELD5只能为1或2！");
    if ((close == "2") != (n == 0)) return ServiceOutcome::failure("协议项与结束标志不符！");
    if (c.request.occurrences(fml::FIELD(3)) != n) return ServiceOutcome::failure("协议项与费用的个数不同！");
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
        const std::string item = field(c, 2, i), fee = field(c, 3, i);
        if (!seen.insert(item).second) return ServiceOutcome::failure("协议项" + item + "重复！");
        if (scalar(db, "select count(*) from jf_cash_type where cash_id = ?1 and cash_type = ?2", {item, type}, error) != "1")
            return refuse(error, "协议项" + item + "不属于该协议类型！");
        if (!isFee(fee)) return ServiceOutcome::failure("协议项" + item + "的费用" + fee + "不正确！");
    }
    if (!run(db, "delete from jf_protocol where protocol_id = ?", {protocol}, error)) return ServiceOutcome::failure(error);
    for (int i = 0; i < n; ++i)
        if (!run(db, "insert into jf_protocol (protocol_id, cash_id, cash_cost, state) values (?1, ?2, ?3, '1')",
                 {protocol, field(c, 2, i), field(c, 3, i)}, error))
            return ServiceOutcome::failure(error);
    return ServiceOutcome::success();
}

// MBM_01_0146: the members of one-net agreement FIELD1 become the rows sent, one occurrence of
// each field per row: FIELD2 row number, FIELD3 kind ("01" network, "02" generalized network,
// "03" V灵通, "04" 校灵通), FIELD4 accepting city, FIELD5 network group, FIELD6 PHS agreement,
// FIELD7 PHS type, FIELD8 city, FIELD9 switch, FIELD10 generalized group, FIELD12 staff,
// FIELD14 site, FIELD15 branch, FIELD16 remark, FIELD19 customer name. Refused: no row, rows
// of different customers, a customer that is not a one-net ("W") customer, an unknown kind,
// a member that does not exist, the same member twice, a member of another one-net agreement.
ServiceOutcome keepMembers(ServiceContext& c) {
    const DbRef db(c);
    const int n = c.request.occurrences(fml::FIELD(1));
    if (n == 0) return ServiceOutcome::failure("没有一网通成员！");
    const std::string id = field(c, 1);
    std::string error;
    for (int i = 1; i < n; ++i)
        if (field(c, 1, i) != id) return ServiceOutcome::failure("一网通成员不属于同一个客户！");
    lockAgreements(db, error);
    if (scalar(db, "select count(*) from jf_client where client_id = ? and client_type = 'W'", {id}, error) != "1")
        return refuse(error, "只有一网通协议才可以进行一网通创网");
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
        const std::string kind = field(c, 3, i);
        std::string member, what, sql;
        if (kind == "01") {
            member = field(c, 5, i), what = "虚拟网", sql = "select count(*) from trm_dummy_net where group_no = ?";
        } else if (kind == "02") {
            member = field(c, 10, i), what = "广义虚拟网", sql = "select count(*) from trm_dummy_widenet where group_no = ?";
        } else if (kind == "03" || kind == "04") {
            member = field(c, 6, i), what = "小灵通协议", sql = "select count(*) from tbm_vphs_confer where confer_no = ? and state = '1'";
        } else {
            return ServiceOutcome::failure("成员类型" + kind + "不正确！");
        }
        if (member.empty()) return ServiceOutcome::failure("第" + std::to_string(i + 1) + "行的" + what + "号不能为空！");
        if (!seen.insert(kind.substr(0, 1) == "0" && kind >= "03" ? "P" + member : kind + member).second)
            return ServiceOutcome::failure(what + member + "重复加入！");
        if (scalar(db, sql, {member}, error) == "0" || !error.empty())
            return refuse(error, what + member + "不存在！");
        const std::string owner = scalar(db,
                                         "select uv_group_no from tbm_unreal_vphs_info where uv_group_no <> ?1 and "
                                         "(vphs_confer_no = ?2 or group_no = ?2 or wide_group_no = ?2) "
                                         "order by uv_group_no limit 1",
                                         {id, member}, error);
        if (!error.empty()) return ServiceOutcome::failure(error);
        if (!owner.empty()) return ServiceOutcome::failure(what + member + "已加入一网通" + owner + "！");
    }
    if (!run(db, "delete from tbm_unreal_vphs_info where uv_group_no = ?", {id}, error)) return ServiceOutcome::failure(error);
    for (int i = 0; i < n; ++i) {
        const std::vector<std::string> args = {id, std::to_string(i + 1), field(c, 3, i), field(c, 7, i), field(c, 19, i),
                                               field(c, 4, i), field(c, 6, i), field(c, 5, i), field(c, 10, i), field(c, 9, i),
                                               field(c, 12, i), field(c, 14, i), field(c, 15, i), field(c, 16, i), field(c, 8, i)};
        if (!run(db, "insert into tbm_unreal_vphs_info (uv_group_no, seq, lc_o_uv_group_type, phstype, client_name, "
                     "accept_city_id, vphs_confer_no, group_no, wide_group_no, switch_id, staff_id, site_id, object_id, "
                     "note, city_id, oper_date) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, " +
                         nowSql(db) + ")",
                 args, error))
            return ServiceOutcome::failure(error);
    }
    return ServiceOutcome::success();
}

}  // namespace

void registerAgreementServices(ServiceRegistry& r) {
    r.add("MBM_01_0143", {keepCustomer, nullptr,
                          "add (FIELD1 1), change (0) or delete (2) agreement customer FIELD2", true});
    r.add("MBM_01_0142", {keepItems, nullptr, "replace the tariff items of agreement FIELD1 (FIELD2 item, FIELD3 fee)",
                          true});
    r.add("MBM_01_0146", {keepMembers, nullptr, "replace the members of one-net agreement FIELD1, one occurrence per row",
                          true});
}

}  // namespace server
