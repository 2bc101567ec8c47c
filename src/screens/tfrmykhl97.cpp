/*
 * Keeps the login city's rows of jk_ykhl_97_kmgl. The list is read with direct SQL. Add, modify
 * and delete go through CallMapping, which sends ten trimmed FML fields to MCM_05_0015. Each list
 * item carries three hidden code columns, which ListView1Click uses to select the matching entries
 * in the three combos. fillPickers fills those combos lazily, once. setAdding switches between
 * browsing and an add in progress; while Save is enabled, clicks in the list do not overwrite the
 * editor.
 */
#include "tfrmykhl97.h"

#include "ui_tfrmykhl97.h"

#include "atmi/atmi.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "fml/fields.h"
#include "gateway/calllog.h"
#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

using common::SqlText;
using common::detail::ReadRows;

namespace {

// kBlanks is the padding width for the combo items. codeOf reads the code back from the padded
// text with FirstBlankCode.
constexpr int kBlanks = 60;
// Hidden columns: the codes behind the names.
constexpr int kProductCode = 8, kActionCode = 9, kItemCode = 10;

QString codeOf(const QComboBox* list) { return common::FirstBlankCode(list->currentText()); }

// The service's own request: FIELD1..FIELD10 in a 16384-byte buffer, the reply in 1024 bytes.
// Empty when done, else the reply's return message (or the transport's text).
QString CallMapping(const QStringList& fields) {
    // Any earlier connection is ended first. Each call then attaches afresh through WSNADDR at
    // TBMAddr and ends the connection afterwards, whether it succeeded or failed.
    atmi::tpterm();
    const QByteArray env = (QStringLiteral("WSNADDR=//") + TGloble::addresses().TBMAddr).toUtf8();
    if (atmi::tuxputenv(env.constData()) != 0 || atmi::tpinit(nullptr) == -1) {
        const QString why = TGloble::TuxErrorText();
        atmi::tpterm();
        return QStringLiteral("连接服务失败") + why;
    }
    fml::Buffer* request = atmi::tpalloc("FML32", nullptr, 16384);
    fml::Buffer* reply = atmi::tpalloc("FML32", nullptr, 1024);
    QString failure;
    // After an allocation failure, failure is non-empty, so the field loop and the call are
    // skipped; only the buffers that were allocated are freed.
    if (!request || !reply) failure = QStringLiteral("定义缓冲区失败！");
    // Fields are numbered from FIELD1. The first field the buffer refuses stops the filling and
    // names that field number.
    for (int i = 0; failure.isEmpty() && i < fields.size(); ++i)
        if (!request->add(fml::FIELD(i + 1), fields[i].trimmed().toStdString()))
            failure = QStringLiteral("无法传递FIELD%1参数！").arg(i + 1);
    long length = 0;
    // tpcall is handed the address of reply so it can replace the buffer. The tpfree below frees
    // whatever reply points to afterwards.
    if (failure.isEmpty() && atmi::tpcall("MCM_05_0015", request, 0, &reply, &length, 0) == -1) {
        QString message;
        if (reply)
            if (auto m = reply->get(fml::RETMSG, 0)) message = QString::fromStdString(std::string(*m)).trimmed();
        failure = TGloble::CallFailureText(QStringLiteral("MCM_05_0015"), message, TGloble::TuxErrorText());
    }
    if (request) atmi::tpfree(request);
    if (reply) atmi::tpfree(reply);
    atmi::tpterm();
    return failure;
}

}  // namespace

TfrmYkhl97::TfrmYkhl97(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmYkhl97>()) {
    ui->setupUi(this);
    for (int c : {kProductCode, kActionCode, kItemCode}) ui->ListView1->setColumnHidden(c, true);
    ui->BtnSave->setEnabled(false);
    connect(ui->BtnQuery, &QPushButton::clicked, this, &TfrmYkhl97::BtnQueryClick);
    connect(ui->ListView1, &QTreeWidget::itemClicked, this, &TfrmYkhl97::ListView1Click);
    // Both a click and a selection change load the editor, so moving through the list with the
    // keyboard also fills it.
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, &TfrmYkhl97::ListView1Click);
    connect(ui->BtnAdd, &QPushButton::clicked, this, &TfrmYkhl97::BtnAddClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TfrmYkhl97::BtnCancelClick);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TfrmYkhl97::BtnSaveClick);
    connect(ui->BtnModify, &QPushButton::clicked, this, &TfrmYkhl97::BtnModifyClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TfrmYkhl97::BtnDeleteClick);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &QWidget::close);
    new controls::TSortLV(this);  // click-to-sort headings
}

