// The rules of install-first-charge-later 20314 (TTollAfterFinish), without widgets: the
// search over the orders in progress, the deferred fee records an order still owes, the
// collection request and the invoice lines.
#pragma once

#include "common/money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace refunds {

// The ticked conditions of "查询条件" and their values (codes for the pickers).
struct DeferredSearch {
    bool ask = false, order = false, action = false, product = false, pack = false, user = false, number = false,
         oldProduct = false;
    QString askId, orderId, actionCode, productCode, packCode, userName, numberText, oldProductCode;
};

// Why the search cannot run, or empty: "请选择查询条件或满足要求的查询条件" when no sufficient
// condition is ticked (ask id, order id, number, user name, or action type with product or
// pack), "申请单号为空" / "定单号为空" for a ticked id left empty.
QString DeferredSearchRefusal(const DeferredSearch& s);

// The select on tbm_oper_list with the ticked conditions in their order.
QString DeferredSearchSql(const DeferredSearch& s);

// One fee record of an order deferred to the installation team or until after installation.
struct DeferredFee {
    QString item;      // pay_sub_id
    QString name;      // fee-item name
    QString due, favour, fact;  // must_cash, favour_cash, pay_sub_cash as read
    QString way;       // initial_type_id
    QString print;     // print_flag of the fee item
    QString state;     // "1" paid
    QString record;    // pay_record
};

// The records still to collect: those whose state is not "1", in the order read.
QList<DeferredFee> UnpaidDeferredFees(const QList<DeferredFee>& read);

// The cells of a "选定费用科目" row: caption name; 应收金额, 优惠金额, 实收金额, acct_type_id,
// 付款方式 (wayName), 打印, initial_type_id, print, state, 状态, 本次处理的, 是否基本费用, note,
// pay_record.
QStringList SelectedFeeCells(const DeferredFee& fee, const QString& wayName);

// The FIELD1..FIELD5 group of each record for MBM_04_0036: order, item, staff, site, record.
QList<QStringList> CollectFieldGroups(const QString& order, const QList<DeferredFee>& fees, const QString& staff,
                                      const QString& site);

}  // namespace refunds
