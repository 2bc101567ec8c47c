/*
 * Builds a customer follow-up screen in code: query conditions at the top, a list of orders, the
 * details of the chosen order and a row of buttons. BtnRefreshClick opens its own session at
 * TSMAddr, sends the state, the condition text from conditions() and the city to MQM_01_0006, and
 * fills LVOrd with one row per reply record. Choosing a row copies its cells into the detail
 * fields through LVOrdSelect; BtnSaveClick records the visit through MQM_01_0007 and updates that
 * row in place. The accept and flow buttons open other views for the selected order, the flow
 * preview covering the panel until it closes.
 */
#include "tfrmbackvisitcust.h"

#include "listhandover.h"

#include "atmi/atmi.h"
#include "common/fields.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/siblinglaunch.h"
#include "common/sqlquote.h"
#include "controls/tfrmsysflowpreview.h"
#include "controls/tsortlv.h"
#include "fml/fields.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "reports/tfrmcolumnchooser.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using common::SqlText;

namespace {

// Row backgrounds: kVisited for rows whose state reads 已回访, kNotVisited for every other row.
const QColor kVisited(144, 238, 144);
const QColor kNotVisited(255, 255, 160);

QString codeOf(const QComboBox* list) {
    QString code;
    common::SelectedCode(list, code);
    return code;
}

// Every date box shows seconds and a calendar popup, matching the format used for the server time
// in FormShow.
QDateTimeEdit* dateTimeEdit(const char* name, QWidget* parent) {
    auto* e = new QDateTimeEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    e->setCalendarPopup(true);
    return e;
}

}  // namespace

