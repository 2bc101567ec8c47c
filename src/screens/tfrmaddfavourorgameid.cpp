/*
 * Backs a screen of three save actions on PHS orders and a handset-model page, all driven by
 * button and list signals wired in the constructor. Each save checks its inputs with small
 * database lookups, asks for confirmation, puts four fields with TGloble::PutField and calls a
 * named service at PUBAddr. The model page must be searched first: BtnSearchClick stores the found
 * number in number_, and BtnSaveTermClick refuses to save without it. FormShow fills the lists
 * once, on the first show, so it sees the OpenMode set after construction.
 */
#include "tfrmaddfavourorgameid.h"

#include "purchaserules.h"
#include "ui_tfrmaddfavourorgameid.h"

#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

#include <QCloseEvent>

using common::SqlText;
using common::detail::ReadRows;

namespace {

// Yields the first column of the first row, or an empty string when the query fails or finds
// nothing, so callers cannot tell those two cases apart.
QString firstValue(const QString& sql) {
    const auto rows = ReadRows(sql, true);
    return rows.ok && !rows.rows.isEmpty() ? rows.rows.first().value(0) : QString();
}

// Returns whatever SelectedCode writes, and an empty string if it writes nothing.
QString codeOf(const QComboBox* list) {
    QString code;
    common::SelectedCode(list, code);
    return code;
}

}  // namespace

TFrmAddFavourOrGameId::TFrmAddFavourOrGameId(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrmAddFavourOrGameId>()) {
    ui->setupUi(this);
    // Searching starts by order number; unchecking the box makes the search use the number typed
    // in edtnum.
    ui->chkework->setChecked(true);
    connect(ui->BtnSaveId, &QPushButton::clicked, this, &TFrmAddFavourOrGameId::BtnSaveIdClick);
    connect(ui->BtnSaveFavour, &QPushButton::clicked, this, &TFrmAddFavourOrGameId::BtnSaveFavourClick);
    connect(ui->BtnSaveChange, &QPushButton::clicked, this, &TFrmAddFavourOrGameId::BtnSaveChangeClick);
    connect(ui->BtnSearch, &QPushButton::clicked, this, &TFrmAddFavourOrGameId::BtnSearchClick);
    // Enter in either search box runs the same search as the button, whichever box has the focus.
    connect(ui->EdtOrder, &QLineEdit::returnPressed, this, &TFrmAddFavourOrGameId::BtnSearchClick);
    connect(ui->edtnum, &QLineEdit::returnPressed, this, &TFrmAddFavourOrGameId::BtnSearchClick);
    connect(ui->CBTermType, &QComboBox::activated, this, &TFrmAddFavourOrGameId::CBTermTypeChange);
    connect(ui->CBterm, &QComboBox::activated, this, &TFrmAddFavourOrGameId::CBtermChange);
    connect(ui->BtnSaveTerm, &QPushButton::clicked, this, &TFrmAddFavourOrGameId::BtnSaveTermClick);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TFrmAddFavourOrGameId::~TFrmAddFavourOrGameId() = default;

void TFrmAddFavourOrGameId::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ makes later shows skip FormShow, so lists and selections the user has set are not
    // refilled.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmAddFavourOrGameId::closeEvent(QCloseEvent* event) {
    // These four are the lists filled through FillCodeCombo here, and their item data is released
    // before the close is accepted.
    for (QComboBox* list : {ui->CBOldTermType, ui->CbOldterm, ui->CBTermType, ui->CBterm})
        common::FreeComboItemData(list);
    event->accept();
}

void TFrmAddFavourOrGameId::FormShow() {
    ui->PageControl1->setCurrentWidget(openMode_ == QLatin1String("1") ? ui->TabSheet3 : ui->TabSheet1);
    for (QComboBox* list : {ui->CbOldPHSComeFrom, ui->CbPHSComeFrom}) common::FillParamCombo(QStringLiteral("054"), list, QStringLiteral("r"));
    for (QComboBox* list : {ui->CbOldPHSColorId, ui->CbPHSColorId}) common::FillParamCombo(QStringLiteral("055"), list, QStringLiteral("r"));
    // Index -1 leaves every list blank, so nothing is sent by default until the user chooses.
    for (QComboBox* list : {ui->CbOldPHSComeFrom, ui->CbPHSComeFrom, ui->CbOldPHSColorId, ui->CbPHSColorId}) {
        common::HidePaddedCodes(list);
        list->setCurrentIndex(-1);
    }
    // Handset types are limited to the login city; the same city is used when models are listed in
    // fillModels.
    const QString where = QStringLiteral(" where product_id='0' and city_id = ") + SqlText(TGloble::login().cityid) + QLatin1Char(' ');
    for (QComboBox* list : {ui->CBOldTermType, ui->CBTermType}) {
        common::FillCodeCombo(list, QStringLiteral("term_type"), QStringLiteral("term_type_name"), false, where,
                              QStringLiteral("tbm_terminal_type"));
        list->setCurrentIndex(-1);
    }
}

void TFrmAddFavourOrGameId::check(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("提示信息"), text, ui::Icon::Warning);
}

