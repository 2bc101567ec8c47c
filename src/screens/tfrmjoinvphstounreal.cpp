/*
 * Maintains agreement customers of jf_client, the items of their agreements, and the one-net
 * groups built for 'W' customers. On page 0, add, modify and delete change LVClient at once and
 * record a single pending change in pending_; Save sends it to MBM_01_0143. Agreement items are
 * edited in LVProtocol and sent as a whole list to MBM_01_0142. Page 1 gathers members from the
 * PHS agreement list and the virtual-net list into LVUnrealVphs, which is saved through
 * MBM_01_0146; page 2 lists the users of one member. Each service call is preceded by
 * TGloble::PutField calls that queue its numbered fields.
 */
#include "tfrmjoinvphstounreal.h"

#include "agreementrules.h"
#include "ui_tfrmjoinvphstounreal.h"

#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QRegularExpressionValidator>

using common::SqlText;
using common::detail::ReadRows;

namespace {

// Columns of LVClient. cType and cYh hold the raw codes behind cTypeName and cYhName and are
// hidden.
enum ClientColumn { cNo, cId, cName, cProtocol, cTypeName, cYhName, cBegin, cEnd, cAsk, cType, cYh };
// Columns of LVUnrealVphs. Everything from mSiteId on is hidden and holds the codes read on save;
// mCount is the column count used to size each row.
enum MemberColumn {
    mId, mName, mNetKind, mCity, mPhsType, mPhsNo, mGroup, mWide, mSwitch, mAsk, mStaff, mDate, mSite, mObject, mNote,
    mSiteId, mObjectId, mNoteTwo, mNoteThree, mStaffId, mCityId, mKind, mPhsCode, mCount
};

// code starts empty, so the result is empty whenever SelectedCode leaves it unset; the boolean
// SelectedCode returns is ignored here.
QString codeOf(const QComboBox* list) {
    QString code;
    common::SelectedCode(list, code);
    return code;
}

QString paddedCode(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('r')); }

const QString kTitle = QStringLiteral("系统提示");

}  // namespace

TFrmJoinVphsToUnreal::TFrmJoinVphsToUnreal(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrmJoinVphsToUnreal>()) {
    ui->setupUi(this);
    ui->LVClient->setColumnHidden(cType, true);
    ui->LVClient->setColumnHidden(cYh, true);
    // Column 4 of LVProtocol holds the item code (cash_id) that the item save sends.
    ui->LVProtocol->setColumnHidden(4, true);
    // Column 6 of LVPhs holds the agreement type code that BtnPhsJoinClick turns into member
    // fields.
    ui->LVPhs->setColumnHidden(6, true);
    for (int c = mSiteId; c < mCount; ++c) ui->LVUnrealVphs->setColumnHidden(c, true);
    ui->RBType->setChecked(true);
    // Save stays off until add, modify or delete records a pending change.
    ui->BtnSave->setEnabled(false);
    ui->BtnConvert->setVisible(false);
    // The fee accepts only digits and dots; an empty fee passes the validator and is refused in
    // BtnItemAddClick.
    ui->EdtFee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), ui->EdtFee));
    connect(ui->BtnQuery, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnQueryClick);
    connect(ui->LVClient, &QTreeWidget::itemSelectionChanged, this, &TFrmJoinVphsToUnreal::LVClientClick);
    connect(ui->BtnAdd, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnAddClick);
    connect(ui->BtnModify, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnModifyClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnDeleteClick);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnSaveClick);
    // activated fires only on a user's choice, not on setCurrentIndex, which is why LVClientClick
    // calls CBTypeChange itself.
    connect(ui->CBType, &QComboBox::activated, this, &TFrmJoinVphsToUnreal::CBTypeChange);
    connect(ui->BtnItemAdd, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnItemAddClick);
    connect(ui->BtnItemModify, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnItemModifyClick);
    connect(ui->BtnItemDelete, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnItemDeleteClick);
    connect(ui->BtnItemSave, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnItemSaveClick);
    connect(ui->BtnItemRefresh, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnItemRefreshClick);
    connect(ui->BtnNet, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnNetClick);
    connect(ui->BtnPhsQuery, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnPhsQueryClick);
    connect(ui->BtnNetQuery, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnNetQueryClick);
    connect(ui->BtnPhsJoin, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnPhsJoinClick);
    connect(ui->BtnNetJoin, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnNetJoinClick);
    connect(ui->BtnMemberDelete, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnMemberDeleteClick);
    connect(ui->BtnNetSave, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnNetSaveClick);
    connect(ui->BtnUsers, &QPushButton::clicked, this, &TFrmJoinVphsToUnreal::BtnUsersClick);
    connect(ui->CBObject, &QComboBox::activated, this, &TFrmJoinVphsToUnreal::CBObjectChange);
    connect(ui->CBBranch, &QComboBox::activated, this, &TFrmJoinVphsToUnreal::CBBranchChange);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TFrmJoinVphsToUnreal::~TFrmJoinVphsToUnreal() = default;

void TFrmJoinVphsToUnreal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ limits the loading in FormShow to the first show; later shows leave the lists as they
    // are.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmJoinVphsToUnreal::closeEvent(QCloseEvent* event) {
    // Releases the item data that FillCodeCombo attached to these five code combos.
    for (QComboBox* c : {ui->CBType, ui->CBYHTYPE, ui->CBProtoItem, ui->CBQueryType, ui->CBQueryYhType})
        common::FreeComboItemData(c);
    event->accept();
}

