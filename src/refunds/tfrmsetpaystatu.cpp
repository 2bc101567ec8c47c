/*
 * Lets an operator look up an active order in tbm_oper_his, change its payment status and, in some
 * cases, its payment method. A query fills the view and stores the order, its current status, its
 * site and the payment method of its first '+' pay record. clearView empties all of these, and
 * both save buttons do nothing while no order is loaded. The status change goes to MBM_04_0031 in
 * a transaction built in this file. The method change runs two update statements through
 * MExecSqlDBTw in one transaction, using the shared gateway helpers. Whether the status picker is
 * editable and whether the method controls are shown both follow from the loaded status through
 * the rules in paystatusrules.h.
 */
#include "tfrmsetpaystatu.h"

#include "paystatusrules.h"
#include "ui_tfrmsetpaystatu.h"

#include "atmi/atmi.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "fml/fields.h"
#include "fml/fml32.h"
#include "gateway/context.h"
#include "gateway/calllog.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

using common::SqlText;

namespace {

const QString kTitle = QStringLiteral("系统提示");

// Shows a message box with the given title, using the information icon unless another one is
// passed.
void say(QWidget* owner, const QString& title, const QString& text, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, title, text, icon);
}

// The entry of a "name + blanks + code" picker whose code is the given one; the first entry
// (the empty one) for an empty or unknown code.
void selectCode(QComboBox* list, const QString& code) {
    if (code.trimmed().isEmpty() || !common::SelectByFirstBlankCode(code, list))
        if (list->count() > 0) list->setCurrentIndex(0);
}

// MBM_04_0031 as one request built directly and committed in 30 seconds on TBMAddr: empty on
// success, else the text to show.
QString sendStatusChange(const QList<QString>& fields) {
    // Any existing session is ended first, so that tuxputenv can point WSNADDR at TBMAddr before
    // tpinit runs.
    atmi::tpterm();
    const QByteArray env = (QStringLiteral("WSNADDR=//") + TGloble::addresses().TBMAddr).toUtf8();
    if (atmi::tuxputenv(env.constData()) != 0 || atmi::tpinit(nullptr) != 1) return TGloble::TuxErrorText();
    std::unique_ptr<fml::Buffer> request(atmi::tpalloc("FML32", nullptr, 4096));
    std::unique_ptr<fml::Buffer> reply(atmi::tpalloc("FML32", nullptr, 1024));
    if (!request || !reply) {
        const QString text = TGloble::TuxErrorText();
        atmi::tpterm();
        return text;
    }
    // Each field's position in the list becomes its field number: the first entry goes in as
    // FIELD(1), the second as FIELD(2), and so on. The order of the caller's list is therefore the
    // order the service receives.
    for (int n = 1; n <= fields.size(); ++n) {
        const QByteArray v = fields[n - 1].toUtf8();
        fml::Fadd32(request.get(), fml::FIELD(n), std::string(v.constData(), std::size_t(v.size())));
    }
    // The call runs inside a transaction with a 30-second timeout. Each failure after this point
    // aborts and ends the session before returning.
    if (atmi::tpbegin(30, 0) == -1) {
        const QString text = TGloble::TuxErrorText();
        atmi::tpterm();
        return text;
    }
    fml::Buffer* answer = reply.get();
    long length = 1024;
    // tpcall may replace the reply buffer, so answer and length are passed by address.
    if (atmi::tpcall("MBM_04_0031", request.get(), 0, &answer, &length, 0) == -1) {
        const QString transport = TGloble::TuxErrorText();
        std::string message;
        // On a failed call, the server's RETMSG is shown when it is non-blank; otherwise the
        // transport error text is shown.
        if (answer) fml::Fget32(answer, fml::RETMSG, 0, message);
        atmi::tpabort(0);
        atmi::tpterm();
        const QString text = QString::fromStdString(message).trimmed();
        return text.isEmpty() ? transport : text;
    }
    // A failed commit is reported with a fixed text rather than the error text.
    if (atmi::tpcommit(0) == -1) {
        atmi::tpabort(0);
        atmi::tpterm();
        return QStringLiteral("保存数据失败");
    }
    atmi::tpterm();
    return {};
}

}  // namespace

