/*
 * Builds and prints an invoice that is not tied to an order or, when depositMode_ is set, records
 * and prints a deposit refund voucher. FormShow fills the fee-item combo and picks which search
 * rows are visible from the city and depositMode_. LVAcct holds the invoice lines as name, amount
 * in fen text and item id: BitBtn2Click appends one typed line, and each deposit search replaces
 * them all through addDepositLines. Button1Click runs the checks in OnceBillRefusal and confirms a
 * printer exists. It then calls record(), which sends every line and header field in one
 * MBM_40_0004 call, and prints only after that succeeds. depositOrder_ is set only by the order
 * search and is sent as field 14.
 */
#include "tfrmprintoncebill.h"

#include "oncebillrules.h"
#include "ui_tfrmprintoncebill.h"

#include "common/fields.h"
#include "common/money.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"
#include "ui/printing.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTreeWidget>

using common::Money;
using common::SqlText;

namespace {

const QString kTitle = QStringLiteral("系统提示");
const QString kDeposit = QStringLiteral("押金");

const TGloble::LoginContext& login() { return TGloble::login(); }

QList<QStringList> read(const QString& sql) { return common::detail::ReadRows(sql).rows; }

// Every notice from this window uses the same title; the icon defaults to information and
// Button1Click passes Warning for print problems.
void say(QWidget* owner, const QString& text, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, kTitle, text, icon);
}

}  // namespace

// The three print reasons are added here in a fixed order, so they take indexes 0 to 2.
// chooseDepositType relies on that when it appends the deposit reason and selects index 3. Both
// date pickers start at the local date and are reset from server time in FormShow.
TfrmprintOncebill::TfrmprintOncebill(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmprintOncebill>()) {
    ui->setupUi(this);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TfrmprintOncebill::BitBtn2Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TfrmprintOncebill::BitBtn1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmprintOncebill::Button1Click);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->Chkacct, &QCheckBox::clicked, this, &TfrmprintOncebill::ChkacctClick);
    connect(ui->Buttonquery, &QPushButton::clicked, this, &TfrmprintOncebill::ButtonqueryClick);
    connect(ui->EdtAcct, &QLineEdit::returnPressed, this, &TfrmprintOncebill::ButtonqueryClick);
    connect(ui->btnework, &QPushButton::clicked, this, &TfrmprintOncebill::btneworkClick);
    connect(ui->Edtework, &QLineEdit::returnPressed, this, &TfrmprintOncebill::btneworkClick);
    connect(ui->BttnSelNum, &QPushButton::clicked, this, &TfrmprintOncebill::BttnSelNumClick);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TfrmprintOncebill::BttnSelNumClick);
    // Restricts Edttoll to numeric input; BitBtn2Click still parses the text and refuses what
    // Money::parse rejects.
    common::AttachNumericFilter(ui->Edttoll, true, true);
    ui->CBType->addItems({QStringLiteral("正常打印"), QStringLiteral("换发票"), QStringLiteral("补打发票")});
    const QDate today = QDate::currentDate();
    ui->DTPBegin->setDate(today);
    ui->DTPEnd->setDate(today);
}

TfrmprintOncebill::~TfrmprintOncebill() = default;

void TfrmprintOncebill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The fee-item combo is filled with AddCodeItem(..., true) in FormShow, and its item data is
// released through FreeComboItemData before the window closes.
void TfrmprintOncebill::closeEvent(QCloseEvent* event) {
    common::FreeComboItemData(ui->cbacct);
    QWidget::closeEvent(event);
}

