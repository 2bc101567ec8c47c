// 优惠工单详情 (TfrmFavourDetl): a discount price-difference refund order of 20312, shown
// read-only; "退费处理" settles it (MBM_16_0045 with FIELD3 "1") and closes with Accepted.
#pragma once

#include "refunddetaildialog.h"

class TfrmFavourDetl : public refundorders::RefundDetailDialog {
    Q_OBJECT
public:
    explicit TfrmFavourDetl(const QString& detail, QWidget* parent = nullptr);

protected:
    void Settled() override;
};
