/*
 * Refunds fees paid on an order. Pressing Enter in cbeworkid loads the order header, its pay
 * records and its paid fee items into ListVwTollList. The operator moves items to
 * ListVwSelectedTollList, where each line has a due amount and a refund amount, and
 * recomputeTotals keeps the two total fields in step. BitBtnokClick checks the order, builds a
 * RefundInput from the selected lines and combos, sends it through CallChargeService and then
 * reloads the lists. lhc_ is fixed at construction: with lhc_, the order check is skipped, the
 * refund amount can be edited in place through EdtMoney, and there is no voucher print. Otherwise
 * BitBtnPrtClick prints the ticked paid items.
 */
#include "tfrmreturntoll.h"

#include "directcall.h"
#include "refundrules.h"
#include "servicereads.h"
#include "ui_tfrmreturntoll.h"

#include "common/fields.h"
#include "common/invoicelayout.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "ui/dialogs.h"
#include "ui/printing.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidgetItem>

using common::Money;
using common::SqlText;
using namespace refunds;

namespace {

using Rows = QList<QStringList>;

TGloble::LoginContext& login() { return TGloble::login(); }
Rows read(const QString& sql) { return common::detail::ReadRows(sql).rows; }
QString first(const QString& sql) { return common::FirstValue(sql); }

const QString kTitle = QStringLiteral("系统提示");

void inform(QWidget* owner, const QString& text, const QString& title = kTitle, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, title, text, icon);
}

// Columns of ListVwTollList (0 is the fee-item name).
enum Paid { pName = 0, pAmount, pItem, pWayId, pStateId, pWayName, pStateName };
// Columns of ListVwSelectedTollList.
enum Refund { rName = 0, rDue, rOut, rItem, rWayName, rStateName, rWayId, rStateId };

// Gives the code sent for pay way, reason and pay state. BitBtnokClick compares the pay-state code
// with "0" and "3".
QString paramCode(const QComboBox* box) { return common::PaddedPart(box->currentText(), QLatin1Char('r')); }

}  // namespace

// The one-argument form is the ordinary window, with lhc_ false.
Tfrmreturntoll::Tfrmreturntoll(QWidget* parent) : Tfrmreturntoll(false, parent) {}

Tfrmreturntoll::Tfrmreturntoll(bool lhc, QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Tfrmreturntoll>()), lhc_(lhc) {
    ui->setupUi(this);
    // Click-to-sort headings; amounts sort by value.
    auto* sorter = new controls::TSortLV(this);
    for (QTreeWidget* list : {ui->ListVwPayRecord, ui->ListVwTollList, ui->ListVwSelectedTollList}) sorter->setDecimalNumbers(list);
    // The combo is editable, so its key presses reach the inner line edit. The filter is installed
    // on both so Enter is seen either way.
    ui->cbeworkid->setEditable(true);
    ui->cbeworkid->installEventFilter(this);
    if (ui->cbeworkid->lineEdit()) ui->cbeworkid->lineEdit()->installEventFilter(this);
    // Placed inside the list's viewport, so visualItemRect and sectionViewportPosition give
    // coordinates that match its geometry directly.
    ui->EdtMoney->setParent(ui->ListVwSelectedTollList->viewport());
    ui->EdtMoney->hide();
    ui->EdtMoney->installEventFilter(this);
    if (lhc_) {
        setObjectName(QStringLiteral("Tfrmreturntolllhc"));
        ui->BitBtnPrt->hide();
        ui->BitBtnallrightside->show();
    } else {
        ui->BitBtnallrightside->hide();
    }
    connect(ui->BitBtnrightside, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnrightsideClick);
    connect(ui->BitBtnallrightside, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnallrightsideClick);
    connect(ui->BitBtnleftside, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnleftsideClick);
    connect(ui->BitBtnallleftside, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnallleftsideClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnokClick);
    connect(ui->BitBtnPrt, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtnPrtClick);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &Tfrmreturntoll::BitBtncloseClick);
    // A double click on a paid item behaves like the single-item move, including its RefundMovable
    // check.
    connect(ui->ListVwTollList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { BitBtnrightsideClick(); });
    connect(ui->ListVwSelectedTollList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { ListVwSelectedTollListDblClick(item); });
    // A sort moves the lines under an open editor: the edit ends first, on its own line.
    connect(ui->ListVwSelectedTollList->header(), &QHeaderView::sectionClicked, this, [this](int) { EdtMoneyExit(); });
}

