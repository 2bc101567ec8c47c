/*
 * Runs the shared per-product query with user kind and the city column, but without action or
 * order count. conditions_ keeps what query built, so read passes the same conditions on.
 */
#include "tfrmtollquerynewsix.h"

TFrmTollQueryNewSix::TFrmTollQueryNewSix(QWidget* parent)
    : TollQuery(QStringLiteral("一次性费用详单查询"), {QStringLiteral("序号"), QStringLiteral("产品")}, parent) {}

namespace {
// userKind, withAction, orderCount, byCityColumn
const reports::TollQuery::ProductShape kShape{true, false, false, true};
}  // namespace

QString TFrmTollQueryNewSix::query() {
    const auto conds = conditions();
    if (!conds) return {};
    conditions_ = *conds;
    return productSql(conditions_, kShape);
}

int TFrmTollQueryNewSix::read(const QString& sql, reports::CrossTable& table) {
    return readByProduct(sql, conditions_, table, kShape);
}
