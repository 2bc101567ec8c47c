// The counter's remaining money work: switching an order between unpaid and free, recording
// one-off invoices and deposit refund vouchers, and collecting the fees deferred until after
// installation.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <vector>

namespace server {

namespace {

// A decimal amount as the operator may type it: digits with at most one point, an optional
// leading minus, at most two decimals.
bool isAmount(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    bool digit = false, point = false;
    int decimals = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digit = true;
            if (point) ++decimals;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit && decimals <= 2;
}

// ---- MBM_04_0031 -------------------------------------------------------------------------

// MBM_04_0031: switches an order between unpaid ("0") and free ("6").
// FIELD1 order, FIELD2 new status, FIELD3 the status the counter read, FIELD4 "01",
// FIELD5 staff, FIELD6 site. Only 0 -> 6 and 6 -> 0 are accepted, and only when the order's
// status is still the one the counter read. The valid order row of tbm_oper_his, its row in
// tbm_oper_list and its last "+" payment record take the new status.
ServiceOutcome changePayStatus(ServiceContext& c) {
    const DbRef db(c);
    const std::string order = field(c, 1), to = field(c, 2), from = field(c, 3);
    if (order.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    if (field(c, 5).empty()) return ServiceOutcome::failure("操作员工号不能为空！");
    if (!((from == "0" && to == "6") || (from == "6" && to == "0")))
        return ServiceOutcome::failure("缴款状态只能在未缴费和免费之间修改（[" + from + "]->[" + to + "]不允许）！");
    Statement read(db, "select pay_status, install_flag from tbm_oper_his where ework_id = ? and state = '1'");
    read.bind(1, order);
    if (!read.next()) return ServiceOutcome::failure(read.ok() ? "定单" + order + "不存在，请检查定单编号！" : read.error());
    const std::string status = read.text(0);
    if (read.text(1) == "9") return ServiceOutcome::failure("定单" + order + "已注销，不能修改缴款状态！");
    if (status != from)
        return ServiceOutcome::failure("定单" + order + "的缴款状态已是[" + status + "]，与查询时不符，请重新查询！");
    // An order with money already received is never made free.
    Statement paid(db, "select count(*) from tbm_pay_info where ework_id = ? and state = '1' and pay_sub_cash <> 0");
    paid.bind(1, order);
    std::string n;
    if (!paid.scalar(n)) return ServiceOutcome::failure(paid.error());
    if (to == "6" && n != "0") return ServiceOutcome::failure("定单" + order + "已有收费记录，不能改为免费！");
    for (const char* sql : {"update tbm_oper_his set pay_status = ? where ework_id = ? and state = '1'",
                            "update tbm_oper_list set pay_status = ? where ework_id = ? and state = '1'"}) {
        Statement u(db, sql);
        u.bind(1, to).bind(2, order);
        if (!u.run()) return ServiceOutcome::failure(u.error());
    }
    Statement record(db,
                     "update tbm_pay_record set state = ? where ework_id = ? and inout_flag = '+' and pay_record = "
                     "(select max(pay_record) from tbm_pay_record where ework_id = ? and inout_flag = '+')");
    record.bind(1, to).bind(2, order).bind(3, order);
    if (!record.run()) return ServiceOutcome::failure(record.error());
    c.reply.addUnbounded(fml::FIELD(1), to);
    return ServiceOutcome::success();
}

// ---- MBM_40_0004 -------------------------------------------------------------------------

// MBM_40_0004: records one invoice printed without an order (a one-off invoice, or a deposit
// refund voucher) in tbm_oncebill_print, one row per fee line.
// Per line, one occurrence each in order: FIELD1 fee item, FIELD2 amount. Once: FIELD3 invoice
// type ("1" normal, "2" exchange, "3" reprint, "4" deposit), FIELD4 branch, FIELD5 site,
// FIELD6 staff, FIELD7 and FIELD8 the period's begin and end, FIELD9 user name, FIELD10
// number, FIELD11 invoice number, FIELD12 contract, FIELD13 "4" for a deposit refund, FIELD14
// the order whose deposits are refunded. All lines are written or none; an invoice number is
// recorded once; the deposits refunded under the contract or order are marked refunded
// (pay_state '2'), so that they are not listed for a second refund; so are those refunded by
// number (FIELD10, without contract or order).
ServiceOutcome recordOnceBill(ServiceContext& c) {
    const DbRef db(c);
    const int lines = c.request.occurrences(fml::FIELD(1));
    const std::string type = field(c, 3), bill = field(c, 11), deposit = field(c, 13);
    if (bill.empty()) return ServiceOutcome::failure("发票号不能为空！");
    if (lines == 0) return ServiceOutcome::failure("发票没有费用科目！");
    if (c.request.occurrences(fml::FIELD(2)) != lines)
        return ServiceOutcome::failure("费用科目与金额的个数不一致，请检查发票明细！");
    if (type != "1" && type != "2" && type != "3" && type != "4")
        return ServiceOutcome::failure("发票类型[" + type + "]不正确！");
    if (!deposit.empty() && deposit != "4") return ServiceOutcome::failure("退押金标志[" + deposit + "]不正确！");
    if (field(c, 6).empty()) return ServiceOutcome::failure("打印发票工号不能为空！");
    if (field(c, 9).empty()) return ServiceOutcome::failure("用户名称不能为空！");
    Statement used(db, "select count(*) from tbm_oncebill_print where bill_number = ?");
    used.bind(1, bill);
    std::string n;
    if (!used.scalar(n)) return ServiceOutcome::failure(used.error());
    if (n != "0") return ServiceOutcome::failure("发票号" + bill + "已经打印过，相同发票号不能打印两次！");
    Statement item(db, "select count(*) from tpm_acct_item_type where acct_item_type_id = ?");
    Statement insert(db,
                     (std::string("insert into tbm_oncebill_print (bill_number, acct_item_type_id, self_cash, bill_type, "
                                  "object_id, site_id, staff_id, print_date, begin_date, end_date, user_name, num, acct_id) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ") +
                      nowSql(db) + ", ?, ?, ?, ?, ?)")
                         .c_str());
    for (int i = 0; i < lines; ++i) {
        const std::string id = field(c, 1, i), amount = field(c, 2, i);
        item.reset();
        item.bind(1, id);
        if (!isDigits(id, 9) || !item.scalar(n) || n == "0")
            return ServiceOutcome::failure("第" + std::to_string(i + 1) + "行的费用科目[" + id + "]不正确！");
        if (!isAmount(amount))
            return ServiceOutcome::failure("第" + std::to_string(i + 1) + "行的金额[" + amount + "]不正确！");
        insert.reset();
        insert.bind(1, bill).bind(2, id).bind(3, amount).bind(4, type).bind(5, field(c, 4)).bind(6, field(c, 5));
        insert.bind(7, field(c, 6)).bind(8, field(c, 7)).bind(9, field(c, 8)).bind(10, field(c, 9));
        insert.bind(11, field(c, 10)).bind(12, field(c, 12));
        if (!insert.run()) return ServiceOutcome::failure(insert.error());
    }
    // A deposit refunded under a contract leaves the contract's paid deposits.
    if (deposit == "4" && !field(c, 12).empty()) {
        Statement refunded(db,
                           "update tbm_extend_pay set pay_state = '2' where ework_id = ? and pay_state = '1' "
                           "and note_one in ('1183','1191','1060')");
        refunded.bind(1, field(c, 12));
        if (!refunded.run()) return ServiceOutcome::failure(refunded.error());
    }
    // The deposits of an order refunded by order (FIELD14) likewise.
    if (deposit == "4" && !field(c, 14).empty()) {
        Statement refunded(db, "update tbm_extend_pay set pay_state = '2' where ework_id = ? and pay_state = '1'");
        refunded.bind(1, field(c, 14));
        if (!refunded.run()) return ServiceOutcome::failure(refunded.error());
    }
    // Deposits refunded by number (neither contract nor order): the number's own deposits of the
    // lines' items, or those of the installed user of the number, in the branch.
    if (deposit == "4" && field(c, 12).empty() && field(c, 14).empty() && !field(c, 10).empty()) {
        Statement refunded(db,
                           "update tbm_extend_pay set pay_state = '2' where pay_state = '1' and state = '1' and object_id = ? "
                           "and note_one = ? and (note_three = ? or user_id in (select user_id from tcm_user where num = ? "
                           "and state = '1' and finish_flag = '1' and city_id = tbm_extend_pay.city_id))");
        for (int i = 0; i < lines; ++i) {
            refunded.reset();
            refunded.bind(1, field(c, 4)).bind(2, field(c, 1, i)).bind(3, field(c, 10)).bind(4, field(c, 10));
            if (!refunded.run()) return ServiceOutcome::failure(refunded.error());
        }
    }
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(lines));
    return ServiceOutcome::success();
}

// ---- MBM_04_0036 -------------------------------------------------------------------------

// MBM_04_0036: collects an order's fee records deferred to the installation team ("03") or
// until after installation ("04"). Per record, one occurrence each: FIELD1 order, FIELD2 fee
// item, FIELD3 staff, FIELD4 site, FIELD5 payment record. Every record must be deferred and
// still unpaid, else nothing is collected. The records become paid (payee, site, server time);
// one "+" payment record of the amounts collected is added; when the order has no unpaid
// record left it becomes charged ("1").
ServiceOutcome collectDeferred(ServiceContext& c) {
    const DbRef db(c);
    const int n = c.request.occurrences(fml::FIELD(1));
    if (n == 0) return ServiceOutcome::failure("没有要收取的费用！");
    for (int f = 2; f <= 5; ++f)
        if (c.request.occurrences(fml::FIELD(f)) != n)
            return ServiceOutcome::failure("收费记录的字段个数不一致，请检查收费明细！");
    const std::string order = field(c, 1), staff = field(c, 3), site = field(c, 4);
    if (order.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    if (staff.empty()) return ServiceOutcome::failure("收费员工号不能为空！");
    Statement exists(db, "select ask_id, install_flag from tbm_oper_his where ework_id = ? and state = '1'");
    exists.bind(1, order);
    if (!exists.next()) return ServiceOutcome::failure(exists.ok() ? "定单" + order + "不存在，请检查定单编号！" : exists.error());
    const std::string ask = exists.text(0);
    if (exists.text(1) == "9") return ServiceOutcome::failure("定单" + order + "已注销，不能再进行收费操作！");

    Statement find(db,
                   "select pay_info_id, state, initial_type_id, pay_sub_cash, must_cash from tbm_pay_info "
                   "where ework_id = ? and pay_sub_id = ? and pay_record = ?");
    Statement pay(db, (std::string("update tbm_pay_info set state = '1', payee_id = ?, pay_site_id = ?, pay_date = ") +
                         nowSql(db) + " where pay_info_id = ? and state = '0'")
                            .c_str());
    long long factFen = 0, mustFen = 0;
    std::string way;
    // Whole fen of a stored amount ("50", "35.5", "-15.00"), rounded half-up at the fen.
    auto fen = [](const std::string& s) {
        long long whole = 0, frac = 0;
        int digits = 0;
        bool point = false, negative = false, roundUp = false;
        for (char ch : s) {
            if (ch == '-') negative = true;
            else if (ch == '.') point = true;
            else if (ch >= '0' && ch <= '9') {
                if (!point) whole = whole * 10 + (ch - '0');
                else if (digits < 2) frac = frac * 10 + (ch - '0'), ++digits;
                else if (digits++ == 2) roundUp = ch >= '5';
            }
        }
        while (digits < 2) frac *= 10, ++digits;
        const long long f = whole * 100 + frac + (roundUp ? 1 : 0);
        return negative ? -f : f;
    };
    std::vector<std::string> done;
    for (int i = 0; i < n; ++i) {
        const std::string o = field(c, 1, i), itemId = field(c, 2, i), rec = field(c, 5, i);
        const std::string line = "第" + std::to_string(i + 1) + "条";
        if (o != order) return ServiceOutcome::failure(line + "收费记录的定单[" + o + "]与" + order + "不符！");
        find.reset();
        find.bind(1, order).bind(2, itemId).bind(3, rec);
        // A fee item or record that is not a number is no record of the order.
        if (!isDigits(itemId, 9) || !isDigits(rec, 9) || !find.next())
            return ServiceOutcome::failure(find.ok() ? line + "收费记录（科目" + itemId + "，第" + rec + "次缴费）不存在！"
                                                     : find.error());
        const std::string id = find.text(0), state = find.text(1), initial = find.text(2);
        for (const std::string& d : done)
            if (d == id) return ServiceOutcome::failure(line + "收费记录（科目" + itemId + "）重复！");
        if (initial != "03" && initial != "04")
            return ServiceOutcome::failure(line + "收费记录（科目" + itemId + "）不是先装机后收费的费用！");
        if (state == "1")
            return ServiceOutcome::failure("定单" + order + "的科目" + itemId + "已经收费，不能重复收费！请重新查询该定单。");
        done.push_back(id);
        factFen += fen(find.text(3));
        mustFen += fen(find.text(4));
        if (way.empty()) way = initial;
        pay.reset();
        pay.bind(1, staff).bind(2, site).bind(3, id);
        if (!pay.run()) return ServiceOutcome::failure(pay.error());
    }
    Statement next(db, "select coalesce(max(pay_record), 0) + 1 from tbm_pay_record where ework_id = ?");
    next.bind(1, order);
    std::string record;
    if (!next.scalar(record)) return ServiceOutcome::failure(next.error());
    Statement left(db, "select count(*) from tbm_pay_info where ework_id = ? and state = '0' and initial_type_id <> '05'");
    left.bind(1, order);
    std::string unpaid;
    if (!left.scalar(unpaid)) return ServiceOutcome::failure(left.error());
    const std::string status = unpaid == "0" ? "1" : "";
    // The amounts as the shortest text (280, 35.5): a NUMERIC column keeps "280.00" as written on
    // PostgreSQL, where SQLite would store 280, and the screens show the stored text.
    Statement add(db, (std::string("insert into tbm_pay_record (ework_id, pay_record, ask_id, inout_flag, fact_cash, "
                                     "must_cash, pay_type, initial_type_id, payee_id, pay_site_id, pay_date, state, note) "
                                     "values (?, ?, ?, '+', ?, ?, '01', ?, ?, ?, ") +
                         nowSql(db) + ", ?, '装通补费')")
                            .c_str());
    add.bind(1, order).bind(2, record).bind(3, ask).bind(4, fenText(factFen)).bind(5, fenText(mustFen)).bind(6, way);
    add.bind(7, staff).bind(8, site).bind(9, status.empty() ? "2" : status);
    if (!add.run()) return ServiceOutcome::failure(add.error());
    if (!status.empty()) {
        for (const char* sql : {"update tbm_oper_his set pay_status = '1' where ework_id = ? and state = '1'",
                                "update tbm_oper_list set pay_status = '1' where ework_id = ? and state = '1'",
                                "update tbm_pay_record set state = '1' where ework_id = ? and inout_flag = '+' and "
                                "state in ('4', '5')"}) {
            Statement u(db, sql);
            u.bind(1, order);
            if (!u.run()) return ServiceOutcome::failure(u.error());
        }
    }
    c.reply.addUnbounded(fml::FIELD(1), record);
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(n));
    return ServiceOutcome::success();
}

}  // namespace

void registerOnceBillServices(ServiceRegistry& r) {
    r.add("MBM_04_0031", {changePayStatus, nullptr,
                          "switch an order between unpaid (0) and free (6); FIELD1 order, FIELD2 new, FIELD3 current, "
                          "FIELD5 staff, FIELD6 site",
                          true});
    r.add("MBM_40_0004", {recordOnceBill, nullptr,
                          "record a one-off invoice or deposit refund in tbm_oncebill_print; FIELD1/FIELD2 per line, "
                          "FIELD3 type, FIELD11 invoice number, FIELD13 \"4\" deposit; whole or nothing",
                          true});
    r.add("MBM_04_0036", {collectDeferred, nullptr,
                          "collect an order's deferred (03/04) fee records; per record FIELD1 order, FIELD2 item, "
                          "FIELD3 staff, FIELD4 site, FIELD5 payment record; refuses records already paid",
                          true});
}

}  // namespace server