Tfrmreturntoll::~Tfrmreturntoll() = default;

void Tfrmreturntoll::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool Tfrmreturntoll::eventFilter(QObject* watched, QEvent* event) {
    // Enter is consumed so the editable combo does not also handle it, for example by inserting
    // the typed text as a new item.
    if (event->type() == QEvent::KeyPress && (watched == ui->cbeworkid || watched == ui->cbeworkid->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbeworkidEnter();
            return true;
        }
    }
    // Losing focus commits the inline amount; the event still passes on.
    if (event->type() == QEvent::FocusOut && watched == ui->EdtMoney) EdtMoneyExit();
    return QWidget::eventFilter(watched, event);
}

void Tfrmreturntoll::FormShow() {
    common::FillParamCombo(QStringLiteral("059"), ui->Cbpaytype, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("056"), ui->cbpaystate, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("057"), ui->cbreturn, QStringLiteral("r"));
    common::FillNameCodeCombo(ui->Cbactiontype,
                              QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"),
                              common::kWidePadding, true);
    ui->EditFactMonery->clear();
    ui->Edtsummoney->clear();
    // wayNames_ and stateNames_ map value ids to display names, which loadPaidItems shows beside
    // each paid item.
    common::FillNameValueList(wayNames_, QStringLiteral("value_id"), QStringLiteral("value"), QStringLiteral(" where para_id='066'"),
                              QStringLiteral("tsm_para_value"));
    common::FillNameValueList(stateNames_, QStringLiteral("value_id"), QStringLiteral("value"), QStringLiteral(" where para_id='056'"),
                              QStringLiteral("tsm_para_value"));
}

// ---- loading

void Tfrmreturntoll::cbeworkidEnter() {
    const QString id = ui->cbeworkid->currentText().trimmed();
    // The lists are emptied before the order check, so an order refused below leaves all three
    // empty and loaded_ unchanged.
    ui->ListVwPayRecord->clear();
    ui->ListVwTollList->clear();
    ui->ListVwSelectedTollList->clear();
    ui->EdtMoney->hide();
    editing_ = nullptr;
    // The print label returns to "打印" only when a different order is entered. Re-entering the same
    // order keeps "重打印".
    if (id != loaded_) ui->BitBtnPrt->setText(QStringLiteral("打印(&P)"));
    if (!lhc_) {
        const QString n = first(QStringLiteral("select count(*) from tbm_oper_his  where ework_id=") + SqlText(id) +
                                QStringLiteral("  and state='1' and install_flag!='9'"));
        // Outside lhc, an order needs at least one active tbm_oper_his row whose install_flag is
        // not 9. An empty result or "0" stops here silently.
        if (n.isEmpty() || n == QLatin1String("0")) return;
    }
    loaded_ = id;
    loadOrderData(id);
    loadPayRecords(id);
    loadPaidItems(id);
    // The refund button follows the completion and flow checks; lhc mode never disables it here.
    if (!lhc_) ui->BitBtnok->setEnabled(refundPermitted(id));
}

void Tfrmreturntoll::loadOrderData(const QString& order) {
    // Asks MBM_04_0009 for 16 columns. If several rows come back, the last one fills the fields.
    for (const QStringList& r : ReadOrderService(QStringLiteral("MBM_04_0009"), order, 16)) {
        ui->Edtaskid->setText(r.value(0));
        ui->Edtproduct->setText(r.value(10));
        ui->Edtnum->setText(r.value(8));
        ui->Edtusername->setText(r.value(9));
        ui->Edtaddr->setText(r.value(4));
        common::SelectByFirstBlankCode(r.value(6), ui->Cbactiontype);
    }
}

