// 20526 冷号释放 (TFrmLengHaoFree)
//
// Releases a cold number: Enter in the number box reads how many days ago the number of the
// login city was disconnected; "释 放(&F)" sends it to MRM_02_0029, asking first when the
// number has been cold for less than 180 days.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmLengHaoFree;
}

class TFrmLengHaoFree : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLengHaoFree(QWidget* parent = nullptr);
    ~TFrmLengHaoFree() override;

    void FormShow();
    void EdtNumKeyPress();
    void BitBtnFreeClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reset();
    std::unique_ptr<Ui::TFrmLengHaoFree> ui;
    bool shown_ = false;
};
