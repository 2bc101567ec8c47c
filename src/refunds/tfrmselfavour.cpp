/*
 * Offers the discount rules valid today for the order's action type, product and current branch,
 * and returns at most one of them. On first show it checks whether the order holds a handset
 * deposit (charge 1155); if so, rule "98" starts ticked alongside the caller's current rule.
 * Confirming runs the exclusion check on each ticked rule and refuses more than one tick. In city
 * "01" it also applies the handset checks: matching model, bound number, product refusal and
 * serial entry through AskPhsSerial. RuleId, RuleName and PhsSerial are written only when the
 * dialog accepts.
 */
#include "tfrmselfavour.h"

#include "dialogrules.h"
#include "tfrminputphsnum.h"
#include "ui_tfrmselfavour.h"

#include "common/discountexclusion.h"
#include "common/fields.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QTreeWidgetItem>

namespace {

// Columns of ListVwfavour: the rule's name (with its tick), the rule's id (优惠ID).
enum Column { cName = 0, cRuleId };

// The rule tied to deposit orders: it is ticked at show and, in city 01, cannot be unticked on a
// deposit order.
const QString kDepositRule = QStringLiteral("98");

void inform(QWidget* owner, const QString& text) {
    ui::dialogs().message(owner, QStringLiteral("系统提示"), text, ui::Icon::Information);
}

QString firstValue(const QString& sql) { return common::FirstValue(sql); }

}  // namespace

TFrmselfavour::TFrmselfavour(const QString& actionTypeId, const QString& productId, const QString& orderId,
                             const QString& currentRuleId, QWidget* parent)
    : QDialog(parent),
      ActionTypeId(actionTypeId),
      ProductId(productId),
      OrderId(orderId),
      CurrentRuleId(currentRuleId),
      ui(std::make_unique<Ui::TFrmselfavour>()) {
    ui->setupUi(this);
    // The serial button stays hidden until a chosen rule in city 01 needs a serial; Confirm shows
    // it then.
    ui->BtnInputPhsNum->hide();
    connect(ui->ListVwfavour, &QTreeWidget::itemDoubleClicked, this, &TFrmselfavour::ListVwfavourDblClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmselfavour::BitBtnokClick);
    connect(ui->BtnInputPhsNum, &QPushButton::clicked, this, &TFrmselfavour::BtnInputPhsNumClick);
    connect(ui->BitBtncancel, &QPushButton::clicked, this, &TFrmselfavour::BitBtncancelClick);
}

TFrmselfavour::~TFrmselfavour() = default;

void TFrmselfavour::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmselfavour::FormShow() {
    using common::SqlText;
    const QString branch = TGloble::login().gs_PBranch_Cur;
    // Today's date comes from the database server and bounds the rule's eff_date and exp_date,
    // both inclusively.
    const QString today = firstValue(QStringLiteral("select to_char(sysdate,'yyyy-mm-dd') from dual"));
    // deposit_ is true when TBM_PHSDEPOSIT has any row with charge 1155 for the trimmed order id.
    deposit_ = !common::QueryJoined(QStringLiteral("select ework_id from TBM_PHSDEPOSIT where ework_id=") +
                                        SqlText(OrderId.trimmed()) + QStringLiteral(" and CHARGE_SUB='1155'"),
                                    0)
                    .isEmpty();

    ui->ListVwfavour->clear();
    const common::detail::Rows rules = common::detail::ReadRows(
        QStringLiteral("select distinct a.FAVOUR_RULE_ID,b.favour_rule_name from tpm_favour_toll a, tpm_favour b ") +
        QStringLiteral(" where to_char(a.ACTION_TYPE_ID) = ") + SqlText(ActionTypeId.trimmed()) +
        QStringLiteral(" AND to_char(a.PRODUCT_ID) = ") + SqlText(ProductId.trimmed()) +
        QStringLiteral(" AND a.OBJECT_ID = ") + SqlText(branch) +
        QStringLiteral(" and a.FAVOUR_RULE_ID = b.FAVOUR_RULE_ID and b.OBJECT_ID = ") + SqlText(branch) +
        QStringLiteral(" ") + QStringLiteral(" and b.exp_date >= to_date(") + SqlText(today) +
        QStringLiteral(", 'yyyy-mm-dd') ") + QStringLiteral(" and b.eff_date <= to_date(") + SqlText(today) +
        QStringLiteral(", 'yyyy-mm-dd') "));
    for (const QStringList& rule : rules.rows) {
        auto* row = new QTreeWidgetItem(ui->ListVwfavour);
        row->setText(cName, rule.value(1));
        row->setText(cRuleId, rule.value(0));
        // A row is ticked when it is the caller's current rule (a blank current rule matches
        // nothing) or, on a deposit order, rule 98. Both can be ticked at once, which Confirm then
        // refuses as two choices.
        const bool ticked = (!CurrentRuleId.trimmed().isEmpty() && rule.value(0) == CurrentRuleId.trimmed()) ||
                            (deposit_ && rule.value(0) == kDepositRule);
        row->setCheckState(cName, ticked ? Qt::Checked : Qt::Unchecked);
    }
    ui->ListVwfavour->resizeColumnToContents(cName);
    ui->RBproduct->setChecked(true);
}

