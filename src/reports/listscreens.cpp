/*
 * Defines ListScreen, which lists select rows as they come: a running number, the member's
 * columns, and optional money totals in a pinned 合计 row. Its helpers add condition rows to the
 * base grid (a date window, pickers and edits, each enabled by a tick box) and append the matching
 * SQL filters. A query click clears the list, calls fetch(), then show(). By default fetch() runs
 * query() through rowsOf; members override it to call services, aggregate rows or fill extra
 * views. The member screens (fee lists, contest lists and rankings, and others) each supply
 * columns, totals, conditions and a select; many contest selects start from contestFrom() and
 * splice extra joins into its text.
 */
#include "listscreens.h"

#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "listmodel.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

const QString kTotal = QStringLiteral("合计");

// Every value from the user or the login goes into the SQL through common::SqlText rather than
// being pasted in as it is.
QString sq(const QString& v) { return common::SqlText(v); }
// The login's city id; most selects below are restricted to it.
QString city() { return TGloble::login().cityid; }

// Rows of a select at PUBAddr, every column ("" for NULL).
QList<QStringList> rowsOf(const QString& sql) {
    QList<QStringList> rows;
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    if (q.Active() && q.RecordCount() > 0) {
        const int n = int(q.Names().size());
        q.First();
        while (!q.Eof()) {
            QStringList row;
            for (int c = 0; c < n; ++c) row << q.FieldByIndex(c);
            rows << row;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

// The valid contest orders: an order credited to a staff member (tbm_phs_associate) whose
// valid row is not cancelled, of the login city, as every contest screen and service counts
// them (the day of an order is its acceptance date).
QString contestFrom() {
    // Only the valid history row (state 1) with an install flag of 0, 1 or 8 counts. The
    // department join is a left join, so orders without a department stay in. Several members
    // splice extra joins in front of the exact text " left join tcm_deposit d", so that fragment
    // must keep its wording.
    return " from tbm_phs_associate a join tbm_oper_his h on h.ework_id = a.ework_id and h.state = '1'"
           " and h.install_flag in ('0','1','8')"
           " left join tcm_deposit d on d.deposit_id = a.deposit_id"
           " where a.state = '1' and h.city_id = " + sq(city());
}

}  // namespace

// The contest year runs from the 21st after the end of November of the previous year to the 21st
// after the end of November of this year. Example: trunc to the year start, minus 2 months, is 1
// November of last year; its last day plus 21 is 21 December of last year. For the end, plus 10
// months gives November of this year, so 21 December of this year. The month starts on the 21st of
// the previous month: the first day of last month plus 20.
ContestPeriods contestPeriods(const QString& date) {
    const QString d = "to_date(" + sq(date) + ",'yyyy-mm-dd')";
    auto one = [](const QString& sql) {
        const QList<QStringList> rows = rowsOf(sql);
        // A failed or empty select gives an empty text, which callers replace with today.
        return rows.isEmpty() ? QString() : rows.first().value(0);
    };
    ContestPeriods p;
    p.yearStart = one("select to_char(LAST_DAY(add_months(trunc(" + d + ",'yyyy'),-2))+21,'yyyy-mm-dd') from dual");
    p.yearEnd = one("select to_char(LAST_DAY(add_months(trunc(" + d + ",'yyyy'),10))+21,'yyyy-mm-dd') from dual");
    p.monthStart = one("select to_char(trunc(LAST_DAY(add_months(" + d + ",-1)),'MM')+20,'yyyy-mm-dd') from dual");
    return p;
}

// ---------------------------------------------------------------------------------------
// ListScreen

ListScreen::ListScreen(const QString& caption, const QStringList& columns, const QStringList& totals, QWidget* parent)
    : ListQuery(caption, QStringList{QStringLiteral("序号")} + columns, parent), totals_(totals) {
    // "查询(&Q)" runs this family's plain list.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("BitBtnquery"))) {
        // Both calls drop every connection from the button to this screen, including the base
        // lambda, which would otherwise call BitBtnqueryClick a second time on each click.
        b->disconnect(this);
        disconnect(b, nullptr, this, nullptr);
        connect(b, &QPushButton::clicked, this, &ListScreen::BitBtnqueryClick);
    }
}

void ListScreen::FormShow() {
    ListQuery::FormShow();
    // By default the window is set to today; members that want another window set it after calling
    // this.
    if (DPTDBj) setWindow(today(), today());
}

QString ListScreen::today() {
    const QString now = TGloble::GetServerTime();
    // Server time is preferred, and its first 10 characters are the yyyy-MM-dd date; the local
    // date is used only when the server returns nothing.
    return now.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : now.left(10);
}

void ListScreen::setWindow(const QString& begin, const QString& end) {
    // A screen without a date window ignores the call, so shared FormShow code can call it
    // unconditionally.
    if (!DPTDBj) return;
    DPTDBj->setDate(QDate::fromString(begin, QStringLiteral("yyyy-MM-dd")));
    DPTDEj->setDate(QDate::fromString(end, QStringLiteral("yyyy-MM-dd")));
}

void ListScreen::contestWindow() {
    const QString t = today();
    const ContestPeriods p = contestPeriods(t);
    setWindow(p.monthStart.isEmpty() ? t : p.monthStart, t);
}

QString ListScreen::beginDate() const { return DPTDBj ? DPTDBj->date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString ListScreen::endDate() const { return DPTDEj ? DPTDEj->date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The tick box is always named "chkdate", which window() looks up; each call places one row at
// gridRow_ and advances it, so condition rows appear in call order.
void ListScreen::addWindow(const QString& text, bool ticked) {
    auto* c = new QCheckBox(text, conditionsBox());
    c->setObjectName(QStringLiteral("chkdate"));
    c->setChecked(ticked);
    auto date = [&](const char* name) {
        auto* d = new QDateEdit(conditionsBox());
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    // Calling addWindow twice would replace the pointers and leave the first pair of date edits in
    // the grid.
    DPTDBj = date("DPTDBj");
    DPTDEj = date("DPTDEj");
    conditionsGrid()->addWidget(c, gridRow_, 0);
    conditionsGrid()->addWidget(DPTDBj, gridRow_, 1);
    conditionsGrid()->addWidget(new QLabel(QStringLiteral("到"), conditionsBox()), gridRow_, 2);
    conditionsGrid()->addWidget(DPTDEj, gridRow_, 3);
    ++gridRow_;
}

// The combo starts disabled and follows its tick box, so it only becomes enabled when its
// condition is ticked.
QComboBox* ListScreen::addPicker(const char* checkName, const QString& text, const char* comboName) {
    auto* c = new QCheckBox(text, conditionsBox());
    c->setObjectName(QString::fromLatin1(checkName));
    auto* box = new QComboBox(conditionsBox());
    box->setObjectName(QString::fromLatin1(comboName));
    box->setMinimumWidth(160);
    box->setEnabled(false);
    connect(c, &QCheckBox::toggled, box, &QWidget::setEnabled);
    conditionsGrid()->addWidget(c, gridRow_, 0);
    // The combo spans columns 1 to 3, matching the width of the date row's begin, "到" and end.
    conditionsGrid()->addWidget(box, gridRow_, 1, 1, 3);
    ++gridRow_;
    return box;
}

QLineEdit* ListScreen::addEdit(const char* checkName, const QString& text, const char* editName) {
    auto* c = new QCheckBox(text, conditionsBox());
    c->setObjectName(QString::fromLatin1(checkName));
    auto* e = new QLineEdit(conditionsBox());
    e->setObjectName(QString::fromLatin1(editName));
    e->setEnabled(false);
    connect(c, &QCheckBox::toggled, e, &QWidget::setEnabled);
    conditionsGrid()->addWidget(c, gridRow_, 0);
    conditionsGrid()->addWidget(e, gridRow_, 1, 1, 3);
    ++gridRow_;
    return e;
}

QCheckBox* ListScreen::check(const char* name) const { return findChild<QCheckBox*>(QString::fromLatin1(name)); }

// Adds nothing and returns true when there is no date window or its box is unticked. Both ends are
// whole days: a window of one day D becomes column >= D 00:00:00 and column <= D 23:59:59. It
// returns false, after telling the user, only when the begin date is after the end date.
bool ListScreen::window(QString& sql, const QString& column) const {
    const QCheckBox* c = check("chkdate");
    if (!DPTDBj || (c && !c->isChecked())) return true;
    if (DPTDBj->date() > DPTDEj->date()) {
        const_cast<ListScreen*>(this)->info(QStringLiteral("开始日期不能晚于结束日期"));
        return false;
    }
    sql += " and " + column + ">=to_date(" + sq(beginDate() + " 00:00:00") + ",'yyyy-mm-dd hh24:mi:ss')";
    sql += " and " + column + "<=to_date(" + sq(endDate() + " 23:59:59") + ",'yyyy-mm-dd hh24:mi:ss')";
    return true;
}

// An unticked or missing tick box adds no filter; a ticked one with no selected or only blank code
// stops the query with "请选择" plus the condition's name.
bool ListScreen::picked(QString& sql, const char* checkName, const QComboBox* box, const QString& prefix, const QString& what) {
    const QCheckBox* c = check(checkName);
    if (!c || !c->isChecked()) return true;
    QString code;
    if (!common::SelectedCode(box, code) || code.trimmed().isEmpty()) {
        info(QStringLiteral("请选择") + what);
        return false;
    }
    sql += prefix + sq(code.trimmed());
    return true;
}

// As picked(), but for a typed value; surrounding blanks are dropped before it is checked and
// quoted.
bool ListScreen::typed(QString& sql, const char* checkName, const QLineEdit* edit, const QString& prefix, const QString& what) {
    const QCheckBox* c = check(checkName);
    if (!c || !c->isChecked()) return true;
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        info(QStringLiteral("请输入") + what);
        return false;
    }
    sql += prefix + sq(text);
    return true;
}

// Parameters are named FIELD1 onward: the inputs first, then the outputs. Each result row keeps
// only the output fields. Example: 3 inputs and 5 outputs declare FIELD1 to FIELD8 and return
// fields 3 to 7 of each record. error is set only when the call fails and a pointer was given.
QList<QStringList> ListScreen::callService(const QString& service, const QStringList& values, int outputs, QString* error) {
    QList<QStringList> rows;
    const int inputs = int(values.size());
    TGloble::TTdeCon q;
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    for (int i = 1; i <= inputs + outputs; ++i)
        q.AddParam(QStringLiteral("FIELD%1").arg(i), i <= inputs ? TGloble::ptInput : TGloble::ptOutput);
    q.setServiceName(service);
    for (int i = 0; i < inputs; ++i) q.SetParamValue(i, values[i]);
    q.setActive(true);
    // The service's own message is used when it has one; otherwise a generic failure text is built
    // from the service name.
    if (!q.Active() && error) *error = q.RetTxdMsg().trimmed().isEmpty() ? service + QStringLiteral("调用失败") : q.RetTxdMsg().trimmed();
    if (q.Active() && q.RecordCount() > 0) {
        q.First();
        while (!q.Eof()) {
            QStringList row;
            for (int c = inputs; c < inputs + outputs; ++c) row << q.FieldByIndex(c);
            rows << row;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

// nullopt means the run was abandoned and the user has already been told; an empty list means it
// ran but found nothing.
std::optional<QList<QStringList>> ListScreen::fetch() {
    const QString sql = query();
    if (sql.isEmpty()) return std::nullopt;
    return rowsOf(sql);
}

void ListScreen::BitBtnqueryClick() {
    // The list is emptied and the stored rows and totals are dropped before fetching, so a failed
    // run shows nothing stale and totalOf() returns empty texts.
    listModel()->setHeaders(fixedColumns());
    listModel()->setRows({}, 0);
    rows_.clear();
    totalValues_.clear();
    std::optional<QList<QStringList>> rows;
    {
        // The busy cursor lives only for the fetch, so it is restored before any message box
        // appears.
        ui::BusyCursor busy;
        rows = fetch();
    }
    if (!rows) return;
    if (rows->isEmpty()) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("没有符合的结果返回"), ui::Icon::None);
        return;
    }
    rows_ = *rows;
    show(rows_);
}

// Returns an empty text for a caption that is not among the totals, or before a query has filled
// totalValues_.
QString ListScreen::totalOf(const QString& caption) const {
    const int t = int(totals_.indexOf(caption));
    if (t < 0 || std::size_t(t) >= totalValues_.size()) return {};
    return totalValues_[std::size_t(t)].text();
}

void ListScreen::show(const QList<QStringList>& rows) {
    const QStringList& captions = fixedColumns();
    const int width = int(captions.size());
    std::vector<int> totalCols;
    // Each total caption is located among the fixed columns; a caption not found gives -1, and the
    // totals loop skips it.
    for (const QString& t : totals_) totalCols.push_back(int(captions.indexOf(t)));
    totalValues_.assign(totals_.size(), common::Money());
    std::vector<QStringList> cells;
    cells.reserve(std::size_t(rows.size()) + 1);
    int n = 0;
    for (const QStringList& r : rows) {
        QStringList line;
        line << QString::number(++n);
        // Source row fields shift right by one because column 0 is the running number; short rows
        // get empty cells.
        for (int c = 1; c < width; ++c) line << r.value(c - 1);
        for (std::size_t t = 0; t < totalCols.size(); ++t) {
            // Indices below 1 are skipped: -1 is a caption not found, and 0 is the running number.
            if (totalCols[t] < 1) continue;
            const QString v = line.value(totalCols[t]).trimmed();
            if (v.isEmpty()) continue;
            // Values that do not parse as money are left as they are and are not counted; blank
            // cells are skipped earlier.
            if (auto m = common::Money::parse(v)) {
                totalValues_[t] = totalValues_[t] + *m;
                line[totalCols[t]] = m->text();  // the exact value, shortest text
            }
        }
        cells.push_back(std::move(line));
    }
    int pinned = 0;
    // The sums row is added, and pinned to the bottom, only for screens that declare totals.
    if (!totals_.isEmpty()) {
        QStringList sums;
        sums << kTotal;
        for (int c = 1; c < width; ++c) sums << QString();
        for (std::size_t t = 0; t < totalCols.size(); ++t)
            if (totalCols[t] >= 1) sums[totalCols[t]] = totalValues_[t].text();
        cells.push_back(std::move(sums));
        pinned = 1;
    }
    listModel()->setHeaders(captions);
    listModel()->setRows(std::move(cells), pinned);
    // Unlike showTable, the widths follow the contents, since these lists have no item columns.
    for (int c = 0; c < width; ++c) listView()->resizeColumnToContents(c);
}

// ---------------------------------------------------------------------------------------
// Members

}  // namespace reports

using reports::ListScreen;
using reports::sq;
using reports::city;
using reports::contestFrom;
using reports::rowsOf;

namespace {

void fillHalls(QComboBox* box) {
    // The halls are the sites under the login's current branch with business unit 001.
    common::FillCodeCombo(box, "site_id", "site_name", false,
                          " where up_site_id=" + common::SqlText(TGloble::login().gs_PBranch_Cur) + " and busi_pu_id='001'",
                          "tsm_site_organ");
}

}  // namespace

// 20318 ---------------------------------------------------------------------------------

TFrmOnceFeeList::TFrmOnceFeeList(QWidget* parent)
    : ListScreen(QStringLiteral("一次性费用详单查询"),
                 {QStringLiteral("发票号"), QStringLiteral("科目"), QStringLiteral("金额"), QStringLiteral("发票类型"),
                  QStringLiteral("用户名称"), QStringLiteral("接入号"), QStringLiteral("营业厅"), QStringLiteral("员工"),
                  QStringLiteral("打印时间"), QStringLiteral("费用起始"), QStringLiteral("费用截止")},
                 {QStringLiteral("金额")}, parent) {
    // The window filters on the print date, and each condition maps to one filter in query().
    addWindow(QStringLiteral("打印日期"));
    CBClass = addPicker("chkClass", QStringLiteral("营业厅"), "CBClass");
    CBacctItem = addPicker("ChkItem", QStringLiteral("收费科目"), "CBacctItem");
    CBBillType = addPicker("chkBillType", QStringLiteral("发票类型"), "CBBillType");
    EdtNum = addEdit("chkNum", QStringLiteral("接入号"), "EdtNum");
}

void TFrmOnceFeeList::FormShow() {
    ListScreen::FormShow();
    fillHalls(CBClass);
    // The fee items of the city (tpm_city_toll); every item where the city has no list.
    common::FillCodeCombo(CBacctItem, "acct_item_type_id", "acct_item_type_name", false,
                          " where acct_item_type_id in (select acct_item_type_id from tpm_city_toll where city_id=" + sq(city()) +
                              ") or not exists (select 1 from tpm_city_toll where city_id=" + sq(city()) + ")",
                          "tpm_acct_item_type");
    CBBillType->clear();
    const char* types[][2] = {{"1", "正常打印"}, {"2", "换发票"}, {"3", "补打发票"}, {"4", "押金发票"}};
    // The codes and names mirror the decode in query(), so a picked type matches the text shown in
    // the list.
    for (auto& t : types) common::AddCodeItem(CBBillType, QString::fromLatin1(t[0]), QString::fromUtf8(t[1]), false);
}

QString TFrmOnceFeeList::query() {
    QString sql =
        "select b.bill_number, c.acct_item_type_name, b.self_cash,"
        " decode(b.bill_type,'1','正常打印','2','换发票','3','补打发票','4','押金发票',b.bill_type) bill_type,"
        " b.user_name, b.num, g.site_name, f.staff_name, b.print_date, b.begin_date, b.end_date"
        " from tbm_oncebill_print b left join tpm_acct_item_type c on c.acct_item_type_id = b.acct_item_type_id"
        " left join tsm_site_organ g on g.site_id = b.site_id left join tsm_staff f on f.staff_id = b.staff_id"
        " where b.site_id like " + sq(city() + "%");
    if (!window(sql, "b.print_date") || !picked(sql, "chkClass", CBClass, " and b.site_id=", QStringLiteral("营业厅")) ||
        !picked(sql, "ChkItem", CBacctItem, " and b.acct_item_type_id=", QStringLiteral("收费科目")) ||
        !picked(sql, "chkBillType", CBBillType, " and b.bill_type=", QStringLiteral("发票类型")) ||
        !typed(sql, "chkNum", EdtNum, " and b.num=", QStringLiteral("接入号")))
        return {};
    // Ordering by print_id last gives lines of the same bill a stable order.
    return sql + " order by b.print_date, b.bill_number, b.print_id";
}

// 2040113 -------------------------------------------------------------------------------

TFrmMatureQuery::TFrmMatureQuery(QWidget* parent)
    : ListScreen(QStringLiteral("预存话费到期查询"),
                 {QStringLiteral("接入号"), QStringLiteral("用户名称"), QStringLiteral("产品"), QStringLiteral("装机地址"),
                  QStringLiteral("开户日期"), QStringLiteral("到期日期"), QStringLiteral("定单号")},
                 {}, parent) {
    addWindow(QStringLiteral("到期日期"));
    CBType = addPicker("chktype", QStringLiteral("产品"), "CBType");
    EdtNum = addEdit("chkNum", QStringLiteral("接入号"), "EdtNum");
}

void TFrmMatureQuery::FormShow() {
    ListScreen::FormShow();
    // Falling due from today to a month ahead.
    const QDate t = QDate::fromString(today(), QStringLiteral("yyyy-MM-dd"));
    // This overrides the today-to-today window set by ListScreen::FormShow, which must therefore
    // run first.
    setWindow(today(), t.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
    common::FillCodeCombo(CBType, "product_id", "product_name", false, "", "tpm_product");
}

QString TFrmMatureQuery::query() {
    QString sql =
        "select u.num, u.user_name, p.product_name, u.addr, u.open_date, u.mature_date, u.ework_id"
        " from tcm_user u left join tpm_product p on p.product_id = u.product_id"
        " where u.state in ('1','2') and u.mature_date is not null and u.city_id=" + sq(city());
    if (!window(sql, "u.mature_date") || !picked(sql, "chktype", CBType, " and u.product_id=", QStringLiteral("产品")) ||
        !typed(sql, "chkNum", EdtNum, " and u.num=", QStringLiteral("接入号")))
        return {};
    return sql + " order by u.mature_date, u.num";
}

// 2040121 -------------------------------------------------------------------------------

TFrmGiveFeeList::TFrmGiveFeeList(QWidget* parent)
    : ListScreen(QStringLiteral("充值赠费详单查询"),
                 {QStringLiteral("定单号"), QStringLiteral("接入号"), QStringLiteral("用户名称"), QStringLiteral("赠费科目"),
                  QStringLiteral("赠费名称"), QStringLiteral("赠费金额"), QStringLiteral("充值日期"), QStringLiteral("充值员工")},
                 {QStringLiteral("赠费金额")}, parent) {
    addWindow(QStringLiteral("充值日期"));
    // Both condition rows are edits; the order number and access number are typed, not picked.
    EdtEwork = addEdit("ChkEwork", QStringLiteral("定单号"), "EdtEwork");
    EdtNum = addEdit("chkNum", QStringLiteral("接入号"), "EdtNum");
}

QString TFrmGiveFeeList::query() {
    // The bonus fees (items that are granted, not paid: payment way 05) given with top-ups.
    QString sql =
        "select e.ework_id, coalesce(h.sel_num, e.note_three), coalesce(h.user_name, e.note_three), c.acct_item_type_name,"
        " e.note, e.pay_cash, e.pay_date, h.staff_id"
        " from tbm_extend_pay e join tpm_acct_item_type c on to_char(c.acct_item_type_id) = e.note_one"
        " left join tbm_oper_his h on h.ework_id = e.ework_id and h.state = '1'"
        " where e.state = '1' and e.pay_state = '1' and c.payment_flag = '05' and e.city_id=" + sq(city());
    if (!window(sql, "e.pay_date") || !typed(sql, "ChkEwork", EdtEwork, " and e.ework_id=", QStringLiteral("定单号")) ||
        !typed(sql, "chkNum", EdtNum, " and h.sel_num=", QStringLiteral("接入号")))
        return {};
    return sql + " order by e.pay_date, e.ework_id, e.extend_id";
}

// Contest lists -----------------------------------------------------------------------

ContestList::ContestList(const QString& caption, const QStringList& columns, const QStringList& totals, bool staffPicker,
                         QWidget* parent)
    : ListScreen(caption, columns, totals, parent) {
    addWindow(QStringLiteral("日期"));
    CBDeposit = addPicker("chkDeposit", QStringLiteral("部门"), "CBDeposit");
    // Only screens built with staffPicker get the 工资号 edit; wage() then adds no filter for the
    // others.
    if (staffPicker) EdtWage = addEdit("chkWage", QStringLiteral("工资号"), "EdtWage");
}

void ContestList::FormShow() {
    ListScreen::FormShow();
    // Contest screens open on the current contest month, from the 21st of last month to today.
    contestWindow();
    common::FillCodeCombo(CBDeposit, "deposit_id", "deposit_name", false,
                          " where state='1' and city_id=" + sq(city()), "tcm_deposit");
}

bool ContestList::department(QString& sql, const QString& column) {
    // column is the caller's department column; the report-based screen filters r.deposit_id
    // instead of a.deposit_id.
    return picked(sql, "chkDeposit", CBDeposit, " and " + column + "=", QStringLiteral("部门"));
}

bool ContestList::wage(QString& sql, const QString& column) {
    // Returns true with no filter when the screen has no staff edit.
    return !EdtWage || typed(sql, "chkWage", EdtWage, " and " + column + "=", QStringLiteral("工资号"));
}

TFrmGameOrdQueryNew::TFrmGameOrdQueryNew(QWidget* parent)
    : ContestList(QStringLiteral("竞赛定单详情列表"),
                  {QStringLiteral("部门名称"), QStringLiteral("职工姓名"), QStringLiteral("工资号"), QStringLiteral("定单号"),
                   QStringLiteral("接入号"), QStringLiteral("竣工日期")},
                  {}, true, parent) {}

QString TFrmGameOrdQueryNew::query() {
    QString sql = "select d.deposit_name, fungetgamestaffname(a.associate_one), a.associate_one, a.ework_id, h.sel_num,"
                  " h.finish_date" + contestFrom();
    if (!window(sql, "h.accept_date") || !department(sql, "a.deposit_id") || !wage(sql, "a.associate_one")) return {};
    return sql + " order by d.deposit_name, a.associate_one, a.ework_id, a.associate_id";
}

TFrmGameOrdQueryNewYHSJ::TFrmGameOrdQueryNewYHSJ(QWidget* parent)
    : ContestList(QStringLiteral("竞赛定单详情列表"),
                  {QStringLiteral("部门名称"), QStringLiteral("职工姓名"), QStringLiteral("工资号"), QStringLiteral("定单号"),
                   QStringLiteral("接入号"), QStringLiteral("竣工日期"), QStringLiteral("上报月份")},
                  {}, true, parent) {}

QString TFrmGameOrdQueryNewYHSJ::query() {
    QString sql = "select d.deposit_name, fungetgamestaffname(a.associate_one), a.associate_one, a.ework_id, h.sel_num,"
                  " r.finish_date, r.report_month" + contestFrom();
    // The inner join to tbm_phs_report is spliced in before the department join, so only orders
    // already reported are listed, with the report's finish date and month.
    sql.replace(" left join tcm_deposit d", " join tbm_phs_report r on r.ework_id = a.ework_id left join tcm_deposit d");
    if (!window(sql, "h.accept_date") || !department(sql, "a.deposit_id") || !wage(sql, "a.associate_one")) return {};
    return sql + " order by d.deposit_name, a.associate_one, a.ework_id, a.associate_id";
}

TFrmGameOrdQuery1::TFrmGameOrdQuery1(QWidget* parent)
    : ContestList(QStringLiteral("竞赛定单详情列表"),
                  {QStringLiteral("部门名称"), QStringLiteral("部门类别"), QStringLiteral("工资号"), QStringLiteral("定单号"),
                   QStringLiteral("接入号"), QStringLiteral("竣工日期"), QStringLiteral("上报月份"), QStringLiteral("拆机定单")},
                  {}, true, parent) {}

QString TFrmGameOrdQuery1::query() {
    QString sql = "select d.deposit_name, c.class_name, r.associate_one, r.ework_id, r.num, r.finish_date, r.report_month,"
                  " r.del_ework_id"
                  " from tbm_phs_report r left join tcm_deposit d on d.deposit_id = r.deposit_id"
                  " left join tcm_deposit_class c on c.class_id = d.class_id"
                  " where r.ework_id like " + sq(city() + "%");
    if (!window(sql, "r.finish_date") || !department(sql, "r.deposit_id") || !wage(sql, "r.associate_one")) return {};
    return sql + " order by d.deposit_name, r.associate_one, r.ework_id";
}

TFrmGameOrdTongjiNew::TFrmGameOrdTongjiNew(QWidget* parent)
    : ContestList(QStringLiteral("竞赛定单详情列表"), {QStringLiteral("部门名称"), QStringLiteral("数量")}, {QStringLiteral("数量")},
                  false, parent) {}

QString TFrmGameOrdTongjiNew::query() {
    // A department without a name shows its id instead.
    QString sql = "select coalesce(d.deposit_name, a.deposit_id), count(*) n" + contestFrom();
    if (!window(sql, "h.accept_date") || !department(sql, "a.deposit_id")) return {};
    // Grouping by id and name keeps departments that share a name apart; the largest counts come
    // first.
    return sql + " group by a.deposit_id, d.deposit_name order by n desc, a.deposit_id";
}

TFrmGameOrdTongjiNewOne::TFrmGameOrdTongjiNewOne(QWidget* parent)
    : ContestList(QStringLiteral("竞赛定单详情列表"),
                  {QStringLiteral("代理商"), QStringLiteral("产品"), QStringLiteral("计费方式"), QStringLiteral("数量"),
                   QStringLiteral("在网数量")},
                  {QStringLiteral("数量"), QStringLiteral("在网数量")}, false, parent) {
    // The orders counted, on a page of their own below the counts.
    ListView2 = new QTreeWidget(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("代理商"), QStringLiteral("定单号"), QStringLiteral("接入号"),
                                QStringLiteral("产品"), QStringLiteral("计费方式"), QStringLiteral("机型"), QStringLiteral("绑定号码"),
                                QStringLiteral("在网"), QStringLiteral("受理时间")});
    if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->addWidget(ListView2, 1);
}

QString TFrmGameOrdTongjiNewOne::query() {
    QString sql =
        "select coalesce(g.deposit_name, a.agent_id, '无代理商') agent, a.ework_id, h.sel_num, p.product_name,"
        " fungetpaytypefromusernum(h.sel_num) paytype, coalesce(i.handset_type, (select max(x.handset_type) from tbm_intell_his x"
        " where x.ework_id = a.ework_id)) handset, i.bind_num, funifnotphsgamedelnum(a.ework_id) inuse, h.accept_date" +
        contestFrom();
    // The agent table is joined under alias g so it does not clash with the department join d,
    // which stays last so filters on d still apply.
    sql.replace(" left join tcm_deposit d",
                " left join tcm_deposit g on g.deposit_id = a.agent_id left join tpm_product p on p.product_id = h.product_id"
                " left join tbm_intell_reso i on i.ework_id = a.ework_id and i.state = '1' left join tcm_deposit d");
    if (!window(sql, "h.accept_date") || !department(sql, "a.deposit_id")) return {};
    return sql + " order by agent, p.product_name, paytype, a.ework_id, a.associate_id";
}

std::optional<QList<QStringList>> TFrmGameOrdTongjiNewOne::fetch() {
    // The order list is cleared first, so an aborted or empty run does not leave the previous
    // orders on screen.
    ListView2->clear();
    const QString sql = query();
    if (sql.isEmpty()) return std::nullopt;
    const QList<QStringList> orders = rowsOf(sql);
    // Counts per agent, product and charging rule, in the order met.
    QList<QStringList> counts;
    QHash<QString, int> at;
    int n = 0;
    // Order fields: 0 agent, 1 order, 2 access number, 3 product, 4 charging rule, 5 handset, 6
    // bound number, 7 in-use flag, 8 acceptance time.
    for (const QStringList& o : orders) {
        auto* item = new QTreeWidgetItem(ListView2);
        item->setText(0, QString::number(++n));
        const QStringList cells = {o.value(0), o.value(1), o.value(2), o.value(3), o.value(4), o.value(5), o.value(6),
                                   o.value(7) == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"), o.value(8)};
        for (int c = 0; c < cells.size(); ++c) item->setText(c + 1, cells[c]);
        // The count key joins agent, product and charging rule with 0x1f, so values that run
        // together as text still count separately.
        const QString key = o.value(0) + QChar(0x1f) + o.value(3) + QChar(0x1f) + o.value(4);
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(counts.size()));
            counts << QStringList{o.value(0), o.value(3), o.value(4), QStringLiteral("0"), QStringLiteral("0")};
        }
        // Example: two orders of the same agent, product and rule, one of them in use, leave 数量 2
        // and 在网数量 1.
        QStringList& r = counts[*it];
        r[3] = QString::number(r[3].toInt() + 1);
        if (o.value(7) == QLatin1String("1")) r[4] = QString::number(r[4].toInt() + 1);
    }
    // The count rows follow the captions from 代理商 to 在网数量, and show() then adds their totals.
    return counts;
}

TFrmAssociateOrdquery::TFrmAssociateOrdquery(QWidget* parent)
    : ContestList(QStringLiteral("职工业绩转让日志查询"),
                  {QStringLiteral("定单号"), QStringLiteral("接入号"), QStringLiteral("原工资号"), QStringLiteral("原职工姓名"),
                   QStringLiteral("现工资号"), QStringLiteral("现职工姓名"), QStringLiteral("现职工类别"), QStringLiteral("操作员工"),
                   QStringLiteral("转让时间")},
                  {}, true, parent) {}

QString TFrmAssociateOrdquery::query() {
    QString sql = "select a.ework_id, h.sel_num, a.associate_two, fungetgamestaffname(a.associate_two), a.associate_one,"
                  " fungetgamestaffname(a.associate_one), fungetgamestaffclass(a.associate_one), s.staff_name, a.oper_date" +
                  contestFrom() + " and a.associate_two is not null";
    sql.replace(" left join tcm_deposit d", " left join tsm_staff s on s.staff_id = a.staff_id left join tcm_deposit d");
    if (!window(sql, "a.oper_date") || !department(sql, "a.deposit_id") || !wage(sql, "a.associate_one")) return {};
    return sql + " order by a.oper_date, a.ework_id, a.associate_id";
}

TFrmprintquery::TFrmprintquery(QWidget* parent)
    : ContestList(QStringLiteral("职工竞赛详情统计"),
                  {QStringLiteral("工资号"), QStringLiteral("职工姓名"), QStringLiteral("部门名称"), QStringLiteral("定单号"),
                   QStringLiteral("接入号"), QStringLiteral("票据类型"), QStringLiteral("打印员工"), QStringLiteral("打印时间")},
                  {}, true, parent) {}

QString TFrmprintquery::query() {
    // The invoices printed (print_flag 1) in the window for contest orders; the bill type by
    // its name (para 060) where the city names it.
    QString sql = "select a.associate_one, fungetgamestaffname(a.associate_one), d.deposit_name, a.ework_id, h.sel_num,"
                  " coalesce(v.value, decode(b.bill_type,'1','发票','2','收据',b.bill_type)), b.staff_id, b.print_date" +
                  contestFrom() + " and b.print_flag = '1'";
    sql.replace(" left join tcm_deposit d",
                " join tbm_bill_print b on b.ework_id = a.ework_id"
                " left join tsm_para_value v on v.para_id = '060' and v.value_id = b.bill_type left join tcm_deposit d");
    if (!window(sql, "b.print_date") || !department(sql, "a.deposit_id") || !wage(sql, "a.associate_one")) return {};
    return sql + " order by a.associate_one, b.print_date, b.print_id";
}

TFrmQueryMTD::TFrmQueryMTD(QWidget* parent)
    : ListScreen(QStringLiteral("竞赛定单详情列表"),
                 {QStringLiteral("定单号"), QStringLiteral("流水号"), QStringLiteral("执行时间"), QStringLiteral("状态")}, {}, parent) {
    addWindow(QStringLiteral("执行日期"));
    EdtEwork = addEdit("ChkEwork", QStringLiteral("定单号"), "EdtEwork");
}

void TFrmQueryMTD::FormShow() {
    ListScreen::FormShow();
    // The execution window also starts on the contest month.
    contestWindow();
}

QString TFrmQueryMTD::query() {
    QString sql = "select t.ework_id, t.serial_no, t.exec_date, decode(t.state,'1','有效','0','无效',t.state)"
                  " from twm_ept_exec_new t where t.ework_id like " + sq(city() + "%");
    if (!window(sql, "t.exec_date") || !typed(sql, "ChkEwork", EdtEwork, " and t.ework_id=", QStringLiteral("定单号")))
        return {};
    return sql + " order by t.ework_id, t.serial_no";
}

// Contest rankings ---------------------------------------------------------------------

ContestRanking::ContestRanking(const QString& service, const QStringList& columns, const QStringList& totals, int outputs,
                               QWidget* parent)
    : ListScreen(QStringLiteral("竞赛定单详情列表"), columns, totals, parent), service_(service), outputs_(outputs) {
    // The ranking screens have only a date window, with no tick box, so the window always applies.
    addWindow(QStringLiteral("本段日期"));
}

void ContestRanking::FormShow() {
    ListScreen::FormShow();
    contestWindow();
}

std::optional<QList<QStringList>> ContestRanking::fetch() {
    // The date edits always exist here because the constructor added the window; the check is made
    // here because fetch() does not go through window().
    if (DPTDBj->date() > DPTDEj->date()) {
        info(QStringLiteral("开始日期不能晚于结束日期"));
        return std::nullopt;
    }
    QString error;
    // The service gets the city and the two dates as its three inputs; the number of outputs is
    // the number of columns the screen declares.
    QList<QStringList> rows = callService(service_, {city(), beginDate(), endDate()}, outputs_, &error);
    // An error text is set only when the call failed, so a non-empty text means the run is
    // abandoned.
    if (!error.isEmpty()) {
        info(error);
        return std::nullopt;
    }
    return rows;
}

TFrmGameStaffOrdTJtwo::TFrmGameStaffOrdTJtwo(QWidget* parent)
    : ContestRanking(QStringLiteral("MSA_CHECK_0003"),
                     {QStringLiteral("排名"), QStringLiteral("部门名称"), QStringLiteral("本段发展"), QStringLiteral("本季累计"),
                      QStringLiteral("总累计")},
                     {QStringLiteral("本段发展"), QStringLiteral("本季累计"), QStringLiteral("总累计")}, 5, parent) {}

TFrmGameStaffOrdTJ::TFrmGameStaffOrdTJ(QWidget* parent)
    : ContestRanking(QStringLiteral("MSA_CHECK_0004"),
                     {QStringLiteral("排名"), QStringLiteral("工资号"), QStringLiteral("职工姓名"), QStringLiteral("部门名称"),
                      QStringLiteral("本段发展"), QStringLiteral("本季累计"), QStringLiteral("总累计")},
                     {QStringLiteral("本段发展"), QStringLiteral("本季累计"), QStringLiteral("总累计")}, 7, parent) {}

TFrmDeptOrdTJ::TFrmDeptOrdTJ(QWidget* parent)
    : ContestRanking(QStringLiteral("MSA_CHECK_0005"),
                     {QStringLiteral("排名"), QStringLiteral("单位名称"), QStringLiteral("职工人数"), QStringLiteral("年计划"),
                      QStringLiteral("本周发展"), QStringLiteral("总累计"), QStringLiteral("人均完成"), QStringLiteral("完成进度")},
                     {QStringLiteral("职工人数"), QStringLiteral("年计划"), QStringLiteral("本周发展"), QStringLiteral("总累计")}, 8,
                     parent) {}

TFrmGameOrdTJ::TFrmGameOrdTJ(QWidget* parent)
    : ContestRanking(QStringLiteral("MSA_CHECK_0006"),
                     {QStringLiteral("排名"), QStringLiteral("单位名称"), QStringLiteral("年计划"), QStringLiteral("日均放号"),
                      QStringLiteral("本季计划"), QStringLiteral("本段完成"), QStringLiteral("本月累计"), QStringLiteral("本季累计"),
                      QStringLiteral("本季完成"), QStringLiteral("总累计"), QStringLiteral("总累计进度"), QStringLiteral("总完成计划")},
                     {QStringLiteral("年计划"), QStringLiteral("本季计划"), QStringLiteral("本段完成"), QStringLiteral("本月累计"),
                      QStringLiteral("本季累计"), QStringLiteral("总累计")},
                     12, parent) {}

// 2040122 -------------------------------------------------------------------------------

TFrmHuaFeeFendan::TFrmHuaFeeFendan(QWidget* parent)
    : ListScreen(QStringLiteral("话费分担"),
                 {QStringLiteral("定单号"), QStringLiteral("接入号"), QStringLiteral("用户名称"), QStringLiteral("产品"),
                  QStringLiteral("动作"), QStringLiteral("分担号码"), QStringLiteral("分担金额"), QStringLiteral("生效日期"),
                  QStringLiteral("失效日期")},
                 {QStringLiteral("分担金额")}, parent) {
    // The effective-date window starts unticked, so by default every active share is listed.
    addWindow(QStringLiteral("生效日期"), false);
    EdtNum = addEdit("chkNum", QStringLiteral("接入号"), "EdtNum");
    EdtShare = addEdit("chkShare", QStringLiteral("分担号码"), "EdtShare");
}

QString TFrmHuaFeeFendan::query() {
    QString sql =
        "select f.ework_id, u.num, u.user_name, p.product_name, t.action_type_name, f.share_num, f.share_value, f.eff_date,"
        " f.exp_date from tbm_favour_reso f"
        " join tcm_user u on u.user_id = f.user_id and u.state in ('1','2')"
        " left join tpm_product p on p.product_id = u.product_id left join tpm_action_type t on t.action_type_id = u.action_type_id"
        " where f.state = '1' and f.share_num is not null and u.city_id=" + sq(city());
    if (!window(sql, "f.eff_date") || !typed(sql, "chkNum", EdtNum, " and u.num=", QStringLiteral("接入号")) ||
        !typed(sql, "chkShare", EdtShare, " and f.share_num=", QStringLiteral("分担号码")))
        return {};
    return sql + " order by u.num, f.eff_date, f.reso_id";
}

// 2040128 -------------------------------------------------------------------------------

TFrmtempDelquery::TFrmtempDelquery(QWidget* parent)
    : ListScreen(QStringLiteral("本窗口查询上月办理过停机暂拆的用户，并且一直没有办理过复装和拆机业务,一直处于停机暂拆状态的用户"),
                 {QStringLiteral("接入号"), QStringLiteral("用户名称"), QStringLiteral("产品"), QStringLiteral("装机地址"),
                  QStringLiteral("暂拆日期"), QStringLiteral("定单号")},
                 {}, parent) {
    addWindow(QStringLiteral("暂拆日期"));
    CBType = addPicker("chktype", QStringLiteral("产品"), "CBType");
}

void TFrmtempDelquery::FormShow() {
    ListScreen::FormShow();
    // Last month, by the server's clock.
    const QDate t = QDate::fromString(today(), QStringLiteral("yyyy-MM-dd"));
    // Example: a day in March gives 1 February as first, and 1 March minus one day as the end of
    // February.
    const QDate first = QDate(t.year(), t.month(), 1).addMonths(-1);
    setWindow(first.toString(QStringLiteral("yyyy-MM-dd")), first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    common::FillCodeCombo(CBType, "product_id", "product_name", false, "", "tpm_product");
}

QString TFrmtempDelquery::query() {
    // The user's current row is suspended (state 2) and the row it replaced went to the
    // history when the suspension was taken in the window; a later resumption or removal
    // would have made a newer current row.
    QString sql = "select u.num, u.user_name, p.product_name, u.addr, min(x.his_date), u.ework_id"
                  " from tcm_user u join tcm_user_his x on x.user_id = u.user_id"
                  " left join tpm_product p on p.product_id = u.product_id"
                  " where u.state = '2' and u.city_id=" + sq(city());
    if (!window(sql, "x.his_date") || !picked(sql, "chktype", CBType, " and u.product_id=", QStringLiteral("产品"))) return {};
    return sql + " group by u.num, u.user_name, p.product_name, u.addr, u.ework_id order by u.num, u.ework_id";
}

// 2040226 -------------------------------------------------------------------------------

TFrmFeeDtl::TFrmFeeDtl(QWidget* parent)
    : ListScreen(QStringLiteral("营业前台实收金额总计:"),
                 {QStringLiteral("科目id"), QStringLiteral("科目"), QStringLiteral("笔数"), QStringLiteral("初装付款方式"),
                  QStringLiteral("收费金额"), QStringLiteral("金额累计"), QStringLiteral("用户性质"), QStringLiteral("收款状态"),
                  QStringLiteral("收退费标志"), QStringLiteral("产品"), QStringLiteral("动作")},
                 {QStringLiteral("笔数"), QStringLiteral("收费金额")}, parent) {
    addWindow(QStringLiteral("收费日期"));
    CBClass = addPicker("chkClass", QStringLiteral("营业厅"), "CBClass");
    CBStaff = addPicker("Chkstaff", QStringLiteral("员工"), "CBStaff");
    LblTotal = new QLabel(QStringLiteral("营业前台实收金额总计:"), conditionsBox());
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    // The total label goes in grid row 9 and spans all four columns, below the condition rows.
    conditionsGrid()->addWidget(LblTotal, 9, 0, 1, 4);
    // Picking a hall refills the staff combo with that hall's staff, so the staff filter only
    // offers staff of the chosen hall.
    connect(CBClass, &QComboBox::activated, this, [this] {
        QString hall;
        if (common::SelectedCode(CBClass, hall))
            common::FillCodeCombo(CBStaff, "staff_id", "staff_name", false, " where site_id=" + sq(hall), "tsm_staff");
    });
}

void TFrmFeeDtl::FormShow() {
    ListScreen::FormShow();
    fillHalls(CBClass);
}

// Returns the label as fetch() last set it; before a query this is the caption alone.
QString TFrmFeeDtl::totalLabel() const { return LblTotal->text(); }

QString TFrmFeeDtl::query() {
    QString sql =
        "select b.pay_sub_id, c.acct_item_type_name, count(*) n, coalesce(w.value, b.initial_type_id) way,"
        " sum(b.pay_sub_cash) cash, fungetuserchrt(a.ework_id) chrt, coalesce(s.value, a.pay_status) status,"
        " fungetinoutflag(b.ework_id, b.pay_record) inout, d.product_name, e.action_type_name"
        " from tbm_oper_his a join tbm_pay_info b on b.ework_id = a.ework_id and b.state = '1'"
        " left join tpm_acct_item_type c on c.acct_item_type_id = b.pay_sub_id"
        " left join tpm_product d on d.product_id = a.product_id left join tpm_action_type e on e.action_type_id = a.action_type_id"
        " left join tsm_para_value w on w.para_id = '066' and w.value_id = b.initial_type_id"
        " left join tsm_para_value s on s.para_id = '056' and s.value_id = a.pay_status"
        " where a.state = '1' and a.site_id like " + sq(city() + "%");
    if (!window(sql, "b.pay_date") || !picked(sql, "chkClass", CBClass, " and b.pay_site_id=", QStringLiteral("营业厅")) ||
        !picked(sql, "Chkstaff", CBStaff, " and b.payee_id=", QStringLiteral("员工")))
        return {};
    // The select's aliases are used in the group by, so rows with the same item, way, user kind,
    // status, direction, product and action are summed into one.
    return sql + " group by b.pay_sub_id, c.acct_item_type_name, way, chrt, status, inout, d.product_name, e.action_type_name"
                 " order by b.pay_sub_id, way, chrt, status, inout, d.product_name, e.action_type_name";
}

std::optional<QList<QStringList>> TFrmFeeDtl::fetch() {
    // The label is reset first, so an aborted run does not show the previous total.
    LblTotal->setText(QStringLiteral("营业前台实收金额总计:"));
    const QString sql = query();
    if (sql.isEmpty()) return std::nullopt;
    QList<QStringList> rows;
    common::Money running;
    for (const QStringList& r : rowsOf(sql)) {
        const auto cash = common::Money::parse(r.value(4));
        // Rows whose cash does not parse or is zero are dropped and do not count toward the total.
        if (!cash || cash->isZero()) continue;
        running = running + *cash;
        // Source fields 0 to 3 and 5 to 9 pass through, with the cash and the running sum inserted
        // at 4 and 5. Example: cash 10 then 5 gives running 10 then 15.
        rows << QStringList{r.value(0), r.value(1), r.value(2), r.value(3), cash->text(), running.text(),
                            r.value(5), r.value(6), r.value(7), r.value(8), r.value(9)};
    }
    LblTotal->setText(QStringLiteral("营业前台实收金额总计:") + running.text());
    return rows;
}

// 2040234 -------------------------------------------------------------------------------

TFrmXianFee::TFrmXianFee(QWidget* parent)
    : ListScreen(QStringLiteral("现费报表"), {QStringLiteral("贷方科目"), QStringLiteral("金额")}, {QStringLiteral("金额")}, parent) {
    addWindow(QStringLiteral("收费日期"));
}

QString TFrmXianFee::tableOf(const QString& cityid) {
    const QString c = cityid.trimmed();
    // Only a city id of exactly two digits gives a table; for example "05" gives wtd_xf_tj_05.
    // Anything else gives an empty name, and query() then returns empty.
    if (c.size() != 2 || !c[0].isDigit() || !c[1].isDigit()) return {};
    return QStringLiteral("wtd_xf_tj_") + c;
}

QString TFrmXianFee::query() {
    const QString table = tableOf(city());
    return table.isEmpty() ? QString() : "select sn,km,cash from " + table + " order by sn";
}

// The checks come before the service call, so a bad city or window never starts the calculation.
std::optional<QList<QStringList>> TFrmXianFee::fetch() {
    if (tableOf(city()).isEmpty()) {
        info(QStringLiteral("登录地市编码不正确，无法统计现费"));
        return std::nullopt;
    }
    if (DPTDBj->date() > DPTDEj->date()) {
        info(QStringLiteral("开始日期不能晚于结束日期"));
        return std::nullopt;
    }
    // The service works the window's cash fees out into the city's table; then the table is read.
    TGloble::TTdeCon q;
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    // Three inputs (city, begin and end of the window as whole days) and one output, FIELD4.
    for (int i = 1; i <= 4; ++i) q.AddParam(QStringLiteral("FIELD%1").arg(i), i <= 3 ? TGloble::ptInput : TGloble::ptOutput);
    q.setServiceName(QStringLiteral("MCM_05_0014"));
    q.SetParamValue(0, city());
    q.SetParamValue(1, beginDate() + " 00:00:00");
    q.SetParamValue(2, endDate() + " 23:59:59");
    q.setActive(true);
    const bool ok = q.Active();
    // The message is read before Close, while the call's result is still there.
    const QString why = q.RetTxdMsg().trimmed();
    q.Close();
    q.Disconnect();
    if (!ok) {
        info(why.isEmpty() ? QStringLiteral("现费统计失败") : why);
        return std::nullopt;
    }
    QList<QStringList> rows;
    // Only the item name and the amount are shown; the sequence number just orders the rows in
    // query().
    for (const QStringList& r : rowsOf(query())) rows << QStringList{r.value(1), r.value(2)};
    return rows;
}

// 2040235 -------------------------------------------------------------------------------

TFrmlargess::TFrmlargess(QWidget* parent)
    : ListScreen(QStringLiteral("泰安赠品报表"),
                 {QStringLiteral("订单号"), QStringLiteral("赠品"), QStringLiteral("备注"), QStringLiteral("接入号"),
                  QStringLiteral("用户名称"), QStringLiteral("终端"), QStringLiteral("受理时间")},
                 {}, parent) {
    addWindow(QStringLiteral("受理日期"));
    EdtEwork = addEdit("ChkEwork", QStringLiteral("订单号"), "EdtEwork");
}

QString TFrmlargess::query() {
    QString sql = "select h.ework_id, m.gift_name, m.note, h.sel_num, h.user_name, t.term_name, h.accept_date"
                  " from tbm_terminal_reso m join tbm_oper_his h on h.ework_id = m.ework_id and h.state = '1'"
                  " and h.install_flag in ('0','1','8')"
                  " left join tbm_terminal t on t.term_id = m.term_id and t.city_id = m.city_id"
                  " where m.state = '1' and m.gift_name is not null and h.city_id=" + sq(city());
    if (!window(sql, "h.accept_date") || !typed(sql, "ChkEwork", EdtEwork, " and h.ework_id=", QStringLiteral("订单号"))) return {};
    return sql + " order by h.accept_date, h.ework_id, m.term_reso_id";
}

// 2040236 -------------------------------------------------------------------------------

TFrmNewIccID::TFrmNewIccID(QWidget* parent)
    : ListScreen(QStringLiteral("灵通商务行"),
                 {QStringLiteral("定单号"), QStringLiteral("接入号"), QStringLiteral("用户名称"), QStringLiteral("产品"),
                  QStringLiteral("动作"), QStringLiteral("机型"), QStringLiteral("绑定号码"), QStringLiteral("受理营业厅"),
                  QStringLiteral("受理员工"), QStringLiteral("受理时间"), QStringLiteral("金额")},
                 {QStringLiteral("金额")}, parent) {
    addWindow(QStringLiteral("受理日期"));
    CBClass = addPicker("chkClass", QStringLiteral("营业厅"), "CBClass");
    EdtNum = addEdit("chkNum", QStringLiteral("接入号"), "EdtNum");
}

void TFrmNewIccID::FormShow() {
    ListScreen::FormShow();
    fillHalls(CBClass);
}

QString TFrmNewIccID::query() {
    QString sql = "select h.ework_id, h.sel_num, h.user_name, p.product_name, e.action_type_name, i.handset_type, i.bind_num,"
                  " g.site_name, f.staff_name, h.accept_date, h.total_fee"
                  " from tbm_oper_his h left join tpm_product p on p.product_id = h.product_id"
                  " left join tpm_action_type e on e.action_type_id = h.action_type_id"
                  " left join tbm_intell_reso i on i.ework_id = h.ework_id and i.state = '1'"
                  " left join tsm_site_organ g on g.site_id = h.site_id left join tsm_staff f on f.staff_id = h.staff_id"
                  " where h.state = '1' and h.install_flag in ('0','1','8') and h.sub_oper_id like '%商务行%'"
                  " and h.city_id=" + sq(city());
    if (!window(sql, "h.accept_date") || !picked(sql, "chkClass", CBClass, " and h.site_id=", QStringLiteral("营业厅")) ||
        !typed(sql, "chkNum", EdtNum, " and h.sel_num=", QStringLiteral("接入号")))
        return {};
    return sql + " order by h.accept_date, h.ework_id";
}
