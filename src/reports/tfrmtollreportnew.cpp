/*
 * Builds the daily fee report, which has three workbooks: a row-per-entry site sheet, a form-like
 * staff sheet and an empty sheet shown for the second CBInOut choice. The radio buttons and
 * CheckBox1 pick the mode, and they also pick the sheet shown through radioClick. The check boxes
 * and the product combo pick the service through serviceName. BitBtnsumClick gathers the
 * parameters, including the FIELD5 occurrences from field5(), and calls the service. It then hands
 * the rows to fillPerson in staff mode and to fillSites otherwise. siteSql and staffSql read the
 * form's options, so the pickers' lists follow CheckBox1, the city and the login level.
 */
#include "tfrmtollreportnew.h"

#include "ui_tfrmtollreportnew.h"

#include "common/amounts.h"
#include "common/money.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"

#include <QComboBox>

#include <stdexcept>

using reports::HeadingCell;
using reports::TitleCell;

namespace {

constexpr int kFirstDataRow = 7;
constexpr int kSiteColumns = 17;

// The mode picker is turned off because mode() takes the mode from this form's own radio buttons.
reports::WorkbookReport::Layout dailyLayout() {
    reports::WorkbookReport::Layout l;
    l.help.clear();
    l.modePicker = false;
    return l;
}

// Result column -> cell of the staff sheet.
struct PersonCell {
    int column, row, col;
};
constexpr PersonCell kPersonCells[] = {
    {6, 5, 2},  {7, 6, 2},  {8, 7, 2},  {9, 8, 2},  {10, 5, 8}, {11, 5, 4}, {12, 6, 4},  {13, 7, 4},  {14, 8, 4},
    {15, 6, 8}, {16, 5, 6}, {17, 6, 6}, {18, 7, 6}, {19, 8, 6}, {20, 7, 8}, {21, 8, 8},  {22, 12, 1}, {23, 12, 2},
    {24, 12, 3}, {25, 12, 4}, {26, 12, 5}, {27, 11, 6},
};

// Parsed amounts are written as numbers through their money text. Values that do not parse,
// including empty ones, are kept as text.
void setAmount(ui::Workbook& book, int row, int col, const QString& value) {
    if (const auto m = common::Money::parse(value))
        book.setNumber(row, col, m->text().toDouble());
    else
        book.setText(row, col, value);
}

}  // namespace

// Built once and shared by every instance. The 17 headings each span rows 5 to 6, column 1 holds
// the staff id or branch, and the data rows start at row 7.
const reports::ReportTemplate& TFrmTollReportNew::SiteTemplate() {
    static const reports::ReportTemplate t = [] {
        reports::ReportTemplate r;
        r.title = QStringLiteral("营业收费日报表");
        r.lastRow = 6;
        r.lastCol = kSiteColumns;
        r.firstDataRow = kFirstDataRow;
        r.cells = {TitleCell(1, 1, QStringLiteral("营业收入日报表")),
                   {3, 1, QStringLiteral("金额单位：元")},
                   {3, 3, QStringLiteral("制表员工：")},
                   {3, 6, QStringLiteral("统计日期：")},
                   {3, 12, QStringLiteral("出报表时间：")},
                   {4, 12, QStringLiteral("出报表地点：")}};
        const QStringList headings = {"员工号/分公司", "工料费",   "手续费",   "调测费",   "预付费",     "程控功能费",
                                      "改制费",        "预存话费", "押金",     "设备接入费", "话机费",     "包年上网费",
                                      "宽带使用费",    "预付充值费", "其他费用", "退费",     "合计"};
        for (int c = 0; c < headings.size(); ++c) {
            r.cells.append(HeadingCell(5, c + 1, headings[c]));
            r.merges.append({5, c + 1, 6, c + 1});
        }
        r.merges.append({1, 1, 1, kSiteColumns});
        r.bordered = {{5, 1, 6, kSiteColumns}};
        r.colWidths = {{1, 14}};
        return r;
    }();
    return t;
}

