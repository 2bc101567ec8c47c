/*
 * Defines the fee detail query on top of TollQuery. The constructor fixes the title and the
 * leading columns. query assembles the select from the base class's joins, city scope and ticked
 * conditions. read turns the rows into a cross table keyed by order, with one column per fee item
 * name.
 */
#include "tfrmtollquerynew.h"

#include "common/sqlquote.h"

TFrmTollQueryNew::TFrmTollQueryNew(QWidget* parent)
    : TollQuery(QStringLiteral("费用详单查询"),
                {QStringLiteral("序号"), QStringLiteral("接入号"), QStringLiteral("定单"), QStringLiteral("用户名"),
                 QStringLiteral("甲乙类"), QStringLiteral("产品"), QStringLiteral("动作"), QStringLiteral("收费营业厅"),
                 QStringLiteral("收费员工")},
                parent) {}

QString TFrmTollQueryNew::query() {
    const auto conds = conditions();
    // An incomplete condition has already shown its message; the empty select tells the caller not
    // to run.
    if (!conds) return {};
    // Sums paid cash per order, item, hall and staff, with user_type taken from userKindSql; the
    // having clause drops groups whose sum is zero.
    return "SELECT a.ework_id, a.sel_num,f.staff_name,g.site_name,"
           "       " + userKindSql() + " user_type,"
           "       a.user_name, d.product_name, e.action_type_name, sum(b.pay_sub_cash) pay_sub_cash,               "
           "       c.acct_item_type_name"
           "  FROM tbm_oper_his a, tbm_pay_info b, tpm_acct_item_type c, tpm_product d, tpm_action_type e,"
           "       tsm_staff f, tsm_site_organ g" +
           joins(true) + cityScope(false) + *conds +
           " group by a.ework_id, a.sel_num,'1' ,"
           "       a.user_name, d.product_name, e.action_type_name,"
           "       c.acct_item_type_name,staff_name,site_name, g.site_id, f.staff_id"
           " having sum(b.pay_sub_cash)!=0"
           // The rows (and the item columns, as they are first met) in the order of the orders,
           // an order's items by name, an item paid in several halls hall by hall.
           " order by a.ework_id, c.acct_item_type_name, g.site_id, f.staff_id";
}

int TFrmTollQueryNew::read(const QString& sql, reports::CrossTable& table) {
    // EWORK_ID is the row key, the eight listed fields are the row's describing columns,
    // ACCT_ITEM_TYPE_NAME gives the column and PAY_SUB_CASH the value.
    return readCross(sql, table, {QStringLiteral("EWORK_ID")},
                     {QStringLiteral("SEL_NUM"), QStringLiteral("EWORK_ID"), QStringLiteral("USER_NAME"),
                      QStringLiteral("USER_TYPE"), QStringLiteral("PRODUCT_NAME"), QStringLiteral("ACTION_TYPE_NAME"),
                      QStringLiteral("SITE_NAME"), QStringLiteral("STAFF_NAME")},
                     QStringLiteral("ACCT_ITEM_TYPE_NAME"), QStringLiteral("PAY_SUB_CASH"));
}
