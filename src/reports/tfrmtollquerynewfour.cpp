/*
 * Runs the shared per-product query with all four shape flags set. query saves the ticked
 * conditions in conditions_ so that read gives readByProduct the same text the select was built
 * from.
 */
#include "tfrmtollquerynewfour.h"

TFrmTollQueryNewfour::TFrmTollQueryNewfour(QWidget* parent)
    : TollQuery(QStringLiteral("一次性费用详单查询"), {QStringLiteral("序号"), QStringLiteral("产品"), QStringLiteral("动作"), QStringLiteral("定单数")}, parent) {}

namespace {
// userKind, withAction, orderCount, byCityColumn
const reports::TollQuery::ProductShape kShape{true, true, true, true};
}  // namespace

QString TFrmTollQueryNewfour::query() {
    const auto conds = conditions();
    if (!conds) return {};
    conditions_ = *conds;
    return productSql(conditions_, kShape);
}

int TFrmTollQueryNewfour::read(const QString& sql, reports::CrossTable& table) {
    return readByProduct(sql, conditions_, table, kShape);
}
