// 2040123 费用详单查询 (TFrmTollQueryNew)
//
// The fee detail query: one list row per order (接入号, 定单, 用户名, 甲乙类, 产品, 动作,
// 收费营业厅, 收费员工), one column per fee item paid, the order's total and the "合计" row.
#pragma once

#include "tollquery.h"

class TFrmTollQueryNew : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNew(QWidget* parent = nullptr);

    // The select of the conditions ticked now (empty after a message when one is incomplete).
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;
};
