/*
 * Maintains threshold arrangements for one fee item of an order. The constructor fills in the fee
 * item and amount. FormShow, on the first show only, looks up the order's user and that user's
 * active accounts and fills the threshold types. Each add copies the editors into a row of
 * ListVwacct. OK checks that the percentage thresholds pass PercentThresholdsValid, then Save
 * sends every row as 16 fields to MBM_01_0061 in one transaction, and the dialog closes as
 * Accepted.
 */
#include "tfrmacct.h"

#include "dialogrules.h"
#include "ui_tfrmacct.h"

#include "atmi/atmi.h"
#include "common/fields.h"
#include "common/money.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "fml/fields.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

#include <QTreeWidgetItem>

using common::Money;

namespace {

// Columns of ListVwacct (column 0 is the threshold-type name).
enum Column {
    // cTypeCode holds the threshold-type code. Rows with code "1" are the ones BitBtnokClick
    // checks as percentages.
    cTypeName = 0, cThreshold, cAcctId, cTotal, cPayValue, cTimeUnit, cCount, cStartDate, cItemId, cFeeType,
    cTypeCode
};

void inform(QWidget* owner, const QString& text, const QString& title = QStringLiteral("系统提示")) {
    ui::dialogs().message(owner, title, text, ui::Icon::Information);
}

// The code of a "name + blanks + code" entry, and its name.
QString codeOf(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('r')); }
QString nameOf(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('l')); }

}  // namespace

TFrmacct::TFrmacct(const QString& orderId, const QString& feeItemName, const QString& feeItemId,
                   const QString& feeAmount, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmacct>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Edtuserid only carries the user id from FormShow to Save.
    ui->Edtuserid->hide();
    ui->Edteworkid->setText(orderId);
    // This is the only fee item entry; its right-hand part becomes each row's cItemId.
    common::AddPaddedItem(ui->Cbacct, common::PaddedItem(feeItemName, feeItemId, common::kWidePadding));
    ui->Cbacct->setCurrentIndex(0);
    ui->Edtnum->setText(feeAmount);
    common::AttachNumericFilter(ui->Edtnum, true, false);
    common::AttachNumericFilter(ui->Edtfz, true, false);
    common::AttachNumericFilter(ui->Edtpayvalue, true, false);
    common::AttachNumericFilter(ui->Edtpaycount, false, false);
    // A threshold is at most four characters.
    ui->Edtfz->setMaxLength(4);
    ui->Edtnote->setMaxLength(100);
    connect(ui->BitBtnadd, &QPushButton::clicked, this, &TFrmacct::BitBtnaddClick);
    connect(ui->BitBtndel, &QPushButton::clicked, this, &TFrmacct::BitBtndelClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmacct::BitBtnokClick);
    connect(ui->BitBtncancel, &QPushButton::clicked, this, &TFrmacct::BitBtncancelClick);
}

TFrmacct::~TFrmacct() = default;

void TFrmacct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmacct::FormShow() {
    const QString order = ui->Edteworkid->text().trimmed();
    const common::detail::Rows user = common::detail::ReadRows(
        QStringLiteral("select to_char(user_id) no from tbm_reso_change where ework_id = ") + common::SqlText(order) +
        QStringLiteral(" and state='1'"));
    // If no resource change row is active, the user id is left empty.
    ui->Edtuserid->setText(user.rows.isEmpty() ? QString() : user.rows.first().value(0));

    // The user's accounts: account id, blanks, account name.
    ui->cbacctid->clear();
    const common::detail::Rows accounts = common::detail::ReadRows(
        QStringLiteral("select distinct a.acct_name,a.acct_id from tcm_acct a, ") +
        QStringLiteral(" tcm_user_acct b where b.user_id=") + common::SqlText(ui->Edtuserid->text()) +
        QStringLiteral(" and ") + QStringLiteral(" b.acct_id=a.acct_id and b.state='1' and a.state='1'"));
    for (const QStringList& row : accounts.rows)
        common::AddPaddedItem(ui->cbacctid, common::PaddedItem(row.value(1), row.value(0), common::kWidePadding));
    // Index -1 leaves no account selected when the user has none, and BitBtnaddClick then refuses
    // to add a row.
    ui->cbacctid->setCurrentIndex(ui->cbacctid->count() > 0 ? 0 : -1);

    common::FillParamCombo(QStringLiteral("089"), ui->cbfztype, QStringLiteral("r"));
    ui->cbfztype->setCurrentIndex(ui->cbfztype->count() > 0 ? 0 : -1);
    // Both lists are cleared and not refilled here, so while they stay empty a row's cFeeType and
    // cTimeUnit come out empty.
    ui->cbtype->clear();
    ui->cbpaytime->clear();
    ui->dttime->setDate(QDate::currentDate());
    // The local date is only a fallback; this call sets the pickers from the server time.
    common::SetDatePickersToServerTime(this);
}