// A portrait form with no data rows. Labels sit in the odd columns 1, 3, 5 and 7 of rows 5 to 9.
// fillPerson writes each amount in the even column to the right of its label.
const reports::ReportTemplate& TFrmTollReportNew::PersonTemplate() {
    static const reports::ReportTemplate t = [] {
        reports::ReportTemplate r;
        r.title = QStringLiteral("营业收入日报明细表");
        r.lastRow = 12;
        r.lastCol = 8;
        r.orientation = ui::Orientation::Portrait;
        r.cells = {TitleCell(1, 1, QStringLiteral("营业收入日报明细表")),
                   {3, 1, QStringLiteral("金额单位:(元)")},
                   {3, 3, QStringLiteral("统计员工：")},
                   {3, 5, QStringLiteral("统计日期：")},
                   {4, 1, QStringLiteral("出报表时间：")},
                   {4, 5, QStringLiteral("出报表地点：")}};
        const char* labels[5][4] = {{"工料费", "改制费", "包年上网费", "程控功能费"},
                                    {"手续费", "预存话费", "宽带使用费", "话机费"},
                                    {"调测费", "押金", "预付充值费", "其他费用"},
                                    {"预付费", "设备接入费", "代理商手续费", "退费"},
                                    {nullptr, nullptr, "预存长话费", nullptr}};
        // Null entries leave their cell empty. In the last label row only 预存长话费, at (9, 5),
        // exists.
        for (int row = 0; row < 5; ++row)
            for (int k = 0; k < 4; ++k)
                if (labels[row][k]) r.cells.append(HeadingCell(5 + row, 1 + 2 * k, QString::fromUtf8(labels[row][k])));
        r.cells.append(HeadingCell(10, 1, QStringLiteral("付款方式")));
        r.cells.append(HeadingCell(10, 6, QStringLiteral("合计金额")));
        const QStringList ways = {"支票", "银行", "现金", "点对点", "贸易"};
        for (int c = 0; c < ways.size(); ++c) r.cells.append(HeadingCell(11, c + 1, ways[c]));
        // The merges span the title, the 付款方式 and 合计金额 headings, and the total (row 11) and
        // amount-in-words (row 12) cells across columns 6 to 8.
        r.merges = {{1, 1, 1, 8}, {10, 1, 10, 5}, {10, 6, 10, 8}, {11, 6, 11, 8}, {12, 6, 12, 8}};
        r.bordered = {{5, 1, 12, 8}};
        r.colWidths = {{1, 12}, {2, 10}, {3, 12}, {4, 10}, {5, 12}, {6, 10}, {7, 12}, {8, 12}};
        return r;
    }();
    return t;
}

