/*
 * Holds the widget-free rules of the install-first-charge-later screen: a gate that refuses an
 * insufficient search, the select built from the ticked conditions, the filter that keeps unpaid
 * deferred fees, the cells of a selected-fee row and the field groups of the collection request.
 * DeferredSearchSql does not check sufficiency itself, so DeferredSearchRefusal must run first and
 * the select is built only when it returns empty. The fee functions then work on the records read
 * for the chosen order and keep them in the order read.
 */
#include "afterfinishrules.h"

#include "common/sqlquote.h"

namespace refunds {

using common::SqlText;

QString DeferredSearchRefusal(const DeferredSearch& s) {
    // An action type counts only together with a product or a pack, and the old product never
    // makes the search sufficient on its own.
    const bool enough = s.ask || s.order || s.number || s.user || (s.action && (s.product || s.pack));
    if (!enough) return QStringLiteral("请选择查询条件或满足要求的查询条件");
    // Whitespace-only ids count as empty, which matches the trimmed values DeferredSearchSql puts
    // into the select.
    if (s.ask && s.askId.trimmed().isEmpty()) return QStringLiteral("申请单号为空");
    if (s.order && s.orderId.trimmed().isEmpty()) return QStringLiteral("定单号为空");
    return {};
}

namespace {

// A numeric code compares unquoted with the number column; anything else goes in quotes.
QString numericCode(const QString& code) {
    // Empty text is not numeric, so it is quoted. Only ASCII digits pass, so non-ASCII digits that
    // QChar::isDigit accepts are quoted too: "12" stays 12, while "1a" goes through SqlText.
    bool digits = !code.isEmpty();
    for (QChar c : code) digits = digits && c.isDigit() && c.unicode() < 128;
    return digits ? code : SqlText(code);
}

}  // namespace

QString DeferredSearchSql(const DeferredSearch& s) {
    // state = '1' restricts the search to rows in that state, and distinct drops duplicate rows.
    // Each ticked condition is then appended with and, in the fixed order below.
    QString sql = QStringLiteral("select distinct ask_id,ework_id,action_type_id ,") +
                  QStringLiteral(" product_id,pay_status,pay_method,initial_type_id, protocol_id ,complete_flag,") +
                  QStringLiteral("addr,pack_id,sub_oper_id,old_product_id,user_name, site_id, sel_num ") +
                  QStringLiteral(" from tbm_oper_list where state = '1' ");
    if (s.ask) sql += QStringLiteral(" and ask_id=") + SqlText(s.askId.trimmed());
    if (s.order) sql += QStringLiteral(" and ework_id = ") + SqlText(s.orderId.trimmed());
    // With an action and a product, a numeric action code compares unquoted; for example "12"
    // yields action_type_id = 12.
    if (s.action && s.product)
        sql += QStringLiteral(" and action_type_id = ") + numericCode(s.actionCode) + QStringLiteral(" and product_id = ") +
               SqlText(s.productCode);
    // With a pack, the action is compared as text through to_char. If product and pack are both
    // ticked, both blocks are added and the action is tested twice.
    if (s.action && s.pack)
        sql += QStringLiteral(" and to_char(action_type_id) = ") + SqlText(s.actionCode) +
               QStringLiteral(" and to_char(pack_id) = ") + SqlText(s.packCode);
    // The trimmed user name matches anywhere in user_name: "abc" becomes '%abc%' before quoting.
    if (s.user) sql += QStringLiteral(" and user_name like ") + SqlText(QLatin1Char('%') + s.userName.trimmed() + QLatin1Char('%'));
    if (s.number) sql += QStringLiteral(" and sel_num = ") + SqlText(s.numberText.trimmed());
    // The old product applies only together with an action and a product. It repeats their tests,
    // so it only narrows the earlier block by old_product_id.
    if (s.action && s.product && s.oldProduct)
        sql += QStringLiteral(" and to_char(action_type_id) = ") + SqlText(s.actionCode) + QStringLiteral(" and product_id = ") +
               SqlText(s.productCode) + QStringLiteral(" and to_char(old_product_id) = ") + SqlText(s.oldProductCode);
    return sql;
}

QList<DeferredFee> UnpaidDeferredFees(const QList<DeferredFee>& read) {
    QList<DeferredFee> out;
    for (const DeferredFee& f : read)
        if (f.state != QLatin1String("1")) out.append(f);
    return out;
}

QStringList SelectedFeeCells(const DeferredFee& f, const QString& wayName) {
    // The order must match the columns of the selected-fee list. The constants fill 本次处理的 with "0"
    // and 是否基本费用 with "1", and leave the note empty.
    return {f.name,
            f.due,
            f.favour,
            f.fact,
            f.item,
            wayName,
            f.print == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"),
            f.way,
            f.print,
            f.state,
            f.state == QLatin1String("1") ? QStringLiteral("已缴") : QStringLiteral("未缴"),
            QStringLiteral("0"),
            QStringLiteral("1"),
            QString(),
            f.record};
}

QList<QStringList> CollectFieldGroups(const QString& order, const QList<DeferredFee>& fees, const QString& staff,
                                      const QString& site) {
    QList<QStringList> out;
    // Produces one group per fee in the fees' order, with the same staff and site repeated in each
    // group.
    for (const DeferredFee& f : fees) out.append({order, f.item, staff, site, f.record});
    return out;
}

}  // namespace refunds