void TFrmJoinVphsToUnreal::tell(const QString& title, const QString& text, int icon) {
    ui::dialogs().message(this, title, text, static_cast<ui::Icon>(icon));
}

// Pages 1 and 2 stay hidden until BtnNetClick and BtnUsersClick open them. typeNames_ and yhNames_
// must be filled before listClients, which looks the names up in them.
void TFrmJoinVphsToUnreal::FormShow() {
    ui->PageControl1->setTabVisible(1, false);
    ui->PageControl1->setTabVisible(2, false);
    ui->PageControl1->setCurrentIndex(0);
    // The same para_id 806 filter feeds both type combos and the typeNames_ lookup, so codes and
    // names agree.
    const QString types = QStringLiteral(" where para_id='806'");
    for (QComboBox* c : {ui->CBType, ui->CBQueryType}) {
        common::FillCodeCombo(c, QStringLiteral("value_id"), QStringLiteral("value"), true, types, QStringLiteral("tsm_para_value"));
        c->setCurrentIndex(-1);
    }
    for (QComboBox* c : {ui->CBYHTYPE, ui->CBQueryYhType}) {
        common::FillCodeCombo(c, QStringLiteral("yh_type_id"), QStringLiteral("yh_type_name"), true, {}, QStringLiteral("yh_type"));
        c->setCurrentIndex(-1);
    }
    common::FillNameValueList(typeNames_, QStringLiteral("value_id"), QStringLiteral("value"), types, QStringLiteral("tsm_para_value"));
    common::FillNameValueList(yhNames_, QStringLiteral("yh_type_id"), QStringLiteral("yh_type_name"), {}, QStringLiteral("yh_type"));
    // The first listing is capped by rownum below 1000; a query replaces it.
    listClients(QStringLiteral(" and rownum<1000 "));
    const QDate today = QDate::currentDate();
    ui->DTPBegin->setDate(today);
    ui->DTPEnd->setDate(today.addDays(365));

    // Each item is padded to 40 characters with its code on the right, and HidePaddedCodes then
    // hides that code. BtnPhsQueryClick matches "1" as a number inside the agreement, "2" as the
    // agreement name, and anything else as the agreement number.
    for (const auto& [name, code] : {std::pair{"按协议内号码", "1"}, {"按协议名称", "2"}, {"按协议编号", "3"}})
        common::AddPaddedItem(ui->CbSelType, common::PaddedItem(QString::fromUtf8(name), QString::fromLatin1(code), 40));
    // The chosen code becomes the confer_type_id condition and column 6 of the LVPhs rows.
    for (const auto& [name, code] : {std::pair{"4位V灵通", "1"}, {"7 位V灵通", "2"}, {"校灵通", "3"}})
        common::AddPaddedItem(ui->CBPhsType, common::PaddedItem(QString::fromUtf8(name), QString::fromLatin1(code), 40));
    for (QComboBox* c : {ui->CbSelType, ui->CBPhsType}) {
        common::HidePaddedCodes(c);
        c->setCurrentIndex(-1);
    }
    common::FillNameCodeCombo(ui->CBObject,
                              QStringLiteral("select site_id, site_name from tsm_site_organ where site_type_id='1' order by site_id"),
                              40, false);
    common::HidePaddedCodes(ui->CBObject);
    // Starts on the login's branch; CBObjectChange then fills the branches and switches below it.
    common::SelectByCode(TGloble::login().gs_PBranch_Cur, ui->CBObject);
    CBObjectChange();
    new controls::TSortLV(this);
}

// filter is appended after the client_type condition, so it must start with " and". Rows are
// numbered from 1, and the last two cells keep the raw type codes.
void TFrmJoinVphsToUnreal::listClients(const QString& filter) {
    ui->LVClient->clear();
    const auto rows = ReadRows(QStringLiteral("SELECT client_id, client_name, protocol_id, begin_date, end_date,  "
                                              "to_char(ask_date,'yyyy-mm-dd hh24:mi:ss') ask_date,  client_type,yh_type "
                                              "FROM jf_client  where client_type in ('Q','D','X','W')") +
                                   // The customer id orders those asked on the same second alike on every database.
                                   filter + QStringLiteral(" order by ask_date desc, client_id"),
                               true);
    int n = 0;
    for (const QStringList& r : rows.rows)
        new QTreeWidgetItem(ui->LVClient, QStringList{QString::number(++n), r.value(0), r.value(1), r.value(2),
                                                      common::NameValue(typeNames_, r.value(6)),
                                                      common::NameValue(yhNames_, r.value(7)), r.value(3), r.value(4),
                                                      r.value(5), r.value(6), r.value(7)});
}

// Marks "no pending change" with 'T'. The list rows are not touched, so a row added and saved
// stays as it is.
void TFrmJoinVphsToUnreal::clearPending() {
    pending_ = QLatin1Char('T');
    pendingRow_ = nullptr;
    deleted_.clear();
    ui->BtnSave->setEnabled(false);
    for (QPushButton* b : {ui->BtnAdd, ui->BtnModify, ui->BtnDelete}) b->setEnabled(true);
}