// DepositMode is set after the screen is placed and before it is shown: it is read here.
void TfrmprintOncebill::FormShow() {
    const QString city = login().cityid;
    ui->cbacct->clear();
    // Each row from OnceBillItemSql gives a code and a name for one fee item. No item is
    // preselected, so BitBtn2Click refuses until the operator picks one.
    for (const QStringList& r : read(refunds::OnceBillItemSql(city))) common::AddCodeItem(ui->cbacct, r.value(0), r.value(1), true);
    ui->cbacct->setCurrentIndex(-1);
    ui->Edttoll->setText(QStringLiteral("0"));
    ui->LabStaff->setText(login().StaffId);
    ui->CBType->setCurrentIndex(0);
    const bool city13 = city == QLatin1String("13");
    ui->CBType->setVisible(!city13);
    ui->LabType->setVisible(!city13);
    // Takes the first ten characters of the server time as yyyy-MM-dd. If that does not parse, for
    // example when the server time is empty, the pickers keep the local date set in the
    // constructor.
    const QDate today = QDate::fromString(TGloble::GetServerTime().left(10), QStringLiteral("yyyy-MM-dd"));
    if (today.isValid()) {
        ui->DTPBegin->setDate(today);
        ui->DTPEnd->setDate(today);
    }
    // The number search exists only for city 03 in deposit mode. City 06 always shows the contract
    // search and hides the order search, even outside deposit mode. Example: city 06 with
    // depositMode_ false gives byContract true, byOrder false and byNumber false, so only the
    // contract row is visible.
    const bool byNumber = depositMode_ && city == QLatin1String("03");
    bool byContract = depositMode_, byOrder = depositMode_;
    if (city == QLatin1String("06")) {
        byContract = true;
        byOrder = false;
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->Chkacct), static_cast<QWidget*>(ui->EdtAcct), static_cast<QWidget*>(ui->Buttonquery)})
        w->setVisible(byContract);
    for (QWidget* w : {static_cast<QWidget*>(ui->chkework), static_cast<QWidget*>(ui->Edtework), static_cast<QWidget*>(ui->btnework)})
        w->setVisible(byOrder && city != QLatin1String("06"));
    for (QWidget* w : {static_cast<QWidget*>(ui->CheckBox1), static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->BttnSelNum)})
        w->setVisible(byNumber && city != QLatin1String("06"));
    // In deposit mode the lines come only from the searches, so the buttons that add and remove
    // lines by hand are hidden.
    if (depositMode_) {
        ui->Button1->setText(QStringLiteral("退押金"));
        ui->BitBtn2->hide();
        ui->BitBtn1->hide();
    }
}

void TfrmprintOncebill::BitBtn2Click() {
    QString id, name;
    if (!common::SelectedCode(ui->cbacct, id) || !common::SelectedName(ui->cbacct, name)) {
        say(this, QStringLiteral("请选择要添加的费用科目"));
        return;
    }
    // Example: "12.5" parses and is stored through fenText. Text that Money::parse rejects leaves
    // the list unchanged.
    const std::optional<Money> amount = Money::parse(ui->Edttoll->text());
    if (!amount) {
        say(this, QStringLiteral("请输入正确的应收金额"));
        return;
    }
    // Column order is name, amount, item id. record() sends columns 2 and 1, and Button1Click
    // prints columns 0 and 1.
    new QTreeWidgetItem(ui->LVAcct, {name, amount->fenText(), id});
    ui->Edttoll->setText(QStringLiteral("0"));
    ui->cbacct->setCurrentIndex(-1);
}

void TfrmprintOncebill::BitBtn1Click() {
    QTreeWidgetItem* item = ui->LVAcct->currentItem();
    // The current item can exist without being selected, so both conditions are required before
    // deleting.
    if (!item || !item->isSelected()) {
        say(this, QStringLiteral("请选择要删除的费用科目"));
        return;
    }
    delete item;
}

// ---- deposits

void TfrmprintOncebill::ChkacctClick() {
    // findText keeps the deposit reason from being added twice. Unchecking removes it wherever it
    // sits.
    const int at = ui->CBType->findText(kDeposit);
    if (ui->Chkacct->isChecked()) {
        if (at < 0) ui->CBType->addItem(kDeposit);
    } else if (at >= 0) {
        ui->CBType->removeItem(at);
    }
}

void TfrmprintOncebill::chooseDepositType() {
    if (ui->CBType->findText(kDeposit) < 0) ui->CBType->addItem(kDeposit);
    // Index 3 is the appended deposit reason, because the constructor adds exactly three reasons
    // before it.
    ui->CBType->setCurrentIndex(3);
}

// Contract and order rows: pay_cash, note_three; number rows: item name, pay_cash, note_one.
void TfrmprintOncebill::addDepositLines(const QList<QStringList>& rows, bool byItem) {
    // A new search replaces the lines of the last one: a deposit is never listed twice.
    ui->LVAcct->clear();
    // Cleared for every search. btneworkClick sets depositOrder_ again after this call, so only an
    // order search leaves a value for record() to send as field 14.
    depositOrder_.clear();
    for (const QStringList& r : rows) {
        if (byItem) {
            new QTreeWidgetItem(ui->LVAcct, {r.value(0), r.value(1), r.value(2)});
        } else {
            // For a contract or order search the item id column is fixed to "1191" for every row.
            // If several rows carry a name, the last non-empty one stays in EdtUserName.
            new QTreeWidgetItem(ui->LVAcct, {kDeposit, r.value(0), QStringLiteral("1191")});
            if (!r.value(1).isEmpty()) ui->EdtUserName->setText(r.value(1));
        }
    }
    chooseDepositType();
}

