/*
 * Builds the VMAIL order search form entirely in code, lists the matching orders, and hands the
 * list on for printing. The constructor creates the condition widgets, the list and the buttons.
 * FormShow runs on the first show and sets the date window to the server's current day. It also
 * creates the sorter and the column chooser. conditions() snapshots the widgets into
 * screens::VmailConditions, and VmailSql turns that into the query behind BitBtnqueryClick. The
 * Vmail*Text helpers turn the coded columns into display text. closeEvent deletes the sorter.
 */
#include "tfrmvmaildown.h"

#include "listhandover.h"

#include "common/pickers.h"
#include "common/query_p.h"
#include "controls/tsortlv.h"
#include "gateway/config.h"
#include "reports/tfrmcolumnchooser.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmVmailDown::TFrmVmailDown(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmVmailDown"));
    setWindowTitle(QStringLiteral("VMAIL工单下载"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    // check and combo parent their widgets to the condition box, and the grid below places them.
    // Each widget's object name matches its field name.
    const auto check = [box](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), box);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto combo = [box](const char* name, const QStringList& items) {
        auto* c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    CheckBox1 = check("CheckBox1", "已注销工单");
    ChkDate = check("ChkDate", "受理日期");
    DtBegin = new QDateTimeEdit(box);
    DtBegin->setObjectName(QStringLiteral("DtBegin"));
    DtEnd = new QDateTimeEdit(box);
    DtEnd->setObjectName(QStringLiteral("DtEnd"));
    // Both ends show seconds because FormShow sets them to 00:00:00 and 23:59:59 of one day.
    for (QDateTimeEdit* e : {DtBegin, DtEnd}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e->setCalendarPopup(true);
    }
    ChkTerm = check("ChkTerm", "终端领取标志");
    // In every combo the second item is the "no" side (未领, 拆, 闲转). conditions() tests only for
    // index 1, so an index of 0 or -1 counts as taken, install or busy.
    CBTerm = combo("CBTerm", {QStringLiteral("领"), QStringLiteral("未领")});
    ChkAction = check("ChkAction", "装拆标志");
    CBAction = combo("CBAction", {QStringLiteral("装"), QStringLiteral("拆")});
    ChkType = check("ChkType", "转移类型");
    CBType = combo("CBType", {QStringLiteral("V_Mail(忙转）"), QStringLiteral("V_Mail(闲转）")});
    grid->addWidget(ChkDate, 0, 0);
    grid->addWidget(DtBegin, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 0, 2);
    grid->addWidget(DtEnd, 0, 3);
    grid->addWidget(CheckBox1, 0, 4);
    grid->addWidget(ChkTerm, 1, 0);
    grid->addWidget(CBTerm, 1, 1);
    grid->addWidget(ChkAction, 1, 2);
    grid->addWidget(CBAction, 1, 3);
    grid->addWidget(ChkType, 1, 4);
    grid->addWidget(CBType, 1, 5);
    layout->addWidget(box);

    auto* group = new QGroupBox(QStringLiteral("竞赛定单详情列表"), this);
    group->setObjectName(QStringLiteral("GroupBox2"));
    auto* gl = new QVBoxLayout(group);
    ListView1 = new QTreeWidget(group);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // Column 0 holds a running number made by BitBtnqueryClick, not a query column.
    ListView1->setHeaderLabels({"序号", "号码", "受理日期", "受理人", "终端领取", "装拆标志", "转移类型"});
    ListView1->setColumnWidth(2, 150);
    gl->addWidget(ListView1);
    layout->addWidget(group, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    // The stretch comes before the buttons, so the buttons sit at the right edge.
    buttons->addStretch(1);
    auto* query = button("BitBtnquery", "查询(&Q)");
    auto* print = button("BitBtnprint", "列表(&P)");
    auto* close = button("BitBtnclose", "关闭(&X)");
    layout->addLayout(buttons);
    connect(query, &QPushButton::clicked, this, &TFrmVmailDown::BitBtnqueryClick);
    connect(print, &QPushButton::clicked, this, &TFrmVmailDown::BitBtnprintClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TFrmVmailDown::~TFrmVmailDown() = default;

void TFrmVmailDown::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmVmailDown::closeEvent(QCloseEvent* event) {
    // The sorter is deleted and nulled on close. Because shown_ stays true, FormShow does not
    // create another sorter on a later show.
    delete sorter_;
    sorter_ = nullptr;
    QWidget::closeEvent(event);
}

void TFrmVmailDown::FormShow() {
    // A server time that does not parse in this format falls back to the local clock. For example,
    // a server time of 14:05 gives a window from 00:00:00 to 23:59:59 of the same date.
    QDateTime now = QDateTime::fromString(TGloble::GetServerTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid()) now = QDateTime::currentDateTime();
    DtBegin->setDateTime(QDateTime(now.date(), QTime(0, 0, 0)));
    DtEnd->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
    // The halls' names, for the lists handed on.
    common::FillNameValueList(siteNames_, QStringLiteral("site_id"), QStringLiteral("site_name"),
                              QStringLiteral(" where busi_pu_id='001'"), QStringLiteral("tsm_site_organ"));
    // The sorter and the chooser are made here, after the widgets exist, and both are parented to
    // the form.
    sorter_ = new controls::TSortLV(this);
    chooser_ = new reports::TfrmColumnChooser(this);
}

screens::VmailConditions TFrmVmailDown::conditions() const {
    screens::VmailConditions c;
    c.cancelled = CheckBox1->isChecked();
    c.dateChecked = ChkDate->isChecked();
    c.begin = DtBegin->dateTime();
    c.end = DtEnd->dateTime();
    c.termChecked = ChkTerm->isChecked();
    // Each flag is true unless the combo is on its second item.
    c.termTaken = CBTerm->currentIndex() != 1;
    c.actionChecked = ChkAction->isChecked();
    c.install = CBAction->currentIndex() != 1;
    c.typeChecked = ChkType->isChecked();
    c.busy = CBType->currentIndex() != 1;
    return c;
}

void TFrmVmailDown::BitBtnqueryClick() {
    ListView1->clear();
    const common::detail::Rows rows = common::detail::ReadRows(screens::VmailSql(conditions()), true);
    // A failed query warns and leaves the list empty, because it was cleared first.
    if (!rows.ok) {
        ui::dialogs().message(this, QStringLiteral("提示"), QStringLiteral("查询VMAIL工单失败！"), ui::Icon::Warning);
        return;
    }
    int n = 0;
    // Query columns 0–2 are shown in order, but 5, 3 and 4 (terminal, action, transfer) are placed
    // out of order, after passing through their text helpers.
    for (const QStringList& r : rows.rows)
        new QTreeWidgetItem(ListView1, {QString::number(++n), r.value(0), r.value(1), r.value(2),
                                        screens::VmailTerminalText(r.value(5)), screens::VmailActionText(r.value(3)),
                                        screens::VmailTransferText(r.value(4))});
    // n counts the added rows, so only an empty result gives the notice.
    if (n == 0)
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("没有符合条件的VMAIL工单"),
                              ui::Icon::Information);
}

// The first three list columns are passed as the fixed set, together with the chooser created in
// FormShow.
void TFrmVmailDown::BitBtnprintClick() { screens::HandOverList(this, ListView1, 3, chooser_); }
