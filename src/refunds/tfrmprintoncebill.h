// 20315 20308 发票打印窗口 (TfrmprintOncebill)
//
// 20315: a one-off invoice not tied to an order. The operator types the customer's name and
// number and the invoice number, lists fee items with amounts, says why the invoice is printed
// (正常打印, 换发票, 补打发票) and prints it.
// 20308: deposit refund. ShowForm sets DepositMode before the screen is shown; the operator
// finds the deposits paid under a contract, an order or (city 03) a number, and "退押金" records
// and prints the refund voucher.
// The invoice is recorded whole (all its lines in one MBM_40_0004 call) before it is printed.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TfrmprintOncebill;
}

class TfrmprintOncebill : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool DepositMode READ depositMode WRITE setDepositMode)
public:
    explicit TfrmprintOncebill(QWidget* parent = nullptr);
    ~TfrmprintOncebill() override;

    bool depositMode() const { return depositMode_; }
    void setDepositMode(bool on) { depositMode_ = on; }

    void FormShow();
    void BitBtn2Click();  // 添加科目
    void BitBtn1Click();  // 删除科目
    void Button1Click();  // 打印 / 退押金
    void ChkacctClick();
    void ButtonqueryClick();
    void btneworkClick();
    void BttnSelNumClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addDepositLines(const QList<QStringList>& rows, bool byItem);
    void chooseDepositType();
    bool record();

    std::unique_ptr<Ui::TfrmprintOncebill> ui;
    bool shown_ = false;
    bool depositMode_ = false;
    QString depositOrder_;  // the order whose deposits are listed (order search)
};
