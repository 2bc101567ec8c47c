/*
 * A screen that finds charged orders by the ticked conditions and lists them, coloured by pay
 * status. Selecting an order fills the edit fields, its services and its fee lines with their
 * totals. Printing works either on the selected order alone or across every listed order of the
 * application, giving one invoice per order or one merged invoice. Each print checks the once-only
 * rule, builds an Invoice from the loaded fields and fee list, prints it, and records the outcome
 * through MBM_04_0035. The print path reads the current row's loaded state, so it selects each
 * order before using it. monthly_ is read at first show; phsMemo_ and acctId_ are read per order,
 * and all three shape the invoice.
 */
#include "tfrmprintbill.h"

#include "printbillrules.h"
#include "ui_tfrmprintbill.h"

#include "common/fields.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "controls/tsortlv.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"
#include "ui/printing.h"

#include <QDate>
#include <QKeyEvent>
#include <QTreeWidgetItem>

using common::Money;
using common::SqlText;
using namespace refunds;

namespace {

using Rows = QList<QStringList>;

TGloble::LoginContext& login() { return TGloble::login(); }
// Runs the query and returns only its rows, one QStringList per row in the order of the select
// list.
Rows read(const QString& sql) { return common::detail::ReadRows(sql).rows; }

// Sub-items of ListVwoper (column = sub-item + 1).
enum Oper {
    oOrder = 0, oActionName, oProductName, oUser, oAddr, oPayStateName, oSubOper, oNum, oFavour, oAgreement, oAsk, oPack,
    oPayMethod, oAction, oProduct, oPayStatus, oOldProduct, oUserId, oInitial, oFinish, oSite
};
// Sub-items of the fee lists.
enum Fee { fDate = 0, fName, fDue, fFavour, fFact, fItem, fWayName, fPrintName, fWay, fPrint, fStateName, fState };

const QString kTitle = QStringLiteral("系统提示");

void say(QWidget* owner, const QString& title, const QString& text, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, title, text, icon);
}

// Splits the picker's current text at its first blank: code gives the part before it and name the
// part after it.
QString code(const QComboBox* box) { return common::FirstBlankCode(box->currentText()); }
QString name(const QComboBox* box) { return common::FirstBlankName(box->currentText()); }

// Selects the picker entry of the code; an empty or unknown code selects the first entry.
void pick(QComboBox* box, const QString& c) {
    // An empty or unknown code falls back to index 0. An empty picker gets index -1, meaning no
    // selection.
    if (!common::SelectByFirstBlankCode(c, box)) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}
// Does the same fallback as pick, for pickers filled from parameter groups whose codes are matched
// by SelectByCode.
void pickParam(QComboBox* box, const QString& c) {
    if (!common::SelectByCode(c, box)) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

}  // namespace

TFrmprintbill::TFrmprintbill(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmprintbill>()) {
    ui->setupUi(this);
    // Click-to-sort headings; the fee lists' amounts sort by value.
    auto* sorter = new controls::TSortLV(this);
    // Only the two fee lists sort their columns by numeric value. Other lists keep the default
    // text order.
    for (QTreeWidget* list : {ui->ListView1, ui->LvSelectedTollList}) sorter->setDecimalNumbers(list);
    // Each of these query fields passes its key presses through eventFilter, so Enter in any of
    // them runs the query.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edtaskid, ui->Edtorderid, ui->Edtnum, ui->Edtusername, ui->cbactiontype,
                                                      ui->cbproduct, ui->cbpack, ui->cboldproduct})
        w->installEventFilter(this);
    connect(ui->BitBtnquery, &QPushButton::clicked, this, &TFrmprintbill::BitBtnqueryClick);
    connect(ui->BitBtnprint, &QPushButton::clicked, this, &TFrmprintbill::BitBtnprintClick);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &TFrmprintbill::BitBtncloseClick);
    // Selecting a different order row reloads the edit fields and fee lists through
    // ListVwoperSelectItem.
    connect(ui->ListVwoper, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { ListVwoperSelectItem(current); });
}

TFrmprintbill::~TFrmprintbill() = default;