TfrmBackvisitCust::TfrmBackvisitCust(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfrmBackvisitCust"));
    setWindowTitle(QStringLiteral("客户回访信息管理"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PnlVisit = new QWidget(this);
    PnlVisit->setObjectName(QStringLiteral("PnlVisit"));
    outer->addWidget(PnlVisit);
    auto* layout = new QVBoxLayout(PnlVisit);
    auto* title = new QLabel(QStringLiteral("客户回访信息管理"), PnlVisit);
    title->setObjectName(QStringLiteral("LabelTitle"));
    layout->addWidget(title);

    // Conditions.
    auto* box = new QGroupBox(QStringLiteral("查询条件"), PnlVisit);
    auto* grid = new QGridLayout(box);
    // Factories for the condition widgets; each gives the widget an object name so it can be found
    // by that name.
    const auto check = [box](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), box);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto combo = [box](const char* name) {
        auto* c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(130);
        return c;
    };
    ChkObject = check("ChkObject", "处理局");
    CBObject = combo("CBObject");
    ChkSite = check("ChkSite", "营业厅");
    CBSite = combo("CBSite");
    ChkStaff = check("ChkStaff", "回访员工");
    CBStaff = combo("CBStaff");
    ChkProduct = check("ChkProduct", "产品");
    CBProduct = combo("CBProduct");
    ChkAction = check("ChkAction", "动作");
    CBAction = combo("CBAction");
    ChkNum = check("ChkNum", "号码");
    EdtNumFrom = new QLineEdit(box);
    EdtNumFrom->setObjectName(QStringLiteral("EdtNumFrom"));
    EdtNumTo = new QLineEdit(box);
    EdtNumTo->setObjectName(QStringLiteral("EdtNumTo"));
    ChkAccept = check("ChkAccept", "受理日期");
    DtAcceptBegin = dateTimeEdit("DtAcceptBegin", box);
    DtAcceptEnd = dateTimeEdit("DtAcceptEnd", box);
    ChkVisit = check("ChkVisit", "回访日期");
    DtVisitBegin = dateTimeEdit("DtVisitBegin", box);
    DtVisitEnd = dateTimeEdit("DtVisitEnd", box);
    CBComplete = combo("CBComplete");
    // Index 1 (未竣工) is the only choice that makes conditions() report not completed.
    CBComplete->addItems({QStringLiteral("已竣工"), QStringLiteral("未竣工")});
    grid->addWidget(ChkObject, 0, 0);
    grid->addWidget(CBObject, 0, 1);
    grid->addWidget(ChkSite, 0, 2);
    grid->addWidget(CBSite, 0, 3);
    grid->addWidget(ChkStaff, 0, 4);
    grid->addWidget(CBStaff, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("竣工状态"), box), 0, 6);
    grid->addWidget(CBComplete, 0, 7);
    grid->addWidget(ChkProduct, 1, 0);
    grid->addWidget(CBProduct, 1, 1);
    grid->addWidget(ChkAction, 1, 2);
    grid->addWidget(CBAction, 1, 3);
    grid->addWidget(ChkNum, 1, 4);
    grid->addWidget(EdtNumFrom, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 1, 6);
    grid->addWidget(EdtNumTo, 1, 7);
    grid->addWidget(ChkAccept, 2, 0);
    grid->addWidget(DtAcceptBegin, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 2, 2);
    grid->addWidget(DtAcceptEnd, 2, 3);
    grid->addWidget(ChkVisit, 2, 4);
    grid->addWidget(DtVisitBegin, 2, 5);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 2, 6);
    grid->addWidget(DtVisitEnd, 2, 7);
    layout->addWidget(box);

    // The orders.
    LVOrd = new QTreeWidget(PnlVisit);
    LVOrd->setObjectName(QStringLiteral("LVOrd"));
    LVOrd->setRootIsDecorated(false);
    LVOrd->setSelectionMode(QAbstractItemView::SingleSelection);
    LVOrd->setHeaderLabels({"序号", "定单号", "接入号", "动作", "产品", "客户名称", "用户名称", "受理日期", "竣工日期",
                            "装机地址", "联系人", "联系电话", "受理备注", "回访日期", "回访信息", "回访员工", "回访状态",
                            "回访处理点", "受理营业厅", "竣工标志"});
    LVOrd->setColumnWidth(cNo, 45);
    LVOrd->setColumnWidth(cOrder, 110);
    layout->addWidget(LVOrd, 1);

    // The details of the chosen order and the visit.
    auto* details = new QGroupBox(QStringLiteral("回访信息"), PnlVisit);
    auto* dg = new QGridLayout(details);
    // Detail fields are read-only by default; each takes two grid columns, a label then the edit.
    const auto field = [details, dg](const char* name, const char* label, int row, int col, bool readOnly = true) {
        auto* e = new QLineEdit(details);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        dg->addWidget(new QLabel(QString::fromUtf8(label), details), row, col);
        dg->addWidget(e, row, col + 1);
        return e;
    };
    EdtCust = field("EdtCust", "客户名称", 0, 0);
    EdtUser = field("EdtUser", "用户名称", 0, 2);
    EdtEwork = field("EdtEwork", "定单号", 0, 4);
    EdtNum = field("EdtNum", "接入号", 0, 6);
    EditAddr = field("EditAddr", "装机地址", 1, 0);
    EdtConnMan = field("EdtConnMan", "联系人", 1, 2);
    EdtConnNum = field("EdtConnNum", "联系电话", 1, 4);
    EdtAcceptSIte = field("EdtAcceptSIte", "受理营业厅", 1, 6);
    EdtVisitStaff = field("EdtVisitStaff", "回访员工", 2, 0);
    EdtVisitDate = field("EdtVisitDate", "回访日期", 2, 2);
    CBState = new QComboBox(details);
    CBState->setObjectName(QStringLiteral("CBState"));
    CBState->addItems({QStringLiteral("已回访"), QStringLiteral("未回访")});
    // Starts on 未回访; BtnRefreshClick sends "1" for this choice and "0" for 已回访.
    CBState->setCurrentIndex(1);
    dg->addWidget(new QLabel(QStringLiteral("回访状态"), details), 2, 4);
    dg->addWidget(CBState, 2, 5);
    MemoNote = new QPlainTextEdit(details);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);
    MemoNote->setMaximumHeight(60);
    Memo = new QPlainTextEdit(details);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(60);
    dg->addWidget(new QLabel(QStringLiteral("受理备注"), details), 3, 0);
    dg->addWidget(MemoNote, 3, 1, 1, 3);
    dg->addWidget(new QLabel(QStringLiteral("回访信息"), details), 3, 4);
    dg->addWidget(Memo, 3, 5, 1, 3);
    layout->addWidget(details);

    auto* buttons = new QHBoxLayout;
    // Buttons are children of PnlVisit, so they hide with it while the flow preview is shown.
    const auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), PnlVisit);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    auto* refresh = button("BtnRefresh", "刷新");
    BtnSave = button("BtnSave", "回访完成(保存)");
    auto* accept = button("BtnAccept", "受理详情");
    auto* flow = button("BtnFlow", "流程详情");
    auto* print = button("BitBtnprint", "列表(&P)");
    buttons->addStretch(1);
    auto* close = button("BitBtnclose", "关闭(&X)");
    layout->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, &TfrmBackvisitCust::BtnRefreshClick);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmBackvisitCust::BtnSaveClick);
    connect(accept, &QPushButton::clicked, this, &TfrmBackvisitCust::BtnAcceptClick);
    connect(flow, &QPushButton::clicked, this, &TfrmBackvisitCust::BtnFlowClick);
    connect(print, &QPushButton::clicked, this, &TfrmBackvisitCust::BitBtnprintClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Moving the current item, by mouse or keyboard, refreshes the detail fields.
    connect(LVOrd, &QTreeWidget::currentItemChanged, this, &TfrmBackvisitCust::LVOrdSelect);
    connect(CBObject, &QComboBox::activated, this, &TfrmBackvisitCust::CBObjectChange);
    connect(CBSite, &QComboBox::activated, this, &TfrmBackvisitCust::CBSiteChange);
}

