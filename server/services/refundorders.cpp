// Refund orders (tbm_return_ord): collecting the discount price-difference refunds of a
// repriced discount rule, collecting the refunds of overdue orders, and settling one refund
// order at the counter. docs/services.md describes each.
//
// One refund order per order and kind: the discount refund of an order is return type '1'
// (open: return_flag '0'), its overdue refund return type '2' (open: return_flag '2'); a
// settled one has return_flag '1'. A collection never writes a second refund order of the
// same kind for an order, whatever its state, and a settled one cannot be settled again.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

namespace {

// An amount in whole fen, rounded half-up: "35.5" -> 3550, "200" -> 20000, "-15" -> -1500.
// Nothing for a text that is not a plain decimal number.
std::optional<std::int64_t> fenOf(const std::string& text) {
    const std::string t = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    std::int64_t whole = 0;
    int frac = 0, fracDigits = 0, digits = 0;
    bool point = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '.' && !point) {
            point = true;
            continue;
        }
        if (ch < '0' || ch > '9') return std::nullopt;
        ++digits;
        if (!point) {
            if (whole > 100'000'000'000'000LL) return std::nullopt;
            whole = whole * 10 + (ch - '0');
        } else if (fracDigits < 2) {
            frac = frac * 10 + (ch - '0');
            ++fracDigits;
        } else if (fracDigits == 2) {
            roundUp = ch >= '5';
            ++fracDigits;
        }
    }
    if (digits == 0) return std::nullopt;
    if (fracDigits == 1) frac *= 10;
    const std::int64_t fen = whole * 100 + frac + (roundUp ? 1 : 0);
    return negative ? -fen : fen;
}

// An active staff member; empty when so, else the refusal.
std::string staffRefusal(DbRef db, const std::string& staff) {
    if (staff.empty()) return "操作员工不能为空！";
    Statement s(db, "select count(*) from tsm_staff where staff_id = ? and statu = '1'");
    s.bind(1, staff);
    std::string n;
    if (!s.scalar(n)) return s.error();
    return n == "0" ? "操作员工" + staff + "不存在或已失效！" : std::string();
}

// What a refund order copies from its order.
struct OrderFacts {
    std::string order, userName, userId, custId, product, action, oldProduct, num, acceptDate, site, branch, addr;
};

// The fen received for the fee items of an order (payments less refunds).
std::optional<std::int64_t> paidFen(DbRef db, const std::string& order, const std::vector<std::string>& items,
                                    std::string& error) {
    std::int64_t total = 0;
    Statement s(db, "select pay_sub_cash from tbm_pay_info where ework_id = ? and pay_sub_id = ? and state = '1'");
    for (const std::string& item : items) {
        s.reset();
        s.bind(1, order).bind(2, item);
        while (s.next()) total += fenOf(s.text(0)).value_or(0);
        if (!s.ok()) {
            error = s.error();
            return std::nullopt;
        }
    }
    return total;
}

bool hasRefundOrder(DbRef db, const std::string& order, const char* type, std::string& error) {
    Statement s(db, "select count(*) from tbm_return_ord where ework_id = ? and return_type_id = ?");
    s.bind(1, order).bind(2, type);
    std::string n;
    if (!s.scalar(n)) error = s.error();
    return n != "0";
}