void TFrmacct::BitBtnaddClick() {
    if (ui->Edtfz->text().trimmed().isEmpty()) {
        inform(this, QStringLiteral("请输入阀值信息"));
        return;
    }
    // An amount that cannot be parsed is treated like an empty one and refused along with zero.
    const std::optional<Money> total = Money::parse(ui->Edtnum->text());
    if (!total || total->isZero()) {
        inform(this, QStringLiteral("费用总额不能为空或为零"));
        return;
    }
    if (codeOf(ui->cbfztype).isEmpty()) {
        inform(this, QStringLiteral("请选择阀值类型"));
        return;
    }
    if (nameOf(ui->cbacctid).isEmpty()) {
        inform(this, QStringLiteral("请选择帐户标识"));
        return;
    }
    auto* row = new QTreeWidgetItem(ui->ListVwacct);
    row->setText(cTypeName, nameOf(ui->cbfztype));
    row->setText(cThreshold, ui->Edtfz->text().trimmed());
    // Because of the id-first entries, this stores the account id, not its name.
    row->setText(cAcctId, nameOf(ui->cbacctid));
    row->setText(cTotal, total->fenText());
    row->setText(cPayValue, ui->Edtpayvalue->text().trimmed());
    row->setText(cTimeUnit, codeOf(ui->cbpaytime));
    row->setText(cCount, ui->Edtpaycount->text().trimmed());
    row->setText(cStartDate, ui->dttime->date().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(cItemId, codeOf(ui->Cbacct));
    row->setText(cFeeType, codeOf(ui->cbtype));
    row->setText(cTypeCode, codeOf(ui->cbfztype));
    // The per-row inputs are cleared for the next row, while type, account and date stay. Save
    // reads Edtnote when it runs, for every row, so only note text typed after the last add is
    // saved.
    ui->Edtfz->clear();
    ui->Edtpayvalue->clear();
    ui->Edtpaycount->clear();
    ui->Edtnote->clear();
}

// With no current row this deletes nullptr, which does nothing.
void TFrmacct::BitBtndelClick() { delete ui->ListVwacct->currentItem(); }

void TFrmacct::BitBtnokClick() {
    QTreeWidget* list = ui->ListVwacct;
    if (list->topLevelItemCount() == 0) {
        inform(this, QStringLiteral("请先增加帐户关系后再保存！"));
        return;
    }
    // Only rows with type code "1" are collected; with none, the check receives an empty list.
    QStringList percentages;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(cTypeCode) == QLatin1String("1"))
            percentages << list->topLevelItem(i)->text(cThreshold);
    if (!refunds::PercentThresholdsValid(percentages)) {
        inform(this, QStringLiteral("阀值类型为百分比的阀值之和不等于100%，请检查后在保存！"), QStringLiteral("提示信息"));
        return;
    }
    // If Save fails the dialog stays open, so rows can be removed and the save tried again.
    if (Save()) accept();
}

bool TFrmacct::Save() {
    using namespace TGloble;
    // Any earlier attachment is ended before attaching afresh to TBMAddr.
    atmi::tpterm();
    if (!TuxAttachBegin30(addresses().TBMAddr)) {
        inform(this, QStringLiteral("连接服务端失败."));
        return false;
    }
    if (!TuxAllocBuffers(10240)) {
        inform(this, QStringLiteral("保存数据失败"));
        return false;
    }
    const LoginContext& login = TGloble::login();
    const QTreeWidget* list = ui->ListVwacct;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // Row i fills FIELD1 to FIELD16 in this order. User id, order, note, staff, operator and
        // bureau are the same for every row.
        const QString values[16] = {
            row->text(cCount),        row->text(cStartDate),   ui->Edtuserid->text().trimmed(),
            row->text(cAcctId),       row->text(cItemId),      row->text(cTypeCode),
            row->text(cThreshold),    ui->Edteworkid->text().trimmed(), login.StaffId,
            login.operateid,          ui->Edtnote->text().trimmed().left(100), login.BureauId,
            row->text(cFeeType),      row->text(cPayValue),    row->text(cTotal),
            row->text(cTimeUnit)};
        for (int n = 1; n <= 16; ++n) {
            // A failed add frees the buffers, aborts the transaction and detaches, and the message
            // asks the user to save fewer rows at a time.
            if (!TuxAddField(fml::FIELD(n), values[n - 1])) {
                TuxFreeBuffers();
                atmi::tpabort(0);
                atmi::tpterm();
                inform(this, QStringLiteral("保存数据失败：帐户关系过多，请分次保存。"));
                return false;
            }
        }
    }
    if (!TuxCall(QStringLiteral("MBM_01_0061"), QString(), this)) return false;
    TuxFreeBuffers();
    // Only a successful commit reports success and lets BitBtnokClick accept.
    if (!TuxCommit()) {
        inform(this, QStringLiteral("保存数据失败"));
        return false;
    }
    inform(this, QStringLiteral("保存数据成功"));
    return true;
}

void TFrmacct::BitBtncancelClick() { reject(); }
