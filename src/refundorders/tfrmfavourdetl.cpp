/*
 * Configures the shared refund detail dialog for discount orders. A settled refund closes it with
 * Accepted, which TfrmOrdRefund uses to drop the row.
 */
#include "tfrmfavourdetl.h"

TfrmFavourDetl::TfrmFavourDetl(const QString& detail, QWidget* parent)
    : RefundDetailDialog({QStringLiteral("优惠工单详情"), true, QStringLiteral("您确定要进行退费处理吗？"),
                          QStringLiteral("执行退费操作成功！")},
                         detail, parent) {
    setObjectName(QStringLiteral("TfrmFavourDetl"));
}

void TfrmFavourDetl::Settled() { accept(); }
