// 帐户关系维护 (TFrmacct): installment (threshold) arrangements of an order's fee item over the
// user's accounts, saved with MBM_01_0061.
//
// The caller passes what it would set before showing: the order (Edteworkid), the fee item
// (one Cbacct entry, name + 50 blanks + id) and the fee amount (Edtnum). The dialog saves on
// "确定(&C)" and closes with Accepted after "保存数据成功"; it frees itself on close
// (Qt::WA_DeleteOnClose): create it with new and read nothing from it after exec().
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFrmacct;
}

class TFrmacct : public QDialog {
    Q_OBJECT
public:
    TFrmacct(const QString& orderId, const QString& feeItemName, const QString& feeItemId,
             const QString& feeAmount, QWidget* parent = nullptr);
    ~TFrmacct() override;

public slots:
    void FormShow();
    void BitBtnaddClick();
    void BitBtndelClick();
    void BitBtnokClick();
    void BitBtncancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Sends every row to MBM_01_0061 in one transaction; true when committed.
    bool Save();

    std::unique_ptr<Ui::TFrmacct> ui;
    bool shown_ = false;
};
