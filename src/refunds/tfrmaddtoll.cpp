/*
 * Drives the supplement-payment screen, and its variant when lhc is set. Entering an order number
 * loads the order through MBM_04_0009, then its payment records and chargeable items. Lines reach
 * ListVwSelectedTollList through the item picker, and three hidden editors placed over cells edit
 * a line's paid amount, way and print flag. OK checks the order state and the lines, builds a
 * SupplementInput, sends SupplementFields through CallChargeService, optionally prints an invoice
 * and reloads. editing_ ties an open editor to its line and is cleared whenever that line may
 * disappear.
 */
#include "tfrmaddtoll.h"

#include "directcall.h"
#include "refundrules.h"
#include "servicereads.h"
#include "tfrmselacct.h"
#include "tfrmselacctlhc.h"
#include "ui_tfrmaddtoll.h"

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

// Columns of ListVwSelectedTollList.
enum Line { lName = 0, lDue, lFavour, lFact, lItem, lWayName, lPrintName, lWay, lPrint, lState };

QString paramCode(const QComboBox* box) { return common::PaddedPart(box->currentText(), QLatin1Char('r')); }

}  // namespace

Tfrmaddtoll::Tfrmaddtoll(QWidget* parent) : Tfrmaddtoll(false, parent) {}

// lhc_ selects the variant. The variant has a different object name, shows the staff field, skips
// the completion check on load and the pay-state check on save, applies LhcItemRefused to each
// line, and offers no invoice.
Tfrmaddtoll::Tfrmaddtoll(bool lhc, QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Tfrmaddtoll>()), lhc_(lhc) {
    ui->setupUi(this);
    // Click-to-sort headings; amounts sort by value.
    auto* sorter = new controls::TSortLV(this);
    for (QTreeWidget* list : {ui->ListVwpayrecord, ui->ListVwTollList, ui->ListVwSelectedTollList}) sorter->setDecimalNumbers(list);
    if (lhc_) {
        setObjectName(QStringLiteral("TfrmaddtollLHC"));
        setWindowTitle(QStringLiteral("补交费用处理"));
        ui->LabelStaff->show();
        ui->EdtStaff->show();
    }
    ui->cbeworkid->setEditable(true);
    ui->cbeworkid->installEventFilter(this);
    // Both the combo and its line edit are filtered, because Return may reach either one.
    if (ui->cbeworkid->lineEdit()) ui->cbeworkid->lineEdit()->installEventFilter(this);
    ui->EditFactMonery->setMaxLength(8);
    for (QWidget* editor : std::initializer_list<QWidget*>{ui->EditFactMonery, ui->cbinitial, ui->chkselect}) {
        // The editors are reparented to the list's viewport so that placeEditor's viewport
        // coordinates put them over a cell. They stay hidden until a double-click.
        editor->setParent(ui->ListVwSelectedTollList->viewport());
        editor->hide();
        // The filter ends each edit when its editor loses focus.
        editor->installEventFilter(this);
    }
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmaddtoll::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfrmaddtoll::BitBtn2Click);
    connect(ui->BitBtnOK, &QPushButton::clicked, this, &Tfrmaddtoll::BitBtnOKClick);
    connect(ui->BitBtnCLOSE, &QPushButton::clicked, this, &Tfrmaddtoll::BitBtnCLOSEClick);
    connect(ui->ListVwSelectedTollList, &QTreeWidget::itemDoubleClicked, this, &Tfrmaddtoll::ListVwSelectedTollListDblClick);
    // A sort moves the lines under an open editor: the edit ends first, on its own line.
    connect(ui->ListVwSelectedTollList->header(), &QHeaderView::sectionClicked, this, [this](int) {
        EditFactMoneryExit();
        cbinitialExit();
        chkselectExit();
    });
}

Tfrmaddtoll::~Tfrmaddtoll() = default;

void Tfrmaddtoll::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool Tfrmaddtoll::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == ui->cbeworkid || watched == ui->cbeworkid->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbeworkidEnter();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->EditFactMonery) EditFactMoneryExit();
        if (watched == ui->cbinitial) cbinitialExit();
        if (watched == ui->chkselect) chkselectExit();
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmaddtoll::FormShow() {
    common::FillParamCombo(QStringLiteral("059"), ui->Cbpaytype, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("056"), ui->cbpaystate, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("066"), ui->cbinitial, QStringLiteral("r"));
    // The empty first entry is where a way code that is not in the list falls back in the
    // double-click.
    ui->cbinitial->insertItem(0, QString());
    common::FillNameCodeCombo(ui->Cbactiontype,
                              QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"),
                              common::kWidePadding, true);
    ui->rbcustname->setChecked(true);
}