void TFrmprintbill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TFrmprintbill::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in a filtered field runs the query and consumes the key, so the field itself never
        // sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtnqueryClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmprintbill::FormShow() {
    // Starts from false so that the flag stays false if the site query below returns nothing.
    monthly_ = false;
    const QString products = QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by product_id");
    common::FillNameCodeCombo(ui->cbproduct, products, common::kWidePadding, true);
    common::FillNameCodeCombo(ui->cboldproduct, products, common::kWidePadding, true);
    common::FillNameCodeCombo(ui->cbactiontype,
                              QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"),
                              common::kWidePadding, true);
    common::FillNameCodeCombo(ui->cbpack, QStringLiteral("select to_char(pack_id) no, pack_name from tpm_pack order by pack_id"),
                              common::kWidePadding, true);
    for (QComboBox* box : {ui->cbproduct, ui->cboldproduct, ui->cbactiontype, ui->cbpack}) box->setCurrentIndex(0);
    common::FillParamCombo(QStringLiteral("059"), ui->cbpaytype, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("056"), ui->cbpaystate, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("066"), ui->cbinitial, QStringLiteral("r"));
    ui->rbcustname->setChecked(true);
    // The flag is true only when the 30th character of site_attr for the current branch is '1'. A
    // missing or null value reads as '0'.
    monthly_ = common::QueryJoined(QStringLiteral("select nvl(substr(site_attr,30,1),'0') from tsm_site_organ") +
                                       QStringLiteral(" where site_id=") + SqlText(login().gs_PBranch_Cur),
                                   0) == QLatin1String("1");
}

QString TFrmprintbill::orderCell(int subItem) const {
    const QTreeWidgetItem* item = ui->ListVwoper->currentItem();
    return item ? item->text(subItem + 1) : QString();
}

void TFrmprintbill::BitBtnqueryClick() {
    BillQuery q;
    q.askOn = ui->chkaskid->isChecked();
    q.ask = ui->Edtaskid->text();
    q.orderOn = ui->chkorderid->isChecked();
    q.order = ui->Edtorderid->text();
    q.actionOn = ui->chkactiontype->isChecked();
    q.action = code(ui->cbactiontype);
    q.productOn = ui->chkproduct->isChecked();
    q.product = code(ui->cbproduct);
    q.packOn = ui->chkpack->isChecked();
    q.pack = code(ui->cbpack);
    q.userOn = ui->chkusername->isChecked();
    q.user = ui->Edtusername->text();
    q.numOn = ui->chknum->isChecked();
    q.num = ui->Edtnum->text();
    q.oldProductOn = ui->chkoldproduct->isChecked();
    q.oldProduct = code(ui->cboldproduct);
    // An EmptyKey result returns without a message, while NoCondition tells the operator to choose
    // a condition.
    switch (CheckBillQuery(q)) {
    case BillQueryCheck::NoCondition:
        say(this, kTitle, QStringLiteral("请选择查询条件或满足要求的查询条件"));
        return;
    case BillQueryCheck::EmptyKey:
        return;
    case BillQueryCheck::Ok:
        break;
    }
    const Rows rows = read(BillQuerySql(q));
    // The blocker stays active to the end of this method. Clearing and refilling the list
    // therefore never triggers ListVwoperSelectItem, and the first row is loaded by an explicit
    // call below.
    QSignalBlocker block(ui->ListVwoper);
    ui->ListVwoper->clear();
    ui->LvSelectedTollList->clear();
    ui->ListView1->clear();
    // Resolves a code to its display name by selecting it in the picker and reading the picker
    // back. This moves the picker's selection as a side effect, and loading the first row
    // afterwards sets the pickers again.
    auto nameOf = [](QComboBox* box, const QString& c, bool param) {
        if (param)
            pickParam(box, c);
        else
            pick(box, c);
        return param ? common::VisiblePart(box->currentText()) : name(box);
    };
    int n = 0;
    for (const QStringList& r : rows) {
        // ask_id, ework_id, action, product, pay_status, pay_method, initial_type_id, addr, pack,
        // sub_oper_id, old_product, user_name, site_id, sel_num
        QStringList cells(22);
        cells[0] = QString::number(++n);
        cells[oOrder + 1] = r.value(1);
        cells[oActionName + 1] = nameOf(ui->cbactiontype, r.value(2), false);
        cells[oProductName + 1] = nameOf(ui->cbproduct, r.value(3), false);
        cells[oUser + 1] = r.value(11);
        cells[oAddr + 1] = r.value(7);
        cells[oPayStateName + 1] = nameOf(ui->cbpaystate, r.value(4), true);
        cells[oSubOper + 1] = r.value(9);
        cells[oNum + 1] = r.value(13);
        cells[oAsk + 1] = r.value(0);
        cells[oPack + 1] = r.value(8);
        cells[oPayMethod + 1] = r.value(5);
        cells[oAction + 1] = r.value(2);
        cells[oProduct + 1] = r.value(3);
        cells[oPayStatus + 1] = r.value(4);
        cells[oOldProduct + 1] = r.value(10);
        cells[oInitial + 1] = r.value(6);
        cells[oFinish + 1] = QStringLiteral("0");
        cells[oSite + 1] = r.value(12);
        auto* item = new QTreeWidgetItem(ui->ListVwoper, cells);
        const QString st = r.value(4);
        // Pay status "0" shows red, "1" and "6" show blue, and any other status shows the third
        // colour.
        const QColor colour = st == QLatin1String("0")                                   ? QColor(0xFF, 0, 0)
                              : (st == QLatin1String("1") || st == QLatin1String("6")) ? QColor(0, 0, 0xFF)
                                                                                         : QColor(0xA6, 0xCA, 0xF0);
        item->setForeground(oPayStateName + 1, colour);
    }
    // The application-wide print choices make sense only when more than one order is listed.
    const bool many = ui->ListVwoper->topLevelItemCount() > 1;
    ui->RadioBtnask->setEnabled(many);
    ui->RadioBtnasksin->setEnabled(many);
    if (ui->ListVwoper->topLevelItemCount() > 0) {
        ui->ListVwoper->setCurrentItem(ui->ListVwoper->topLevelItem(0));
        // This call is needed because the signal blocker is still active and setCurrentItem alone
        // would not load the row.
        ListVwoperSelectItem(ui->ListVwoper->currentItem());
    }
}

