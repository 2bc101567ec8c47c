// 2040130 一次性费用详单查询 (TFrmTollQueryNewSix)
//
// The fees per product and user kind: one list row per product, one column per fee item,
// the product's total and the "合计" row; the city is that of the orders (a.city_id).
#pragma once

#include "tollquery.h"

class TFrmTollQueryNewSix : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNewSix(QWidget* parent = nullptr);
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;

private:
    QString conditions_;
};
