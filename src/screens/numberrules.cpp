/*
 * Small screen rules for number maintenance: choosing the lookup row, cold-release confirmation,
 * switch action codes and the default history window.
 */
#include "numberrules.h"

namespace screens {

int LookupRowIndex(const QStringList& states) {
    for (int i = 0; i < states.size(); ++i)
        if (states[i].trimmed() == QLatin1String("03")) return i;
    // An empty list gives -1. For ["01","03","03"] the result is 1.
    return static_cast<int>(states.size()) - 1;
}

// 179 days asks for confirmation, while 180 or more does not.
bool ColdReleaseNeedsConfirm(int days) { return days < kColdDays; }

QString SwitchActionCode(const QString& action) {
    const QString a = action.trimmed();
    if (a == QStringLiteral("装")) return QStringLiteral("1");
    if (a == QStringLiteral("拆")) return QStringLiteral("2");
    return {};
}

HistoryWindow DefaultHistoryWindow(const QDate& serverDate) {
    // For server day D the window runs from D-1 at 08:00:00 to D at 07:59:59.
    return {serverDate.addDays(-1), QTime(8, 0, 0), serverDate, QTime(7, 59, 59)};
}

QString WindowEdge(const QDate& date, const QTime& time) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace screens
