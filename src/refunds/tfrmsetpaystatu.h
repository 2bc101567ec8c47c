// 20307 重置收费标志 (TFrmsetpaystatu)
//
// Looks up one order and switches its pay status between unpaid ("0") and free ("6") through
// MBM_04_0031 in a transaction of 30 seconds on TBMAddr. Staff of the designated site (its name
// holds 10060) may also change the payment method of the order's unpaid fee records: two SQL
// updates through MExecSqlDBTw in one transaction of 45 seconds (the direct call kit).
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmsetpaystatu;
}

class TFrmsetpaystatu : public QWidget {
    Q_OBJECT
public:
    explicit TFrmsetpaystatu(QWidget* parent = nullptr);
    ~TFrmsetpaystatu() override;

    void FormShow();
    void BitBtnqueryClick();
    void BitBtnokClick();
    void BtnUpdtPyTypClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearView();
    void showPaymentMethod(bool on);

    std::unique_ptr<Ui::TFrmsetpaystatu> ui;
    bool shown_ = false;
    QString order_;       // the order found by the last query (empty: none)
    QString payStatus_;   // its pay status as read
    QString siteId_;      // the site that accepted it
    QString initialType_; // payment method of its first "+" payment record
};
