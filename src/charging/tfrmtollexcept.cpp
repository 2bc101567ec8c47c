/*
 * Drives a charging screen: the operator searches orders, selects one, reviews its fee items,
 * edits amounts, collection ways and print flags in place, applies discount rules, and then
 * collects or saves the charge, optionally printing an invoice. Fee items come from a fee service,
 * the order's deposits and supplementary rules, or are read back from saved payment rows; data
 * products use their own row list (dataRows_). Selecting a row of ListVwoper is the hub: it fills
 * the detail fields and the service list, sets dataProduct_, and reloads rows_ or dataRows_, which
 * the editor, commit and invoice paths all read. LVFavourName keeps one row per listed order at
 * the same index.
 */
#include "tfrmtollexcept.h"

#include "ui_tfrmtollexcept.h"

#include "common/fields.h"
#include "common/messages.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "fml/fields.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "gateway/tuxcalls.h"
#include "refunds/tfrmacceptportinfo.h"
#include "refunds/tfrmacct.h"
#include "refunds/tfrmothertoll.h"
#include "refunds/tfrmselfavour.h"
#include "ui/dialogs.h"
#include "ui/printing.h"
#include "atmi/atmi.h"
#include "gateway/calllog.h"
#include "fml/fml32.h"

#include <QDate>
#include <QHash>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>

#include <algorithm>

using namespace charging;
using common::SqlText;

namespace {

using Rows = QList<QStringList>;

TGloble::LoginContext& login() { return TGloble::login(); }

// Keeps only the rows of the result; the ok flag that BitBtnqueryClick checks is not passed on.
Rows read(const QString& sql) { return common::detail::ReadRows(sql).rows; }

// Column 0 of the first row, or empty.
QString first(const QString& sql) { return common::FirstValue(sql); }

// Unlike first(), tells "no row" apart from a row whose first value is empty: nullopt when the
// query returns no row or an empty first row, otherwise column 0 of the first row.
std::optional<QString> firstRow(const QString& sql) {
    const Rows rows = read(sql);
    if (rows.isEmpty() || rows.first().isEmpty()) return std::nullopt;
    return rows.first().first();
}

// A numbered charging message, titled "系统提示".
void message(QWidget* owner, int number, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, common::ChargeMessage(0), common::ChargeMessage(number), icon);
}

void say(QWidget* owner, const QString& title, const QString& text, ui::Icon icon = ui::Icon::Information) {
    ui::dialogs().message(owner, title, text, icon);
}

// The pickers hold "name + blanks + code" entries. They are cut at the run of blanks rather than
// at the first blank, so that a name with a blank in it ("DDN 专线") keeps its code.
QString codeOf(const QString& entry) { return common::PaddedPart(entry, u'r'); }
QString nameOf(const QString& entry) { return common::PaddedPart(entry, u'l'); }

// Linear scan comparing the code part of each entry with the trimmed code; the first match wins
// and -1 means none. For example, " 12" matches an entry whose code part is "12".
int indexOfCode(const QComboBox* list, const QString& code) {
    for (int i = 0; i < list->count(); ++i)
        if (codeOf(list->itemText(i)) == code.trimmed()) return i;
    return -1;
}

// The name of the picker entry whose code is code; the first entry's name when the code is
// empty (the blank first entry where the picker has one).
QString pickerName(const QComboBox* list, const QString& code) {
    if (list->count() == 0) return {};
    if (code.trimmed().isEmpty()) return nameOf(list->itemText(0));
    const int i = indexOfCode(list, code);
    return i < 0 ? QString() : nameOf(list->itemText(i));
}

// Selects the entry of the code (no match leaves the selection); with blankWhenEmpty an empty
// code selects the first (blank) entry.
void selectCode(QComboBox* list, const QString& code, bool blankWhenEmpty = false) {
    if (blankWhenEmpty && code.trimmed().isEmpty()) {
        if (list->count() > 0) list->setCurrentIndex(0);
        return;
    }
    if (code.trimmed().isEmpty()) return;
    if (const int i = indexOfCode(list, code); i >= 0) list->setCurrentIndex(i);
}

// The new item is appended as the last top-level item, and the list owns it.
QTreeWidgetItem* addRow(QTreeWidget* list, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list, cells);
    return item;
}

// Sets a row's texts (the cells of an existing item, or a new item).
void setRow(QTreeWidget* list, int index, const QStringList& cells) {
    // Only cells whose text differs are rewritten. A missing index appends a new item, so callers
    // must fill indexes in ascending order; showFeeRows and showDataRows do this, which keeps the
    // list's row order equal to the vector's.
    QTreeWidgetItem* item = list->topLevelItem(index);
    if (!item) {
        addRow(list, cells);
        return;
    }
    for (int c = 0; c < cells.size(); ++c)
        if (item->text(c) != cells[c]) item->setText(c, cells[c]);
}

void hideColumns(QTreeWidget* list, std::initializer_list<int> columns) {
    for (int c : columns) list->header()->setSectionHidden(c, true);
}

bool oneOf(const QString& value, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (value == QLatin1String(v)) return true;
    return false;
}

// What the supplementary rules read about the order, one query each, when a rule asks.
class ScreenFacts : public OrderFacts {
public:
    // The order is quoted once and reused by every query. Each accessor runs its query anew on
    // every call, except customerClass, whose answer is kept in cls_ after the first call.
    explicit ScreenFacts(const QString& order) : q_(SqlText(order)) {}

    // Uses firstRow so the rules can tell an order with no prepaid record (nullopt) from one whose
    // product is empty.
    std::optional<QString> prepaidValue() override {
        return firstRow(QStringLiteral("SELECT pay_value * use_months") + prepaidFrom());
    }
    std::optional<QString> prepaidMonths() override { return firstRow(QStringLiteral("SELECT  use_months") + prepaidFrom()); }
    QString installFlag() override {
        return first(QStringLiteral("select install_flag from tbm_oper_list where ework_id=") + q_ + QStringLiteral(" and state='1'"));
    }
    QString siteAttr8() override {
        return first(QStringLiteral("SELECT SUBSTR(SITE_ATTR,8,1) FROM tsm_site_organ WHERE site_id=( SELECT object_id FROM "
                                    "trm_mdf_branch WHERE branch_no=(SELECT branch_no FROM tcm_user WHERE ework_id=") +
                     q_ + QStringLiteral(" AND state='1'))"));
    }
    QString changeSound() override {
        return first(QStringLiteral("select change_sound  from tbm_oper_list where ework_id=") + q_ + QStringLiteral("   and state='1'"));
    }
    QString thirdNote() override {
        return first(QStringLiteral("select third_note from tbm_oper_list where ework_id=") + q_ + QStringLiteral(" and state='1'"));
    }
    QString guaranteeCount() override {
        return first(QStringLiteral("select count(*) no  from  TBM_ASSURE_RESO  where product_id in (29,30,35,36) and user_id "
                                    "=(select user_id from tcm_user where ework_id=") +
                     q_ + QStringLiteral("   and state='1')"));
    }
    QString polarityCount() override {
        return first(QStringLiteral("select count(*) no  from  TBM_newfun_RESO  where newfunc_id ='9029' and  ework_id=") + q_ +
                     QStringLiteral("   and state='1'"));
    }
    // Cached because the rules may ask for the class more than once for the same order; a
    // ScreenFacts lives only for one build or check, so the cache never outlives the order it was
    // made for.
    QString customerClass() override {
        if (!cls_)
            cls_ = first(QStringLiteral("SELECT DISTINCT a.value_ask  FROM tin_para_value a, tcm_user b WHERE b.ework_id=") + q_ +
                         QStringLiteral("  AND a.PARA_TYPE_ID=53 AND a.VALUE97_1=b.user_chrt"));
        return *cls_;
    }
    QString greenCount() override {
        return first(QStringLiteral("SELECT  count(*)  FROM tbm_net_other_reso WHERE acct_name like '@GREEN'   AND ework_id=") + q_ +
                     QStringLiteral("   AND state ='1'"));
    }

private:
    // The prepaid record shared by prepaidValue and prepaidMonths: rows with pay_idea_type '04',
    // action_flag '1' and a non-null pay_value for this order.
    QString prepaidFrom() const {
        return QStringLiteral("  FROM tbm_user_favour WHERE pay_idea_type = '04'   AND action_flag='1'   AND pay_value IS NOT NULL   AND ework_id=") + q_;
    }
    QString q_;
    std::optional<QString> cls_;
};

}  // namespace

// =======================================================================================
// Construction and show

TFrmTollExcept::TFrmTollExcept(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmTollExcept>()) {
    // Widgets are created here; the pickers are filled later in FormShow, on first show, because
    // they depend on the login context.
    ui->setupUi(this);

    // Lists: hidden columns stay (they carry data).
    for (QTreeWidget* list : {ui->ListVwoper, ui->ListView1, ui->LvTollList, ui->ListVwdatatoll, ui->listvwserv}) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(QHeaderView::Interactive);
    }
    // These columns hold codes and flags that other methods read through orderCell and the row
    // texts, so they are hidden rather than removed.
    hideColumns(ui->listvwserv, {0, 2});
    hideColumns(ui->ListVwoper, {14, 15, 16, 17, 18, 19, 20, 21});
    hideColumns(ui->ListView1, {4, 7, 8, 9, 11, 12, 13, 14});
    hideColumns(ui->LvSelectedTollList, {4, 7, 8, 9, 11, 12, 13, 14});
    hideColumns(ui->ListVwdatatoll, {4, 10, 11, 12, 13, 14, 15, 16});
    ui->listvwserv->header()->setStretchLastSection(true);
    ui->ListVwoper->setColumnWidth(0, 40);
    ui->ListVwoper->setColumnWidth(1, 110);
    ui->ListVwoper->setColumnWidth(5, 180);
    ui->ListView1->setColumnWidth(0, 110);
    // These widgets still hold state the code reads (CbFavourable holds the applied rule, LVTeshu
    // and LVFavourName the discount names, cbcostplan the plan names), so they are hidden, not
    // deleted.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui->chkpack, ui->cbpack, ui->Edtprotype, ui->edtinitial, ui->LvSelectedTollList,
                                                           ui->LVFavourName, ui->LVTeshu, ui->CbFavourable, ui->cbcostplan, ui->GroupBox8})
        hidden->hide();

    // The inline editors live over the cells of the fee lists.
    for (QWidget* editor : std::initializer_list<QWidget*>{ui->Editfactmoney, ui->cbinitial, ui->chkselect}) {
        editor->setParent(ui->ListView1->viewport());
        editor->hide();
        // The filter ends an edit when the editor loses focus or gets Enter or Escape; see
        // eventFilter.
        editor->installEventFilter(this);
    }
    ui->chkselect->setAutoFillBackground(true);

    // The transfer buttons belong to the recorded-rows view; they move nothing on this screen.
    for (QWidget* arrow : std::initializer_list<QWidget*>{ui->BitBtnrightside, ui->BtnAllRightSide, ui->BtnLeftSide, ui->BtnAllLeftSide})
        arrow->setEnabled(false);

    // The popup menu of the fee list.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu"));
    popup_->addActions({ui->N1, ui->N2, ui->N3});
    popup_->addSeparator();
    popup_->addActions({ui->N4, ui->N5, ui->N6, ui->N7});
    ui->ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point; the position arrives in viewport coordinates, so it is
    // mapped from the viewport, not from the tree widget.
    connect(ui->ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(ui->ListView1->viewport()->mapToGlobal(at)); });
    connect(ui->N1, &QAction::triggered, this, &TFrmTollExcept::N1Click);
    connect(ui->N2, &QAction::triggered, this, &TFrmTollExcept::N2Click);
    connect(ui->N3, &QAction::triggered, this, &TFrmTollExcept::N3Click);
    connect(ui->N4, &QAction::triggered, this, &TFrmTollExcept::N4Click);
    connect(ui->N5, &QAction::triggered, this, &TFrmTollExcept::N5Click);
    connect(ui->N6, &QAction::triggered, this, &TFrmTollExcept::N6Click);
    connect(ui->N7, &QAction::triggered, this, &TFrmTollExcept::N7Click);

    // EdtaskidKeyPress, EdtorderidKeyPress, EdtusernameKeyPress, EdtnumKeyPress,
    // cbactiontypeKeyPress, cbproductKeyPress, cbpackKeyPress, cboldproductKeyPress: see eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edtaskid, ui->Edtorderid, ui->Edtusername, ui->Edtnum, ui->cbactiontype,
                                                      ui->cbproduct, ui->cbpack, ui->cboldproduct})
        w->installEventFilter(this);

    connect(ui->BitBtnquery, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnqueryClick);
    // current is null when the list is emptied while signals flow, so the handler runs only for a
    // real row.
    connect(ui->ListVwoper, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (current) ListVwoperSelectItem(current);
    });
    connect(ui->BitBtnselfavour, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnselfavourClick);
    connect(ui->BitBtnpro, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnproClick);
    connect(ui->BitBtnother, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnotherClick);
    connect(ui->BitBtnok, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnokClick);
    connect(ui->BitBtncal, &QPushButton::clicked, this, &TFrmTollExcept::BitBtncalClick);
    connect(ui->BitBtnclose, &QPushButton::clicked, this, &TFrmTollExcept::BitBtncloseClick);
    connect(ui->chkexcept, &QCheckBox::clicked, this, &TFrmTollExcept::chkexceptClick);
    connect(ui->BitBtnexcept, &QPushButton::clicked, this, &TFrmTollExcept::BitBtnexceptClick);
    // Double clicks on the visible fee list open the inline editors of rows_; the data list has
    // its own handler, which edits only the print flag.
    connect(ui->ListView1, &QTreeWidget::doubleClicked, this, &TFrmTollExcept::LvSelectedTollListDblClick);
    connect(ui->ListVwdatatoll, &QTreeWidget::doubleClicked, this, &TFrmTollExcept::ListVwdatatollDblClick);
    connect(ui->Editfactmoney, &QLineEdit::textEdited, this, &TFrmTollExcept::EditfactmoneyChange);
    connect(ui->cbinitial, &QComboBox::activated, this, &TFrmTollExcept::cbinitialExit);
    connect(ui->chkselect, &QCheckBox::clicked, this, &TFrmTollExcept::chkselectExit);
}

