/*
 * Opens the overdue detail dialog for a row and, whatever its result, reloads the whole list
 * through BitBtn3Click instead of removing the row.
 */
#include "tfrmovdayrefund.h"

#include "tfrmovdaydetl.h"

#include <QPointer>

TfrmOvDayRefund::TfrmOvDayRefund(QWidget* parent)
    : RefundListScreen(refundorders::ListKind::Overdue, QStringLiteral("逾期退款管理"), parent) {
    setObjectName(QStringLiteral("TfrmOvDayRefund"));
}

void TfrmOvDayRefund::ShowDetail(QTreeWidgetItem*, const QString& detail) {
    QPointer<TfrmOvdayDetl> dialog = new TfrmOvdayDetl(detail, this);
    dialog->exec();
    delete dialog;
    BitBtn3Click();
}
