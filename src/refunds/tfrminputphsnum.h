// 小灵通串码输入 (TFrmInputPhsNum): asks for a PHS handset serial. "确定(&O)" stores the trimmed
// text in PhsNum and returns Accepted; there is no cancel button (closing the window returns
// Rejected). The caller frees the dialog.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFrmInputPhsNum;
}

class TFrmInputPhsNum : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputPhsNum(QWidget* parent = nullptr);
    ~TFrmInputPhsNum() override;

    QString PhsNum;  // the entered serial (after Accepted)

public slots:
    void BitBtnokClick();

private:
    std::unique_ptr<Ui::TFrmInputPhsNum> ui;
};