TfrmBackvisitCust::~TfrmBackvisitCust() = default;

void TfrmBackvisitCust::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmBackvisitCust::closeEvent(QCloseEvent* event) {
    // sorter_ is deleted and nulled here because FormShow creates it with this widget as parent,
    // and a second delete at destruction would be avoided this way.
    for (QComboBox* c : {CBObject, CBSite, CBStaff, CBProduct, CBAction}) common::FreeComboItemData(c);
    delete sorter_;
    sorter_ = nullptr;
    QWidget::closeEvent(event);
}

void TfrmBackvisitCust::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps an open flow preview covering the whole screen as it is resized.
    if (preview_) preview_->setGeometry(rect());
}

void TfrmBackvisitCust::FormShow() {
    const TGloble::LoginContext& login = TGloble::login();
    common::FillCodeCombo(CBObject, QStringLiteral("site_id"), QStringLiteral("site_name"), false,
                          QStringLiteral(" where site_id like ") + SqlText(login.cityid + QLatin1Char('%')) +
                              QStringLiteral(" and site_type_id='1'"),
                          QStringLiteral("tsm_site_organ"));
    // The branch and site lists chain: setting the branch, then CBObjectChange refills sites and
    // picks the first, then the login site overrides that pick, then CBSiteChange fills staff for
    // it. The other order would search for the login site in the previous branch's list.
    CBObject->setCurrentIndex(common::IndexOfCode(login.gs_PBranch_Cur, CBObject));
    CBObjectChange();
    CBSite->setCurrentIndex(common::IndexOfCode(login.gs_PSite_Cur, CBSite));
    CBSiteChange();
    common::FillCodeCombo(CBProduct, QStringLiteral("product_id"), QStringLiteral("product_name"), false, {},
                          QStringLiteral("tpm_product"));
    common::FillCodeCombo(CBAction, QStringLiteral("action_type_id"), QStringLiteral("action_type_name"), false, {},
                          QStringLiteral("tpm_action_type"));
    // Both windows default to the whole server day.
    QDateTime now = QDateTime::fromString(TGloble::GetServerTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid()) now = QDateTime::currentDateTime();
    for (QDateTimeEdit* begin : {DtAcceptBegin, DtVisitBegin}) begin->setDateTime(QDateTime(now.date(), QTime(0, 0, 0)));
    for (QDateTimeEdit* end : {DtAcceptEnd, DtVisitEnd}) end->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
    sorter_ = new controls::TSortLV(this);
    chooser_ = new reports::TfrmColumnChooser(this);
}

