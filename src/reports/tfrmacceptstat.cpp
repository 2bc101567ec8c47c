/*
 * Builds the daily business-acceptance report: a one-time template of title, label rows, sixteen
 * headings and widths, and a form whose options filter by action type, product and old product.
 * FormShow fills the three pickers and the staff name list, and writeReport turns codes into names
 * through them, so a run before FormShow leaves those cells blank. BitBtnsumClick checks the
 * scope, then writeReport runs the select built by buildQuery in the background, drops action 74
 * when asked, clears old rows and writes one row per order. It then writes the install count,
 * order count and fee total into the label cells.
 */
#include "tfrmacceptstat.h"

#include "ui_tfrmacceptstat.h"

#include "common/money.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "ui/cursor.h"

#include <QComboBox>

#include <array>
#include <vector>

using reports::HeadingCell;
using reports::TitleCell;

namespace {

// code -> visible name of a "name + blanks + code" picker.
QHash<QString, QString> pickerNames(const QComboBox* box) {
    QHash<QString, QString> names;
    for (int i = 0; i < box->count(); ++i) {
        const QString code = common::FirstBlankCode(box->itemText(i));
        // Items with an empty code are skipped, and for a code that appears twice the first item's
        // name is kept.
        if (!code.isEmpty() && !names.contains(code)) names.insert(code, common::FirstBlankName(box->itemText(i)));
    }
    return names;
}

// Maps pay_status to the text of the 收费方式 column; any other value, empty included, gives an empty
// cell.
QString payStatusText(const QString& status) {
    if (status == "2") return QStringLiteral("部分缴");
    if (status == "1") return QStringLiteral("已缴费");
    if (status == "6") return QStringLiteral("免费");
    return {};
}

// One order of the select, in the row's column order.
struct OrderRow {
    // Fields follow the order of the names array in writeReport, so f(k) fills the k-th field;
    // adding a column means changing both.
    QString ework, action, product, oldProduct, userName, addr, selNum, oldNum, staff, date, fee, note, payStatus,
        account, custName;
};

}  // namespace

// A static local built by a lambda is initialised once, on the first call, and the same object is
// returned by reference afterwards.
const reports::ReportTemplate& Tfrmacceptstat::Template() {
    static const reports::ReportTemplate t = [] {
        reports::ReportTemplate r;
        r.title = QStringLiteral("营业受理日报表");
        // Row 5 is the heading row, so lastRow 5 covers the title, the label rows 3 and 4 and the
        // headings.
        r.lastRow = 5;
        r.lastCol = kColumns;
        r.firstDataRow = kFirstDataRow;
        // These label texts are the prefixes writeReport writes back with values appended, e.g.
        // row 3 column 1 becomes "装机数量:   3" after a run with three installs.
        r.cells = {TitleCell(1, 1, QStringLiteral("营业受理日统计报表")),
                   {3, 1, QStringLiteral("装机数量:   ")},
                   {3, 4, QStringLiteral("制表员工:")},
                   {3, 6, QStringLiteral("统计日期:")},
                   {3, 9, QStringLiteral("出报表时间:")},
                   {3, 13, QStringLiteral("金额总计:   ")},
                   {4, 1, QStringLiteral("总业务数:   ")},
                   {4, 9, QStringLiteral("出报表地点:")}};
        const QStringList headings = {"序号",   "定单编号", "动作",     "产品",     "原产品", "用户名称",
                                      "装机地址", "选号号码", "原号码",   "受理员工", "受理时间", "金额",
                                      "备注",   "收费方式", "合同号",   "客户名称"};
        // c counts from 0, so heading c lands in column c+1: 序号 in column 1 through 客户名称 in column
        // 16.
        for (int c = 0; c < headings.size(); ++c) r.cells.append(HeadingCell(5, c + 1, headings[c]));
        // The title merges across the first row; only the heading row is bordered here, and the
        // data rows get ThinBorders after a full run.
        r.merges = {{1, 1, 1, kColumns}};
        r.bordered = {{5, 1, 5, kColumns}};
        r.colWidths = {{1, 6},  {2, 14}, {3, 8},  {4, 12}, {5, 10}, {6, 14}, {7, 22}, {8, 12},
                       {9, 10}, {10, 8}, {11, 19}, {12, 9}, {13, 16}, {14, 8}, {15, 12}, {16, 16}};
        return r;
    }();
    return t;
}

