/*
 * Drives the collection screen. On first show it loads the favour rules with their dependent
 * product and action lists, the branch and site pickers, and the overdue rules' product, action
 * and old-product lists. Each button checks its input through the refundrules functions, asks for
 * a Yes confirmation, builds the field list and runs Collect, which opens a transaction, calls one
 * service and commits. The favour button sends the rule, the amount and the staff; the overdue
 * button sends the login's branch and site with the ticked filters, then closes the screen on
 * success.
 */
#include "tfrmfavourdeal.h"

#include "refundrules.h"
#include "servicecall.h"
#include "ui_tfrmfavourdeal.h"

#include "common/fields.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

using common::SqlText;

namespace {

// Padding width shared by every picker fill of this screen.
constexpr int kBlanks = common::kWidePadding;

// Code of the current entry, taken from the right-hand side of its text by PaddedPart.
QString codeOf(const QComboBox* list) { return common::PaddedPart(list->currentText(), QLatin1Char('r')); }

// Fills a list with name + blanks + code per row (column 0 the code, column 1 the name) and
// selects the first entry.
void fill(QComboBox* list, const QString& sql, bool emptyFirst = false) {
    common::FillNameCodeCombo(list, sql, kBlanks, emptyFirst);
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

QString sitesOf(const QString& branch) {
    return QStringLiteral("select site_id, site_name from tsm_site_organ where up_site_id = ") + SqlText(branch) +
           QStringLiteral(" and site_type_id = '2' and busi_pu_id = '001' order by site_id");
}

}  // namespace

// Only wiring happens here; the database fills wait for FormShow, which showEvent runs on the
// first show.
TfrmFavourDeal::TfrmFavourDeal(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmFavourDeal>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("TfrmFavourDeal"));
    common::AttachNumericFilter(ui->EdtFavourCash, false, false);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TfrmFavourDeal::BitBtn2Click);
    connect(ui->BtnOvday, &QPushButton::clicked, this, &TfrmFavourDeal::BtnOvdayClick);
    connect(ui->BitBtnCLOSE, &QPushButton::clicked, this, &QWidget::close);
    // activated fires only on a user's choice, so FormShow calls CbFavourChange itself after
    // filling the rules.
    connect(ui->CbFavour, &QComboBox::activated, this, &TfrmFavourDeal::CbFavourChange);
    connect(ui->cbpsiteid, &QComboBox::activated, this, &TfrmFavourDeal::cbpsiteidChange);
}

TfrmFavourDeal::~TfrmFavourDeal() = default;

void TfrmFavourDeal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ keeps a hide and reshow from refilling every list.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmFavourDeal::FormShow() {
    const TGloble::LoginContext& login = TGloble::login();
    fill(ui->CbFavour, QStringLiteral("select distinct favour_rule_id, favour_rule_name from tpm_favour where "
                                      "exp_date>= sysdate order by favour_rule_id"));
    // Loads the dependent lists for the rule that fill just selected, since that selection emits
    // no activated.
    CbFavourChange();

    common::FillNameCodeCombo(ui->cbpsiteid,
                              QStringLiteral("select site_id, site_name from tsm_site_organ where bureau_id like ") +
                                  SqlText(login.cityid + QLatin1Char('%')) +
                                  QStringLiteral(" and site_type_id = '1' order by site_id"),
                              kBlanks, true);
    common::SelectByCode(login.gs_PBranch_Cur, ui->cbpsiteid);
    common::FillNameCodeCombo(ui->cbsiteid, sitesOf(login.gs_PBranch_Cur), kBlanks, false);
    // Starts with no site selected, so the only site chosen is whatever SelectByCode picks for the
    // login's site.
    ui->cbsiteid->setCurrentIndex(-1);
    common::SelectByCode(login.gs_PSite_Cur, ui->cbsiteid);

    // The overdue rules' products and actions by code on every database (a DISTINCT leaves the
    // order to the database).
    fill(ui->ComboProduct, QStringLiteral("select distinct a.PRODUCT_ID no1,b.product_name no2 from tbm_return_rule "
                                          "a,tpm_product b where RETURN_TYPE_ID='1' and b.product_id=a.product_id order by no1"));
    // These three lists are drawn from rules whose RETURN_TYPE_ID is '1', each joined to its name
    // table.
    fill(ui->ComboAction,
         QStringLiteral("select distinct a.ACTION_TYPE_ID no1,b.action_type_name no2 from tbm_return_rule a,"
                        "tpm_action_type b where RETURN_TYPE_ID='1' and b.action_type_id=a.action_type_id order by no1"));
    fill(ui->ComboOldProduct,
         QStringLiteral("select distinct a.OLD_PRODUCT_ID no1,b.product_name no2 from tbm_return_rule a,"
                        "tpm_product b where RETURN_TYPE_ID='1' and b.product_id=a.old_product_id order by no1"));
}

