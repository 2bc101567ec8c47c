// The plain rules of the charging companion dialogs, apart from the widgets.
#pragma once

#include "common/money.h"

#include <QString>
#include <QStringList>

namespace refunds {

// 选择补交科目: an amount field left with text that is not a number (IsNumber) becomes "0".
QString AmountOrZero(const QString& text);

// 选择补交科目: the discount kept for a due amount -- never more than the due amount.
common::Money CappedDiscount(common::Money due, common::Money discount);

// 选择补交科目: the state of an item by its payment-method code: "1" paid for "01", else "0".
QString PaymentState(const QString& payWayCode);

// 帐户关系维护: the percentage thresholds (rows of threshold type "1") must add up to a
// multiple of 100 (none at all passes). False when they do not, or when one is not a number.
bool PercentThresholdsValid(const QStringList& percentThresholds);

// 优惠活动选择, city "01": whether a discount rule asks for a handset serial.
//   withModelCheck false ("确定(&C)"): rules 2-9, 13-35, 36, 40 and 47;
//   withModelCheck true  ("串码输入"):  rules 2-9 and 13-35.
bool RuleNeedsSerial(const QString& ruleId, bool withModelCheck);
// Rules that need a bound number on product "3" when the order has none: 2-9, 13-16, 17-24
// and 32-35 (only when the order has no bound number) ...
bool RuleNeedsBoundNumber(const QString& ruleId);
// ... and 36, 40 and 47, refused on product "3" in any case.
bool RuleRefusedOnPhsProduct(const QString& ruleId);

}  // namespace refunds