TFrmTollExcept::~TFrmTollExcept() = default;

// FormShow fills the pickers from the database, so it runs on the first show only; later shows
// keep the operator's search and selection.
void TFrmTollExcept::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Handles keys and focus of the search fields and of the three inline editors living in
// ListView1's viewport.
bool TFrmTollExcept::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in any search field or search picker starts the search; the inline editors are
        // excluded so Enter there ends the edit instead of reloading the list.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != ui->Editfactmoney && watched != ui->cbinitial &&
            watched != ui->chkselect) {
            BitBtnqueryClick();
            return true;
        }
        // Escape applies the typed amount just as Enter does, since EditfactmoneyExit always
        // applies before hiding.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && watched == ui->Editfactmoney) {
            EditfactmoneyExit();
            return true;
        }
    }
    // Leaving an inline editor ends the edit; a drop-down list opening over it does not.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == ui->Editfactmoney && ui->Editfactmoney->isVisible()) EditfactmoneyExit();
        // Hiding the way picker while its drop-down list is open would close the list under the
        // operator's click, so the edit ends only when the list is not shown.
        if (watched == ui->cbinitial && ui->cbinitial->isVisible() && !ui->cbinitial->view()->isVisible()) cbinitialExit();
        if (watched == ui->chkselect && ui->chkselect->isVisible()) {
            chkselectExit();
            ui->chkselect->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fills every picker; the search, discount and invoice code later translate codes to names through
// these entries, so they must be filled before any order is shown.
void TFrmTollExcept::FormShow() {
    common::FillParamCombo(QStringLiteral("059"), ui->cbpaytype, QStringLiteral("r"));
    common::FillParamCombo(QStringLiteral("056"), ui->cbpaystate, QStringLiteral("r"));
    // For city "13" the collection-way picker holds the single counter entry, code "01", padded to
    // 33 characters, instead of the parameter list.
    if (login().cityid == QLatin1String("13")) {
        ui->cbinitial->clear();
        common::AddPaddedItem(ui->cbinitial, common::PaddedItem(QStringLiteral("营业前台收费"), QStringLiteral("01"), 33));
    } else {
        common::FillParamCombo(QStringLiteral("066"), ui->cbinitial, QStringLiteral("r"));
    }
    common::FillParamCombo(QStringLiteral("080"), ui->cbcostplan, QStringLiteral("r"));
    // A blank first entry, so pickerName(cbcostplan, "") yields an empty plan name rather than the
    // first real plan.
    ui->cbcostplan->insertItem(0, QString());
    const int blanks = common::kParamPadding;
    common::FillNameCodeCombo(ui->cbproduct,
                              QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by product_id"), blanks, true);
    common::FillNameCodeCombo(ui->cboldproduct,
                              QStringLiteral("select to_char(product_id) no, product_name from tpm_product order by product_id"), blanks, true);
    common::FillNameCodeCombo(
        ui->cbactiontype,
        QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"), blanks, true);
    common::FillNameCodeCombo(ui->cbpack, QStringLiteral("select to_char(pack_id) no, pack_name from tpm_pack order by pack_id"), blanks, true);
    // Starting on the first entry gives each picker a defined current text that codeOf can read.
    for (QComboBox* list : {ui->cbpaytype, ui->cbpaystate, ui->cbinitial, ui->cbcostplan, ui->cbproduct, ui->cboldproduct,
                            ui->cbactiontype, ui->cbpack})
        if (list->count() > 0) list->setCurrentIndex(0);

    // Disabled until an order is selected; the exception button is enabled only through chkexcept.
    ui->BitBtnprint->setEnabled(false);
    ui->BitBtnexcept->setEnabled(false);
    ui->chkexcept->setEnabled(false);
    ui->GroupBox8->hide();
    dataProduct_ = false;
    ui->rbcustname->setChecked(true);
    ui->RbByEWorkId->setChecked(true);
    // A branch whose site_attr has "1" at character 30 prints monthly-style invoices; a null
    // attribute reads as "0", so such branches print the ordinary title and discount texts.
    monthlyInvoice_ = common::QueryJoined(QStringLiteral("select nvl(substr(site_attr,30,1),'0') from tsm_site_organ where site_id=") +
                                              SqlText(login().gs_PBranch_Cur),
                                          0) == QLatin1String("1");
    refreshTotals();
}

// =======================================================================================
// Order search and selection

void TFrmTollExcept::BitBtnqueryClick() {
    // Closes the editors first so a typed amount is applied to the current rows before the lists
    // are emptied.
    closeEditors();
    SearchInput in;
    in.cityId = login().cityid;
    in.byAskId = ui->chkaskid->isChecked();
    in.byOrderId = ui->chkorderid->isChecked();
    in.byNum = ui->chknum->isChecked();
    in.byUserName = ui->chkusername->isChecked();
    in.byActionType = ui->chkactiontype->isChecked();
    in.byProduct = ui->chkproduct->isChecked();
    in.byPack = ui->chkpack->isChecked();
    in.byOldProduct = ui->chkoldproduct->isChecked();
    in.askId = ui->Edtaskid->text();
    in.orderId = ui->Edtorderid->text();
    in.num = ui->Edtnum->text();
    in.userName = ui->Edtusername->text();
    in.actionType = codeOf(ui->cbactiontype->currentText());
    in.product = codeOf(ui->cbproduct->currentText());
    in.pack = codeOf(ui->cbpack->currentText());
    in.oldProduct = codeOf(ui->cboldproduct->currentText());
    // BuildSearchSql turns the ticked conditions into one query; NoCondition (nothing ticked)
    // shows message 33, Nothing stops silently and leaves the previous results on screen.
    const SearchPlan plan = BuildSearchSql(in);
    if (plan.kind == SearchPlan::NoCondition) {
        message(this, 33);
        return;
    }
    if (plan.kind == SearchPlan::Nothing) return;

    const common::detail::Rows found = common::detail::ReadRows(plan.sql);
    {
        // Blocked so that emptying the list does not trigger the selection handler.
        const QSignalBlocker block(ui->ListVwoper);
        ui->ListVwoper->clear();
    }
    ui->LVFavourName->clear();
    // What the previous order showed goes with it; selecting an order fills these again.
    ui->listvwserv->clear();
    // All fee state is cleared and the empty lists are drawn, so a failed or empty search leaves
    // nothing of the previous order on screen.
    for (QLineEdit* shown : {ui->Edtacctid, ui->Edtfavoural, ui->Edtprocontent, ui->Edtprotype, ui->edtinitial}) shown->clear();
    tollList_.clear();
    rows_.clear();
    dataRows_.clear();
    showTollList();
    showFeeRows();
    showDataRows();
    if (!found.ok || found.rows.isEmpty()) return;

    // ask_id 0, ework_id 1, no 2, product_id 3, pay_status 4, pay_method 5, initial_type_id 6, no5 7,
    // addr 8, no2 9, sub_oper_id 10, no4 11, user_name 12, site_id 13, sel_num 14, install_flag 15
    auto col = [](const QStringList& r, int c) { return c < r.size() ? r[c] : QString(); };
    // Only the first row's install_flag is checked; "9" refuses the whole result, and the list
    // stays empty.
    if (col(found.rows.first(), 15) == QLatin1String("9")) {
        say(this, QStringLiteral("系统提示"), QStringLiteral("该定单已注销不能在进行收费操作"));
        return;
    }
    // The row number in column 0 is why orderCell reads sub-item n from column n+1. Each order
    // also gets a parallel LVFavourName row at the same index (rule name, rule id, applied flag
    // "0"), which favourRowOfSelected depends on.
    int number = 0;
    {
        const QSignalBlocker block(ui->ListVwoper);
        for (const QStringList& r : found.rows) {
            ++number;
            const QString payStatus = col(r, 4);
            QStringList cells = {QString::number(number),
                                 col(r, 1),
                                 pickerName(ui->cbactiontype, col(r, 2)),
                                 pickerName(ui->cbproduct, col(r, 3)),
                                 col(r, 12),
                                 col(r, 8),
                                 pickerName(ui->cbpaystate, payStatus),
                                 col(r, 10),
                                 col(r, 14),
                                 QString(),
                                 col(r, 7),
                                 col(r, 0),
                                 col(r, 9),
                                 col(r, 5),
                                 col(r, 2),
                                 col(r, 3),
                                 payStatus,
                                 col(r, 11),
                                 QStringLiteral("user_id"),
                                 col(r, 6),
                                 payStatus == QLatin1String("6") ? QStringLiteral("1") : QStringLiteral("0"),
                                 col(r, 13)};
            // Colouring needs the hidden pay-status code, which is set in the cells above, so the
            // item must be complete before this call.
            ListVwoperCustomDrawSubItem(addRow(ui->ListVwoper, cells));
            addRow(ui->LVFavourName, {QString::number(number), QString(), QString(), QStringLiteral("0")});
            // Ends with the last row's order; the selection below then replaces it with the first
            // row's order.
            cur_.order = col(r, 1);
        }
    }
    // Signals are no longer blocked, so this runs ListVwoperSelectItem for the first order, which
    // loads its fee items.
    ui->ListVwoper->setCurrentItem(ui->ListVwoper->topLevelItem(0));
    // The by-application (batch) mode makes sense only with several orders listed; with a single
    // order it is disabled and the choice falls back to by-order.
    ui->RbByAskId->setEnabled(ui->ListVwoper->topLevelItemCount() != 1);
    if (ui->RbByAskId->isChecked() && !ui->RbByAskId->isEnabled()) ui->RbByEWorkId->setChecked(true);
    // The business-number lookup uses the last row's action type but the order number typed in the
    // search field.
    if (col(found.rows.last(), 2) == QLatin1String("134")) readBusinessNumber(ui->Edtorderid->text().trimmed());

    ui->LVTeshu->clear();
    // When the order has a rule for item 1155 the fee items are built again, and CbFavourable is
    // emptied if the build found any item.
    if (orderDiscountLookup()) {
        if (buildFeeItems()) ui->CbFavourable->clear();
    }
    // By now the selection handler has set cur_.order to the first listed order; for action type
    // 74 its initial discount is shown and locked.
    if (common::QueryJoined(QStringLiteral("select action_type_id  from tbm_oper_list where ework_id=") + SqlText(cur_.order) +
                                QStringLiteral(" and state = '1' "),
                            0) == QLatin1String("74"))
        showInitialDiscount();
}

// Each row overwrites Edtnum, so with several values the last one read stays.
void TFrmTollExcept::readBusinessNumber(const QString& order) {
    for (const QStringList& r : read(QStringLiteral("select distinct ATTRIB_ONE from tbm_serv_attrib where ework_id=") + SqlText(order)))
        ui->Edtnum->setText(r.value(0));
}

QTreeWidgetItem* TFrmTollExcept::selectedOrder() const { return ui->ListVwoper->currentItem(); }

// Sub-item n is column n+1 because column 0 holds the running row number; no selection yields an
// empty string.
QString TFrmTollExcept::orderCell(int subItem) const {
    const QTreeWidgetItem* item = selectedOrder();
    return item ? item->text(subItem + 1) : QString();
}

void TFrmTollExcept::ListVwoperCustomDrawSubItem(QTreeWidgetItem* item) {
    // Reads the hidden pay-status code and colours the visible status name; an uncoloured status
    // keeps the default colour.
    const std::optional<QColor> colour = PayStatusColour(item->text(ocPayStatus + 1));
    if (colour) item->setForeground(ocPayStatusName + 1, *colour);
}

// The order of steps matters: editors are closed before the rows change, the service list is
// filled before loadFeeItems (buildFeeItems reads it through copyCurrentOrder), and dataProduct_
// is set before loadFeeItems chooses the fee or data view.
void TFrmTollExcept::ListVwoperSelectItem(QTreeWidgetItem* item) {
    closeEditors();
    auto cell = [item](int subItem) { return item->text(subItem + 1); };
    ui->Edtfavoural->clear();
    // A number change found by the last query locked these (its initial discount); another order
    // may pick a discount again.
    ui->Edtfavoural->setEnabled(true);
    ui->BitBtnselfavour->setEnabled(true);
    ui->LVTeshu->clear();
    // Rewrites Edtfavoural and the LVFavourName rows of this order when a rule for item 1155 is in
    // force.
    orderDiscountLookup();

    const QString order = cell(ocOrder);
    // userId_ is later sent by registerAgreementDiscount; an order without a user row leaves it
    // empty.
    userId_ = first(QStringLiteral("select user_id from tcm_user where ework_id=") + SqlText(order) + QStringLiteral(" and rownum=1"));
    cur_.order = order;

    ui->Edtaskid->setText(cell(ocAskId));
    ui->Edtorderid->setText(order);
    ui->Edtusername->setText(cell(ocUserName));
    ui->Edtnum->setText(cell(ocNum));
    // Action type 134 takes its number from the service attributes instead of the list cell.
    if (cell(ocActionType) == QLatin1String("134")) readBusinessNumber(order);
    ui->edtinitial->setText(cell(ocInitial));

    // The account of the first user found through the order's resource change; empty when none.
    ui->Edtacctid->setText(first(QStringLiteral("select to_char(a.acct_id) no from tcm_user_acct a, tbm_reso_change b where a.user_id = "
                                                "b.user_id and rownum = 1 and b.ework_id=") +
                                 SqlText(order)));

    const QString protocol = cell(ocProtocol);
    ui->Edtprotype->setText(protocol);
    if (protocol.isEmpty()) {
        ui->Edtprocontent->clear();
    } else {
        // The agreement text combines the protocol id with its file number; an unknown protocol
        // gives an empty file number.
        const QString fileNo = first(QStringLiteral("select prot_file_no from tpm_newport where to_char(prot_id) = ") + SqlText(protocol));
        ui->Edtprocontent->setText(AgreementText(protocol, fileNo));
    }

    const QString payStatus = cell(ocPayStatus);
    ui->chkexcept->setChecked(false);
    ui->BitBtnexcept->setEnabled(false);
    // Exception handling is offered only for orders in a pay status other than "0" and "6"; the
    // button stays off until the box is ticked.
    ui->chkexcept->setEnabled(payStatus != QLatin1String("0") && payStatus != QLatin1String("6"));

    dataProduct_ = IsDataProduct(cell(ocProduct));

    selectCode(ui->cbactiontype, cell(ocActionType));
    selectCode(ui->cbproduct, cell(ocProduct));
    // Pack and old product may be empty; blankWhenEmpty selects the blank first entry so a
    // previous order's pack is not left selected.
    selectCode(ui->cbpack, cell(ocPack), true);
    selectCode(ui->cbpaystate, payStatus);
    selectCode(ui->cbpaytype, cell(ocPayMethod));
    selectCode(ui->cboldproduct, cell(ocOldProduct), true);

    ui->listvwserv->clear();
    // Column 0 holds newfunc_id, column 2 action_flag; copyCurrentOrder builds the added and
    // removed service lists from these two columns.
    for (const QStringList& r : read(QStringLiteral("select a.newfunc_id,a.action_flag,b.serv_name from tbm_newfun_info a,tpm_serv b  where "
                                                    "a.ework_id=") +
                                     SqlText(order) +
                                     QStringLiteral("  and a.newfunc_id = to_char(b.serv_id) and b.state='1' order by a.newfunc_id ")))
        addRow(ui->listvwserv, {r.value(0), r.value(2), r.value(1)});

    loadFeeItems();

    // A rule picked through the dialog (stored in LVFavourName) takes precedence over the name
    // found by the lookup above.
    if (const int f = favourRowOfSelected(); f >= 0) {
        const QString name = ui->LVFavourName->topLevelItem(f)->text(1);
        if (!name.isEmpty()) ui->Edtfavoural->setText(name);
    }
    showFeeRows();
}

// Only orders accepted at the operator's current site may be changed; any other site shows message
// 12.
bool TFrmTollExcept::siteAllowed() {
    if (!selectedOrder()) return false;
    if (orderCell(ocSite) == login().gs_PSite_Cur) return true;
    message(this, 12, ui::Icon::Warning);
    return false;
}

// Copies the selected order into cur_, the input of the fee service; packFlag is "1" only when the
// order has a pack.
void TFrmTollExcept::copyCurrentOrder() {
    cur_.actionType = orderCell(ocActionType);
    cur_.product = orderCell(ocProduct);
    cur_.oldProduct = orderCell(ocOldProduct);
    QList<QPair<QString, QString>> services;
    for (int i = 0; i < ui->listvwserv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* s = ui->listvwserv->topLevelItem(i);
        services.append({s->text(0), s->text(2)});
    }
    const ServiceLists lists = BuildServiceLists(services);
    cur_.addedServices = lists.added;
    cur_.removedServices = lists.removed;
    cur_.subOper = orderCell(ocSubOper);
    cur_.pack = orderCell(ocPack);
    cur_.packFlag = cur_.pack.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    cur_.order = orderCell(ocOrder);
}

// =======================================================================================
// Fee items

QString TFrmTollExcept::wayName(const QString& way) const { return pickerName(ui->cbinitial, way); }

QString TFrmTollExcept::counterWayName() const { return wayName(kWayCounter); }

// The fee view (GroupBox4, GroupBox5, arrows) and the data view (GroupBox8) are exclusive.
void TFrmTollExcept::showTransferView(bool transfer) {
    ui->GroupBox4->setVisible(transfer);
    ui->GroupBox5->setVisible(transfer);
    ui->PanelArrows->setVisible(transfer);
    ui->GroupBox8->setVisible(!transfer);
}

// Chooses the source of the fee rows by pay status: "1"-"3" read the saved rows; a payment record
// in state 0 or 5 blocks charging (message 46, OK disabled); "6" shows empty lists; data products
// build data rows; all others build fee items and then apply discounts, or read saved rows when
// the order is finished.
void TFrmTollExcept::loadFeeItems() {
    const QString status = orderCell(ocPayStatus);
    const QString order = orderCell(ocOrder);
    tollList_.clear();
    rows_.clear();
    dataRows_.clear();
    if (oneOf(status, {"1", "2", "3"})) {
        showTransferView(true);
        // Saved rows are always fee rows, so the data view is switched off even for a data
        // product.
        dataProduct_ = false;
        loadSavedRows();
        return;
    }
    if (!read(QStringLiteral("select payee_id from tbm_pay_record where ework_id=") + SqlText(order) +
              QStringLiteral(" and state in ('0','5')"))
             .isEmpty()) {
        message(this, 46);
        showTransferView(true);
        showTollList();
        showFeeRows();
        showDataRows();
        ui->BitBtnok->setEnabled(false);
        return;
    }
    ui->BitBtnok->setEnabled(true);
    // The lists were emptied above, so a status "6" order shows empty lists.
    if (status == QLatin1String("6")) {
        showTransferView(true);
        showTollList();
        showFeeRows();
        showDataRows();
        return;
    }
    if (dataProduct_) {
        showTransferView(false);
        buildDataFeeItems();
        return;
    }
    showTransferView(true);
    if (!buildFeeItems()) {
        message(this, 47);
        return;
    }
    // An unfinished order gets its discounts applied; a finished one shows what was saved instead.
    if (orderCell(ocFinish) != QLatin1String("1"))
        runDiscountMode();
    else
        loadSavedRows();
}

// A rule picked in the dialog (flag "1" in LVFavourName) is applied here; otherwise, when
// CbFavourable holds no rule code, the server is asked to re-evaluate the order's discounts.
void TFrmTollExcept::runDiscountMode() {
    const int f = favourRowOfSelected();
    if (f >= 0 && ui->LVFavourName->topLevelItem(f)->text(3) == QLatin1String("1"))
        applyDiscounts();
    else if (!hasRuleCode())
        reevaluateDiscounts();
}

// Builds rows_ and tollList_ from the fee service, then merges deposits, adds the extended payment
// and runs the supplementary rules. Returns whether the service, a deposit or the extended payment
// gave any row; rows added only by the supplementary rules do not count.
bool TFrmTollExcept::buildFeeItems() {
    copyCurrentOrder();
    const QString order = cur_.order;
    auto names = [this](const QString& way) { return wayName(way); };

    // The fee service: FIELD1-FIELD9 in, FIELD10-FIELD14 out (code, name, amount, print, way).
    QList<QStringList> service;
    // Any transport error leaves the service list empty; the deposits and rules below still run.
    try {
        TGloble::TTdeCon call;
        call.setWsnAddr(TGloble::addresses().TBMAddr);
        call.setServiceName(QStringLiteral("MBM_04_0028"));
        // Fourteen parameters: the nine values below fill FIELD1-FIELD9 in order, and
        // FIELD10-FIELD14 come back per record.
        for (int n = 1; n <= 14; ++n)
            call.AddParam(QStringLiteral("FIELD%1").arg(n), n <= 9 ? TGloble::ptInput : TGloble::ptOutput);
        const QStringList values = {cur_.actionType, cur_.product, cur_.oldProduct, cur_.addedServices, cur_.removedServices,
                                    cur_.subOper,    cur_.pack,    cur_.packFlag,   order};
        for (int i = 0; i < values.size(); ++i) call.SetParamValue(i, values[i]);
        call.setActive(true);
        if (call.Active() && call.RecordCount() > 0) {
            call.First();
            for (int r = 0; r < call.RecordCount(); ++r) {
                QStringList row;
                // Indexes 9 to 13 are FIELD10-FIELD14: item code, name, amount, print flag and
                // collection way.
                for (int c = 9; c <= 13; ++c) row << call.FieldByIndex(c);
                service << row;
                call.Next();
            }
        }
        call.Close();
        call.Disconnect();
    } catch (const TGloble::Error&) {
        service.clear();
    }

    tollList_.clear();
    rows_.clear();
    bool found = false;
    for (const QStringList& s : service) {
        rows_ << ServiceRow(s.value(0), s.value(1), s.value(2), s.value(3), s.value(4), names);
        tollList_.append({s.value(1), rows_.last().due});
        found = true;
    }

    // Deposits of the order.
    QList<Money> prices;
    // prices runs parallel to tollList_; MergeDeposit may change an entry's price, and the loop
    // after it copies the prices back by index.
    for (const auto& t : tollList_) prices << t.second;
    for (const QStringList& d :
         read(QStringLiteral("select a.charge_sub, to_char(nvl(a.charge_money,0)) no1, a.charge_memo, b.acct_item_type_name, b.print_flag, "
                             "b.payment_flag from tbm_phsdeposit a, tpm_acct_item_type b where a.ework_id = ") +
              SqlText(order) + QStringLiteral(" and a.charge_sub = b.acct_item_type_id "))) {
        if (MergeDeposit(rows_, prices, {d.value(0), d.value(1), d.value(2), d.value(3), d.value(4), d.value(5)}, names)) found = true;
    }
    // Bounded by both sizes, so entries MergeDeposit appends to prices without a tollList_ entry
    // are not copied back.
    for (int i = 0; i < tollList_.size() && i < prices.size(); ++i) tollList_[i].second = prices[i];

    // Extended payment of a removal.
    if (oneOf(cur_.actionType, {"2", "29", "31"})) {
        const Rows extended = read(QStringLiteral("SELECT note,note_one,pay_cash  FROM tbm_extend_pay WHERE user_id =(select user_id from "
                                                  "tcm_user where num=") +
                                   SqlText(ui->Edtnum->text().trimmed()) + QStringLiteral(" and state='1') and state='1'"));
        if (!extended.isEmpty()) {
            const QStringList& e = extended.first();
            rows_ << AddedRow(e.value(0), Money::fromText(e.value(2)), e.value(1), counterWayName());
            found = true;
        }
    }

    // The supplementary rules receive the city, action type and products, and ask the database
    // only for the facts they need through ScreenFacts.
    ScreenFacts facts(order);
    ApplySupplementaryRules(rows_, {login().cityid, cur_.actionType, cur_.product, cur_.oldProduct}, facts, counterWayName());
    showTollList();
    showFeeRows();
    return found;
}

// Data products keep their items in tbm_data_pay_reso; DataRows turns them into rows with way and
// plan names looked up in the pickers.
void TFrmTollExcept::buildDataFeeItems() {
    QList<DataRecord> records;
    for (const QStringList& r :
         read(QStringLiteral("select a.charge_item_id, a.charge_term, a.pay_cost_plan, a.cli_type, to_char(a.cli_value) no1, "
                             "to_char(a.fact_money) no2, b.acct_item_type_name, b.print_flag, b.payment_flag from tbm_data_pay_reso a, "
                             "tpm_acct_item_type b  where a.ework_id = ") +
              SqlText(orderCell(ocOrder)) + QStringLiteral("  and a.charge_item_id = b.acct_item_type_id  order by a.charge_item_id ")))
        records.append({r.value(0), r.value(1), r.value(2), r.value(4), r.value(5), r.value(6), r.value(7)});
    dataRows_ = DataRows(
        records, login().cityid, [this](const QString& way) { return wayName(way); },
        [this](const QString& plan) { return pickerName(ui->cbcostplan, plan); });
    showDataRows();
}

// Rows of an order already paid or finished are read back from tbm_pay_info with their amounts,
// way and state, so the screen shows what was stored.
void TFrmTollExcept::loadSavedRows() {
    QList<SavedRow> saved;
    for (const QStringList& r :
         read(QStringLiteral("select to_char(a.pay_sub_id) no,to_char(a.pay_sub_cash) no1,to_char(a.must_cash) no2,to_char(a.favour_cash) "
                             "no3, a.initial_type_id, a.state, b.print_flag, to_char(a.pay_record) no4,b.acct_item_type_name from "
                             "tbm_pay_info a, tpm_acct_item_type b  where a.pay_sub_id = b.acct_item_type_id and a.ework_id = ") +
              SqlText(orderCell(ocOrder)))) {
        saved.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6), r.value(8)});
    }
    rows_ = SavedRows(saved, [this](const QString& way) { return wayName(way); });
    showFeeRows();
}

