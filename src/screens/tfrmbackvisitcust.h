// 20538 客户回访信息管理 (TfrmBackvisitCust)
//
// Staff call customers back after an order: the orders of the chosen conditions (visited or
// not yet, completed or not) come from MQM_01_0006 at TSMAddr; choosing one shows its details;
// "回访完成(保存)" records the visit through MQM_01_0007; "受理详情" opens the order query of the
// sibling module (siblinglaunch.h); "流程详情" shows the order's work-order flow
// (TFrmSysFlowPreview) in place of the follow-up panel; "列表(&P)" hands the list over to the
// column chooser and the print-data window.
#pragma once

#include "followuprules.h"

#include "controls/tfrmsysflowpreview.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {
class TSortLV;
}

namespace reports {
class TfrmColumnChooser;
}

class TfrmBackvisitCust : public QWidget {
    Q_OBJECT
public:
    // Columns of LVOrd.
    enum Column {
        cNo = 0, cOrder, cNum, cAction, cProduct, cCust, cUser, cAccept, cFinish, cAddr, cConnMan, cConnNum,
        cNote, cVisitDate, cVisitInfo, cVisitStaff, cVisitState, cVisitSite, cAcceptSite, cComplete, cCount
    };
    // The sub-folder and file of the sibling module's order query ("受理详情").
    static constexpr const char* kQueryFolder = "OrdQuery";
    static constexpr const char* kQueryFile = "libordquery.so";

    explicit TfrmBackvisitCust(QWidget* parent = nullptr);
    ~TfrmBackvisitCust() override;

    void FormShow();
    void BtnRefreshClick();
    void LVOrdSelect();
    void BtnSaveClick();
    void BtnAcceptClick();
    void BtnFlowClick();
    void BitBtnprintClick();
    void CBObjectChange();
    void CBSiteChange();

    controls::TFrmSysFlowPreview* preview() const { return preview_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    screens::FollowUpConditions conditions() const;
    QTreeWidgetItem* selectedOrder() const;
    void colour(QTreeWidgetItem* item);
    void tell(const QString& text, const QString& title = QStringLiteral("系统提示"));

    QWidget* PnlVisit = nullptr;
    QCheckBox *ChkObject, *ChkSite, *ChkStaff, *ChkProduct, *ChkAction, *ChkNum, *ChkAccept, *ChkVisit;
    QComboBox *CBObject, *CBSite, *CBStaff, *CBProduct, *CBAction, *CBComplete, *CBState;
    QLineEdit *EdtNumFrom, *EdtNumTo;
    QDateTimeEdit *DtAcceptBegin, *DtAcceptEnd, *DtVisitBegin, *DtVisitEnd;
    QTreeWidget* LVOrd;
    QLineEdit *EdtCust, *EdtUser, *EdtEwork, *EdtNum, *EditAddr, *EdtConnMan, *EdtConnNum, *EdtAcceptSIte,
        *EdtVisitStaff, *EdtVisitDate;
    QPlainTextEdit *MemoNote, *Memo;
    QPushButton *BtnSave;
    controls::TSortLV* sorter_ = nullptr;
    reports::TfrmColumnChooser* chooser_ = nullptr;
    QPointer<controls::TFrmSysFlowPreview> preview_;
    bool shown_ = false;
};