void Tfrmreturntoll::loadPayRecords(const QString& order) {
    ui->ListVwPayRecord->clear();
    const Rows rows = read(QStringLiteral("select pay_record,payee_id,") + QStringLiteral("       to_char(pay_date,'yyyy-dd-mm') pay_date,") +
                           QStringLiteral("       fact_cash,inout_flag,pay_type,state,note") + QStringLiteral("  from tbm_pay_record") +
                           QStringLiteral(" where ework_id = ") + SqlText(order) +
                           // Oldest first: the latest record sets the pay way and status sent with the refund.
                           QStringLiteral(" order by pay_record"));
    for (const QStringList& r : rows) {
        // Columns shown: record id, in/out flag, amount in fen text, payee, date, note.
        new QTreeWidgetItem(ui->ListVwPayRecord, {r.value(0), r.value(4), Money::fromText(r.value(3)).fenText(), r.value(1), r.value(2), r.value(7)});
        common::SelectByCode(r.value(6), ui->cbpaystate);
        common::SelectByCode(r.value(5), ui->Cbpaytype);
    }
}

void Tfrmreturntoll::loadPaidItems(const QString& order) {
    ui->ListVwTollList->clear();
    // Service columns are item id, name, amount, way id and state id. They are reordered into the
    // Paid layout, and the names are looked up from the maps filled in FormShow.
    for (const QStringList& r : ReadOrderService(QStringLiteral("MBM_04_0012"), order, 5)) {
        auto* item = new QTreeWidgetItem(ui->ListVwTollList, {r.value(1), r.value(2), r.value(0), r.value(3), r.value(4),
                                                              common::NameValue(wayNames_, r.value(3)),
                                                              common::NameValue(stateNames_, r.value(4))});
        // Tick boxes exist only outside lhc, where BitBtnPrtClick prints the ticked items.
        if (!lhc_) item->setCheckState(0, Qt::Unchecked);
    }
    // Reloading the paid items discards any selection on the right, because those lines came from
    // the old list.
    ui->ListVwSelectedTollList->clear();
}

bool Tfrmreturntoll::refundPermitted(const QString& order) {
    const QString q = SqlText(order);
    // A completed order is refused in every city; the flow checks below apply only to city 01.
    if (first(QStringLiteral("select count(*) from tbm_oper_his where ework_id=") + q +
              QStringLiteral(" and complete_flag='1' and state ='1' "))
            .toInt() > 0) {
        inform(this, QStringLiteral("该业务已竣工,不能退费"));
        return false;
    }
    if (login().cityid != QLatin1String("01")) return true;
    const QString wf = common::QueryJoined(QStringLiteral("select wf_id from twm_exec_ord") + QStringLiteral(" where ework_id=") + q, 0);
    const QString wfKey = SqlText(wf);
    // A flow currently at unit 001 or 002 is always permitted, whatever the product.
    if (!wf.isEmpty() && first(QStringLiteral("select count(*) from twm_wf_currpu") + QStringLiteral(" where wf_id=") + wfKey +
                               QStringLiteral("  and busi_pu_id in ('001','002')")) != QLatin1String("0"))
        return true;
    const QString product =
        common::QueryJoined(QStringLiteral("select product_id from tbm_oper_his") + QStringLiteral(" where ework_id=") + q, 0);
    const QString unit = RefundCheckUnit(product);
    // With no flow for the order there is nothing to check against, so the refund is permitted.
    // The product's check unit is still looked up first.
    if (wf.isEmpty()) return true;
    // passed counts the check unit in both current and past flow units, and atUnit asks whether
    // the flow sits at that unit now. FlowRefusal decides from these two values.
    const bool passed = first(QStringLiteral("select count(*) from (") + QStringLiteral("select busi_pu_id from twm_wf_pu") +
                              QStringLiteral(" where wf_id= ") + wfKey + QStringLiteral(" union ") +
                              QStringLiteral("select busi_pu_id from twm_wf_pu_his") + QStringLiteral(" where wf_id= ") + wfKey +
                              QStringLiteral(")") + QStringLiteral(" where busi_pu_id=") + SqlText(unit))
                            .toInt() > 0;
    const bool atUnit = first(QStringLiteral("select count(*) from twm_wf_currpu") + QStringLiteral(" where wf_id=") + wfKey +
                              QStringLiteral(" and busi_pu_id =") + SqlText(unit)) != QLatin1String("0");
    const QString refusal = FlowRefusal(unit, true, passed, atUnit);
    if (refusal.isEmpty()) return true;
    inform(this, refusal);
    return false;
}

