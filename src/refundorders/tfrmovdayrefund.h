// 20311 逾期退款管理 (TfrmOvDayRefund)
//
// Lists the open overdue refund orders (of the chosen site when "处理点：" is ticked);
// "定单详情(&D)" (or a double click) opens 逾期工单详情 (TfrmOvdayDetl), and the list is
// refreshed when it closes. Layout and algorithm shared with 20312: refundlistscreen.h.
#pragma once

#include "refundlistscreen.h"

class TfrmOvDayRefund : public refundorders::RefundListScreen {
    Q_OBJECT
public:
    explicit TfrmOvDayRefund(QWidget* parent = nullptr);

protected:
    void ShowDetail(QTreeWidgetItem* item, const QString& detail) override;
};