void TFrmprintbill::ListVwoperSelectItem(QTreeWidgetItem* item) {
    if (!item) return;
    // Reads the row's Oper column (sub-item + 1), the same layout BitBtnqueryClick writes.
    auto cell = [item](int sub) { return item->text(sub + 1); };
    ui->Edtaskid->setText(cell(oAsk));
    ui->Edtorderid->setText(cell(oOrder));
    ui->Edtusername->setText(cell(oUser));
    ui->Edtnum->setText(cell(oNum));
    ui->edtinitial->setText(cell(oInitial));
    pick(ui->cbactiontype, cell(oAction));
    pick(ui->cbproduct, cell(oProduct));
    pick(ui->cbpack, cell(oPack));
    pickParam(ui->cbpaystate, cell(oPayStatus));
    pickParam(ui->cbpaytype, cell(oPayMethod));
    pick(ui->cboldproduct, cell(oOldProduct));
    const QString order = cell(oOrder);
    const QString q = SqlText(order);
    // For action 134, the number shown comes from ATTRIB_ONE of tbm_serv_attrib instead of the
    // list cell. When several values exist, the last row read wins.
    if (cell(oAction) == QLatin1String("134"))
        for (const QStringList& r : read(QStringLiteral("select distinct ATTRIB_ONE from tbm_serv_attrib where ework_id=") + q))
            ui->Edtnum->setText(r.value(0));
    ui->listvwserv->clear();
    // Lists the order's active new functions that match an active service, as id, service name and
    // action flag. invoiceOf prints the names from column 1.
    for (const QStringList& r : read(QStringLiteral("select a.newfunc_id,a.action_flag,b.serv_name from tbm_newfun_info a,tpm_serv b ") +
                                     QStringLiteral(" where a.ework_id=") + q +
                                     QStringLiteral(" and a.state='1' and a.newfunc_id = to_char(b.serv_id) and b.state='1'") +
                                     QStringLiteral(" order by a.newfunc_id ")))
        new QTreeWidgetItem(ui->listvwserv, {r.value(0), r.value(2), r.value(1)});
    loadFees(order);
    // This memo is stored for invoiceOf, which prints it on non-monthly invoices when it is not
    // empty.
    phsMemo_ = common::QueryJoined(QStringLiteral("select t_memo from tbm_phscorrnum where ework_id=") + q, 0);
}