TfrmYkhl97::~TfrmYkhl97() = default;

void TfrmYkhl97::BtnQueryClick() {
    // The quoted city is built once and used in both halves of the union.
    const QString city = SqlText(TGloble::login().cityid);
    ui->ListView1->clear();
    // The first half joins product and action names for rows with a real product. The second half
    // takes rows whose product is '0', has no such joins, and shows '0' as both names. The whole
    // result is ordered by sn.
    const auto rows = ReadRows(
        QStringLiteral("select a.sn,a.product_id,b.product_name,a.action_type_id,c.action_type_name,a.user_type,a.cwxm,a.jqxm, "
                       " d.acct_item_type_name,a.agio_flag,a.flag  from jk_ykhl_97_kmgl a,tpm_product b,tpm_action_type c,"
                       "tpm_acct_item_type d  where a.product_id = b.product_id and a.action_type_id = c.action_type_id and "
                       "a.JQXM = d.acct_item_type_id  and city_id = ") +
            city +
            QStringLiteral(" and a.product_id <> '0'  union  select a.sn,a.product_id,'0',a.action_type_id,'0',a.user_type,"
                           "a.cwxm,a.jqxm,b.acct_item_type_name,a.agio_flag,a.flag from jk_ykhl_97_kmgl a,tpm_acct_item_type b"
                           " where a.JQXM = b.acct_item_type_id and a.city_id = ") +
            city + QStringLiteral("  and a.product_id = '0' order by sn "),
        true);
    // A failed query and an empty result give the same "not found" notice.
    if (!rows.ok || rows.rows.isEmpty()) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("未找到数据！"), ui::Icon::Information);
        return;
    }
    QList<QTreeWidgetItem*> items;
    for (const QStringList& r : rows.rows)
        items << new QTreeWidgetItem(QStringList{r.value(0), r.value(2), r.value(4), r.value(5), r.value(6), r.value(8),
                                                 r.value(9), r.value(10), r.value(1), r.value(3), r.value(7)});
    ui->ListView1->addTopLevelItems(items);
}

void TfrmYkhl97::fillPickers() {
    // The lookups run only on the first list click or add, not when the form opens.
    if (pickersFilled_) return;
    pickersFilled_ = true;
    common::FillNameCodeCombo(ui->ComBProduct,
                              QStringLiteral("select product_id, product_name from tpm_product where state = '1' order by product_id"),
                              kBlanks, false);
    // Rows valid for every product carry product "0".
    ui->ComBProduct->insertItem(0, common::PaddedItem(QStringLiteral("所有产品"), QStringLiteral("0"), kBlanks));
    common::FillNameCodeCombo(ui->ComBAction,
                              QStringLiteral("select action_type_id, action_type_name from tpm_action_type order by action_type_id"),
                              kBlanks, false);
    common::FillNameCodeCombo(ui->ComBPaySub,
                              QStringLiteral("select acct_item_type_id, acct_item_type_name from tpm_acct_item_type order by "
                                             "acct_item_type_id"),
                              kBlanks, false);
    for (QComboBox* list : {ui->ComBProduct, ui->ComBAction, ui->ComBPaySub}) {
        common::HidePaddedCodes(list);
        // With no selection, an untouched combo gives codeOf an empty current text.
        list->setCurrentIndex(-1);
    }
}

void TfrmYkhl97::ListView1Click() {
    QTreeWidgetItem* item = ui->ListView1->currentItem();
    // While an add is in progress (Save enabled), list clicks leave the editor alone.
    if (!item || ui->BtnSave->isEnabled()) return;
    fillPickers();
    ui->EditSn->setText(item->text(0));
    // A code missing from a combo, such as an inactive product, leaves that combo with no
    // selection rather than a wrong one.
    common::SelectByFirstBlankCode(item->text(kProductCode), ui->ComBProduct, common::NoMatch::ClearSelection);
    common::SelectByFirstBlankCode(item->text(kActionCode), ui->ComBAction, common::NoMatch::ClearSelection);
    common::SelectByFirstBlankCode(item->text(kItemCode), ui->ComBPaySub, common::NoMatch::ClearSelection);
    // Text columns 3, 4, 6 and 7 feed user type, cwxm (EditXH), agio_flag (EditFavour) and flag
    // (EditOnce).
    ui->EditUserType->setText(item->text(3));
    ui->EditXH->setText(item->text(4));
    ui->EditFavour->setText(item->text(6));
    ui->EditOnce->setText(item->text(7));
}

