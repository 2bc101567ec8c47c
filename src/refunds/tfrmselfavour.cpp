#include "tfrmselfavour.h"

#include "tfrminputphsnum.h"
#include "ui_tfrmselfavour.h"

TFrmselfavour::TFrmselfavour(const QString& actionTypeId, const QString& productId, const QString& orderId,
                             const QString& currentRuleId, QWidget* parent)
    : QDialog(parent),
      ActionTypeId(actionTypeId),
      ProductId(productId),
      OrderId(orderId),
      CurrentRuleId(currentRuleId),
      ui(std::make_unique<Ui::TFrmselfavour>()) {
    ui->setupUi(this);
}
TFrmselfavour::~TFrmselfavour() = default;
void TFrmselfavour::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}
void TFrmselfavour::FormShow() {}
void TFrmselfavour::ListVwfavourDblClick(QTreeWidgetItem*, int) {}
void TFrmselfavour::BitBtnokClick() { Confirm(false); }
void TFrmselfavour::BtnInputPhsNumClick() { Confirm(true); }
void TFrmselfavour::BitBtncancelClick() { reject(); }
std::optional<QString> TFrmselfavour::AskPhsSerial() {
    TFrmInputPhsNum dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.PhsNum;
}
void TFrmselfavour::Confirm(bool) {}
