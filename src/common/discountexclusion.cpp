/*
 * Checks whether a candidate discount rule clashes with a payment plan the order already carries.
 * It first reads the order's recorded plan ids, then every exclusion pair of the city with its
 * rule and plan names. It refuses at the first pair whose rule is the candidate and whose excluded
 * plan is recorded.
 */
#include "discountexclusion.h"

#include "query_p.h"
#include "sqlquote.h"

#include "ui/dialogs.h"

#include <QList>

namespace common {

namespace {

// One row of tpm_favour_mutex with the names of its discount rule and excluded plan.
struct ExclusionRule {
    QString ruleId;       // favour_rule_id
    QString excludedPlan; // mutex_favour_rule (a tpm_pay.pay_idea_id)
    QString ruleName;     // name1
    QString planName;     // name2
};

}  // namespace

bool DiscountExclusionCheck(const QString& order, const QString& city, QWidget* owner, bool showMessage,
                            const QString& candidateRule) {
    const QString orderId = order.trimmed();
    const QString cityId = city.trimmed();
    // A blank order passes before any query is sent.
    if (orderId.isEmpty()) return true;

    // The payment plans the order already carries.
    const detail::Rows plans = detail::ReadRows(
        QStringLiteral(" SELECT pay_idea_id,  favour_id  from tbm_user_favour ") +
            QStringLiteral(" where ework_id = ") + SqlText(orderId) + QStringLiteral(" and city_id = ") +
            SqlText(cityId) + QStringLiteral(" ") + QStringLiteral(" and init_pay_flag = '6' ") +
            QStringLiteral(" and state = '1' and pay_idea_id is not null "),
        true);
    if (!plans.ok || plans.rows.isEmpty()) return true;
    QStringList recordedPlans;
    // Only the first column, the plan id, is compared against the exclusion pairs below.
    for (const QStringList& row : plans.rows) recordedPlans << row.value(0);

    const detail::Rows rules = detail::ReadRows(
        QStringLiteral(" SELECT distinct a.favour_rule_id, a.mutex_favour_rule, a.mutex_type_id, a.attrib, "
                       "b.favour_rule_name as name1 ,c.pay_idea_name as name2  ") +
            QStringLiteral(" from tpm_favour_mutex a , tpm_favour b , tpm_pay c ") +
            QStringLiteral(" where a.favour_rule_id = b.favour_rule_id and a.mutex_favour_rule = c.pay_idea_id ") +
            QStringLiteral(" and a.city_id = ") + SqlText(cityId) +
            QStringLiteral(" and substr(b.object_id,1,2) = ") + SqlText(cityId) +
            QStringLiteral(" and  substr(b.object_id,1,2) = ") + SqlText(cityId) + QStringLiteral(" "),
        true);
    // An empty rule list is not refused here; it simply falls through the loop to true.
    if (!rules.ok) return true;

    const QString candidate = candidateRule.trimmed();
    for (const QStringList& row : rules.rows) {
        // Columns 2 and 3 (mutex_type_id, attrib) are read but play no part in the decision.
        const ExclusionRule rule{row.value(0), row.value(1), row.value(4), row.value(5)};
        // For example, candidate R1 with the pair (R1, P7) refuses only when P7 is among the
        // order's recorded plans.
        if (rule.ruleId != candidate) continue;
        if (!recordedPlans.contains(rule.excludedPlan)) continue;
        if (showMessage)
            ui::dialogs().message(owner, QStringLiteral("提示信息"),
                                  rule.ruleName + QStringLiteral("和") + rule.planName + QStringLiteral("不能同时享受！"),
                                  ui::Icon::Information);
        // The refusal holds even with showMessage off, so callers can test silently.
        return false;
    }
    return true;
}

}  // namespace common
