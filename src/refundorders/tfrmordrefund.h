// 20312 优惠退差价管理 (TfrmOrdRefund)
//
// Lists the open discount price-difference refund orders of the chosen branch; "定单详情(&D)"
// (or a double click) opens 优惠工单详情 (TfrmFavourDetl), and a refund settled there leaves the
// list. Layout and algorithm shared with 20311: refundlistscreen.h.
#pragma once

#include "refundlistscreen.h"

class TfrmOrdRefund : public refundorders::RefundListScreen {
    Q_OBJECT
public:
    explicit TfrmOrdRefund(QWidget* parent = nullptr);

protected:
    void ShowDetail(QTreeWidgetItem* item, const QString& detail) override;
};