void TfrmYkhl97::clearEditor() {
    for (QLineEdit* e : {ui->EditUserType, ui->EditXH, ui->EditFavour, ui->EditOnce}) e->clear();
    for (QComboBox* c : {ui->ComBProduct, ui->ComBAction, ui->ComBPaySub}) c->setCurrentIndex(-1);
}

// Adding disables query, delete, close and modify and enables save; false reverses this. The Add
// button itself is never disabled.
void TfrmYkhl97::setAdding(bool adding) {
    ui->BtnQuery->setEnabled(!adding);
    ui->BtnDelete->setEnabled(!adding);
    ui->BitBtnclose->setEnabled(!adding);
    ui->BtnModify->setEnabled(!adding);
    ui->BtnSave->setEnabled(adding);
}

void TfrmYkhl97::BtnAddClick() {
    fillPickers();
    // The new sn is the current table maximum plus one, read before saving. An empty table gives
    // max(sn)+1 as null, which becomes the default of 1.
    const auto rows = ReadRows(QStringLiteral("select max(sn)+1 from jk_ykhl_97_kmgl "), true);
    QString sn = rows.ok && !rows.rows.isEmpty() ? rows.rows.first().value(0) : QString();
    if (sn.isEmpty()) sn = QStringLiteral("1");  // the first row of an empty table
    clearEditor();
    ui->EditSn->setText(sn);
    setAdding(true);
}

void TfrmYkhl97::BtnCancelClick() {
    clearEditor();
    ui->EditSn->clear();
    setAdding(false);
}

QStringList TfrmYkhl97::Fields(const QString& operation) const {
    QStringList f = {TGloble::login().cityid, operation, ui->EditSn->text()};
    // Delete sends city, operation and sn followed by seven blanks, so only the sn picks the row.
    // Every operation sends exactly ten fields.
    if (operation == QLatin1String("2")) return f << QString() << QString() << QString() << QString() << QString() << QString() << QString();
    // For save and modify, fields 4–10 are product code, action code, user type, cwxm, pay-item
    // code, agio_flag and flag.
    return f << codeOf(ui->ComBProduct) << codeOf(ui->ComBAction) << ui->EditUserType->text() << ui->EditXH->text()
             << codeOf(ui->ComBPaySub) << ui->EditFavour->text() << ui->EditOnce->text();
}

bool TfrmYkhl97::Change(const QString& operation, const QString& question, const QString& success) {
    // An empty sn means no row was picked and no add was started, so the call is refused before
    // asking.
    if (ui->EditSn->text().trimmed().isEmpty()) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("请先选择一条配置关系！"), ui::Icon::Warning);
        return false;
    }
    // Any answer but Ok stops without calling the service.
    if (ui::dialogs().message(this, QStringLiteral("系统提示"), question, ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Button::Ok)
        return false;
    const QString failure = CallMapping(Fields(operation));
    if (!failure.isEmpty()) {
        ui::dialogs().message(this, QStringLiteral("错误提示"), failure, ui::Icon::Error);
        return false;
    }
    ui::dialogs().message(this, QStringLiteral("系统提示"), success, ui::Icon::Information);
    return true;
}

void TfrmYkhl97::BtnSaveClick() {
    // Save is operation "0". The form leaves adding mode and reloads only on success, so a failed
    // save keeps the editor for another try.
    if (!Change(QStringLiteral("0"), QStringLiteral("是否确认保存配置关系？请确认！"), QStringLiteral("保存成功！"))) return;
    setAdding(false);
    BtnQueryClick();
}

void TfrmYkhl97::BtnModifyClick() {
    // Modify is operation "1" and sends whatever the editor holds for the shown sn.
    if (Change(QStringLiteral("1"), QStringLiteral("是否确认修改配置关系？请确认！"), QStringLiteral("修改成功！"))) BtnQueryClick();
}

void TfrmYkhl97::BtnDeleteClick() {
    // Delete is operation "2". The editor and sn are cleared afterwards so the deleted sn cannot
    // be sent again.
    if (!Change(QStringLiteral("2"), QStringLiteral("是否确认删除所选配置关系？请确认！"), QStringLiteral("删除成功！"))) return;
    clearEditor();
    ui->EditSn->clear();
    BtnQueryClick();
}