// ---- moving items

void Tfrmreturntoll::moveRight(QTreeWidgetItem* item) {
    // Due and refund amounts both start as the paid amount, so a moved item is refunded in full
    // unless edited. Example: amount 12.50 gives due 12.50 and refund 12.50.
    auto* line = new QTreeWidgetItem(ui->ListVwSelectedTollList,
                                     {item->text(pName), item->text(pAmount), item->text(pAmount), item->text(pItem), item->text(pWayName),
                                      item->text(pStateName), item->text(pWayId), item->text(pStateId)});
    Q_UNUSED(line);
    delete item;
}

void Tfrmreturntoll::moveLeft(QTreeWidgetItem* line) {
    // The edited refund amount is dropped; the item returns to the left with its due amount as its
    // amount.
    auto* item = new QTreeWidgetItem(ui->ListVwTollList, {line->text(rName), line->text(rDue), line->text(rItem), line->text(rWayId),
                                                          line->text(rStateId), line->text(rWayName), line->text(rStateName)});
    if (!lhc_) item->setCheckState(0, Qt::Unchecked);
    // editing_ would otherwise keep pointing at the line deleted below.
    if (editing_ == line) {
        editing_ = nullptr;
        ui->EdtMoney->hide();
    }
    delete line;
}

void Tfrmreturntoll::BitBtnrightsideClick() {
    QTreeWidgetItem* item = ui->ListVwTollList->currentItem();
    if (!item) return;
    // chktoll lets an item through that RefundMovable rejects, for this single-item move only.
    if (!RefundMovable(item->text(pAmount)) && !ui->chktoll->isChecked()) return;
    moveRight(item);
    recomputeTotals();
}

void Tfrmreturntoll::BitBtnallrightsideClick() {
    // Any item that RefundMovable rejects stops the whole move before anything changes; chktoll
    // does not apply here.
    for (int i = 0; i < ui->ListVwTollList->topLevelItemCount(); ++i)
        if (!RefundMovable(ui->ListVwTollList->topLevelItem(i)->text(pAmount))) {
            inform(this, QStringLiteral("退款科目中包含已退费的科目"));
            return;
        }
    while (ui->ListVwTollList->topLevelItemCount() > 0) moveRight(ui->ListVwTollList->topLevelItem(0));
    recomputeTotals();
}

void Tfrmreturntoll::BitBtnleftsideClick() {
    QTreeWidgetItem* line = ui->ListVwSelectedTollList->currentItem();
    if (!line) return;
    moveLeft(line);
    recomputeTotals();
}

void Tfrmreturntoll::BitBtnallleftsideClick() {
    while (ui->ListVwSelectedTollList->topLevelItemCount() > 0) moveLeft(ui->ListVwSelectedTollList->topLevelItem(0));
    recomputeTotals();
}

void Tfrmreturntoll::recomputeTotals() {
    Money due, out;
    for (int i = 0; i < ui->ListVwSelectedTollList->topLevelItemCount(); ++i) {
        due += Money::fromText(ui->ListVwSelectedTollList->topLevelItem(i)->text(rDue));
        out += Money::fromText(ui->ListVwSelectedTollList->topLevelItem(i)->text(rOut));
    }
    ui->EditFactMonery->setText(out.fenText());
    ui->Edtsummoney->setText(due.fenText());
}