// Fills two views from the same rows. LvSelectedTollList is the source of invoice lines. ListView1
// is the display copy, keyed by pay record, whose print flag may differ.
void TFrmprintbill::loadFees(const QString& order) {
    ui->ListView1->clear();
    ui->LvSelectedTollList->clear();
    const Rows rows = read(
        QStringLiteral("select to_char(a.pay_sub_id) no,to_char(a.pay_sub_cash) no1,to_char(a.must_cash) no2,to_char(a.favour_cash) "
                       "no3,a.initial_type_id, a.state, b.print_flag,") +
        QStringLiteral("b.acct_item_type_name,to_char(a.pay_record) no8,to_char(a.pay_date,'yyyy-mm-dd') nodate from tbm_pay_info a, "
                       "tpm_acct_item_type b ") +
        QStringLiteral(" where a.pay_sub_id = b.acct_item_type_id and a.ework_id = ") + SqlText(order) +
        // The lines of each payment in the order they were charged, as the invoice prints them.
        QStringLiteral(" order by a.pay_record, a.pay_info_id"));
    Money due, fact, favour;
    for (const QStringList& r : rows) {
        // The payment method code, used both to find its name in cbinitial and as a stored code
        // column.
        const QString way = r.value(4);
        pickParam(ui->cbinitial, way);
        // pickParam has already fallen back to the first entry for an unknown code. Checking
        // SelectByCode again keeps the name empty in that case instead of showing the fallback
        // entry's name.
        const QString wayName = common::SelectByCode(way, ui->cbinitial) ? common::VisiblePart(ui->cbinitial->currentText()) : QString();
        // Any print_flag other than "1" (including null) is stored as "0".
        const QString print = r.value(6) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        const QString state = r.value(5);
        // The columns follow the Fee enum after a leading column: date, name, due, favour,
        // received, item, method name, print name, method code, print flag, state name and state,
        // plus a trailing "0".
        QStringList cells = {QStringLiteral("1"), r.value(9), r.value(7), r.value(2), r.value(3), r.value(1), r.value(0), wayName,
                             print == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"), way, print,
                             state == QLatin1String("1") ? QStringLiteral("已缴") : QStringLiteral("未缴"), state, QStringLiteral("0")};
        new QTreeWidgetItem(ui->LvSelectedTollList, cells);
        // The display copy drops the trailing column and shows the pay record in place of the
        // leading "1".
        cells.removeLast();
        cells[0] = r.value(8);
        // For orders whose id starts with "04", a line with nothing received shows as not printed
        // in ListView1 only. LvSelectedTollList, which feeds the invoice, keeps the stored flag.
        if (order.startsWith(QLatin1String("04")) && r.value(1) == QLatin1String("0")) {
            cells[fPrintName + 1] = QStringLiteral("否");
            cells[fPrint + 1] = QStringLiteral("0");
        }
        auto* shown = new QTreeWidgetItem(ui->ListView1, cells);
        shown->setForeground(fStateName + 1, state == QLatin1String("1") ? QColor(0, 0, 0xFF) : QColor(0xFF, 0, 0));
        // The totals cover every line of the order, paid or not. For example, lines due 30 and 20
        // with 5 favour give a total due of 50 and a total favour of 5.
        due += Money::fromText(r.value(2));
        fact += Money::fromText(r.value(1));
        favour += Money::fromText(r.value(3));
    }
    ui->EditToCharge->setText(due.fenText());
    ui->EditFactCharge->setText(fact.fenText());
    ui->EditFavoure->setText(favour.fenText());
}

// ---- printing

