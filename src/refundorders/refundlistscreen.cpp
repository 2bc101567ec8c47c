/*
 * Runs the shared list screen of the refund order processing. On first show it fills the branch,
 * site, product and action pickers. Each query builds a select from the conditions through
 * RefundListSql and adds every returned row as a node of TVRefund. It then copies those nodes, in
 * the same order, into LVRefund with a row number, and turns product and action codes into names
 * using the hidden pickers. Both the node and the list item keep the whole row record under
 * kRecordRole. A derived screen supplies ShowDetail, which receives the selected item and its
 * detail string, and can call RemoveRow to drop a settled order from both views.
 */
#include "refundlistscreen.h"

#include "ui_refundlist.h"

#include "common/fields.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "controls/tsortlv.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QHeaderView>
#include <QTreeWidget>

using common::SqlText;

namespace refundorders {

namespace {

// Padding width handed to every FillNameCodeCombo call of this screen, so all pickers share one
// entry layout.
constexpr int kBlanks = common::kWidePadding;

// Code of the current entry, taken by PaddedPart from the right-hand side of the entry text;
// nameOf splits entries the same way and uses 'l' for the name.
QString codeOf(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('r')); }

// The branch goes into the select quoted by SqlText, and only sites of type '2' and business unit
// '001' under it are listed, ordered by site id.
QString sitesOf(const QString& branch) {
    return QStringLiteral("select site_id, site_name from tsm_site_organ where up_site_id = ") + SqlText(branch) +
           QStringLiteral(" and site_type_id = '2' and busi_pu_id = '001' order by site_id");
}

// Information box with a default title, used for the date refusal and for the empty-result and
// not-found notices.
void inform(QWidget* owner, const QString& text, const QString& title = QStringLiteral("系统提示")) {
    ui::dialogs().message(owner, title, text, ui::Icon::Information);
}

// Warning box used for the input refusals of the locate box and the detail button.
void warn(QWidget* owner, const QString& text) {
    ui::dialogs().message(owner, QStringLiteral("提示信息"), text, ui::Icon::Warning);
}

}  // namespace

// Only builds the widgets and connections; the database fills wait for FormShow, which showEvent
// runs on the first show.
RefundListScreen::RefundListScreen(ListKind kind, const QString& caption, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::RefundList>()), kind_(kind) {
    ui->setupUi(this);
    setWindowTitle(caption);
    // cbactiontype and cbproduct stay hidden but are still filled in FormShow, because Fill looks
    // up product and action names in them through nameOf.
    ui->cbactiontype->hide();
    // The lists take the height left; the tree of order numbers stays narrow.
    ui->layoutMain->setStretch(1, 1);
    ui->Splitter1->setStretchFactor(1, 1);
    // Initial split in pixels between the order tree and the list; the stretch factor of 1 on the
    // list gives it any later growth.
    ui->Splitter1->setSizes({140, 860});
    ui->cbproduct->hide();
    QTreeWidget* list = ui->LVRefund;
    // The columns after 用户地址 carry data for the detail but are not shown.
    for (int c = lcCardType; c < lcColumnCount; ++c) list->setColumnHidden(c, true);
    list->setColumnWidth(lcNumber, 50);
    list->setColumnWidth(lcOrder, 110);
    list->setColumnWidth(lcAddr, 160);
    // The order of these items must match the columns table in BitBtnfindClick: index 0 searches
    // lcOrder, 1 searches lcNum and 2 searches lcUserName.
    ui->CbItem->addItems({QStringLiteral("定单号"), QStringLiteral("业务接入号"), QStringLiteral("用户名称")});
    connect(ui->BitBtnquery, &QPushButton::clicked, this, &RefundListScreen::BitBtnqueryClick);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &RefundListScreen::BitBtn3Click);
    connect(ui->BitBtnfind, &QPushButton::clicked, this, &RefundListScreen::BitBtnfindClick);
    // Pressing Enter in the value box locates a row, the same as the find button.
    connect(ui->EdtValue, &QLineEdit::returnPressed, this, &RefundListScreen::BitBtnfindClick);
    connect(ui->BitBtndetail, &QPushButton::clicked, this, &RefundListScreen::BitBtndetailClick);
    // A double-click goes through the same selection checks as the detail button.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtndetailClick(); });
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cbpsiteid, &QComboBox::activated, this, &RefundListScreen::cbpsiteidChange);
    // Keeps the label of the value box equal to the chosen search item.
    connect(ui->CbItem, &QComboBox::currentTextChanged, ui->LabelItem, &QLabel::setText);
}

