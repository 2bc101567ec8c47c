/*
 * Drives the screen for orders installed before they were paid. FormShow fills the code combos and
 * the two name lists, once, on first show. BitBtnqueryClick lists the matching orders in
 * ListVwoper, with their codes kept in hidden columns. Clicking an order runs loadOrder, which
 * lists the order's services and the fee records that refunds::UnpaidDeferredFees keeps, and
 * stores those records in fees_. BitBtnokClick sends them through MBM_04_0036 and, on success,
 * through MBM_04_0035, then prints and reloads; Button1Click only prints. Every order-dependent
 * step reads the current ListVwoper item through orderCell.
 */
#include "ttollafterfinish.h"

#include "ui_ttollafterfinish.h"

#include "common/fields.h"
#include "common/invoicelayout.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/config.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"
#include "ui/printing.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTreeWidget>

using common::Money;
using common::SqlText;

namespace {

const QString kTitle = QStringLiteral("系统提示");

// Sub-items of ListVwoper (column = sub-item + 1).
enum Oper {
    // ListVwoper's column 0 holds the running number, so oOrder sits in column 1 and oSite (20) in
    // column 21. BitBtnqueryClick never fills the oFavour, oAgreement or oUserId columns.
    oOrder = 0, oActionName, oProductName, oUser, oAddr, oPayStateName, oSubOper, oNum, oFavour, oAgreement, oAsk, oPack,
    oPayMethod, oAction, oProduct, oPayStatus, oOldProduct, oUserId, oInitial, oFinish, oSite
};

const TGloble::LoginContext& login() { return TGloble::login(); }

QList<QStringList> read(const QString& sql) { return common::detail::ReadRows(sql).rows; }

// Turns a code back into the name shown in a "code name" combo. A negative index from
// common::IndexOfFirstBlankCode means no entry has that code, and the result is then an empty
// string.
QString nameOf(const QComboBox* list, const QString& code) {
    const int i = common::IndexOfFirstBlankCode(code, list);
    return i < 0 ? QString() : common::FirstBlankName(list->itemText(i));
}

}  // namespace

TTollAfterFinish::TTollAfterFinish(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TTollAfterFinish>()) {
    ui->setupUi(this);
    connect(ui->BitBtnquery, &QPushButton::clicked, this, &TTollAfterFinish::BitBtnqueryClick);
    // Pressing Enter in any of these four fields runs the same search as the query button.
    for (QLineEdit* e : {ui->Edtaskid, ui->Edtorderid, ui->Edtusername, ui->Edtnum})
        connect(e, &QLineEdit::returnPressed, this, &TTollAfterFinish::BitBtnqueryClick);
    connect(ui->ListVwoper, &QAbstractItemView::clicked, this, &TTollAfterFinish::ListVwoperClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TTollAfterFinish::BitBtnokClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TTollAfterFinish::Button1Click);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QWidget::close);
    // Hidden columns carry data.
    for (int c = oAction + 1; c <= oSite + 1; ++c) ui->ListVwoper->setColumnHidden(c, true);
    // Columns 0 and 3 stay visible; invoiceOf reads them as each invoice line's name and amount.
    for (int c : {4, 7, 8, 9, 11, 12, 13, 14}) ui->LvSelectedTollList->setColumnHidden(c, true);
    // Items here hold newfunc_id, serv_name and action_flag in that order, so only the service
    // name in column 1 shows, and invoiceOf prints that column.
    ui->listvwserv->setColumnHidden(0, true);
    ui->listvwserv->setColumnHidden(2, true);
}

TTollAfterFinish::~TTollAfterFinish() = default;

