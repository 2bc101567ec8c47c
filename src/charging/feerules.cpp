/*
 * Turns order data into the charging screen's fee rows, search statement, colours and totals, with
 * no widgets involved. A typical pass builds rows from the service (ServiceRow), deposits
 * (MergeDeposit) or saved records (SavedRows). ApplySupplementaryRules and ApplyDiscountRules then
 * add, reprice or remove items, and ComputeTotals sums what the rows show. Rows are found by item
 * code through IndexOfCode, which matches only the first row of a code. The edit helpers decide
 * what the operator may change and apply typed amounts back onto the same QList<FeeRow>.
 */
#include "feerules.h"

#include "common/sqlquote.h"

namespace charging {

using common::SqlText;

namespace {

Money amount(const QString& text) { return Money::fromText(text); }

// Compares exactly, with no trimming, against each listed code; an empty list gives false.
bool oneOf(const QString& value, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (value == QLatin1String(v)) return true;
    return false;
}

// Sets both amounts of the first row of an item; 优惠 follows (应收 - 实收 stays as it was).
void setAmounts(QList<FeeRow>& rows, const QString& code, Money value) {
    // Only the first row of the code changes, and an absent code is a no-op. Example: due 50,
    // favour 10, fact 40, value 30 gives due 30, fact 20, favour still 10.
    const int i = IndexOfCode(rows, code);
    if (i < 0) return;
    rows[i].due = value;
    rows[i].fact = value - rows[i].favour;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Order search

SearchPlan BuildSearchSql(const SearchInput& in) {
    // An action type alone is not usable; it needs a product or a pack. The old product never
    // makes a search usable on its own.
    const bool usable = in.byAskId || in.byOrderId || in.byNum || in.byUserName ||
                        (in.byActionType && (in.byProduct || in.byPack));
    if (!usable) return {SearchPlan::NoCondition, {}};

    // Every statement is limited to the operator's city and to state '1' before any ticked
    // condition is added.
    QString sql = QStringLiteral(
                      "select distinct ask_id,ework_id,to_char(action_type_id) no,product_id,pay_status,pay_method,"
                      "initial_type_id, to_char(protocol_id) no5,") +
                  QStringLiteral(
                      "addr,to_char(pack_id) no2,sub_oper_id,to_char(old_product_id) no4,user_name, site_id, sel_num "
                      ",install_flag") +
                  QStringLiteral(" from tbm_oper_his where city_id=") + SqlText(in.cityId) +
                  QStringLiteral(" and state = '1'");
    if (in.byAskId) {
        const QString askId = in.askId.trimmed();
        // A ticked but blank application number stops the plan before the order number or any
        // other condition is looked at.
        if (askId.isEmpty()) return {SearchPlan::Nothing, {}};
        sql += QStringLiteral(" and ask_id=") + SqlText(askId);
    }
    if (in.byOrderId) {
        const QString orderId = in.orderId.trimmed();
        if (orderId.isEmpty()) return {SearchPlan::Nothing, {}};
        sql += QStringLiteral(" and ework_id = ") + SqlText(orderId);
    }
    // Built once and appended for the product and again for the pack, so with both ticked the same
    // action condition appears twice, which leaves the result unchanged.
    const QString actionCondition = QStringLiteral(" and to_char(action_type_id) = ") + SqlText(in.actionType.trimmed());
    if (in.byActionType && in.byProduct)
        sql += actionCondition + QStringLiteral(" and product_id = ") + SqlText(in.product.trimmed());
    if (in.byActionType && in.byPack)
        sql += actionCondition + QStringLiteral(" and to_char(pack_id) = ") + SqlText(in.pack.trimmed());
    // The wildcards are added before quoting, so SqlText quotes the whole pattern and the name
    // matches anywhere in user_name.
    if (in.byUserName)
        sql += QStringLiteral(" and user_name like ") + SqlText(QLatin1Char('%') + in.userName.trimmed() + QLatin1Char('%'));
    if (in.byNum) sql += QStringLiteral(" and sel_num = ") + SqlText(in.num.trimmed());
    // The old product is only filtered together with the action type and the product, matching the
    // pickers it depends on.
    if (in.byActionType && in.byProduct && in.byOldProduct)
        sql += QStringLiteral(" and to_char(old_product_id) = ") + SqlText(in.oldProduct.trimmed());
    // Orders in order-number order on every database (the first row's install flag is checked,
    // and a batch charge goes down the list).
    sql += QStringLiteral(" order by ework_id");
    return {SearchPlan::Run, sql};
}

// ---------------------------------------------------------------------------------------
// Order list

std::optional<QColor> PayStatusColour(const QString& payStatus) {
    // Statuses are compared untrimmed; "6" shares blue with "1".
    if (payStatus == QLatin1String("0")) return QColor(255, 0, 0);
    if (oneOf(payStatus, {"1", "6"})) return QColor(0, 0, 255);
    if (payStatus == QLatin1String("3")) return QColor(0, 255, 255);
    // 15780518 of the original colour table: blue F0, green CA, red A6.
    if (oneOf(payStatus, {"2", "4", "5"})) return QColor(0xA6, 0xCA, 0xF0);
    return std::nullopt;
}

std::optional<QColor> FeeStateColour(const QString& state) {
    if (state == QLatin1String("1")) return QColor(0, 0, 255);
    if (state == QLatin1String("0")) return QColor(255, 0, 0);
    return std::nullopt;
}

// The protocol id is used as given, while the file number is trimmed both for the emptiness test
// and for the text.
QString AgreementText(const QString& protocolId, const QString& fileNo) {
    QString text = QStringLiteral("第") + protocolId + QStringLiteral("号协议");
    if (!fileNo.trimmed().isEmpty()) text += QLatin1Char('(') + fileNo.trimmed() + QLatin1Char(')');
    return text;
}

ServiceLists BuildServiceLists(const QList<QPair<QString, QString>>& services) {
    ServiceLists lists;
    // Every id is prefixed with a comma, so a non-empty list starts with ","; flags other than "1"
    // and "2" are ignored, and no services give two empty strings.
    for (const auto& [id, flag] : services) {
        if (flag == QLatin1String("1")) lists.added += QLatin1Char(',') + id;
        if (flag == QLatin1String("2")) lists.removed += QLatin1Char(',') + id;
    }
    return lists;
}

// Trimmed first, so " 38" counts as a data product.
bool IsDataProduct(const QString& product) { return oneOf(product.trimmed(), {"38", "39", "40", "41"}); }

// ---------------------------------------------------------------------------------------
// Fee rows

QString FeeRow::printText() const { return print == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"); }
// Any state other than "1", including an empty one, shows as unpaid.
QString FeeRow::stateText() const { return state == QLatin1String("1") ? QStringLiteral("已缴") : QStringLiteral("未缴"); }

// Display texts come first and the raw way, print and state codes follow them, giving 15 cells
// that the list reads by position.
QStringList FeeRow::cells() const {
    return {name,      due.fenText(), favour.fenText(), fact.fenText(), code,  wayName, printText(), way, print,
            state,     stateText(),   thisCommit,       basic,          note,  payRecord};
}

// Unlike FeeRow, the print cell shows "否" only for "0", so an empty or unknown flag shows "是"; 17
// cells in all.
QStringList DataFeeRow::cells() const {
    return {name,
            due.fenText(),
            favour.fenText(),
            fact.fenText(),
            code,
            wayName,
            planName,
            threshold,
            print == QLatin1String("0") ? QStringLiteral("否") : QStringLiteral("是"),
            state == QLatin1String("1") ? QStringLiteral("已缴") : QStringLiteral("未缴"),
            way,
            print,
            state,
            thisCommit,
            basic,
            plan,
            note};
}

// The print flag is normalised to "1" or "0". 应收 and 实收 start equal with a zero 优惠, and the way
// name is looked up from the code.
FeeRow ServiceRow(const QString& code, const QString& name, const QString& amountText, const QString& print,
                  const QString& way, const WayNames& wayName) {
    FeeRow r;
    r.name = name;
    r.due = r.fact = amount(amountText);
    r.code = code;
    r.way = way;
    r.wayName = wayName(way);
    r.print = print == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    r.basic = QStringLiteral("1");
    return r;
}

// Print stays at its default "1" and state at "0"; the rules below rely on note "1" only through
// later overrides such as "!".
FeeRow AddedRow(const QString& name, Money value, const QString& code, const QString& wayName) {
    FeeRow r;
    r.name = name;
    r.due = r.fact = value;
    r.code = code;
    r.way = kWayCounter;
    r.wayName = wayName;
    r.basic = QStringLiteral("1");
    r.note = QStringLiteral("1");
    return r;
}

// A linear scan that returns the first match, so later rows of a duplicated code are never reached
// by callers.
int IndexOfCode(const QList<FeeRow>& rows, const QString& code) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].code == code) return i;
    return -1;
}

bool MergeDeposit(QList<FeeRow>& rows, QList<Money>& prices, const Deposit& d, const WayNames& wayName) {
    // An existing row keeps its 优惠, because the deposit is added to 应收 and 实收 alike.
    const Money value = amount(d.amount);
    if (const int i = IndexOfCode(rows, d.code); i >= 0) {
        rows[i].due += value;
        rows[i].fact += value;
        // prices runs parallel to rows; an index past its end updates only the row.
        if (i < prices.size()) prices[i] += value;
        return false;
    }
    FeeRow r;
    r.name = d.name;
    r.due = r.fact = value;
    r.code = d.code;
    // Item 1155 always goes to the counter, as does any deposit whose default way is blank.
    r.way = d.code == QLatin1String("1155") || d.paymentFlag.trimmed().isEmpty() ? kWayCounter : d.paymentFlag;
    r.wayName = wayName(r.way);
    r.print = d.print == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    r.basic = QStringLiteral("1");
    r.note = d.memo;
    rows << r;
    return true;
}

QList<FeeRow> SavedRows(const QList<SavedRow>& saved, const WayNames& wayName) {
    QList<FeeRow> rows;
    for (const SavedRow& s : saved) {
        // A repeated item only adds its 实收; 应收 and 优惠 stay those of the first record. Example:
        // records with 实收 20 and 30 give one row with 实收 50.
        if (const int i = IndexOfCode(rows, s.code); i >= 0) {
            rows[i].fact += amount(s.fact);
            continue;
        }
        FeeRow r;
        r.name = s.name;
        r.due = amount(s.due);
        r.favour = amount(s.favour);
        r.fact = amount(s.fact);
        r.code = s.code;
        r.way = s.way;
        r.wayName = wayName(s.way);
        r.print = s.print == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        r.state = s.state == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        r.basic = QStringLiteral("1");
        rows << r;
    }
    return rows;
}

QList<DataFeeRow> DataRows(const QList<DataRecord>& records, const QString& cityId, const WayNames& wayName,
                           const std::function<QString(const QString& plan)>& planName) {
    QList<DataFeeRow> rows;
    for (const DataRecord& d : records) {
        DataFeeRow r;
        r.name = d.name;
        r.due = r.fact = amount(d.amount);
        r.code = d.code;
        // Both conditions are needed: a monthly item outside city 01 is still collected at the
        // counter.
        r.way = d.term == QLatin1String("2") && cityId == QLatin1String("01") ? kWayNextMonth : kWayCounter;
        r.wayName = wayName(r.way);
        r.plan = d.plan;
        r.planName = planName(d.plan);
        r.threshold = d.threshold;
        // The print flag is copied untouched, and the plan code doubles as the note.
        r.print = d.print;
        r.note = d.plan;
        rows << r;
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// Supplementary items

bool AddPrepaidRow(QList<FeeRow>& rows, OrderFacts& facts, const QString& wayName) {
    const std::optional<QString> value = facts.prepaidValue();
    // No prepaid discount means no row; otherwise a new 1129 row is appended even if one already
    // exists.
    if (!value) return false;
    rows << AddedRow(QStringLiteral("预付费"), amount(*value), QStringLiteral("1129"), wayName);
    return true;
}

Money PrepaymentFloor(const QString& siteAttr8) { return Money::fromYuan(siteAttr8 == QLatin1String("1") ? 100 : 50); }

bool ApplyPrepaymentFloor(QList<FeeRow>& rows, const QString& siteAttr8) {
    const Money floor = PrepaymentFloor(siteAttr8);
    for (FeeRow& r : rows) {
        // Rows at or above the floor are skipped, and only the first 1165 row below it is raised.
        // Example: due 30 with attribute "0" becomes due and fact 50 with 优惠 0.
        if (r.code != QLatin1String("1165") || r.due >= floor) continue;
        r.due = r.fact = floor;
        r.favour = Money();
        return true;
    }
    return false;
}

void ApplySupplementaryRules(QList<FeeRow>& rows, const OrderKey& order, OrderFacts& facts, const QString& wayName) {
    // Returning here means no fact is queried at all for these action types.
    if (oneOf(order.actionType, {"74", "35"})) return;

    // 1. Prepaid row.
    AddPrepaidRow(rows, facts, wayName);

    // 2. Materials fee in place of the test fee.
    if (order.cityId == QLatin1String("01") && facts.installFlag() == QLatin1String("8")) {
        if (const int i = IndexOfCode(rows, QStringLiteral("1004")); i >= 0) rows.removeAt(i);
        rows << AddedRow(QStringLiteral("工料费"), Money::fromYuan(50), QStringLiteral("1001"), wayName);
    }

    // 3. Fixed-line prepayment floor.
    if (IndexOfCode(rows, QStringLiteral("1165")) >= 0) ApplyPrepaymentFloor(rows, facts.siteAttr8());

    // 4. Number-change notice.
    if (facts.changeSound() == QLatin1String("1")) {
        const QString note = facts.thirdNote();
        // Note "01" costs 10 yuan, "02" 30 and "03" 60; any other note adds no row.
        const int fee = note == QLatin1String("01") ? 10 : note == QLatin1String("02") ? 30 : note == QLatin1String("03") ? 60 : 0;
        if (fee > 0) {
            FeeRow r = AddedRow(QStringLiteral("改号通知费"), Money::fromYuan(fee), QStringLiteral("1164"), wayName);
            // Replaces AddedRow's note "1" so this row can be told apart from the other added
            // items.
            r.note = QStringLiteral("!");
            rows << r;
        }
    }

    // 5. Guarantee.
    if (oneOf(order.product, {"29", "30", "35", "36"}) && facts.guaranteeCount() == QLatin1String("0"))
        rows << AddedRow(QStringLiteral("担保金"), Money::fromYuan(500), QStringLiteral("1167"), wayName);

    // 6. Reverse polarity.
    if (const QString count = facts.polarityCount(); !count.isEmpty() && count != QLatin1String("0"))
        rows << AddedRow(QStringLiteral("装反极费"), Money::fromYuan(1000), QStringLiteral("1169"), wayName);

    // 7. Customer-class prices.
    if (order.actionType == QLatin1String("5") && oneOf(order.product, {"30", "101"})) {
        const QString cls = facts.customerClass();
        setAmounts(rows, QStringLiteral("1004"), Money::fromYuan(30));
        // Class "02" pays 80 yuan for 1168 and every other class pays 160; each call changes only
        // an existing row.
        setAmounts(rows, QStringLiteral("1168"), Money::fromYuan(cls == QLatin1String("02") ? 80 : 160));
    }

    // 8. Green-channel surcharge on the prepaid row.
    if (oneOf(order.actionType, {"1", "5"}) && oneOf(order.product, {"29", "30", "35", "101"})) {
        // Step 1 runs first, so the 1129 row this step looks for is already present when the order
        // has a prepaid discount.
        if (const std::optional<QString> months = facts.prepaidMonths()) {
            const QString count = facts.greenCount();
            // A non-numeric month count converts to 0, which fails the m >= 1 test. Example: 3
            // months add 30 yuan to 应收, 实收 follows it and 优惠 is cleared.
            const int m = months->trimmed().toInt();
            const int i = IndexOfCode(rows, QStringLiteral("1129"));
            if (!count.isEmpty() && count != QLatin1String("0") && m >= 1 && i >= 0) {
                rows[i].due += Money::fromYuan(10).times(m);
                rows[i].fact = rows[i].due;
                rows[i].favour = Money();
            }
        }
    }

    // 9. Product change from 1 to 30.
    if (order.actionType == QLatin1String("5") && order.product == QLatin1String("30") &&
        order.oldProduct == QLatin1String("1")) {
        // Class "02" only reprices 1005, while other classes also reprice 1001 and 1004 if they
        // are present.
        if (facts.customerClass() == QLatin1String("02")) {
            setAmounts(rows, QStringLiteral("1005"), Money::fromYuan(100));
        } else {
            setAmounts(rows, QStringLiteral("1005"), Money::fromYuan(200));
            setAmounts(rows, QStringLiteral("1001"), Money::fromYuan(120));
            setAmounts(rows, QStringLiteral("1004"), Money::fromYuan(30));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Discounts

DiscountResult ApplyDiscountRules(QList<FeeRow>& rows, const QList<DiscountRule>& rules, const QString& idList,
                                  const std::function<QString(const QString& code)>& itemName,
                                  const WayNames& wayName) {
    // These items come back only through rules, so removing them first means a second application
    // does not stack rows.
    rows.removeIf([](const FeeRow& r) { return oneOf(r.code, {"1156", "1157", "1158", "1144"}); });
    DiscountResult result;
    // A lexical string comparison on the whole list. "3,12" passes, "10" is below "2", and "9,1"
    // sorts after "9", so it fails.
    const bool lowRuleIds = idList >= QLatin1String("2") && idList <= QLatin1String("9");
    for (const DiscountRule& rule : rules) {
        bool listed = false;
        // The picker and the names list are deduplicated by rule id, so two ids with the same name
        // are both listed.
        for (const auto& item : result.pickerItems) listed = listed || item.second == rule.ruleId;
        if (!listed) {
            result.pickerItems.append({rule.name, rule.ruleId});
            result.names += rule.name + QLatin1Char(';');
        }
        // A 1155 rule still reaches the picker but changes no row.
        if (rule.itemCode == QLatin1String("1155")) continue;

        const Money value = amount(rule.value);
        bool found = false;
        // Every row of the code is changed, not only the first one.
        for (FeeRow& r : rows) {
            if (r.code != rule.itemCode) continue;
            found = true;
            if (rule.type == QLatin1String("02")) {
                r.fact = value;
                r.favour = r.due - r.fact;
            } else if (rule.type == QLatin1String("03")) {
                // The rate adds to any existing 优惠 and is rounded to the fen. Example: 应收 100, 优惠
                // 0 and rate 0.1 give 优惠 10 and 实收 90.
                r.favour = (r.favour + value.times(r.due)).roundedToFen();
                r.fact = r.due - r.favour;
            } else if (rule.type == QLatin1String("06")) {
                r.favour = r.due;
                r.fact = Money();
            } else if (rule.type == QLatin1String("07")) {
                r.due += value;
                r.fact += value;
            }
        }
        // Other rule types on an absent item do nothing. A type not handled above still counts as
        // found but changes no row.
        if (!found && rule.type == QLatin1String("07")) {
            FeeRow r;
            r.name = itemName(rule.itemCode);
            r.due = r.fact = value;
            r.code = rule.itemCode;
            const bool free = oneOf(rule.itemCode, {"1157", "1158"});
            r.way = free ? kWayFree : kWayCounter;
            r.wayName = wayName(r.way);
            r.print = free ? QStringLiteral("0") : QStringLiteral("1");
            r.basic = QStringLiteral("1");
            // Note "9" is what AmountEditable checks to lock these added rows.
            r.note = lowRuleIds ? QStringLiteral("9") : QString();
            rows << r;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Totals

Totals ComputeTotals(const QList<FeeRow>& rows) {
    Totals t;
    for (const FeeRow& r : rows) {
        // Free rows are left out of all four totals.
        if (r.way == kWayFree) continue;
        // Each figure as the row shows it, so that a total is the sum of what the operator sees.
        t.due += r.due.roundedToFen();
        t.fact += r.fact.roundedToFen();
        t.favour += r.favour.roundedToFen();
        // 本次交易 counts only unpaid rows collected at the counter.
        if (r.way == kWayCounter && r.state == QLatin1String("0")) t.deal += r.fact.roundedToFen();
    }
    return t;
}

// Data rows count whatever their way is.
Totals ComputeTotals(const QList<DataFeeRow>& rows) {
    Totals t;
    for (const DataFeeRow& r : rows) {
        t.due += r.due.roundedToFen();
        t.fact += r.fact.roundedToFen();
        t.favour += r.favour.roundedToFen();
        if (r.way == kWayCounter && r.state == QLatin1String("0")) t.deal += r.fact.roundedToFen();
    }
    return t;
}

// ---------------------------------------------------------------------------------------
// Edits

bool AmountEditable(const FeeRow& row, const QString& actionType) {
    // Action type 74 locks every row, and so does note "9" from an added discount row.
    if (actionType == QLatin1String("74") || row.note == QLatin1String("9")) return false;
    return !oneOf(row.code, {"1155", "1158"});
}

bool WayEditable(const FeeRow& row, const QString& actionType, const QString& product) {
    // These items are always locked. For action types 74 and 54 with product 3 or 4, every row's
    // way is locked.
    if (oneOf(row.code, {"1165", "1051", "1131"})) return false;
    return !(oneOf(actionType, {"74", "54"}) && oneOf(product, {"3", "4"}));
}

bool PrintEditable(const FeeRow& row) { return !oneOf(row.code, {"1051", "1131"}); }

bool ApplyFactAmount(QList<FeeRow>& rows, int index, const QString& text) {
    // An index out of range or a text that does not parse changes nothing and returns false; a
    // parsed value is rounded to the fen first.
    if (index < 0 || index >= rows.size()) return false;
    const std::optional<Money> parsed = Money::parse(text);
    if (!parsed) return false;
    const Money value = parsed->roundedToFen();
    FeeRow& r = rows[index];
    if (oneOf(r.code, {"1156", "1157"})) {
        r.due = r.fact = value;
        r.favour = Money();
        return true;
    }
    const int with1158 = IndexOfCode(rows, QStringLiteral("1158"));
    if (r.code == QLatin1String("1144") && with1158 >= 0) {
        r.due = r.fact = value;
        r.favour = Money();
        // 20 yuan for every whole hundred of the amount.
        const std::int64_t hundreds = value.isNegative() ? 0 : value.micros() / Money::kScale / 100;
        FeeRow& extra = rows[with1158];
        extra.due = extra.fact = Money::fromYuan(20).times(hundreds);
        extra.favour = Money();
        return true;
    }
    r.fact = value;
    // Example: 应收 100 with 80 typed gives 优惠 20; a value above 应收 makes 优惠 negative.
    r.favour = r.due - value;
    return true;
}

void MoveAllTo(QList<FeeRow>& rows, const QString& way, const QString& wayName, bool keepFree) {
    for (FeeRow& r : rows) {
        // With keepFree, free rows keep both their way and its name; otherwise every row moves.
        if (keepFree && r.way == kWayFree) continue;
        r.way = way;
        r.wayName = wayName;
    }
}

// Only basic "1" refuses deletion, with message 31; every other row may go.
int DeleteRefusal(const FeeRow& row) { return row.basic == QLatin1String("1") ? 31 : 0; }

}  // namespace charging
