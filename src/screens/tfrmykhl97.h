// 20319 97收费科目与现费统计科目对应配置 (TfrmYkhl97)
//
// Keeps the login city's mapping of billing fee items ("97收费科目") for a product, action and
// user type to lines of the cash-fee report, with the discount and one-off flags. Every change
// is one call of MCM_05_0015 at TBMAddr, confirmed first.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmYkhl97;
}

class TfrmYkhl97 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYkhl97(QWidget* parent = nullptr);
    ~TfrmYkhl97() override;

    void BtnQueryClick();
    void ListView1Click();
    void BtnAddClick();
    void BtnCancelClick();
    void BtnSaveClick();
    void BtnModifyClick();
    void BtnDeleteClick();

private:
    void fillPickers();
    void clearEditor();
    void setAdding(bool adding);
    // Confirms, calls MCM_05_0015 with the operation and shows the success text; true when done.
    bool Change(const QString& operation, const QString& question, const QString& success);
    // The ten fields of the request.
    QStringList Fields(const QString& operation) const;

    std::unique_ptr<Ui::TfrmYkhl97> ui;
    bool pickersFilled_ = false;
};