bool TFrmAddFavourOrGameId::confirm(const QString& text) {
    return ui::dialogs().message(this, QStringLiteral("系统提示"), text, ui::Icon::Question, ui::Buttons::OkCancel) ==
           ui::Button::Ok;
}

bool TFrmAddFavourOrGameId::orderDisconnected(const QString& order) {
    // Only a result of exactly "1" counts as disconnected; a failed query or any other value lets
    // the save go on.
    if (firstValue(QStringLiteral("select funisdelord(") + SqlText(order) + QStringLiteral(") from dual")) != QLatin1String("1"))
        return false;
    check(QStringLiteral("改定单对应的业务号码已做拆机"));
    return true;
}

QString TFrmAddFavourOrGameId::creditedStaff(const QString& order) {
    // ROWNUM<2 limits the query to one active row; an empty result means no wage number is
    // recorded for the order.
    return firstValue(QStringLiteral("SELECT ASSOCIATE_ONE   FROM TBM_PHS_ASSOCIATE  WHERE EWORK_ID=") + SqlText(order) +
                      QStringLiteral("   AND STATE='1'   AND ROWNUM<2"));
}

void TFrmAddFavourOrGameId::BtnSaveIdClick() {
    const QString order = ui->Edit1->text().trimmed(), staff = ui->Edit2->text().trimmed();
    if (order.isEmpty()) return check(QStringLiteral("定单号不能为空"));
    if (staff.isEmpty()) return check(QStringLiteral("职工id不能为空"));
    // The disconnection check comes before the existing-number check, so a disconnected order
    // reports only that.
    if (orderDisconnected(order)) return;
    // Adding is refused once a wage number exists; changing one goes through BtnSaveChangeClick
    // instead.
    if (!creditedStaff(order).isEmpty())
        return check(QStringLiteral("该定单已存在员工工资号,需要修改请使用修改页面!"));
    if (!confirm(QStringLiteral("是否保存新的职工id"))) return;
    // The same service MBM_01_0139 serves the favour save too; here the first field is "1", the
    // third empty and the fourth the staff id.
    TGloble::PutField(1, QStringLiteral("1"));
    TGloble::PutField(2, order);
    TGloble::PutField(3, QString());
    TGloble::PutField(4, staff);
    // Runs in its own transaction (begin, call, commit), so a failure returns before the success
    // message.
    if (!TGloble::CallNamedServiceInTrans(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0139"), 30, 1048576,
                                          TGloble::tmBeginCallCommit, 4))
        return;
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("增补职工id成功,请打开工单进度核实受理详情"),
                          ui::Icon::Information);
}

void TFrmAddFavourOrGameId::BtnSaveFavourClick() {
    const QString order = ui->Edit3->text().trimmed();
    if (order.isEmpty()) return check(QStringLiteral("定单号不能为空"));
    if (orderDisconnected(order)) return;
    if (!confirm(QStringLiteral("是否保存优惠购机的修改"))) return;
    // Unlike the staff-id save, the first field is "2", the third "1" and no staff id is sent.
    TGloble::PutField(1, QStringLiteral("2"));
    TGloble::PutField(2, order);
    TGloble::PutField(3, QStringLiteral("1"));
    TGloble::PutField(4, QString());
    if (!TGloble::CallNamedServiceInTrans(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0139"), 30, 1048576,
                                          TGloble::tmBeginCallCommit, 4))
        return;
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("增补优惠购机成功,请打开工单进度核实受理详情"),
                          ui::Icon::Information);
}

void TFrmAddFavourOrGameId::BtnSaveChangeClick() {
    const QString order = ui->Edit4->text().trimmed(), oldId = ui->Edit6->text().trimmed(),
                  newId = ui->Edit7->text().trimmed();
    // This page does not check for disconnection; it requires an existing wage number, the
    // opposite of BtnSaveIdClick.
    if (order.isEmpty()) return check(QStringLiteral("定单不能为空!"));
    if (oldId.isEmpty()) return check(QStringLiteral("原职工id不能为空!"));
    if (newId.isEmpty()) return check(QStringLiteral("新职工id不能为空!"));
    if (creditedStaff(order).isEmpty())
        return check(QStringLiteral("该定单不存在或受理时未填员工工资号,请核实定单或补录工资号!"));
    if (!confirm(QStringLiteral("是否保存职工id的修改"))) return;
    TGloble::PutField(1, oldId);
    TGloble::PutField(2, newId);
    TGloble::PutField(3, order);
    // The fourth field is the logged-in operator, not a value from the page.
    TGloble::PutField(4, TGloble::login().StaffId);
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0141"), 1048576, 4)) return;
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("职工id修改成功"), ui::Icon::Information);
}

// Refilling drops the old selection, so index -1 leaves the model list blank until one is picked.
void TFrmAddFavourOrGameId::fillModels(const QString& type, QComboBox* list) {
    common::FillCodeCombo(list, QStringLiteral("term_id"), QStringLiteral("term_name"), false,
                          QStringLiteral(" where term_type=") + SqlText(type) +
                              QStringLiteral(" and product_id = ' 0' and city_id = ") + SqlText(TGloble::login().cityid),
                          QStringLiteral("tbm_terminal"));
    list->setCurrentIndex(-1);
}

