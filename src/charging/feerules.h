// The business rules of the charging screen (20305 营业收费), apart from its widgets: the order
// search statement, the fee rows of an order and the items the rules add to them, deposits,
// data products, the four totals, the discount types, the fixed-line prepayment floor, the
// operator's edits of a row and the colours of the payment states.
//
// Amounts are common::Money: exact decimals, shown as the shortest text of the amount rounded to
// the fen. A rate discount is rounded half-up to the fen, so a row's 实收 is always its 应收 less
// its 优惠 and a total is always the sum of the figures shown in its rows.
#pragma once

#include "common/money.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace charging {

using common::Money;

// ---------------------------------------------------------------------------------------
// Order search

struct SearchInput {
    QString cityId;
    bool byAskId = false, byOrderId = false, byNum = false, byUserName = false;
    bool byActionType = false, byProduct = false, byPack = false, byOldProduct = false;
    QString askId, orderId, num, userName;          // as typed
    QString actionType, product, pack, oldProduct;  // codes of the pickers
};

struct SearchPlan {
    enum Kind {
        Run,        // run sql
        NoCondition,  // no usable condition: message 33
        Nothing,    // an application or order number ticked but left empty: nothing happens
    } kind = Run;
    QString sql;
};

// The select on tbm_oper_his for the ticked conditions; every value quoted with SqlText.
SearchPlan BuildSearchSql(const SearchInput& in);

// ---------------------------------------------------------------------------------------
// Order list

// Colour of the "缴款状态" cell for a payment status: "0" red; "1" and "6" blue; "3" aqua;
// "2", "4" and "5" sky blue. Nothing for another status (the list's own colour).
std::optional<QColor> PayStatusColour(const QString& payStatus);
// Colour of a fee row's "状态" cell: blue for paid ("1"), red for unpaid ("0").
std::optional<QColor> FeeStateColour(const QString& state);

// "第" + id + "号协议", followed by "(" + file number + ")" when there is one.
QString AgreementText(const QString& protocolId, const QString& fileNo);

// The added and removed service lists of an order: ",12,15" for every additional service whose
// action flag is "1" (added) or "2" (removed). Each entry of services is {id, action flag}.
struct ServiceLists {
    QString added, removed;
};
ServiceLists BuildServiceLists(const QList<QPair<QString, QString>>& services);

// "1" when the order is a data product (products 38 to 41).
bool IsDataProduct(const QString& product);

// ---------------------------------------------------------------------------------------
// Fee rows

// Collection ways (initial_type_id).
inline const QString kWayCounter = QStringLiteral("01");
inline const QString kWayNextMonth = QStringLiteral("02");
inline const QString kWayInstallTeam = QStringLiteral("03");
inline const QString kWayAfterInstall = QStringLiteral("04");
inline const QString kWayFree = QStringLiteral("05");

// One row of the fee list ("选定费用科目"): caption and the 14 sub-items.
struct FeeRow {
    QString name;
    Money due;          // 应收金额
    Money favour;       // 优惠金额
    Money fact;         // 实收金额
    QString code;       // acct_type_id
    QString wayName;    // 付款方式
    QString way;        // initial_type_id
    QString print = QStringLiteral("1");  // "1" printed on the invoice, "0" not
    QString state = QStringLiteral("0");  // "0" unpaid, "1" paid
    QString thisCommit = QStringLiteral("0");  // 本次处理的
    QString basic = QStringLiteral("0");  // 是否基本费用: "1" cannot be deleted
    QString note;
    QString payRecord = QStringLiteral("1");

    QString printText() const;  // "是" / "否"
    QString stateText() const;  // "已缴" / "未缴"
    // Caption and sub-items as the list shows them.
    QStringList cells() const;
    bool operator==(const FeeRow&) const = default;
};

// A row of the data-product list (ListVwdatatoll).
struct DataFeeRow {
    QString name;
    Money due, favour, fact;
    QString code;
    QString wayName;
    QString planName;   // 结算方式
    QString threshold;  // 阀值比例
    QString print = QStringLiteral("1");
    QString state = QStringLiteral("0");
    QString way;
    QString thisCommit = QStringLiteral("0");
    QString basic = QStringLiteral("1");
    QString plan;       // pay_cost_plan
    QString note;
    QStringList cells() const;
};

// The collection-way names by code (the picker cbinitial).
using WayNames = std::function<QString(const QString& way)>;

// A row as the fee service gives it: item code, name, amount, print flag, way. Basic, unpaid.
FeeRow ServiceRow(const QString& code, const QString& name, const QString& amount, const QString& print,
                  const QString& way, const WayNames& wayName);

// A row the rules add: collected at the counter ("01", named wayName), printed, unpaid, basic,
// note "1".
FeeRow AddedRow(const QString& name, Money amount, const QString& code, const QString& wayName);

// The index of the first row with the item code; -1 when none.
int IndexOfCode(const QList<FeeRow>& rows, const QString& code);

// One deposit of tbm_phsdeposit (with its item's print flag and default way).
struct Deposit {
    QString code, amount, memo, name, print, paymentFlag;
};
// Adds a deposit: to the row of the same item (应收 and 实收, and the price at the same index
// of prices, the left list) or as a new row ("01" for item 1155, else the item's default way).
// True when a row was added.
bool MergeDeposit(QList<FeeRow>& rows, QList<Money>& prices, const Deposit& d, const WayNames& wayName);

// One saved row of tbm_pay_info.
struct SavedRow {
    QString code, fact, due, favour, way, state, print, name;
};
// The recorded rows of a charged or saved order: one row per item; a second record of an
// item adds its 实收 to the row.
QList<FeeRow> SavedRows(const QList<SavedRow>& saved, const WayNames& wayName);

