// 2040127 一次性费用详单查询 (TFrmTollQueryNewfive)
//
// The fees per product and action: one list row per product and action, the number of
// orders it sums, one column per fee item, the row's total and the "合计" row.
#pragma once

#include "tollquery.h"

class TFrmTollQueryNewfive : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNewfive(QWidget* parent = nullptr);
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;

private:
    QString conditions_;
};
