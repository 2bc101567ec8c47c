// Services of the charging counter: the fee items of an order, its discount records, the PHS
// prepaid-rule change, the tidying of replaced discounts and the installment arrangements of
// an account's fee items. docs/services.md describes each.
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

// ---------------------------------------------------------------------------------------
// Small helpers: field text, codes, amounts
// ---------------------------------------------------------------------------------------

std::string trimmed(std::string s) {
    const auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && blank(s[b])) ++b;
    return s.substr(b);
}

std::string field(const ServiceContext& c, int n, int occurrence = 0) {
    return trimmed(requestField(c.request, n, occurrence));
}

bool isDigits(const std::string& s) {
    return !s.empty() && s.size() <= 18 &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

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

std::int64_t toFen(std::int64_t micros) {
    const std::int64_t unit = kMicros / 100;
    const std::int64_t a = micros < 0 ? -micros : micros;
    const std::int64_t fen = (a + unit / 2) / unit;
    return micros < 0 ? -fen : fen;
}

// Whole fen as the shortest decimal text: 200, 35.5, 0.05, -15.
std::string fenText(std::int64_t micros) {
    const std::int64_t fen = toFen(micros);
    const std::int64_t a = fen < 0 ? -fen : fen;
    std::string s = std::to_string(a / 100);
    const int cents = static_cast<int>(a % 100);
    if (cents != 0) {
        s += '.';
        s += char('0' + cents / 10);
        if (cents % 10 != 0) s += char('0' + cents % 10);
    }
    return fen < 0 ? "-" + s : s;
}

// The order row the charging services work on.
struct OrderRow {
    bool found = false;
    std::string city, branch, site, askId, userId, actionType, product, installFlag, payStatus;
};

OrderRow readOrder(sqlite3* db, const std::string& order, std::string& error) {
    OrderRow o;
    Statement s(db,
                "select city_id, object_id, site_id, ask_id, user_id, action_type_id, product_id, install_flag, "
                "pay_status from tbm_oper_his where ework_id = ? and state = '1'");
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
    const OrderRow order = readOrder(c.db, req.order, error);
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
        Statement s(c.db,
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
    Statement serv(c.db,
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
        Statement s(c.db,
                    "select (case when city_id = ?1 then 0 else 4 end) + (case when action_type_id = 0 then 2 else 0 end) "
                    "+ (case when product_id = 0 then 1 else 0 end) as lvl, acct_item_type_id, price, print_flag, "
                    "initial_type_id from tpm_pack_toll where pack_id = ?2 and city_id in (?1, '00') "
                    "and action_type_id in (?3, 0) and product_id in (?4, 0) order by lvl, acct_item_type_id");
        s.bind(1, city).bind(2, req.pack).bind(3, req.actionType).bind(4, req.product);
        std::vector<std::pair<std::string, FeeItem>> rows;
        if (auto e = readBestLevel(s, rows); !e.empty()) return ServiceOutcome::failure(e);
        for (const auto& [item, fee] : rows) put(item, fee, true);
    }

    Statement name(c.db, "select acct_item_type_name from tpm_acct_item_type where acct_item_type_id = ?");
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
        c.reply.addUnbounded(fml::FIELD(12), fenText(fee.amount));
        c.reply.addUnbounded(fml::FIELD(13), fee.printFlag == "0" ? "0" : "1");
        c.reply.addUnbounded(fml::FIELD(14), fee.way.empty() ? "01" : fee.way);
    }
    return ServiceOutcome::success();
}

const auto readsOnly = [](const fml::Buffer&) { return false; };

}  // namespace

void registerChargingServices(ServiceRegistry& r) {
    r.add("MBM_04_0028", {orderFeeItems, readsOnly,
                          "fee items of an order from the price lists: FIELD1 action type, FIELD2 product, FIELD3 "
                          "old product, FIELD4/5 services added/removed, FIELD6 business type, FIELD7 package, "
                          "FIELD8 package flag, FIELD9 order; one row per item: FIELD10 code, FIELD11 name, "
                          "FIELD12 amount, FIELD13 print flag, FIELD14 collection way"});
}

}  // namespace server
