// Services of the charging counter: the fee items of an order, its discount records, the PHS
// prepaid-rule change, the tidying of replaced discounts and the installment arrangements of
// an account's fee items. docs/services.md describes each.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

namespace {

// ---------------------------------------------------------------------------------------
// Small helpers: field text, codes, amounts
// ---------------------------------------------------------------------------------------

// A code as the database keeps it: "07" and "7" are the same action type.
std::string numberKey(const std::string& digits) {
    std::size_t b = 0;
    while (b + 1 < digits.size() && digits[b] == '0') ++b;
    return digits.substr(b);
}

// Amounts are kept as whole millionths of a yuan, as the module's money type does, so that
// sums are exact; they are sent rounded half-up to the fen as the shortest decimal text.
constexpr std::int64_t kMicros = 1'000'000;
constexpr std::int64_t kMaxMicros = 9'000'000'000'000LL * kMicros;

std::optional<std::int64_t> parseAmount(const std::string& text) {
    const std::string t = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    std::int64_t whole = 0, frac = 0;
    int fracDigits = 0, digits = 0;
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
            if (whole > kMaxMicros / kMicros) return std::nullopt;
            whole = whole * 10 + (ch - '0');
        } else if (fracDigits < 6) {
            frac = frac * 10 + (ch - '0');
            ++fracDigits;
        } else if (fracDigits == 6) {
            roundUp = ch >= '5';
            ++fracDigits;
        }
    }
    if (digits == 0) return std::nullopt;
    while (fracDigits < 6) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t v = whole * kMicros + frac + (roundUp ? 1 : 0);
    if (v > kMaxMicros) return std::nullopt;
    return negative ? -v : v;
}

// An amount in millionths of a yuan as it is sent: rounded half-up to the fen, shortest text.
std::string microsFenText(std::int64_t micros) { return fenText(microsToFen(micros)); }

// The order row the charging services work on.
struct OrderRow {
    bool found = false;
    std::string city, branch, site, askId, userId, actionType, product, installFlag, payStatus;
};

// With forUpdate the order's row stays locked to the end of the transaction (PostgreSQL; on
// SQLite the write lock already keeps other writers out): a second counter charging the same
// order waits here and then reads the status the first one left.
OrderRow readOrder(DbRef db, const std::string& order, std::string& error, bool forUpdate = false) {
    OrderRow o;
    Statement s(db,
                (std::string("select city_id, object_id, site_id, ask_id, user_id, action_type_id, product_id, "
                             "install_flag, pay_status from tbm_oper_his where ework_id = ? and state = '1'") +
                 (forUpdate && db.isPostgres() ? " for update" : ""))
                    .c_str());
    s.bind(1, order);
    if (s.next()) {
        o.found = true;
        o.city = s.text(0);
        o.branch = s.text(1);
        o.site = s.text(2);
        o.askId = s.text(3);
        o.userId = s.text(4);
        o.actionType = s.text(5);
        o.product = s.text(6);
        o.installFlag = s.text(7);
        o.payStatus = s.text(8);
    }
    if (!s.ok()) error = s.error();
    return o;
}

// An order the counter may work on: it exists and is not cancelled. Empty when it may.
std::string orderRefusal(const OrderRow& o, const std::string& order) {
    if (!o.found) return "定单" + order + "不存在，请检查定单编号！";
    if (o.installFlag == "9") return "定单" + order + "已注销，不能再进行收费操作！";
    return {};
}

// ---------------------------------------------------------------------------------------
// MBM_04_0028: the fee items of an order
// ---------------------------------------------------------------------------------------

struct FeeItemsRequest {
    std::string actionType;              // FIELD1
    std::string product;                 // FIELD2
    std::string oldProduct;              // FIELD3, may be empty
    std::string addedText, removedText;  // FIELD4, FIELD5: ",12,15"
    std::string subOper;                 // FIELD6, not priced
    std::string pack;                    // FIELD7, may be empty
    std::string packFlag;                // FIELD8: "1" with a package, "0" or empty without
    std::string order;                   // FIELD9
    std::vector<std::string> added, removed;

    static FeeItemsRequest read(const ServiceContext& c) {
        FeeItemsRequest r;
        r.actionType = field(c, 1);
        r.product = field(c, 2);
        r.oldProduct = field(c, 3);
        r.addedText = field(c, 4);
        r.removedText = field(c, 5);
        r.subOper = field(c, 6);
        r.pack = field(c, 7);
        r.packFlag = field(c, 8);
        r.order = field(c, 9);
        return r;
    }

    // The services of a list ",12,15" (blanks and empty pieces skipped, each service once);
    // false when a piece is not a service code.
    static bool splitServices(const std::string& text, std::vector<std::string>& out) {
        std::set<std::string> seen;
        std::size_t b = 0;
        while (b <= text.size()) {
            std::size_t e = text.find(',', b);
            if (e == std::string::npos) e = text.size();
            const std::string piece = trimmed(text.substr(b, e - b));
            if (!piece.empty()) {
                if (!isDigits(piece)) return false;
                if (seen.insert(numberKey(piece)).second) out.push_back(numberKey(piece));
            }
            b = e + 1;
        }
        return true;
    }

    // Empty when the request can be priced, else the text to refuse it with.
    std::string validate() {
        if (order.empty()) return "定单编号不能为空！";
        if (actionType.empty()) return "动作类型不能为空！";
        if (!isDigits(actionType)) return "动作类型[" + actionType + "]不正确！";
        if (product.empty()) return "产品不能为空！";
        if (!isDigits(product)) return "产品[" + product + "]不正确！";
        if (!oldProduct.empty() && !isDigits(oldProduct)) return "原产品[" + oldProduct + "]不正确！";
        if (!splitServices(addedText, added)) return "增加的附加服务列表[" + addedText + "]格式不正确！";
        if (!splitServices(removedText, removed)) return "取消的附加服务列表[" + removedText + "]格式不正确！";
        for (const auto& s : added)
            if (std::find(removed.begin(), removed.end(), s) != removed.end())
                return "附加服务" + s + "不能同时增加和取消！";
        if (!pack.empty() && !isDigits(pack)) return "产品包[" + pack + "]不正确！";
        if (packFlag != "" && packFlag != "0" && packFlag != "1") return "产品包标志[" + packFlag + "]不正确！";
        if (packFlag == "1" && pack.empty()) return "产品包标志为1时产品包不能为空！";
        if (packFlag == "0" && !pack.empty()) return "产品包标志为0时不能带产品包！";
        actionType = numberKey(actionType);
        product = numberKey(product);
        if (!oldProduct.empty()) oldProduct = numberKey(oldProduct);
        if (!pack.empty()) pack = numberKey(pack);
        return {};
    }
};

struct FeeItem {
    std::int64_t amount = 0;  // micros
    std::string printFlag, way;
};

// Reads the rows of the most specific level of a price list: the statement selects
// (level, item, price, print flag, way) ordered by level; the rows of the first level found
// are taken. Empty error text when all went well.
std::string readBestLevel(Statement& s, std::vector<std::pair<std::string, FeeItem>>& rows) {
    std::string level;
    bool first = true;
    while (s.next()) {
        const std::string l = s.text(0);
        if (first) {
            level = l;
            first = false;
        } else if (l != level) {
            break;
        }
        const std::string item = s.text(1);
        if (!isDigits(item)) return "资费配置中的收费科目[" + item + "]不正确，请检查资费配置！";
        const auto amount = parseAmount(s.text(2));
        if (!amount) return "收费科目" + item + "的资费[" + s.text(2) + "]不正确，请检查资费配置！";
        rows.push_back({item, FeeItem{*amount, s.text(3), s.text(4)}});
    }
    return s.ok() ? std::string() : s.error();
}