Tfrmacceptstat::Tfrmacceptstat(QWidget* parent)
    : WorkbookReport(QStringLiteral("营业受理日报表"), QStringLiteral("营业受理统计报表"), Layout{}, parent),
      ui_(std::make_unique<Ui::TfrmacceptstatOptions>()) {
    ui_->setupUi(optionsPanel());
    F1Book1 = addWorkbook(QStringLiteral("F1Book1"), Template());
    // Equals the template's lastRow, the last row before the data.
    printTitleRows = 5;
    // Sort keys are 1-based columns; the combined entry sorts by action, then product, then order
    // number, starting at kFirstDataRow so the headings stay in place.
    addSortMenu(F1Book1,
                {{QStringLiteral("按序号排序"), {1}},
                 {QStringLiteral("按定单编号排序"), {2}},
                 {QStringLiteral("按动作排序"), {3}},
                 {QStringLiteral("按产品排序"), {4}},
                 {QStringLiteral("按原产品排序"), {5}},
                 {QStringLiteral("按用户名称排序"), {6}},
                 {QStringLiteral("按装机地址排序"), {7}},
                 {QStringLiteral("按选号号码排序"), {8}},
                 {QStringLiteral("按原号码排序"), {9}},
                 {QStringLiteral("按受理员工排序"), {10}},
                 {QStringLiteral("按受理时间排序"), {11}},
                 {QStringLiteral("动作+产品+定单编号组合排序"), {3, 4, 2}}},
                kFirstDataRow, kColumns);
    // Each filter picker follows its check box on every toggle; buildQuery reads a filter only
    // while its box is ticked.
    connect(ui_->chkactiontype, &QCheckBox::toggled, ui_->cbactiontype, &QWidget::setEnabled);
    connect(ui_->chkproduct, &QCheckBox::toggled, ui_->cbproduct, &QWidget::setEnabled);
    connect(ui_->chkoldproduct, &QCheckBox::toggled, ui_->cboldproduct, &QWidget::setEnabled);
}

Tfrmacceptstat::~Tfrmacceptstat() = default;

void Tfrmacceptstat::FormShow() {
    const TGloble::LoginContext& login = TGloble::login();
    // The CheckBox1 option (leave out action 74) is offered only for city 04; elsewhere it is also
    // unticked, so a hidden box cannot still drop rows.
    const bool city04 = login.cityid == "04";
    ui_->CheckBox1->setVisible(city04);
    if (!city04) ui_->CheckBox1->setChecked(false);
    WorkbookReport::FormShow();
    common::FillNameCodeCombo(ui_->cbactiontype,
                              "select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id",
                              34, true);
    common::FillNameCodeCombo(ui_->cbproduct,
                              "select to_char(product_id) no, product_name from tpm_product order by product_name", 35, true);
    // The old-product picker copies the product picker's items, so both decode the same product
    // codes.
    ui_->cboldproduct->clear();
    for (int i = 0; i < ui_->cbproduct->count(); ++i) common::AddPaddedItem(ui_->cboldproduct, ui_->cbproduct->itemText(i));
    for (QComboBox* b : {ui_->cbactiontype, ui_->cbproduct, ui_->cboldproduct}) b->setCurrentIndex(0);
    // writeReport reads each entry as id=name, split at the first '='.
    common::FillNameValueList(staffNames_, "staff_id", "staff_name",
                              " where bureau_id = " + common::SqlText(login.BureauId) + " and statu= '1' ", "tsm_staff");
}

void Tfrmacceptstat::runReport() { BitBtnsumClick(); }

void Tfrmacceptstat::BitBtnsumClick() {
    const QString mode = modeCode();
    // When checkScope refuses the mode, no query is sent and nothing is reported.
    if (!checkScope(mode)) return;
    // 0 rows: nothing found; -1: the operator cancelled the run.
    if (writeReport(mode) == 0) info(QStringLiteral("查询不到您需要的数据"));
}

