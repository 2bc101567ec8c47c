// 20314 先装机后收费 (TTollAfterFinish)
//
// Orders installed before they were paid: their fee records carry the collection way "03"
// (installation team) or "04" (after installation) and stay unpaid. The screen finds such
// orders among the orders in progress (tbm_oper_list), lists an order's unpaid deferred
// records, collects them in one call of MBM_04_0036, records the invoice print (MBM_04_0035)
// and prints the invoice on the counter's form; "发票打印(&P)" prints it again unrecorded.
#pragma once

#include "afterfinishrules.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace common {
struct Invoice;
}

namespace Ui {
class TTollAfterFinish;
}

class TTollAfterFinish : public QWidget {
    Q_OBJECT
public:
    explicit TTollAfterFinish(QWidget* parent = nullptr);
    ~TTollAfterFinish() override;

    void FormShow();
    void BitBtnqueryClick();
    void ListVwoperClick();
    void BitBtnokClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString orderCell(int subItem) const;
    void loadOrder();
    common::Invoice invoiceOf(const QString& accountId);
    bool print(const QString& accountId);

    std::unique_ptr<Ui::TTollAfterFinish> ui;
    bool shown_ = false;
    QStringList payStatusNames_;  // value_id=value of para 056
    QStringList wayNames_;        // value_id=value of para 066
    QList<refunds::DeferredFee> fees_;  // the records listed for the selected order
};