void TfrmBackvisitCust::CBObjectChange() {
    const QString branch = codeOf(CBObject);
    common::FillCodeCombo(CBSite, QStringLiteral("site_id"), QStringLiteral("site_name"), false,
                          QStringLiteral(" where up_psite_id=") + SqlText(branch) + QStringLiteral(" and busi_pu_id='001'"),
                          QStringLiteral("tsm_site_organ"));
    // The first site is chosen when any exist, so CBSiteChange has a code to list staff for; -1
    // when the branch has none.
    CBSite->setCurrentIndex(CBSite->count() > 0 ? 0 : -1);
    CBSiteChange();
}

void TfrmBackvisitCust::CBSiteChange() {
    common::FillCodeCombo(CBStaff, QStringLiteral("staff_id"), QStringLiteral("staff_name"), false,
                          QStringLiteral(" where site_id=") + SqlText(codeOf(CBSite)) + QStringLiteral(" and statu='1'"),
                          QStringLiteral("tsm_staff"));
    // Only staff with statu '1' are listed; the first is selected when any exist.
    CBStaff->setCurrentIndex(CBStaff->count() > 0 ? 0 : -1);
}

screens::FollowUpConditions TfrmBackvisitCust::conditions() const {
    screens::FollowUpConditions c;
    c.branchChecked = ChkObject->isChecked();
    c.branch = codeOf(CBObject);
    c.siteChecked = ChkSite->isChecked();
    c.site = codeOf(CBSite);
    c.numChecked = ChkNum->isChecked();
    c.numFrom = EdtNumFrom->text();
    c.numTo = EdtNumTo->text();
    c.staffChecked = ChkStaff->isChecked();
    c.staff = codeOf(CBStaff);
    c.visitChecked = ChkVisit->isChecked();
    c.visitBegin = DtVisitBegin->dateTime();
    c.visitEnd = DtVisitEnd->dateTime();
    c.productChecked = ChkProduct->isChecked();
    c.product = codeOf(CBProduct);
    c.actionChecked = ChkAction->isChecked();
    c.action = codeOf(CBAction);
    c.acceptChecked = ChkAccept->isChecked();
    c.acceptBegin = DtAcceptBegin->dateTime();
    c.acceptEnd = DtAcceptEnd->dateTime();
    // No selection, or 已竣工, both count as completed.
    c.completed = CBComplete->currentIndex() != 1;
    return c;
}

void TfrmBackvisitCust::tell(const QString& text, const QString& title) {
    ui::dialogs().message(this, title, text, ui::Icon::Information);
}

void TfrmBackvisitCust::colour(QTreeWidgetItem* item) {
    const QColor c = item->text(cVisitState) == QStringLiteral("已回访") ? kVisited : kNotVisited;
    for (int col = 0; col < cCount; ++col) item->setBackground(col, c);
}

