/*
 * Adds a 处理局 condition to the shared one-off fee query and sums paid cash per fee item and hall.
 * On show, the combo is filled with sites of type 1 whose id starts with the login's city id.
 * extraCondition adds the object filter only when the box is ticked. read makes one row per item
 * name and one column per hall name.
 */
#include "tfrmtollquerynewtwo.h"

#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>

TFrmTollQueryNewTwo::TFrmTollQueryNewTwo(QWidget* parent)
    : TollQuery(QStringLiteral("一次性费用详单查询"), {QStringLiteral("序号"), QStringLiteral("科目")}, parent) {
    chkObject = new QCheckBox(QStringLiteral("处理局"), conditionsBox());
    chkObject->setObjectName(QStringLiteral("chkObject"));
    CBObject = new QComboBox(conditionsBox());
    CBObject->setObjectName(QStringLiteral("CBObject"));
    CBObject->setMinimumWidth(140);
    addCondition(chkObject, CBObject, 4, 0);
}

void TFrmTollQueryNewTwo::FormShow() {
    // The base class's show runs first; only then is the combo list loaded.
    TollQuery::FormShow();
    common::FillCodeCombo(CBObject, "site_id", "site_name", false,
                          " where site_type_id='1' and site_id like " + common::SqlText(TGloble::login().cityid + "%"),
                          "tsm_site_organ");
}

bool TFrmTollQueryNewTwo::extraCondition(QString& sql) {
    // When unticked, there is no filter and no failure.
    if (!chkObject->isChecked()) return true;
    bool ok = true;
    const QString code = pickedCode(CBObject, chkObject, ok);
    // The clause is appended even when pickedCode reports a failure; the false return is what
    // carries that failure to the caller.
    sql += " and a.object_id=" + common::SqlText(code);
    return ok;
}

QString TFrmTollQueryNewTwo::query() {
    const auto conds = conditions();
    if (!conds) return {};
    return "select c.acct_item_type_name,g.site_name ,sum(pay_sub_cash) pay_sub_cash "
           "  from tbm_oper_his a, tbm_pay_info b, tpm_acct_item_type c, tsm_site_organ g, tpm_product d" +
           joins(false) + cityScope(false) + *conds +
           " group by  c.acct_item_type_name,   site_name, g.site_id"
           // The items by name, the halls (columns, as they are first met) by their code.
           " order by c.acct_item_type_name, g.site_id";
}

int TFrmTollQueryNewTwo::read(const QString& sql, reports::CrossTable& table) {
    return readCross(sql, table, {QStringLiteral("ACCT_ITEM_TYPE_NAME")}, {QStringLiteral("ACCT_ITEM_TYPE_NAME")},
                     QStringLiteral("SITE_NAME"), QStringLiteral("PAY_SUB_CASH"));
}
