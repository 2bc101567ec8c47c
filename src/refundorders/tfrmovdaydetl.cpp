/*
 * Configures the shared refund detail dialog for overdue orders. Settling simply closes it instead
 * of accepting it.
 */
#include "tfrmovdaydetl.h"

TfrmOvdayDetl::TfrmOvdayDetl(const QString& detail, QWidget* parent)
    : RefundDetailDialog({QStringLiteral("逾期工单详情"), false, QStringLiteral("您确定要退费吗？"),
                          QStringLiteral("处理成功！")},
                         detail, parent) {
    setObjectName(QStringLiteral("TfrmOvdayDetl"));
}

void TfrmOvdayDetl::Settled() { close(); }
