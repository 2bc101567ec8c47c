// Rules of 退费处理 (Tfrmreturntoll, Tfrmreturntolllhc) and 补交费用处理 (Tfrmaddtoll,
// TfrmaddtollLHC): which paid items may be moved, the refund and supplement requests of
// MBM_04_0029, the refund permission after the order's flow, the amount editor's cap.
#pragma once

#include "common/money.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace refunds {

using Fields = QList<QPair<int, QString>>;

// An amount text negated as the request carries it: "-" put in front of a value that is not
// negative, the sign taken off one that is ("50" -> "-50", "-5" -> "5").
QString NegatedAmount(const QString& text);

// A paid item whose amount begins with "-" was refunded already and cannot be moved.
bool RefundMovable(const QString& paid);

// One line of the refund list.
struct RefundLine {
    QString name, due, paidOut, item, wayName, stateName, wayId, stateId;
};

struct RefundInput {
    QString order, askId, staffId, site, dueTotal, paidOutTotal, payWay, reason, city, payState, bureau;
    QList<RefundLine> lines;
};

// The refund request: FIELD1-24 once, then FIELD25-31 per line (FIELD26 the amount paid out
// negated, FIELD28 the amount due back).
Fields RefundFields(const RefundInput& in);

// The amount typed over a refund line: capped at the line's amount due back; nothing when the
// text is not an amount.
std::optional<common::Money> CappedRefund(const QString& typed, const QString& due);

// The flow unit whose passing ends the refund: 002 (audit) for products 3, 4, 29, 30, 35 and
// 101, 010 (quality check) for the others.
QString RefundCheckUnit(const QString& product);
// The refusal once the order passed that unit ("该业务已过质检,不能退费" / "...稽核..."), empty
// when the refund is permitted.
QString FlowRefusal(const QString& unit, bool hasFlow, bool unitPassed, bool atUnitNow);

// One line of the supplement list.
struct SupplementLine {
    QString name, due, favour, fact, item, wayName, print, way, state;
};

struct SupplementInput {
    QString order, askId, staffId, site, dueTotal, factTotal, payWay, city, payState, favourCode, initialType, bureau;
    bool hasFavours = false;
    QList<SupplementLine> lines;
};

// The supplement request: direction "+", FIELD24 empty (what tells it from a charge).
Fields SupplementFields(const SupplementInput& in);

// TfrmaddtollLHC: items 1059 and 1165 are refused for products 29, 30, 31, 35, 100 and 101.
bool LhcItemRefused(const QString& product, const QString& item);

}  // namespace refunds