// FIELD1 action type, FIELD2 product, FIELD3 previous product (may be empty), FIELD4 the
// additional services added (",12,15"), FIELD5 those removed, FIELD6 business type (not
// priced), FIELD7 package (may be empty), FIELD8 package flag ("1" with a package), FIELD9
// order number. The city is the order's. Replies one row per fee item, in item-code order:
// FIELD10 item code, FIELD11 item name, FIELD12 amount, FIELD13 print flag ("1"/"0"),
// FIELD14 collection way (para 066). No row when nothing is priced for the order. Reads only.
ServiceOutcome orderFeeItems(ServiceContext& c) {
    FeeItemsRequest req = FeeItemsRequest::read(c);
    if (auto refusal = req.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    std::string error;
    const OrderRow order = readOrder(c, req.order, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, req.order); !refusal.empty()) return ServiceOutcome::failure(refusal);
    const std::string city = order.city.empty() ? req.order.substr(0, 2) : order.city;

    std::map<std::int64_t, FeeItem> items;  // by item code
    const auto put = [&](const std::string& item, const FeeItem& fee, bool replace) {
        const std::int64_t code = std::stoll(item);
        auto it = items.find(code);
        if (it == items.end())
            items.emplace(code, fee);
        else if (replace)
            it->second = fee;
        else
            it->second.amount += fee.amount;
    };

    // The action on the product: city before every city, exact previous product before any.
    {
        Statement s(c,
                    "select (case when city_id = ?1 then 0 else 2 end) + (case when old_product_id = 0 then 1 else 0 end) "
                    "as lvl, acct_item_type_id, price, print_flag, initial_type_id from tpm_action_toll "
                    "where action_type_id = ?2 and product_id = ?3 and city_id in (?1, '00') "
                    "and old_product_id in (coalesce(?4, 0), 0) order by lvl, acct_item_type_id");
        s.bind(1, city).bind(2, req.actionType).bind(3, req.product).bind(4, req.oldProduct);
        std::vector<std::pair<std::string, FeeItem>> rows;
        if (auto e = readBestLevel(s, rows); !e.empty()) return ServiceOutcome::failure(e);
        for (const auto& [item, fee] : rows) put(item, fee, false);
    }
    // Additional services added ('1') and removed ('2'): each service's own best list.
    Statement serv(c,
                   "select (case when city_id = ?1 then 0 else 2 end) + (case when product_id = 0 then 1 else 0 end) "
                   "as lvl, acct_item_type_id, price, print_flag, initial_type_id from tpm_serv_toll "
                   "where serv_id = ?2 and action_flag = ?3 and city_id in (?1, '00') and product_id in (?4, 0) "
                   "order by lvl, acct_item_type_id");
    for (const auto& [list, flag] : {std::pair{&req.added, "1"}, std::pair{&req.removed, "2"}}) {
        for (const std::string& service : *list) {
            serv.reset();
            serv.bind(1, city).bind(2, service).bind(3, flag).bind(4, req.product);
            std::vector<std::pair<std::string, FeeItem>> rows;
            if (auto e = readBestLevel(serv, rows); !e.empty()) return ServiceOutcome::failure(e);
            for (const auto& [item, fee] : rows) put(item, fee, false);
        }
    }
    // The package's prices replace the action's for the same item.
    if (req.packFlag == "1" || (req.packFlag.empty() && !req.pack.empty())) {
        Statement s(c,
                    "select (case when city_id = ?1 then 0 else 4 end) + (case when action_type_id = 0 then 2 else 0 end) "
                    "+ (case when product_id = 0 then 1 else 0 end) as lvl, acct_item_type_id, price, print_flag, "
                    "initial_type_id from tpm_pack_toll where pack_id = ?2 and city_id in (?1, '00') "
                    "and action_type_id in (?3, 0) and product_id in (?4, 0) order by lvl, acct_item_type_id");
        s.bind(1, city).bind(2, req.pack).bind(3, req.actionType).bind(4, req.product);
        std::vector<std::pair<std::string, FeeItem>> rows;
        if (auto e = readBestLevel(s, rows); !e.empty()) return ServiceOutcome::failure(e);
        for (const auto& [item, fee] : rows) put(item, fee, true);
    }

    Statement name(c, "select acct_item_type_name from tpm_acct_item_type where acct_item_type_id = ?");
    for (const auto& [code, fee] : items) {
        const std::string item = std::to_string(code);
        name.reset();
        name.bind(1, item);
        if (!name.next()) {
            if (!name.ok()) return ServiceOutcome::failure(name.error());
            return ServiceOutcome::failure("收费科目" + item + "未定义，请检查资费配置！");
        }
        c.reply.addUnbounded(fml::FIELD(10), item);
        c.reply.addUnbounded(fml::FIELD(11), name.text(0));
        c.reply.addUnbounded(fml::FIELD(12), microsFenText(fee.amount));
        c.reply.addUnbounded(fml::FIELD(13), fee.printFlag == "0" ? "0" : "1");
        c.reply.addUnbounded(fml::FIELD(14), fee.way.empty() ? "01" : fee.way);
    }
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// Discount records of an order (tbm_user_favour, init_pay_flag '1')
// ---------------------------------------------------------------------------------------

// Orders whose charge is collected or saved keep the discounts they were charged with.
bool chargedOrSaved(const OrderRow& o) { return o.payStatus == "1" || o.payStatus == "2" || o.payStatus == "3"; }

// Gives up the order's discount rows chosen by the condition (held rows only): they stay in
// tbm_user_favour as given up (action_flag '2', state '0') until MBM_01_0145 moves them to the
// history. Returns the rows given up, or -1 with the error.
int giveUpDiscounts(DbRef db, const std::string& order, const std::string& condition, const std::string& keep,
                    std::string& error) {
    const std::string sql = "update tbm_user_favour set action_flag = '2', state = '0' where ework_id = ?1 "
                            "and init_pay_flag = '1' and action_flag = '1' and state = '1' and " +
                            condition + (keep.empty() ? "" : " and pay_idea_id <> ?2");
    Statement s(db, sql.c_str());
    s.bind(1, order);
    if (!keep.empty()) s.bind(2, keep);
    if (!s.run()) {
        error = s.error();
        return -1;
    }
    return s.changes();
}

struct DiscountChoice {
    std::string order;         // FIELD1
    std::string city;          // FIELD5
    std::string branch;        // FIELD6
    std::string askId;         // FIELD7, not kept: the order names its application
    std::string rule;          // FIELD9: empty withdraws the earlier choice
    std::string product;       // FIELD14
    std::string initPayFlag;   // FIELD15: "1" a discount rule
    std::string actionFlag;    // FIELD16: "1" held

    static DiscountChoice read(const ServiceContext& c) {
        DiscountChoice d;
        d.order = field(c, 1);
        d.city = field(c, 5);
        d.branch = field(c, 6);
        d.askId = field(c, 7);
        d.rule = field(c, 9);
        d.product = field(c, 14);
        d.initPayFlag = field(c, 15);
        d.actionFlag = field(c, 16);
        if (d.initPayFlag.empty()) d.initPayFlag = "1";
        if (d.actionFlag.empty()) d.actionFlag = "1";
        return d;
    }

    std::string validate() {
        if (order.empty()) return "定单编号不能为空！";
        if (city.empty()) return "地市编码不能为空！";
        if (branch.empty()) return "分公司编码不能为空！";
        if (!rule.empty() && !isDigits(rule)) return "优惠规则[" + rule + "]不正确！";
        if (!product.empty() && !isDigits(product)) return "产品[" + product + "]不正确！";
        if (initPayFlag != "1") return "优惠标志[" + initPayFlag + "]不正确，只能保存优惠规则！";
        if (actionFlag != "1") return "优惠操作标志[" + actionFlag + "]不正确！";
        if (!rule.empty()) rule = numberKey(rule);
        return {};
    }
};

// MBM_04_0032: records the discount rule chosen for an order at the counter. FIELD1 order,
// FIELD2-4 unused, FIELD5 city, FIELD6 branch, FIELD7 application number (not kept: the order
// names its application), FIELD8 unused, FIELD9
// the rule (empty: no rule chosen), FIELD10-13 unused, FIELD14 product, FIELD15 "1" (a
// discount rule), FIELD16 "1" (held). The choice replaces the one made earlier at the counter;
// rules recorded when the order was accepted stay. Replies FIELD1 the rule now chosen, FIELD2
// the earlier choices given up.
ServiceOutcome saveOrderDiscount(ServiceContext& c) {
    DiscountChoice req = DiscountChoice::read(c);
    if (auto refusal = req.validate(); !refusal.empty()) return ServiceOutcome::failure(refusal);
    std::string error;
    const OrderRow order = readOrder(c, req.order, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, req.order); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (order.city != req.city) return ServiceOutcome::failure("定单" + req.order + "不属于地市" + req.city + "！");
    if (!req.product.empty() && numberKey(req.product) != order.product)
        return ServiceOutcome::failure("产品" + req.product + "与定单" + req.order + "不符！");
    if (chargedOrSaved(order))
        return ServiceOutcome::failure("定单" + req.order + "已收费或已保存费用，不能再修改优惠！");

    std::string favourId;
    if (!req.rule.empty()) {
        Statement rule(c,
                       (std::string("select favour_id, case when eff_date <= ") + nowSql(c) + " and exp_date >= " + nowSql(c) +
                        " then '1' else '0' end from tpm_favour where favour_rule_id = ? and object_id = ?")
                           .c_str());
        rule.bind(1, req.rule).bind(2, req.branch);
        if (!rule.next()) {
            if (!rule.ok()) return ServiceOutcome::failure(rule.error());
            return ServiceOutcome::failure("优惠规则" + req.rule + "不存在！");
        }
        favourId = rule.text(0);
        if (rule.text(1) != "1") return ServiceOutcome::failure("优惠规则" + req.rule + "不在有效期内！");
        Statement offered(c,
                          "select count(*) from tpm_favour_toll where favour_rule_id = ? and object_id = ? "
                          "and action_type_id = ? and product_id = ?");
        offered.bind(1, req.rule).bind(2, req.branch).bind(3, order.actionType).bind(4, order.product);
        std::string n;
        if (!offered.scalar(n)) return ServiceOutcome::failure(offered.error());
        if (n == "0") return ServiceOutcome::failure("优惠规则" + req.rule + "不适用于该定单的动作类型和产品！");
    }

    const int givenUp = giveUpDiscounts(c, req.order, "pick_flag = '1'", req.rule, error);
    if (givenUp < 0) return ServiceOutcome::failure(error);
    if (!req.rule.empty()) {
        Statement held(c,
                       "select count(*) from tbm_user_favour where ework_id = ? and init_pay_flag = '1' "
                       "and action_flag = '1' and state = '1' and pay_idea_id = ?");
        held.bind(1, req.order).bind(2, req.rule);
        std::string n;
        if (!held.scalar(n)) return ServiceOutcome::failure(held.error());
        if (n == "0") {
            Statement insert(c,
                             "insert into tbm_user_favour (ework_id, user_id, city_id, favour_id, pay_idea_id, "
                             "init_pay_flag, action_flag, state, pick_flag) values (?, ?, ?, ?, ?, '1', '1', '1', '1')");
            insert.bind(1, req.order).bind(2, order.userId).bind(3, order.city).bind(4, favourId).bind(5, req.rule);
            if (!insert.run()) return ServiceOutcome::failure(insert.error());
        }
    }
    c.reply.addUnbounded(fml::FIELD(1), req.rule);
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(givenUp));
    return ServiceOutcome::success();
}

