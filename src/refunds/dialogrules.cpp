#include "dialogrules.h"

namespace refunds {
QString AmountOrZero(const QString& text) { return text; }
common::Money CappedDiscount(common::Money due, common::Money discount) { return discount > due ? due : discount; }
QString PaymentState(const QString& payWayCode) { return payWayCode == QLatin1String("01") ? "1" : "0"; }
bool PercentThresholdsValid(const QStringList&) { return true; }
bool RuleNeedsSerial(const QString&, bool) { return false; }
bool RuleNeedsBoundNumber(const QString&) { return false; }
bool RuleRefusedOnPhsProduct(const QString&) { return false; }
}  // namespace refunds
