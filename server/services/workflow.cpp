// Work-order flows and customer follow-up visits: the workflow service MWMPubService (nodes,
// edges and the current node of a flow chart; the editing code's next free numbers), the
// follow-up order list MQM_01_0006 (also answered as MSM_01_0006) and the recording of a
// visit MQM_01_0007. docs/services.md describes each.
#include "registry.h"
#include "services.h"
#include "sql_exec.h"
#include "sqlfunctions.h"

#include "dialect/dialect.h"
#include "fml/fields.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace server {

namespace {

// Characters of a UTF-8 text.
std::size_t characters(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

void put(ServiceContext& c, int n, const std::string& value) { c.reply.addUnbounded(fml::FIELD(n), value); }

// ---------------------------------------------------------------------------------------
// MWMPubService: FIELD1 the function number, then its inputs.
//
//   020040  FIELD2 (= FIELD3) flow  -> per node: FIELD4 node id, FIELD5 caption, FIELD6 unit,
//           FIELD7 left, FIELD8 top, FIELD9 finished flag, FIELD10 shape type
//   000039  FIELD2 (= FIELD3) flow  -> per edge: FIELD4 edge id, FIELD5 name, FIELD6 route mode,
//           FIELD7 begin node, FIELD8 end node, FIELD9 state, FIELD10 condition, FIELD11 flow,
//           FIELD12-14 empty, FIELD15 note
//   000052  FIELD2 flow, FIELD3 node (may be empty) -> FIELD4 the current node
//   000006 / 000008 / 000009 / 000016 -> FIELD2 the next free flow id / node number /
//           edge number / the number of system flows

ServiceOutcome flowId(const ServiceContext& c, std::string& flow) {
    flow = field(c, 2);
    if (flow.empty()) return ServiceOutcome::failure("流程编号不能为空！");
    if (!isDigits(flow)) return ServiceOutcome::failure("流程编号[" + flow + "]不正确！");
    const std::string again = field(c, 3);
    if (requestField(c.request, 1) != "000052" && !again.empty() && again != flow)
        return ServiceOutcome::failure("流程编号[" + flow + "]与[" + again + "]不一致！");
    return ServiceOutcome::success();
}

ServiceOutcome flowNodes(ServiceContext& c) {
    const DbRef db(c);
    std::string flow;
    if (ServiceOutcome o = flowId(c, flow); !o.ok) return o;
    // A finished flow keeps its nodes in the history table.
    for (const char* table : {"twm_wf_pu", "twm_wf_pu_his"}) {
        const std::string sql = std::string("select wfpu_id, name, busi_pu_id, pu_left, pu_top, fini_flag, shape_type "
                                            "from ") +
                                table + " where wf_id = ? order by pu_idx, wfpu_id";
        Statement s(db, sql.c_str());
        s.bind(1, flow);
        int rows = 0;
        while (s.next()) {
            for (int k = 0; k < 7; ++k) put(c, 4 + k, s.text(k));
            ++rows;
        }
        if (!s.ok()) return ServiceOutcome::failure(s.error());
        if (rows > 0) break;
    }
    return ServiceOutcome::success();
}

ServiceOutcome flowEdges(ServiceContext& c) {
    std::string flow;
    if (ServiceOutcome o = flowId(c, flow); !o.ok) return o;
    Statement s(DbRef(c),
                "select sedge, ename, emode, begin_pu_id, end_pu_id, estate, econd, wf_id, enote from twm_wf_edge "
                "where wf_id = ? order by sedge");
    s.bind(1, flow);
    while (s.next()) {
        for (int k = 0; k < 8; ++k) put(c, 4 + k, s.text(k));
        for (int n = 12; n <= 14; ++n) put(c, n, "");
        put(c, 15, s.text(8));
    }
    return s.ok() ? ServiceOutcome::success() : ServiceOutcome::failure(s.error());
}

ServiceOutcome currentNode(ServiceContext& c) {
    std::string flow;
    if (ServiceOutcome o = flowId(c, flow); !o.ok) return o;
    const std::string node = field(c, 3);
    // The node only narrows when given (PostgreSQL cannot type a parameter that is only tested
    // for NULL).
    const std::string sql = std::string("select wfpu_id from twm_wf_currpu where wf_id = ?1") +
                            (node.empty() ? "" : " and wfpu_id = ?2") + " order by begin_time, busi_pu_id limit 1";
    Statement s(DbRef(c), sql.c_str());
    s.bind(1, flow);
    if (!node.empty()) s.bind(2, node);
    std::string current;
    if (!s.scalar(current)) return ServiceOutcome::failure(s.error());
    if (!current.empty()) put(c, 4, current);
    return ServiceOutcome::success();
}

ServiceOutcome nextNumber(ServiceContext& c, const std::string& sql) {
    Statement s(DbRef(c), sql.c_str());
    std::string n;
    if (!s.scalar(n)) return ServiceOutcome::failure(s.error());
    put(c, 2, n.empty() ? "1" : n);
    return ServiceOutcome::success();
}

// The number after the highest key "<letter><digits>" of the column, 1 when there is none.
// Only keys of the capital letter and 1 to 18 digits count (ltrim of the digits leaves
// nothing), so a key like "P3a" or "p7" neither stops the select nor moves the number on;
// the case keeps the cast away from the other keys.
std::string nextKeySql(const char* column, char letter, const char* table) {
    const std::string c = column;
    return "select coalesce(max(case when length(" + c + ") between 2 and 19 and ltrim(substr(" + c +
           ", 2), '0123456789') = '' then cast(substr(" + c + ", 2) as bigint) end), 0) + 1 from " + table +
           " where substr(" + c + ", 1, 1) = '" + letter + "'";
}

ServiceOutcome workflowService(ServiceContext& c) {
    const std::string function = field(c, 1);
    if (function.empty()) return ServiceOutcome::failure("功能号不能为空！");
    if (function == "020040") return flowNodes(c);
    if (function == "000039") return flowEdges(c);
    if (function == "000052") return currentNode(c);
    if (function == "000006")
        return nextNumber(c,
                          "select max(n) + 1 from (select max(wf_id) n from twm_wf_flow union all "
                          "select max(wf_id) from twm_wf_flow_his) flows");
    if (function == "000008") return nextNumber(c, nextKeySql("wfpu_id", 'P', "twm_wf_pu"));
    if (function == "000009") return nextNumber(c, nextKeySql("sedge", 'E', "twm_wf_edge"));
    if (function == "000016")
        return nextNumber(c, "select count(distinct sysflow_id) from twm_wf_flow where sysflow_id is not null");
    return ServiceOutcome::failure("功能号[" + function + "]不正确！");
}

// ---------------------------------------------------------------------------------------
// MQM_01_0006 (and MSM_01_0006): the follow-up order list.
//
// FIELD1 "0" visited orders / "1" orders not visited yet; FIELD2 the screen's condition, an
// Oracle text of " and ..." parts over the order columns (object_id, site_id, sel_num,
// ework_id, product_id, action_type_id, accept_date, complete_flag); FIELD3 the city in
// single quotes ('01'). Per order, by acceptance date: FIELD4 order, FIELD3 number, FIELD1
// action, FIELD2 product, FIELD11 customer, FIELD5 user, FIELD12 accepted, FIELD6 finished,
// FIELD7 address, FIELD9 contact, FIELD10 contact phone, FIELD8 remark, FIELD16 visit date,
// FIELD18 visit text, FIELD14 visit staff, FIELD17 "已回访"/"未回访", FIELD15 visit site,
// FIELD13 accepting hall, FIELD19 "已竣工"/"未竣工".

// The orders the screen's condition picks. The Oracle text is translated for the store and
// must come out as one select; that select then runs in a savepoint that is always rolled
// back, with the store set to refuse every write: SQLite's query_only (which also stops a
// function the select calls, a sequence's nextval for one, from writing), PostgreSQL's
// transaction_read_only for the savepoint (which no statement inside it can turn off).
ServiceOutcome conditionOrders(const DbRef& db, const std::string& oracle, std::vector<std::string>& orders) {
    const dialect::Translation t = dialect::translate(
        oracle, frontOfficeFunctions(), db.isPostgres() ? dialect::Target::Postgres : dialect::Target::Sqlite);
    if (!t.error.empty()) return ServiceOutcome::failure("查询条件不正确：" + t.error);
    if (t.statements.size() != 1 || firstWord(t.statements[0]) != "select")
        return ServiceOutcome::failure("查询条件不正确！");
    const auto exec = [&db](const char* sql, std::string* error = nullptr) {
        Statement s(db, sql);
        if (s.run()) return true;
        if (error) *error = s.error();
        return false;
    };
    std::string error;
    if (!exec("savepoint follow_up_condition", &error)) return ServiceOutcome::failure(error);
    if (exec(db.isPostgres() ? "set local transaction_read_only = on" : "pragma query_only = 1", &error)) {
        Statement s(db, t.statements[0].c_str());
        while (s.next()) orders.push_back(s.text(0));
        if (!s.ok()) {
            error = s.error();
            if (error.rfind("ERROR:  ", 0) == 0) error.erase(0, 8);
            error = "查询条件不正确：" + error;
        }
    }
    if (!db.isPostgres() && !exec("pragma query_only = 0", &error)) error = "查询条件不正确：" + error;
    exec("rollback to savepoint follow_up_condition");
    exec("release savepoint follow_up_condition");
    if (!error.empty()) {
        orders.clear();
        return ServiceOutcome::failure(error);
    }
    return ServiceOutcome::success();
}

ServiceOutcome followUpList(ServiceContext& c) {
    const DbRef db(c);
    const std::string visited = field(c, 1);
    if (visited != "0" && visited != "1") return ServiceOutcome::failure("回访状态[" + visited + "]不正确！");
    std::string city = field(c, 3);
    if (city.size() >= 2 && city.front() == '\'' && city.back() == '\'') city = trimmed(city.substr(1, city.size() - 2));
    if (city.empty()) return ServiceOutcome::failure("地市编码不能为空！");
    if (!isDigits(city, 6)) return ServiceOutcome::failure("地市编码[" + field(c, 3) + "]不正确！");

    // The screen's condition narrows the city's valid orders.
    const std::string oracle =
        "select v.ework_id from (select o.ework_id, o.city_id, o.object_id, o.site_id, o.sel_num, o.product_id, "
        "o.action_type_id, o.accept_date, o.complete_flag from tbm_oper_his o where o.state = '1') v "
        "where v.city_id = '" + city + "' " + requestField(c.request, 2) + " order by v.accept_date, v.ework_id";
    std::vector<std::string> orders;
    if (ServiceOutcome o = conditionOrders(db, oracle, orders); !o.ok) return o;

    Statement order(db,
                    "select o.ework_id, o.sel_num, coalesce(a.action_type_name, ''), coalesce(p.product_name, ''), "
                    "coalesce(k.cust_name, ''), o.user_name, o.accept_date, o.finish_date, o.addr, o.contact_man, "
                    "o.contact_phone, o.note, coalesce(h.site_name, ''), o.complete_flag "
                    "from tbm_oper_his o left join tpm_action_type a on a.action_type_id = o.action_type_id "
                    "left join tpm_product p on p.product_id = o.product_id "
                    "left join tcm_cust k on k.cust_id = o.cust_id "
                    "left join tsm_site_organ h on h.site_id = o.site_id "
                    "where o.ework_id = ? and o.state = '1'");
    Statement visit(db,
                    "select v.visit_date, v.visit_info, coalesce(f.staff_name, v.staff_id), "
                    "coalesce(s.site_name, v.site_id) from tbm_visit_info v "
                    "left join tsm_staff f on f.staff_id = v.staff_id "
                    "left join tsm_site_organ s on s.site_id = v.site_id "
                    "where v.ework_id = ? and v.state = '1' order by v.visit_date desc, v.visit_id desc limit 1");
    for (const std::string& id : orders) {
        visit.reset();
        visit.bind(1, id);
        const bool hasVisit = visit.next();
        if (!visit.ok()) return ServiceOutcome::failure(visit.error());
        if (hasVisit != (visited == "0")) continue;
        order.reset();
        order.bind(1, id);
        if (!order.next()) {
            if (!order.ok()) return ServiceOutcome::failure(order.error());
            continue;
        }
        put(c, 4, order.text(0));
        put(c, 3, order.text(1));
        put(c, 1, order.text(2));
        put(c, 2, order.text(3));
        put(c, 11, order.text(4));
        put(c, 5, order.text(5));
        put(c, 12, order.text(6));
        put(c, 6, order.text(7));
        put(c, 7, order.text(8));
        put(c, 9, order.text(9));
        put(c, 10, order.text(10));
        put(c, 8, order.text(11));
        put(c, 16, hasVisit ? visit.text(0) : "");
        put(c, 18, hasVisit ? visit.text(1) : "");
        put(c, 14, hasVisit ? visit.text(2) : "");
        put(c, 17, hasVisit ? "已回访" : "未回访");
        put(c, 15, hasVisit ? visit.text(3) : "");
        put(c, 13, order.text(12));
        put(c, 19, order.text(13) == "1" ? "已竣工" : "未竣工");
    }
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MQM_01_0007: records a follow-up visit.
//
// FIELD1 "0", FIELD2 order, FIELD3 city, FIELD4 branch, FIELD5 site, FIELD6 staff, FIELD7 the
// visit text (at most 500 characters), FIELD8-10 unused. Writes one tbm_visit_info row stamped
// with the server's time; an order is visited once. Reply: FIELD1 the visit's number.

struct VisitRequest {
    std::string operation, order, city, branch, site, staff, text;
};

ServiceOutcome recordVisit(ServiceContext& c) {
    const DbRef db(c);
    VisitRequest r{field(c, 1), field(c, 2), field(c, 3), field(c, 4), field(c, 5), field(c, 6), field(c, 7)};
    if (r.operation != "0") return ServiceOutcome::failure("操作类型[" + r.operation + "]不正确！");
    if (r.order.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    if (r.city.empty()) return ServiceOutcome::failure("地市编码不能为空！");
    if (r.site.empty()) return ServiceOutcome::failure("回访处理点不能为空！");
    if (r.staff.empty()) return ServiceOutcome::failure("回访员工不能为空！");
    if (r.text.empty()) return ServiceOutcome::failure("回访信息不能为空！");
    if (characters(r.text) > 500) return ServiceOutcome::failure("回访信息不能超过500个字！");

    Statement order(db, "select city_id from tbm_oper_his where ework_id = ? and state = '1'");
    order.bind(1, r.order);
    if (!order.next()) {
        if (!order.ok()) return ServiceOutcome::failure(order.error());
        return ServiceOutcome::failure("定单" + r.order + "不存在，请检查定单编号！");
    }
    if (order.text(0) != r.city) return ServiceOutcome::failure("定单" + r.order + "不属于地市" + r.city + "！");
    Statement staff(db, "select count(*) from tsm_staff where staff_id = ? and statu = '1'");
    staff.bind(1, r.staff);
    std::string n;
    if (!staff.scalar(n)) return ServiceOutcome::failure(staff.error());
    if (n == "0") return ServiceOutcome::failure("回访员工" + r.staff + "不存在或已失效！");
    Statement earlier(db, "select visit_date from tbm_visit_info where ework_id = ? and state = '1' limit 1");
    earlier.bind(1, r.order);
    if (earlier.next())
        return ServiceOutcome::failure("定单" + r.order + "已于" + earlier.text(0) + "回访，不能重复登记！");
    if (!earlier.ok()) return ServiceOutcome::failure(earlier.error());

    const std::string insert = "insert into tbm_visit_info (ework_id, city_id, object_id, site_id, staff_id, "
                               "visit_date, visit_info, state) values (?, ?, ?, ?, ?, " +
                               nowSql(db) + ", ?, '1') returning visit_id";
    Statement add(db, insert.c_str());
    add.bind(1, r.order).bind(2, r.city).bind(3, r.branch).bind(4, r.site).bind(5, r.staff).bind(6, r.text);
    std::string id;
    if (!add.scalar(id)) return ServiceOutcome::failure(add.error());
    put(c, 1, id);
    return ServiceOutcome::success();
}

const auto readsOnly = [](const fml::Buffer&) { return false; };

}  // namespace

void registerWorkflowServices(ServiceRegistry& r) {
    r.add("MWMPubService", {workflowService, readsOnly,
                            "workflow functions: FIELD1 number; 020040 nodes and 000039 edges of flow FIELD2, 000052 "
                            "its current node, 000006/000008/000009/000016 next free numbers",
                            true});
    const char* const list =
        "follow-up order list: FIELD1 \"0\" visited / \"1\" not visited, FIELD2 condition, FIELD3 quoted city; "
        "FIELD1-19 per order";
    r.add("MQM_01_0006", {followUpList, readsOnly, list, true});
    r.add("MSM_01_0006", {followUpList, readsOnly, list, true});
    r.add("MQM_01_0007", {recordVisit, nullptr,
                          "record a follow-up visit: FIELD1 \"0\", FIELD2 order, FIELD3 city, FIELD4 branch, FIELD5 "
                          "site, FIELD6 staff, FIELD7 text; replies FIELD1 the visit's number",
                          true});
}

}  // namespace server
