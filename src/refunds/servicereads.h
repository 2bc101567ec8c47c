// The order reads of the refund and supplement screens: a named service at TBMAddr with the
// order as FIELD1 and FIELD2 ... FIELD(outputs + 1) as outputs. Each row holds its result
// fields 1 ... outputs (row[k - 1] is field k, carried in FIELD(k + 1)).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace refunds {

QList<QStringList> ReadOrderService(const QString& service, const QString& order, int outputs);

}  // namespace refunds
