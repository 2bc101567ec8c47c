// 2040124 一次性费用详单查询 (TFrmTollQueryNewTwo)
//
// The fee summary per item and paying hall: one list row per fee item (科目), one column per
// hall that took its fees, the item's total and the "合计" row; a further condition 处理局
// (the orders' branch).
#pragma once

#include "tollquery.h"

class QCheckBox;
class QComboBox;

class TFrmTollQueryNewTwo : public reports::TollQuery {
    Q_OBJECT
public:
    explicit TFrmTollQueryNewTwo(QWidget* parent = nullptr);
    QString query() override;

protected:
    int read(const QString& sql, reports::CrossTable& table) override;
    void FormShow() override;
    bool extraCondition(QString& sql) override;

private:
    QCheckBox* chkObject = nullptr;
    QComboBox* CBObject = nullptr;
};
