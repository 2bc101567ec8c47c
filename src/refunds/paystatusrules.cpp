#include "paystatusrules.h"

namespace refunds {

QString PayStatusChangeRefusal(const QString& current, const QString& next) {
    if (next == current) return QStringLiteral("缴款状态未修改,不能保存!");
    if (current == QLatin1String("0") && next != QLatin1String("6"))
        return QStringLiteral("未缴费只能修改为免费，不能在其他状态之间修改!");
    if (current == QLatin1String("6") && next != QLatin1String("0"))
        return QStringLiteral("免费只能修改为未缴费，不能在其他状态之间修改!");
    // The picker is disabled for any other status; a change from one never leaves the counter.
    if (current != QLatin1String("0") && current != QLatin1String("6"))
        return QStringLiteral("只能在未缴费和免费之间修改缴款状态!");
    return {};
}

bool PayStatusEditable(const QString& current) { return current == QLatin1String("0") || current == QLatin1String("6"); }

bool PaymentMethodOffered(const QString& current, const QString& designatedSiteCount) {
    return PayStatusEditable(current) && designatedSiteCount.trimmed() == QLatin1String("1");
}

}  // namespace refunds