// tollList_ holds the service's item names with the due amounts after deposits were merged.
void TFrmTollExcept::showTollList() {
    ui->LvTollList->clear();
    for (const auto& [name, price] : tollList_) addRow(ui->LvTollList, {name, price.fenText()});
}

// ListView1 and the hidden LvSelectedTollList show the same rows. Surplus items are deleted from
// the end first, so row i of each list always shows rows_[i], which the inline editors rely on.
void TFrmTollExcept::showFeeRows() {
    for (QTreeWidget* list : {ui->ListView1, ui->LvSelectedTollList}) {
        while (list->topLevelItemCount() > rows_.size()) delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
        for (int i = 0; i < rows_.size(); ++i) {
            setRow(list, i, rows_[i].cells());
            // Column 10 holds the state; FeeStateColour gives a colour only for some states.
            if (const std::optional<QColor> colour = FeeStateColour(rows_[i].state))
                list->topLevelItem(i)->setForeground(10, *colour);
        }
    }
    refreshTotals();
}

void TFrmTollExcept::showDataRows() {
    QTreeWidget* list = ui->ListVwdatatoll;
    while (list->topLevelItemCount() > dataRows_.size()) delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    for (int i = 0; i < dataRows_.size(); ++i) {
        setRow(list, i, dataRows_[i].cells());
        if (const std::optional<QColor> colour = FeeStateColour(dataRows_[i].state)) list->topLevelItem(i)->setForeground(9, *colour);
    }
    refreshTotals();
}

