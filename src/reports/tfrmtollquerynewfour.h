// 2040126 一次性费用详单查询 (TFrmTollQueryNewfour)
//
// The fees per product with user kind and action: one list row per product and action, the
// number of orders it sums, one column per fee item, the row's total and the "合计" row; the
// city is that of the orders (a.city_id).
#pragma once

#include "tollquery.h"

class TFrmTollQueryNewfour : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNewfour(QWidget* parent = nullptr);
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;

private:
    QString conditions_;
};