// Writes one open refund order of the kind for the order.
bool insertRefundOrder(DbRef db, const OrderFacts& o, const char* type, const char* flag, const std::string& rule,
                       const std::string& favourId, const std::string& item, std::int64_t fen,
                       const std::string& staff, const std::string& note, std::string& error) {
    std::string cardType, cardNo, acctId, branchNo;
    {
        Statement s(db, "select cust_card_type, cust_card_no from tcm_cust where cust_id = ?");
        s.bind(1, o.custId);
        if (s.next()) cardType = s.text(0), cardNo = s.text(1);
    }
    {
        Statement s(db, "select acct_id from tcm_user_acct where user_id = ? and state = '1' order by acct_id");
        s.bind(1, o.userId);
        if (s.next()) acctId = s.text(0);
    }
    {
        Statement s(db, "select branch_no from tcm_user where ework_id = ? order by case when state = '1' then 0 else 1 end");
        s.bind(1, o.order);
        if (s.next()) branchNo = s.text(0);
    }
    Statement insert(db,
                     (std::string("insert into tbm_return_ord (ework_id, return_type_id, user_name, cust_card_type, "
                                  "cust_card_no, acct_id, product_id, action_type_id, old_product_id, num, "
                                  "favour_rule_id, favour_id, acct_item_type_id, return_value, return_flag, in_date, "
                                  "accept_date, staff_id, site_id, object_id, addr, branch_no, note) values (?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ") +
                      nowSql(db) + ", ?, ?, ?, ?, ?, ?, ?)")
                         .c_str());
    insert.bind(1, o.order).bind(2, type).bind(3, o.userName).bind(4, cardType).bind(5, cardNo).bind(6, acctId);
    insert.bind(7, o.product).bind(8, o.action).bind(9, o.oldProduct).bind(10, o.num).bind(11, rule);
    insert.bind(12, favourId).bind(13, item).bind(14, fenText(fen)).bind(15, flag).bind(16, o.acceptDate);
    insert.bind(17, staff).bind(18, o.site).bind(19, o.branch).bind(20, o.addr).bind(21, branchNo).bind(22, note);
    if (!insert.run()) {
        error = insert.error();
        return false;
    }
    return true;
}

// The order columns every collection reads, as "o.".
const char* const kOrderColumns =
    "o.ework_id, o.user_name, o.user_id, o.cust_id, o.product_id, o.action_type_id, o.old_product_id, o.sel_num, "
    "o.accept_date, o.site_id, o.object_id, o.addr";

OrderFacts readFacts(const Statement& s) {
    return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4),  s.text(5),
            s.text(6), s.text(7), s.text(8), s.text(9), s.text(10), s.text(11)};
}

// ---------------------------------------------------------------------------------------
// MBM_26_0002: discount price-difference refunds of a repriced rule
// ---------------------------------------------------------------------------------------

struct DiscountRefundRequest {
    std::string rule;    // FIELD1: discount rule (favour_rule_id)
    std::string amount;  // FIELD2: the amount after discount as repriced
    std::string staff;   // FIELD3
    std::int64_t fen = 0;

    static DiscountRefundRequest read(const ServiceContext& c) { return {field(c, 1), field(c, 2), field(c, 3)}; }

    std::string validate() {
        if (rule.empty()) return "优惠规则不能为空！";
        if (!isDigits(rule)) return "优惠规则[" + rule + "]不正确！";
        if (amount.empty()) return "优惠后金额不能为空！";
        const auto f = fenOf(amount);
        if (!f || *f < 0 || amount.front() == '-' || amount.front() == '+') return "优惠后金额[" + amount + "]不正确！";
        fen = *f;
        return {};
    }
};