void TFrmprintbill::BitBtnprintClick() {
    // Printing does nothing without a listed order and its fee lines.
    if (ui->ListVwoper->topLevelItemCount() == 0 || ui->LvSelectedTollList->topLevelItemCount() == 0) return;
    if (ui::printing().printerNames().isEmpty()) {
        say(this, kTitle, QStringLiteral("系统未安装任何打印机!"));
        return;
    }
    const QString mySite = login().gs_PSite_Cur;
    if (ui->RadioBtnework->isChecked()) {
        if (!ui->ListVwoper->currentItem()) {
            say(this, kTitle, QStringLiteral("请选择要求打印发票的业务!"));
            return;
        }
        // Single-order mode uses the current row only. A non-empty refusal is shown, as a warning
        // when the row's site differs from the operator's site after trimming.
        const QString refusal = SinglePrintRefusal(orderCell(oSite), mySite, orderCell(oPayStatus));
        if (!refusal.isEmpty()) {
            say(this, kTitle, refusal, orderCell(oSite).trimmed() != mySite.trimmed() ? ui::Icon::Warning : ui::Icon::Information);
            return;
        }
        if (ui::dialogs().message(this, kTitle,
                                  QStringLiteral("是否打印定单号为:  ") + orderCell(oOrder) + QStringLiteral("  ") + QStringLiteral("的发票?"),
                                  ui::Icon::Question, ui::Buttons::OkCancel) != ui::Button::Ok)
            return;
        printSelected(1, false);
        return;
    }
    // In application mode, the merged choice builds one invoice at the end, while the other choice
    // prints one invoice per accepted order.
    const bool merged = ui->RadioBtnask->isChecked();
    const QString question = merged ? QStringLiteral("是否打印申请单号为:  ") + ui->Edtaskid->text() + QStringLiteral("  ") +
                                          QStringLiteral("的一张发票?")
                                    : QStringLiteral("是否批量打印申请单号为:  ") + ui->Edtaskid->text() + QStringLiteral("  ") +
                                          QStringLiteral("的发票?");
    if (ui::dialogs().message(this, kTitle, question, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Button::Ok) return;
    int taken = 0;
    const int count = ui->ListVwoper->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = ui->ListVwoper->topLevelItem(i);
        // Selecting each row reloads its fields and fee lists before it is checked. setCurrentItem
        // does this through the connected signal, and the row that is already current is reloaded
        // directly because no signal would fire for it.
        if (ui->ListVwoper->currentItem() != item)
            ui->ListVwoper->setCurrentItem(item);
        else
            ListVwoperSelectItem(item);
        // Orders that ApplicationModeTakes rejects for site or pay status are skipped and count
        // toward nothing.
        if (!ApplicationModeTakes(orderCell(oSite), mySite, orderCell(oPayStatus))) continue;
        ++taken;
        if (!merged) printSelected(1, false);
    }
    if (taken == 0) {
        say(this, QString(), QStringLiteral("该业务不能打印发票或者您无权打印其它营业点的发票!"), ui::Icon::Warning);
        return;
    }
    // The merged invoice is built from the state of the last order loaded in the loop, with the
    // count of all listed orders as its multiplier.
    if (merged) printSelected(count, true);
}

bool TFrmprintbill::onceOnlyRefuses() {
    // The once-only check applies to city "01" alone. Every other city may print again.
    if (login().cityid != QLatin1String("01")) return false;
    const common::detail::Rows n = common::detail::ReadRows(
        QStringLiteral("SELECT count(*) no from TBM_BILL_PRINT a, tbm_oper_his b where a.ework_id =") +
            SqlText(ui->Edtorderid->text().trimmed()) +
            QStringLiteral("  and a.ework_id=b.ework_id and b.complete_flag='1' and b.state='1' and install_flag!='9'"),
        true);
    // Any matching record of a printed invoice for a completed, active order whose install_flag is
    // not '9' refuses a second print.
    if (n.rows.isEmpty() || n.rows.first().value(0).toInt() <= 0) return false;
    say(this, QStringLiteral("提示信息"),
        QStringLiteral("该定单已经打过一次发票,不能打印第二次,如果需要可以用一次发票打印换发票,或者退费注销重新受理"), ui::Icon::Warning);
    return true;
}

bool TFrmprintbill::printSelected(int multiplier, bool merged) {
    if (onceOnlyRefuses()) return false;
    // The first account of a user linked to the order through tbm_reso_change becomes the
    // invoice's operator label.
    acctId_ = common::QueryJoined(QStringLiteral("select to_char(a.acct_id) no from tcm_user_acct a, tbm_reso_change b where a.user_id = "
                                                 "b.user_id and rownum = 1 and b.ework_id=") +
                                      SqlText(orderCell(oOrder)),
                                  0);
    bool printed = false;
    try {
        common::PrintInvoice(ui::printing(), invoiceOf(multiplier, merged));
        printed = true;
    } catch (...) {
        // Recorded as not printed; the operator sees the missing paper.
    }
    // The outcome is recorded whether or not printing succeeded, so a failed print is also logged
    // with flag "0".
    recordPrint(printed);
    return printed;
}

