/*
 * Provides the base for fee list queries. It builds the shared condition widgets, fills their
 * combos when shown, and turns the checked conditions into SQL. conditions() produces a run of
 * clauses that each start with AND, or nothing when a needed choice is missing. Subclasses can add
 * their own clauses through extraCondition. The static helpers give the shared FROM and join text,
 * the city scope and the product grouping query. readByProduct reads the results into a CrossTable
 * keyed by product, and optionally by action. It also fills each row's order count with a second
 * query.
 */
#include "tollquery.h"

#include "common/fields.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimeEdit>

namespace reports {

namespace {

// Joins the date and time into one quoted "yyyy-MM-dd HH:mm:ss" string and gives Oracle the
// matching format mask.
QString toDate(const QDateEdit* date, const QTimeEdit* time) {
    return "to_date(" +
           common::SqlText(date->date().toString(QStringLiteral("yyyy-MM-dd")) + " " +
                           time->time().toString(QStringLiteral("HH:mm:ss"))) +
           ",'yyyy-mm-dd hh24:mi:ss')";
}

}  // namespace

// Every widget is parented to the conditions box and named after its member. The date row is grid
// row 0. The nine check/control pairs then fill three per grid row: pair i goes to row 1 + i / 3
// and columns 2·(i % 3) and 2·(i % 3) + 1. For example, i = 4 (ChkBoxAcct) lands in row 2, columns
// 2 and 3.
TollQuery::TollQuery(const QString& caption, const QStringList& fixedColumns, QWidget* parent)
    : ListQuery(caption, fixedColumns, parent) {
    QWidget* box = conditionsBox();
    QGridLayout* grid = conditionsGrid();
    auto check = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, box);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(140);
        return c;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto dateEdit = [&](const char* name) {
        auto* d = new QDateEdit(box);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    auto timeEdit = [&](const char* name) {
        auto* t = new QTimeEdit(box);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return t;
    };

    chkfinishdate = check("chkfinishdate", QStringLiteral("收费日期"));
    // The date condition starts checked, so a run limits by payment date unless the user unchecks
    // it.
    chkfinishdate->setChecked(true);
    DPTDBj = dateEdit("DPTDBj");
    DPTTBj = timeEdit("DPTTBj");
    DPTDEj = dateEdit("DPTDEj");
    DPTTEj = timeEdit("DPTTEj");
    grid->addWidget(chkfinishdate, 0, 0);
    grid->addWidget(pair(DPTDBj, DPTTBj), 0, 1);
    grid->addWidget(pair(DPTDEj, DPTTEj), 0, 2, 1, 2);

    chkClass = check("chkClass", QStringLiteral("营业厅"));
    CBClass = combo("CBClass");
    Chkstaff = check("Chkstaff", QStringLiteral("员工"));
    CBStaff = combo("CBStaff");
    chktype = check("chktype", QStringLiteral("产品"));
    CBType = combo("CBType");
    ChkItem = check("ChkItem", QStringLiteral("收费科目"));
    CBacctItem = combo("CBacctItem");
    ChkBoxAcct = check("ChkBoxAcct", QStringLiteral("动作 "));
    CBAcct = combo("CBAcct");
    chkFeeType = check("chkFeeType", QStringLiteral("收退"));
    CBFeeType = combo("CBFeeType");
    // Index 0 and index 1 are the two cases conditions() matches on pay_sub_cash.
    CBFeeType->addItems({QStringLiteral("收费"), QStringLiteral("退费")});
    ChkProdType = check("ChkProdType", QStringLiteral("产品大类"));
    CBProdType = combo("CBProdType");
    // conditions() maps these indices through its kinds table: 固话 to "1", 宽带 to "2", 小灵通 to "3"
    // and 其它 to "0".
    CBProdType->addItems({QStringLiteral("固话"), QStringLiteral("宽带"), QStringLiteral("小灵通"), QStringLiteral("其它")});
    chkNum = check("chkNum", QStringLiteral("接入号"));
    EdtNum = edit("EdtNum");
    ChkEwork = check("ChkEwork", QStringLiteral("定单号"));
    EdtEwork = edit("EdtEwork");

    const std::pair<QCheckBox*, QWidget*> placed[] = {{chkClass, CBClass},     {Chkstaff, CBStaff},
                                                      {chktype, CBType},       {ChkItem, CBacctItem},
                                                      {ChkBoxAcct, CBAcct},    {chkFeeType, CBFeeType},
                                                      {ChkProdType, CBProdType}, {chkNum, EdtNum},
                                                      {ChkEwork, EdtEwork}};
    int i = 0;
    for (const auto& [c, control] : placed) {
        grid->addWidget(c, 1 + i / 3, (i % 3) * 2);
        grid->addWidget(control, 1 + i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    connect(CBClass, &QComboBox::activated, this, [this] { CBClassCloseUp(); });
}

// Zero margins let the two widgets sit in one grid cell in line with the others.
QWidget* TollQuery::pair(QWidget* a, QWidget* b) {
    auto* w = new QWidget(conditionsBox());
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a);
    l->addWidget(b);
    return w;
}

// col counts condition pairs, not grid columns, so col 2 places the pair in grid columns 4 and 5.
void TollQuery::addCondition(QCheckBox* check, QWidget* control, int row, int col) {
    conditionsGrid()->addWidget(check, row, col * 2);
    conditionsGrid()->addWidget(control, row, col * 2 + 1);
}

void TollQuery::FormShow() {
    ListQuery::FormShow();
    common::SetDatePickersToServerTime(this);
    // The times are set after the server date, so the default window runs from 00:00:00 to
    // 23:59:59.
    DPTTBj->setTime(QTime(0, 0, 0));
    DPTTEj->setTime(QTime(23, 59, 59));
    const TGloble::LoginContext& login = TGloble::login();
    // The hall list holds the sites under the login's current branch with busi_pu_id '001'.
    common::FillCodeCombo(CBClass, "site_id", "site_name", false,
                          " where up_site_id=" + common::SqlText(login.gs_PBranch_Cur) + " and busi_pu_id='001'",
                          "tsm_site_organ");
    common::FillCodeCombo(CBAcct, "action_type_id", "action_type_name", false, "", "tpm_action_type");
    common::FillCodeCombo(CBType, "product_id", "product_name", false, "", "tpm_product");
    common::FillCodeCombo(CBacctItem, "acct_item_type_id", "acct_item_type_name", false, "", "tpm_acct_item_type");
}

void TollQuery::CBClassCloseUp() {
    QString hall;
    // Without a selected hall the staff list stays as it was.
    if (!common::SelectedCode(CBClass, hall)) return;
    common::FillCodeCombo(CBStaff, "staff_id", "staff_name", false, " where site_id=" + common::SqlText(hall), "tsm_staff");
}

// Aliases: a is tbm_oper_his, b tbm_pay_info, c the item types, d the products and g the sites.
// Passing withNames also joins e (action types) and f (staff), which productFrom lists.
QString TollQuery::joins(bool withNames) {
    QString s = QStringLiteral(" WHERE a.state = '1'"
                               "   AND a.ework_id = b.ework_id"
                               "   AND b.state = '1'"
                               "   AND b.pay_sub_id = c.acct_item_type_id"
                               "   AND a.product_id = d.product_id"
                               "   AND b.pay_site_id = g.site_id");
    if (withNames) s += QStringLiteral("   AND a.action_type_id = e.action_type_id   AND b.payee_id = f.staff_id");
    return s;
}

QString TollQuery::cityScope(bool byCityColumn) {
    const QString city = TGloble::login().cityid;
    // Scopes either by the orders' city_id column or by site ids that start with the city id.
    if (byCityColumn) return "   AND a.city_id=" + common::SqlText(city);
    return "   AND a.site_id like " + common::SqlText(city + "%");
}

QString TollQuery::userKindSql() {
    // DECODE gives NULL for any value other than '0' or '1'.
    return QStringLiteral("DECODE (fungetuserchrttype (a.ework_id), '0', '乙种', '1', '甲种')");
}

// ok is shared across one conditions() run, so only the first missing choice shows a prompt. The
// returned code may be empty, and the clause built from it is dropped because conditions() then
// returns nullopt.
QString TollQuery::pickedCode(QComboBox* box, QCheckBox* check, bool& ok) {
    QString code;
    if (!common::SelectedCode(box, code) || code.isEmpty()) {
        if (ok) info(QStringLiteral("请选择") + check->text().trimmed());
        ok = false;
    }
    return code;
}

std::optional<QString> TollQuery::conditions() {
    const QString city = TGloble::login().cityid;
    bool ok = true;
    QString s;
    if (chkfinishdate->isChecked()) {
        s += "   AND b.pay_date>=" + toDate(DPTDBj, DPTTBj);
        s += "   AND b.pay_date<=" + toDate(DPTDEj, DPTTEj);
    }
    if (Chkstaff->isChecked()) s += "   AND b.payee_id=" + common::SqlText(pickedCode(CBStaff, Chkstaff, ok));
    if (chktype->isChecked()) s += "   AND a.product_id=" + common::SqlText(pickedCode(CBType, chktype, ok));
    if (ChkItem->isChecked()) s += "   AND b.pay_sub_id=" + common::SqlText(pickedCode(CBacctItem, ChkItem, ok));
    if (ChkBoxAcct->isChecked()) s += "   AND a.action_type_id=" + common::SqlText(pickedCode(CBAcct, ChkBoxAcct, ok));
    if (chkFeeType->isChecked()) {
        // An index of -1 adds no clause.
        if (CBFeeType->currentIndex() == 0) s += QStringLiteral("   AND b.pay_sub_cash>='0' ");
        else if (CBFeeType->currentIndex() == 1) s += QStringLiteral("   AND b.pay_sub_cash<'0' ");
    }
    if (ChkProdType->isChecked() && CBProdType->currentIndex() >= 0) {
        static const char* const kinds[] = {"1", "2", "3", "0"};
        s += "   AND a.product_id in (select product_id from tpm_product where substr(attrib,9,1)=" +
             common::SqlText(QString::fromLatin1(kinds[CBProdType->currentIndex()])) + ")";
    }
    if (chkNum->isChecked()) {
        const QString num = EdtNum->text().trimmed();
        if (num.isEmpty() && ok) {
            info(QStringLiteral("请输入接入号"));
            ok = false;
        }
        // Both the number and the order conditions also restrict the payments to the login city.
        s += " and b.sel_num=" + common::SqlText(num) + " and b.city_id=" + common::SqlText(city);
    }
    if (ChkEwork->isChecked()) {
        const QString order = EdtEwork->text().trimmed();
        if (order.isEmpty() && ok) {
            info(QStringLiteral("请输入定单号"));
            ok = false;
        }
        s += " and b.ework_id=" + common::SqlText(order) + " and b.city_id=" + common::SqlText(city);
    }
    if (chkClass->isChecked()) s += "   AND b.pay_site_id=" + common::SqlText(pickedCode(CBClass, chkClass, ok));
    // extraCondition can append to s. It runs only when every earlier check passed, and its result
    // decides the whole run.
    if (ok) ok = extraCondition(s);
    if (!ok) return std::nullopt;
    return s;
}

}  // namespace reports

namespace reports {

namespace {

QString productExpr(bool userKind) {
    // The kind in brackets after the name; a user of unknown kind leaves the name alone.
    return userKind ? QStringLiteral("d.product_name || DECODE (fungetuserchrttype (a.ework_id), '0', '(乙种)', '1', '(甲种)')")
                    : QStringLiteral("d.product_name");
}

}  // namespace

QString TollQuery::productSql(const QString& conds, const ProductShape& shape) {
    // The same expression goes into SELECT and GROUP BY, so the selected prod is exactly the
    // grouped value.
    const QString prod = productExpr(shape.userKind);
    QString select = "SELECT " + prod + " prod, c.acct_item_type_name,";
    if (shape.orderCount) select += " COUNT (DISTINCT a.ework_id) no,";
    if (shape.withAction) select += " e.action_type_name,";
    select += " SUM (b.pay_sub_cash) pay_sub_cash";
    QString group = " GROUP BY " + prod + ", c.acct_item_type_name";
    if (shape.withAction) group += ", e.action_type_name";
    // The products by name (with the action), their items (columns, as they are first met)
    // by name.
    QString order = " ORDER BY prod";
    if (shape.withAction) order += ", e.action_type_name";
    order += ", c.acct_item_type_name";
    // HAVING drops each product and item group whose amounts net to zero. For example, +100 and
    // -100 of the same item give no cell.
    return select + productFrom(conds, shape.byCityColumn) + group + " HAVING SUM (pay_sub_cash)!=0" + order;
}

// Seven tables are joined through joins(true), scoped to the city, and then narrowed by the
// caller's conditions.
QString TollQuery::productFrom(const QString& conds, bool byCityColumn) {
    return QStringLiteral(" FROM tbm_oper_his a, tbm_pay_info b, tpm_acct_item_type c, tpm_product d,"
                          " tpm_action_type e, tsm_staff f, tsm_site_organ g") +
           joins(true) + cityScope(byCityColumn) + conds;
}

// Each row is keyed by the PROD alias, and also by ACTION_TYPE_NAME when actions are shown. Each
// column is keyed by ACCT_ITEM_TYPE_NAME, and the cells hold PAY_SUB_CASH. Oracle reports unquoted
// aliases in upper case. The count query runs only when there are rows and the shape asks for
// order counts.
int TollQuery::readByProduct(const QString& sql, const QString& conds, CrossTable& table, const ProductShape& shape) {
    const bool withAction = shape.withAction;
    const QString prod = productExpr(shape.userKind);
    const QString from = productFrom(conds, shape.byCityColumn);
    QStringList keys{QStringLiteral("PROD")}, texts{QStringLiteral("PROD")};
    if (withAction) {
        keys << QStringLiteral("ACTION_TYPE_NAME");
        texts << QStringLiteral("ACTION_TYPE_NAME");
    }
    const int n = readCross(sql, table, keys, texts, QStringLiteral("ACCT_ITEM_TYPE_NAME"), QStringLiteral("PAY_SUB_CASH"));
    if (n <= 0 || !shape.orderCount) return n;

    // The orders a row sums: those with an item of the row whose amounts do not net to zero.
    QString inner = "SELECT " + prod + " prod, a.ework_id, c.acct_item_type_name";
    if (withAction) inner += ", e.action_type_name";
    inner += from + " GROUP BY " + prod + ", a.ework_id, c.acct_item_type_name";
    if (withAction) inner += ", e.action_type_name";
    inner += " HAVING SUM (pay_sub_cash)!=0";
    // Counts distinct orders per product, or per product and action, taken from the inner groups
    // that survive the same nonzero HAVING. The count therefore matches the amounts the row shows.
    const QString count = QStringLiteral("SELECT t.prod") + (withAction ? ", t.action_type_name" : "") +
                          ", COUNT (DISTINCT t.ework_id) no FROM (" + inner + ") t GROUP BY t.prod" +
                          (withAction ? ", t.action_type_name" : "");
    // The count goes into the text slot after the key texts: slot 1 without actions, slot 2 with
    // them.
    const int countText = int(texts.size());
    for (const QStringList& r : selectRows(count)) {
        // With actions, the row key is the product name, the character U+001F, then the action
        // name.
        const QString key = withAction ? r.value(0) + QChar(0x1f) + r.value(1) : r.value(0);
        table.setRowText(key, countText, r.value(withAction ? 2 : 1));
    }
    return n;
}

}  // namespace reports