// The checked radio button picks one of four filters; EdtQuery feeds the id and name searches.
void TFrmJoinVphsToUnreal::BtnQueryClick() {
    QString filter;
    if (ui->RBType->isChecked()) filter = screens::ClientFilter(screens::ClientQuery::ByType, codeOf(ui->CBQueryType));
    else if (ui->RBClientId->isChecked()) filter = screens::ClientFilter(screens::ClientQuery::ByClientId, ui->EdtQuery->text().trimmed());
    else if (ui->RBName->isChecked()) filter = screens::ClientFilter(screens::ClientQuery::ByName, ui->EdtQuery->text().trimmed());
    else filter = screens::ClientFilter(screens::ClientQuery::ByYhType, codeOf(ui->CBQueryYhType));
    listClients(filter);
    // listClients has just cleared LVClient, which removes any pending row, so clearPending is
    // needed to drop pendingRow_ and the pending operation along with it.
    clearPending();
}

void TFrmJoinVphsToUnreal::LVClientClick() {
    QTreeWidgetItem* row = ui->LVClient->currentItem();
    // While a change is pending, clicking a row does not load it, so the edit fields keep the
    // values that BtnSaveClick reads for the dates.
    if (!row || pending_ != QLatin1Char('T')) return;
    ui->EdtCID->setText(row->text(cId));
    ui->EdtCName->setText(row->text(cName));
    ui->EdtProtocol->setText(row->text(cProtocol));
    // A date that does not parse leaves the current picker date unchanged.
    const QDate b = screens::DateFromListText(row->text(cBegin)), e = screens::DateFromListText(row->text(cEnd));
    if (b.isValid()) ui->DTPBegin->setDate(b);
    if (e.isValid()) ui->DTPEnd->setDate(e);
    // IndexOfCode locates the row's code in the combo. CBTypeChange is called next by hand,
    // because setCurrentIndex does not emit activated.
    ui->CBType->setCurrentIndex(common::IndexOfCode(row->text(cType), ui->CBType));
    ui->CBYHTYPE->setCurrentIndex(common::IndexOfCode(row->text(cYh), ui->CBYHTYPE));
    CBTypeChange();
    loadItems(row->text(cProtocol), row->text(cType));
}

// Refills the agreement items of the chosen type. BtnConvert is shown only when both the selected
// row's type and the chosen type are 'Q'.
void TFrmJoinVphsToUnreal::CBTypeChange() {
    const QString type = codeOf(ui->CBType);
    common::FillCodeCombo(ui->CBProtoItem, QStringLiteral("cash_id"), QStringLiteral("cash_name"), true,
                          QStringLiteral(" where CASH_TYPE=") + SqlText(type), QStringLiteral("JF_CASH_TYPE"));
    ui->CBProtoItem->setCurrentIndex(-1);
    QTreeWidgetItem* row = ui->LVClient->currentItem();
    ui->BtnConvert->setVisible(row && row->text(cType) == QLatin1String("Q") && type == QLatin1String("Q"));
}

// Reloading discards any unsaved item edits, which is why itemPending_ is reset here.
void TFrmJoinVphsToUnreal::loadItems(const QString& protocol, const QString& type) {
    ui->LVProtocol->clear();
    itemPending_ = false;
    const auto rows = ReadRows(QStringLiteral("SELECT a.cash_id,a.protocol_id,b.cash_name, a.cash_cost from jf_protocol a,jf_cash_type b"
                                              " WHERE a.protocol_id=") +
                                   SqlText(protocol) + QStringLiteral("  and b.CASH_TYPE=") + SqlText(type) +
                                   QStringLiteral("  and a.cash_id=b.cash_id") +
                                   // By item code on every database: a save writes the items anew.
                                   QStringLiteral(" order by a.cash_id"),
                               true);
    int n = 0;
    for (const QStringList& r : rows.rows)
        new QTreeWidgetItem(ui->LVProtocol, QStringList{QString::number(++n), r.value(1), r.value(2), r.value(3), r.value(0)});
}

// Returns true, warns the user and focuses Save while any add, modify or delete is still unsaved.
bool TFrmJoinVphsToUnreal::pendingRefused() {
    if (pending_ == QLatin1Char('T')) return false;
    tell(kTitle, QStringLiteral("请先保存上一步您对本协议的操作"), int(ui::Icon::Warning));
    ui->BtnSave->setFocus();
    return true;
}

