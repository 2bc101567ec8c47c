// 逾期工单详情 (TfrmOvdayDetl): an overdue refund order of 20311, shown read-only with its
// overdue reason; "退费处理" settles it (MBM_16_0045) and closes the dialog.
#pragma once

#include "refunddetaildialog.h"

class TfrmOvdayDetl : public refundorders::RefundDetailDialog {
    Q_OBJECT
public:
    explicit TfrmOvdayDetl(const QString& detail, QWidget* parent = nullptr);

protected:
    void Settled() override;
};
