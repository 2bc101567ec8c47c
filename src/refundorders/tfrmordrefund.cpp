/*
 * Opens the discount detail dialog for the chosen row and removes that row only when the dialog
 * reports Accepted, meaning the refund was settled.
 */
#include "tfrmordrefund.h"

#include "tfrmfavourdetl.h"

#include <QPointer>

TfrmOrdRefund::TfrmOrdRefund(QWidget* parent)
    : RefundListScreen(refundorders::ListKind::Discount, QStringLiteral("优惠退差价管理"), parent) {
    setObjectName(QStringLiteral("TfrmOrdRefund"));
}

void TfrmOrdRefund::ShowDetail(QTreeWidgetItem* item, const QString& detail) {
    // The QPointer becomes null if the dialog is destroyed during exec, and deleting a null
    // pointer does nothing.
    QPointer<TfrmFavourDetl> dialog = new TfrmFavourDetl(detail, this);
    const int result = dialog->exec();
    delete dialog;
    if (result == QDialog::Accepted) RemoveRow(item);
}
