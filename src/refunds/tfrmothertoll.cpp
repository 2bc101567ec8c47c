/*
 * A dialog that collects extra fee lines for an order. The operator picks a fee item and a payment
 * method, enters the due and received amounts (and months for one item), and adds a row to
 * ListVwtollother. Each row keeps the visible names and the codes side by side, in the column
 * order of the Column enum, so that Fees() can read them back as OtherFee values. The item picker
 * is filled once, on first show, with a city-specific query, and choosing an item can lock or
 * preset the payment method. OK accepts only when at least one row exists.
 */
#include "tfrmothertoll.h"

#include "ui_tfrmothertoll.h"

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

// Columns of ListVwtollother (column 0 is the fee-item name).
enum Column { cName = 0, cDue, cDiscount, cReceived, cPayWayName, cItemId, cPayWayCode, cMonths };

void inform(QWidget* owner, const QString& text) {
    ui::dialogs().message(owner, QStringLiteral("系统提示"), text, ui::Icon::Information);
}

// Takes the 'r' part of the picker's current text as the code. BitBtnaddClick takes the 'l' part
// of the same text as the display name.
QString codeOf(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('r')); }

// An amount field that holds nothing to charge: empty, zero or not an amount.
bool noAmount(const QLineEdit* edit) {
    // Text that does not parse counts as no amount, just like empty or zero text, so the add
    // checks reject it with the same prompt.
    const std::optional<Money> value = Money::parse(edit->text());
    return !value || value->isZero();
}

}  // namespace

TFrmothertoll::TFrmothertoll(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmothertoll>()) {
    ui->setupUi(this);
    // Both amount fields get the same length cap and numeric filter. The months field gets a
    // filter with different flags.
    for (QLineEdit* amount : {ui->Edtougthpay, ui->Edtfactpay}) {
        amount->setMaxLength(10);
        common::AttachNumericFilter(amount, true, false);
    }
    common::AttachNumericFilter(ui->Edtmonth, false, false);
    // The filter lets EdtougthpayExit run when the due field loses focus.
    ui->Edtougthpay->installEventFilter(this);
    // The months field stays hidden until item 1062 is chosen in cbacctChange.
    ui->Edtmonth->hide();
    ui->Labelmonth->hide();
    // activated fires only on a user choice, not on setCurrentIndex. The resets in FormShow and
    // BitBtnaddClick therefore restore the payment picker and the months field by hand.
    connect(ui->cbacct, &QComboBox::activated, this, &TFrmothertoll::cbacctChange);
    connect(ui->BitBtnadd, &QPushButton::clicked, this, &TFrmothertoll::BitBtnaddClick);
    connect(ui->BitBtndel, &QPushButton::clicked, this, &TFrmothertoll::BitBtndelClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmothertoll::BitBtnokClick);
    connect(ui->BitBtncancel, &QPushButton::clicked, this, &TFrmothertoll::BitBtncancelClick);
}

TFrmothertoll::~TFrmothertoll() = default;

QTreeWidget* TFrmothertoll::ListVwtollother() const { return ui->ListVwtollother; }

// Reads each top-level row, top to bottom, into an OtherFee value, one text per column in the
// order of the Column enum.
QList<OtherFee> TFrmothertoll::Fees() const {
    QList<OtherFee> fees;
    for (int i = 0; i < ui->ListVwtollother->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui->ListVwtollother->topLevelItem(i);
        fees.append(OtherFee{row->text(cName), row->text(cDue), row->text(cDiscount), row->text(cReceived),
                             row->text(cPayWayName), row->text(cItemId), row->text(cPayWayCode),
                             row->text(cMonths)});
    }
    return fees;
}

void TFrmothertoll::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fills the pickers on the first show only. A later re-show keeps both the current choices and
    // the rows already added.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TFrmothertoll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Edtougthpay && event->type() == QEvent::FocusOut) EdtougthpayExit();
    return QDialog::eventFilter(watched, event);
}

void TFrmothertoll::FormShow() {
    const QString city = TGloble::login().cityid;
    QString sql;
    // City "03" limits the items to those joined with tpm_city_toll for that city. Every other
    // city gets all items whose fifth attrib character is '1'.
    if (city == QLatin1String("03"))
        // Only the items the city charges (tpm_city_toll of this city).
        sql = QStringLiteral("select to_char(a.acct_item_type_id) no, a.acct_item_type_name from tpm_acct_item_type a, "
                             "tpm_city_toll b where substr(a.attrib,5,1)='1' ") +
              QStringLiteral(" and a.acct_item_type_id = b.acct_item_type_id and b.city_id = ") + common::SqlText(city) +
              QStringLiteral(" order by b.acct_item_type_id");
    else
        sql = QStringLiteral("select to_char(acct_item_type_id) no, acct_item_type_name from tpm_acct_item_type ") +
              QStringLiteral(" where substr(attrib,5,1)='1' order by acct_item_type_id");
    common::FillNameCodeCombo(ui->cbacct, sql, common::kWidePadding, true);
    ui->cbacct->setCurrentIndex(0);
    // Payment methods come from parameter group "066".
    common::FillParamCombo(QStringLiteral("066"), ui->cbpaytype, QStringLiteral("r"));
    // Inserts a blank entry at the top so that no payment method is chosen at first. codeOf then
    // returns empty, and BitBtnaddClick refuses the row until the operator picks one.
    ui->cbpaytype->insertItem(0, QString());
    ui->cbpaytype->setCurrentIndex(0);
    ui->Edtmonth->hide();
    ui->Labelmonth->hide();
}

