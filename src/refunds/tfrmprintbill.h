// 20304 发票打印窗口 (TFrmprintbill)
//
// The counter finds accepted orders, looks at the fees charged for the selected one and
// reprints its invoice: the order alone, one merged invoice for the orders of an application,
// or one invoice per order of the application. Every print attempt is recorded through
// MBM_04_0035; city 01 prints a completed order's invoice only once.
#pragma once

#include "common/invoicelayout.h"

#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class TFrmprintbill;
}

class TFrmprintbill : public QWidget {
    Q_OBJECT
public:
    explicit TFrmprintbill(QWidget* parent = nullptr);
    ~TFrmprintbill() override;

public slots:
    void FormShow();
    void BitBtnqueryClick();
    void ListVwoperSelectItem(QTreeWidgetItem* item);
    void BitBtnprintClick();
    void BitBtncloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString orderCell(int subItem) const;
    void loadFees(const QString& order);
    bool onceOnlyRefuses();
    // Prints the selected order's invoice with the multiplier; true when it printed.
    bool printSelected(int multiplier, bool merged);
    common::Invoice invoiceOf(int multiplier, bool merged);
    void recordPrint(bool printed);

    std::unique_ptr<Ui::TFrmprintbill> ui;
    bool shown_ = false;
    bool monthly_ = false;
    QString acctId_;
    QString phsMemo_;
};