QString Tfrmacceptstat::buildQuery(const QString& mode) const {
    QString sql =
        "select ework_id, to_char(action_type_id) no1,product_id,to_char(old_product_id) no2,"
        "funGetAccountFromEworkId(ework_id) account,"
        "user_name,addr,sel_num, old_num, staff_id,site_id,to_char(accept_date,'yyyy-mm-dd hh24:mi:ss') nodate,"
        "fungetacctnamefromeworkid(ework_id) cust_name,"
        "complete_flag,state,note,total_fee,pay_status  from tbm_oper_his where state='1' and install_flag in ('1','8','0') ";
    sql += " and accept_date >= " + ToDate(beginDateTime()) + " ";
    sql += " and accept_date <= " + ToDate(endDateTime()) + " ";
    const QString site = siteCode();
    // Mode 01 limits to the site; with ChkDS it instead takes orders accepted elsewhere by staff
    // of this site. Mode 02 limits to one staff member, and other modes add no scope.
    if (mode == "01") {
        if (ui_->ChkDS->isChecked()) {
            sql += " and staff_id  in (select staff_id from tsm_staff where site_id =" + common::SqlText(site) + ")   ";
            sql += " and site_id <> " + common::SqlText(site) + " ";
        } else {
            sql += " and site_id = " + common::SqlText(site) + " ";
        }
    } else if (mode == "02") {
        sql += " and staff_id = " + common::SqlText(staffCode()) + " ";
    }
    // The code is the text before the blanks of the chosen item, quoted by SqlText; action and old
    // product are compared as text through to_char.
    if (ui_->chkactiontype->isChecked())
        sql += " and to_char(action_type_id) = " + common::SqlText(common::FirstBlankCode(ui_->cbactiontype->currentText()));
    if (ui_->chkproduct->isChecked())
        sql += " and product_id = " + common::SqlText(common::FirstBlankCode(ui_->cbproduct->currentText()));
    if (ui_->chkoldproduct->isChecked())
        sql += " and to_char(old_product_id) = " + common::SqlText(common::FirstBlankCode(ui_->cboldproduct->currentText()));
    // Ordering by ework_id fixes the row order, so 序号 follows the order number.
    return sql + " order by ework_id";
}