void Tfrmreturntoll::ListVwSelectedTollListDblClick(QTreeWidgetItem* item) {
    // Only lhc lets the refund amount be edited.
    if (!lhc_ || !item) return;
    editing_ = item;
    const QRect cell = ui->ListVwSelectedTollList->visualItemRect(item);
    const int x = ui->ListVwSelectedTollList->header()->sectionViewportPosition(rOut);
    ui->EdtMoney->setGeometry(x, cell.y(), ui->ListVwSelectedTollList->columnWidth(rOut), cell.height());
    ui->EdtMoney->setText(item->text(rOut));
    ui->EdtMoney->show();
    ui->EdtMoney->setFocus();
}

void Tfrmreturntoll::EdtMoneyExit() {
    // The guard makes repeated calls harmless. Focus-out, a header click and BitBtnokClick can all
    // arrive for one edit.
    if (!editing_ || !ui->EdtMoney->isVisible()) return;
    QTreeWidgetItem* line = editing_;
    editing_ = nullptr;
    // CappedRefund limits the typed amount by the line's due amount. When it gives no value, the
    // previous refund amount stays.
    if (const auto amount = CappedRefund(ui->EdtMoney->text(), line->text(rDue))) line->setText(rOut, amount->fenText());
    ui->EdtMoney->hide();
    recomputeTotals();
}

// ---- saving

void Tfrmreturntoll::BitBtnokClick() {
    // Commits an open edit first, so the totals sent include it.
    EdtMoneyExit();
    if (ui->ListVwSelectedTollList->topLevelItemCount() == 0) return;
    const QString typed = ui->cbeworkid->currentText().trimmed();
    // The sum is read with nvl, so an order with no active pay rows gives 0 and is refused below.
    const Money paid = Money::fromText(first(QStringLiteral("select nvl(sum(pay_sub_cash),'0') from tbm_pay_info where ework_id=") +
                                             SqlText(lhc_ ? typed : typed) + QStringLiteral(" and state='1'")));
    if (paid <= Money()) {
        inform(this, QStringLiteral("该业务的收费小于等于零,不能办理退费"));
        return;
    }
    if (!lhc_) {
        const common::detail::Rows done = common::detail::ReadRows(QStringLiteral("select complete_flag from tbm_oper_his where ework_id=") +
                                                                   SqlText(loaded_) + QStringLiteral(" and state = '1'"));
        // A failed read becomes "2" and is reported as a timeout. No rows become "0" and pass this
        // check.
        const QString flag = !done.ok ? QStringLiteral("2") : done.rows.isEmpty() ? QStringLiteral("0") : done.rows.first().value(0);
        if (flag == QLatin1String("1")) {
            inform(this, QStringLiteral("该业务已经竣工,不能办理退费"));
            return;
        }
        if (flag == QLatin1String("2")) {
            inform(this, QStringLiteral("连接数据库超时,不能办理退费"));
            return;
        }
        const QString status = paramCode(ui->cbpaystate);
        if (status == QLatin1String("0")) {
            inform(this, QStringLiteral("该业务还未缴费,不能办理退费"));
            return;
        }
        if (status == QLatin1String("3")) {
            inform(this, QStringLiteral("该业务费用划入下一个月,不能办理退费"));
            return;
        }
        // Compares the refund total, not the due total, with what was paid.
        if (paid < Money::fromText(ui->EditFactMonery->text())) {
            inform(this, QStringLiteral("总退款金额不能大于已经缴款的总金额!"));
            return;
        }
        if (!refundPermitted(loaded_)) return;
    }
    if (ui::dialogs().message(this, kTitle, QStringLiteral("是否确认所需退的科目费用?系统将保存!"), ui::Icon::Question,
                              ui::Buttons::OkCancel) != ui::Button::Ok)
        return;
    RefundInput in;
    // lhc refunds the typed order; otherwise the order loaded by cbeworkidEnter is used, even if
    // the combo text has changed since.
    in.order = lhc_ ? typed : loaded_;
    in.askId = ui->Edtaskid->text();
    in.staffId = login().StaffId;
    in.site = login().gs_PSite_Cur;
    in.dueTotal = ui->Edtsummoney->text();
    in.paidOutTotal = ui->EditFactMonery->text();
    in.payWay = paramCode(ui->Cbpaytype);
    in.reason = paramCode(ui->cbreturn);
    in.city = login().cityid;
    in.payState = paramCode(ui->cbpaystate);
    in.bureau = login().BureauId;
    for (int i = 0; i < ui->ListVwSelectedTollList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = ui->ListVwSelectedTollList->topLevelItem(i);
        in.lines.append({l->text(rName), l->text(rDue), l->text(rOut), l->text(rItem), l->text(rWayName), l->text(rStateName),
                         l->text(rWayId), l->text(rStateId)});
    }
    // Nothing is reloaded on failure, so the selected lines stay for another attempt. An empty
    // error text shows no notice.
    const ChargeCallResult done = CallChargeService(RefundFields(in));
    if (done.result != ChargeCallResult::Ok) {
        if (!done.text.isEmpty()) inform(this, done.text, QStringLiteral("错误提示"), ui::Icon::Error);
        return;
    }
    inform(this, QStringLiteral("本次退费成功!"));
    // Reloading the paid items also clears the right-hand list.
    loadPayRecords(in.order);
    loadPaidItems(in.order);
}