TFrmsetpaystatu::TFrmsetpaystatu(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmsetpaystatu>()) {
    ui->setupUi(this);
    connect(ui->BitBtnquery, &QPushButton::clicked, this, &TFrmsetpaystatu::BitBtnqueryClick);
    connect(ui->Edteworkid, &QLineEdit::returnPressed, this, &TFrmsetpaystatu::BitBtnqueryClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmsetpaystatu::BitBtnokClick);
    connect(ui->BtnUpdtPyTyp, &QPushButton::clicked, this, &TFrmsetpaystatu::BtnUpdtPyTypClick);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QWidget::close);
    // The payment-method controls start hidden and appear only after a query decides they apply.
    showPaymentMethod(false);
}

TFrmsetpaystatu::~TFrmsetpaystatu() = default;

void TFrmsetpaystatu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmsetpaystatu::FormShow() {
    common::FillParamCombo(QStringLiteral("056"), ui->cbpaystate, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("066"), ui->cbinitial, QStringLiteral("r"));
    if (ui->cbinitial->count() > 1) ui->cbinitial->setCurrentIndex(1);
    const int blanks = common::kParamPadding;
    common::FillNameCodeCombo(ui->cbpack, QStringLiteral("select to_char(pack_id) no, pack_name from tpm_pack order by pack_id"), blanks, true);
    const QString products = QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by product_id");
    common::FillNameCodeCombo(ui->cbproduct, products, blanks, true);
    common::FillNameCodeCombo(ui->cboldproduct, products, blanks, true);
    common::FillNameCodeCombo(
        ui->cbactiontype,
        QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"), blanks, true);
    // The view is cleared once the pickers are filled, so each picker starts at its first entry.
    clearView();
    ui->Edteworkid->setFocus();
}

void TFrmsetpaystatu::showPaymentMethod(bool on) {
    ui->Labinitial->setVisible(on);
    ui->cbinitial->setVisible(on);
    ui->BtnUpdtPyTyp->setVisible(on);
}

// Clearing order_ here is what makes both save buttons do nothing until the next successful query.
void TFrmsetpaystatu::clearView() {
    order_.clear();
    payStatus_.clear();
    siteId_.clear();
    initialType_.clear();
    for (QLineEdit* e : {ui->Edtusername, ui->Edtaddr, ui->Edtnum, ui->Edtoldnum}) e->clear();
    for (QComboBox* c : {ui->cbactiontype, ui->cbproduct, ui->cboldproduct, ui->cbpack, ui->cbpaystate})
        if (c->count() > 0) c->setCurrentIndex(0);
    ui->cbpaystate->setEnabled(false);
    showPaymentMethod(false);
}

void TFrmsetpaystatu::BitBtnqueryClick() {
    const QString id = ui->Edteworkid->text().trimmed();
    // Empty input is ignored and leaves the current view as it is.
    if (id.isEmpty()) return;
    const common::detail::Rows found = common::detail::ReadRows(
        QStringLiteral("select ework_id, to_char(action_type_id) no1, product_id, to_char(old_product_id) no2, "
                       "to_char(pack_id) no3, user_name, addr, sel_num, old_num, pay_status, site_id ") +
        QStringLiteral(" from tbm_oper_his where ework_id = ") + SqlText(id) + QStringLiteral(" and state = '1'"));
    // A failed query and a missing order are handled alike: a message, then a cleared view.
    if (!found.ok || found.rows.isEmpty()) {
        say(this, kTitle, QStringLiteral("查找不到指定的数据"));
        clearView();
        return;
    }
    // If several active rows match, only the first one is used.
    const QStringList& r = found.rows.first();
    order_ = r.value(0);
    selectCode(ui->cbactiontype, r.value(1));
    selectCode(ui->cbproduct, r.value(2));
    selectCode(ui->cboldproduct, r.value(3));
    selectCode(ui->cbpack, r.value(4));
    ui->Edtusername->setText(r.value(5));
    ui->Edtaddr->setText(r.value(6));
    ui->Edtnum->setText(r.value(7));
    ui->Edtoldnum->setText(r.value(8));
    payStatus_ = r.value(9);
    siteId_ = r.value(10);
    // An unknown status code falls back to the picker's first entry, but payStatus_ keeps the real
    // code that the save compares against.
    if (!common::SelectByFirstBlankCode(payStatus_, ui->cbpaystate) && ui->cbpaystate->count() > 0)
        ui->cbpaystate->setCurrentIndex(0);
    // Takes initial_type_id from the first '+' pay record of the order, or empty when there is
    // none.
    const common::detail::Rows way = common::detail::ReadRows(
        QStringLiteral("select initial_type_id ") + QStringLiteral(" from tbm_pay_record where ework_id = ") + SqlText(id) +
        QStringLiteral(" and inout_flag ='+' "));
    initialType_ = way.rows.isEmpty() ? QString() : way.rows.first().value(0);

    ui->cbpaystate->setEnabled(refunds::PayStatusEditable(payStatus_));
    // Counts the logged-in staff's sites whose name contains 10060. That count text (empty when no
    // row comes back) and the status decide whether the method controls are offered.
    const common::detail::Rows designated = common::detail::ReadRows(
        QStringLiteral("select count(*) from tsm_staff a, tsm_site_organ b ") +
        QStringLiteral(" where b.site_id = a.site_id and a.staff_id=") + SqlText(TGloble::login().StaffId) +
        QStringLiteral(" ") + QStringLiteral(" and site_name like '%10060%' "));
    showPaymentMethod(refunds::PaymentMethodOffered(payStatus_, designated.rows.isEmpty() ? QString() : designated.rows.first().value(0)));
}

void TFrmsetpaystatu::BitBtnokClick() {
    if (order_.isEmpty()) return;
    // The new status code is read from the picker text. A non-empty text from
    // PayStatusChangeRefusal blocks the change and is shown as is.
    const QString next = common::FirstBlankCode(ui->cbpaystate->currentText());
    const QString refusal = refunds::PayStatusChangeRefusal(payStatus_, next);
    if (!refusal.isEmpty()) {
        say(this, kTitle, refusal);
        return;
    }
    const TGloble::LoginContext& login = TGloble::login();
    // Sends six fields in this order: order, new status, old status, a fixed "01", staff id and
    // current site.
    const QString failure = sendStatusChange({order_, next, payStatus_, QStringLiteral("01"), login.StaffId, login.gs_PSite_Cur});
    if (!failure.isEmpty()) {
        say(this, kTitle, failure);
        return;
    }
    say(this, kTitle, QStringLiteral("缴款状态保存成功"));
    // After a successful save the id field and the view are cleared, so a second save needs a
    // fresh query.
    ui->Edteworkid->clear();
    clearView();
}

void TFrmsetpaystatu::BtnUpdtPyTypClick() {
    if (order_.isEmpty()) return;
    // The updates use the id typed in the edit field, not order_, so editing the field after the
    // query changes which order is updated.
    const QString code = common::FirstBlankCode(ui->cbinitial->currentText());
    const QString id = SqlText(ui->Edteworkid->text().trimmed());
    // In both tables, only rows in state '0' are updated.
    const QStringList statements = {
        QStringLiteral("update tbm_pay_record set initial_type_id = ") + SqlText(code) + QStringLiteral(" where ework_id=") + id +
            QStringLiteral(" and state ='0' "),
        QStringLiteral("update tbm_pay_info set initial_type_id = ") + SqlText(code) + QStringLiteral(" where ework_id=") + id +
            QStringLiteral(" and state='0' ")};
    atmi::tpterm();
    if (!TGloble::TuxAttachBegin(TGloble::addresses().TBMAddr)) {
        say(this, QStringLiteral("提示信息"), QStringLiteral("修改付款方式失败！"));
        return;
    }
    for (const QString& sql : statements) {
        // Buffers are allocated for each statement and freed after each successful call. An
        // allocation failure returns at once with a message.
        if (!TGloble::TuxAllocBuffers(102400)) {
            say(this, QStringLiteral("提示信息"), QStringLiteral("调用MBM_01_0006服务分配内存失败！"));
            return;
        }
        TGloble::TuxAddField(fml::FIELD(1), sql);
        // A failed call has aborted the transaction and shown the server's text.
        if (!TGloble::TuxCall(QStringLiteral("MExecSqlDBTw"), QString(), this)) return;
        TGloble::TuxFreeBuffers();
    }
    // Both updates commit together, and a failed commit shows the same text as a failed attach.
    if (!TGloble::TuxCommit()) {
        say(this, QStringLiteral("提示信息"), QStringLiteral("修改付款方式失败！"));
        return;
    }
    say(this, QStringLiteral("提示信息"), QStringLiteral("修改付款方式成功！"));
}