RefundListScreen::~RefundListScreen() = default;

// shown_ makes FormShow run only on the first show, so hiding and reshowing the screen neither
// refills the pickers nor creates a second sorter.
void RefundListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void RefundListScreen::FormShow() {
    // Created only here, so sorter() returns nullptr until the first show.
    sorter_ = new controls::TSortLV(this);

    common::SetDatePickersToServerTime(this);
    // Sets the start time to midnight, so a ticked start date covers that whole day; the other
    // pickers keep what the preceding call set.
    ui->dtbegtime->setTime(QTime(0, 0, 0));

    // These hidden lookup lists start with an empty entry (last argument true); Fill reads the
    // product and action names from them.
    common::FillNameCodeCombo(ui->cbproduct,
                              QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by "
                                             "product_id"),
                              kBlanks, true);
    common::FillNameCodeCombo(ui->cbactiontype,
                              QStringLiteral("select to_char(action_type_id) no, action_type_name from "
                                             "tpm_action_type order by action_type_id"),
                              kBlanks, true);

    const TGloble::LoginContext& login = TGloble::login();
    // Lists the branches of the login's city, meaning those whose bureau_id starts with cityid and
    // whose site type is '1'.
    common::FillNameCodeCombo(ui->cbpsiteid,
                              QStringLiteral("select site_id, site_name from tsm_site_organ where bureau_id like ") +
                                  SqlText(login.cityid + QLatin1Char('%')) +
                                  QStringLiteral(" and site_type_id = '1' order by site_id"),
                              kBlanks, true);
    // Preselects the login's branch, then lists only that branch's sites.
    common::SelectByCode(login.gs_PBranch_Cur, ui->cbpsiteid);
    common::FillNameCodeCombo(ui->cbsiteid, sitesOf(login.gs_PBranch_Cur), kBlanks, false);
    // Starts with no site selected, so the only site chosen is whatever SelectByCode picks for the
    // login's site.
    ui->cbsiteid->setCurrentIndex(-1);
    common::SelectByCode(login.gs_PSite_Cur, ui->cbsiteid);

    // The label is set directly: addItems in the constructor already made index 0 current before
    // the label was connected, so setCurrentIndex(0) here emits no change.
    ui->CbItem->setCurrentIndex(0);
    ui->LabelItem->setText(ui->CbItem->currentText());
}

// Runs when the user picks a branch. An empty code leaves the previous site list untouched;
// otherwise, unlike FormShow, the first site of the new list becomes selected.
void RefundListScreen::cbpsiteidChange() {
    const QString branch = codeOf(ui->cbpsiteid);
    if (branch.isEmpty()) return;
    common::FillNameCodeCombo(ui->cbsiteid, sitesOf(branch), kBlanks, false);
    ui->cbsiteid->setCurrentIndex(ui->cbsiteid->count() > 0 ? 0 : -1);
}

// begin and end each join a date picker with its time picker; the tick boxes travel separately,
// and RefundListSql decides from them what to filter on.
ListConditions RefundListScreen::conditions() const {
    ListConditions c;
    c.branch = codeOf(ui->cbpsiteid);
    c.siteChecked = ui->ChkPsite->isChecked();
    c.site = codeOf(ui->cbsiteid);
    c.beginChecked = ui->Chkbegdate->isChecked();
    c.endChecked = ui->chkenddate->isChecked();
    c.begin = QDateTime(ui->dtbegdate->date(), ui->dtbegtime->time());
    c.end = QDateTime(ui->dtenddate->date(), ui->dtendtime->time());
    c.orderChecked = ui->chkordid->isChecked();
    c.order = ui->edtordid->text();
    c.userChecked = ui->chkusername->isChecked();
    c.userName = ui->edtusername->text();
    c.numChecked = ui->chknum->isChecked();
    c.num = ui->edtnum->text();
    return c;
}