// FIELD1 rule, FIELD2 amount after discount, FIELD3 staff. For every charged order (pay
// status 1 or 2, not cancelled) that holds the rule (tbm_user_favour, init_pay_flag '1',
// held) where the rule applies to its branch, action and product (tpm_favour_toll): the
// amount received for the rule's fee items less the new amount is refunded, when positive,
// by a discount refund order (type '1', flag '0') unless the order has one already. Replies
// FIELD1 refund orders written, FIELD2 orders that had one, FIELD3 orders that paid no more
// than the new amount. Writing none is refused with a text that says why.
ServiceOutcome collectDiscountRefunds(ServiceContext& c) {
    const DbRef db(c);
    DiscountRefundRequest req = DiscountRefundRequest::read(c);
    if (std::string refusal = req.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (std::string refusal = staffRefusal(db, req.staff); !refusal.empty()) return ServiceOutcome::failure(refusal);
    {
        Statement s(db, "select count(*) from tpm_favour where favour_rule_id = ?");
        s.bind(1, req.rule);
        std::string n;
        if (!s.scalar(n)) return ServiceOutcome::failure(s.error());
        if (n == "0") return ServiceOutcome::failure("优惠规则" + req.rule + "不存在！");
    }

    struct Candidate {
        OrderFacts facts;
        std::string favourId;
        std::vector<std::string> items;
    };
    std::vector<Candidate> candidates;
    {
        Statement s(db,
                    (std::string("select ") + kOrderColumns +
                     ", f.favour_id, t.acct_item_type_id from tbm_oper_his o "
                     "join tpm_favour f on f.favour_rule_id = ?1 and f.object_id = o.object_id "
                     "join tpm_favour_toll t on t.favour_rule_id = ?1 and t.object_id = o.object_id "
                     "and t.action_type_id = o.action_type_id and t.product_id = o.product_id "
                     "where o.state = '1' and coalesce(o.install_flag, '') <> '9' and o.pay_status in ('1', '2') "
                     "and exists (select 1 from tbm_user_favour u where u.ework_id = o.ework_id "
                     "and u.pay_idea_id = ?1 and u.init_pay_flag = '1' and u.action_flag = '1' and u.state = '1') "
                     "order by o.ework_id, t.acct_item_type_id")
                        .c_str());
        s.bind(1, req.rule);
        while (s.next()) {
            const std::string order = s.text(0);
            if (candidates.empty() || candidates.back().facts.order != order)
                candidates.push_back({readFacts(s), s.text(12), {}});
            candidates.back().items.push_back(s.text(13));
        }
        if (!s.ok()) return ServiceOutcome::failure(s.error());
    }

    int written = 0, hadOne = 0, noDifference = 0;
    for (const Candidate& cand : candidates) {
        std::string error;
        const bool exists = hasRefundOrder(db, cand.facts.order, "1", error);
        if (!error.empty()) return ServiceOutcome::failure(error);
        if (exists) {
            ++hadOne;
            continue;
        }
        const auto paid = paidFen(db, cand.facts.order, cand.items, error);
        if (!paid) return ServiceOutcome::failure(error);
        if (*paid <= req.fen) {
            ++noDifference;
            continue;
        }
        if (!insertRefundOrder(db, cand.facts, "1", "0", req.rule, cand.favourId, cand.items.front(),
                               *paid - req.fen, req.staff, "优惠规则" + req.rule + "调整退差价", error))
            return ServiceOutcome::failure(error);
        ++written;
    }
    if (written == 0)
        return ServiceOutcome::failure("优惠规则" + req.rule + "没有需要新退差价的工单（享受此优惠的已收费工单" +
                                       std::to_string(candidates.size()) + "张，其中已有退款单" +
                                       std::to_string(hadOne) + "张，实收不高于优惠后金额" +
                                       std::to_string(noDifference) + "张）！");
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(written));
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(hadOne));
    c.reply.addUnbounded(fml::FIELD(3), std::to_string(noDifference));
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_26_0003: refunds of overdue orders
// ---------------------------------------------------------------------------------------

struct OverdueRefundRequest {
    std::string branch, site, staff;           // FIELD1-3
    std::string product, action, oldProduct;   // FIELD4-6, each may be empty (any)

    static OverdueRefundRequest read(const ServiceContext& c) {
        return {field(c, 1), field(c, 2), field(c, 3), field(c, 4), field(c, 5), field(c, 6)};
    }

    std::string validate() const {
        if (branch.empty()) return "处理局不能为空！";
        if (site.empty()) return "处理点不能为空！";
        if (!product.empty() && !isDigits(product)) return "产品[" + product + "]不正确！";
        if (!action.empty() && !isDigits(action)) return "动作类型[" + action + "]不正确！";
        if (!oldProduct.empty() && !isDigits(oldProduct)) return "原产品[" + oldProduct + "]不正确！";
        return {};
    }
};

