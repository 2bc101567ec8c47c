// 20537 VMAIL工单下载 (TFrmVmailDown)
//
// The orders that opened or closed the voice-mail transfer functions (busy 9156, idle 9157),
// open or cancelled, narrowed by the acceptance window, whether the terminal was taken, install
// or removal and the transfer type; "列表(&P)" hands the list on (column chooser, print-data
// window) with the first three columns as the fixed set.
#pragma once

#include "followuprules.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QTreeWidget;

namespace controls {
class TSortLV;
}
namespace reports {
class TfrmColumnChooser;
}

class TFrmVmailDown : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVmailDown(QWidget* parent = nullptr);
    ~TFrmVmailDown() override;

    void FormShow();
    void BitBtnqueryClick();
    void BitBtnprintClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    screens::VmailConditions conditions() const;

    QCheckBox *CheckBox1, *ChkDate, *ChkTerm, *ChkAction, *ChkType;
    QComboBox *CBTerm, *CBAction, *CBType;
    QDateTimeEdit *DtBegin, *DtEnd;
    QTreeWidget* ListView1;
    controls::TSortLV* sorter_ = nullptr;
    reports::TfrmColumnChooser* chooser_ = nullptr;
    QStringList siteNames_;
    bool shown_ = false;
};
