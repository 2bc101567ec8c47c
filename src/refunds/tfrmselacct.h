// 选择补交科目 (Tfrmselacct): picks the fee items of a supplementary payment for 补交费用处理.
//
// The caller (Tfrmaddtoll) hands over its fee list and its three total fields; on "确定(&C)"
// the dialog appends one line per picked item to that list, rewrites the three totals over all
// of the list's lines and closes with Accepted. The dialog frees itself on close
// (Qt::WA_DeleteOnClose): create it with new and read nothing from it after exec().
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QTreeWidget;

namespace Ui {
class Tfrmselacct;
}

// The caller's controls the dialog writes into. Lines appended to ListVwSelectedTollList:
// caption fee-item name, then due, discount, received, fee-item id, payment-method name, "是",
// payment-method code, "1", state ("1" paid, "0" unpaid). EditToCharge, EditFactCharge and
// EditFavoure become the sums of due, received and discount (sub-items 1, 3 and 2 ... as
// columns 1, 3 and 2) over every line of the list. Any pointer may be null (then it is left
// alone).
struct SupplementFeeTarget {
    QTreeWidget* ListVwSelectedTollList = nullptr;
    QLineEdit* EditToCharge = nullptr;
    QLineEdit* EditFactCharge = nullptr;
    QLineEdit* EditFavoure = nullptr;
};

class Tfrmselacct : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmselacct(const SupplementFeeTarget& target, QWidget* parent = nullptr);
    ~Tfrmselacct() override;

public slots:
    void FormShow();
    void EdttollExit();
    void EdtfavourExit();
    void cbinitialChange();
    void BitBtnaddClick();
    void BitBtndelClick();
    void BitBtnokClick();
    void BitBtncancelClick();

protected:
    // The fee-item list: the general one, or for cityid "03" the city's own (the LHC variant
    // always uses the general one).
    Tfrmselacct(const SupplementFeeTarget& target, bool cityItems, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrmselacct> ui;
    SupplementFeeTarget target_;
    bool cityItems_ = true;
    bool shown_ = false;
    QString state_ = QStringLiteral("0");  // state of the payment method chosen last
};
