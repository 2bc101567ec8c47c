#include "tfrmselacct.h"

#include "ui_tfrmselacct.h"

Tfrmselacct::Tfrmselacct(const SupplementFeeTarget& target, QWidget* parent) : Tfrmselacct(target, true, parent) {}

Tfrmselacct::Tfrmselacct(const SupplementFeeTarget& target, bool cityItems, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrmselacct>()), target_(target), cityItems_(cityItems) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

Tfrmselacct::~Tfrmselacct() = default;

void Tfrmselacct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}
bool Tfrmselacct::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
void Tfrmselacct::FormShow() {}
void Tfrmselacct::EdttollExit() {}
void Tfrmselacct::EdtfavourExit() {}
void Tfrmselacct::cbinitialChange() {}
void Tfrmselacct::BitBtnaddClick() {}
void Tfrmselacct::BitBtndelClick() {}
void Tfrmselacct::BitBtnokClick() {}
void Tfrmselacct::BitBtncancelClick() { reject(); }
