/*
 * Turns the one-net agreement screen's inputs into filter text, add-customer refusals, list dates,
 * PHS member codes and the queued item fields, with no widgets involved.
 */
#include "agreementrules.h"

#include "common/sqlquote.h"

namespace screens {

// Each case gives one " and ..." clause to append after the query's other conditions; a value
// outside the enum gives an empty string.
QString ClientFilter(ClientQuery by, const QString& value) {
    switch (by) {
    case ClientQuery::ByType:
        return QStringLiteral(" and client_type=") + common::SqlText(value);
    case ClientQuery::ByClientId:
        return QStringLiteral(" and client_id=") + common::SqlText(value);
    case ClientQuery::ByName:
        // The wildcards go inside the quoted text, so a value such as abc matches any name
        // containing it.
        return QStringLiteral(" and client_name like ") + common::SqlText(QLatin1Char('%') + value + QLatin1Char('%'));
    case ClientQuery::ByYhType:
        return QStringLiteral(" and yh_type=") + common::SqlText(value);
    }
    return {};
}

QString CustomerAddRefusal(const QString& id, const QString& name, const QString& type, const QString& protocol) {
    // Checks run in a fixed order and the first failing one wins; each value is trimmed first, so
    // blanks count as empty.
    if (id.trimmed().isEmpty()) return QStringLiteral("客户编号不能为空");
    if (name.trimmed().isEmpty()) return QStringLiteral("客户名称不能为空");
    if (type.trimmed().isEmpty()) return QStringLiteral("协议类型不能为空");
    if (protocol.trimmed().isEmpty()) return QStringLiteral("协议编号不能为空");
    // Type "Q" is refused only after all four fields are known to be filled.
    if (type.trimmed() == QLatin1String("Q")) return QStringLiteral("新增协议类型不能为4位");
    return {};
}

QDate DateFromListText(const QString& text) {
    // Texts shorter than ten characters give an invalid date. The separators at positions 4 and 7
    // are not checked, and non-digit parts read as 0, which also yields an invalid date.
    if (text.size() < 10) return {};
    return QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

PhsMember PhsMemberOf(const QString& agreementType) {
    const QString t = agreementType.trimmed();
    if (t == QLatin1String("1")) return {QStringLiteral("03"), QStringLiteral("Q")};
    if (t == QLatin1String("2")) return {QStringLiteral("03"), QStringLiteral("D")};
    if (t == QLatin1String("3")) return {QStringLiteral("04"), QStringLiteral("X")};
    // An unknown code gives a member with both strings empty.
    return {};
}

QList<QPair<int, QString>> ItemFields(const QString& protocol, const QList<QPair<QString, QString>>& items) {
    // For two items the result is FIELD1, then 2,3,4, then 2,3,4, then 5 "1", which is eight
    // pairs. With no items it is just {1, protocol} and {5, "2"}.
    QList<QPair<int, QString>> f{{1, protocol}};
    for (const auto& [code, fee] : items) f << qMakePair(2, code) << qMakePair(3, fee) << qMakePair(4, QStringLiteral("1"));
    f << qMakePair(5, items.isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
    return f;
}

}  // namespace screens