// shown_ makes FormShow run only on the first show, so showing the widget again does not refill
// the combos or reset their selections.
void TTollAfterFinish::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TTollAfterFinish::FormShow() {
    const int blanks = common::kParamPadding;
    const QString products = QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by product_id");
    common::FillNameCodeCombo(ui->cbproduct, products, blanks, true);
    common::FillNameCodeCombo(ui->cboldproduct, products, blanks, true);
    common::FillNameCodeCombo(
        ui->cbactiontype,
        QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"), blanks, true);
    common::FillNameCodeCombo(ui->cbpack, QStringLiteral("select to_char(pack_id) no, pack_name from tpm_pack order by pack_id"), blanks, true);
    common::FillParamCombo(QStringLiteral("059"), ui->cbpaytype, QStringLiteral("r"));
    // An empty combo keeps index -1, because setCurrentIndex(0) is only called on combos that have
    // items.
    for (QComboBox* c : {ui->cbproduct, ui->cboldproduct, ui->cbactiontype, ui->cbpack, ui->cbpaytype})
        if (c->count() > 0) c->setCurrentIndex(0);
    // These "value_id=value" lists turn pay-status and collection-way codes into the names shown
    // in the lists.
    common::FillNameValueList(payStatusNames_, QStringLiteral("value_id"), QStringLiteral("value"), QStringLiteral(" where para_id='056'"),
                              QStringLiteral("tsm_para_value"));
    common::FillNameValueList(wayNames_, QStringLiteral("value_id"), QStringLiteral("value"), QStringLiteral(" where para_id='066'"),
                              QStringLiteral("tsm_para_value"));
}

void TTollAfterFinish::BitBtnqueryClick() {
    refunds::DeferredSearch s;
    s.ask = ui->chkaskid->isChecked();
    s.order = ui->chkorderid->isChecked();
    s.action = ui->chkactiontype->isChecked();
    s.product = ui->chkproduct->isChecked();
    s.pack = ui->chkpack->isChecked();
    s.user = ui->chkusername->isChecked();
    s.number = ui->chknum->isChecked();
    s.oldProduct = ui->chkoldproduct->isChecked();
    s.askId = ui->Edtaskid->text();
    s.orderId = ui->Edtorderid->text();
    s.actionCode = common::FirstBlankCode(ui->cbactiontype->currentText());
    s.productCode = common::FirstBlankCode(ui->cbproduct->currentText());
    s.packCode = common::FirstBlankCode(ui->cbpack->currentText());
    s.oldProductCode = common::FirstBlankCode(ui->cboldproduct->currentText());
    s.userName = ui->Edtusername->text();
    s.numberText = ui->Edtnum->text();
    // A non-empty refusal text stops the search before anything is cleared, so the previous
    // results stay on screen.
    const QString refusal = refunds::DeferredSearchRefusal(s);
    if (!refusal.isEmpty()) {
        ui::dialogs().message(this, kTitle, refusal, ui::Icon::Information);
        return;
    }
    // fees_ is cleared together with the fee lists, so no records from an earlier order survive
    // into a new search.
    ui->ListVwoper->clear();
    ui->listvwserv->clear();
    ui->LvTollList->clear();
    ui->LvSelectedTollList->clear();
    fees_.clear();
    int n = 0;
    // Each result row is mapped by position: r.value(1), the ework id, goes to column 1,
    // r.value(4), the pay status code, goes both to its name column and to hidden column 16.
    for (const QStringList& r : read(refunds::DeferredSearchSql(s))) {
        // ask_id, ework_id, action_type_id, product_id, pay_status, pay_method, initial_type_id,
        // protocol_id, complete_flag, addr, pack_id, sub_oper_id, old_product_id, user_name,
        // site_id, sel_num
        QStringList cells(oSite + 2);
        cells[0] = QString::number(++n);
        cells[oOrder + 1] = r.value(1);
        cells[oActionName + 1] = nameOf(ui->cbactiontype, r.value(2));
        cells[oProductName + 1] = nameOf(ui->cbproduct, r.value(3));
        cells[oUser + 1] = r.value(13);
        cells[oAddr + 1] = r.value(9);
        cells[oPayStateName + 1] = common::NameValue(payStatusNames_, r.value(4));
        cells[oSubOper + 1] = r.value(11);
        cells[oNum + 1] = r.value(15);
        cells[oAsk + 1] = r.value(0);
        cells[oPack + 1] = r.value(10);
        cells[oPayMethod + 1] = r.value(5);
        cells[oAction + 1] = r.value(2);
        cells[oProduct + 1] = r.value(3);
        cells[oPayStatus + 1] = r.value(4);
        cells[oOldProduct + 1] = r.value(12);
        cells[oInitial + 1] = r.value(6);
        // Every listed order starts with its finish flag at "0".
        cells[oFinish + 1] = QStringLiteral("0");
        cells[oSite + 1] = r.value(14);
        new QTreeWidgetItem(ui->ListVwoper, cells);
    }
}

// Returns the text of the given sub-item of the current order, or an empty string when nothing is
// current. For example, orderCell(oNum) reads column 8.
QString TTollAfterFinish::orderCell(int subItem) const {
    const QTreeWidgetItem* item = ui->ListVwoper->currentItem();
    return item ? item->text(subItem + 1) : QString();
}

void TTollAfterFinish::ListVwoperClick() {
    // A click that leaves no current item loads nothing, so the previous fee lists stay as they
    // were.
    if (!ui->ListVwoper->currentItem()) return;
    loadOrder();
}

void TTollAfterFinish::loadOrder() {
    const QString q = SqlText(orderCell(oOrder));
    ui->listvwserv->clear();
    // Only services whose state is '1' are listed, joined on newfunc_id = to_char(serv_id) and
    // ordered by newfunc_id.
    for (const QStringList& r :
         read(QStringLiteral("select a.newfunc_id,a.action_flag,b.serv_name from tbm_newfun_info a,tpm_serv b ") +
              QStringLiteral(" where a.ework_id=") + q + QStringLiteral("  and a.newfunc_id = to_char(b.serv_id) and b.state='1'") +
              QStringLiteral(" order by a.newfunc_id ")))
        new QTreeWidgetItem(ui->listvwserv, {r.value(0), r.value(2), r.value(1)});
    ui->LvTollList->clear();
    ui->LvSelectedTollList->clear();
    QList<refunds::DeferredFee> readFees;
    // Only records whose initial_type_id is '03' or '04' are read; refunds::UnpaidDeferredFees
    // then narrows them into fees_.
    for (const QStringList& r :
         read(QStringLiteral("select a.pay_sub_id,a.pay_sub_cash,a.must_cash,a.favour_cash,") +
              QStringLiteral(" a.initial_type_id, a.state, b.print_flag, a.pay_record,") +
              QStringLiteral("b.acct_item_type_name from tbm_pay_info a, tpm_acct_item_type b ") +
              QStringLiteral(" where a.pay_sub_id = b.acct_item_type_id and a.ework_id = ") + q +
              QStringLiteral("   and a.initial_type_id in ('04','03') ")))
        readFees.append({r.value(0), r.value(8), r.value(2), r.value(3), r.value(1), r.value(4), r.value(6), r.value(5), r.value(7)});
    fees_ = refunds::UnpaidDeferredFees(readFees);
    // Each kept fee gets one row in both lists, so LvSelectedTollList's row count equals
    // fees_.size() until the next load.
    for (const refunds::DeferredFee& f : fees_) {
        new QTreeWidgetItem(ui->LvTollList, {f.name, f.due});
        new QTreeWidgetItem(ui->LvSelectedTollList, refunds::SelectedFeeCells(f, common::NameValue(wayNames_, f.way)));
    }
}

void TTollAfterFinish::BitBtnokClick() {
    const QString order = orderCell(oOrder).trimmed();
    // Returns without a message when no order is current or no fee line is listed.
    if (order.isEmpty() || ui->LvSelectedTollList->topLevelItemCount() == 0) return;
    // Within each group, the values are put into fields numbered from 1, in group order.
    for (const QStringList& group : refunds::CollectFieldGroups(order, fees_, login().StaffId, login().gs_PSite_Cur))
        for (int n = 1; n <= group.size(); ++n) TGloble::PutField(n, group[n - 1]);
    // When this call fails, nothing is printed and the lists are not reloaded.
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_04_0036"), 1048576, 4)) return;
    ui::dialogs().message(this, kTitle, QStringLiteral("装通补费成功！"), ui::Icon::Information);
    // The first account id found for the order's user (rownum = 1) is passed to print and appears
    // as the invoice's operator label; it is empty when no row is found.
    const QString account = common::QueryJoined(
        QStringLiteral("select to_char(a.acct_id) no from tcm_user_acct a, tbm_reso_change b where a.user_id = b.user_id and "
                       "rownum = 1 and b.ework_id=") +
            SqlText(order),
        0);
    // MBM_04_0035 receives seven fields: the order, "1", the current site, the staff id, "1" and
    // two empty values.
    const QStringList values = {order, QStringLiteral("1"), login().gs_PSite_Cur, login().StaffId, QStringLiteral("1"), QString(), QString()};
    for (int n = 1; n <= values.size(); ++n) TGloble::PutField(n, values[n - 1]);
    // The invoice is printed whatever this call returns.
    TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_04_0035"), 1048576, 4);
    print(account);
    // Reloading lists the order's records again as the server now holds them.
    loadOrder();
}

void TTollAfterFinish::Button1Click() {
    // Uses the same guard as BitBtnokClick, but sends nothing to the server and prints with an
    // empty account id.
    if (orderCell(oOrder).trimmed().isEmpty() || ui->LvSelectedTollList->topLevelItemCount() == 0) return;
    print(QString());
}

bool TTollAfterFinish::print(const QString& accountId) {
    ui::Printing& printer = ui::printing();
    // With no printer installed, the user is warned and false is returned before the invoice is
    // built.
    if (printer.printerNames().isEmpty()) {
        ui::dialogs().message(this, kTitle, QStringLiteral("系统未安装任何打印机!"), ui::Icon::Warning);
        return false;
    }
    try {
        common::PrintInvoice(printer, invoiceOf(accountId));
        return true;
    } catch (const ui::PrintError& e) {
        ui::dialogs().message(this, kTitle, QStringLiteral("发票打印失败：") + e.text(), ui::Icon::Warning);
    } catch (const std::exception& e) {
        ui::dialogs().message(this, kTitle, QStringLiteral("发票打印失败：") + QString::fromUtf8(e.what()), ui::Icon::Warning);
    }
    return false;
}

common::Invoice TTollAfterFinish::invoiceOf(const QString& accountId) {
    const QString city = login().cityid;
    const QString order = orderCell(oOrder).trimmed();
    common::Invoice inv;
    inv.title = common::MonthlyInvoiceTitle();
    inv.order = order;
    inv.operatorLabel = accountId;
    inv.date = TGloble::GetServerTime();
    // An empty server time falls back to the local date, formatted yyyy-MM-dd.
    if (inv.date.isEmpty()) inv.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    inv.name = orderCell(oUser);
    inv.nameX = 320;
    inv.nameY = 120;
    inv.number = orderCell(oNum);
    if (city == QLatin1String("02")) inv.numberX = 870;
    for (int i = 0; i < ui->LvSelectedTollList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = ui->LvSelectedTollList->topLevelItem(i);
        // Each listed fee becomes one invoice line: the name from column 0 and the amount parsed
        // from column 3.
        inv.lines.append({r->text(0), Money::fromText(r->text(3)), true});
    }
    // City "02" prints the action and product names at (980, 175), then at most six service names
    // 35 apart, from y 210 down to 385, plus the site name. Other cities print the branch's bill
    // note, wrapped from (980, 175).
    if (city == QLatin1String("02")) {
        inv.texts.append({980, 175, orderCell(oActionName) + orderCell(oProductName), 10});
        for (int i = 0; i < ui->listvwserv->topLevelItemCount() && i < 6; ++i)
            inv.texts.append({980, 210 + i * 35, ui->listvwserv->topLevelItem(i)->text(1), 10});
        inv.siteName = login().gs_PSiteName_Cur;
    } else {
        const QString note = common::QueryJoined(QStringLiteral("select bill_note from tbm_system where OBJECT_ID = ") +
                                                     SqlText(login().gs_PBranch_Cur) + QStringLiteral(" "),
                                                 0);
        if (!note.isEmpty()) inv.texts += common::WrappedInvoiceText(note, 980, 175);
    }
    // These notes are added for every city, after the city-specific texts.
    inv.texts += common::PhsDiscountNotes(order, orderCell(oProduct), login().gs_PBranch_Cur, false);
    inv.staffId = login().StaffId;
    return inv;
}
