#include "tfrmacct.h"

#include "ui_tfrmacct.h"

TFrmacct::TFrmacct(const QString& orderId, const QString& feeItemName, const QString& feeItemId,
                   const QString& feeAmount, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmacct>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->Edteworkid->setText(orderId);
    ui->Cbacct->addItem(feeItemName + QString(50, QLatin1Char(' ')) + feeItemId);
    ui->Edtnum->setText(feeAmount);
}
TFrmacct::~TFrmacct() = default;
void TFrmacct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}
void TFrmacct::FormShow() {}
void TFrmacct::BitBtnaddClick() {}
void TFrmacct::BitBtndelClick() {}
void TFrmacct::BitBtnokClick() {}
void TFrmacct::BitBtncancelClick() { reject(); }
bool TFrmacct::Save() { return false; }