// ---- loading

void Tfrmaddtoll::cbeworkidEnter() {
    const QString id = ui->cbeworkid->currentText().trimmed();
    // If the service returns several rows, the fields keep the last row's values. If it returns
    // none, the fields are left as they were.
    for (const QStringList& r : ReadOrderService(QStringLiteral("MBM_04_0009"), id, 16)) {
        ui->Edtaskid->setText(r.value(0));
        ui->Edtproduct->setText(r.value(10));
        ui->Edtopertype->setText(r.value(3));
        ui->Edtnum->setText(r.value(8));
        ui->Edtusername->setText(r.value(9));
        ui->Edtaddr->setText(r.value(4));
        ui->Edtserv->setText(r.value(12));
        ui->edtinitial->setText(r.value(15));
        common::SelectByFirstBlankCode(r.value(6), ui->Cbactiontype);
        common::SelectByCode(r.value(1), ui->cbpaystate);
        // The pay state as loaded is kept apart from the combo, and the request carries this
        // value, not the combo's.
        loadedStatus_ = r.value(1);
        common::SelectByCode(r.value(2), ui->Cbpaytype);
    }
    // This runs even when no order was found, and then just empties the lists.
    loadRecordsAndItems(id);
    // The variant skips the completion check, so OK keeps whatever enabled state it had.
    if (lhc_) return;
    // A staff member whose attr has '1' at position 14 may act on completed orders. Anyone else is
    // refused, with OK disabled, when the order has a completed active history row.
    bool permitted = first(QStringLiteral("select count(*) from tsm_staff where staff_id=") + SqlText(login().StaffId) +
                           QStringLiteral("  and substr(attr,14,1)='1'")) != QLatin1String("0");
    if (!permitted) {
        permitted = true;
        if (first(QStringLiteral("select count(*) from tbm_oper_his where ework_id=") + SqlText(id) +
                  QStringLiteral(" and complete_flag='1' and state ='1' "))
                .toInt() > 0) {
            inform(this, QStringLiteral("该业务已竣工,不能退费"));
            permitted = false;
        }
    }
    ui->BitBtnOK->setEnabled(permitted);
}

void Tfrmaddtoll::loadRecordsAndItems(const QString& order) {
    ui->ListVwpayrecord->clear();
    // Output fields 1, 5, 4, 2, 3 and 8 fill the record columns in that order.
    for (const QStringList& r : ReadOrderService(QStringLiteral("MBM_04_0011"), order, 8))
        new QTreeWidgetItem(ui->ListVwpayrecord, {r.value(0), r.value(4), r.value(3), r.value(1), r.value(2), r.value(7)});
    ui->ListVwTollList->clear();
    ui->ListVwSelectedTollList->clear();
    // The lines are gone, so no editor may still point at one.
    editing_ = nullptr;
    for (const QStringList& r : ReadOrderService(QStringLiteral("MBM_04_0012"), order, 3))
        new QTreeWidgetItem(ui->ListVwTollList, {r.value(1), r.value(2), r.value(0)});
}

// ---- lines

void Tfrmaddtoll::BitBtn1Click() {
    const SupplementFeeTarget target{ui->ListVwSelectedTollList, ui->EditToCharge, ui->EditFactCharge, ui->EditFavoure};
    // The picker is given the selected list and the three total edits. Which dialog class opens
    // depends on lhc_.
    Tfrmselacct* dialog = lhc_ ? new TfrmselacctLHC(target, this) : new Tfrmselacct(target, this);
    dialog->exec();
}

void Tfrmaddtoll::BitBtn2Click() {
    QTreeWidgetItem* line = ui->ListVwSelectedTollList->currentItem();
    if (!line) return;
    // Clearing editing_ first keeps a later editor exit from writing to the deleted line.
    if (editing_ == line) editing_ = nullptr;
    delete line;
}

void Tfrmaddtoll::placeEditor(QWidget* editor, QTreeWidgetItem* item, int column) {
    const QRect cell = ui->ListVwSelectedTollList->visualItemRect(item);
    // The header's viewport position follows horizontal scrolling, so the editor covers the column
    // as it is shown.
    editor->setGeometry(ui->ListVwSelectedTollList->header()->sectionViewportPosition(column), cell.y(),
                        ui->ListVwSelectedTollList->columnWidth(column), cell.height());
    editor->show();
    editor->setFocus();
}

