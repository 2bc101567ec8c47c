/*
 * A dialog that reads a handset serial: its OK handler stores the trimmed text in PhsNum, then
 * accepts the dialog.
 */
#include "tfrminputphsnum.h"

#include "ui_tfrminputphsnum.h"

TFrmInputPhsNum::TFrmInputPhsNum(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmInputPhsNum>()) {
    ui->setupUi(this);
    ui->BitBtncancel->hide();
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmInputPhsNum::BitBtnokClick);
}

TFrmInputPhsNum::~TFrmInputPhsNum() = default;

void TFrmInputPhsNum::BitBtnokClick() {
    PhsNum = ui->EdtNum->text().trimmed();
    accept();
}