// MBM_04_0015: re-evaluates the discount rules an order holds against the rules of its branch
// as they stand now: a rule past its expiry date (or not yet in force) is given up. Orders
// whose charge is collected or saved are left as they are. FIELD1 order. Replies FIELD1 the
// number of discount rules the order still holds, FIELD2 the number given up now.
ServiceOutcome reevaluateOrderDiscounts(ServiceContext& c) {
    const std::string orderId = field(c, 1);
    if (orderId.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    std::string error;
    const OrderRow order = readOrder(c, orderId, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, orderId); !refusal.empty()) return ServiceOutcome::failure(refusal);
    int givenUp = 0;
    if (!chargedOrSaved(order)) {
        Statement s(c,
                    (std::string("update tbm_user_favour set action_flag = '2', state = '0' where ework_id = ?1 "
                                 "and init_pay_flag = '1' and action_flag = '1' and state = '1' and exists ("
                                 "select 1 from tpm_favour f where f.favour_rule_id = tbm_user_favour.pay_idea_id "
                                 "and f.object_id = ?2) and not exists (select 1 from tpm_favour f where "
                                 "f.favour_rule_id = tbm_user_favour.pay_idea_id and f.object_id = ?2 and "
                                 "f.eff_date <= ") +
                     nowSql(c) + " and f.exp_date >= " + nowSql(c) + ")")
                        .c_str());
        s.bind(1, orderId).bind(2, order.branch);
        if (!s.run()) return ServiceOutcome::failure(s.error());
        givenUp = s.changes();
    }
    Statement held(c,
                   "select count(*) from tbm_user_favour where ework_id = ? and init_pay_flag = '1' "
                   "and action_flag = '1' and state = '1'");
    held.bind(1, orderId);
    std::string n;
    if (!held.scalar(n)) return ServiceOutcome::failure(held.error());
    c.reply.addUnbounded(fml::FIELD(1), n);
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(givenUp));
    return ServiceOutcome::success();
}

// MBM_01_0145: tidies an order's discount records after a change: the rows given up (by a
// later choice at the counter or by re-evaluation) move from tbm_user_favour to the history
// tbm_favour_his, stamped with the server's time. FIELD1 order. Replies FIELD1 the rows moved.
ServiceOutcome archiveGivenUpDiscounts(ServiceContext& c) {
    const std::string orderId = field(c, 1);
    if (orderId.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    std::string error;
    const OrderRow order = readOrder(c, orderId, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (!order.found) return ServiceOutcome::failure("定单" + orderId + "不存在，请检查定单编号！");
    Statement copy(c,
                   (std::string("insert into tbm_favour_his (ework_id, user_id, city_id, favour_id, pay_idea_id, "
                                "pay_idea_type, init_pay_flag, project_id, pay_value, use_months, action_flag, state, "
                                "his_date) select ework_id, user_id, city_id, favour_id, pay_idea_id, pay_idea_type, "
                                "init_pay_flag, project_id, pay_value, use_months, action_flag, state, ") +
                    nowSql(c) + " from tbm_user_favour where ework_id = ? and state = '0' order by seq")
                       .c_str());
    copy.bind(1, orderId);
    if (!copy.run()) return ServiceOutcome::failure(copy.error());
    const int moved = copy.changes();
    Statement remove(c, "delete from tbm_user_favour where ework_id = ? and state = '0'");
    remove.bind(1, orderId);
    if (!remove.run()) return ServiceOutcome::failure(remove.error());
    if (remove.changes() != moved) return ServiceOutcome::failure("优惠记录转历史失败，请重试！");
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(moved));
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_06_0011: PHS prepaid rule change of an order of action 79
// ---------------------------------------------------------------------------------------

struct PhsRuleLine {
    std::string order, item, amountText, rule, mode;  // FIELD1, 2, 3, 5, 6 of one occurrence
    std::int64_t amount = 0;
};

// Two occurrences (or more) of FIELD1-FIELD6: order, fee item (1156 prepaid, 1157 granted),
// amount, unused, rule (99-103), mode ("4" the order changes to this rule, "3" the rule is
// withdrawn). Mode 4 replaces the order's current rule amounts by these; mode 3 withdraws the
// rule's current amounts (nothing to withdraw is not an error). The amounts must be those of
// the rule (tpm_phs_rule_toll). Replies FIELD1 the rows of the order now current.
ServiceOutcome changePhsPrepaidRule(ServiceContext& c) {
    const int n = c.request.occurrences(fml::FIELD(1));
    if (n == 0) return ServiceOutcome::failure("没有要变更的小灵通预存规则！");
    std::vector<PhsRuleLine> lines;
    for (int i = 0; i < n; ++i) {
        PhsRuleLine l{field(c, 1, i), field(c, 2, i), field(c, 3, i), field(c, 5, i), field(c, 6, i)};
        const std::string at = "第" + std::to_string(i + 1) + "条：";
        if (l.order.empty()) return ServiceOutcome::failure(at + "定单编号不能为空！");
        if (!lines.empty() && l.order != lines.front().order)
            return ServiceOutcome::failure(at + "一次只能变更一张定单的预存规则！");
        if (l.item != "1156" && l.item != "1157")
            return ServiceOutcome::failure(at + "收费科目[" + l.item + "]不是小灵通预存规则的科目！");
        if (!isDigits(l.rule) || std::stoll(l.rule) < 99 || std::stoll(l.rule) > 103)
            return ServiceOutcome::failure(at + "优惠规则[" + l.rule + "]不是小灵通预存规则(99-103)！");
        l.rule = numberKey(l.rule);
        if (l.mode != "3" && l.mode != "4") return ServiceOutcome::failure(at + "变更方式[" + l.mode + "]不正确！");
        if (!lines.empty() && (l.rule != lines.front().rule || l.mode != lines.front().mode))
            return ServiceOutcome::failure(at + "同一次变更的规则和变更方式必须一致！");
        for (const auto& earlier : lines)
            if (earlier.item == l.item) return ServiceOutcome::failure(at + "收费科目" + l.item + "重复！");
        const auto amount = parseAmount(l.amountText);
        if (!amount) return ServiceOutcome::failure(at + "金额[" + l.amountText + "]不正确！");
        l.amount = *amount;
        lines.push_back(l);
    }
    const PhsRuleLine& first = lines.front();
    std::string error;
    const OrderRow order = readOrder(c, first.order, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, first.order); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (order.actionType != "79")
        return ServiceOutcome::failure("定单" + first.order + "不是预存优惠变更定单，不能变更小灵通预存规则！");
    if (chargedOrSaved(order))
        return ServiceOutcome::failure("定单" + first.order + "已收费或已保存费用，不能再变更预存规则！");

    Statement standard(c, "select amount from tpm_phs_rule_toll where favour_rule_id = ? and acct_item_type_id = ?");
    for (const auto& l : lines) {
        standard.reset();
        standard.bind(1, l.rule).bind(2, l.item);
        if (!standard.next()) {
            if (!standard.ok()) return ServiceOutcome::failure(standard.error());
            return ServiceOutcome::failure("规则" + l.rule + "没有科目" + l.item + "的预存金额配置！");
        }
        const auto expected = parseAmount(standard.text(0));
        if (!expected || microsToFen(*expected) != microsToFen(l.amount))
            return ServiceOutcome::failure("规则" + l.rule + "科目" + l.item + "的金额应为" +
                                           (expected ? microsFenText(*expected) : standard.text(0)) + "，不能为" +
                                           l.amountText + "！");
    }

    if (first.mode == "4") {
        Statement retire(c, "update tbm_phs_rule_fee set state = '0' where ework_id = ? and state = '1'");
        retire.bind(1, first.order);
        if (!retire.run()) return ServiceOutcome::failure(retire.error());
        Statement insert(c,
                         (std::string("insert into tbm_phs_rule_fee (ework_id, favour_rule_id, acct_item_type_id, "
                                      "amount, change_mode, state, oper_date) values (?, ?, ?, ?, '4', '1', ") +
                          nowSql(c) + ")")
                             .c_str());
        for (const auto& l : lines) {
            insert.reset();
            insert.bind(1, l.order).bind(2, l.rule).bind(3, l.item).bind(4, microsFenText(l.amount));
            if (!insert.run()) return ServiceOutcome::failure(insert.error());
        }
    } else {
        Statement retire(c,
                         "update tbm_phs_rule_fee set state = '0', change_mode = '3' where ework_id = ? "
                         "and favour_rule_id = ? and state = '1'");
        retire.bind(1, first.order).bind(2, first.rule);
        if (!retire.run()) return ServiceOutcome::failure(retire.error());
    }
    Statement current(c, "select count(*) from tbm_phs_rule_fee where ework_id = ? and state = '1'");
    current.bind(1, first.order);
    std::string rows;
    if (!current.scalar(rows)) return ServiceOutcome::failure(current.error());
    c.reply.addUnbounded(fml::FIELD(1), rows);
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_01_0061: installment (threshold) arrangements of an order's fee item
// ---------------------------------------------------------------------------------------

struct ThresholdRow {
    std::string count, startDate, userId, acctId, item, thresholdType, thresholdText, order, staff, operateId, note,
        bureau, feeType, partValueText, feeTotalText, unit;
    std::int64_t threshold = 0, feeTotal = 0;
    std::optional<std::int64_t> partValue;
    std::string startStamp;  // "YYYY-MM-DD HH:MM:SS"

    static ThresholdRow read(const ServiceContext& c, int i) {
        ThresholdRow r;
        std::string* fields[] = {&r.count, &r.startDate, &r.userId,    &r.acctId,        &r.item,
                                 &r.thresholdType,       &r.thresholdText, &r.order,     &r.staff,
                                 &r.operateId,           &r.note,      &r.bureau,        &r.feeType,
                                 &r.partValueText,       &r.feeTotalText, &r.unit};
        for (int n = 1; n <= 16; ++n) *fields[n - 1] = field(c, n, i);
        return r;
    }
};

std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// "2027-01-01", "2027/1/1", "2027-01-01 08:30:00" as "YYYY-MM-DD HH:MM:SS"; empty when not a date.
std::string dateStamp(const std::string& text) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char s1 = 0, s2 = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &m, &s2, &d, &used) != 5) return {};
    if (s1 != s2 || (s1 != '-' && s1 != '/')) return {};
    const std::string rest = trimmed(text.substr(static_cast<std::size_t>(used)));
    if (!rest.empty()) {
        int used2 = 0;
        if (std::sscanf(rest.c_str(), "%2d:%2d:%2d%n", &hh, &mm, &ss, &used2) != 3 ||
            static_cast<std::size_t>(used2) != rest.size())
            return {};
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1] || (m == 2 && d == 29 && !leap) || hh > 23 ||
        mm > 59 || ss > 59)
        return {};
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mm, ss);
    return out;
}