// The totals follow the list that is in use; dataProduct_ decides which.
void TFrmTollExcept::refreshTotals() {
    const Totals t = dataProduct_ ? ComputeTotals(dataRows_) : ComputeTotals(rows_);
    ui->EditToCharge->setText(t.due.fenText());
    ui->EditFactCharge->setText(t.fact.fenText());
    ui->EditFavoure->setText(t.favour.fenText());
    ui->Editdeal->setText(t.deal.fenText());
}

// =======================================================================================
// Discounts

int TFrmTollExcept::favourRowOfSelected() const {
    const QTreeWidgetItem* item = selectedOrder();
    return item ? ui->ListVwoper->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// True when the current CbFavourable entry has a code part; runDiscountMode then leaves the server
// re-evaluation out.
bool TFrmTollExcept::hasRuleCode() const {
    return !codeOf(ui->CbFavourable->currentText()).isEmpty();
}

// Looks for rules in force at the server's current time for the order's action type and product at
// the operator's branch; only rules for item 1155 count. Each such rule is listed in LVTeshu,
// shown in Edtfavoural and stored with flag "0" on every LVFavourName row whose order equals this
// one.
bool TFrmTollExcept::orderDiscountLookup() {
    const QTreeWidgetItem* item = selectedOrder();
    if (!item) return false;
    // Both bounds use the server's clock, passed in as text in the form 'yyyy-mm-dd hh24:mi:ss',
    // so the client's clock plays no part.
    const QString now = TGloble::GetServerTime();
    const QString branch = SqlText(login().gs_PBranch_Cur);
    const QString sql =
        QStringLiteral("select distinct a.FAVOUR_RULE_ID,b.favour_rule_name,ACCT_ITEM_TYPE_ID from tpm_favour_toll a, tpm_favour b  "
                       "where to_char(a.ACTION_TYPE_ID) = ") +
        SqlText(item->text(ocActionType + 1)) + QStringLiteral(" AND to_char(a.PRODUCT_ID) = ") + SqlText(item->text(ocProduct + 1)) +
        QStringLiteral(" AND a.OBJECT_ID = ") + branch +
        QStringLiteral(" and a.FAVOUR_RULE_ID = b.FAVOUR_RULE_ID and b.OBJECT_ID = ") + branch +
        QStringLiteral("  and b.exp_date >= to_date(") + SqlText(now) + QStringLiteral(", 'yyyy-mm-dd hh24:mi:ss') ") +
        QStringLiteral(" and b.eff_date <= to_date(") + SqlText(now) + QStringLiteral(", 'yyyy-mm-dd hh24:mi:ss') ");
    bool found = false;
    const QString order = item->text(ocOrder + 1);
    for (const QStringList& r : read(sql)) {
        if (r.value(2) != QLatin1String("1155")) continue;
        found = true;
        addRow(ui->LVTeshu, {r.value(1), r.value(0)});
        ui->Edtfavoural->setText(r.value(1));
        for (int i = 0; i < ui->ListVwoper->topLevelItemCount(); ++i) {
            if (ui->ListVwoper->topLevelItem(i)->text(ocOrder + 1) != order) continue;
            if (QTreeWidgetItem* f = ui->LVFavourName->topLevelItem(i)) {
                f->setText(1, r.value(1));
                f->setText(2, r.value(0));
                f->setText(3, QStringLiteral("0"));
            }
        }
    }
    return found;
}

// The order's initial discount (INIT_PAY_FLAG '1') is fixed, so the picker button and the name
// field are locked; selecting another order unlocks them.
void TFrmTollExcept::showInitialDiscount() {
    ui->BitBtnselfavour->setEnabled(false);
    ui->Edtfavoural->setEnabled(false);
    ui->Edtfavoural->setText(first(QStringLiteral("select  favour_rule_name  from tpm_favour where FAVOUR_RULE_ID in ( select PAY_IDEA_ID "
                                                  "from tbm_user_favour where ework_id=") +
                                   SqlText(cur_.order) +
                                   QStringLiteral(" and INIT_PAY_FLAG='1' and state='1'    AND action_flag='1' ) and rownum = 1 ")));
}

// Rebuilds the fee items, then applies the rules picked for the order in their seq order. Rows
// with an unknown item name are named through the lookup passed in. The names of the applied rules
// follow the last LVTeshu name in Edtfavoural, and CbFavourable gets one entry per rule id
// ApplyDiscountRules returns.
void TFrmTollExcept::applyDiscounts() {
    buildFeeItems();
    const QString order = cur_.order;
    QStringList ids, quoted;
    for (const QStringList& r : read(QStringLiteral("select pay_idea_id from tbm_user_favour where ework_id = ") + SqlText(order) +
                                     QStringLiteral(" and init_pay_flag = '1'  AND action_flag='1' order by seq"))) {
        ids << r.value(0);
        quoted << SqlText(r.value(0));
    }
    QList<DiscountRule> rules;
    // With no picked rule the rule query is skipped; its IN list would otherwise be empty.
    if (!ids.isEmpty()) {
        const QString branch = SqlText(login().gs_PBranch_Cur);
        for (const QStringList& r :
             read(QStringLiteral("SELECT a.favour_rule_id,a.acct_item_type_id,a.favour_value,a.favour_type,a.product_id,b.favour_rule_name "
                                 "FROM tpm_favour_toll a, tpm_favour b WHERE a.favour_rule_id=b.favour_rule_id AND a.object_id = ") +
                  branch + QStringLiteral(" and to_char(action_type_id) = ") + SqlText(cur_.actionType) +
                  QStringLiteral(" and to_char(product_id) = ") + SqlText(cur_.product) + QStringLiteral(" and b.object_id = ") + branch +
                  QStringLiteral(" AND a.favour_rule_id IN (") + quoted.join(QLatin1Char(',')) + QStringLiteral(") ")))
            rules.append({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
    }
    const DiscountResult result = ApplyDiscountRules(
        rows_, rules, ids.join(QLatin1Char(',')),
        [](const QString& code) {
            return first(QStringLiteral("select acct_item_type_name from tpm_acct_item_type where to_char(acct_item_type_id) =") + SqlText(code));
        },
        [this](const QString& way) { return wayName(way); });
    ui->CbFavourable->clear();
    for (const auto& [name, id] : result.pickerItems)
        common::AddPaddedItem(ui->CbFavourable, common::PaddedItem(name, id, common::kParamPadding));
    if (ui->CbFavourable->count() > 0) ui->CbFavourable->setCurrentIndex(0);
    // The names follow the order's 1155 rule shown by the lookup; applying again does not repeat them.
    const int teshu = ui->LVTeshu->topLevelItemCount();
    ui->Edtfavoural->setText((teshu > 0 ? ui->LVTeshu->topLevelItem(teshu - 1)->text(0) : QString()) + result.names);

    // The prepaid row, once (the build above has added it already unless the action type is 74
    // or 35); on a prepaid PHS (product 4) it takes the place of the prepaid call fee 1059.
    ScreenFacts facts(order);
    const bool prepaid = IndexOfCode(rows_, QStringLiteral("1129")) >= 0 || AddPrepaidRow(rows_, facts, counterWayName());
    if (prepaid && cur_.product == QLatin1String("4")) {
        if (const int i = IndexOfCode(rows_, QStringLiteral("1059")); i >= 0) rows_.removeAt(i);
    }
    // Item 1165 limits the prepayment according to character 8 of the site attribute of the
    // order's branch.
    if (IndexOfCode(rows_, QStringLiteral("1165")) >= 0) ApplyPrepaymentFloor(rows_, facts.siteAttr8());
    showFeeRows();
}

// Asks MBM_04_0015 to re-evaluate the order's discounts; a failed attach, buffer or call stops
// without a message, and only a failed commit shows message 41.
void TFrmTollExcept::reevaluateDiscounts() {
    const QString address = TGloble::addresses().TBMAddr;
    if (!TGloble::TuxAttachBegin30(address)) return;
    if (!TGloble::TuxAllocBuffers(1024)) return;
    TGloble::TuxAddField(fml::FIELD(1), cur_.order);
    if (!TGloble::TuxCall(QStringLiteral("MBM_04_0015"), QString(), this)) return;
    const QString result = TGloble::TuxReplyField(fml::FIELD(1)).left(10);  // nothing on the screen reads it
    Q_UNUSED(result);
    TGloble::TuxFreeBuffers();
    if (!TGloble::TuxCommit()) say(this, QStringLiteral("错误提示"), common::ChargeMessage(41), ui::Icon::Error);
}

// Sends the PHS rule change of a number-change order (action type 79, rules 99 to 103) to
// MBM_06_0011: two occurrences of FIELD1-FIELD6, item 1156 then item 1157.
static bool SendPhsRuleChange(QWidget* owner, const QString& order, const QString& rule, const QString& mode) {
    static const QHash<QString, QPair<QString, QString>> amounts = {
        {QStringLiteral("99"), {QStringLiteral("300"), QStringLiteral("50")}},
        {QStringLiteral("100"), {QStringLiteral("500"), QStringLiteral("125")}},
        {QStringLiteral("101"), {QStringLiteral("500"), QStringLiteral("125")}},
        {QStringLiteral("102"), {QStringLiteral("5000"), QStringLiteral("2700")}},
        {QStringLiteral("103"), {QStringLiteral("10000"), QStringLiteral("6700")}},
    };
    // A rule missing from the table gives empty amounts for both items.
    const auto a = amounts.value(rule.trimmed());
    if (!TGloble::TuxAttachBegin(TGloble::addresses().TBMAddr)) return false;
    if (!TGloble::TuxAllocBuffers(102400)) return false;
    // Both item records are added to the same buffer, so each of FIELD1-FIELD6 carries two
    // occurrences, 1156 first.
    for (const auto& [item, amount] : {QPair<QString, QString>{QStringLiteral("1156"), a.first},
                                       QPair<QString, QString>{QStringLiteral("1157"), a.second}}) {
        const QStringList values = {order, item, amount, QString(), rule, mode};
        for (int n = 1; n <= values.size(); ++n) TGloble::TuxAddField(fml::FIELD(n), values[n - 1]);
    }
    if (!TGloble::TuxCall(QStringLiteral("MBM_06_0011"), QString(), owner)) return false;
    TGloble::TuxFreeBuffers();
    return TGloble::TuxCommit();
}

// Lets the operator pick a discount rule for the selected non-data order, stores it with
// MBM_04_0032, sends the rule change of a number change when needed, reapplies the discounts and
// marks the order's LVFavourName row as picked (flag "1").
void TFrmTollExcept::BitBtnselfavourClick() {
    closeEditors();
    const QTreeWidgetItem* item = selectedOrder();
    if (!item || dataProduct_) return;
    const QString order = orderCell(ocOrder);
    // An order that holds rule 420 or 423 of project 4 with init flag '6' may not pick another
    // rule.
    const QString school = first(QStringLiteral("select count(*)   FROM tbm_user_favour  WHERE init_pay_flag='6' AND pay_idea_id IN "
                                                "('420','423') AND project_id='4'   AND action_flag='1'   AND ework_id=") +
                                 SqlText(order));
    if (school.toInt() > 0) {
        say(this, QStringLiteral("系统提示"), QStringLiteral("你已经选了校灵通04优惠,不能再选择其他优惠"));
        return;
    }
    const int f = favourRowOfSelected();
    QTreeWidgetItem* favourRow = f >= 0 ? ui->LVFavourName->topLevelItem(f) : nullptr;
    const QString currentRule = favourRow ? favourRow->text(2) : QString();
    copyCurrentOrder();

    // The dialog receives the current rule; the picked rule and PHS serial are kept in
    // favourRuleId_ and phsSerial_ for the checks, the agreement registration and the invoice.
    TFrmselfavour dialog(cur_.actionType, cur_.product, order, currentRule, this);
    if (dialog.exec() != QDialog::Accepted) return;
    favourRuleId_ = dialog.RuleId;
    phsSerial_ = dialog.PhsSerial;
    const QString picked = dialog.RuleId.trimmed();

    auto phsRule = [](const QString& r) { return oneOf(r.trimmed(), {"99", "100", "101", "102", "103"}); };
    // Only a changed rule of a number change (action type 79) touching rules 99-103 is sent.
    // Picking a rule sends it with mode "4"; clearing the rule (empty pick) sends the old rule
    // with mode "3". A failed send stops before the discount record is stored.
    if (picked != currentRule && cur_.actionType == QLatin1String("79") && (phsRule(picked) || phsRule(currentRule))) {
        const bool newRule = !picked.isEmpty();
        if (!SendPhsRuleChange(this, order, newRule ? picked : currentRule, newRule ? QStringLiteral("4") : QStringLiteral("3")))
            return;
    }

    // The order's discount record.
    if (!TGloble::TuxAttachBegin30(TGloble::addresses().TBMAddr)) return;
    if (!TGloble::TuxAllocBuffers(10240)) return;
    // Sixteen fields in order: the order at FIELD1, city, branch and application at FIELD5-FIELD7,
    // the picked rule at FIELD9, the product at FIELD14, and "1" at FIELD15 and FIELD16.
    const QStringList fields = {order,   QString(), QString(), QString(),  login().cityid, login().gs_PBranch_Cur,
                                ui->Edtaskid->text().trimmed(), QString(), picked, QString(), QString(), QString(),
                                QString(), cur_.product, QStringLiteral("1"), QStringLiteral("1")};
    for (int n = 1; n <= fields.size(); ++n) TGloble::TuxAddField(fml::FIELD(n), fields[n - 1]);
    if (!TGloble::TuxCall(QStringLiteral("MBM_04_0032"), QString(), this)) return;
    TGloble::TuxFreeBuffers();
    if (!TGloble::TuxCommit()) {
        say(this, QStringLiteral("错误提示"), QStringLiteral("保存数据失败"), ui::Icon::Error);
        return;
    }
    // Rebuilds the rows with the stored rule before the product 4 adjustment below removes item
    // 1059.
    applyDiscounts();
    const bool lowRule = (picked >= QLatin1String("2") && picked <= QLatin1String("9")) ||
                         (picked >= QLatin1String("13") && picked <= QLatin1String("16"));
    if (lowRule && cur_.product == QLatin1String("4")) {
        if (const int i = IndexOfCode(rows_, QStringLiteral("1059")); i >= 0) rows_.removeAt(i);
        showFeeRows();
    }
    // Flag "1" tells runDiscountMode to apply this rule the next time the order's fee items are
    // loaded.
    if (favourRow) {
        favourRow->setText(1, dialog.RuleName);
        favourRow->setText(2, picked);
        favourRow->setText(3, QStringLiteral("1"));
    }
    // The order number from the detail field goes as FIELD1 to MBM_01_0145 on the public address
    // once the rule is stored.
    TGloble::PutField(1, ui->Edtorderid->text().trimmed());
    TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0145"), 1048576, 4);
}

// Opens the agreement details of the order's protocol; nothing happens without a protocol id.
void TFrmTollExcept::BitBtnproClick() {
    const QString id = ui->Edtprotype->text().trimmed();
    if (id.isEmpty()) return;
    TfrmAcceptPortInfo dialog(id, QStringLiteral("2"), this);
    dialog.exec();
}

// =======================================================================================
// Other fees, popup menu

void TFrmTollExcept::BitBtnotherClick() {
    closeEditors();
    if (!selectedOrder() || !siteAllowed()) return;
    // Orders in pay status "1"-"3" already have saved rows and take no other fees (message 45).
    if (oneOf(orderCell(ocPayStatus), {"1", "2", "3"})) {
        message(this, 45);
        return;
    }
    TFrmothertoll dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QList<OtherFee> fees = dialog.Fees();
    // Every fee is checked before any is added, so one duplicate item code rejects the whole
    // selection.
    for (const OtherFee& fee : fees) {
        const bool listed = dataProduct_ ? std::any_of(dataRows_.begin(), dataRows_.end(),
                                                       [&](const DataFeeRow& r) { return r.code == fee.itemId; })
                                         : IndexOfCode(rows_, fee.itemId) >= 0;
        if (listed) {
            say(this, QStringLiteral("提示信息"),
                fee.name + QStringLiteral("已存在已有费用科目中，不能添加!") + QLatin1Char('\n') +
                    QStringLiteral("注意:添加其他费用必须是非已有费用科目。"),
                ui::Icon::Warning);
            return;
        }
    }
    // Data rows get plan "1", threshold "100" and basic "0"; the note repeats the plan.
    for (const OtherFee& fee : fees) {
        if (dataProduct_) {
            DataFeeRow r;
            r.name = fee.name;
            r.due = Money::fromText(fee.due);
            r.favour = Money::fromText(fee.discount);
            r.fact = Money::fromText(fee.received);
            r.code = fee.itemId;
            r.way = fee.payWayCode;
            r.wayName = fee.payWayName;
            r.plan = QStringLiteral("1");
            r.planName = pickerName(ui->cbcostplan, r.plan);
            r.threshold = QStringLiteral("100");
            r.basic = QStringLiteral("0");
            r.note = r.plan;
            dataRows_ << r;
            continue;
        }
        FeeRow r;
        r.name = fee.name;
        r.due = Money::fromText(fee.due);
        r.favour = Money::fromText(fee.discount);
        r.fact = Money::fromText(fee.received);
        r.code = fee.itemId;
        r.way = fee.payWayCode;
        r.wayName = fee.payWayName;
        rows_ << r;
    }
    if (dataProduct_)
        showDataRows();
    else
        showFeeRows();
}

// The account dialog works only on a row collected next month; any other row or no selection shows
// message 32.
void TFrmTollExcept::N1Click() {
    closeEditors();
    if (!selectedOrder() || !siteAllowed()) return;
    const int i = ui->ListView1->indexOfTopLevelItem(ui->ListView1->currentItem());
    if (i < 0 || i >= rows_.size() || rows_[i].way != kWayNextMonth) {
        message(this, 32);
        return;
    }
    // The dialog frees itself on close.
    auto* dialog = new TFrmacct(orderCell(ocOrder), rows_[i].name, rows_[i].code, rows_[i].fact.fenText(), this);
    dialog->exec();
}

void TFrmTollExcept::N2Click() { BitBtnotherClick(); }

// DeleteRefusal returns a message number, zero when the row may be deleted.
void TFrmTollExcept::N3Click() {
    closeEditors();
    if (!siteAllowed()) return;
    const int i = ui->ListView1->indexOfTopLevelItem(ui->ListView1->currentItem());
    if (i < 0 || i >= rows_.size()) return;
    if (const int refusal = DeleteRefusal(rows_[i])) {
        message(this, refusal);
        return;
    }
    rows_.removeAt(i);
    showFeeRows();
}

// The popup's "all rows to one collection way" entries.
void TFrmTollExcept::moveAllRowsTo(const QString& way, bool keepFree) {
    closeEditors();
    if (!siteAllowed()) return;
    MoveAllTo(rows_, way, wayName(way), keepFree);
    showFeeRows();
}

void TFrmTollExcept::N4Click() { moveAllRowsTo(kWayNextMonth, true); }

void TFrmTollExcept::N5Click() { moveAllRowsTo(kWayInstallTeam, false); }

void TFrmTollExcept::N6Click() { moveAllRowsTo(kWayAfterInstall, false); }

void TFrmTollExcept::N7Click() { moveAllRowsTo(kWayCounter, true); }

// =======================================================================================
// Inline editors

void TFrmTollExcept::closeEditors() {
    if (ui->Editfactmoney->isVisible()) EditfactmoneyExit();
    ui->cbinitial->hide();
    ui->chkselect->hide();
    editRow_ = -1;
}

// The editor is reparented to the list it edits; chkselectExit later tells the fee list from the
// data list by this parent.
void TFrmTollExcept::placeEditor(QWidget* editor, QTreeWidget* list, const QModelIndex& index) {
    editor->setParent(list->viewport());
    // Over the cell, at least as tall as the editor needs (the rows are low) and the picker
    // wide enough for the names of the ways.
    QRect cell = list->visualRect(index);
    if (editor == ui->cbinitial) cell.setWidth(std::max(cell.width(), 120));
    const int height = std::max(cell.height(), editor->sizeHint().height());
    // Grows the rect evenly above and below the cell. Example: a 18-pixel row and a 24-pixel
    // editor give height 24 with the top moved up by 3 pixels; a top above the viewport is moved
    // down to 0.
    cell.adjust(0, -(height - cell.height()) / 2, 0, 0);
    cell.setHeight(height);
    if (cell.top() < 0) cell.moveTop(0);
    editor->setGeometry(cell);
    editor->show();
    editor->raise();
    editor->setFocus();
}

// Opens the editor of the clicked fee row's column; each column is editable only when its check
// allows it for that row.
void TFrmTollExcept::LvSelectedTollListDblClick(const QModelIndex& index) {
    closeEditors();
    if (dataProduct_ || !index.isValid() || index.row() >= rows_.size()) return;
    const FeeRow& row = rows_[index.row()];
    // The cells the editors cover: 实收 (sub-item 2), 付款方式 (4), 打印 (5).
    const int column = index.column();
    // editRow_ is the rows_ index the editors write to; closeEditors resets it to -1.
    editRow_ = index.row();
    if (column == 3) {
        if (!AmountEditable(row, cur_.actionType)) return;
        ui->Editfactmoney->setText(row.fact.fenText());
        placeEditor(ui->Editfactmoney, ui->ListView1, index);
        ui->Editfactmoney->selectAll();
    } else if (column == 5) {
        if (!WayEditable(row, cur_.actionType, cur_.product)) return;
        // While exception handling is offered, the way may be changed only after chkexcept is
        // ticked.
        if (ui->chkexcept->isEnabled() && !ui->chkexcept->isChecked()) return;
        selectCode(ui->cbinitial, row.way);
        placeEditor(ui->cbinitial, ui->ListView1, index);
    } else if (column == 6) {
        if (!PrintEditable(row)) return;
        ui->chkselect->setChecked(row.print == QLatin1String("1"));
        placeEditor(ui->chkselect, ui->ListView1, index);
    }
}

// Data rows allow only their print flag (column 8) to be changed.
void TFrmTollExcept::ListVwdatatollDblClick(const QModelIndex& index) {
    closeEditors();
    if (!index.isValid() || index.row() >= dataRows_.size() || index.column() != 8) return;
    editRow_ = index.row();
    ui->chkselect->setChecked(dataRows_[index.row()].print == QLatin1String("1"));
    placeEditor(ui->chkselect, ui->ListVwdatatoll, index);
}

// Applies the amount on each keystroke so the totals follow the typing; a changed amount also sets
// the row to be printed.
void TFrmTollExcept::EditfactmoneyChange() {
    common::NumericEditFilter(ui->Editfactmoney, true, true);
    if (editRow_ < 0 || editRow_ >= rows_.size()) return;
    if (ApplyFactAmount(rows_, editRow_, ui->Editfactmoney->text())) {
        rows_[editRow_].print = QStringLiteral("1");
        showFeeRows();
    }
}

void TFrmTollExcept::EditfactmoneyExit() {
    // hide() below moves the focus away, and the FocusOut would call this method again; the flag
    // stops the second run.
    if (applyingEdit_) return;
    applyingEdit_ = true;
    if (editRow_ >= 0 && editRow_ < rows_.size() && ApplyFactAmount(rows_, editRow_, ui->Editfactmoney->text())) {
        rows_[editRow_].print = QStringLiteral("1");
        showFeeRows();
    }
    ui->Editfactmoney->hide();
    applyingEdit_ = false;
}

void TFrmTollExcept::cbinitialExit() {
    // The way's code and name are both taken from the picker entry; the name is what the row
    // shows.
    if (editRow_ >= 0 && editRow_ < rows_.size() && ui->cbinitial->currentIndex() >= 0) {
        const QString way = codeOf(ui->cbinitial->currentText());
        rows_[editRow_].way = way;
        rows_[editRow_].wayName = nameOf(ui->cbinitial->currentText());
        showFeeRows();
    }
    ui->cbinitial->hide();
}

// The box's parent tells which list it was placed on, so the flag goes to dataRows_ or rows_.
void TFrmTollExcept::chkselectExit() {
    const QString print = ui->chkselect->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (ui->chkselect->parentWidget() == ui->ListVwdatatoll->viewport()) {
        if (editRow_ >= 0 && editRow_ < dataRows_.size()) {
            dataRows_[editRow_].print = print;
            showDataRows();
        }
        return;
    }
    if (editRow_ >= 0 && editRow_ < rows_.size()) {
        rows_[editRow_].print = print;
        showFeeRows();
    }
}

void TFrmTollExcept::chkexceptClick() { ui->BitBtnexcept->setEnabled(ui->chkexcept->isChecked()); }

// =======================================================================================
// Commit (collected or saved) and closing

namespace {

// An optional action run inside each direct transaction after the call has succeeded and before
// the commit; empty by default.
std::function<void()>& beforeCommitHook() {
    static std::function<void()> hook;
    return hook;
}

// One request built directly in FML32 and committed in a transaction of 30 seconds on TBMAddr.
struct DirectCommit {
    enum Result { Ok, CallFailed, ReplyIncomplete, CommitFailed } result = Ok;
    QString text;            // the server's or the transport's text of a failed call
    QString field1, field2;  // reply FIELD1 (up to 10 characters) and FIELD2 (up to 60)
};

// Opens its own connection on TBMAddr, sends one FML32 request in a 30-second transaction and
// commits. Each failure aborts a begun transaction, closes the connection and returns a result
// with a text; on success field1 and field2 hold the reply when readResults asks for them.
DirectCommit commitDirect(const QString& service, const QList<QPair<int, QString>>& fields, long requestSize,
                          long replySize, bool readResults) {
    DirectCommit out;
    // Ends any connection left open so the WSNADDR set below takes effect.
    atmi::tpterm();
    const QByteArray env = (QStringLiteral("WSNADDR=//") + TGloble::addresses().TBMAddr).toUtf8();
    auto fail = [&](DirectCommit::Result r, const QString& text) {
        out.result = r;
        out.text = text;
        return out;
    };
    if (atmi::tuxputenv(env.constData()) != 0 || atmi::tpinit(nullptr) != 1)
        return fail(DirectCommit::CallFailed, TGloble::TuxErrorText());
    std::unique_ptr<fml::Buffer> request(atmi::tpalloc("FML32", nullptr, requestSize));
    std::unique_ptr<fml::Buffer> reply(atmi::tpalloc("FML32", nullptr, replySize));
    if (!request || !reply) {
        atmi::tpterm();
        return fail(DirectCommit::CallFailed, TGloble::TuxErrorText());
    }
    // Fields are added in list order; a repeated number adds another occurrence of that field.
    for (const auto& [n, value] : fields) {
        const QByteArray v = value.toUtf8();
        fml::Fadd32(request.get(), fml::FIELD(n), std::string(v.constData(), std::size_t(v.size())));
    }
    if (atmi::tpbegin(30, 0) == -1) {
        const QString text = TGloble::TuxErrorText();
        atmi::tpterm();
        return fail(DirectCommit::CallFailed, text);
    }
    fml::Buffer* answer = reply.get();
    long length = replySize;
    const QByteArray name = service.toUtf8();
    // On failure the service's RETMSG, when the reply has one, is shown in place of the transport
    // error.
    if (atmi::tpcall(name.constData(), request.get(), 0, &answer, &length, 0) == -1) {
        const QString transport = TGloble::TuxErrorText();
        std::string message;
        if (answer) fml::Fget32(answer, fml::RETMSG, 0, message);
        atmi::tpabort(0);
        atmi::tpterm();
        const QString text = QString::fromStdString(message).trimmed();
        return fail(DirectCommit::CallFailed, text.isEmpty() ? transport : text);
    }
    // Both FIELD1 and FIELD2 must be in the reply, else the transaction is aborted with
    // ReplyIncomplete.
    if (readResults) {
        std::string f1, f2;
        if (fml::Fget32(answer, fml::FIELD(1), 0, f1) != 1 || fml::Fget32(answer, fml::FIELD(2), 0, f2) != 1) {
            atmi::tpabort(0);
            atmi::tpterm();
            return fail(DirectCommit::ReplyIncomplete, QStringLiteral("获取数据失败"));
        }
        out.field1 = QString::fromStdString(f1).left(10);
        out.field2 = QString::fromStdString(f2).left(60);
    }
    if (beforeCommitHook()) beforeCommitHook()();
    if (atmi::tpcommit(0) == -1) {
        atmi::tpabort(0);
        atmi::tpterm();
        return fail(DirectCommit::CommitFailed, QStringLiteral("保存数据失败"));
    }
    atmi::tpterm();
    return out;
}

const QString kErrorTitle = QStringLiteral("错误提示");
const QString kCheckTitle = QStringLiteral("提示信息");

}  // namespace

// Installs the action commitDirect runs just before each commit; an empty function removes it.
void TFrmTollExcept::setBeforeCommitHook(std::function<void()> hook) { beforeCommitHook() = std::move(hook); }

// Collects the charge; batch mode (all orders of the application) applies only while RbByAskId is
// both checked and enabled.
void TFrmTollExcept::BitBtnokClick() {
    closeEditors();
    if (!commonChecks(CommitMode::Collect)) return;
    if (ui->RbByAskId->isChecked() && ui->RbByAskId->isEnabled())
        commitBatch(CommitMode::Collect);
    else
        commitSingle(CommitMode::Collect);
}

// Saves the charge without collecting it; the same checks run, except those that apply to
// collection only.
void TFrmTollExcept::BitBtncalClick() {
    closeEditors();
    if (!commonChecks(CommitMode::Save)) return;
    if (ui->RbByAskId->isChecked() && ui->RbByAskId->isEnabled())
        commitBatch(CommitMode::Save);
    else
        commitSingle(CommitMode::Save);
}

// Checks shared by collect and save: the staff restriction of city "05", a selected order, and the
// fixed-line prepayment of item 1165. Saving stops after these; collecting also refuses rows
// collected after installation and checks the partner agreement of action type "1".
bool TFrmTollExcept::commonChecks(CommitMode mode) {
    const QStringList ways = dataProduct_ ? WaysOf(dataRows_) : WaysOf(rows_);
    // 1. Staff restriction of city 05.
    if (login().cityid == QLatin1String("05")) {
        const QString count = first(QStringLiteral("select count(*) from tsm_staff where site_id='05000021' and staff_id=") +
                                    SqlText(login().StaffId));
        if (StaffRestricted(login().cityid, count, ways)) {
            say(this, QStringLiteral("系统提示"), QStringLiteral("非10060的员工只能营业前台收费"));
            return false;
        }
    }
    // 2. An order, and its fixed-line prepayment.
    if (!selectedOrder()) {
        say(this, kCheckTitle, QStringLiteral("请选择一条有效的业务记录"));
        return false;
    }
    if (!dataProduct_ && IndexOfCode(rows_, QStringLiteral("1165")) >= 0) {
        ScreenFacts facts(orderCell(ocOrder));
        if (const auto refusal = FixedLinePrepaymentRefusal(rows_, orderCell(ocActionType), facts.siteAttr8())) {
            say(this, kCheckTitle, *refusal);
            return false;
        }
    }
    if (mode == CommitMode::Save) return true;
    // 3. Collected after installation: saved, not collected.
    if (ways.contains(kWayAfterInstall)) {
        say(this, QStringLiteral("系统提示"), QStringLiteral("装通后收费请点击保存费用"));
        return false;
    }
    // 4. The business-partner agreement.
    if (orderCell(ocActionType) == QLatin1String("1")) {
        const QString order = orderCell(ocOrder);
        PartnerFacts f;
        const Rows confer = read(QStringLiteral("select confer_id from tbm_intell_reso where ework_id= ") + SqlText(order) +
                                 QStringLiteral(" and state='1'"));
        f.agreementNo = confer.isEmpty() ? QString() : confer.last().value(0);
        // favourRuleId_ is the rule picked in the dialog during this screen's life; without one,
        // the gift rule (favour 73 with init flag '6') is looked up from the order.
        const QString rule = favourRuleId_.trimmed();
        f.ruleChosen = !rule.isEmpty();
        if (f.ruleChosen)
            f.chosenFavourId = first(QStringLiteral("select distinct favour_id from tpm_favour where favour_rule_id= ") + SqlText(rule) +
                                     QStringLiteral(" "));
        if (!f.agreementNo.trimmed().isEmpty()) {
            const Rows type = read(
                QStringLiteral(" select a.confer_no, a.confer_type_id, a.confer_city_id,  a.unreal_num, a.unreal_city_id,  a.confer_name, "
                               "a.confer_info, a.confer_start_date, a.confer_end_date, a.note,  a.note_one, a.note_two, a.note_three, "
                               "a.staff_id, a.oper_date,  a.site_id, a.deposit_id, b.value  from tbm_vphs_confer a , tsm_para_value b  "
                               "where a.confer_no = ") +
                SqlText(f.agreementNo) + QStringLiteral(" and a.confer_city_id = ") + SqlText(login().cityid) +
                QStringLiteral(" and a.confer_type_id = b.value_id and b.para_id = '599' "));
            f.agreementType = type.isEmpty() ? QString() : type.first().value(1);
            if (!f.ruleChosen) {
                for (const QStringList& r : read(QStringLiteral(" select distinct b.favour_id from tbm_user_favour a , tpm_pay b   where "
                                                                "a.ework_id = ") +
                                                 SqlText(order) +
                                                 QStringLiteral(" and a.pay_idea_id = b.pay_idea_id    AND a.action_flag='1' and "
                                                                "a.init_pay_flag = '6' and a.state = '1' ")))
                    if (r.value(0).trimmed() == QLatin1String("73")) f.orderHoldsGift = true;
            }
        }
        if (const auto refusal = PartnerRefusal(orderCell(ocActionType), f)) {
            say(this, kCheckTitle, *refusal);
            return false;
        }
    }
    return true;
}

// Runs only when PrepaidPhsRulesApply says the rows, product and action type need it; the facts
// come from the order's partner-number record and the first of its discount rows.
bool TFrmTollExcept::prepaidPhsCheck() {
    if (dataProduct_ || !PrepaidPhsRulesApply(rows_, orderCell(ocProduct), orderCell(ocActionType))) return true;
    const QString order = orderCell(ocOrder);
    PrepaidPhsFacts facts;
    facts.partnerNumber = !read(QStringLiteral("select favour_id from tbm_teluser_deil  where ework_id = ") + SqlText(order) +
                                QStringLiteral(" and state = '1' "))
                               .isEmpty();
    const Rows favour = read(QStringLiteral("select PAY_IDEA_ID , INIT_PAY_FLAG , FAVOUR_ID from tbm_user_favour  where ework_id = ") +
                             SqlText(order) + QStringLiteral(" and CITY_ID = ") + SqlText(login().cityid) +
                             QStringLiteral(" and state = '1' "));
    if (!favour.isEmpty()) {
        facts.initPayFlag = favour.first().value(1);
        facts.favourId = favour.first().value(2);
    }
    if (const auto refusal = PrepaidPhsRefusal(rows_, orderCell(ocProduct), orderCell(ocActionType), facts)) {
        say(this, kCheckTitle, *refusal);
        return false;
    }
    return true;
}

// For a fee order, a removal penalty on the user requires item 1161, and on product "3" a gift of
// rules 426-430 requires item 1162.
bool TFrmTollExcept::penaltyChecks() {
    if (dataProduct_) return true;
    const QString order = orderCell(ocOrder);
    const QString breaks = first(QStringLiteral("select count(*) from TBM_BREAK_CASH A, TCM_USER B WHERE B.EWORK_ID=") + SqlText(order) +
                                 QStringLiteral(" AND A.USER_ID=B.USER_ID AND b.action_type_id in (2,29,31)"));
    if (breaks.toInt() > 0 && IndexOfCode(rows_, QStringLiteral("1161")) < 0) {
        say(this, QStringLiteral("系统提示"), QStringLiteral("受理号码的用户,拆机存在违约,请添加科目[其他补费]收取违约金"));
        return false;
    }
    if (orderCell(ocProduct) == QLatin1String("3")) {
        const QString gift = first(QStringLiteral("select count(*) from tbm_user_favour where ework_id=") + SqlText(order) +
                                   QStringLiteral(" and favour_id=61 and init_pay_flag='6' and pay_idea_id between 426 and 430 and "
                                                  "state='1' and action_flag='1'"));
        if (gift.toInt() > 0 && IndexOfCode(rows_, QStringLiteral("1162")) < 0) {
            say(this, QStringLiteral("系统提示"), QStringLiteral("享受了装宽带送小灵通优惠活动，必须缴纳月租费"));
            return false;
        }
    }
    return true;
}

// Commits one order: a separate rule 98 discount when item 1155 is listed, then the charge itself
// through MBM_04_0029. Each call is its own transaction, so a failed charge does not undo the
// discount stored before it. On success the order row is marked finished with its new status, the
// rows are marked paid and the agreement discount is registered.
bool TFrmTollExcept::commitOrder(CommitMode mode, QString& newStatus) {
    const QString order = orderCell(ocOrder);
    // A handset deposit (1155) carries its own discount, rule 98.
    if (!dataProduct_ && IndexOfCode(rows_, QStringLiteral("1155")) >= 0) {
        // CbFavourable is replaced by rule 98 so the charge below sends it as its rule id.
        ui->CbFavourable->clear();
        common::AddPaddedItem(ui->CbFavourable,
                              common::PaddedItem(QStringLiteral("一岁更精彩小灵通赠送话费300元"), QStringLiteral("98"), common::kParamPadding));
        ui->CbFavourable->setCurrentIndex(0);
        const QList<QPair<int, QString>> discount = {
            {1, order}, {2, {}}, {3, {}}, {4, {}}, {5, login().cityid}, {6, login().gs_PBranch_Cur}, {7, orderCell(ocAskId)},
            {8, {}}, {9, QStringLiteral("98")}, {10, {}}, {11, {}}, {12, {}}, {13, {}}, {14, orderCell(ocProduct)},
            {15, QStringLiteral("1")}, {16, QStringLiteral("1")}};
        if (commitDirect(QStringLiteral("MBM_04_0032"), discount, 10240, 1024, false).result != DirectCommit::Ok) {
            say(this, kErrorTitle, QStringLiteral("保存优惠数据失败"), ui::Icon::Error);
            return false;
        }
    }
    const QStringList ways = dataProduct_ ? WaysOf(dataRows_) : WaysOf(rows_);
    // The new status depends on the mode and the collection ways of the rows; the status sent may
    // differ from it (SentPayStatus).
    newStatus = NewPayStatus(mode, ways);
    CommitInput in;
    in.order = order;
    in.askId = orderCell(ocAskId);
    in.staffId = login().StaffId;
    in.site = login().gs_PSite_Cur;
    in.cityId = login().cityid;
    in.bureauId = login().BureauId;
    in.toCharge = ui->EditToCharge->text();
    in.factCharge = ui->EditFactCharge->text();
    in.payWay = codeOf(ui->cbpaytype->currentText());
    in.sentStatus = SentPayStatus(newStatus, ways);
    in.ruleId = codeOf(ui->CbFavourable->currentText());
    in.hasRules = ui->CbFavourable->count() > 0;
    in.initialType = ui->edtinitial->text();
    in.agreementId = ui->Edtprotype->text().trimmed();
    in.lines = dataProduct_ ? CommitLines(dataRows_, newStatus) : CommitLines(rows_, newStatus);
    // The totals are sent as they appear in the total fields, so refreshTotals must have run after
    // the last row change.
    const DirectCommit done = commitDirect(QStringLiteral("MBM_04_0029"), CommitFields(in), 16384, 1024, true);
    if (done.result != DirectCommit::Ok) {
        say(this, kErrorTitle, done.text, ui::Icon::Error);
        return false;
    }
    // Keeps FIELD1 (up to 10 characters) and FIELD2 (up to 60) of the reply.
    commitResult1_ = done.field1;
    commitResult2_ = done.field2;

    // The order row and the rows paid now.
    if (QTreeWidgetItem* item = selectedOrder()) {
        item->setText(ocPayStatus + 1, newStatus);
        item->setText(ocPayStatusName + 1, pickerName(ui->cbpaystate, newStatus));
        // Finish "1" is what closeWhenSettled looks for, and StatusRefusal and BatchTakes read on
        // a later attempt.
        item->setText(ocFinish + 1, QStringLiteral("1"));
        ListVwoperCustomDrawSubItem(item);
    }
    if (dataProduct_) {
        MarkPaid(dataRows_, newStatus);
        showDataRows();
    } else {
        MarkPaid(rows_, newStatus);
        showFeeRows();
    }
    registerAgreementDiscount();
    return true;
}

void TFrmTollExcept::registerAgreementDiscount() {
    // Rules 17 to 35, by their number (as text "2" and "3" would fall between them too).
    bool number = false;
    const int rule = favourRuleId_.trimmed().toInt(&number);
    if (!number || rule < 17 || rule > 35) return;
    // Thirteen fields for MBM_01_0148: user, number, the order twice and the PHS serial among
    // them, run in its own transaction of 30 seconds.
    const QString order = orderCell(ocOrder);
    const QStringList values = {userId_, ui->Edtnum->text().trimmed(), QStringLiteral("6"), QStringLiteral("0"), QString(),
                                login().cityid, order, QString(), QString(), order, phsSerial_, QStringLiteral("6"),
                                QStringLiteral("0")};
    for (int n = 1; n <= values.size(); ++n) TGloble::PutField(n, values[n - 1]);
    TGloble::CallNamedServiceInTrans(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_01_0148"), 30, 1048576,
                                     TGloble::tmBeginCallCommit, 4);
}

// Commits the selected order after the site, status, prepaid PHS and (when collecting) penalty
// checks. A collected charge with new status "1" or "2" offers an invoice; the print outcome is
// recorded for fee orders only.
void TFrmTollExcept::commitSingle(CommitMode mode) {
    const bool collect = mode == CommitMode::Collect;
    if (!selectedOrder()) {
        message(this, 1);
        return;
    }
    if (!siteAllowed()) return;
    if (const int refusal = StatusRefusal(mode, orderCell(ocPayStatus), orderCell(ocFinish))) {
        message(this, refusal);
        return;
    }
    if (!prepaidPhsCheck()) return;
    if (collect && !penaltyChecks()) return;
    QString status;
    if (!commitOrder(mode, status)) return;
    message(this, collect ? 9 : 22);
    if (collect && (status == QLatin1String("1") || status == QLatin1String("2"))) {
        if (ui::dialogs().message(this, common::ChargeMessage(0), common::ChargeMessage(10), ui::Icon::Question,
                                  ui::Buttons::OkCancel) == ui::Button::Ok) {
            const bool printed = printInvoice(invoiceLines());
            if (!dataProduct_) recordPrint(orderCell(ocOrder), printed);
        }
    }
    closeWhenSettled();
}

// Commits every listed order of the application typed in Edtaskid once the operator confirms.
// Selecting each order runs ListVwoperSelectItem, which reloads its rows before the checks and the
// commit read them. Orders failing a check are skipped; each committed order keeps its invoice
// lines and, for fee orders, its item codes at the same index.
void TFrmTollExcept::commitBatch(CommitMode mode) {
    const bool collect = mode == CommitMode::Collect;
    const QString askId = ui->Edtaskid->text().trimmed();
    if (ui::dialogs().message(this, common::ChargeMessage(0), common::ChargeMessage(11) + askId, ui::Icon::Question,
                              ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    struct Committed {
        QString order, status;
        bool data = false;
        QList<common::InvoiceLine> lines;
        QStringList codes;
    };
    QList<Committed> committed;
    for (int i = 0; i < ui->ListVwoper->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->ListVwoper->topLevelItem(i);
        // Only the orders of the application the operator confirmed (a search by name or
        // number may list orders of several applications).
        if (item->text(ocAskId + 1).trimmed() != askId) continue;
        if (ui->ListVwoper->currentItem() != item) ui->ListVwoper->setCurrentItem(item);
        if (!BatchTakes(orderCell(ocSite), login().gs_PSite_Cur, orderCell(ocPayStatus), orderCell(ocFinish))) continue;
        if (!prepaidPhsCheck()) continue;
        if (collect && !penaltyChecks()) continue;
        QString status;
        if (!commitOrder(mode, status)) continue;
        // Captured right after the commit, because the next selection reloads rows_.
        Committed c{orderCell(ocOrder), status, dataProduct_, invoiceLines(), {}};
        if (!dataProduct_)
            for (const FeeRow& r : rows_) c.codes << r.code;
        committed << c;
    }
    if (committed.isEmpty()) {
        message(this, 15, ui::Icon::Warning);
        return;
    }
    QStringList orders;
    for (const Committed& c : committed) orders << c.order;
    say(this, common::ChargeMessage(0), BatchSummary(mode, askId, orders));
    // Saving prints nothing; the screen closes after the summary.
    if (!collect) {
        close();
        return;
    }
    const ui::Button choice = ui::dialogs().message(this, common::ChargeMessage(0), BatchPrintQuestion(), ui::Icon::Question,
                                                    ui::Buttons::YesNoCancel);
    // Only orders whose new status is "1" or "2" are invoiced.
    QList<Committed> paid;
    for (const Committed& c : committed)
        if (c.status == QLatin1String("1") || c.status == QLatin1String("2")) paid << c;
    if (choice == ui::Button::Yes && !paid.isEmpty()) {
        // One invoice for the application: the lines of every order charged, one line per item.
        QList<common::InvoiceLine> lines;
        QStringList codes;
        for (const Committed& c : paid) {
            for (int k = 0; k < c.lines.size(); ++k) {
                const QString code = k < c.codes.size() ? c.codes[k] : QString();
                const int at = code.isEmpty() ? -1 : int(codes.indexOf(code));
                // Lines of the same item with the same print flag are summed. Example: order A has
                // item 1001 printed at 50 and order B has 1001 printed at 30, giving one line of
                // 80. Data orders have no codes, so their lines are never merged.
                if (at >= 0 && lines[at].printed == c.lines[k].printed) {
                    lines[at].amount += c.lines[k].amount;
                    continue;
                }
                lines << c.lines[k];
                codes << code;
            }
        }
        const bool printed = printInvoice(lines);
        for (const Committed& c : paid)
            if (!c.data) recordPrint(c.order, printed);
    } else if (choice == ui::Button::No) {
        // One invoice per paid order; each order is selected first because invoiceOf reads the
        // detail fields and pickers of the current order. Cancel prints nothing.
        for (const Committed& c : paid) {
            for (int i = 0; i < ui->ListVwoper->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = ui->ListVwoper->topLevelItem(i);
                if (item->text(ocOrder + 1) != c.order) continue;
                if (ui->ListVwoper->currentItem() != item) ui->ListVwoper->setCurrentItem(item);
                const bool printed = printInvoice(c.lines);
                if (!c.data) recordPrint(c.order, printed);
                break;
            }
        }
    }
    closeWhenSettled();
}

// Closes the screen only when no listed order has finish "0"; otherwise it stays open for the
// rest.
bool TFrmTollExcept::closeWhenSettled() {
    for (int i = 0; i < ui->ListVwoper->topLevelItemCount(); ++i)
        if (ui->ListVwoper->topLevelItem(i)->text(ocFinish + 1) == QLatin1String("0")) return false;
    close();
    return true;
}

// ---- the invoice

// The invoice shows what was received: a row not paid (carried into next month, free) keeps its
// line and is not printed, as a row whose print flag is "0".
QList<common::InvoiceLine> TFrmTollExcept::invoiceLines() const {
    // Every row gives a line so the amounts stay in place; a data row prints unless its flag is
    // "0", a fee row only when its flag is "1", and both only in state "1".
    QList<common::InvoiceLine> lines;
    if (dataProduct_) {
        for (const DataFeeRow& r : dataRows_)
            lines.append({r.name, r.fact, r.print != QLatin1String("0") && r.state == QLatin1String("1")});
    } else {
        for (const FeeRow& r : rows_) lines.append({r.name, r.fact, r.print == QLatin1String("1") && r.state == QLatin1String("1")});
    }
    return lines;
}

// Discount texts for products "3" and "4" only, from the order's current and past discount
// records; other products get none.
QList<common::InvoiceText> TFrmTollExcept::discountTexts() {
    QList<common::InvoiceText> texts;
    const QString product = orderCell(ocProduct);
    if (product != QLatin1String("3") && product != QLatin1String("4")) return texts;
    const QString order = ui->Edtorderid->text().trimmed();
    const QString q = SqlText(order);
    const QString branch = SqlText(login().gs_PBranch_Cur);
    const QString rule = favourRuleId_.trimmed();
    auto serialLine = [&]() {
        const QString serial = first(QStringLiteral("SELECT T_MEMO FROM TBM_PHSCORRNUM WHERE NEW_EWORK_ID = ") + q).trimmed();
        if (!serial.isEmpty()) texts.append({630, 380, QStringLiteral("phs串号：") + serial, 10});
    };
    // Two characters between "25" and "31" as text means exactly the rules 25 to 31; "3" or "250"
    // fail the size test. These rules get a fixed text and the serial only.
    if (rule >= QLatin1String("25") && rule <= QLatin1String("31") && rule.size() == 2) {
        texts += common::WrappedInvoiceText(product == QLatin1String("3") ? QStringLiteral("预存话费送小灵通（Ⅱ）（每月限额消费）")
                                                                          : QStringLiteral("预存话费送小灵通（Ⅱ）"),
                                            730, 180);
        serialLine();
        return texts;
    }
    // Adds the first value of the query, when there is one, at the given position.
    auto placeFirst = [&](const QString& sql, int x) {
        const QString name = common::QueryJoined(sql, 0);
        if (!name.isEmpty()) texts.append({x, 180, name, 10});
    };
    placeFirst(QStringLiteral("select favour_name from tpm_favour_action where favour_id =(select distinct favour_id from tbm_user_favour "
                              "where ework_id= ") +
                   q + QStringLiteral(" and FAVOUR_ID='56') and object_id=") + branch + QStringLiteral(" "),
               720);
    auto planNames = [&](const char* favour, int x) {
        placeFirst(QStringLiteral("SELECT distinct a.pay_idea_name  FROM tpm_pay a, tbm_user_favour b WHERE b.ework_id = ") + q +
                       QStringLiteral("   AND b.favour_id = ") + QLatin1String(favour) +
                       QStringLiteral("   AND b.state = '1'   AND b.action_flag='1'   AND a.PAY_IDEA_ID = b.PAY_IDEA_ID"),
                   x);
    };
    planNames("58", 680);
    planNames("60", 630);
    placeFirst(QStringLiteral("select favour_name from tpm_favour_action where favour_id = 61 and object_id=") + branch +
                   QStringLiteral(" and (exists (select 1 from tbm_user_favour where ework_id=") + q +
                   QStringLiteral(" and favour_id=61 and state='1') or exists (select 1 from tbm_favour_his where ework_id=") + q +
                   QStringLiteral(" and favour_id=61))"),
               630);
    if (product == QLatin1String("3")) serialLine();
    planNames("64", 630);
    // Rule names of the order's current and past discounts, favour 73 excluded, in one wrapped
    // text.
    QStringList names;
    for (const QStringList& r :
         read(QStringLiteral("SELECT distinct a.favour_rule_name  FROM tpm_favour a, tbm_user_favour b    WHERE b.ework_id = ") + q +
              QStringLiteral("   AND b.state = '1' and a.favour_id!='73'   AND a.favour_rule_id = b.PAY_IDEA_ID union SELECT distinct "
                             "a.favour_rule_name  FROM tpm_favour a, tbm_favour_his b WHERE b.ework_id = ") +
              q + QStringLiteral(" and a.favour_id!='73'   AND a.favour_rule_id = b.PAY_IDEA_ID")))
        if (!r.value(0).isEmpty()) names << r.value(0);
    if (!names.isEmpty()) texts += common::WrappedInvoiceText(names.join(QLatin1Char(' ')), 680, 180);
    // The 168 information package is an additional service of the order.
    for (int i = 0; i < ui->listvwserv->topLevelItemCount(); ++i)
        if (ui->listvwserv->topLevelItem(i)->text(1).contains(QStringLiteral("168"))) {
            texts += common::WrappedInvoiceText(QStringLiteral("168信息包月"), 880, 180);
            break;
        }
    // The serial picked in the dialog is added after the one recorded for the number change, if
    // any.
    if (!phsSerial_.trimmed().isEmpty()) texts.append({630, 380, QStringLiteral("phs串号：") + phsSerial_.trimmed(), 10});
    return texts;
}

// Builds the invoice of the current order from the detail fields; the discount texts are left out
// on monthly invoices, and city "02" gets its own number position, product and service lines (at
// most six) and site name.
common::Invoice TFrmTollExcept::invoiceOf(const QList<common::InvoiceLine>& lines) {
    common::Invoice inv;
    const QString city = login().cityid;
    const QString order = ui->Edtorderid->text().trimmed();
    inv.title = monthlyInvoice_ ? common::MonthlyInvoiceTitle() : common::ChargeMessage(24);
    inv.order = order;
    inv.operatorLabel = QStringLiteral("营业收费");
    inv.date = TGloble::GetServerTime();
    // Falls back to the local date when the server time is empty.
    if (inv.date.isEmpty()) inv.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    inv.name = ui->rbcustname->isChecked() ? common::CustomerNameOfOrder(order) : ui->Edtusername->text().trimmed();
    inv.number = ui->Edtnum->text().trimmed();
    if (city == QLatin1String("02")) inv.numberX = 870;
    inv.lines = lines;
    if (dataProduct_ && !monthlyInvoice_) {
        inv.texts.append({720, 180, QStringLiteral("缴款方式:"), 10});
        inv.texts.append({720, 215, nameOf(ui->cbpaytype->currentText()), 10});
    } else if (!monthlyInvoice_) {
        inv.texts += discountTexts();
    }
    if (city == QLatin1String("02")) {
        inv.texts.append({980, 175, nameOf(ui->cbactiontype->currentText()) + nameOf(ui->cbproduct->currentText()), 10});
        for (int i = 0; i < ui->listvwserv->topLevelItemCount() && i < 6; ++i)
            inv.texts.append({980, 175 + (i + 1) * 35, ui->listvwserv->topLevelItem(i)->text(1), 10});
    } else {
        const QString note = common::QueryJoined(QStringLiteral("select bill_note from tbm_system where OBJECT_ID = ") +
                                                     SqlText(login().gs_PBranch_Cur) + QStringLiteral(" "),
                                                 0);
        if (!note.isEmpty()) inv.texts += common::WrappedInvoiceText(note, 980, 175);
    }
    inv.staffId = login().StaffId;
    if (city == QLatin1String("02")) inv.siteName = login().gs_PSiteName_Cur;
    return inv;
}

// City "05" refuses invoices when any row is collected other than at the counter; city "01"
// refuses a second invoice for a finished order already printed.
bool TFrmTollExcept::printedOnceRefuses() {
    const QString city = login().cityid;
    if (city == QLatin1String("05")) {
        const QStringList ways = dataProduct_ ? WaysOf(dataRows_) : WaysOf(rows_);
        for (const QString& w : ways)
            if (w != kWayCounter) {
                say(this, QStringLiteral("系统提示"), QStringLiteral("非正常收费的定单不允许打发票"));
                return true;
            }
    }
    if (city == QLatin1String("01")) {
        const QString n = first(QStringLiteral("SELECT count(*) no from TBM_BILL_PRINT a, tbm_oper_his b where a.ework_id =") +
                                SqlText(ui->Edtorderid->text().trimmed()) +
                                QStringLiteral("  and a.ework_id=b.ework_id and b.complete_flag='1' and b.state='1' and install_flag!='9'"));
        if (n.toInt() > 0) {
            say(this, kCheckTitle,
                QStringLiteral("该定单已经打过一次发票,不能打印第二次,如果需要可以用一次发票打印换发票,或者退费注销重新受理"),
                ui::Icon::Warning);
            return true;
        }
    }
    return false;
}

// Returns true only when the invoice was printed; a print error is shown and the charge stays
// committed.
bool TFrmTollExcept::printInvoice(const QList<common::InvoiceLine>& lines) {
    if (printedOnceRefuses()) return false;
    ui::Printing& printer = ui::printing();
    if (printer.printerNames().isEmpty()) {
        message(this, 23, ui::Icon::Warning);
        return false;
    }
    try {
        common::PrintInvoice(printer, invoiceOf(lines));
        return true;
    } catch (const ui::PrintError& e) {
        say(this, QStringLiteral("系统提示"), QStringLiteral("发票打印失败：") + e.text() + QStringLiteral("。收费已完成，可在发票打印处补打。"),
            ui::Icon::Warning);
    } catch (const std::exception& e) {
        say(this, QStringLiteral("系统提示"),
            QStringLiteral("发票打印失败：") + QString::fromUtf8(e.what()) + QStringLiteral("。收费已完成，可在发票打印处补打。"),
            ui::Icon::Warning);
    }
    return false;
}

// Records for the order whether the invoice was printed ("1") or not ("0"), with site and staff,
// through MBM_04_0035.
void TFrmTollExcept::recordPrint(const QString& order, bool printed) {
    const QStringList values = {order, QStringLiteral("1"), login().gs_PSite_Cur, login().StaffId,
                                printed ? QStringLiteral("1") : QStringLiteral("0"), QString(), QString()};
    for (int n = 1; n <= values.size(); ++n) TGloble::PutField(n, values[n - 1]);
    TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("MBM_04_0035"), 1048576, 4);
}

// ---- other exception handling

void TFrmTollExcept::BitBtnexceptClick() {
    // Stores the exception payment of the order's fee rows with MBM_04_0033 in one transaction,
    // then marks counter rows collected (state "1") and the rest not (state "0").
    closeEditors();
    QTreeWidgetItem* item = selectedOrder();
    if (!item || dataProduct_) return;
    const QString status = ExceptPayStatus(WaysOf(rows_));
    const DirectCommit done =
        commitDirect(QStringLiteral("MBM_04_0033"),
                     ExceptFields(orderCell(ocOrder), status, ui->EditToCharge->text().trimmed(), ui->EditFactCharge->text().trimmed(), rows_),
                     51200, 1024, false);
    if (done.result != DirectCommit::Ok) {
        say(this, kErrorTitle, done.text, ui::Icon::Error);
        return;
    }
    for (FeeRow& r : rows_) {
        r.state = r.way == kWayCounter ? QStringLiteral("1") : QStringLiteral("0");
        r.thisCommit = QStringLiteral("1");
    }
    showFeeRows();
    item->setText(ocPayStatus + 1, status);
    item->setText(ocPayStatusName + 1, pickerName(ui->cbpaystate, status));
    ListVwoperCustomDrawSubItem(item);
    say(this, QStringLiteral("系统提示"), QStringLiteral("保存数据成功"));
    ui->BitBtnexcept->setEnabled(false);
    // Called directly because the item is already current, so no selection signal would reload the
    // order with its new status.
    ListVwoperSelectItem(item);
}

void TFrmTollExcept::BitBtncloseClick() { close(); }
