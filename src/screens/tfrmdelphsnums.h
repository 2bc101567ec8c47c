// 20534 欠费批量拆机 (TFrmDelPhsNums)
//
// Disconnects PHS numbers for arrears in a batch: the numbers come from a text file (one a
// line), each is sent to MBM_22_0022 on its own; the list shows each number's result and the
// numbers that failed are listed apart and can be exported to a file.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmDelPhsNums;
}

class TFrmDelPhsNums : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDelPhsNums(QWidget* parent = nullptr);
    ~TFrmDelPhsNums() override;

    void BitBtnImportClick();
    void BitBtnDelClick();
    void BitBtnExportClick();

private:
    void showCount();
    std::unique_ptr<Ui::TFrmDelPhsNums> ui;
};
