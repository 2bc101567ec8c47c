// The two refund order processing screens share this layout and algorithm (refundlist.ui):
// query conditions, the orders as a tree (TVRefund) and a sortable list (LVRefund), a locate
// box, and the detail dialog that settles the selected refund order. TfrmOrdRefund (20312)
// lists the open discount price-difference refunds of the branch, TfrmOvDayRefund (20311)
// the open overdue refunds.
#pragma once

#include "refundrules.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class RefundList;
}

namespace controls {
class TSortLV;
}

namespace refundorders {

class RefundListScreen : public QWidget {
    Q_OBJECT
public:
    ~RefundListScreen() override;

    // Columns of LVRefund (column 0 is the row number).
    enum ListColumn {
        lcNumber = 0, lcOrder, lcUserName, lcNum, lcProduct, lcAction, lcAddr, lcCardType, lcCardNo, lcAcctId,
        lcOldProduct, lcAcctItem, lcReturnValue, lcInDate, lcAcceptDate, lcHlDate, lcStaff, lcSite, lcObject,
        lcReturnType, lcReason, lcNote, lcColumnCount
    };
    // The role of a tree node's and a list item's column 0 that holds the row record (the
    // select's columns, RecordColumn order).
    static constexpr int kRecordRole = Qt::UserRole + 1;

    void FormShow();
    void BitBtnqueryClick();
    void BitBtn3Click();
    void BitBtnfindClick();
    void BitBtndetailClick();
    void cbpsiteidChange();

    // The detail string of a list item (22 pieces joined by "||").
    QString DetailOf(const QTreeWidgetItem* item) const;
    controls::TSortLV* sorter() const { return sorter_; }

protected:
    RefundListScreen(ListKind kind, const QString& caption, QWidget* parent);
    void showEvent(QShowEvent* event) override;

    // Shows the screen's detail dialog for the selected list item.
    virtual void ShowDetail(QTreeWidgetItem* item, const QString& detail) = 0;
    // Drops the list item and the tree node of the same order (a settled refund).
    void RemoveRow(QTreeWidgetItem* item);

    std::unique_ptr<Ui::RefundList> ui;

private:
    // Clears both views and fills them from the select; tells when nothing was found.
    void Fill();
    ListConditions conditions() const;
    QString nameOf(const QComboBox* list, const QString& code) const;

    ListKind kind_;
    controls::TSortLV* sorter_ = nullptr;
    bool shown_ = false;
};

}  // namespace refundorders
