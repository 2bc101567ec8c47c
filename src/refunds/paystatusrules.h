// The rules of the pay-status reset screen 20307 (TFrmsetpaystatu), without widgets: which
// changes of an order's pay status the counter may make, and when the status picker and the
// payment-method controls are offered.
#pragma once

#include <QString>

namespace refunds {

// The refusal of changing the pay status from current to next, or empty when the change may be
// sent: only unpaid ("0") to free ("6") and back.
QString PayStatusChangeRefusal(const QString& current, const QString& next);

// The status picker is enabled only for an unpaid or a free order.
bool PayStatusEditable(const QString& current);

// The payment-method controls show for an unpaid or free order when the operator's site is the
// designated one (the count of the operator's site named like '%10060%' is "1").
bool PaymentMethodOffered(const QString& current, const QString& designatedSiteCount);

}  // namespace refunds