void Tfrmaddtoll::ListVwSelectedTollListDblClick(QTreeWidgetItem* item, int column) {
    if (!item) return;
    // editing_ is set for any column, although only three columns open an editor; the exit
    // handlers write to this line.
    editing_ = item;
    if (column == lFact) {
        ui->EditFactMonery->setText(item->text(lFact));
        placeEditor(ui->EditFactMonery, item, lFact);
    } else if (column == lWayName) {
        // A way code that is not in the list selects the empty first entry.
        if (!common::SelectByCode(item->text(lWay), ui->cbinitial)) ui->cbinitial->setCurrentIndex(0);
        placeEditor(ui->cbinitial, item, lWayName);
    } else if (column == lPrintName) {
        ui->chkselect->setChecked(item->text(lPrint) == QLatin1String("1"));
        placeEditor(ui->chkselect, item, lPrintName);
    }
}

void Tfrmaddtoll::EditFactMoneryExit() {
    // Visibility tells an open edit from a closed one. So when focus loss, a header click and OK
    // all call the exits, each edit is written once.
    if (!ui->EditFactMonery->isVisible()) return;
    ui->EditFactMonery->hide();
    QTreeWidgetItem* line = editing_;
    if (!line) return;
    const QString text = ui->EditFactMonery->text().trimmed();
    // Text that is not a number is dropped, and the line keeps its old amount.
    if (!common::IsNumber(text)) return;
    const Money fact = Money::fromText(text);
    line->setText(lFact, fact.fenText());
    // The favour is how far the paid amount falls short of the amount due. Due 100 and fact 80
    // gives favour 20; a fact above the due gives a negative favour.
    line->setText(lFavour, (Money::fromText(line->text(lDue)) - fact).fenText());
    // Only an amount edit refreshes the totals; way and print edits leave them as they are.
    recomputeReceived();
}

void Tfrmaddtoll::cbinitialExit() {
    if (!ui->cbinitial->isVisible()) return;
    ui->cbinitial->hide();
    if (!editing_) return;
    // The visible part is shown and the code is stored; the empty entry stores empty text in both
    // columns.
    editing_->setText(lWayName, common::VisiblePart(ui->cbinitial->currentText()));
    editing_->setText(lWay, paramCode(ui->cbinitial));
}

void Tfrmaddtoll::chkselectExit() {
    if (!ui->chkselect->isVisible()) return;
    ui->chkselect->hide();
    if (!editing_) return;
    const bool on = ui->chkselect->isChecked();
    editing_->setText(lPrintName, on ? QStringLiteral("是") : QStringLiteral("否"));
    editing_->setText(lPrint, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void Tfrmaddtoll::recomputeReceived() {
    // The totals start at zero and are summed over all current lines, so a deleted line drops out
    // at the next amount edit.
    Money fact, favour;
    for (int i = 0; i < ui->ListVwSelectedTollList->topLevelItemCount(); ++i) {
        fact += Money::fromText(ui->ListVwSelectedTollList->topLevelItem(i)->text(lFact));
        favour += Money::fromText(ui->ListVwSelectedTollList->topLevelItem(i)->text(lFavour));
    }
    ui->EditFactCharge->setText(fact.fenText());
    ui->EditFavoure->setText(favour.fenText());
}

// ---- saving

void Tfrmaddtoll::BitBtnOKClick() {
    // Open edits are written back first so the checks and the request see what is on screen.
    EditFactMoneryExit();
    cbinitialExit();
    chkselectExit();
    const QString id = ui->cbeworkid->currentText().trimmed();
    // Pay state code "0" blocks a supplement for an order that was never charged. The variant
    // skips this check.
    if (!lhc_ && paramCode(ui->cbpaystate) == QLatin1String("0")) {
        inform(this, QStringLiteral("该业务尚未收费处理,不能补收费用!"));
        return;
    }
    const int count = ui->ListVwSelectedTollList->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        // The same order row is read once per line; only the line's item changes between passes.
        const Rows order = read(QStringLiteral("select product_id,action_type_id") +
                                (lhc_ ? QString() : QStringLiteral(",complete_flag")) + QStringLiteral(" from tbm_oper_his where ework_id=") +
                                SqlText(id) + QStringLiteral("  and state='1'"));
        const QStringList row = order.isEmpty() ? QStringList() : order.first();
        // The plain screen refuses on complete_flag "1" whatever the item is, so a completed order
        // is refused at its first line. The variant checks each line's item against the order's
        // product.
        const bool refused = lhc_ ? LhcItemRefused(row.value(0), ui->ListVwSelectedTollList->topLevelItem(i)->text(lItem))
                                  : row.value(2) == QLatin1String("1");
        if (refused) {
            inform(this, QStringLiteral("预存费用科目选择错误"));
            return;
        }
    }
    // With no lines, nothing is sent and no message is shown.
    if (count == 0) return;
    // The totals are taken over the lines as they stand (a deleted line leaves the shown totals
    // behind until the next change; the request must not carry them).
    Money due, fact;
    SupplementInput in;
    in.order = id;
    in.askId = ui->Edtaskid->text();
    in.staffId = login().StaffId;
    in.site = login().gs_PSite_Cur;
    in.payWay = paramCode(ui->Cbpaytype);
    in.city = login().cityid;
    in.payState = loadedStatus_;
    in.favourCode = common::PaddedPart(ui->CbFavourable->currentText(), QLatin1Char('r'));
    // An empty favour list leaves hasFavours false, and favourCode is then whatever PaddedPart
    // returns for empty text.
    in.hasFavours = ui->CbFavourable->count() > 0;
    in.initialType = ui->edtinitial->text();
    in.bureau = login().BureauId;
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* l = ui->ListVwSelectedTollList->topLevelItem(i);
        in.lines.append({l->text(lName), l->text(lDue), l->text(lFavour), l->text(lFact), l->text(lItem), l->text(lWayName),
                         l->text(lPrint), l->text(lWay), l->text(lState)});
        due += Money::fromText(l->text(lDue));
        fact += Money::fromText(l->text(lFact));
    }
    in.dueTotal = due.fenText();
    in.factTotal = fact.fenText();
    const ChargeCallResult done = CallChargeService(SupplementFields(in));
    // A failure whose text is empty returns without a message of its own.
    if (done.result != ChargeCallResult::Ok) {
        if (!done.text.isEmpty()) inform(this, done.text, QStringLiteral("错误提示"), ui::Icon::Error);
        return;
    }
    inform(this, QStringLiteral("补交费用成功"));
    // Only the plain screen offers the invoice, and only after the supplement was accepted.
    if (!lhc_ && ui::dialogs().message(this, kTitle, QStringLiteral("是否打印补交费用的发票?"), ui::Icon::Question,
                                       ui::Buttons::YesNo) == ui::Button::Yes)
        printInvoice();
    // Reloading clears the selected lines, so pressing OK again cannot resend them.
    loadRecordsAndItems(id);
}

