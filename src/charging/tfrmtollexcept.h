// 20305 营业收费 (TFrmTollExcept)
//
// The counter's charging screen: find the orders awaiting payment, select one, see its fee
// items (from the fee service MBM_04_0028 and the rules of feerules.h), its additional services,
// agreement and account, apply and pick discounts, edit amounts, collection ways and print
// flags in place, add other fees, and read the four totals. docs/charging.md tells the operator's
// side. The rules themselves are in feerules.h; this class reads the back end and shows.
#pragma once

#include "chargerules.h"
#include "feerules.h"

#include "common/invoicelayout.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFrmTollExcept;
}

class TFrmTollExcept : public QWidget {
    Q_OBJECT
public:
    explicit TFrmTollExcept(QWidget* parent = nullptr);
    ~TFrmTollExcept() override;

    // Sub-items of an order row of ListVwoper (column = sub-item + 1).
    enum OrderColumn {
        ocOrder = 0, ocActionName = 1, ocProductName = 2, ocUserName = 3, ocAddr = 4, ocPayStatusName = 5,
        ocSubOper = 6, ocNum = 7, ocFavour = 8, ocProtocol = 9, ocAskId = 10, ocPack = 11, ocPayMethod = 12,
        ocActionType = 13, ocProduct = 14, ocPayStatus = 15, ocOldProduct = 16, ocUserId = 17, ocInitial = 18,
        ocFinish = 19, ocSite = 20,
    };

    // What the commit and the invoice (a later part of this screen) read.
    const QList<charging::FeeRow>& feeRows() const { return rows_; }
    const QList<charging::DataFeeRow>& dataRows() const { return dataRows_; }
    bool isDataProduct() const { return dataProduct_; }
    bool monthlyInvoice() const { return monthlyInvoice_; }
    QString chosenRuleId() const { return favourRuleId_; }
    QString phsSerial() const { return phsSerial_; }
    // What the last commit of MBM_04_0029 replied (FIELD1, FIELD2).
    QString commitResult1() const { return commitResult1_; }
    QString commitResult2() const { return commitResult2_; }

    // Called between the commit call and its commit (tests stop the server there).
    static void setBeforeCommitHook(std::function<void()> hook);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The order values the fee service and the commit use.
    struct CurrentOrder {
        QString actionType, product, oldProduct, addedServices, removedServices, subOper, pack, packFlag, order;
    };

    // ---- handlers
    void FormShow();
    void BitBtnqueryClick();
    void ListVwoperSelectItem(QTreeWidgetItem* item);
    void ListVwoperCustomDrawSubItem(QTreeWidgetItem* item);
    void BitBtnselfavourClick();
    void BitBtnproClick();
    void BitBtnotherClick();
    void BitBtnokClick();
    void BitBtncalClick();
    void BitBtncloseClick();
    void chkexceptClick();
    void BitBtnexceptClick();
    void LvSelectedTollListDblClick(const QModelIndex& index);
    void ListVwdatatollDblClick(const QModelIndex& index);
    void EditfactmoneyChange();
    void EditfactmoneyExit();
    void cbinitialExit();
    void chkselectExit();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();

    // ---- order list and selection
    QTreeWidgetItem* selectedOrder() const;
    QString orderCell(int subItem) const;  // of the selected order row
    bool siteAllowed();                    // message 12 when the order is another site's
    void copyCurrentOrder();
    void readBusinessNumber(const QString& order);

    // ---- fee items
    void loadFeeItems();
    bool buildFeeItems();
    void buildDataFeeItems();
    void loadSavedRows();
    void showTransferView(bool transfer);
    void showFeeRows();
    void showTollList();
    void showDataRows();
    void refreshTotals();
    QString wayName(const QString& way) const;
    QString counterWayName() const;

    // ---- discounts
    bool orderDiscountLookup();
    void showInitialDiscount();
    void applyDiscounts();
    void reevaluateDiscounts();
    void runDiscountMode();
    bool hasRuleCode() const;
    int favourRowOfSelected() const;

    // ---- committing (chargerules.h) and the invoice
    bool commonChecks(charging::CommitMode mode);
    bool prepaidPhsCheck();
    bool penaltyChecks();
    // Commits the selected order; its new (computed) status in newStatus.
    bool commitOrder(charging::CommitMode mode, QString& newStatus);
    void commitSingle(charging::CommitMode mode);
    void commitBatch(charging::CommitMode mode);
    void registerAgreementDiscount();
    bool closeWhenSettled();
    // The invoice lines of the selected order's rows.
    QList<common::InvoiceLine> invoiceLines() const;
    common::Invoice invoiceOf(const QList<common::InvoiceLine>& lines);
    QList<common::InvoiceText> discountTexts();
    bool printedOnceRefuses();
    // Prints the invoice of the lines (the selected order's unless given); true when printed.
    bool printInvoice(const QList<common::InvoiceLine>& lines);
    void recordPrint(const QString& order, bool printed);

    // ---- inline editors
    enum class Zone { None, Amount, Way, Print };
    void closeEditors();
    void moveAllRowsTo(const QString& way, bool keepFree);
    void placeEditor(QWidget* editor, QTreeWidget* list, const QModelIndex& index);

    std::unique_ptr<Ui::TFrmTollExcept> ui;
    QMenu* popup_ = nullptr;

    QList<charging::FeeRow> rows_;          // ListView1, shown and totalled; LvSelectedTollList mirrors it
    QList<QPair<QString, charging::Money>> tollList_;  // LvTollList
    QList<charging::DataFeeRow> dataRows_;  // ListVwdatatoll
    CurrentOrder cur_;
    QString userId_;
    bool dataProduct_ = false;
    bool monthlyInvoice_ = false;
    QString favourRuleId_, phsSerial_;      // returned by TFrmselfavour
    bool shown_ = false;
    int editRow_ = -1;
    bool applyingEdit_ = false;
    QString commitResult1_, commitResult2_;
};