void TfrmBackvisitCust::BtnRefreshClick() {
    const TGloble::LoginContext& login = TGloble::login();
    // Every failure before the call reports through this with a warning icon.
    const auto fail = [this](const QString& text) {
        ui::dialogs().message(this, QStringLiteral("提示"), text, ui::Icon::Warning);
    };
    // The screen's own request at TSMAddr: 8 MB reply buffer, 8 KB request buffer.
    atmi::tpterm();
    const QByteArray env = ("WSNADDR=//" + TGloble::addresses().TSMAddr).toUtf8();
    if (atmi::tuxputenv(env.constData()) != 0) return fail(QStringLiteral("初始化Tuxedo环境失败"));
    if (atmi::tpinit(nullptr) == -1) return fail(QStringLiteral("初始化SERVICE请求失败!"));
    fml::Buffer* reply = atmi::tpalloc("FML32", nullptr, 8388608);
    if (!reply) {
        atmi::tpterm();
        return fail(QStringLiteral("定义接收缓冲区失败！"));
    }
    fml::Buffer* request = atmi::tpalloc("FML32", nullptr, 8192);
    // Frees whatever was allocated and ends the session; it runs on every path after the reply
    // buffer exists, including success.
    const auto finish = [&] {
        if (request) atmi::tpfree(request);
        atmi::tpfree(reply);
        atmi::tpterm();
    };
    if (!request) {
        finish();
        return fail(QStringLiteral("定义发送缓冲区失败！"));
    }
    const QString state = CBState->currentText() == QStringLiteral("已回访") ? QStringLiteral("0") : QStringLiteral("1");
    // Three fields in this order: the visit state, the condition text built for the login city,
    // and the city id in single quotes.
    const QStringList fields = {state, screens::FollowUpConditionText(conditions(), login.cityid),
                                QLatin1Char('\'') + login.cityid + QLatin1Char('\'')};
    // FIELD numbers start at 1, so fields[0] goes to FIELD1; the first field that cannot be added
    // stops the request.
    for (int i = 0; i < fields.size(); ++i) {
        if (!request->add(fml::FIELD(i + 1), fields[i].toStdString())) {
            finish();
            return fail(QStringLiteral("无法传递FIELD%1参数！").arg(i + 1));
        }
    }
    long length = 0;
    if (atmi::tpcall("MQM_01_0006", request, 0, &reply, &length, 0) == -1) {
        QString message;
        // The reply's RETMSG, when present, is appended to the failure text.
        if (auto m = reply->get(fml::RETMSG, 0)) message = QString::fromStdString(std::string(*m)).trimmed();
        finish();
        QString text = QStringLiteral("调用SERVICE:MSM_01_0006失败！");
        if (!message.isEmpty()) text += QStringLiteral("\r\n") + message;
        return fail(text);
    }
    // The list is cleared only after a successful call, so a failed refresh leaves the earlier
    // rows in place.
    LVOrd->clear();
    // Reply fields in the order of the list's columns after the running number.
    static const int order[] = {4, 3, 1, 2, 11, 5, 12, 6, 7, 9, 10, 8, 16, 18, 14, 17, 15, 13, 19};
    // The number of rows is the number of occurrences of FIELD4; any other field with fewer
    // occurrences leaves its cells empty for the later rows.
    const int rows = reply->occurrences(fml::FIELD(4));
    for (int r = 0; r < rows; ++r) {
        QStringList cells{QString::number(r + 1)};
        for (int n : order) {
            auto v = reply->get(fml::FIELD(n), r);
            cells << (v ? QString::fromStdString(std::string(*v)).trimmed() : QString());
        }
        // Rows are coloured as they are added, from their visit-state cell.
        colour(new QTreeWidgetItem(LVOrd, cells));
    }
    finish();
    EdtVisitStaff->setText(login.StaffName);
}

QTreeWidgetItem* TfrmBackvisitCust::selectedOrder() const {
    QTreeWidgetItem* item = LVOrd->currentItem();
    // The current item counts only while it is also selected; LVOrdSelect uses the current item
    // alone.
    return item && item->isSelected() ? item : nullptr;
}

void TfrmBackvisitCust::LVOrdSelect() {
    QTreeWidgetItem* item = LVOrd->currentItem();
    if (!item) return;
    EdtCust->setText(item->text(cCust));
    EdtUser->setText(item->text(cUser));
    EdtEwork->setText(item->text(cOrder));
    EdtNum->setText(item->text(cNum));
    EditAddr->setText(item->text(cAddr));
    EdtConnMan->setText(item->text(cConnMan));
    EdtConnNum->setText(item->text(cConnNum));
    MemoNote->setPlainText(item->text(cNote));
    Memo->setPlainText(item->text(cVisitInfo));
    EdtAcceptSIte->setText(item->text(cAcceptSite));
    EdtVisitDate->setText(item->text(cVisitDate));
    const bool visited = item->text(cVisitState) == QStringLiteral("已回访");
    // An unvisited order shows the logged-in staff as the one who will visit it.
    EdtVisitStaff->setText(visited ? item->text(cVisitStaff) : TGloble::login().StaffName);
    CBState->setCurrentIndex(visited ? 0 : 1);
    // Saving is allowed only for orders not yet visited.
    BtnSave->setEnabled(!visited);
}