void RefundListScreen::BitBtnqueryClick() {
    const ListConditions c = conditions();
    // The server time is the 'now' of the date check; when its text does not parse in this format,
    // the local clock is used instead.
    QDateTime now = QDateTime::fromString(TGloble::GetServerTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid()) now = QDateTime::currentDateTime();
    // The check uses the picker values whether or not the date boxes are ticked. For example, a
    // start after the end refuses the query even with neither date ticked.
    if (!DatesValid(c.begin, c.end, now)) {
        inform(this, QStringLiteral("您选择的日期无效"));
        return;
    }
    Fill();
}

// Refreshes the list with the current conditions but skips the date check of BitBtnqueryClick.
void RefundListScreen::BitBtn3Click() { Fill(); }

// Searches the entries in order and returns the name part of the first entry whose code part
// equals code; an unknown code gives an empty name.
QString RefundListScreen::nameOf(const QComboBox* list, const QString& code) const {
    for (int i = 0; i < list->count(); ++i)
        if (common::PaddedPart(list->itemText(i), QLatin1Char('r')) == code)
            return common::PaddedPart(list->itemText(i), QLatin1Char('l'));
    return {};
}

void RefundListScreen::Fill() {
    QTreeWidget* tree = ui->TVRefund;
    QTreeWidget* list = ui->LVRefund;
    tree->clear();
    list->clear();
    // nullopt means a ticked order, user or number box was blank. No select runs, both views stay
    // empty, and the not-found notice follows below.
    const std::optional<QString> sql = RefundListSql(kind_, conditions());
    if (sql) {
        // Each row is a string list in select order, so the RecordColumn indices read it directly.
        const common::detail::Rows rows = common::detail::ReadRows(*sql, true);
        for (const QStringList& row : rows.rows) {
            // The tree node shows only the order number; the full record is kept in kRecordRole.
            auto* node = new QTreeWidgetItem(tree, QStringList{row.value(rcOrder)});
            node->setData(0, kRecordRole, row);
        }
    }
    // The list is built from the tree rather than from rows, so list order and row numbers follow
    // the select's order by EWORK_ID. For example, the third node gets lcNumber "3".
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QStringList r = tree->topLevelItem(i)->data(0, kRecordRole).toStringList();
        // Sized to lcColumnCount so every column, hidden ones included, has a cell; r.value gives
        // an empty string for any column missing from a short record.
        QStringList cells(lcColumnCount);
        cells[lcNumber] = QString::number(i + 1);
        cells[lcOrder] = r.value(rcOrder);
        cells[lcUserName] = r.value(rcUserName);
        cells[lcNum] = r.value(rcNum);
        // Product, action and old product are shown as names from the hidden pickers, and DetailOf
        // later reads these names back from the cells.
        cells[lcProduct] = nameOf(ui->cbproduct, r.value(rcProduct));
        cells[lcAction] = nameOf(ui->cbactiontype, r.value(rcAction));
        cells[lcAddr] = r.value(rcAddr);
        cells[lcCardType] = r.value(rcCardType);
        cells[lcCardNo] = r.value(rcCardNo);
        cells[lcAcctId] = r.value(rcAcctId);
        cells[lcOldProduct] = nameOf(ui->cbproduct, r.value(rcOldProduct));
        cells[lcAcctItem] = r.value(rcAcctItem);
        cells[lcReturnValue] = r.value(rcReturnValue);
        cells[lcInDate] = r.value(rcInDate);
        cells[lcAcceptDate] = r.value(rcAcceptDate);
        cells[lcHlDate] = r.value(rcHlDate);
        cells[lcStaff] = r.value(rcStaff);
        cells[lcSite] = r.value(rcSite);
        cells[lcObject] = r.value(rcObject);
        cells[lcReturnType] = r.value(rcReturnType);
        cells[lcReason] = r.value(rcReason);
        cells[lcNote] = r.value(rcNote);
        auto* item = new QTreeWidgetItem(list, cells);
        // The record is stored on the list item as well, so DetailOf reads it straight from the
        // selected item.
        item->setData(0, kRecordRole, r);
    }
    // Makes the first row current; an empty list gets the not-found notice instead.
    if (list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
    } else {
        inform(this, QStringLiteral("找不到符合条件的数据"));
    }
    // The row count shows 0 after an empty result as well.
    ui->Edtcount->setText(QString::number(list->topLevelItemCount()));
}