void TFrmselfavour::ListVwfavourDblClick(QTreeWidgetItem* item, int) {
    if (!item) return;
    // Double-click toggles the tick on the name column, whichever column was clicked.
    item->setCheckState(cName, item->checkState(cName) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// OK confirms without the model check, while the serial button confirms with it.
void TFrmselfavour::BitBtnokClick() { Confirm(false); }
void TFrmselfavour::BtnInputPhsNumClick() { Confirm(true); }
void TFrmselfavour::BitBtncancelClick() { reject(); }

// A cancelled TFrmInputPhsNum yields nothing; an accepted one yields its PhsNum text.
std::optional<QString> TFrmselfavour::AskPhsSerial() {
    TFrmInputPhsNum dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.PhsNum;
}

void TFrmselfavour::Confirm(bool checkModel) {
    using common::SqlText;
    const QString city = TGloble::login().cityid;
    QList<QTreeWidgetItem*> ticked;
    QTreeWidgetItem* depositRow = nullptr;
    // One pass collects the ticked rows and remembers the first row whose id is 98, whether ticked
    // or not.
    for (int i = 0; i < ui->ListVwfavour->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ui->ListVwfavour->topLevelItem(i);
        if (row->checkState(cName) == Qt::Checked) ticked << row;
        if (!depositRow && row->text(cRuleId) == kDepositRule) depositRow = row;
    }

    // Exclusions are checked for every ticked rule before the count check, so a conflict is
    // reported even when several rules are ticked. The first failure ends the confirmation.
    for (const QTreeWidgetItem* row : ticked)
        if (!common::DiscountExclusionCheck(OrderId, city, this, true, row->text(cRuleId))) return;
    // More than one tick is refused. No tick is allowed and yields an empty RuleId and RuleName.
    if (ticked.size() > 1) {
        inform(this, QStringLiteral("只能从优惠活动中选择一项或修改为另一项!"));
        return;
    }
    const QString rule = ticked.isEmpty() ? QString() : ticked.first()->text(cRuleId);
    const QString ruleName = ticked.isEmpty() ? QString() : ticked.first()->text(cName);

    // City 01 ties some rules to a bound number, a handset model and the handset's serial.
    QString serial;
    // These checks apply only in city 01, and only when a rule is chosen.
    if (!rule.isEmpty() && city == QLatin1String("01")) {
        const bool phsProduct = ProductId.trimmed() == QLatin1String("3");
        const QString refusal = QStringLiteral("该笔定单未帮定电话关联缴费，请注销重做!");
        // needsSerial depends on checkModel, so the plain OK and the serial button can treat the
        // same rule differently.
        const bool needsSerial = refunds::RuleNeedsSerial(rule, checkModel);
        if (checkModel && needsSerial) {
            // Compares the TERM_ID of the active terminal of the order's active user with the
            // rule's note in TPM_FAVOUR; any difference refuses the choice.
            const QString handset = firstValue(
                QStringLiteral("SELECT TERM_ID ") + QStringLiteral(" FROM tbm_terminal_reso ") +
                QStringLiteral(" WHERE user_id in (SELECT user_id FROM tcm_user WHERE ework_id=") +
                SqlText(OrderId.trimmed()) + QStringLiteral("  and state='1' ) and state='1'"));
            const QString model = firstValue(QStringLiteral("SELECT note ") + QStringLiteral("FROM TPM_FAVOUR") +
                                             QStringLiteral(" WHERE FAVOUR_RULE_ID=") + SqlText(rule));
            if (handset != model) {
                inform(this, QStringLiteral("小灵通机型选择错误，请注销重做!"));
                return;
            }
        }
        // For product 3, a rule needing a bound number is refused when tbm_intell_reso holds no
        // active BIND_NUM for the order.
        if (refunds::RuleNeedsBoundNumber(rule) && phsProduct) {
            const QString bound = firstValue(QStringLiteral("SELECT BIND_NUM ") + QStringLiteral("FROM tbm_intell_reso") +
                                             QStringLiteral(" WHERE  ework_id=") + SqlText(OrderId.trimmed()) +
                                             QStringLiteral(" and state='1'"));
            if (bound.isEmpty()) {
                inform(this, refusal);
                return;
            }
        }
        if (refunds::RuleRefusedOnPhsProduct(rule) && phsProduct) {
            inform(this, refusal);
            return;
        }
        // The serial is asked for after the other city 01 checks have passed. The button shown
        // here stays visible for later confirmations.
        if (needsSerial) {
            ui->BtnInputPhsNum->show();
            const std::optional<QString> entered = AskPhsSerial();
            if (!entered) return;  // no serial, no choice: the dialog stays open
            serial = *entered;
        }
    }

    // This runs after the serial prompt, so a serial may already have been entered before the
    // refusal. Re-ticking rule 98 means that, if another rule was chosen, the next confirm sees
    // two ticks.
    if (deposit_ && city == QLatin1String("01") && depositRow && depositRow->checkState(cName) != Qt::Checked) {
        inform(this, QStringLiteral("此小灵通因为机身码享受了") + depositRow->text(cName) +
                         QStringLiteral("，故不能取消此优惠!"));
        depositRow->setCheckState(cName, Qt::Checked);
        return;
    }
    // The results are written only here, on acceptance, and every refusal path leaves them
    // unchanged.
    RuleId = rule;
    RuleName = ruleName;
    PhsSerial = serial;
    accept();
}
