// 2040125 一次性费用详单查询 (TFrmTollQueryNewThree)
//
// The fees per product and user kind ("普通电话(甲种)"): one list row per product, the
// number of orders it sums, one column per fee item, the product's total and the "合计" row.
#pragma once

#include "tollquery.h"

class TFrmTollQueryNewThree : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNewThree(QWidget* parent = nullptr);
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;

private:
    QString conditions_;
};
