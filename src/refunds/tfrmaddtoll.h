// 20303 补交费用处理 (Tfrmaddtoll)
//
// For a charged order the counter adds fee items that were missed (through 选择补交科目),
// adjusts each line's received amount, payment method and print flag, and saves one
// supplementary record through MBM_04_0029 ("+"); then it offers the invoice of the printed
// lines. TfrmaddtollLHC (20317) is the same screen with its own item rule and no invoice.
#pragma once

#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class Tfrmaddtoll;
}

class Tfrmaddtoll : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmaddtoll(QWidget* parent = nullptr);
    ~Tfrmaddtoll() override;

public slots:
    void FormShow();
    void cbeworkidEnter();  // Enter in cbeworkid: load the typed order
    void BitBtn1Click();
    void BitBtn2Click();
    // Double-click on a line: the editor of the cell under the mouse (columns 实收金额, 付款方式,
    // 打印).
    void ListVwSelectedTollListDblClick(QTreeWidgetItem* item, int column);
    void EditFactMoneryExit();
    void cbinitialExit();
    void chkselectExit();
    void BitBtnOKClick();
    void BitBtnCLOSEClick();

protected:
    Tfrmaddtoll(bool lhc, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRecordsAndItems(const QString& order);
    void recomputeReceived();
    void printInvoice();
    void placeEditor(QWidget* editor, QTreeWidgetItem* item, int column);

    std::unique_ptr<Ui::Tfrmaddtoll> ui;
    bool lhc_ = false;
    bool shown_ = false;
    QString loadedStatus_;  // the order's pay status as read at load
    QTreeWidgetItem* editing_ = nullptr;
};
