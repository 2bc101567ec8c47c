/*
 * Runs the supplementary-fee picker. On first show it fills the fee-item picker and the
 * payment-method picker, which comes from parameter "066" with an empty first entry. Each add
 * appends one row to ListVwacct with the due amount, the capped discount, the received amount (due
 * minus discount), the codes and the payment state. Confirming copies every row into the caller's
 * list and recomputes the caller's three totals over that whole list. When focus leaves either
 * amount field, the event filter normalises both fields.
 */
#include "tfrmselacct.h"

#include "dialogrules.h"
#include "ui_tfrmselacct.h"

#include "common/fields.h"
#include "common/money.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QEvent>
#include <QTreeWidgetItem>

using common::Money;

namespace {

// Columns of ListVwacct (column 0 is the fee-item name).
enum Column { cName = 0, cDue, cDiscount, cReceived, cItemId, cPayWayCode, cState, cPayWayName };

// Shows an information box titled 系统提示; every validation refusal in this dialog goes through it.
void inform(QWidget* owner, const QString& text) {
    ui::dialogs().message(owner, QStringLiteral("系统提示"), text, ui::Icon::Information);
}

}  // namespace

// The public constructor delegates with cityItems true, so city "03" gets its own item list; the
// LHC subclass passes false instead.
Tfrmselacct::Tfrmselacct(const SupplementFeeTarget& target, QWidget* parent) : Tfrmselacct(target, true, parent) {}

Tfrmselacct::Tfrmselacct(const SupplementFeeTarget& target, bool cityItems, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrmselacct>()), target_(target), cityItems_(cityItems) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Both amount fields take at most 8 characters and use the shared numeric filter. They report
    // focus loss to eventFilter, so they are normalised as soon as they are left.
    for (QLineEdit* amount : {ui->Edttoll, ui->Edtfavour}) {
        amount->setMaxLength(8);
        common::AttachNumericFilter(amount, true, false);
        amount->installEventFilter(this);
    }
    connect(ui->cbinitial, &QComboBox::activated, this, &Tfrmselacct::cbinitialChange);
    connect(ui->BitBtnadd, &QPushButton::clicked, this, &Tfrmselacct::BitBtnaddClick);
    connect(ui->BitBtndel, &QPushButton::clicked, this, &Tfrmselacct::BitBtndelClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &Tfrmselacct::BitBtnokClick);
    connect(ui->BitBtncancel, &QPushButton::clicked, this, &Tfrmselacct::BitBtncancelClick);
}

Tfrmselacct::~Tfrmselacct() = default;

