// 2040118 预付费小灵通余额查询 (TfrmPHSPrePayQuery)
//
// The balance of a prepaid handset user, looked up by number: the user (MIN_09_0003), the
// prepayments and bonuses received (MIN_09_0005), the charges taken under the user's charging
// rules (MRQ_Q_0001) and the top-ups (MSM_03_0034). 可用余额 = 预存 + 赠送 - 已扣, in exact
// decimal. No list view: the figures stand in read-only boxes, the top-ups in a small table.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QTableWidget;

class TfrmPHSPrePayQuery : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPHSPrePayQuery(QWidget* parent = nullptr);

    // "查询(&Q)".
    void BitBtnqueryClick();
    QString value(const char* box) const;
    QTableWidget* topUps() const { return GridTopUp; }

private:
    void clearFigures();

    QLineEdit* EdtNum = nullptr;
    QTableWidget* GridTopUp = nullptr;
};
