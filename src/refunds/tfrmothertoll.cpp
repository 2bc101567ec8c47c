#include "tfrmothertoll.h"

#include "ui_tfrmothertoll.h"

TFrmothertoll::TFrmothertoll(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmothertoll>()) {
    ui->setupUi(this);
}
TFrmothertoll::~TFrmothertoll() = default;
QTreeWidget* TFrmothertoll::ListVwtollother() const { return ui->ListVwtollother; }
QList<OtherFee> TFrmothertoll::Fees() const { return {}; }
void TFrmothertoll::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}
bool TFrmothertoll::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
void TFrmothertoll::FormShow() {}
void TFrmothertoll::cbacctChange() {}
void TFrmothertoll::EdtougthpayExit() {}
void TFrmothertoll::BitBtnaddClick() {}
void TFrmothertoll::BitBtndelClick() {}
void TFrmothertoll::BitBtnokClick() {}
void TFrmothertoll::BitBtncancelClick() { reject(); }