// One occurrence of FIELD1-FIELD16 per arrangement row: FIELD1 installment count, FIELD2 start
// date, FIELD3 user, FIELD4 account, FIELD5 fee item, FIELD6 threshold type (para 089: "1"
// percentage, "2" fixed amount), FIELD7 threshold, FIELD8 order, FIELD9 staff, FIELD10
// operator id, FIELD11 note (100 characters at most), FIELD12 bureau, FIELD13 fee type, FIELD14
// installment amount or ratio, FIELD15 fee total, FIELD16 installment time unit. The rows of
// a fee item replace the item's earlier arrangement for the order; the percentages of an item
// add up to 100 and its fixed amounts to no more than the fee total. Replies FIELD1 the rows
// saved.
ServiceOutcome saveInstallmentThresholds(ServiceContext& c) {
    int n = 0;
    for (int f = 1; f <= 16; ++f) n = std::max(n, c.request.occurrences(fml::FIELD(f)));
    if (n == 0) return ServiceOutcome::failure("没有要保存的阀值信息！");
    std::vector<ThresholdRow> rows;
    for (int i = 0; i < n; ++i) {
        ThresholdRow r = ThresholdRow::read(c, i);
        const std::string at = "第" + std::to_string(i + 1) + "行：";
        if (r.order.empty()) return ServiceOutcome::failure(at + "定单编号不能为空！");
        if (!rows.empty() && r.order != rows.front().order)
            return ServiceOutcome::failure(at + "一次只能保存一张定单的阀值信息！");
        if (!isDigits(r.userId)) return ServiceOutcome::failure(at + "用户标识[" + r.userId + "]不正确！");
        if (!isDigits(r.acctId)) return ServiceOutcome::failure(at + "帐户标识[" + r.acctId + "]不正确！");
        if (!isDigits(r.item)) return ServiceOutcome::failure(at + "费用科目[" + r.item + "]不正确！");
        if (r.thresholdType.empty()) return ServiceOutcome::failure(at + "阀值类型不能为空！");
        const auto threshold = parseAmount(r.thresholdText);
        if (r.thresholdText.empty()) return ServiceOutcome::failure(at + "请输入阀值信息");
        if (!threshold || *threshold <= 0) return ServiceOutcome::failure(at + "阀值[" + r.thresholdText + "]不正确！");
        r.threshold = *threshold;
        const auto total = parseAmount(r.feeTotalText);
        if (!total || *total <= 0) return ServiceOutcome::failure(at + "费用总额不能为空或为零");
        r.feeTotal = *total;
        if (!r.count.empty() && !isDigits(r.count))
            return ServiceOutcome::failure(at + "分期付款次数[" + r.count + "]不正确！");
        if (!r.partValueText.empty()) {
            r.partValue = parseAmount(r.partValueText);
            if (!r.partValue || *r.partValue < 0)
                return ServiceOutcome::failure(at + "分期付款金额或比例[" + r.partValueText + "]不正确！");
        }
        if (!r.startDate.empty()) {
            r.startStamp = dateStamp(r.startDate);
            if (r.startStamp.empty()) return ServiceOutcome::failure(at + "开始日期[" + r.startDate + "]不正确！");
        }
        if (characters(r.note) > 100) return ServiceOutcome::failure(at + "备注不能超过100个字！");
        if (r.staff.empty()) return ServiceOutcome::failure(at + "操作员不能为空！");
        r.userId = numberKey(r.userId);
        r.acctId = numberKey(r.acctId);
        r.item = numberKey(r.item);
        rows.push_back(r);
    }

    const std::string& orderId = rows.front().order;
    std::string error;
    const OrderRow order = readOrder(c, orderId, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, orderId); !refusal.empty()) return ServiceOutcome::failure(refusal);

    Statement userOfOrder(c, "select count(*) from tbm_reso_change where ework_id = ? and user_id = ? and state = '1'");
    Statement account(c,
                      "select count(*) from tcm_user_acct a, tcm_acct b where a.user_id = ? and a.acct_id = ? "
                      "and a.state = '1' and b.acct_id = a.acct_id and b.state = '1'");
    Statement item(c, "select count(*) from tpm_acct_item_type where acct_item_type_id = ?");
    Statement type(c, "select count(*) from tsm_para_value where para_id = '089' and value_id = ? and state = '1'");
    const auto counts = [&](Statement& s, std::initializer_list<std::string> values) {
        s.reset();
        int k = 1;
        for (const auto& v : values) s.bind(k++, v);
        std::string v;
        if (!s.scalar(v)) {
            error = s.error();
            return false;
        }
        return v != "0";
    };
    struct ItemSums {
        std::int64_t percent = 0, fixed = 0, total = 0;
        bool anyPercent = false;
    };
    std::map<std::string, ItemSums> sums;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ThresholdRow& r = rows[i];
        const std::string at = "第" + std::to_string(i + 1) + "行：";
        if (!counts(userOfOrder, {orderId, r.userId}))
            return ServiceOutcome::failure(error.empty() ? at + "用户" + r.userId + "不是定单" + orderId + "的用户！"
                                                         : error);
        if (!counts(account, {r.userId, r.acctId}))
            return ServiceOutcome::failure(error.empty() ? at + "帐户" + r.acctId + "不属于用户" + r.userId + "！"
                                                         : error);
        if (!counts(item, {r.item}))
            return ServiceOutcome::failure(error.empty() ? at + "费用科目" + r.item + "不存在！" : error);
        if (!counts(type, {r.thresholdType}))
            return ServiceOutcome::failure(error.empty() ? at + "阀值类型[" + r.thresholdType + "]不正确！" : error);
        ItemSums& s = sums[r.item];
        if (s.total == 0)
            s.total = r.feeTotal;
        else if (s.total != r.feeTotal)
            return ServiceOutcome::failure(at + "同一费用科目的费用总额不一致！");
        if (r.thresholdType == "1") {
            s.percent += r.threshold;
            s.anyPercent = true;
        } else {
            s.fixed += r.threshold;
        }
    }
    for (const auto& [code, s] : sums) {
        if (s.anyPercent && s.percent != 100 * kMicros)
            return ServiceOutcome::failure("阀值类型为百分比的阀值之和不等于100%，请检查后在保存！");
        if (s.fixed > s.total)
            return ServiceOutcome::failure("费用科目" + code + "的固定金额阀值之和超过费用总额！");
    }

    Statement clear(c, "delete from tbm_acct_threshold where ework_id = ? and acct_item_type_id = ?");
    for (const auto& [code, s] : sums) {
        clear.reset();
        clear.bind(1, orderId).bind(2, code);
        if (!clear.run()) return ServiceOutcome::failure(clear.error());
    }
    Statement insert(c,
                     (std::string("insert into tbm_acct_threshold (ework_id, user_id, acct_id, acct_item_type_id, "
                                  "threshold_type, threshold, fee_type, fee_total, part_value, part_unit, part_count, "
                                  "begin_date, staff_id, note, operate_id, bureau_id, oper_date) values "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ") +
                      nowSql(c) + ")")
                         .c_str());
    for (const auto& r : rows) {
        insert.reset();
        insert.bind(1, orderId).bind(2, r.userId).bind(3, r.acctId).bind(4, r.item).bind(5, r.thresholdType);
        insert.bind(6, microsFenText(r.threshold)).bind(7, r.feeType).bind(8, microsFenText(r.feeTotal));
        insert.bind(9, r.partValue ? microsFenText(*r.partValue) : std::string()).bind(10, r.unit);
        insert.bind(11, r.count.empty() ? std::string() : numberKey(r.count)).bind(12, r.startStamp);
        insert.bind(13, r.staff).bind(14, r.note).bind(15, r.operateId).bind(16, r.bureau);
        if (!insert.run()) return ServiceOutcome::failure(insert.error());
    }
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(rows.size()));
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_04_0029 (charging mode), MBM_04_0033, MBM_01_0148: committing a charge
// ---------------------------------------------------------------------------------------

bool oneOfCodes(const std::string& v, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (v == c) return true;
    return false;
}

// The order's new status from the collection ways of its lines, as the screen computes it.
std::string collectStatus(const std::vector<std::string>& ways) {
    for (const auto& w : ways)
        if (w != "01") return "2";
    return "1";
}

std::string saveStatus(const std::vector<std::string>& ways) {
    const auto has = [&](const char* w) { return std::find(ways.begin(), ways.end(), w) != ways.end(); };
    if (has("01")) return "0";
    if (has("03")) return "4";
    if (has("04")) return "5";
    if (has("02")) return "3";
    return "1";
}

std::string paidFlag(const std::string& status, const std::string& way) {
    if (status == "1") return "1";
    if (status == "2") return way == "01" ? "1" : "0";
    return "0";
}

struct ChargeLine {
    std::string code, way, paid, note;
    std::int64_t fact = 0, favour = 0, due = 0;
};