QString TFrmAddFavourOrGameId::modelFunction(const QString& model) {
    const auto rows = ReadRows(QStringLiteral("select mess_flag, sms_language, cmode_flag from tbm_terminal where term_id = ") +
                                   SqlText(model) + QStringLiteral(" and city_id = ") + SqlText(TGloble::login().cityid),
                               true);
    // An unknown model, or a failed query, clears the function text.
    if (!rows.ok || rows.rows.isEmpty()) return {};
    const QStringList& r = rows.rows.first();
    return screens::TermFunctionText(r.value(0), r.value(1), r.value(2));
}

void TFrmAddFavourOrGameId::BtnSearchClick() {
    const QString city = TGloble::login().cityid;
    QString number;
    // Either path ends with a number; the order path takes it from the order history, skipping
    // records flagged as cancelled.
    if (ui->chkework->isChecked()) {
        const QString order = ui->EdtOrder->text().trimmed();
        if (order.isEmpty()) return check(QStringLiteral("定单号不能为空"));
        // A cancelled order is left out; an order without the flag is not cancelled.
        number = firstValue(QStringLiteral("select sel_num from tbm_oper_his  where ework_id=") + SqlText(order) +
                            QStringLiteral(" and state='1' and nvl(install_flag,'0')<>'9'"));
        if (number.isEmpty()) return check(QStringLiteral("没有找到该定单！"));
    } else {
        number = ui->edtnum->text().trimmed();
        if (number.isEmpty()) return check(QStringLiteral("接入号不能为空"));
    }
    const auto rows = ReadRows(
        QStringLiteral("SELECT a.term_id, a.come_from, a.color_id, b.term_type,b.mess_flag,b.cmode_flag,b.sms_language  "
                       "FROM tbm_terminal_reso a, tbm_terminal b WHERE a.num = ") +
            SqlText(number) + QStringLiteral("   AND a.city_id = ") + SqlText(city) + QStringLiteral(" AND b.city_id = ") +
            SqlText(city) + QStringLiteral("    AND a.state = '1'   AND a.term_id = b.term_id"),
        true);
    // Clearing number_ on a failed search keeps BtnSaveTermClick from saving against a number from
    // an earlier search.
    if (!rows.ok || rows.rows.isEmpty()) {
        number_.clear();
        return check(QStringLiteral("该号码没有在用的终端！"));
    }
    number_ = number;
    const QStringList& r = rows.rows.first();
    ui->CBOldTermType->setCurrentIndex(common::IndexOfCode(r.value(3), ui->CBOldTermType));
    // The old model list is refilled for the found type before the model is selected in it; the
    // other order would select in the previous type's models.
    fillModels(r.value(3), ui->CbOldterm);
    ui->CbOldterm->setCurrentIndex(common::IndexOfCode(r.value(0), ui->CbOldterm));
    common::SelectByCode(r.value(1), ui->CbOldPHSComeFrom, common::NoMatch::ClearSelection);
    common::SelectByCode(r.value(2), ui->CbOldPHSColorId, common::NoMatch::ClearSelection);
    // The query returns mess_flag, cmode_flag, sms_language in that order, so columns 4, 6, 5
    // match TermFunctionText's parameter order.
    ui->EdtTermFun->setText(screens::TermFunctionText(r.value(4), r.value(6), r.value(5)));
}

void TFrmAddFavourOrGameId::CBTermTypeChange() {
    fillModels(codeOf(ui->CBTermType), ui->CBterm);
    // The type change empties the model list, so the function text of the last model no longer
    // applies.
    ui->Edit5->clear();
}

void TFrmAddFavourOrGameId::CBtermChange() { ui->Edit5->setText(modelFunction(codeOf(ui->CBterm))); }

void TFrmAddFavourOrGameId::BtnSaveTermClick() {
    const QString model = codeOf(ui->CBterm);
    // Both an unselected list and a selected item without a code are refused.
    if (ui->CBterm->currentIndex() < 0 || model.isEmpty()) return check(QStringLiteral("终端型号为空"));
    if (number_.isEmpty()) return check(QStringLiteral("请先查询需要修改机型的定单或号码！"));
    if (!confirm(QStringLiteral("是否保存机型的修改"))) return;
    TGloble::PutField(1, model);
    TGloble::PutField(2, number_);
    // Colour and origin are sent as the padded part of the shown text, split at 'r', the same
    // separator the lists were filled with.
    TGloble::PutField(3, common::PaddedPart(ui->CbPHSColorId->currentText(), QLatin1Char('r')));
    TGloble::PutField(4, common::PaddedPart(ui->CbPHSComeFrom->currentText(), QLatin1Char('r')));
    if (!TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0140"), 1048576, 4)) return;
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("终端数据保存成功"), ui::Icon::Information);
    // The search runs again from the current search inputs, not from number_, to show what was
    // stored.
    BtnSearchClick();
}
