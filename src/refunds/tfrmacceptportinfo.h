// 协议受理信息 (TfrmAcceptPortInfo): read-only view of a customer agreement and the business
// accepted under it.
//
// The caller passes the agreement id and the display mode:
//   "2"  modal from the charging screen, centred on its window; "关闭[&E]" returns Rejected;
//   "0"  a small box at the host rectangle's top right that frees itself on close;
//        "关闭[&E]" closes it;
//   "1"  as "0" without the close button.
// hostRect is the host window's rectangle in screen coordinates (modes "0" and "1"); an empty
// one means the parent's window, or the primary screen. The caller frees the dialog in mode "2".
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;

namespace Ui {
class TfrmAcceptPortInfo;
}

class TfrmAcceptPortInfo : public QDialog {
    Q_OBJECT
public:
    TfrmAcceptPortInfo(const QString& agreementId, const QString& mode, QWidget* parent = nullptr,
                       const QRect& hostRect = QRect());
    ~TfrmAcceptPortInfo() override;

    // What the caller set.
    QString ProtId;
    QString Mode;

public slots:
    void FormShow();
    void ButCloseClick();
    void N1Click();  // 最大化
    void N2Click();  // 还原
    void reject() override;  // Esc and the system close do nothing; only ButClose closes

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmAcceptPortInfo> ui;
    QRect hostRect_;
    bool shown_ = false;
    bool closing_ = false;  // set by ButClose: a close of our own, not the system command
    QMenu* PopupMenu1 = nullptr;
};