// Reads the repeated line fields: the code field gives the number of lines; every other field
// of a line must come as often. Empty on success, else the refusal.
std::string readLines(const ServiceContext& c, int codeField, int factField, int favourField, int dueField,
                      int wayField, int paidField, int noteField, std::vector<ChargeLine>& lines) {
    const int n = c.request.occurrences(fml::FIELD(codeField));
    for (int f : {factField, favourField, dueField, wayField})
        if (c.request.occurrences(fml::FIELD(f)) != n) return "收费科目的字段个数不一致，请检查收费明细！";
    if (paidField > 0 && c.request.occurrences(fml::FIELD(paidField)) != n)
        return "收费科目的字段个数不一致，请检查收费明细！";
    for (int i = 0; i < n; ++i) {
        ChargeLine l;
        l.code = field(c, codeField, i);
        l.way = field(c, wayField, i);
        l.paid = paidField > 0 ? field(c, paidField, i) : std::string();
        l.note = noteField > 0 ? field(c, noteField, i) : std::string();
        if (!isDigits(l.code)) return "收费科目[" + l.code + "]不正确！";
        l.code = numberKey(l.code);
        if (!oneOfCodes(l.way, {"01", "02", "03", "04", "05"})) return "科目" + l.code + "的付款方式[" + l.way + "]不正确！";
        if (paidField > 0 && l.paid != "0" && l.paid != "1") return "科目" + l.code + "的缴费标志[" + l.paid + "]不正确！";
        const auto fact = parseAmount(field(c, factField, i)), favour = parseAmount(field(c, favourField, i)),
                   due = parseAmount(field(c, dueField, i));
        if (!fact || !favour || !due) return "科目" + l.code + "的金额不正确！";
        l.fact = *fact;
        l.favour = *favour;
        l.due = *due;
        lines.push_back(std::move(l));
    }
    return {};
}

// A total the screen sends must be the sum of its lines: over the lines that are not free
// (the counter's totals) or over every line (a data product's). Compared at the fen.
bool totalMatches(const std::string& text, const std::vector<ChargeLine>& lines, std::int64_t ChargeLine::*amount) {
    const auto total = parseAmount(text);
    if (!total) return false;
    std::int64_t notFree = 0, all = 0;
    for (const auto& l : lines) {
        all += l.*amount;
        if (l.way != "05") notFree += l.*amount;
    }
    return microsToFen(*total) == microsToFen(notFree) || microsToFen(*total) == microsToFen(all);
}

struct OrderExtra {
    std::string askId, userId, selNum;
};

OrderExtra readOrderExtra(DbRef db, const std::string& order) {
    OrderExtra e;
    Statement s(db, "select ask_id, user_id, sel_num from tbm_oper_his where ework_id = ? and state = '1'");
    s.bind(1, order);
    if (s.next()) {
        e.askId = s.text(0);
        e.userId = s.text(1);
        e.selNum = s.text(2);
    }
    return e;
}

// Sets the order's payment status on its valid rows (the history row and the row in progress).
bool setOrderStatus(DbRef db, const std::string& order, const std::string& status, const std::string& payWay,
                    std::string& error) {
    for (const char* table : {"tbm_oper_his", "tbm_oper_list"}) {
        const std::string sql = std::string("update ") + table +
                                " set pay_status = ?1, pay_method = coalesce(?2, pay_method) where ework_id = ?3 and state = '1'";
        Statement s(db, sql.c_str());
        s.bind(1, status).bind(2, payWay).bind(3, order);
        if (!s.run()) {
            error = s.error();
            return false;
        }
    }
    return true;
}

const char* const kStatusNames[] = {"未缴费", "已收费", "部分收费", "划入下月", "划装机队", "装通后收费", "免费"};

std::string statusName(const std::string& status) {
    if (status.size() == 1 && status[0] >= '0' && status[0] <= '6') return kStatusNames[status[0] - '0'];
    return status;
}

ServiceOutcome refundCharge(ServiceContext& c, const OrderRow& order, const std::string& orderNo);
ServiceOutcome supplementCharge(ServiceContext& c, const OrderRow& order, const std::string& orderNo);

// MBM_04_0029, charging mode (FIELD9 "+" on an unpaid order): one payment record and its fee
// lines. FIELD1 order, FIELD3 application, FIELD4 staff, FIELD5 site, FIELD6 total due, FIELD7
// total received, FIELD8 staff, FIELD9 "+", FIELD10 payment way, FIELD15 city, FIELD16 new pay
// status ("2" with lines collected after installation: the status is then the saving status of
// the lines), FIELD17 discount rule, FIELD19 collection way of the order, FIELD20 total
// received, FIELD21 bureau, FIELD23 agreement; per line FIELD25 item, FIELD26 received, FIELD27
// discount, FIELD28 due, FIELD29 collection way, FIELD30 paid flag, FIELD31 note.
// Replies FIELD1 the payment record number, FIELD2 the order's new pay status.
ServiceOutcome commitCharge(ServiceContext& c) {
    const std::string orderNo = field(c, 1);
    if (orderNo.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    const std::string direction = field(c, 9);
    if (direction != "+" && direction != "-")
        return ServiceOutcome::failure("收支标志[" + direction + "]不正确：只能为\"+\"或\"-\"！");
    std::string error;
    const OrderRow order = readOrder(c, orderNo, error, true);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, orderNo); !refusal.empty()) return ServiceOutcome::failure(refusal);
    const std::string city = field(c, 15);
    if (!city.empty() && city != order.city) return ServiceOutcome::failure("定单" + orderNo + "不属于地市" + city + "！");
    // The refund screens send "-"; the supplementary-fee screens "+" without the agreement flag
    // FIELD24 that the charging screen always sends.
    const bool supplement = direction == "+" && field(c, 24).empty();
    if (direction == "-" || supplement) {
        if (field(c, 4).empty()) return ServiceOutcome::failure("收费员工不能为空！");
        if (field(c, 5).empty()) return ServiceOutcome::failure("收费营业点不能为空！");
        return direction == "-" ? refundCharge(c, order, orderNo) : supplementCharge(c, order, orderNo);
    }
    if (order.payStatus != "0")
        return ServiceOutcome::failure("定单" + orderNo + "的缴款状态已是\"" + statusName(order.payStatus) +
                                       "\"，不能再处理收费！请重新查询该定单。");
    {
        Statement standing(c, "select count(*) from tbm_pay_record where ework_id = ? and state in ('0', '5')");
        standing.bind(1, orderNo);
        std::string n;
        if (!standing.scalar(n)) return ServiceOutcome::failure(standing.error());
        if (n != "0") return ServiceOutcome::failure("定单" + orderNo + "已保存收费记录，不能再处理收费！请重新查询该定单。");
    }
    const std::string staff = field(c, 4), site = field(c, 5);
    if (staff.empty()) return ServiceOutcome::failure("收费员工不能为空！");
    if (site.empty()) return ServiceOutcome::failure("收费营业点不能为空！");

    std::vector<ChargeLine> lines;
    if (auto refusal = readLines(c, 25, 26, 27, 28, 29, 30, 31, lines); !refusal.empty())
        return ServiceOutcome::failure(refusal);
    if (lines.empty()) return ServiceOutcome::failure("定单" + orderNo + "没有收费科目，不能处理收费！");
    if (!totalMatches(field(c, 6), lines, &ChargeLine::due))
        return ServiceOutcome::failure("应收总额[" + field(c, 6) + "]与收费科目的应收金额之和不符！");
    if (!totalMatches(field(c, 7), lines, &ChargeLine::fact))
        return ServiceOutcome::failure("实收总额[" + field(c, 7) + "]与收费科目的实收金额之和不符！");
    if (!field(c, 20).empty() && !totalMatches(field(c, 20), lines, &ChargeLine::fact))
        return ServiceOutcome::failure("实收总额[" + field(c, 20) + "]与收费科目的实收金额之和不符！");

    std::vector<std::string> ways;
    for (const auto& l : lines) ways.push_back(l.way);
    const bool afterInstall = std::find(ways.begin(), ways.end(), "04") != ways.end();
    std::string status = field(c, 16);
    if (afterInstall && status == "2") status = saveStatus(ways);
    if (status != collectStatus(ways) && status != saveStatus(ways))
        return ServiceOutcome::failure("缴款状态[" + field(c, 16) + "]与收费科目的付款方式不符！");
    for (const auto& l : lines)
        if (l.paid != paidFlag(status, l.way))
            return ServiceOutcome::failure("科目" + l.code + "的缴费标志[" + l.paid + "]与缴款状态" + status + "不符！");

    std::string recordNo;
    {
        Statement next(c, "select coalesce(max(pay_record), 0) + 1 from tbm_pay_record where ework_id = ?");
        next.bind(1, orderNo);
        if (!next.scalar(recordNo)) return ServiceOutcome::failure(next.error());
    }
    const OrderExtra extra = readOrderExtra(c, orderNo);
    std::int64_t fact = 0, due = 0;
    for (const auto& l : lines)
        if (l.way != "05") {
            fact += l.fact;
            due += l.due;
        }
    const std::string rule = isDigits(field(c, 17)) ? numberKey(field(c, 17)) : std::string();
    Statement record(c,
                     (std::string("insert into tbm_pay_record (ework_id, pay_record, ask_id, inout_flag, fact_cash, must_cash, "
                                  "pay_type, initial_type_id, payee_id, pay_site_id, pay_date, favour_rule_id, state, note) "
                                  "values (?, ?, ?, '+', ?, ?, ?, ?, ?, ?, ") +
                      nowSql(c) + ", ?, ?, ?)")
                         .c_str());
    record.bind(1, orderNo).bind(2, recordNo).bind(3, extra.askId).bind(4, microsFenText(fact)).bind(5, microsFenText(due));
    record.bind(6, field(c, 10)).bind(7, field(c, 19)).bind(8, staff).bind(9, site).bind(10, rule).bind(11, status);
    record.bind(12, status == "1" || status == "2" ? "营业收费" : "保存费用");
    if (!record.run()) return ServiceOutcome::failure(record.error());

    // The fee rows written when the order was accepted give way to the lines of this record.
    Statement pending(c, "delete from tbm_pay_info where ework_id = ? and state = '0' and payee_id is null");
    pending.bind(1, orderNo);
    if (!pending.run()) return ServiceOutcome::failure(pending.error());
    Statement line(c,
                   (std::string("insert into tbm_pay_info (ework_id, ask_id, user_id, sel_num, city_id, pay_record, pay_sub_id, "
                                "must_cash, favour_cash, pay_sub_cash, initial_type_id, print_flag, state, payee_id, pay_site_id, "
                                "pay_date, note) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "(select print_flag from tpm_acct_item_type where acct_item_type_id = ?7), ?, ?, ?, ") +
                    nowSql(c) + ", ?)")
                       .c_str());
    for (const auto& l : lines) {
        line.reset();
        line.bind(1, orderNo).bind(2, extra.askId).bind(3, extra.userId).bind(4, extra.selNum).bind(5, order.city);
        line.bind(6, recordNo).bind(7, l.code).bind(8, microsFenText(l.due)).bind(9, microsFenText(l.favour)).bind(10, microsFenText(l.fact));
        line.bind(11, l.way).bind(12, l.paid).bind(13, staff).bind(14, site).bind(15, l.note);
        if (!line.run()) return ServiceOutcome::failure(line.error());
    }
    if (!setOrderStatus(c, orderNo, status, field(c, 10), error)) return ServiceOutcome::failure(error);
    c.reply.addUnbounded(fml::FIELD(1), recordNo);
    c.reply.addUnbounded(fml::FIELD(2), status);
    return ServiceOutcome::success();
}