void Tfrmaddtoll::printInvoice() {
    if (ui::printing().printerNames().isEmpty()) {
        inform(this, QStringLiteral("系统未安装任何打印机!"));
        return;
    }
    // City "02" puts the number at x 870 instead of 980 and prints the action type name and the
    // site name. Other cities print the branch's bill note, wrapped at 980, 175.
    const bool city02 = login().cityid == QLatin1String("02");
    const QString order = ui->cbeworkid->currentText().trimmed();
    common::Invoice inv;
    inv.title = common::MonthlyInvoiceTitle();
    inv.order = order;
    inv.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // rbusername picks the order's user name shown on screen; otherwise the customer name is
    // looked up by order.
    inv.name = ui->rbusername->isChecked() ? ui->Edtusername->text() : common::CustomerNameOfOrder(order);
    inv.number = ui->Edtnum->text();
    inv.numberX = city02 ? 870 : 980;
    for (int i = 0; i < ui->ListVwSelectedTollList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* l = ui->ListVwSelectedTollList->topLevelItem(i);
        // Only lines whose lPrint is "1" go on the invoice, each at its paid amount.
        if (l->text(lPrint) == QLatin1String("1")) inv.lines.append({l->text(lName), Money::fromText(l->text(lFact)), true});
    }
    if (city02) {
        inv.texts.append({980, 175, common::FirstBlankName(ui->Cbactiontype->currentText()), 10});
        inv.siteName = login().gs_PSiteName_Cur;
    } else {
        const QString note = common::QueryJoined(QStringLiteral("select bill_note from tbm_system where OBJECT_ID = ") +
                                                     SqlText(login().gs_PBranch_Cur) + QStringLiteral(" "),
                                                 0);
        if (!note.isEmpty()) inv.texts += common::WrappedInvoiceText(note, 980, 175);
    }
    inv.staffId = login().StaffId;
    // A print failure is only reported as a warning, because the supplement is already saved and
    // the invoice can be printed again later.
    try {
        common::PrintInvoice(ui::printing(), inv);
    } catch (...) {
        inform(this, QStringLiteral("发票打印失败，补交费用已保存，可在发票打印处补打。"), kTitle, ui::Icon::Warning);
    }
}

// Closing does not check for unsaved lines.
void Tfrmaddtoll::BitBtnCLOSEClick() { close(); }
