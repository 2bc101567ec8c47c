// 20539 小灵通号码机身码对照 (TFrmPhsNum)
//
// Looks a PHS handset up by its number, its body code or its card number (Enter in the box);
// the row in use is shown, with its state's name.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPhsNum;
}

class TFrmPhsNum : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPhsNum(QWidget* parent = nullptr);
    ~TFrmPhsNum() override;

    void FormShow();
    // Enter in one of the boxes.
    void EdtNumKeyPress();
    void EdtPhsNumKeyPress();
    void EdtAccidKeyPress();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs the lookup; the columns of each row are read by name.
    void lookup(const QString& sql);
    std::unique_ptr<Ui::TFrmPhsNum> ui;
    QStringList states_;  // value_id=value of para 285
    bool shown_ = false;
};