TFrmTollReportNew::TFrmTollReportNew(QWidget* parent)
    : WorkbookReport(QStringLiteral("营业收费日报表之二"), QStringLiteral("营业收费日报表"), dailyLayout(), parent),
      ui_(std::make_unique<Ui::TFrmTollReportNewOptions>()) {
    ui_->setupUi(optionsPanel());
    F1Bookvitoll = addWorkbook(QStringLiteral("F1Bookvitoll"), SiteTemplate());
    F1Bookviperson = addWorkbook(QStringLiteral("F1Bookviperson"), PersonTemplate());
    // The third workbook has only a title. radioClick shows it when CBInOut is at index 1, and no
    // report is produced in that state.
    reports::ReportTemplate empty;
    empty.title = QStringLiteral("营业收费日报表");
    F1TFb = addWorkbook(QStringLiteral("F1TFb"), empty);
    ui_->CBInOut->setVisible(false);
    ui_->BtnTran->setVisible(false);  // no action
    // All four option combos start at index 0. field5 maps index 0 to "99" for the class and kind,
    // and to no product at all for the product combo.
    for (QComboBox* b : {ui_->CBProducttype, ui_->CBUSERCHRT, ui_->CBProductID, ui_->CBInOut}) b->setCurrentIndex(0);
    connect(ui_->rbstaff, &QRadioButton::clicked, this, [this] { radioClick(); });
    connect(ui_->rbsite, &QRadioButton::clicked, this, [this] { radioClick(); });
    connect(ui_->RadioButton1, &QRadioButton::clicked, this, [this] { radioClick(); });
    connect(ui_->CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(ui_->CBInOut, &QComboBox::currentIndexChanged, this, [this] { radioClick(); });
    // Shows the workbook that matches the initial radio and CBInOut state.
    radioClick();
}

TFrmTollReportNew::~TFrmTollReportNew() = default;

// The product combo is offered only in city 04. Elsewhere it is reset to index 0, so serviceName
// and field5 never choose the product variants.
void TFrmTollReportNew::FormShow() {
    const TGloble::LoginContext& login = TGloble::login();
    const bool city04 = login.cityid == "04";
    ui_->CBProductID->setVisible(city04);
    ui_->LabelProductID->setVisible(city04);
    if (!city04) ui_->CBProductID->setCurrentIndex(0);
    WorkbookReport::FormShow();
    // Each showing starts in staff mode with the login's site. siteChanged runs before the staff
    // is picked, so the staff is picked after the site change.
    ui_->rbstaff->setChecked(true);
    radioClick();
    selectPickerCode(cbsiteid, layout_.site, login.gs_PSite_Cur);
    siteChanged();
    selectPickerCode(cbstaffid, layout_.staff, login.StaffId);
}

QString TFrmTollReportNew::siteSql(const QString& bureau) const {
    const TGloble::LoginContext& l = TGloble::login();
    QString sql = "select site_id, site_name from tsm_site_organ where up_site_id = " + common::SqlText(bureau);
    // City 03 also lists halls with busi_pu_id '013'.
    if (l.cityid != "03")
        sql += " and site_type_id = '2' and busi_pu_id = '001'";
    else
        sql += " and site_type_id = '2' and busi_pu_id in ( '001','013') ";
    // The fifth character of SITE_ATTR must be '1' while CheckBox1 is checked, which is the state
    // RadioButton1 labels 市区各代理商. It must be '0' otherwise.
    sql += " and substr(SITE_ATTR,5,1)=" + common::SqlText(ui_->CheckBox1->isChecked() ? "1" : "0");
    // A login level above 2 limits the list to the areas granted to the login staff in
    // tsm_area_privi.
    if (l.loginlevel.toInt() > 2)
        sql += " and site_id in (select area_id from tsm_area_privi where staff_id=" + common::SqlText(l.StaffId) + ")";
    return sql + " order by site_id";
}

QString TFrmTollReportNew::staffSql(const QString& site) const {
    // The list holds the site's active staff. Outside city 08 it also holds everyone recorded as
    // payee of a payment taken at the site, and UNION drops any duplicates.
    QString sql = "select staff_id, staff_name from tsm_staff where site_id=" + common::SqlText(site) + " and statu='1'";
    if (TGloble::login().cityid != "08")
        sql += "  union select distinct a.payee_id,b.staff_name FROM tbm_pay_info a, tsm_staff b WHERE a.pay_site_id = " +
               common::SqlText(site) + "  AND b.staff_id = a.payee_id ";
    return sql;
}

void TFrmTollReportNew::CheckBox1Click() {
    // siteSql depends on CheckBox1, so the bureau's site list is reloaded to switch between halls
    // and agent halls.
    bureauChanged();
    ui_->RadioButton1->setText(ui_->CheckBox1->isChecked() ? QStringLiteral("市区各代理商") : QStringLiteral("市区各分公司"));
}

void TFrmTollReportNew::radioClick() {
    if (ui_->CBInOut->currentIndex() == 1)
        showWorkbook(F1TFb);
    else
        showWorkbook(ui_->rbstaff->isChecked() ? F1Bookviperson : F1Bookvitoll);
}

QString TFrmTollReportNew::mode() const {
    if (ui_->rbstaff->isChecked()) return QStringLiteral("02");
    if (ui_->rbsite->isChecked()) return QStringLiteral("01");
    return ui_->CheckBox1->isChecked() ? QStringLiteral("04") : QStringLiteral("03");
}

// Two check boxes choose the service family, and a chosen product (index above 0) chooses its
// product variant. For example, ChkDSF checked, ChkTuiFe unchecked and a product chosen gives
// MPM_26_0013. With neither box checked, city 08 always gets MPM_09_0013, whatever the product.
QString TFrmTollReportNew::serviceName() const {
    const bool collected = ui_->ChkDSF->isChecked(), refunds = ui_->ChkTuiFe->isChecked();
    const bool product = ui_->CBProductID->currentIndex() > 0;
    const bool city08 = TGloble::login().cityid == "08";
    if (collected) {
        if (!refunds) return product ? QStringLiteral("MPM_26_0013") : QStringLiteral("MPM_21_0013");
        return product ? QStringLiteral("MPM_27_0013") : QStringLiteral("MPM_22_0013");
    }
    if (!refunds) {
        if (city08) return QStringLiteral("MPM_09_0013");
        return product ? QStringLiteral("MPM_24_0013") : QStringLiteral("MPM_23_0013");
    }
    return product ? QStringLiteral("MPM_25_0013") : QStringLiteral("MPM_20_0013");
}

// Turns the combo indices into codes. The clamps keep any index, including -1 for an empty combo,
// within the tables, so -1 gives "99". A product code is added only for indices 1 to 14, so the
// null entry at index 0 is never read.
QStringList TFrmTollReportNew::field5() const {
    static const char* classes[] = {"99", "1", "3", "2"};
    static const char* kinds[] = {"99", "1", "0"};
    static const char* products[] = {nullptr, "3", "4", "101", "35", "49", "77", "78", "79", "82", "116", "117", "118", "119", "108"};
    QStringList v = {QString::fromLatin1(classes[std::clamp(ui_->CBProducttype->currentIndex(), 0, 3)]),
                     QString::fromLatin1(kinds[std::clamp(ui_->CBUSERCHRT->currentIndex(), 0, 2)])};
    const int p = ui_->CBProductID->currentIndex();
    if (p > 0 && p < 15) v << QString::fromLatin1(products[p]);
    return v;
}

void TFrmTollReportNew::runReport() { BitBtnsumClick(); }

void TFrmTollReportNew::BitBtnsumClick() {
    // In the second CBInOut state the empty sheet is shown and nothing is run.
    if (ui_->CBInOut->currentIndex() != 0) return;
    const QString m = mode();
    // Branch modes check no scope. Site mode checks scope "01", and staff mode must pass both "01"
    // and "02".
    const bool branches = m == "03" || m == "04";
    if (!branches && !checkScope("01")) return;
    if (m == "02" && !checkScope("02")) return;
    QList<QPair<int, QString>> values = {{0, branches ? bureauCode() : siteCode()},
                                         {1, beginDateTime()},
                                         {2, endDateTime()},
                                         {3, staffCode()},
                                         {4, m}};
    // Each field5 value becomes one more occurrence of parameter 4, after the mode. For example,
    // staff mode with class index 1 and kind index 2 sends "02", "1" and "0".
    for (const QString& v : field5()) values.append({4, v});
    const QList<QStringList> rows = CallReportService(TGloble::addresses().TSMAddr, serviceName(), 5, 23, values);
    // The row count is set before filling. fillSites sets it back to zero if its row fill stops.
    setLastRowCount(int(rows.size()));
    if (m == "02")
        fillPerson(rows);
    else
        fillSites(rows, m);
}

void TFrmTollReportNew::fillSites(const QList<QStringList>& rows, const QString&) {
    ui::Workbook& book = F1Bookvitoll->workbook();
    if (book.lastRow() >= kFirstDataRow) book.clearRange({kFirstDataRow, 1, book.lastRow(), kSiteColumns});
    book.setLastRow(kFirstDataRow - 1);
    const int n = int(rows.size());
    if (n == 0 || !checkFits(kFirstDataRow, n)) return;
    book.setLastRow(n + kFirstDataRow - 1);
    book.setLastCol(kSiteColumns);
    book.setText(3, 3, "制表员工:" + TGloble::login().StaffId);
    book.setText(3, 6, "统计日期:从 " + beginDate() + " " + "到" + " " + endDate());
    book.setText(3, 12, "出报表时间:  " + serverTime());
    book.setText(4, 12, "出报表地点:  " + siteName());
    const bool done = fillRows(n, [&](int i) {
        const QStringList& row = rows[i];
        const int r = kFirstDataRow + i;
        book.setText(r, 1, row.value(5));
        // Sheet columns 2 to 14 take result values 6 to 18. Columns 15, 16 and 17 then take values
        // 20, 21 and 27, so value 19 is not written on its own.
        for (int c = 2; c <= 14; ++c) setAmount(book, r, c, row.value(c + 4));
        // The sheet has no column of its own for the handling fees taken at agent halls (result
        // column 19): they count with 手续费, so that a row's columns add up to its total.
        const auto handling = common::Money::parse(row.value(7)), agent = common::Money::parse(row.value(19));
        // For example, 手续费 "10.00" plus agent fees "2.50" gives 12.50 in column 3. If either value
        // fails to parse, column 3 keeps value 7 as written by the loop.
        if (handling && agent) setAmount(book, r, 3, (*handling + *agent).text());
        setAmount(book, r, 15, row.value(20));
        setAmount(book, r, 16, row.value(21));
        setAmount(book, r, 17, row.value(27));
        book.setRowHeight(r, 250);
    });
    if (!done) {
        book.clearRange({kFirstDataRow, 1, book.lastRow(), kSiteColumns});
        book.setLastRow(kFirstDataRow - 1);
        setLastRowCount(0);
        return;
    }
    reports::ThinBorders(book, {kFirstDataRow, 1, book.lastRow(), book.lastCol()});
}

// Each result row overwrites the same cells, so with several rows the last one is shown. With no
// rows the sheet keeps only cleared values.
void TFrmTollReportNew::fillPerson(const QList<QStringList>& rows) {
    ui::Workbook& book = F1Bookviperson->workbook();
    // The figures of an earlier run go first, so that a staff member without fees shows none.
    for (const PersonCell& p : kPersonCells) book.clearRange(ui::CellRange::cell(p.row, p.col), ui::ClearKind::Values);
    // The amount-in-words cell has no PersonCell entry, so it is cleared separately.
    book.clearRange(ui::CellRange::cell(12, 6), ui::ClearKind::Values);
    for (const QStringList& row : rows) {
        book.setText(3, 3, "统计员工:" + row.value(5));
        book.setText(3, 5, "统计日期:从 " + beginDate() + " " + "到" + " " + endDate());
        book.setText(4, 1, "出报表时间:  " + serverTime());
        book.setText(4, 5, "出报表地点:  " + siteName());
        for (const PersonCell& p : kPersonCells) setAmount(book, p.row, p.col, row.value(p.column));
        // The total is value 27, the same value written to (11, 6). A negative total is written as
        // 负 plus the words of its absolute value. A zero total leaves the cell empty.
        const common::Money total = common::Money::fromText(row.value(27));
        try {
            if (total.isNegative())
                book.setText(12, 6, "人民币负" + common::AmountInWords(total.abs()));
            else if (!total.isZero())
                book.setText(12, 6, "人民币" + common::AmountInWords(total));
        } catch (const std::out_of_range&) {
            // a billion yuan or more has no amount in words
        }
    }
}