void TfrmprintOncebill::ButtonqueryClick() {
    const QString value = ui->EdtAcct->text().trimmed();
    // An empty contract field does nothing and shows no notice.
    if (value.isEmpty()) return;
    // The contract search limits note_one to three values, while the order search in btneworkClick
    // has no such limit.
    const QList<QStringList> rows = read(QStringLiteral("select pay_cash,note_three from tbm_extend_pay where ework_id=") + SqlText(value) +
                                         QStringLiteral(" and pay_state='1' and note_one in ('1183','1191','1060')"));
    if (rows.isEmpty()) {
        say(this, QStringLiteral("没找该合同号对应的押金"));
        return;
    }
    addDepositLines(rows, false);
}

void TfrmprintOncebill::btneworkClick() {
    const QString value = ui->Edtework->text().trimmed();
    if (value.isEmpty()) return;
    const QList<QStringList> rows =
        read(QStringLiteral("select pay_cash,note_three from tbm_extend_pay where ework_id=") + SqlText(value) + QStringLiteral(" and pay_state='1'"));
    if (rows.isEmpty()) {
        say(this, QStringLiteral("没找该合同号对应的押金"));
        return;
    }
    addDepositLines(rows, false);
    depositOrder_ = value;
}

void TfrmprintOncebill::BttnSelNumClick() {
    const QString number = ui->Edit1->text().trimmed();
    if (number.isEmpty()) return;
    // The branch value is quoted only in the branch variant of the refunded query. When
    // gs_PBranch_Cur is empty, that query matches by the first two characters of object_id instead
    // of by the branch.
    const QString city = SqlText(login().cityid), branch = login().gs_PBranch_Cur, n = SqlText(number);
    const QString refunded =
        branch.isEmpty()
            ? QStringLiteral(" select count(*) from tbm_oncebill_print a, tbm_extend_pay b where b.city_id =") + city +
                  QStringLiteral(" and substr(a.object_id,1,2)=") + city + QStringLiteral("   and b.note_three =") + n +
                  QStringLiteral("  and b.state='1' and b.note_one=a.acct_item_type_id and b.note_three=a.num and a.object_id = b.object_id ")
            : QStringLiteral(" select count(*) from tbm_oncebill_print a, tbm_extend_pay b where b.city_id =") + city +
                  QStringLiteral(" and b.object_id=") + SqlText(branch) + QStringLiteral("  ") + QStringLiteral("  and b.note_three =") + n +
                  QStringLiteral("  and b.state='1' and b.note_one=a.acct_item_type_id and b.note_three=a.num and a.object_id = b.object_id ");
    // Any count other than "0" means a print record already matches this number's deposit, so the
    // number is refused before the deposits are read.
    if (common::QueryJoined(refunded, 0) != QLatin1String("0")) {
        say(this, QStringLiteral("这个号码已经做了退费操作，不能再退。"));
        return;
    }
    const QString deposits = QStringLiteral("select b.acct_item_type_name ,a.pay_cash, a.note_one from tbm_extend_pay a, tpm_acct_item_type b where ");
    const QString items = QStringLiteral("  and a.note_one IN ('1592','1593','1594','1595','1596','1597','1598','1599','1600') ") +
                          QStringLiteral("  and a.object_id=") + SqlText(branch) +
                          QStringLiteral(" and a.state='1' and b.acct_item_type_id = a.note_one  ") +
                          // a deposit refunded already is not refunded again
                          QStringLiteral(" and a.pay_state='1' ");
    // The deposits are looked up by number only when exactly one pay row under the branch carries
    // this number. Any other count, 0 or 2 for example, falls back to the first active, finished
    // user with this number. When neither applies, no rows are read.
    const QString own = common::QueryJoined(QStringLiteral("select count(*) from tbm_extend_pay where city_id =") + city +
                                                QStringLiteral(" and object_id=") + SqlText(branch) + QStringLiteral(" and note_three =") + n +
                                                QStringLiteral("  and state='1' "),
                                            0);
    const QList<QStringList> users = read(QStringLiteral("select user_id,user_name  from tcm_user where num =") + n +
                                          QStringLiteral(" and city_id =") + city + QStringLiteral(" and state='1' and finish_flag='1' "));
    QList<QStringList> rows;
    if (own == QLatin1String("1")) {
        rows = read(deposits + QStringLiteral("a.note_three=") + n + items);
    } else if (!users.isEmpty()) {
        rows = read(deposits + QStringLiteral("a.user_id=") + SqlText(users.first().value(0)) + items);
    }
    if (rows.isEmpty()) {
        say(this, QStringLiteral("没找该号码对应的押金"));
        return;
    }
    // The user name is filled only when a user was found, so a lookup by number alone leaves
    // EdtUserName as it was.
    if (!users.isEmpty()) ui->EdtUserName->setText(users.first().value(1));
    ui->EdtNum->setText(number);
    addDepositLines(rows, true);
}

// ---- printing

