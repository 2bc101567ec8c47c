/*
 * Runs the shared per-product query with action and order count but without user kind or the city
 * column. query keeps the ticked conditions so that read passes the same text to readByProduct.
 */
#include "tfrmtollquerynewfive.h"

TFrmTollQueryNewfive::TFrmTollQueryNewfive(QWidget* parent)
    : TollQuery(QStringLiteral("一次性费用详单查询"), {QStringLiteral("序号"), QStringLiteral("产品"), QStringLiteral("动作"), QStringLiteral("定单数")}, parent) {}

namespace {
// userKind, withAction, orderCount, byCityColumn
const reports::TollQuery::ProductShape kShape{false, true, true, false};
}  // namespace

QString TFrmTollQueryNewfive::query() {
    const auto conds = conditions();
    if (!conds) return {};
    conditions_ = *conds;
    return productSql(conditions_, kShape);
}

int TFrmTollQueryNewfive::read(const QString& sql, reports::CrossTable& table) {
    return readByProduct(sql, conditions_, table, kShape);
}
