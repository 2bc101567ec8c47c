// The two detail dialogs of the refund order processing screens share this layout
// (refunddetail.ui): the refund order shown read-only from the detail string the list screen
// hands over, and "退费处理", which settles it with MBM_16_0045.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class RefundDetail;
}

namespace refundorders {

class RefundDetailDialog : public QDialog {
    Q_OBJECT
public:
    ~RefundDetailDialog() override;

    void FormShow();
    void BitBtn2Click();

protected:
    struct Kind {
        QString caption;
        bool discount;        // sends FIELD3 "1"; shows the payback group; no overdue reason
        QString question;     // asked before the refund is committed
        QString success;      // shown after the commit
    };
    RefundDetailDialog(const Kind& kind, const QString& detail, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    // What the dialog does after a committed refund.
    virtual void Settled() = 0;

    std::unique_ptr<Ui::RefundDetail> ui;

private:
    void warn(const QString& text);

    Kind kind_;
    QString detail_;
    bool shown_ = false;
};

}  // namespace refundorders
