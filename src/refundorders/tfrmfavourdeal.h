// 20313 退款信息收集 (TfrmFavourDeal)
//
// Collects refund orders in bulk: "优惠处理" asks the server (MBM_26_0002) to write a discount
// price-difference refund order for every order that enjoyed the chosen discount activity, at
// the amount after discount typed; "逾期处理" (MBM_26_0003) writes the refund orders of the
// overdue orders of the login's branch and site for the chosen product and action. Each click
// runs its own transaction. The screens 20312 and 20311 list and settle what it wrote.
#pragma once

#include <QWidget>

#include <memory>

class QComboBox;

namespace Ui {
class TfrmFavourDeal;
}

class TfrmFavourDeal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFavourDeal(QWidget* parent = nullptr);
    ~TfrmFavourDeal() override;

    void FormShow();
    void BitBtn2Click();
    void BtnOvdayClick();
    void CbFavourChange();
    void cbpsiteidChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Begins the transaction, calls the service with the fields and commits; the messages of
    // every failure are shown. True when committed.
    bool Collect(const QString& service, const QStringList& fields, const QString& failureText);
    void warn(const QString& text);

    std::unique_ptr<Ui::TfrmFavourDeal> ui;
    bool shown_ = false;
};