void TfrmBackvisitCust::BtnSaveClick() {
    QTreeWidgetItem* item = selectedOrder();
    if (!item) return tell(QStringLiteral("请选择要回访的定单"));
    const TGloble::LoginContext& login = TGloble::login();
    const QString text = Memo->toPlainText();
    // Ten fields with the first "0" and the last three empty; the call passes 3 as its count.
    TGloble::PutField(1, QStringLiteral("0"));
    TGloble::PutField(2, item->text(cOrder));
    TGloble::PutField(3, login.cityid);
    TGloble::PutField(4, login.gs_PBranch_Cur);
    TGloble::PutField(5, login.gs_PSite_Cur);
    TGloble::PutField(6, login.StaffId);
    TGloble::PutField(7, text);
    TGloble::PutField(8, {});
    TGloble::PutField(9, {});
    TGloble::PutField(10, {});
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MQM_01_0007"), 1048576, 3))
        return;
    // Server time taken after the save is shown as the visit date without reloading the list.
    QString now = TGloble::GetServerTime();
    item->setText(cVisitState, QStringLiteral("已回访"));
    item->setText(cVisitInfo, text.trimmed());
    item->setText(cVisitStaff, login.StaffName);
    item->setText(cVisitDate, now);
    // The visit site is the current site name, or the login site name when that is empty.
    item->setText(cVisitSite, login.gs_PSiteName_Cur.isEmpty() ? login.SiteName : login.gs_PSiteName_Cur);
    colour(item);
    // Re-reading the row shows 已回访, keeps the logged-in staff and disables saving for it.
    LVOrdSelect();
    tell(QStringLiteral("保存成功！"));
}

void TfrmBackvisitCust::BtnAcceptClick() {
    QTreeWidgetItem* item = selectedOrder();
    if (!item) return tell(QStringLiteral("请选择要回访的定单"));
    const QString order = item->text(cOrder);
    const QList<QStringList> rows = common::detail::ReadRows(
                                        QStringLiteral("select product_id, action_type_id, complete_flag from "
                                                       "tbm_oper_his where ework_id=") +
                                        SqlText(order) + QStringLiteral(" and state='1'"))
                                        .rows;
    // With no history row, the three values are empty and the query screen is still launched with
    // them.
    const QStringList r = rows.value(0);
    common::LaunchSibling(this, QString::fromLatin1(kQueryFolder), QString::fromLatin1(kQueryFile),
                          {QStringLiteral("OrderId=") + order, QStringLiteral("ProductId=") + r.value(0),
                           QStringLiteral("ActionId=") + r.value(1), QStringLiteral("FormQuery=true"),
                           QStringLiteral("FiniFlag=") + r.value(2)});
}

void TfrmBackvisitCust::BtnFlowClick() {
    QTreeWidgetItem* item = selectedOrder();
    if (!item) return tell(QStringLiteral("请选择要回访的定单"));
    const QString order = item->text(cOrder);
    QString flow;
    // The live table is read before the history table; the first one with a row gives the flow id,
    // else it stays empty.
    for (const char* table : {"  FROM TWM_EXEC_ORD", "  FROM TWM_EXEC_ORD_HIS"}) {
        const auto rows = common::detail::ReadRows(QStringLiteral("SELECT WF_ID") + QString::fromLatin1(table) +
                                                   QStringLiteral("  WHERE order_id=") + SqlText(order))
                              .rows;
        if (!rows.isEmpty()) {
            flow = rows.first().value(0);
            break;
        }
    }
    // An earlier preview is deleted before a new one is made, so only one covers the panel.
    delete preview_.data();
    auto* preview = new controls::TFrmSysFlowPreview(this);
    // The preview deletes itself on close, and setOpenerPanel passes it PnlVisit, hidden below, to
    // show again.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setOpenerPanel(PnlVisit);
    preview->setGeometry(rect());
    preview->setOrder(order, flow);
    preview_ = preview;
    PnlVisit->hide();
    preview->show();
    preview->raise();
}

// Hands the order list and the column chooser made in FormShow to HandOverList.
void TfrmBackvisitCust::BitBtnprintClick() { screens::HandOverList(this, LVOrd, 8, chooser_); }
