// 20527 一网通协议录入 (TFrmJoinVphsToUnreal)
//
// Agreement customers and the tariff items of their agreements (MBM_01_0143, MBM_01_0142),
// and one-net agreements built from PHS agreements and local-call virtual networks
// (MBM_01_0146). Page "协议录入" is the only one shown at first; "一网通详情(&N)" opens
// "协议创网" for a one-net customer, whose member list leads to "协议用户信息".
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class TFrmJoinVphsToUnreal;
}

class TFrmJoinVphsToUnreal : public QWidget {
    Q_OBJECT
public:
    explicit TFrmJoinVphsToUnreal(QWidget* parent = nullptr);
    ~TFrmJoinVphsToUnreal() override;

    void FormShow();
    // Customers.
    void BtnQueryClick();
    void LVClientClick();
    void BtnAddClick();
    void BtnModifyClick();
    void BtnDeleteClick();
    void BtnSaveClick();
    void CBTypeChange();
    // Tariff items.
    void BtnItemAddClick();
    void BtnItemModifyClick();
    void BtnItemDeleteClick();
    void BtnItemSaveClick();
    void BtnItemRefreshClick();
    // One-net building.
    void BtnNetClick();
    void BtnPhsQueryClick();
    void BtnNetQueryClick();
    void BtnPhsJoinClick();
    void BtnNetJoinClick();
    void BtnMemberDeleteClick();
    void BtnNetSaveClick();
    void BtnUsersClick();
    void CBObjectChange();
    void CBBranchChange();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void listClients(const QString& filter);
    void loadItems(const QString& protocol, const QString& type);
    void loadMembers(const QString& id);
    bool pendingRefused();
    void tell(const QString& title, const QString& text, int icon);
    void clearPending();
    QTreeWidgetItem* addMember(const QStringList& cells);
    void renumber(class QTreeWidget* list);

    std::unique_ptr<Ui::TFrmJoinVphsToUnreal> ui;
    QStringList typeNames_, yhNames_;
    QChar pending_ = QLatin1Char('T');  // T none, A add, U update, D delete
    QTreeWidgetItem* pendingRow_ = nullptr;
    QStringList deleted_;               // the customer number of a pending delete
    bool itemPending_ = false;
    bool shown_ = false;
};
