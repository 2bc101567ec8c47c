// 其他费用 (TFrmothertoll): the other fees the charging screen adds to an order.
//
// The caller sets nothing; after exec() returns Accepted it reads the rows of ListVwtollother
// (or Fees(), the same rows as values) and copies them into its own fee list. The caller frees
// the dialog.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QTreeWidget;

namespace Ui {
class TFrmothertoll;
}

// One row of ListVwtollother: caption name, then the sub-items in this order.
struct OtherFee {
    QString name;         // fee-item name (caption)
    QString due;          // 应收
    QString discount;     // 优惠 = due - received
    QString received;     // 实收
    QString payWayName;   // payment-method name
    QString itemId;       // fee-item id
    QString payWayCode;   // payment-method code
    QString months;       // valid months (Edtmonth), empty unless item 1062
    bool operator==(const OtherFee&) const = default;
};

class TFrmothertoll : public QDialog {
    Q_OBJECT
public:
    explicit TFrmothertoll(QWidget* parent = nullptr);
    ~TFrmothertoll() override;

    // The result list and its rows as values.
    QTreeWidget* ListVwtollother() const;
    QList<OtherFee> Fees() const;

public slots:
    void FormShow();
    void cbacctChange();
    void EdtougthpayExit();
    void BitBtnaddClick();
    void BitBtndelClick();
    void BitBtnokClick();
    void BitBtncancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFrmothertoll> ui;
    bool shown_ = false;
};