void TFrmJoinVphsToUnreal::BtnAddClick() {
    if (pendingRefused()) return;
    const QString refusal = screens::CustomerAddRefusal(ui->EdtCID->text(), ui->EdtCName->text(), codeOf(ui->CBType),
                                                        ui->EdtProtocol->text());
    // An empty refusal text means the fields pass CustomerAddRefusal's checks.
    if (!refusal.isEmpty()) return tell(kTitle, refusal, int(ui::Icon::Warning));
    const QString type = codeOf(ui->CBType), yh = codeOf(ui->CBYHTYPE);
    auto* row = new QTreeWidgetItem(ui->LVClient);
    // The row is appended last, so its number is the new count; for example, 5 rows give the new
    // row the number 6.
    row->setText(cNo, QString::number(ui->LVClient->topLevelItemCount()));
    row->setText(cId, ui->EdtCID->text().trimmed());
    row->setText(cName, ui->EdtCName->text().trimmed());
    row->setText(cProtocol, ui->EdtProtocol->text().trimmed());
    row->setText(cTypeName, common::NameValue(typeNames_, type));
    row->setText(cYhName, common::NameValue(yhNames_, yh));
    row->setText(cBegin, ui->DTPBegin->date().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(cEnd, ui->DTPEnd->date().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(cAsk, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    row->setText(cType, type);
    row->setText(cYh, yh);
    // Modify and delete are disabled until the add is saved or dropped; a further add is stopped
    // by pendingRefused.
    pending_ = QLatin1Char('A');
    pendingRow_ = row;
    ui->BtnSave->setEnabled(true);
    ui->BtnModify->setEnabled(false);
    ui->BtnDelete->setEnabled(false);
}

void TFrmJoinVphsToUnreal::BtnModifyClick() {
    if (pendingRefused()) return;
    QTreeWidgetItem* row = ui->LVClient->currentItem();
    if (!row) return tell(kTitle, QStringLiteral("请先选择需要修改的协议客户"), int(ui::Icon::Warning));
    const QString type = codeOf(ui->CBType), yh = codeOf(ui->CBYHTYPE);
    // A 'Q' customer may not change its type here; that goes through the conversion button.
    if (row->text(cType) == QLatin1String("Q") && type != QLatin1String("Q"))
        return tell(kTitle, QStringLiteral("改协议类型时,如为4位V灵通请点[V灵通协议4位转7位]按纽"), int(ui::Icon::Warning));
    // The id and agreement number are not changed by modify, since they identify the customer.
    row->setText(cName, ui->EdtCName->text().trimmed());
    row->setText(cTypeName, common::NameValue(typeNames_, type));
    row->setText(cYhName, common::NameValue(yhNames_, yh));
    row->setText(cBegin, ui->DTPBegin->date().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(cEnd, ui->DTPEnd->date().toString(QStringLiteral("yyyy-MM-dd")));
    row->setText(cType, type);
    row->setText(cYh, yh);
    pending_ = QLatin1Char('U');
    pendingRow_ = row;
    ui->BtnSave->setEnabled(true);
}

void TFrmJoinVphsToUnreal::BtnDeleteClick() {
    if (pendingRefused()) return;
    QTreeWidgetItem* row = ui->LVClient->currentItem();
    if (!row) return tell(kTitle, QStringLiteral("请先选择需要删除的协议客户"), int(ui::Icon::Warning));
    // The row leaves the list at once, but the database delete happens only when Save sends
    // deleted_.
    deleted_ = {row->text(cId)};
    pending_ = QLatin1Char('D');
    pendingRow_ = nullptr;
    delete row;
    ui->BtnSave->setEnabled(true);
}

// Operation codes for MBM_01_0143: "1" adds, "0" updates, "2" deletes. When a call fails, the
// method returns before clearPending, so the change stays pending and Save can be pressed again.
// The dates are read from the pickers rather than the row; they hold the same values, because add
// and modify copy them and row clicks are ignored while a change is pending.
void TFrmJoinVphsToUnreal::BtnSaveClick() {
    const TGloble::LoginContext& login = TGloble::login();
    auto queueCustomer = [&](const QString& op, QTreeWidgetItem* row) {
        TGloble::PutField(1, op);
        TGloble::PutField(2, row->text(cId));
        TGloble::PutField(3, row->text(cName));
        TGloble::PutField(4, row->text(cProtocol));
        TGloble::PutField(5, row->text(cType));
        TGloble::PutField(6, row->text(cYh));
        TGloble::PutField(7, ui->DTPBegin->date().toString(QStringLiteral("yyyy/MM/dd")));
        TGloble::PutField(8, ui->DTPEnd->date().toString(QStringLiteral("yyyy/MM/dd")));
        TGloble::PutField(9, login.StaffId);
        TGloble::PutField(10, login.gs_PSite_Cur);
        TGloble::PutField(11, login.gs_PBranch_Cur);
    };
    const QString address = TGloble::addresses().PUBAddr, service = QStringLiteral("MBM_01_0143");
    if (pending_ == QLatin1Char('A') && pendingRow_) {
        const auto n = ReadRows(QStringLiteral("select count(*) from jf_client where client_id=") + SqlText(pendingRow_->text(cId)), true);
        // When the id already exists, the added row is removed and the pending add is dropped.
        if (n.ok && !n.rows.isEmpty() && n.rows.first().value(0).toInt() > 0) {
            tell(kTitle, QStringLiteral("该客户编号已经存在"), int(ui::Icon::Warning));
            delete pendingRow_;
            clearPending();
            return;
        }
        queueCustomer(QStringLiteral("1"), pendingRow_);
        if (!TGloble::CallNamedService(address, this, service, 1048576, 4)) return;
        tell(kTitle, QStringLiteral("新增数据成功"), int(ui::Icon::Information));
    } else if (pending_ == QLatin1Char('U') && pendingRow_) {
        // The update is refused while any 'Q' client shares this agreement number; pending_ stays
        // 'U', so nothing else can be edited until the save succeeds.
        const auto n = ReadRows(QStringLiteral("SELECT COUNT(*) FROM jf_client WHERE client_type='Q' AND protocol_id=") +
                                    SqlText(pendingRow_->text(cProtocol)),
                                true);
        if (n.ok && !n.rows.isEmpty() && n.rows.first().value(0).toInt() > 0)
            return tell(kTitle, QStringLiteral("该协议为4位V灵通,请转成7位后,再修改协议客户资料"), int(ui::Icon::Warning));
        queueCustomer(QStringLiteral("0"), pendingRow_);
        if (!TGloble::CallNamedService(address, this, service, 1048576, 4)) return;
        tell(kTitle, QStringLiteral("修改数据成功"), int(ui::Icon::Information));
    } else if (pending_ == QLatin1Char('D') && !deleted_.isEmpty()) {
        TGloble::PutField(1, QStringLiteral("2"));
        TGloble::PutField(2, deleted_.first());
        if (!TGloble::CallNamedService(address, this, service, 1048576, 4)) return;
        tell(kTitle, QStringLiteral("删除数据成功"), int(ui::Icon::Information));
    } else {
        return;
    }
    clearPending();
}

void TFrmJoinVphsToUnreal::BtnItemAddClick() {
    QString code, name;
    // Both a code and a current selection are required, since an index of -1 can leave an earlier
    // code readable.
    if (!common::SelectedCode(ui->CBProtoItem, code) || ui->CBProtoItem->currentIndex() < 0)
        return tell(kTitle, QStringLiteral("协议项目不能为空,请选择协议项"), int(ui::Icon::Warning));
    if (ui->EdtFee->text().trimmed().isEmpty()) return tell(kTitle, QStringLiteral("费用不能为空"), int(ui::Icon::Warning));
    common::SelectedName(ui->CBProtoItem, name);
    // The new item is numbered count+1, and its code goes into hidden column 4. Adding does not
    // set itemPending_, so several items can be added before one save.
    new QTreeWidgetItem(ui->LVProtocol, QStringList{QString::number(ui->LVProtocol->topLevelItemCount() + 1),
                                                    ui->EdtProtocol->text().trimmed(), name, ui->EdtFee->text().trimmed(), code});
}

void TFrmJoinVphsToUnreal::BtnItemModifyClick() {
    if (itemPending_) return tell(kTitle, QStringLiteral("请先保存上一步您对本协议的操作"), int(ui::Icon::Warning));
    QTreeWidgetItem* row = ui->LVProtocol->currentItem();
    if (!row) return;
    QString code, name;
    // Only the parts the user filled in change: the name and code if an item is chosen, and the
    // fee if it is not empty.
    if (common::SelectedCode(ui->CBProtoItem, code) && ui->CBProtoItem->currentIndex() >= 0) {
        common::SelectedName(ui->CBProtoItem, name);
        row->setText(2, name);
        row->setText(4, code);
    }
    if (!ui->EdtFee->text().trimmed().isEmpty()) row->setText(3, ui->EdtFee->text().trimmed());
    // Blocks a further modify or delete until a save or refresh resets itemPending_.
    itemPending_ = true;
}

void TFrmJoinVphsToUnreal::BtnItemDeleteClick() {
    if (itemPending_) return tell(kTitle, QStringLiteral("请先保存上一步您对本协议的操作"), int(ui::Icon::Warning));
    QTreeWidgetItem* row = ui->LVProtocol->currentItem();
    if (!row) return;
    delete row;
    // Closes the gap in numbering; for example, deleting row 2 of 4 leaves rows numbered 1, 2 and
    // 3.
    renumber(ui->LVProtocol);
    itemPending_ = true;
}

void TFrmJoinVphsToUnreal::renumber(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setText(0, QString::number(i + 1));
}

// Sends every row as a (code, fee) pair in list order; ItemFields turns the pairs into numbered
// fields.
void TFrmJoinVphsToUnreal::BtnItemSaveClick() {
    if (ui::dialogs().message(this, kTitle, QStringLiteral("是否保存协议变动"), ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Button::Ok)
        return;
    QList<QPair<QString, QString>> items;
    for (int i = 0; i < ui->LVProtocol->topLevelItemCount(); ++i)
        items << qMakePair(ui->LVProtocol->topLevelItem(i)->text(4), ui->LVProtocol->topLevelItem(i)->text(3));
    for (const auto& [n, value] : screens::ItemFields(ui->EdtProtocol->text().trimmed(), items)) TGloble::PutField(n, value);
    const bool ok = TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0142"), 1048576, 4);
    // itemPending_ is cleared even when the call fails, so edits are unblocked either way.
    itemPending_ = false;
    if (ok) tell(kTitle, QStringLiteral("保存数据成功"), int(ui::Icon::Information));
}

void TFrmJoinVphsToUnreal::BtnItemRefreshClick() { loadItems(ui->EdtProtocol->text().trimmed(), codeOf(ui->CBType)); }

// Only 'W' customers get a one-net group. The customer's id, name and agreement are copied to page
// 1, and its members are loaded.
void TFrmJoinVphsToUnreal::BtnNetClick() {
    QTreeWidgetItem* row = ui->LVClient->currentItem();
    if (!row || row->text(cType) != QLatin1String("W"))
        return tell(kTitle, QStringLiteral("只有一网通协议才可以进行一网通创网"), int(ui::Icon::Warning));
    ui->EdtNetCID->setText(row->text(cId));
    ui->EdtNetCName->setText(row->text(cName));
    ui->EdtNetProtocol->setText(row->text(cProtocol));
    ui->PageControl1->setTabVisible(1, true);
    ui->PageControl1->setCurrentIndex(1);
    loadMembers(row->text(cId));
}

// Pads the row to mCount cells so that every hidden column exists when it is read on save.
QTreeWidgetItem* TFrmJoinVphsToUnreal::addMember(const QStringList& cells) {
    QStringList c = cells;
    while (c.size() < mCount) c << QString();
    return new QTreeWidgetItem(ui->LVUnrealVphs, c);
}

void TFrmJoinVphsToUnreal::loadMembers(const QString& id) {
    ui->LVUnrealVphs->clear();
    const auto rows = ReadRows(
        QStringLiteral("select uv_group_no, client_name, lc_o_uv_group_type, accept_city_id, phstype, vphs_confer_no, group_no, "
                       "wide_group_no, switch_id, ask_id, staff_id, oper_date, site_id, object_id, note, note_two, note_three, "
                       "city_id from TBM_UNREAL_VPHS_INFO where uv_group_no = ") +
            SqlText(id) + QStringLiteral(" order by seq"),
        true);
    for (const QStringList& r : rows.rows) {
        const QString kind = r.value(2);
        // Kind "01", "02" and "04" have their own names; any other code is shown as V灵通.
        const QString kindName = kind == QLatin1String("01") ? QStringLiteral("虚拟网")
                                 : kind == QLatin1String("02") ? QStringLiteral("广义虚拟网")
                                 : kind == QLatin1String("04") ? QStringLiteral("校灵通")
                                                               : QStringLiteral("V灵通");
        QStringList c(mCount);
        // The site, object and staff values fill both the shown column and its hidden id column;
        // for example, r.value(12) goes to mSite and to mSiteId.
        c[mId] = r.value(0), c[mName] = r.value(1), c[mNetKind] = kindName, c[mCity] = r.value(3), c[mPhsType] = r.value(4),
        c[mPhsNo] = r.value(5), c[mGroup] = r.value(6), c[mWide] = r.value(7), c[mSwitch] = r.value(8), c[mAsk] = r.value(9),
        c[mStaff] = r.value(10), c[mDate] = r.value(11), c[mSite] = r.value(12), c[mObject] = r.value(13),
        c[mNote] = r.value(14), c[mSiteId] = r.value(12), c[mObjectId] = r.value(13), c[mNoteTwo] = r.value(15),
        c[mNoteThree] = r.value(16), c[mStaffId] = r.value(10), c[mCityId] = r.value(17), c[mKind] = kind,
        c[mPhsCode] = r.value(4);
        addMember(c);
    }
}

// Always limits the search to active agreements of the login's city and the chosen type. Unless
// "all" is ticked, one more condition is added according to the search mode.
void TFrmJoinVphsToUnreal::BtnPhsQueryClick() {
    const QString title = QStringLiteral("提示信息");
    const QString type = paddedCode(ui->CBPhsType);
    if (type.isEmpty()) return tell(title, QStringLiteral("协议类型不能为空"), int(ui::Icon::Warning));
    QString where = QStringLiteral(" WHERE b.state = '1'  and b.confer_city_id=") + SqlText(TGloble::login().cityid) +
                    QStringLiteral(" and b.confer_type_id=") + SqlText(type);
    if (!ui->chkAllPhs->isChecked()) {
        const QString how = paddedCode(ui->CbSelType), value = ui->EdtPhsValue->text().trimmed();
        if (how.isEmpty()) return tell(title, QStringLiteral("查询类型不能为空"), int(ui::Icon::Warning));
        if (value.isEmpty()) return tell(title, ui->Label16->text() + QStringLiteral("不能为空"), int(ui::Icon::Warning));
        if (how == QLatin1String("1")) {
            // Finds the agreement of the active user with that number; when there is none, an
            // empty value goes into the condition.
            const auto c = ReadRows(QStringLiteral("select confer_id from tbm_intell_reso where user_id in (select user_id from tcm_user "
                                                   "where num = ") + SqlText(value) +
                                        QStringLiteral(" and state = '1' ) and state = '1' and rownum < 2"),
                                    true);
            where += QStringLiteral(" and b.confer_no=") + SqlText(c.rows.isEmpty() ? QString() : c.rows.first().value(0));
        } else if (how == QLatin1String("2")) {
            where += QStringLiteral(" and b.confer_name like ") + SqlText(QLatin1Char('%') + value + QLatin1Char('%'));
        } else {
            where += QStringLiteral(" and b.confer_no=") + SqlText(value);
        }
    }
    ui->LVPhs->clear();
    const auto rows = ReadRows(QStringLiteral("select b.confer_no, b.confer_name, b.confer_type_id, b.unreal_num, b.confer_start_date, "
                                              "b.confer_end_date from tbm_vphs_pay a, tbm_vphs_confer b") +
                                   where + QStringLiteral(" AND a.finish_flag ='1'  AND a.unreal_num = b.unreal_num and "
                                                          "b.unreal_city_id = a.city_id order by b.confer_no"),
                               true);
    // The left-hand part of the padded text is the type name that is shown; the code goes into
    // hidden column 6.
    const QString typeName = common::PaddedPart(ui->CBPhsType->currentText(), QLatin1Char('l'));
    for (const QStringList& r : rows.rows)
        new QTreeWidgetItem(ui->LVPhs, QStringList{r.value(0), r.value(1), typeName, r.value(3), r.value(4), r.value(5), type});
}

// The lists form a chain: processing office, then branches, then switches. Choosing an office
// refills the branches, selects the first one and refills the switches.
void TFrmJoinVphsToUnreal::CBObjectChange() {
    common::FillNameCodeCombo(ui->CBBranch,
                              QStringLiteral("select branch_no, branch_name from trm_mdf_branch where branch_type='1' and object_id=") +
                                  SqlText(paddedCode(ui->CBObject)) + QStringLiteral(" order by branch_no"),
                              40, false);
    common::HidePaddedCodes(ui->CBBranch);
    // Selects the first entry, or nothing when the list is empty.
    ui->CBBranch->setCurrentIndex(ui->CBBranch->count() > 0 ? 0 : -1);
    CBBranchChange();
}

void TFrmJoinVphsToUnreal::CBBranchChange() {
    common::FillNameCodeCombo(ui->CBSwitch,
                              QStringLiteral("select switch_id, switch_name from trm_switch where branch_no=") +
                                  SqlText(paddedCode(ui->CBBranch)) + QStringLiteral(" order by switch_id"),
                              40, false);
    common::HidePaddedCodes(ui->CBSwitch);
    ui->CBSwitch->setCurrentIndex(ui->CBSwitch->count() > 0 ? 0 : -1);
}

// CBNetKind index 1 searches the wide nets table; otherwise ordinary nets in num_line_state '03'
// are searched. CBNetQuery 0 searches by group, 1 by branch, 2 by branch and switch, 3 by the
// group of a number, and any other index by processing office.
void TFrmJoinVphsToUnreal::BtnNetQueryClick() {
    const QString title = QStringLiteral("提示信息");
    const bool wide = ui->CBNetKind->currentIndex() == 1;
    const QString table = wide ? QStringLiteral("trm_dummy_widenet") : QStringLiteral("trm_dummy_net");
    QString where = wide ? QStringLiteral(" where 1=1") : QStringLiteral(" where a.num_line_state = '03'");
    const QString value = ui->EdtGroupNo->text().trimmed();
    switch (ui->CBNetQuery->currentIndex()) {
    case 0:
        if (value.isEmpty()) return tell(title, QStringLiteral("群号不能为空"), int(ui::Icon::Warning));
        where += QStringLiteral(" and a.group_no=") + SqlText(value);
        break;
    case 1:
        if (paddedCode(ui->CBBranch).isEmpty()) return tell(title, QStringLiteral("局站不能为空"), int(ui::Icon::Warning));
        where += QStringLiteral(" and a.branch_no=") + SqlText(paddedCode(ui->CBBranch));
        break;
    case 2:
        if (paddedCode(ui->CBBranch).isEmpty()) return tell(title, QStringLiteral("局站不能为空"), int(ui::Icon::Warning));
        if (paddedCode(ui->CBSwitch).isEmpty()) return tell(title, QStringLiteral("交换机不能为空"), int(ui::Icon::Warning));
        where += QStringLiteral(" and a.branch_no=") + SqlText(paddedCode(ui->CBBranch)) + QStringLiteral(" and a.switch_id=") +
                 SqlText(paddedCode(ui->CBSwitch));
        break;
    case 3:
        if (value.isEmpty()) return tell(title, QStringLiteral("群号不能为空"), int(ui::Icon::Warning));
        where += QStringLiteral(" and a.group_no in (select group_no from ") + table + QStringLiteral(" where num=") + SqlText(value) +
                 QStringLiteral(")");
        break;
    default:
        if (paddedCode(ui->CBObject).isEmpty()) return tell(title, QStringLiteral("处理局不能为空"), int(ui::Icon::Warning));
        where += QStringLiteral(" and b.object_id=") + SqlText(paddedCode(ui->CBObject));
        break;
    }
    ui->LVNet->clear();
    const auto rows = ReadRows(QStringLiteral("select distinct a.group_no, a.branch_no, a.switch_id, b.object_id from ") + table +
                                   QStringLiteral(" a, trm_mdf_branch b") + where +
                                   // A group on several switches: its rows by switch on every database.
                                   QStringLiteral(" and a.branch_no = b.branch_no order by a.group_no, a.switch_id, a.branch_no"),
                               true);
    // LVNet columns: group, kind name, branch, switch and object; BtnNetJoinClick reads them by
    // these positions.
    for (const QStringList& r : rows.rows)
        new QTreeWidgetItem(ui->LVNet, QStringList{r.value(0), wide ? QStringLiteral("广义虚拟网") : QStringLiteral("虚拟网"),
                                                   r.value(1), r.value(2), r.value(3)});
}

void TFrmJoinVphsToUnreal::BtnPhsJoinClick() {
    QTreeWidgetItem* phs = ui->LVPhs->currentItem();
    if (!phs) return tell(QStringLiteral("提示信息"), QStringLiteral("请先选择需要加入的V灵通协议"), int(ui::Icon::Warning));
    // Derives the member's phs type and kind code from the type code in hidden column 6.
    const screens::PhsMember m = screens::PhsMemberOf(phs->text(6));
    const TGloble::LoginContext& login = TGloble::login();
    QStringList c(mCount);
    c[mId] = ui->EdtNetCID->text(), c[mName] = ui->EdtNetCName->text(), c[mNetKind] = phs->text(2), c[mCity] = login.cityid,
    c[mPhsType] = m.phsType, c[mPhsNo] = phs->text(0), c[mStaff] = login.StaffId, c[mSite] = login.gs_PSite_Cur,
    c[mObject] = login.gs_PBranch_Cur, c[mNote] = ui->Memo->text().trimmed(), c[mSiteId] = login.gs_PSite_Cur,
    c[mObjectId] = login.gs_PBranch_Cur, c[mStaffId] = login.StaffId, c[mCityId] = login.cityid, c[mKind] = m.kind,
    c[mPhsCode] = m.phsType;
    addMember(c);
}

void TFrmJoinVphsToUnreal::BtnNetJoinClick() {
    QTreeWidgetItem* net = ui->LVNet->currentItem();
    if (!net) return tell(QStringLiteral("提示信息"), QStringLiteral("请先选择需要加入的虚拟网"), int(ui::Icon::Warning));
    // The kind is detected from the name in column 1, which decides whether the group goes to
    // mWide or to mGroup.
    const bool wide = net->text(1) == QStringLiteral("广义虚拟网");
    const TGloble::LoginContext& login = TGloble::login();
    QStringList c(mCount);
    c[mId] = ui->EdtNetCID->text(), c[mName] = ui->EdtNetCName->text(), c[mNetKind] = net->text(1), c[mCity] = login.cityid,
    c[mPhsType] = QStringLiteral("0"), c[mGroup] = wide ? QString() : net->text(0), c[mWide] = wide ? net->text(0) : QString(),
    c[mSwitch] = net->text(3), c[mStaff] = login.StaffId, c[mSite] = login.gs_PSite_Cur, c[mObject] = net->text(4),
    c[mNote] = ui->Memo->text().trimmed(), c[mSiteId] = login.gs_PSite_Cur, c[mObjectId] = net->text(4),
    c[mStaffId] = login.StaffId, c[mCityId] = login.cityid, c[mKind] = wide ? QStringLiteral("02") : QStringLiteral("01"),
    c[mPhsCode] = QStringLiteral("0");
    addMember(c);
}

// Deleting a null item does nothing when no row is selected. The member leaves only the list; the
// database changes on the next save.
void TFrmJoinVphsToUnreal::BtnMemberDeleteClick() { delete ui->LVUnrealVphs->currentItem(); }

// Queues every member's 19 fields, with sequence i+1 in list order, and then makes a single call.
// On success the members are reloaded from the database, ordered by seq.
void TFrmJoinVphsToUnreal::BtnNetSaveClick() {
    const TGloble::LoginContext& login = TGloble::login();
    const int n = ui->LVUnrealVphs->topLevelItemCount();
    if (n == 0) return tell(kTitle, QStringLiteral("请先加入一网通成员"), int(ui::Icon::Warning));
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* r = ui->LVUnrealVphs->topLevelItem(i);
        TGloble::PutField(1, ui->EdtNetCID->text());
        TGloble::PutField(2, QString::number(i + 1));
        TGloble::PutField(3, r->text(mKind));
        TGloble::PutField(4, login.cityid);
        TGloble::PutField(5, r->text(mGroup));
        TGloble::PutField(6, r->text(mPhsNo));
        TGloble::PutField(7, r->text(mPhsCode));
        TGloble::PutField(8, login.cityid);
        TGloble::PutField(9, r->text(mSwitch));
        TGloble::PutField(10, r->text(mWide));
        TGloble::PutField(11, QString());
        TGloble::PutField(12, login.StaffId);
        TGloble::PutField(13, QString());
        TGloble::PutField(14, login.gs_PSite_Cur);
        TGloble::PutField(15, login.gs_PBranch_Cur);
        // A member without its own note takes the current Memo text.
        TGloble::PutField(16, r->text(mNote).isEmpty() ? ui->Memo->text() : r->text(mNote));
        TGloble::PutField(17, QString());
        TGloble::PutField(18, QString());
        // The name of the one-net customer being saved, whatever page 1 shows now.
        TGloble::PutField(19, ui->EdtNetCName->text());
    }
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0146"), 1048576, 4)) return;
    tell(kTitle, QStringLiteral("保存一网通信息成功"), int(ui::Icon::Information));
    loadMembers(ui->EdtNetCID->text());
}

// Kinds "03" and "04" are PHS agreement members and are looked up by the agreement in mPhsNo.
// Other kinds are looked up by group (the wide group for "02") together with the switch.
void TFrmJoinVphsToUnreal::BtnUsersClick() {
    QTreeWidgetItem* m = ui->LVUnrealVphs->currentItem();
    if (!m) return tell(QStringLiteral("提示信息"), QStringLiteral("请先选择一网通成员"), int(ui::Icon::Warning));
    ui->LVUsers->clear();
    QString sql;
    if (m->text(mKind) == QLatin1String("03") || m->text(mKind) == QLatin1String("04")) {
        sql = QStringLiteral("select b.user_name, b.num, FunGetYwtConferNo(a.confer_id), a.confer_id, b.branch_no, "
                             "Funcrtywtework(b.user_id), funcrtywteworkfinishstate(b.user_id) from tbm_intell_reso a, tcm_user b "
                             "where a.confer_id = ") +
              SqlText(m->text(mPhsNo)) + QStringLiteral(" and a.user_id = b.user_id and a.state = '1' and b.state = '1'");
    } else {
        const QString group = m->text(mKind) == QLatin1String("02") ? m->text(mWide) : m->text(mGroup);
        sql = QStringLiteral("select b.user_name, b.num, FunGetYwtConferNo(a.group_no), a.group_no, b.branch_no, "
                             "Funcrtywtework(b.user_id), funcrtywteworkfinishstate(b.user_id) from tbm_unreal_reso a, tcm_user b "
                             "where a.group_no = ") +
              SqlText(group) + QStringLiteral(" and a.switch_id = ") + SqlText(m->text(mSwitch)) +
              QStringLiteral(" and a.user_id = b.user_id and a.state = '1' and b.state = '1'");
    }
    // The users by number on every database (then by user id, for a number that had several).
    const auto rows = ReadRows(sql + QStringLiteral(" order by b.num, b.user_id"), true);
    // The columns of each row follow the order of the select.
    for (const QStringList& r : rows.rows) new QTreeWidgetItem(ui->LVUsers, r);
    ui->PageControl1->setTabVisible(2, true);
    ui->PageControl1->setCurrentIndex(2);
}
