/*
 * A Qt dialog base that shows one refund order from the numbered pieces of a detail string and
 * settles it with a service call inside a transaction. The Kind a subclass passes sets the
 * caption, the two prompts and the discount variant. The discount variant hides the reason combo
 * and adds a third call field. FormShow fills the combos and fields on the first show, and
 * BitBtn2Click asks, begins, calls and commits before handing over to the subclass's Settled.
 */
#include "refunddetaildialog.h"

#include "refundrules.h"
#include "servicecall.h"
#include "ui_refunddetail.h"

#include "common/pickers.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

namespace refundorders {

RefundDetailDialog::RefundDetailDialog(const Kind& kind, const QString& detail, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::RefundDetail>()), kind_(kind), detail_(detail) {
    ui->setupUi(this);
    setWindowTitle(kind.caption);
    ui->GroupBox4->setVisible(kind.discount);
    ui->LabelReason->setVisible(!kind.discount);
    ui->CbReasonID->setVisible(!kind.discount);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &RefundDetailDialog::BitBtn2Click);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QDialog::reject);
}

RefundDetailDialog::~RefundDetailDialog() = default;

void RefundDetailDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ limits FormShow to the first show, so hiding and reshowing the dialog keeps what the
    // operator sees.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void RefundDetailDialog::FormShow() {
    // The combos are filled first so the selections further down have entries to pick from.
    common::FillParamCombo(QStringLiteral("555"), ui->CbCardType, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("151"), ui->CbRtnType, QStringLiteral("r"));
    if (!kind_.discount) common::FillParamCombo(QStringLiteral("152"), ui->CbReasonID, QStringLiteral("r"));
    const auto piece = [this](int n) { return DetailPiece(detail_, n); };
    ui->EdtOrder->setText(piece(1));
    ui->EdtName->setText(piece(2));
    ui->EdtNum->setText(piece(3));
    ui->EdtProduct->setText(piece(4));
    ui->EdtAction->setText(piece(5));
    ui->EdtAddr->setText(piece(6));
    common::SelectByCode(piece(7), ui->CbCardType, common::NoMatch::ClearSelection);
    ui->EdCardNot->setText(piece(8));
    ui->EdtAcctID->setText(piece(9));
    ui->EdtOldProduct->setText(piece(10));
    ui->EdtAcctItem->setText(piece(11));
    ui->EdtRtnValue->setText(piece(12));
    ui->EditInDate->setText(piece(13));
    ui->EdtAcceptDate->setText(piece(14));
    // An empty piece 15 shows a fixed placeholder text instead of a blank.
    ui->EditHLDate->setText(piece(15).isEmpty() ? QStringLiteral("未回笼") : piece(15));
    ui->EdtStaffID->setText(piece(16));
    ui->EdtSiteID->setText(piece(17));
    ui->EdtObjectID->setText(piece(18));
    common::SelectByCode(piece(19), ui->CbRtnType, common::NoMatch::ClearSelection);
    // In the discount variant the reason combo is hidden and is neither filled nor selected.
    if (!kind_.discount) common::SelectByCode(piece(20), ui->CbReasonID, common::NoMatch::ClearSelection);
    ui->EdtNote->setText(piece(22));
}

void RefundDetailDialog::warn(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("提示信息"), text, ui::Icon::Warning);
}

void RefundDetailDialog::BitBtn2Click() {
    // The call fields are the order number and the logged-in staff id, plus "1" as a third field
    // in the discount variant.
    QStringList fields = {ui->EdtOrder->text(), TGloble::login().StaffId};
    if (kind_.discount) fields << QStringLiteral("1");

    // The question comes before the transaction: a transaction holds the database's write
    // lock from its begin, so every other counter's charge would wait for as long as the
    // operator reads the question (and fail once it waited past the server's lock wait).
    // Asked first, the transaction lasts one call and its commit.
    if (ui::dialogs().message(this, QStringLiteral("系统提示"), kind_.question, ui::Icon::Information,
                              ui::Buttons::YesNoDefaultNo) != ui::Button::Yes)
        return;
    // The steps run ask, begin, call, commit. Each failure warns and returns before Settled, so
    // Settled runs only after a successful commit.
    if (!BeginRefundTransaction()) {
        warn(QStringLiteral("初始化环境失败"));
        return;
    }
    QString error;
    if (!CallInOwnBuffers(QStringLiteral("MBM_16_0045"), fields, &error)) {
        warn(error);
        return;
    }
    if (!TGloble::TuxCommit()) {
        warn(QStringLiteral("处理失败！"));
        return;
    }
    ui::dialogs().message(this, QStringLiteral("系统提示"), kind_.success, ui::Icon::Information);
    Settled();
}

}  // namespace refundorders