// Returns -1 when the select is cancelled and 0 when no order is left; otherwise it returns n,
// also when the rows do not fit or the fill is interrupted.
int Tfrmacceptstat::writeReport(const QString& mode) {
    ui::Workbook& book = F1Book1->workbook();
    // The orders, staged: with "不带续费动作统计" the number changes (action 74) are left out. The
    // select runs in the background (a large window takes a while); cancelled, it leaves the
    // report as it was.
    const std::optional<SelectRows> result = runSelect(buildQuery(mode));
    if (!result) return -1;
    setLastRowCount(0);
    // Old data and the row count are cleared before staging, so a run that finds nothing leaves an
    // empty data area.
    if (book.lastRow() >= kFirstDataRow) book.clearRange({kFirstDataRow, 1, book.lastRow(), kColumns});
    book.setLastRow(kFirstDataRow - 1);
    std::vector<OrderRow> orders;
    {
        const char* names[] = {"ework_id", "no1",    "product_id", "no2",       "user_name", "addr",
                               "sel_num",  "old_num", "staff_id",  "nodate",    "total_fee", "note",
                               "pay_status", "account", "cust_name"};
        int col[15];
        // Column positions are looked up by name once, not once per row.
        for (int k = 0; k < 15; ++k) col[k] = result->column(QLatin1String(names[k]));
        const bool drop74 = ui_->CheckBox1->isChecked();
        orders.reserve(result->rows.size());
        for (const QStringList& row : result->rows) {
            // A negative position marks a missing column, and its field becomes an empty string
            // instead of failing.
            auto f = [&](int k) { return col[k] < 0 ? QString() : row.value(col[k]); };
            // Action and product codes are trimmed because they are later matched as hash keys
            // against picker codes; " 74" would not match "74".
            OrderRow o{f(0), f(1).trimmed(), f(2).trimmed(), f(3).trimmed(), f(4), f(5), f(6), f(7), f(8),
                       f(9), f(10), f(11), f(12), f(13), f(14)};
            // Dropped orders are removed before n is taken, so they count in neither 总业务数 nor the
            // fee total.
            if (!(drop74 && o.action == "74")) orders.push_back(std::move(o));
        }
    }
    const int n = int(orders.size());
    if (n == 0) return 0;
    // When checkFits refuses, n is still returned, so BitBtnsumClick does not show the no-data
    // message.
    if (!checkFits(kFirstDataRow, n)) return n;

    const QHash<QString, QString> actions = pickerNames(ui_->cbactiontype);
    const QHash<QString, QString> products = pickerNames(ui_->cbproduct);
    const QHash<QString, QString> oldProducts = pickerNames(ui_->cboldproduct);
    QHash<QString, QString> staff;
    for (const QString& line : staffNames_) {
        // eq > 0 skips lines with no '=' or an empty id; the first line wins for a repeated id,
        // and a name may itself contain '='.
        const int eq = line.indexOf('=');
        if (eq > 0 && !staff.contains(line.left(eq))) staff.insert(line.left(eq), line.mid(eq + 1));
    }

    book.setLastRow(n + kFirstDataRow - 1);
    book.setLastCol(kColumns);
    const TGloble::LoginContext& login = TGloble::login();
    book.setText(3, 4, "制表员工:" + login.StaffId);
    book.setText(3, 6, "统计日期:从 " + beginDate() + " " + "到" + " " + endDate());
    book.setText(3, 9, "出报表时间:  " + serverTime());
    book.setText(4, 9, "出报表地点:  " + siteName());
    book.setWordWrap({kFirstDataRow, 1, n + kFirstDataRow - 1, kColumns}, true);

    int installs = 0;
    common::Money total;
    // fillRows calls the lambda for rows 0 to n-1; a false result is handled as an interrupted
    // fill.
    const bool done = fillRows(n, [&](int i) {
        const OrderRow& o = orders[size_t(i)];
        const int r = kFirstDataRow + i;
        book.setNumber(r, 1, i + 1);
        book.setText(r, 2, o.ework.trimmed());
        book.setText(r, 3, actions.value(o.action));
        book.setText(r, 4, products.value(o.product));
        book.setText(r, 5, oldProducts.value(o.oldProduct));
        book.setText(r, 6, o.userName);
        book.setText(r, 7, o.addr);
        book.setText(r, 8, o.selNum);
        book.setText(r, 9, o.oldNum);
        book.setText(r, 10, staff.value(o.staff));
        book.setText(r, 11, o.date);
        // A fee that parses is written as a number and summed as Money, e.g. 10.50 and 2.25 give
        // 12.75; a fee that does not parse is written as text and left out of the total.
        if (const auto fee = common::Money::parse(o.fee)) {
            book.setNumber(r, 12, fee->text().toDouble());
            total += *fee;
        } else {
            book.setText(r, 12, o.fee);
        }
        book.setText(r, 13, o.note);
        book.setText(r, 14, payStatusText(o.payStatus));
        book.setText(r, 15, o.account);
        book.setText(r, 16, o.custName);
        book.setRowHeight(r, 350);
        // Only action code 1 counts toward 装机数量.
        if (o.action == "1") ++installs;
    });
    // The partial rows are cleared, but the staff, date, time and site labels written above keep
    // this run's values, and the row count stays 0.
    if (!done) {
        book.clearRange({kFirstDataRow, 1, book.lastRow(), kColumns});
        book.setLastRow(kFirstDataRow - 1);
        return n;
    }
    // Counts and the total are written only after a complete fill.
    book.setText(3, 1, "装机数量:   " + QString::number(installs));
    book.setText(4, 1, "总业务数:   " + QString::number(n));
    book.setText(3, 13, "金额总计:   " + total.text());
    // Borders run from the heading row through the last data row.
    reports::ThinBorders(book, {5, 1, book.lastRow(), book.lastCol()});
    setLastRowCount(n);
    return n;
}