void Tfrmselacct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; a later show keeps the list and pickers as they were.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool Tfrmselacct::eventFilter(QObject* watched, QEvent* event) {
    // Only FocusOut on the two amount fields is acted on, and the event is still passed on to
    // QDialog afterwards.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->Edttoll) EdttollExit();
        if (watched == ui->Edtfavour) EdtfavourExit();
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmselacct::FormShow() {
    const QString city = TGloble::login().cityid;
    QString sql;
    // City "03" with cityItems_ set reads tpm_city_toll joined to tpm_acct_item_type for that
    // city. Every other case, the LHC variant included, reads the general table. Both filter on
    // the fifth character of attrib being '1'.
    if (cityItems_ && city == QLatin1String("03"))
        sql = QStringLiteral("select to_char(a.acct_item_type_id) no, b.acct_item_type_name ") +
              QStringLiteral(" from tpm_city_toll a,tpm_acct_item_type b ") +
              QStringLiteral(" where a.acct_item_type_id = b.acct_item_type_id AND a.city_id = ") + common::SqlText(city) +
              QStringLiteral(" ") + QStringLiteral(" and substr(b.attrib,5,1)= '1' order by a.acct_item_type_id ");
    else
        sql = QStringLiteral("select to_char(acct_item_type_id) no, acct_item_type_name from tpm_acct_item_type "
                             "where substr(attrib,5,1)='1' order by acct_item_type_id");
    common::FillNameCodeCombo(ui->cbacct, sql, common::kWidePadding, false);
    // Selects the first item, or no item when the query returned nothing.
    ui->cbacct->setCurrentIndex(ui->cbacct->count() > 0 ? 0 : -1);
    ui->Edttoll->setText(QStringLiteral("0"));
    ui->Edtfavour->setText(QStringLiteral("0"));
    common::FillParamCombo(QStringLiteral("066"), ui->cbinitial, QStringLiteral("r"));
    // An empty entry is inserted at index 0 and selected, so no payment method is preselected.
    ui->cbinitial->insertItem(0, QString());
    ui->cbinitial->setCurrentIndex(0);
}

// Both amount fields: a text that is not a number becomes "0"; the discount never exceeds the
// due amount.
void Tfrmselacct::EdttollExit() {
    // Both fields are normalised whichever one lost focus. Whenever CappedDiscount returns
    // something other than the typed discount, the discount field takes the due text. For example,
    // with due 50 and discount 80, both fields show 50 afterwards if the cap applies.
    ui->Edttoll->setText(refunds::AmountOrZero(ui->Edttoll->text()));
    ui->Edtfavour->setText(refunds::AmountOrZero(ui->Edtfavour->text()));
    const Money due = Money::fromText(ui->Edttoll->text());
    const Money discount = Money::fromText(ui->Edtfavour->text());
    if (refunds::CappedDiscount(due, discount) != discount) ui->Edtfavour->setText(ui->Edttoll->text().trimmed());
}

// The discount field shares the same normalisation, because the cap depends on both values.
void Tfrmselacct::EdtfavourExit() { EdttollExit(); }

void Tfrmselacct::cbinitialChange() {
    state_ = refunds::PaymentState(common::PaddedPart(ui->cbinitial->currentText(), QLatin1Char('r')));
}

void Tfrmselacct::BitBtnaddClick() {
    // Normalises both amounts first, so the row uses the same values the fields will show.
    EdttollExit();
    const Money due = Money::fromText(ui->Edttoll->text());
    // The checks run in the order amount, method, item, so only the first problem is reported. A
    // text that normalised to 0 counts as zero here.
    if (due.isZero()) {
        inform(this, QStringLiteral("请输入应收金额"));
        return;
    }
    const QString payWayCode = common::PaddedPart(ui->cbinitial->currentText(), QLatin1Char('r'));
    if (payWayCode.isEmpty()) {
        inform(this, QStringLiteral("请选择付款方式"));
        return;
    }
    const QString item = ui->cbacct->currentText();
    const QString itemId = common::PaddedPart(item, QLatin1Char('r'));
    if (itemId.isEmpty()) {
        inform(this, QStringLiteral("请选择费用科目"));
        return;
    }
    // The discount is capped again when the row is built, and received is due minus this capped
    // discount: due 100 and discount 30 give received 70.
    const Money discount = refunds::CappedDiscount(due, Money::fromText(ui->Edtfavour->text()));
    auto* row = new QTreeWidgetItem(ui->ListVwacct);
    row->setText(cName, common::PaddedPart(item, QLatin1Char('l')));
    row->setText(cDue, due.fenText());
    row->setText(cDiscount, discount.fenText());
    row->setText(cReceived, (due - discount).fenText());
    row->setText(cItemId, itemId);
    row->setText(cPayWayCode, payWayCode);
    // The state is derived from the method code when the row is added, so later picker changes
    // leave existing rows alone.
    row->setText(cState, refunds::PaymentState(payWayCode));
    row->setText(cPayWayName, common::VisiblePart(ui->cbinitial->currentText()));
    // After each add the amounts reset to 0 and the item picker returns to its first entry, while
    // the chosen payment method stays selected for the next row.
    ui->Edttoll->setText(QStringLiteral("0"));
    ui->Edtfavour->setText(QStringLiteral("0"));
    ui->cbacct->setCurrentIndex(ui->cbacct->count() > 0 ? 0 : -1);
}

// Deletes the highlighted row; with no current row this deletes a null pointer, which does
// nothing.
void Tfrmselacct::BitBtndelClick() { delete ui->ListVwacct->currentItem(); }

void Tfrmselacct::BitBtnokClick() {
    QTreeWidget* list = ui->ListVwacct;
    if (list->topLevelItemCount() == 0) {
        inform(this, QStringLiteral("请增加费用科目!"));
        return;
    }
    // Any row whose state is not "1" counts as unpaid and triggers a confirmation. Cancelling it
    // leaves the dialog open with its rows intact.
    bool unpaid = false;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        unpaid = unpaid || list->topLevelItem(i)->text(cState) != QLatin1String("1");
    if (unpaid && ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("存在未缴科目，确认是否补费"),
                                        ui::Icon::Question, ui::Buttons::OkCancel) != ui::Button::Ok)
        return;

    // With no target list the dialog still accepts, but it writes nothing, not even the totals.
    if (QTreeWidget* target = target_.ListVwSelectedTollList) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            auto* line = new QTreeWidgetItem(target);
            // The ten columns follow the layout documented on SupplementFeeTarget, and "是" and "1"
            // are the same on every appended line.
            const QStringList texts = {row->text(cName),        row->text(cDue),         row->text(cDiscount),
                                       row->text(cReceived),    row->text(cItemId),      row->text(cPayWayName),
                                       QStringLiteral("是"),    row->text(cPayWayCode),  QStringLiteral("1"),
                                       row->text(cState)};
            for (int c = 0; c < texts.size(); ++c) line->setText(c, texts.at(c));
        }
        Money due, received, discount;
        for (int i = 0; i < target->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* line = target->topLevelItem(i);
            due += Money::fromText(line->text(1));
            discount += Money::fromText(line->text(2));
            received += Money::fromText(line->text(3));
        }
        if (target_.EditToCharge) target_.EditToCharge->setText(due.fenText());
        if (target_.EditFactCharge) target_.EditFactCharge->setText(received.fenText());
        if (target_.EditFavoure) target_.EditFavoure->setText(discount.fenText());
    }
    accept();
}

// Cancel discards the picked rows and leaves the caller's list and totals untouched.
void Tfrmselacct::BitBtncancelClick() { reject(); }