// ---- the refund voucher

void Tfrmreturntoll::BitBtnPrtClick() {
    QList<common::InvoiceLine> lines;
    for (int i = 0; i < ui->ListVwTollList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->ListVwTollList->topLevelItem(i);
        // Only ticked paid items are printed. lhc items have no tick boxes, and lhc also hides
        // this button.
        if (item->checkState(0) == Qt::Checked) lines.append({item->text(pName), Money::fromText(item->text(pAmount)), true});
    }
    // The label switches to reprint even when nothing is ticked and nothing prints.
    ui->BitBtnPrt->setText(QStringLiteral("重打印(&P)"));
    if (lines.isEmpty()) return;
    if (ui::printing().printerNames().isEmpty()) {
        inform(this, QStringLiteral("系统未安装任何打印机!"));
        return;
    }
    const bool city02 = login().cityid == QLatin1String("02");
    common::Invoice inv;
    inv.title = common::MonthlyInvoiceTitle();
    inv.order = loaded_;
    inv.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    inv.name = common::CustomerNameOfOrder(loaded_);
    inv.number = ui->Edtnum->text();
    // City 02 moves the number and adds the action type and product text. Other cities print the
    // branch's bill note, wrapped, when one exists.
    inv.numberX = city02 ? 870 : 980;
    inv.lines = lines;
    if (city02) {
        inv.texts.append({980, 175, common::FirstBlankName(ui->Cbactiontype->currentText()) + ui->Edtproduct->text(), 10});
        inv.siteName = login().gs_PSiteName_Cur;
    } else {
        const QString note = common::QueryJoined(QStringLiteral("select bill_note from tbm_system where OBJECT_ID = ") +
                                                     SqlText(login().gs_PBranch_Cur) + QStringLiteral(" "),
                                                 0);
        if (!note.isEmpty()) inv.texts += common::WrappedInvoiceText(note, 980, 175);
    }
    inv.wordsPrefix = QStringLiteral("退费: 人民币");
    inv.staffId = login().StaffId;
    try {
        common::PrintInvoice(ui::printing(), inv);
    } catch (...) {
        inform(this, QStringLiteral("退费凭证打印失败，请检查打印机后重打印。"), kTitle, ui::Icon::Warning);
    }
}

void Tfrmreturntoll::BitBtncloseClick() { close(); }
