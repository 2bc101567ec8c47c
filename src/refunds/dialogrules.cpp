/*
 * Small widget-free checks used by the charging dialogs: an amount fallback, a discount cap, a
 * payment state, the threshold sum and the rule-id ranges for discount activities.
 */
#include "dialogrules.h"

#include "common/fields.h"

namespace refunds {

using common::Money;

QString AmountOrZero(const QString& text) { return common::IsNumber(text) ? text : QStringLiteral("0"); }

// A discount equal to the due amount is kept as is; for example, due 50 with discount 80 gives 50.
Money CappedDiscount(Money due, Money discount) { return discount > due ? due : discount; }

QString PaymentState(const QString& payWayCode) {
    return payWayCode.trimmed() == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("0");
}

bool PercentThresholdsValid(const QStringList& percentThresholds) {
    Money sum;
    for (const QString& text : percentThresholds) {
        const std::optional<Money> value = Money::parse(text);
        if (!value) return false;
        sum += *value;
    }
    // The sum must be a whole multiple of 100 yuan, compared in micros: 30+70 passes and 30+60
    // fails. An empty list sums to 0 and passes.
    return sum.micros() % (Money::fromYuan(100).micros()) == 0;
}

namespace {

// The rule id as a number; -1 when it is not one.
int ruleNumber(const QString& ruleId) {
    bool ok = false;
    // Surrounding spaces are ignored. The -1 returned for an unparseable id falls in none of the
    // ranges below, so such an id needs nothing.
    const int n = ruleId.trimmed().toInt(&ok);
    return ok ? n : -1;
}

bool within(int n, int low, int high) { return n >= low && n <= high; }

}  // namespace

bool RuleNeedsSerial(const QString& ruleId, bool withModelCheck) {
    const int n = ruleNumber(ruleId);
    // All ranges are inclusive. Rules 36, 40 and 47 count only when withModelCheck is false.
    if (within(n, 2, 9) || within(n, 13, 35)) return true;
    return !withModelCheck && (n == 36 || n == 40 || n == 47);
}

bool RuleNeedsBoundNumber(const QString& ruleId) {
    const int n = ruleNumber(ruleId);
    return within(n, 2, 9) || within(n, 13, 16) || within(n, 17, 24) || within(n, 32, 35);
}

bool RuleRefusedOnPhsProduct(const QString& ruleId) {
    const int n = ruleNumber(ruleId);
    return n == 36 || n == 40 || n == 47;
}

}  // namespace refunds