// Each of the three lists is limited to rows of the current rule in tpm_favour_toll, and fill
// selects its first entry.
void TfrmFavourDeal::CbFavourChange() {
    const QString rule = codeOf(ui->CbFavour);
    const QString where = QStringLiteral(" and a.FAVOUR_RULE_ID=") + SqlText(rule);
    // Each list by code on every database (a DISTINCT leaves the order to the database).
    const QString byCode = QStringLiteral(" order by no1");
    fill(ui->CbApplyProduct, QStringLiteral("select distinct a.product_id no1, b.product_name no2 from "
                                            "tpm_favour_toll a, tpm_product b where a.product_id=b.product_id") +
                                 where + byCode);
    fill(ui->CbOldProduct, QStringLiteral("select distinct a.old_product_id no1, b.product_name no2 from "
                                          "tpm_favour_toll a, tpm_product b where a.old_product_id=b.product_id") +
                               where + byCode);
    fill(ui->CbApplyAction, QStringLiteral("select distinct a.action_type_id no1, b.action_type_name no2 from "
                                           "tpm_favour_toll a, tpm_action_type b where "
                                           "a.action_type_id=b.action_type_id") +
                                where + byCode);
}

// An empty code leaves the site list as it is. The overdue fields take the login's branch and
// site, not these pickers.
void TfrmFavourDeal::cbpsiteidChange() {
    const QString branch = codeOf(ui->cbpsiteid);
    if (branch.isEmpty()) return;
    fill(ui->cbsiteid, sitesOf(branch));
}

void TfrmFavourDeal::warn(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("提示信息"), text, ui::Icon::Warning);
}

// Runs begin, call and commit in that order and stops at the first failure with a warning: a fixed
// text for begin, the error text from CallInOwnBuffers for the call, and failureText for the
// commit.
bool TfrmFavourDeal::Collect(const QString& service, const QStringList& fields, const QString& failureText) {
    if (!refundorders::BeginRefundTransaction()) {
        warn(QStringLiteral("初始化环境失败"));
        return false;
    }
    QString error;
    if (!refundorders::CallInOwnBuffers(service, fields, &error)) {
        warn(error);
        return false;
    }
    if (!TGloble::TuxCommit()) {
        warn(failureText);
        return false;
    }
    return true;
}

void TfrmFavourDeal::BitBtn2Click() {
    // The amount is checked before the confirmation; a refusal empties the box and puts the focus
    // back.
    const QString refusal = refundorders::FavourCashRefusal(ui->EdtFavourCash->text());
    if (!refusal.isEmpty()) {
        warn(refusal);
        ui->EdtFavourCash->clear();
        ui->EdtFavourCash->setFocus();
        return;
    }
    // The default button is No, so pressing Enter alone does not start the refund.
    if (ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("您确定要对享受此优惠活动的工单进行退费处理吗？"),
                              ui::Icon::Information, ui::Buttons::YesNoDefaultNo) != ui::Button::Yes)
        return;
    // FIELD1 is the rule code, FIELD2 the amount and FIELD3 the staff id, each trimmed.
    const QStringList fields = {codeOf(ui->CbFavour).trimmed(), ui->EdtFavourCash->text().trimmed(),
                                TGloble::login().StaffId.trimmed()};
    // The screen stays open after success, unlike after the overdue collection.
    if (Collect(QStringLiteral("MBM_26_0002"), fields, QStringLiteral("处理失败！")))
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("处理成功！"), ui::Icon::Information);
}

void TfrmFavourDeal::BtnOvdayClick() {
    // Product and action must both be ticked; old product is optional and sends an empty field
    // when unticked.
    const QString refusal =
        refundorders::OverdueFilterRefusal(ui->chkproduct->isChecked(), ui->chkactiontype->isChecked());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    if (ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("您确定要对逾期工单进行退费处理吗？"),
                              ui::Icon::Information, ui::Buttons::YesNoDefaultNo) != ui::Button::Yes)
        return;
    const TGloble::LoginContext& login = TGloble::login();
    // Branch and site come from the login, not from cbpsiteid and cbsiteid.
    const QStringList fields = refundorders::OverdueFields(
        login.gs_PBranch_Cur, login.gs_PSite_Cur, login.StaffId,
        {ui->chkproduct->isChecked(), codeOf(ui->ComboProduct)},
        {ui->chkactiontype->isChecked(), codeOf(ui->ComboAction)},
        {ui->chkoldproduct->isChecked(), codeOf(ui->ComboOldProduct)});
    if (!Collect(QStringLiteral("MBM_26_0003"), fields, QStringLiteral("处理逾期工单失败！"))) return;
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("处理逾期工单成功！"),
                          ui::Icon::Information);
    // The screen closes only after a successful overdue collection.
    close();
}
