// 优惠活动选择 (TFrmselfavour): picks the discount activity of an order on the charging screen.
//
// The caller passes the order's action type, product, order number and the discount rule it
// holds now; after exec() returns Accepted it reads RuleId, RuleName and PhsSerial (the
// handset serial entered through TFrmInputPhsNum, empty when none was asked). The caller frees
// the dialog.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QTreeWidgetItem;

namespace Ui {
class TFrmselfavour;
}

class TFrmselfavour : public QDialog {
    Q_OBJECT
public:
    TFrmselfavour(const QString& actionTypeId, const QString& productId, const QString& orderId,
                  const QString& currentRuleId, QWidget* parent = nullptr);
    ~TFrmselfavour() override;

    // What the caller set.
    QString ActionTypeId, ProductId, OrderId, CurrentRuleId;
    // The result (valid after Accepted).
    QString RuleId;     // the ticked rule's id, empty when none is ticked
    QString RuleName;   // its name
    QString PhsSerial;  // the handset serial entered, or empty

public slots:
    void FormShow();
    void ListVwfavourDblClick(QTreeWidgetItem* item, int column);
    void BitBtnokClick();
    void BtnInputPhsNumClick();
    void BitBtncancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Asks for the handset serial; the entered text, or nothing when the operator cancelled.
    // TFrmInputPhsNum by default.
    virtual std::optional<QString> AskPhsSerial();

private:
    // The confirm command; checkModel is set for "串码输入" (the handset model must match).
    void Confirm(bool checkModel);

    std::unique_ptr<Ui::TFrmselfavour> ui;
    bool shown_ = false;
    bool deposit_ = false;  // the order holds a handset deposit (1155)
};
