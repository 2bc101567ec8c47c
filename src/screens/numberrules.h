// Rules of the number maintenance screens, without widgets.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace screens {

// The row a number lookup shows: the first in use ("03"), else the last; -1 for no row.
int LookupRowIndex(const QStringList& states);

// A cold number may be released without asking from its 180th day after removal on.
constexpr int kColdDays = 180;
bool ColdReleaseNeedsConfirm(int days);

// "装" -> "1", "拆" -> "2", anything else "".
QString SwitchActionCode(const QString& action);

// The default window of the function history: from 08:00:00 of the day before the server's
// day to 07:59:59 of the server's day.
struct HistoryWindow {
    QDate beginDate;
    QTime beginTime;
    QDate endDate;
    QTime endTime;
};
HistoryWindow DefaultHistoryWindow(const QDate& serverDate);

// FIELD1 / FIELD2 of the history query: date + " " + time.
QString WindowEdge(const QDate& date, const QTime& time);

}  // namespace screens