// MBM_04_0033: other exception handling of a charged or saved order: the collection ways,
// amounts and paid flags of its fee rows change, and the order takes the new status. FIELD1
// order, FIELD2 new status, FIELD10 total due, FIELD11 and FIELD12 total received; per row
// FIELD3 payment record, FIELD4 item, FIELD5 way, FIELD6 received, FIELD7 paid flag, FIELD8 due,
// FIELD9 discount. Replies FIELD1 the rows changed, FIELD2 the rows added.
ServiceOutcome changeChargeWays(ServiceContext& c) {
    const std::string orderNo = field(c, 1);
    if (orderNo.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    std::string error;
    const OrderRow order = readOrder(c, orderNo, error, true);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, orderNo); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (order.payStatus == "0" || order.payStatus == "6")
        return ServiceOutcome::failure("定单" + orderNo + "的缴款状态是\"" + statusName(order.payStatus) + "\"，不能做其他异常处理！");
    const std::string status = field(c, 2);
    if (!oneOfCodes(status, {"0", "1", "2", "3", "4", "5"})) return ServiceOutcome::failure("缴款状态[" + status + "]不正确！");
    std::vector<ChargeLine> lines;
    if (c.request.occurrences(fml::FIELD(3)) != c.request.occurrences(fml::FIELD(4)))
        return ServiceOutcome::failure("收费科目的字段个数不一致，请检查收费明细！");
    if (auto refusal = readLines(c, 4, 6, 9, 8, 5, 7, 0, lines); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (lines.empty()) return ServiceOutcome::failure("定单" + orderNo + "没有收费科目！");
    if (!totalMatches(field(c, 10), lines, &ChargeLine::due))
        return ServiceOutcome::failure("应收总额[" + field(c, 10) + "]与收费科目的应收金额之和不符！");
    for (int f : {11, 12})
        if (!totalMatches(field(c, f), lines, &ChargeLine::fact))
            return ServiceOutcome::failure("实收总额[" + field(c, f) + "]与收费科目的实收金额之和不符！");
    const OrderExtra extra = readOrderExtra(c, orderNo);
    int changed = 0, added = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ChargeLine& l = lines[i];
        std::string record = field(c, 3, int(i));
        if (!isDigits(record)) record = "1";
        Statement find(c,
                       "select pay_info_id from tbm_pay_info where ework_id = ? and pay_record = ? and pay_sub_id = ? "
                       "and pay_sub_cash >= 0 order by pay_info_id limit 1");
        find.bind(1, orderNo).bind(2, record).bind(3, l.code);
        std::string id;
        if (!find.scalar(id)) return ServiceOutcome::failure(find.error());
        if (id.empty()) {
            Statement insert(c,
                             (std::string("insert into tbm_pay_info (ework_id, ask_id, user_id, sel_num, city_id, pay_record, "
                                          "pay_sub_id, must_cash, favour_cash, pay_sub_cash, initial_type_id, print_flag, state, "
                                          "pay_date) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (select print_flag from "
                                          "tpm_acct_item_type where acct_item_type_id = ?7), ?, ") +
                              nowSql(c) + ")")
                                 .c_str());
            insert.bind(1, orderNo).bind(2, extra.askId).bind(3, extra.userId).bind(4, extra.selNum).bind(5, order.city);
            insert.bind(6, record).bind(7, l.code).bind(8, microsFenText(l.due)).bind(9, microsFenText(l.favour));
            insert.bind(10, microsFenText(l.fact)).bind(11, l.way).bind(12, l.paid);
            if (!insert.run()) return ServiceOutcome::failure(insert.error());
            ++added;
            continue;
        }
        Statement update(c,
                         (std::string("update tbm_pay_info set must_cash = ?, favour_cash = ?, pay_sub_cash = ?, "
                                      "initial_type_id = ?, pay_date = case when state <> ?5 then ") +
                          nowSql(c) + " else pay_date end, state = ?5 where pay_info_id = ?6")
                             .c_str());
        update.bind(1, microsFenText(l.due)).bind(2, microsFenText(l.favour)).bind(3, microsFenText(l.fact)).bind(4, l.way).bind(5, l.paid).bind(6, id);
        if (!update.run()) return ServiceOutcome::failure(update.error());
        ++changed;
    }
    Statement record(c,
                     "update tbm_pay_record set state = ? where ework_id = ? and pay_record = (select max(pay_record) "
                     "from tbm_pay_record where ework_id = ? and inout_flag = '+')");
    record.bind(1, status).bind(2, orderNo).bind(3, orderNo);
    if (!record.run()) return ServiceOutcome::failure(record.error());
    if (!setOrderStatus(c, orderNo, status, std::string(), error)) return ServiceOutcome::failure(error);
    c.reply.addUnbounded(fml::FIELD(1), std::to_string(changed));
    c.reply.addUnbounded(fml::FIELD(2), std::to_string(added));
    return ServiceOutcome::success();
}