// FIELD1 branch, FIELD2 site, FIELD3 staff, FIELD4 product, FIELD5 action type, FIELD6 old
// product (FIELD4-6 empty: any). For every charged order (pay status 1 or 2, not cancelled)
// accepted at the site of the branch that an overdue rule (tbm_return_rule, type '1') covers
// -- its product and action, its old product or 0, and the filters -- and that was not
// completed within the rule's days of its acceptance (still open past them, or finished
// after them): the amount received for the rule's fee item is refunded, when positive, by an
// overdue refund order (type '2', flag '2') unless the order has one already. Replies FIELD1
// refund orders written, FIELD2 orders that had one, FIELD3 overdue orders with nothing
// received on the item. Writing none is refused with a text that says why.
ServiceOutcome collectOverdueRefunds(ServiceContext& c) {
    const DbRef db(c);
    const OverdueRefundRequest req = OverdueRefundRequest::read(c);
    if (std::string refusal = req.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (std::string refusal = staffRefusal(db, req.staff); !refusal.empty()) return ServiceOutcome::failure(refusal);
    {
        Statement s(db, "select count(*) from tsm_site_organ where site_id = ? and site_type_id = '1'");
        s.bind(1, req.branch);
        std::string n;
        if (!s.scalar(n)) return ServiceOutcome::failure(s.error());
        if (n == "0") return ServiceOutcome::failure("处理局" + req.branch + "不存在！");
        Statement site(db, "select count(*) from tsm_site_organ where site_id = ? and up_site_id = ?");
        site.bind(1, req.site).bind(2, req.branch);
        if (!site.scalar(n)) return ServiceOutcome::failure(site.error());
        if (n == "0") return ServiceOutcome::failure("处理点" + req.site + "不属于处理局" + req.branch + "！");
    }

    struct Candidate {
        OrderFacts facts;
        std::string item, days;
    };
    std::vector<Candidate> candidates;
    {
        // The day the rule's days after the acceptance run out, as 'YYYY-MM-DD HH:MM:SS'.
        const std::string due =
            db.isPostgres()
                ? "to_char(cast(o.accept_date as timestamp) + r.over_days * interval '1 day', 'YYYY-MM-DD HH24:MI:SS')"
                : "datetime(o.accept_date, '+' || r.over_days || ' days')";
        // Only the filters given are put into the select.
        std::string filters;
        std::vector<std::string> values;
        for (const auto& [column, value] : {std::pair<const char*, const std::string&>{"r.product_id", req.product},
                                            {"r.action_type_id", req.action},
                                            {"r.old_product_id", req.oldProduct}})
            if (!value.empty()) {
                values.push_back(value);
                filters += std::string("and ") + column + " = ?" + std::to_string(2 + values.size()) + " ";
            }
        Statement s(db,
                    (std::string("select ") + kOrderColumns +
                     ", r.acct_item_type_id, r.over_days from tbm_oper_his o "
                     "join tbm_return_rule r on r.return_type_id = '1' and r.product_id = o.product_id "
                     "and r.action_type_id = o.action_type_id "
                     "and (r.old_product_id = 0 or r.old_product_id = o.old_product_id) "
                     "where o.state = '1' and o.object_id = ?1 and o.site_id = ?2 "
                     "and coalesce(o.install_flag, '') <> '9' and o.pay_status in ('1', '2') " +
                     filters + "and ((o.complete_flag <> '1' and " + due + " < " + nowSql(db) +
                     ") or (o.complete_flag = '1' and o.finish_date > " + due + ")) order by o.ework_id, r.old_product_id desc")
                        .c_str());
        s.bind(1, req.branch).bind(2, req.site);
        for (std::size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(3 + i), values[i]);
        while (s.next())
            if (candidates.empty() || candidates.back().facts.order != s.text(0))
                candidates.push_back({readFacts(s), s.text(12), s.text(13)});
        if (!s.ok()) return ServiceOutcome::failure(s.error());
    }

    int written = 0, hadOne = 0, nothingPaid = 0;
    for (const Candidate& cand : candidates) {
        std::string error;
        const bool exists = hasRefundOrder(db, cand.facts.order, "2", error);
        if (!error.empty()) return ServiceOutcome::failure(error);
        if (exists) {
            ++hadOne;
            continue;
        }
        const auto paid = paidFen(db, cand.facts.order, {cand.item}, error);
        if (!paid) return ServiceOutcome::failure(error);
        if (*paid <= 0) {
            ++nothingPaid;
            continue;
        }
        if (!insertRefundOrder(db, cand.facts, "2", "2", {}, {}, cand.item, *paid, req.staff,
                               "逾期" + cand.days + "天未竣工退费", error))
            return ServiceOutcome::failure(error);
        ++written;
    }
    if (written == 0)
        return ServiceOutcome::failure("处理点" + req.site + "没有需要新退款的逾期工单（逾期工单" +
                                       std::to_string(candidates.size()) + "张，其中已有退款单" +
                                       std::to_string(hadOne) + "张，该科目未收费" + std::to_string(nothingPaid) +
                                       "张）！");
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(written));
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(hadOne));
    c.reply.addUnbounded(fml::FIELD(3), std::to_string(nothingPaid));
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_16_0045: settling one refund order
// ---------------------------------------------------------------------------------------