// 1131 is collected free ("05") and keeps that way; 1062 is collected now ("01") for a number
// of months.
void TFrmothertoll::cbacctChange() {
    const QString item = codeOf(ui->cbacct);
    const bool months = item == QLatin1String("1062");
    if (item == QLatin1String("1131")) {
        common::SelectByCode(QStringLiteral("05"), ui->cbpaytype);
        // The picker is locked so the operator cannot change the free-collection method while 1131
        // is chosen.
        ui->cbpaytype->setEnabled(false);
    } else {
        // Choosing any other item unlocks the picker again, even after 1131. It keeps whatever
        // method was selected unless the item is 1062.
        ui->cbpaytype->setEnabled(true);
        if (months) common::SelectByCode(QStringLiteral("01"), ui->cbpaytype);
    }
    ui->Edtmonth->setVisible(months);
    ui->Labelmonth->setVisible(months);
    // Clears the months field whenever it is hidden, so a row for another item never carries a
    // stale month count.
    if (!months) ui->Edtmonth->clear();
}

// Copies the due amount into received each time focus leaves the due field, overwriting any
// received amount entered earlier. A discount must therefore be entered after the due amount.
void TFrmothertoll::EdtougthpayExit() { ui->Edtfactpay->setText(ui->Edtougthpay->text()); }

// Checks the inputs in a fixed order: item, payment method, due, received. It stops at the first
// one that is missing, so only one prompt shows.
void TFrmothertoll::BitBtnaddClick() {
    const QString itemId = codeOf(ui->cbacct);
    if (itemId.isEmpty()) {
        inform(this, QStringLiteral("请输入费用科目"));
        return;
    }
    const QString payWayCode = codeOf(ui->cbpaytype);
    if (payWayCode.isEmpty()) {
        inform(this, QStringLiteral("请输入付款方式"));
        return;
    }
    if (noAmount(ui->Edtougthpay)) {
        inform(this, QStringLiteral("请输入应收金额"));
        return;
    }
    if (noAmount(ui->Edtfactpay)) {
        inform(this, QStringLiteral("请输入实收金额"));
        return;
    }
    // Both amounts were checked as parseable above, so they are read as Money here for the
    // arithmetic.
    const Money due = Money::fromText(ui->Edtougthpay->text());
    const Money received = Money::fromText(ui->Edtfactpay->text());
    auto* row = new QTreeWidgetItem(ui->ListVwtollother);
    row->setText(cName, common::PaddedPart(ui->cbacct->currentText(), QLatin1Char('l')));
    row->setText(cDue, due.fenText());
    // The discount is due minus received. For example, due 50 and received 30 give a discount of
    // 20. A received amount above due gives a negative discount.
    row->setText(cDiscount, (due - received).fenText());
    row->setText(cReceived, received.fenText());
    row->setText(cPayWayName, common::VisiblePart(ui->cbpaytype->currentText()));
    row->setText(cItemId, itemId);
    row->setText(cPayWayCode, payWayCode);
    // Months are stored only while the field is shown (item 1062). For any other item the column
    // is empty.
    row->setText(cMonths, ui->Edtmonth->isVisibleTo(this) ? ui->Edtmonth->text().trimmed() : QString());

    // Resets the pickers and fields for the next row. Because setCurrentIndex does not emit
    // activated, the enable state and the months field are restored here directly.
    ui->cbacct->setCurrentIndex(0);
    ui->cbpaytype->setCurrentIndex(0);
    ui->cbpaytype->setEnabled(true);
    ui->Edtougthpay->clear();
    ui->Edtfactpay->clear();
    ui->Edtmonth->clear();
    ui->Edtmonth->hide();
    ui->Labelmonth->hide();
}

// Removes the selected row. When no row is selected, currentItem is null and the delete does
// nothing.
void TFrmothertoll::BitBtndelClick() { delete ui->ListVwtollother->currentItem(); }

void TFrmothertoll::BitBtnokClick() {
    // The dialog will not accept an empty fee list, so a caller that gets Accepted always has at
    // least one row.
    if (ui->ListVwtollother->topLevelItemCount() == 0) {
        inform(this, QStringLiteral("请增加其他费用后确定"));
        return;
    }
    accept();
}

void TFrmothertoll::BitBtncancelClick() { reject(); }
