#include "tfrmacceptportinfo.h"

#include "ui_tfrmacceptportinfo.h"

#include <QCloseEvent>

TfrmAcceptPortInfo::TfrmAcceptPortInfo(const QString& agreementId, const QString& mode, QWidget* parent,
                                       const QRect& hostRect)
    : QDialog(parent), ProtId(agreementId), Mode(mode), ui(std::make_unique<Ui::TfrmAcceptPortInfo>()),
      hostRect_(hostRect) {
    ui->setupUi(this);
}
TfrmAcceptPortInfo::~TfrmAcceptPortInfo() = default;
void TfrmAcceptPortInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}
void TfrmAcceptPortInfo::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
bool TfrmAcceptPortInfo::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
void TfrmAcceptPortInfo::FormShow() {}
void TfrmAcceptPortInfo::ButCloseClick() { reject(); }
void TfrmAcceptPortInfo::N1Click() { showMaximized(); }
void TfrmAcceptPortInfo::N2Click() { showNormal(); }