struct SettleRequest {
    std::string order;  // FIELD1
    std::string staff;  // FIELD2
    std::string kind;   // FIELD3: "1" the discount refund; empty the overdue refund

    static SettleRequest read(const ServiceContext& c) { return {field(c, 1), field(c, 2), field(c, 3)}; }
};

// FIELD1 order, FIELD2 staff, FIELD3 "1" for the discount refund order (type '1', open flag
// '0'), absent or empty for the overdue one (type '2', open flag '2'). Sets return_flag '1',
// return_date to the server's time, fact_value to the amount refunded and second_note to the
// staff who paid it out. Replies FIELD1 the amount refunded.
ServiceOutcome settleRefundOrder(ServiceContext& c) {
    const DbRef db(c);
    const SettleRequest req = SettleRequest::read(c);
    if (req.order.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    if (!req.kind.empty() && req.kind != "1") return ServiceOutcome::failure("退款类型[" + req.kind + "]不正确！");
    if (std::string refusal = staffRefusal(db, req.staff); !refusal.empty()) return ServiceOutcome::failure(refusal);
    const bool discount = req.kind == "1";
    const char* type = discount ? "1" : "2";
    const char* open = discount ? "0" : "2";
    const std::string kindName = discount ? "优惠退差价退款单" : "逾期退款单";

    Statement s(db,
                "select return_flag, substr(return_date, 1, 10), return_value from tbm_return_ord "
                "where ework_id = ? and return_type_id = ?");
    s.bind(1, req.order).bind(2, type);
    if (!s.next()) {
        if (!s.ok()) return ServiceOutcome::failure(s.error());
        return ServiceOutcome::failure("定单" + req.order + "没有" + kindName + "！");
    }
    const std::string flag = s.text(0), returned = s.text(1), value = s.text(2);
    if (flag == "1")
        return ServiceOutcome::failure("定单" + req.order + "的" + kindName +
                                       (returned.empty() ? std::string("已经退款") : "已于" + returned + "退款") +
                                       "，不能重复退款！");
    if (flag != open)
        return ServiceOutcome::failure("定单" + req.order + "的" + kindName + "状态[" + flag + "]不正确，不能退款！");

    Statement update(db,
                     (std::string("update tbm_return_ord set return_flag = '1', return_date = ") + nowSql(db) +
                      ", fact_value = return_value, second_note = ? where ework_id = ? and return_type_id = ? "
                      "and return_flag = ?")
                         .c_str());
    update.bind(1, req.staff).bind(2, req.order).bind(3, type).bind(4, open);
    if (!update.run()) return ServiceOutcome::failure(update.error());
    if (update.changes() != 1) return ServiceOutcome::failure("定单" + req.order + "的" + kindName + "退款失败，请重试！");
    c.reply.addUnbounded(fml::FIELD(1), fenText(fenOf(value).value_or(0)));
    return ServiceOutcome::success();
}

}  // namespace

void registerRefundOrderServices(ServiceRegistry& r) {
    r.add("MBM_26_0002", {collectDiscountRefunds, nullptr,
                          "discount price-difference refund orders of a repriced rule: FIELD1 rule, FIELD2 amount "
                          "after discount, FIELD3 staff; replies FIELD1 written, FIELD2 had one, FIELD3 no difference",
                          true});
    r.add("MBM_26_0003", {collectOverdueRefunds, nullptr,
                          "overdue refund orders of a site: FIELD1 branch, FIELD2 site, FIELD3 staff, FIELD4 "
                          "product, FIELD5 action type, FIELD6 old product (empty: any); replies FIELD1 written, "
                          "FIELD2 had one, FIELD3 nothing received",
                          true});
    r.add("MBM_16_0045", {settleRefundOrder, nullptr,
                          "settle a refund order: FIELD1 order, FIELD2 staff, FIELD3 \"1\" discount refund (empty: "
                          "overdue refund); replies FIELD1 amount refunded",
                          true});
}

}  // namespace server
