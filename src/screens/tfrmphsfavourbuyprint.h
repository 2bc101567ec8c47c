// 21201 小灵通优惠购机打印 (TfrmPhsFavourBuyPrint)
//
// Prints the discounted handset purchase agreement of a PHS order on its pre-printed form and
// records each print (MBM_04_0035, bill type "2"); only the staff who accepted the order may
// print it, and it may be printed again.
#pragma once

#include "purchaserules.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TfrmPhsFavourBuyPrint;
}

class TfrmPhsFavourBuyPrint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPhsFavourBuyPrint(QWidget* parent = nullptr);
    ~TfrmPhsFavourBuyPrint() override;

    void BitBtnQueryClick();
    void BitBtnPrintClick();

private:
    void info(const QString& text);
    void clearShown();
    // Records the print; the new count, or nothing after a failure (the operator was told).
    std::optional<QString> RecordPrint();
    void PrintAgreement();

    std::unique_ptr<Ui::TfrmPhsFavourBuyPrint> ui;
    std::optional<screens::PurchaseAgreement> agreement_;
    QString acceptStaff_;
};
