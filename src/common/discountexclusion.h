// Discount exclusion: some discounts may not be combined with a payment plan the order already
// carries. The pairs (discount rule, excluded payment plan) are kept per city in
// tpm_favour_mutex.
#pragma once

#include <QString>

class QWidget;

namespace common {

// True when the candidate discount rule may be added to the order; false at the first rule of
// the candidate whose excluded plan is among the order's recorded plans (tbm_user_favour with
// init_pay_flag '6', state '1' and a plan id). When showMessage is set the clash is shown as
// rule name + "和" + plan name + "不能同时享受！" (title "提示信息"). A blank order number, an
// order without recorded plans, and a read that fails all pass. Reads go through the gateway
// at PUBAddr with the call log on.
bool DiscountExclusionCheck(const QString& order, const QString& city, QWidget* owner, bool showMessage,
                            const QString& candidateRule);

}  // namespace common
