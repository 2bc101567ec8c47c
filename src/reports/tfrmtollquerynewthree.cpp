/*
 * Runs the shared per-product query with user kind and order count, but without action or the city
 * column. query stores the conditions it used, so read gives readByProduct the same ones.
 */
#include "tfrmtollquerynewthree.h"

TFrmTollQueryNewThree::TFrmTollQueryNewThree(QWidget* parent)
    : TollQuery(QStringLiteral("一次性费用详单查询"), {QStringLiteral("序号"), QStringLiteral("产品"), QStringLiteral("定单数")}, parent) {}

namespace {
// userKind, withAction, orderCount, byCityColumn
const reports::TollQuery::ProductShape kShape{true, false, true, false};
}  // namespace

QString TFrmTollQueryNewThree::query() {
    const auto conds = conditions();
    if (!conds) return {};
    conditions_ = *conds;
    return productSql(conditions_, kShape);
}

int TFrmTollQueryNewThree::read(const QString& sql, reports::CrossTable& table) {
    return readByProduct(sql, conditions_, table, kShape);
}