bool TfrmprintOncebill::record() {
    const TGloble::LoginContext& l = login();
    for (int i = 0; i < ui->LVAcct->topLevelItemCount(); ++i) {
        // Fields 1 and 2 are put once for each line, item id and then amount, in list order.
        TGloble::PutField(1, ui->LVAcct->topLevelItem(i)->text(2));
        TGloble::PutField(2, ui->LVAcct->topLevelItem(i)->text(1));
    }
    const QString bill = ui->EdtBillNo->text().trimmed();
    const QStringList shared = {refunds::InvoiceTypeCode(ui->CBType->currentIndex()),
                                l.gs_PBranch_Cur,
                                l.gs_PSite_Cur,
                                l.StaffId,
                                ui->DTPBegin->date().toString(QStringLiteral("yyyy-MM-dd")),
                                ui->DTPEnd->date().toString(QStringLiteral("yyyy-MM-dd")),
                                ui->EdtUserName->text().trimmed(),
                                ui->EdtNum->text().trimmed(),
                                bill,
                                ui->EdtAcct->text().trimmed()};
    // Example: n = 3 puts shared[0], the invoice type code, and n = 12 puts shared[9], the
    // contract text. That makes exactly the ten entries of shared.
    for (int n = 3; n <= 12; ++n) TGloble::PutField(n, shared[n - 3]);
    if (depositMode_) TGloble::PutField(13, QStringLiteral("4"));
    // The order whose deposits are refunded: the server marks them refunded.
    if (depositMode_ && !depositOrder_.isEmpty()) TGloble::PutField(14, depositOrder_);
    // Success needs both the service call and at least one tbm_oncebill_print row with this bill
    // number afterwards. A call that returns true without writing the row is still reported as an
    // error.
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_40_0004"), 1048576, 4) ||
        common::QueryJoined(QStringLiteral("select count(*) from tbm_oncebill_print") + QStringLiteral(" where bill_number=") + SqlText(bill), 0)
                .toInt() == 0) {
        say(this, QStringLiteral("保存发票信息出错"));
        return false;
    }
    return true;
}

void TfrmprintOncebill::Button1Click() {
    refunds::OnceBillCheck check;
    check.billNumber = ui->EdtBillNo->text().trimmed();
    // The reuse count is queried only for a non-empty bill number; otherwise timesUsed keeps the
    // default from OnceBillCheck.
    if (!check.billNumber.isEmpty())
        check.timesUsed = common::QueryJoined(QStringLiteral("select count(*) from tbm_oncebill_print where bill_number=") + SqlText(check.billNumber), 0)
                              .toInt();
    check.userName = ui->EdtUserName->text().trimmed();
    check.typeChosen = ui->CBType->currentIndex() >= 0;
    check.city = login().cityid;
    check.lines = ui->LVAcct->topLevelItemCount();
    const QString refusal = refunds::OnceBillRefusal(check);
    if (!refusal.isEmpty()) {
        say(this, refusal);
        return;
    }
    // No printer: nothing is recorded, so the same invoice number stays usable.
    ui::Printing& printer = ui::printing();
    if (printer.printerNames().isEmpty()) {
        say(this, QStringLiteral("系统未安装任何打印机!"), ui::Icon::Warning);
        return;
    }
    // Once record() succeeds, the invoice counts as saved. A later print failure is only reported
    // and is not undone.
    if (!record()) return;
    refunds::OnceBill bill;
    bill.today = TGloble::GetServerTime();
    // Falls back to the local date when the server time is empty.
    if (bill.today.isEmpty()) bill.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    bill.userName = check.userName;
    bill.number = ui->EdtNum->text().trimmed();
    for (int i = 0; i < ui->LVAcct->topLevelItemCount(); ++i)
        bill.lines.append({ui->LVAcct->topLevelItem(i)->text(0), Money::fromText(ui->LVAcct->topLevelItem(i)->text(1))});
    bill.staffId = login().StaffId;
    bill.siteName = login().gs_PSiteName_Cur;
    bill.city = login().cityid;
    // Only reason index 1 marks the invoice as an exchange.
    bill.exchange = ui->CBType->currentIndex() == 1;
    bill.begin = ui->DTPBegin->date();
    bill.end = ui->DTPEnd->date();
    // PrintError and std::exception get their own text in the notice. Any other exception type is
    // not caught here.
    try {
        refunds::PrintOnceBill(printer, bill);
    } catch (const ui::PrintError& e) {
        say(this, QStringLiteral("发票打印失败：") + e.text() + QStringLiteral("。发票信息已保存。"), ui::Icon::Warning);
    } catch (const std::exception& e) {
        say(this, QStringLiteral("发票打印失败：") + QString::fromUtf8(e.what()) + QStringLiteral("。发票信息已保存。"), ui::Icon::Warning);
    }
}