common::Invoice TFrmprintbill::invoiceOf(int multiplier, bool merged) {
    common::Invoice inv;
    const QString city = login().cityid;
    const bool city02 = city == QLatin1String("02");
    const QString order = ui->Edtorderid->text().trimmed();
    inv.title = common::MonthlyInvoiceTitle();
    inv.order = order;
    inv.operatorLabel = acctId_;
    inv.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The name comes from the user-name field when that choice is ticked. Otherwise it is the
    // customer name looked up by order.
    inv.name = ui->rbusername->isChecked() ? ui->Edtusername->text() : common::CustomerNameOfOrder(order);
    inv.number = ui->Edtnum->text();
    // City "02" uses the x position 870 for the number unless the invoice is a non-merged monthly
    // one. Every other case uses 980.
    inv.numberX = city02 && (!monthly_ || merged) ? 870 : 980;
    QList<BillFee> fees;
    for (int i = 0; i < ui->LvSelectedTollList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = ui->LvSelectedTollList->topLevelItem(i);
        // Each fee line passes its name, received amount, print flag and state to BillLines, which
        // builds the invoice lines from them.
        fees.append({r->text(fName + 1), Money::fromText(r->text(fFact + 1)), r->text(fPrint + 1), r->text(fState + 1)});
    }
    inv.lines = BillLines(fees, multiplier, monthly_);
    // The handset memo is printed only on non-monthly invoices, and only when the order has one.
    if (!monthly_ && !phsMemo_.isEmpty()) inv.texts.append({630, 380, phsMemo_, 10});
    if (city02 && (!monthly_ || merged))
        inv.texts.append({980, 175, name(ui->cbactiontype) + name(ui->cbproduct), 10});
    // Outside city "02", or for a merged monthly invoice, the branch's bill note is printed
    // wrapped. Otherwise up to six service names are printed, 35 apart vertically.
    if (!city02 || (monthly_ && merged)) {
        const QString note = common::QueryJoined(QStringLiteral("select bill_note from tbm_system where OBJECT_ID = ") +
                                                     SqlText(login().gs_PBranch_Cur) + QStringLiteral(" "),
                                                 0);
        if (!note.isEmpty()) inv.texts += common::WrappedInvoiceText(note, 980, 175);
    } else {
        for (int i = 0; i < ui->listvwserv->topLevelItemCount() && i < 6; ++i)
            inv.texts.append({980, 210 + i * 35, ui->listvwserv->topLevelItem(i)->text(1), 10});
    }
    QStringList services;
    for (int i = 0; i < ui->listvwserv->topLevelItemCount(); ++i) services << ui->listvwserv->topLevelItem(i)->text(1);
    // The discount notes receive all service names, with no six-line limit.
    inv.texts += common::PhsDiscountNotes(order, orderCell(oProduct), login().gs_PBranch_Cur, monthly_, services);
    inv.staffId = login().StaffId;
    if (monthly_) {
        PlaceMonthly(inv, merged);
    } else {
        if (city02) inv.siteName = login().gs_PSiteName_Cur;
        // Non-monthly invoices carry a "补打" trailer, and in city "02" they also carry the site
        // name.
        inv.trailer.append({1085, 515, QStringLiteral("补打"), 10});
    }
    return inv;
}

void TFrmprintbill::recordPrint(bool printed) {
    const QStringList values = {orderCell(oOrder).trimmed(), QStringLiteral("1"), login().gs_PSite_Cur, login().StaffId,
                                printed ? QStringLiteral("1") : QStringLiteral("0"), QString(), QString()};
    // Service fields are numbered from 1: order, "1", site, staff, printed flag, then two empty
    // fields.
    for (int n = 1; n <= values.size(); ++n) TGloble::PutField(n, values[n - 1]);
    TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_04_0035"), 1048576, 4);
}

void TFrmprintbill::BitBtncloseClick() { close(); }
