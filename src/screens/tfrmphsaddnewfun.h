// 20536 批量开通交换机功能 (TFrmPhsAddNewFun)
//
// Opens ("装") or closes ("拆") a switch function for PHS numbers read from a text file, one
// MBM_22_0023 call per number; the numbers done are listed under "添加成功号码列表" and can be
// exported. The history query (MBM_22_0024 at TSMAddr) lists the numbers whose function was
// opened in a window.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPhsAddNewFun;
}

class TFrmPhsAddNewFun : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPhsAddNewFun(QWidget* parent = nullptr);
    ~TFrmPhsAddNewFun() override;

    void FormShow();
    void BitBtnImportClick();
    void BitBtnOpenClick();
    void BitBtnExportClick();
    void BitBtnExportHisClick();
    void BitBtnQueryClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCount();
    std::unique_ptr<Ui::TFrmPhsAddNewFun> ui;
    bool shown_ = false;
};
