/*
 * Holds the widget-free rules of the invoice reprint screen: the query gate and select over
 * finished orders, the per-order checks of the single and application-wide modes, the fee lines
 * for the counter and monthly forms, and the monthly positions. BillLines produces common::Invoice
 * lines. PlaceMonthly reads the total of those lines, so it must run after they are set.
 */
#include "printbillrules.h"

#include "common/sqlquote.h"

using common::SqlText;

namespace refunds {

BillQueryCheck CheckBillQuery(const BillQuery& q) {
    // An action type counts only together with a product or a pack; the old product never suffices
    // on its own.
    const bool enough = q.askOn || q.orderOn || q.numOn || q.userOn || (q.actionOn && (q.productOn || q.packOn));
    if (!enough) return BillQueryCheck::NoCondition;
    // The ids are trimmed, so blank text counts as empty.
    if ((q.askOn && q.ask.trimmed().isEmpty()) || (q.orderOn && q.order.trimmed().isEmpty())) return BillQueryCheck::EmptyKey;
    return BillQueryCheck::Ok;
}

QString BillQuerySql(const BillQuery& q) {
    QString sql = QStringLiteral("select ask_id,ework_id,to_char(action_type_id) no,product_id,pay_status,pay_method,initial_type_id,") +
                  QStringLiteral("addr,to_char(pack_id) no2,sub_oper_id,to_char(old_product_id) no4,user_name, site_id, sel_num ") +
                  QStringLiteral(" from tbm_oper_his where state = '1'");
    if (q.askOn) sql += QStringLiteral(" and ask_id=") + SqlText(q.ask.trimmed());
    if (q.orderOn) sql += QStringLiteral(" and ework_id = ") + SqlText(q.order.trimmed());
    // Each ticked condition is added on its own, so an action without a product or pack still
    // filters once another condition has made the query sufficient.
    if (q.actionOn) sql += QStringLiteral(" and to_char(action_type_id) = ") + SqlText(q.action);
    if (q.productOn) sql += QStringLiteral(" and product_id = ") + SqlText(q.product);
    if (q.packOn) sql += QStringLiteral(" and to_char(pack_id) = ") + SqlText(q.pack);
    // Matches user_name containing the trimmed text anywhere.
    if (q.userOn) sql += QStringLiteral(" and user_name like ") + SqlText(QLatin1Char('%') + q.user.trimmed() + QLatin1Char('%'));
    if (q.numOn) sql += QStringLiteral(" and sel_num = ") + SqlText(q.num.trimmed());
    if (q.oldProductOn) sql += QStringLiteral(" and to_char(old_product_id) = ") + SqlText(q.oldProduct);
    // In order-number order on every database: the merged invoice is the last row's, and a
    // database that stores a changed row elsewhere must not make another order the last one.
    sql += QStringLiteral(" order by ework_id");
    return sql;
}

QString SinglePrintRefusal(const QString& orderSite, const QString& loginSite, const QString& payStatus) {
    // The sites are compared trimmed. The site test runs first, so an unpaid order of another site
    // reports the site message.
    if (orderSite.trimmed() != loginSite.trimmed()) return QStringLiteral("您登录的点无权打印其它营业点的工单发票!");
    if (payStatus == QLatin1String("0")) return QStringLiteral("该业务尚未收费,不能打印发票!");
    if (payStatus == QLatin1String("3")) return QStringLiteral("该业务费用已经划入下一月,不能打印发票!");
    return {};
}

bool ApplicationModeTakes(const QString& orderSite, const QString& loginSite, const QString& payStatus) {
    // Applies the same three tests as SinglePrintRefusal, but silently; any status other than "0"
    // and "3" is taken when the sites match.
    return payStatus != QLatin1String("0") && payStatus != QLatin1String("3") && orderSite.trimmed() == loginSite.trimmed();
}

QList<common::InvoiceLine> BillLines(const QList<BillFee>& fees, int multiplier, bool monthly) {
    QList<common::InvoiceLine> lines;
    for (const BillFee& f : fees) {
        const bool print = f.print == QLatin1String("1");
        // Each amount is fact times multiplier; for example, fact 20.00 with multiplier -1 gives
        // -20.00.
        const common::Money amount = f.fact.times(std::int64_t(multiplier));
        // The monthly form keeps every row and carries its print flag. The counter form keeps only
        // paid rows whose print flag is on, so a skipped row leaves no gap.
        if (monthly)
            lines.append({f.name, amount, print});
        else if (print && f.state == QLatin1String("1"))
            lines.append({f.name, amount, true});
    }
    return lines;
}

void PlaceMonthly(common::Invoice& inv, bool merged) {
    inv.dateAtBottom = true;
    // The total comes from the lines already in inv, so this must run after they are set.
    const bool negative = common::InvoiceTotal(inv).isNegative();
    // A merged or negative total moves the words left to x 310, otherwise they sit at 400. A
    // merged invoice also moves the words down to y 615, the figure's row.
    inv.wordsX = merged || negative ? 310 : 400;
    inv.wordsY = merged ? 615 : 500;
    inv.figureY = 615;
    inv.staffY = 650;
}

}  // namespace refunds
