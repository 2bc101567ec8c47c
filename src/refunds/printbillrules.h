// Rules of 发票打印窗口 (TFrmprintbill): the query conditions, which orders may be printed,
// and the invoice lines and positions of the reprint (counter form and monthly form).
#pragma once

#include "common/invoicelayout.h"
#include "common/money.h"

#include <QList>
#include <QString>

namespace refunds {

// The switched-on query conditions of the screen (a condition counts only when its box is
// ticked; codes are the pickers' codes).
struct BillQuery {
    bool askOn = false, orderOn = false, actionOn = false, productOn = false, packOn = false, userOn = false, numOn = false,
         oldProductOn = false;
    QString ask, order, action, product, pack, user, num, oldProduct;
};

enum class BillQueryCheck {
    Ok,
    NoCondition,  // "请选择查询条件或满足要求的查询条件"
    EmptyKey,     // the application or order box is ticked without a value: nothing happens
};

// At least one of application, order, number, user name, or action type together with product
// or pack.
BillQueryCheck CheckBillQuery(const BillQuery& q);
// The select on tbm_oper_his with the switched-on conditions in the screen's order; every value
// quoted.
QString BillQuerySql(const BillQuery& q);

// Why the single mode refuses an order (empty when it may be printed): another site's order,
// an unpaid order, an order carried into next month.
QString SinglePrintRefusal(const QString& orderSite, const QString& loginSite, const QString& payStatus);
// Whether the application-wide modes print the order.
bool ApplicationModeTakes(const QString& orderSite, const QString& loginSite, const QString& payStatus);

// One fee record of the order (a row of LvSelectedTollList).
struct BillFee {
    QString name;
    common::Money fact;
    QString print;  // "1" / "0"
    QString state;  // "1" paid / "0" unpaid
};

// The fee lines of the reprint, each received amount times the multiplier: on the counter form
// only the paid rows whose print flag is on (one line each, no gaps); on the monthly form every
// row keeps its place and prints when its print flag is on, whatever its state.
QList<common::InvoiceLine> BillLines(const QList<BillFee>& fees, int multiplier, bool monthly);

// Moves the total, words, staff and date to the monthly form's places (merged: the merged
// invoice's words line).
void PlaceMonthly(common::Invoice& inv, bool merged);

}  // namespace refunds