// MBM_01_0148: registers the agreement discount of a charged order (rules 17 to 35 of the
// handset gift): the handset serial of the order (tbm_phscorrnum, read by the invoice) and the
// discount held by the user (tbm_favour_reso). FIELD1 user, FIELD2 business number, FIELD3 "6",
// FIELD4 "0", FIELD6 city, FIELD7 order, FIELD10 order, FIELD11 handset serial, FIELD12 "6",
// FIELD13 "0". Replies FIELD1 the rule registered. A second registration replaces the serial.
ServiceOutcome registerAgreementDiscount(ServiceContext& c) {
    const std::string orderNo = field(c, 7).empty() ? field(c, 10) : field(c, 7);
    if (orderNo.empty()) return ServiceOutcome::failure("定单编号不能为空！");
    std::string error;
    const OrderRow order = readOrder(c, orderNo, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    if (auto refusal = orderRefusal(order, orderNo); !refusal.empty()) return ServiceOutcome::failure(refusal);
    const std::string user = field(c, 1);
    if (!user.empty() && user != order.userId) return ServiceOutcome::failure("用户" + user + "与定单" + orderNo + "不符！");
    const std::string serial = field(c, 11);
    if (serial.empty()) return ServiceOutcome::failure("小灵通串号不能为空！");
    Statement picked(c,
                     "select favour_id, pay_idea_id from tbm_user_favour where ework_id = ? and init_pay_flag = '1' "
                     "and action_flag = '1' and state = '1' order by pick_flag desc, seq desc limit 1");
    picked.bind(1, orderNo);
    if (!picked.next()) {
        if (!picked.ok()) return ServiceOutcome::failure(picked.error());
        return ServiceOutcome::failure("定单" + orderNo + "没有协议优惠，不能登记！");
    }
    const std::string favourId = picked.text(0), rule = picked.text(1);
    // The order's serial row replaced: the earlier one (if any) goes first.
    Statement earlier(c, "delete from tbm_phscorrnum where ework_id = ?");
    earlier.bind(1, orderNo);
    if (!earlier.run()) return ServiceOutcome::failure(earlier.error());
    Statement serialRow(c,
                        (std::string("insert into tbm_phscorrnum (ework_id, new_ework_id, t_memo, new_num, user_id, "
                                     "oper_date) values (?, ?, ?, ?, ?, ") +
                         nowSql(c) + ")")
                            .c_str());
    serialRow.bind(1, orderNo).bind(2, orderNo).bind(3, serial).bind(4, field(c, 2)).bind(5, order.userId);
    if (!serialRow.run()) return ServiceOutcome::failure(serialRow.error());
    Statement gone(c, "update tbm_favour_reso set state = '0' where ework_id = ? and init_pay_flag = '6' and state = '1'");
    gone.bind(1, orderNo);
    if (!gone.run()) return ServiceOutcome::failure(gone.error());
    Statement reso(c,
                   (std::string("insert into tbm_favour_reso (user_id, ework_id, favour_id, pay_idea_id, init_pay_flag, "
                                "share_num, eff_date, state) values (?, ?, ?, ?, '6', ?, ") +
                    nowSql(c) + ", '1')")
                       .c_str());
    reso.bind(1, order.userId).bind(2, orderNo).bind(3, favourId).bind(4, rule).bind(5, field(c, 2));
    if (!reso.run()) return ServiceOutcome::failure(reso.error());
    c.reply.addUnbounded(fml::FIELD(1), rule);
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_04_0009, MBM_04_0011, MBM_04_0012: an order, its payment records and its paid items,
// for the refund and supplementary-fee screens. Each reply field n + 1 carries the screen's
// result field n (FIELD1 is the order asked for).
// ---------------------------------------------------------------------------------------

// MBM_04_0009: the order. FIELD1 order. Replies one row: FIELD2 application, FIELD3 pay status,
// FIELD4 pay way, FIELD5 business type, FIELD6 address, FIELD7 site, FIELD8 action type,
// FIELD9 product id, FIELD10 number, FIELD11 user name, FIELD12 product name, FIELD13 pack,
// FIELD14 the additional services' names, FIELD15 complete flag, FIELD16 city, FIELD17
// collection way. Nothing when the order is unknown.
ServiceOutcome orderData(ServiceContext& c) {
    const std::string orderNo = field(c, 1);
    const std::string names = DbRef(c).isPostgres() ? "string_agg(b.serv_name, ',')" : "group_concat(b.serv_name, ',')";
    Statement s(c,
                ("select o.ask_id, o.pay_status, o.pay_method, o.sub_oper_id, o.addr, o.site_id, o.action_type_id, o.product_id, "
                 "o.sel_num, o.user_name, p.product_name, o.pack_id, (select " +
                 names +
                 " from tbm_newfun_info a join tpm_serv b on a.newfunc_id = b.serv_id "
                 "  where a.ework_id = o.ework_id and a.state = '1'), o.complete_flag, o.city_id, o.initial_type_id "
                 "from tbm_oper_his o left join tpm_product p on p.product_id = o.product_id where o.ework_id = ? and o.state = '1'")
                    .c_str());
    s.bind(1, orderNo);
    if (s.next())
        for (int i = 0; i < 16; ++i) c.reply.addUnbounded(fml::FIELD(i + 2), s.text(i));
    if (!s.ok()) return ServiceOutcome::failure(s.error());
    return ServiceOutcome::success();
}

// MBM_04_0011: the payment records of an order, oldest first. FIELD1 order. Per record: FIELD2
// record number, FIELD3 payee, FIELD4 date, FIELD5 received (negative for a refund), FIELD6
// "+" / "-", FIELD7 pay way, FIELD8 status, FIELD9 note.
ServiceOutcome orderPayRecords(ServiceContext& c) {
    Statement s(c,
                "select pay_record, payee_id, substr(pay_date, 1, 10), fact_cash, inout_flag, pay_type, state, note "
                "from tbm_pay_record where ework_id = ? order by pay_record");
    s.bind(1, field(c, 1));
    while (s.next())
        for (int i = 0; i < 8; ++i) {
            std::string v = s.text(i);
            if (i == 3) {
                const auto amount = parseAmount(v);
                if (amount) v = microsFenText(*amount);
            }
            c.reply.addUnbounded(fml::FIELD(i + 2), v);
        }
    if (!s.ok()) return ServiceOutcome::failure(s.error());
    return ServiceOutcome::success();
}

// MBM_04_0012: the paid lines of an order (refund lines come back negative, marking an item
// refunded). FIELD1 order. Per line: FIELD2 item, FIELD3 item name, FIELD4 amount, FIELD5
// collection way, FIELD6 paid flag.
ServiceOutcome orderPaidItems(ServiceContext& c) {
    Statement s(c,
                "select a.pay_sub_id, b.acct_item_type_name, a.pay_sub_cash, a.initial_type_id, a.state "
                "from tbm_pay_info a left join tpm_acct_item_type b on b.acct_item_type_id = a.pay_sub_id "
                "where a.ework_id = ? and a.state = '1' order by a.pay_record, a.pay_info_id");
    s.bind(1, field(c, 1));
    while (s.next())
        for (int i = 0; i < 5; ++i) {
            std::string v = s.text(i);
            if (i == 2) {
                const auto amount = parseAmount(v);
                if (amount) v = microsFenText(*amount);
            }
            c.reply.addUnbounded(fml::FIELD(i + 2), v);
        }
    if (!s.ok()) return ServiceOutcome::failure(s.error());
    return ServiceOutcome::success();
}

// ---------------------------------------------------------------------------------------
// MBM_04_0029, refund ("-") and supplement ("+" without the charging screen's FIELD24)
// ---------------------------------------------------------------------------------------

// Whether the order has passed its quality check: unit 010 is in its flow (now or in the
// history), the order is no longer at it and no longer at acceptance or audit (001, 002).
// A read that fails sets error: the refund is then refused rather than let through unchecked.
bool qualityChecked(DbRef db, const std::string& order, std::string& error) {
    Statement wf(db, "select wf_id from twm_exec_ord where ework_id = ? or order_id = ?");
    wf.bind(1, order).bind(2, order);
    std::string id;
    if (!wf.scalar(id)) {
        error = wf.error();
        return false;
    }
    if (id.empty()) return false;
    Statement seen(db,
                   "select (select count(*) from (select busi_pu_id from twm_wf_pu where wf_id = ?1 union "
                   "select busi_pu_id from twm_wf_pu_his where wf_id = ?1) seen where busi_pu_id = '010'), "
                   "(select count(*) from twm_wf_currpu where wf_id = ?1 and busi_pu_id = '010'), "
                   "(select count(*) from twm_wf_currpu where wf_id = ?1 and busi_pu_id in ('001', '002'))");
    seen.bind(1, id);
    if (!seen.next()) {
        error = seen.ok() ? std::string() : seen.error();
        return false;
    }
    // Still at acceptance or audit (001, 002): the check lies ahead.
    return seen.text(0) != "0" && seen.text(1) == "0" && seen.text(2) == "0";
}

// The amounts still refundable per item of an order: the sum of its paid lines, refunds
// (negative lines) counted.
std::map<std::string, std::int64_t> refundable(DbRef db, const std::string& order, std::string& error) {
    std::map<std::string, std::int64_t> out;
    Statement s(db, "select pay_sub_id, pay_sub_cash from tbm_pay_info where ework_id = ? and state = '1'");
    s.bind(1, order);
    while (s.next()) {
        const auto amount = parseAmount(s.text(1));
        if (amount) out[numberKey(s.text(0))] += *amount;
    }
    if (!s.ok()) error = s.error();
    return out;
}

// Writes the payment record of a refund or supplement and its lines; the order's status stays.
ServiceOutcome writeRecord(ServiceContext& c, const OrderRow& order, const std::string& orderNo, const std::string& flag,
                           const std::vector<ChargeLine>& lines, const std::string& note) {
    const std::string staff = field(c, 4), site = field(c, 5);
    std::string recordNo;
    {
        Statement next(c, "select coalesce(max(pay_record), 0) + 1 from tbm_pay_record where ework_id = ?");
        next.bind(1, orderNo);
        if (!next.scalar(recordNo)) return ServiceOutcome::failure(next.error());
    }
    const OrderExtra extra = readOrderExtra(c, orderNo);
    std::int64_t fact = 0, due = 0;
    for (const auto& l : lines) {
        fact += l.fact;
        due += l.due;
    }
    Statement record(c,
                     (std::string("insert into tbm_pay_record (ework_id, pay_record, ask_id, inout_flag, fact_cash, must_cash, "
                                  "pay_type, initial_type_id, payee_id, pay_site_id, pay_date, return_reason, state, note) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ") +
                      nowSql(c) + ", ?, ?, ?)")
                         .c_str());
    record.bind(1, orderNo).bind(2, recordNo).bind(3, extra.askId).bind(4, flag).bind(5, microsFenText(fact)).bind(6, microsFenText(due));
    record.bind(7, field(c, 10)).bind(8, field(c, 19)).bind(9, staff).bind(10, site).bind(11, field(c, 14));
    record.bind(12, order.payStatus).bind(13, note);
    if (!record.run()) return ServiceOutcome::failure(record.error());
    Statement line(c,
                   (std::string("insert into tbm_pay_info (ework_id, ask_id, user_id, sel_num, city_id, pay_record, pay_sub_id, "
                                "must_cash, favour_cash, pay_sub_cash, initial_type_id, print_flag, state, payee_id, pay_site_id, "
                                "pay_date, note) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "(select print_flag from tpm_acct_item_type where acct_item_type_id = ?7), ?, ?, ?, ") +
                    nowSql(c) + ", ?)")
                       .c_str());
    for (const auto& l : lines) {
        line.reset();
        line.bind(1, orderNo).bind(2, extra.askId).bind(3, extra.userId).bind(4, extra.selNum).bind(5, order.city);
        line.bind(6, recordNo).bind(7, l.code).bind(8, microsFenText(l.due)).bind(9, microsFenText(l.favour)).bind(10, microsFenText(l.fact));
        line.bind(11, l.way).bind(12, l.paid).bind(13, staff).bind(14, site).bind(15, note);
        if (!line.run()) return ServiceOutcome::failure(line.error());
    }
    c.reply.addUnbounded(fml::FIELD(1), recordNo);
    c.reply.addUnbounded(fml::FIELD(2), order.payStatus);
    return ServiceOutcome::success();
}

// Refund: FIELD1 order, FIELD6 refund due total, FIELD7 refund paid out (negative), FIELD14
// reason, per line FIELD25 item, FIELD26 amount paid out (negative), FIELD28 amount due back,
// FIELD29 collection way, FIELD30 status of the paid line. A line may not pay out more than is
// due back for it, nor more than is still refundable for its item (earlier refunds counted).
ServiceOutcome refundCharge(ServiceContext& c, const OrderRow& order, const std::string& orderNo) {
    if (order.payStatus == "0") return ServiceOutcome::failure("定单" + orderNo + "尚未收费，不能退费！");
    if (order.payStatus == "3") return ServiceOutcome::failure("定单" + orderNo + "的费用已划入下月，不能退费！");
    {
        Statement done(c, "select complete_flag from tbm_oper_his where ework_id = ? and state = '1'");
        done.bind(1, orderNo);
        std::string flag;
        if (!done.scalar(flag)) return ServiceOutcome::failure(done.error());
        if (flag == "1") return ServiceOutcome::failure("定单" + orderNo + "已竣工，不能退费！");
    }
    std::string error;
    if (qualityChecked(c, orderNo, error)) return ServiceOutcome::failure("定单" + orderNo + "已过质检，不能退费！");
    if (!error.empty()) return ServiceOutcome::failure(error);
    const int n = c.request.occurrences(fml::FIELD(25));
    for (int f : {26, 28})
        if (c.request.occurrences(fml::FIELD(f)) != n) return ServiceOutcome::failure("退费科目的字段个数不一致，请检查退费明细！");
    if (n == 0) return ServiceOutcome::failure("定单" + orderNo + "没有退费科目！");
    auto left = refundable(c, orderNo, error);
    if (!error.empty()) return ServiceOutcome::failure(error);
    std::vector<ChargeLine> lines;
    for (int i = 0; i < n; ++i) {
        ChargeLine l;
        l.code = field(c, 25, i);
        if (!isDigits(l.code)) return ServiceOutcome::failure("退费科目[" + l.code + "]不正确！");
        l.code = numberKey(l.code);
        l.way = field(c, 29, i);
        l.paid = "1";
        const auto out = parseAmount(field(c, 26, i)), due = parseAmount(field(c, 28, i));
        if (!out || !due) return ServiceOutcome::failure("科目" + l.code + "的退费金额不正确！");
        if (*out >= 0) return ServiceOutcome::failure("科目" + l.code + "的实退金额[" + field(c, 26, i) + "]应为负数！");
        if (-*out > *due) return ServiceOutcome::failure("科目" + l.code + "的实退金额不能大于应退金额！");
        std::int64_t& still = left[l.code];
        if (still <= 0) return ServiceOutcome::failure("科目" + l.code + "已经全额退费，不能重复退费！");
        if (-*out > still)
            return ServiceOutcome::failure("科目" + l.code + "的实退金额" + microsFenText(-*out) + "超过尚可退的" + microsFenText(still) + "元！");
        still += *out;
        l.fact = *out;
        l.due = -*due;
        l.favour = l.due - l.fact;  // as on a charge: received + discount = due
        lines.push_back(std::move(l));
    }
    std::int64_t sum = 0;
    for (const auto& l : lines) sum += l.fact;
    const auto total = parseAmount(field(c, 7));
    if (!total || microsToFen(*total) != microsToFen(sum)) return ServiceOutcome::failure("实退总额[" + field(c, 7) + "]与退费科目的实退金额之和不符！");
    return writeRecord(c, order, orderNo, "-", lines, "退费");
}

// Supplement: per line FIELD25 item, FIELD26 received, FIELD27 discount, FIELD28 due (received +
// discount = due), FIELD29 collection way, FIELD30 "1" paid / "0" unpaid; FIELD6 and FIELD7 the
// sums of due and received.
ServiceOutcome supplementCharge(ServiceContext& c, const OrderRow& order, const std::string& orderNo) {
    if (order.payStatus == "0") return ServiceOutcome::failure("定单" + orderNo + "尚未收费处理，不能补收费用！");
    std::vector<ChargeLine> lines;
    if (auto refusal = readLines(c, 25, 26, 27, 28, 29, 30, 0, lines); !refusal.empty()) return ServiceOutcome::failure(refusal);
    if (lines.empty()) return ServiceOutcome::failure("定单" + orderNo + "没有补交科目！");
    std::int64_t fact = 0, due = 0;
    for (const auto& l : lines) {
        if (l.fact < 0 || l.due < 0 || l.favour < 0) return ServiceOutcome::failure("科目" + l.code + "的补交金额不能为负数！");
        if (microsToFen(l.fact + l.favour) != microsToFen(l.due)) return ServiceOutcome::failure("科目" + l.code + "的实收金额与优惠金额之和不等于应收金额！");
        fact += l.fact;
        due += l.due;
    }
    const auto dueTotal = parseAmount(field(c, 6)), factTotal = parseAmount(field(c, 7));
    if (!dueTotal || microsToFen(*dueTotal) != microsToFen(due)) return ServiceOutcome::failure("应收总额[" + field(c, 6) + "]与补交科目的应收金额之和不符！");
    if (!factTotal || microsToFen(*factTotal) != microsToFen(fact))
        return ServiceOutcome::failure("实收总额[" + field(c, 7) + "]与补交科目的实收金额之和不符！");
    return writeRecord(c, order, orderNo, "+", lines, "补交费用");
}

const auto readsOnly = [](const fml::Buffer&) { return false; };

}  // namespace

void registerChargingServices(ServiceRegistry& r) {
    r.add("MBM_04_0028", {orderFeeItems, readsOnly,
                          "fee items of an order from the price lists: FIELD1 action type, FIELD2 product, FIELD3 "
                          "old product, FIELD4/5 services added/removed, FIELD6 business type, FIELD7 package, "
                          "FIELD8 package flag, FIELD9 order; one row per item: FIELD10 code, FIELD11 name, "
                          "FIELD12 amount, FIELD13 print flag, FIELD14 collection way",
                          true});
    r.add("MBM_04_0032", {saveOrderDiscount, nullptr,
                          "record the discount rule chosen for an order (replaces the earlier counter choice): "
                          "FIELD1 order, FIELD5 city, FIELD6 branch, FIELD7 application, FIELD9 rule, FIELD14 "
                          "product, FIELD15/16 \"1\"; replies FIELD1 rule, FIELD2 choices given up",
                          true});
    r.add("MBM_04_0015", {reevaluateOrderDiscounts, nullptr,
                          "re-evaluate an order's discount rules (expired ones are given up): FIELD1 order; "
                          "replies FIELD1 rules still held, FIELD2 given up now",
                          true});
    r.add("MBM_01_0145", {archiveGivenUpDiscounts, nullptr,
                          "move an order's given-up discount rows to tbm_favour_his: FIELD1 order; replies FIELD1 "
                          "rows moved",
                          true});
    r.add("MBM_06_0011", {changePhsPrepaidRule, nullptr,
                          "PHS prepaid rule change (99-103) of an action-79 order: occurrences of FIELD1 order, "
                          "FIELD2 item 1156/1157, FIELD3 amount, FIELD5 rule, FIELD6 mode 4 change / 3 withdraw; "
                          "replies FIELD1 current rows",
                          true});
    r.add("MBM_04_0029", {commitCharge, nullptr,
                          "commit the charge of an unpaid order (FIELD9 \"+\" with FIELD24), a refund (FIELD9 \"-\", per line "
                          "FIELD26 negative, never beyond what is still refundable) or a supplement (FIELD9 \"+\" without "
                          "FIELD24, on a charged order): one payment record and its fee lines "
                          "(FIELD25-31 per line), the order's new pay status (FIELD16); the totals FIELD6/7/20 must be "
                          "the sums of the lines; replies FIELD1 payment record, FIELD2 new status",
                          true});
    r.add("MBM_04_0009", {orderData, readsOnly,
                          "an order for the refund and supplement screens: FIELD1 order; replies FIELD2 application, "
                          "FIELD3 pay status, FIELD4 pay way, FIELD5 business type, FIELD6 address, FIELD7 site, FIELD8 "
                          "action type, FIELD9 product, FIELD10 number, FIELD11 user, FIELD12 product name, FIELD13 pack, "
                          "FIELD14 services, FIELD15 complete flag, FIELD16 city, FIELD17 collection way",
                          true});
    r.add("MBM_04_0011", {orderPayRecords, readsOnly,
                          "payment records of an order: FIELD1 order; per record FIELD2 number, FIELD3 payee, FIELD4 "
                          "date, FIELD5 received, FIELD6 +/-, FIELD7 pay way, FIELD8 status, FIELD9 note",
                          true});
    r.add("MBM_04_0012", {orderPaidItems, readsOnly,
                          "paid lines of an order (refunds negative): FIELD1 order; per line FIELD2 item, FIELD3 name, "
                          "FIELD4 amount, FIELD5 collection way, FIELD6 paid flag",
                          true});
    r.add("MBM_04_0033", {changeChargeWays, nullptr,
                          "other exception handling of a charged or saved order: FIELD1 order, FIELD2 new status, "
                          "FIELD10-12 totals, per row FIELD3-9; replies FIELD1 rows changed, FIELD2 rows added",
                          true});
    r.add("MBM_01_0148", {registerAgreementDiscount, nullptr,
                          "register the agreement discount of an order: FIELD1 user, FIELD2 number, FIELD7/10 order, "
                          "FIELD11 handset serial; replies FIELD1 rule",
                          true});
    r.add("MBM_01_0061", {saveInstallmentThresholds, nullptr,
                          "installment thresholds of an order's fee item, one occurrence of FIELD1-16 per row "
                          "(count, start, user, account, item, type, threshold, order, staff, operator, note, "
                          "bureau, fee type, part value, fee total, unit); replies FIELD1 rows saved",
                          true});
}

}  // namespace server