// Finds the first row whose chosen column, trimmed, equals the trimmed input exactly. That row
// becomes the only selected row and is scrolled to the middle of the view.
void RefundListScreen::BitBtnfindClick() {
    const QString item = ui->CbItem->currentText();
    const QString value = ui->EdtValue->text().trimmed();
    if (value.isEmpty()) {
        warn(this, item + QStringLiteral("不能为空！请输入") + item);
        ui->EdtValue->setFocus();
        return;
    }
    static const int columns[] = {lcOrder, lcNum, lcUserName};
    // The clamp maps index -1 (no item) to the order column and any index past 2 to the user name
    // column.
    const int column = columns[std::clamp(ui->CbItem->currentIndex(), 0, 2)];
    QTreeWidget* list = ui->LVRefund;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(column).trimmed() == value) {
            list->clearSelection();
            list->setCurrentItem(row);
            row->setSelected(true);
            list->scrollToItem(row, QAbstractItemView::PositionAtCenter);
            return;
        }
        // Rows before a match are deselected as the loop passes them; if nothing matches, every
        // row ends unselected before the notice.
        row->setSelected(false);
    }
    inform(this, QStringLiteral("没有查询到任何符合条件的记录！"));
}

// The pieces go in DetailPiece order, counted from 1. For example, piece 4 is the product name
// from the list cell, piece 11 the account item type name looked up here, and piece 21 that type's
// id.
QString RefundListScreen::DetailOf(const QTreeWidgetItem* item) const {
    const QStringList r = item->data(0, kRecordRole).toStringList();
    const QString itemId = r.value(rcAcctItem);
    QString itemName;
    // The name lookup runs only for a non-empty id; if no row matches, the name stays empty.
    if (!itemId.isEmpty()) {
        const common::detail::Rows rows = common::detail::ReadRows(
            QStringLiteral("select ACCT_ITEM_TYPE_NAME no1 from TPM_ACCT_ITEM_TYPE where ACCT_ITEM_TYPE_ID=") +
            SqlText(itemId));
        if (!rows.rows.isEmpty()) itemName = rows.rows.first().value(0);
    }
    return DetailString({r.value(rcOrder), r.value(rcUserName), r.value(rcNum), item->text(lcProduct),
                         item->text(lcAction), r.value(rcAddr), r.value(rcCardType), r.value(rcCardNo),
                         r.value(rcAcctId), item->text(lcOldProduct), itemName, r.value(rcReturnValue),
                         r.value(rcInDate), r.value(rcAcceptDate), r.value(rcHlDate), r.value(rcStaff),
                         r.value(rcSite), r.value(rcObject), r.value(rcReturnType), r.value(rcReason), itemId,
                         r.value(rcNote)});
}

// Exactly one selected row is required; zero or several rows give a warning and no dialog.
void RefundListScreen::BitBtndetailClick() {
    const QList<QTreeWidgetItem*> selected = ui->LVRefund->selectedItems();
    if (selected.isEmpty()) {
        warn(this, QStringLiteral("您还没有选择要处理的定单！"));
        return;
    }
    if (selected.size() > 1) {
        warn(this, QStringLiteral("每次只能处理一张定单！"));
        return;
    }
    ShowDetail(selected.first(), DetailOf(selected.first()));
}

// Takes out only the first tree node whose text equals the order. Deleting the list item also
// removes it from LVRefund, and the count is refreshed after that.
void RefundListScreen::RemoveRow(QTreeWidgetItem* item) {
    const QString order = item->text(lcOrder);
    QTreeWidget* tree = ui->TVRefund;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == order) {
            delete tree->takeTopLevelItem(i);
            break;
        }
    delete item;
    ui->Edtcount->setText(QString::number(ui->LVRefund->topLevelItemCount()));
}

}  // namespace refundorders
