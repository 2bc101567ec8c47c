// 20524 20525 补职工ID和优惠购机 (TFrmAddFavourOrGameId)
//
// Records afterwards what a PHS order missed: the wage number of the staff who brought it in
// and the discounted handset purchase (MBM_01_0139), a change of that wage number
// (MBM_01_0141), and the handset model of the order's number (MBM_01_0140). Opens on "补职工id",
// or on "小灵通机型修改" when OpenMode is "1" (code 20525; ShowForm sets it right after creation,
// so it is read when the screen is first shown).
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmAddFavourOrGameId;
}

class TFrmAddFavourOrGameId : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode READ openMode WRITE setOpenMode)
public:
    explicit TFrmAddFavourOrGameId(QWidget* parent = nullptr);
    ~TFrmAddFavourOrGameId() override;

    QString openMode() const { return openMode_; }
    void setOpenMode(const QString& mode) { openMode_ = mode; }

    void FormShow();
    void BtnSaveIdClick();
    void BtnSaveFavourClick();
    void BtnSaveChangeClick();
    void BtnSearchClick();
    void CBTermTypeChange();
    void CBtermChange();
    void BtnSaveTermClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void check(const QString& text);
    bool confirm(const QString& text);
    // "改定单对应的业务号码已做拆机" when the order's number has been disconnected since.
    bool orderDisconnected(const QString& order);
    // The wage number credited with the order; empty when none.
    QString creditedStaff(const QString& order);
    void fillModels(const QString& type, class QComboBox* list);
    QString modelFunction(const QString& model);

    std::unique_ptr<Ui::TFrmAddFavourOrGameId> ui;
    QString openMode_;
    QString number_;  // the number whose handset the model page shows
    bool shown_ = false;
};