// One row of tbm_data_pay_reso with its item.
struct DataRecord {
    QString code, term, plan, threshold, amount, name, print;
};
// The data-product rows; the way is "02" for a monthly item (term "2") in city 01, else "01".
QList<DataFeeRow> DataRows(const QList<DataRecord>& records, const QString& cityId, const WayNames& wayName,
                           const std::function<QString(const QString& plan)>& planName);

// ---------------------------------------------------------------------------------------
// Supplementary items of an ordinary order

// What the rules read about the order. Each value is asked only when a rule needs it (the
// screen runs one query per value); nothing means the query found no row.
class OrderFacts {
public:
    virtual ~OrderFacts() = default;
    virtual std::optional<QString> prepaidValue() = 0;       // pay_value * use_months of the prepaid discount
    virtual std::optional<QString> prepaidMonths() = 0;      // use_months of the prepaid discount
    virtual QString installFlag() = 0;                       // tbm_oper_list.install_flag
    virtual QString siteAttr8() = 0;                         // character 8 of the exchange's site attributes
    virtual QString changeSound() = 0;
    virtual QString thirdNote() = 0;
    virtual QString guaranteeCount() = 0;                    // guarantees of the user
    virtual QString polarityCount() = 0;                     // new function 9029 of the order
    virtual QString customerClass() = 0;                     // value_ask of the user's class
    virtual QString greenCount() = 0;                        // '@GREEN' rows of the order
};

struct OrderKey {
    QString cityId, actionType, product, oldProduct;
};

// Step 7 of building the fee items: the prepaid row (1129), the materials fee (1001 for 1004,
// city 01 with install flag 8), the prepayment floor of 1165, the number-change notice (1164),
// the guarantee (1167), the reverse-polarity fee (1169), the customer-class prices of 1004 and
// 1168, the green-channel surcharge and the product change 1 to 30. Nothing for action types
// 74 and 35. wayName is the name of the way chosen in cbinitial.
void ApplySupplementaryRules(QList<FeeRow>& rows, const OrderKey& order, OrderFacts& facts, const QString& wayName);

// The prepaid row (1129) when the order has a prepaid discount; true when added.
bool AddPrepaidRow(QList<FeeRow>& rows, OrderFacts& facts, const QString& wayName);

// The fixed-line prepayment floor: 100 when character 8 of the site attributes is "1", else 50.
Money PrepaymentFloor(const QString& siteAttr8);
// Raises the first 1165 row below the floor to it (应收 and 实收; 优惠 0). True when changed.
bool ApplyPrepaymentFloor(QList<FeeRow>& rows, const QString& siteAttr8);

// ---------------------------------------------------------------------------------------
// Discounts

// One rule row of the order's discounts (tpm_favour_toll with its tpm_favour name).
struct DiscountRule {
    QString ruleId, itemCode, value, type, product, name;
};

struct DiscountResult {
    QList<QPair<QString, QString>> pickerItems;  // CbFavourable: {name, rule id}, each id once
    QString names;                               // Edtfavoural: each rule's name once, followed by ";"
};

// Applies the order's rules to the rows (apply mode, steps 2 to 5): removes the rows of items
// 1156, 1157, 1158 and 1144, then per rule (except those of item 1155) by type: "02" fixed
// price, "03" rate (rounded half-up to the fen), "06" free, "07" addition, where an "07" rule
// whose item is not listed adds one row named by itemName. idList is the order's rule ids
// joined by ",".
DiscountResult ApplyDiscountRules(QList<FeeRow>& rows, const QList<DiscountRule>& rules, const QString& idList,
                                  const std::function<QString(const QString& code)>& itemName,
                                  const WayNames& wayName);

// ---------------------------------------------------------------------------------------
// Totals

struct Totals {
    Money due, fact, favour, deal;  // 应收总额, 实收总额, 优惠总额, 本次交易
};
// Sums over the rows: 应收, 实收 and 优惠 of every row not free ("05"); 本次交易 the 实收 of
// the unpaid counter rows ("01", state "0"). Each row counts with the figure it shows.
Totals ComputeTotals(const QList<FeeRow>& rows);
// The data list: every row counts.
Totals ComputeTotals(const QList<DataFeeRow>& rows);

// ---------------------------------------------------------------------------------------
// The operator's edits

// Whether the 实收 of a row may be edited inline.
bool AmountEditable(const FeeRow& row, const QString& actionType);
// Whether the collection way of a row may be edited inline.
bool WayEditable(const FeeRow& row, const QString& actionType, const QString& product);
// Whether the print flag of a row may be edited inline.
bool PrintEditable(const FeeRow& row);

// Applies an amount typed into the 实收 of row index. Items 1156 and 1157: 应收 and 实收 :=
// the value; 1144 with a 1158 row: both amounts of 1144 := the value, those of 1158 := (whole
// hundreds of the value) x 20; any other item: 实收 := the value, 优惠 := 应收 - value. A text
// that is not a number changes nothing (false).
bool ApplyFactAmount(QList<FeeRow>& rows, int index, const QString& text);

// The popup's batch moves: N4 "02" (free rows stay), N5 "03" (all rows), N6 "04" (all rows),
// N7 "01" (free rows stay).
void MoveAllTo(QList<FeeRow>& rows, const QString& way, const QString& wayName, bool keepFree);

// Deleting a row: 0 when it may go, else the message number (31 for a basic item).
int DeleteRefusal(const FeeRow& row);

}  // namespace charging
