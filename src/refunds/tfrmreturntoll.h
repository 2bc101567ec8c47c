// 20302 退费处理 (Tfrmreturntoll)
//
// The counter loads a charged order, moves the paid items to refund into the refund list and
// saves one refund record through MBM_04_0029 ("-"); afterwards it prints a refund voucher of
// the ticked paid items on the invoice paper. Tfrmreturntolllhc (20316, 20531) is the same
// screen with fewer checks and an editable refund amount.
#pragma once

#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class Tfrmreturntoll;
}

class Tfrmreturntoll : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmreturntoll(QWidget* parent = nullptr);
    ~Tfrmreturntoll() override;

public slots:
    void FormShow();
    void cbeworkidEnter();  // Enter in cbeworkid: load the typed order
    void BitBtnrightsideClick();
    void BitBtnallrightsideClick();
    void BitBtnleftsideClick();
    void BitBtnallleftsideClick();
    void BitBtnokClick();
    void BitBtnPrtClick();
    void BitBtncloseClick();
    void ListVwSelectedTollListDblClick(QTreeWidgetItem* item);
    void EdtMoneyExit();

protected:
    Tfrmreturntoll(bool lhc, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadOrderData(const QString& order);
    void loadPayRecords(const QString& order);
    void loadPaidItems(const QString& order);
    bool refundPermitted(const QString& order);
    void moveRight(QTreeWidgetItem* item);
    void moveLeft(QTreeWidgetItem* item);
    void recomputeTotals();

    std::unique_ptr<Ui::Tfrmreturntoll> ui;
    bool lhc_ = false;
    bool shown_ = false;
    QString loaded_;  // the order last loaded: the refund is saved against it
    QStringList wayNames_, stateNames_;
    QTreeWidgetItem* editing_ = nullptr;
};
