/*
 * Builds the revenue daily report by running one of three SQL selects assembled from the options
 * panel: collected fees, once-bill prints, or the billing export. readFees turns the result rows
 * into fees_. BitBtnallClick then pivots fees_ into the F1TFb sheet, with one row per site or
 * staff member, one column (or column pair) per account item, and totals on the right and at the
 * bottom. The radio buttons, read through variant(), choose both the query filter and the row key.
 * FormShow has to run before a report because it fills the name lists that supply the row and
 * column labels.
 */
#include "tfrmalltolltongji.h"

#include "ui_tfrmalltolltongji.h"

#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "gateway/tuxcalls.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHash>

#include <map>

using reports::HeadingCell;
using reports::TitleCell;

namespace {

// Data starts at row 7 because the headings take rows 5 and 6; in the collected layout, row 6
// holds the due/received subheadings.
constexpr int kFirstRow = 7;
// The sheet is never reset below these extents, so the row-3 header cell at column 18 always stays
// inside it.
constexpr int kMinLastRow = 22;
constexpr int kMinLastCol = 18;

// Maps the generic report buttons to this form's button names, with no help button and no mode
// picker; the bureau, site and staff pickers all share one style.
reports::WorkbookReport::Layout revenueLayout() {
    reports::WorkbookReport::Layout l;
    l.sum = QStringLiteral("BitBtnall");
    l.preview = QStringLiteral("BitBtn2");
    l.print = QStringLiteral("BitBtn3");
    l.save = QStringLiteral("BitBtn4");
    l.close = QStringLiteral("BitBtn5");
    l.help.clear();
    l.modePicker = false;
    l.staffLabel = false;
    l.bureau = l.site = l.staff = reports::PickerStyle{true, 0, false};
    return l;
}

// The cell gets the number parsed from the Money's text form, so it holds the value exactly as
// Money renders it.
void setMoney(ui::Workbook& book, int row, int col, common::Money m) {
    book.setNumber(row, col, m.text().toDouble());
}

}  // namespace

// The template is built once, on first use, as a function-local static; every later call returns
// that same object.
const reports::ReportTemplate& Tfrmalltolltongji::Template() {
    static const reports::ReportTemplate t = [] {
        reports::ReportTemplate r;
        r.title = QStringLiteral("营收报表");
        r.lastRow = kMinLastRow;
        r.lastCol = kMinLastCol;
        r.firstDataRow = kFirstRow;
        r.cells = {TitleCell(1, 1, QStringLiteral("营业收入日报表")),
                   {3, 1, QStringLiteral("金额单位：元")},
                   {3, 2, QStringLiteral("制表员工：")},
                   {3, 6, QStringLiteral("统计日期：")},
                   {3, 12, QStringLiteral("出报表时间：")},
                   {3, 18, QStringLiteral("出报表地点：")},
                   HeadingCell(5, 1, QStringLiteral("员工号/分公司"))};
        // The title spans all 18 minimum columns, and the first column's heading covers both
        // heading rows 5 and 6.
        r.merges = {{1, 1, 1, kMinLastCol}, {5, 1, 6, 1}};
        r.colWidths = {{1, 14}};
        return r;
    }();
    return t;
}

// Sets up the options panel before the workbook is added. The once-bill type controls stay hidden
// until ChkOnce is checked.
Tfrmalltolltongji::Tfrmalltolltongji(QWidget* parent)
    : WorkbookReport(QStringLiteral("营收报表"), QStringLiteral("营业收费日报表"), revenueLayout(), parent),
      ui_(std::make_unique<Ui::TfrmalltolltongjiOptions>()) {
    ui_->setupUi(optionsPanel());
    F1TFb = addWorkbook(QStringLiteral("F1TFb"), Template());
    ui_->ChkType->setVisible(false);
    ui_->CBType->setVisible(false);
    ui_->CBType->setCurrentIndex(0);
    ui_->cbprodtype->setCurrentIndex(0);
    // Both checkboxes call this one lambda, so the product type combo is enabled only while
    // neither the all-products box nor the once box is checked, whichever box changed.
    auto productTypeEnabled = [this] {
        ui_->CBProducttype->setEnabled(!ui_->Chkallproduct->isChecked() && !ui_->ChkOnce->isChecked());
    };
    connect(ui_->Chkallproduct, &QCheckBox::toggled, this, productTypeEnabled);
    connect(ui_->ChkOnce, &QCheckBox::toggled, this, [this, productTypeEnabled](bool on) {
        ui_->ChkType->setVisible(on);
        ui_->CBType->setVisible(on);
        productTypeEnabled();
    });
    connect(ui_->BtnTran, &QPushButton::clicked, this, [this] { BtnTranClick(); });
}

Tfrmalltolltongji::~Tfrmalltolltongji() = default;

// Lists branch sites (type '1') whose first two id characters equal the login city id.
QString Tfrmalltolltongji::bureauSql() const {
    return "select site_id, site_name from tsm_site_organ where site_type_id='1' and substr(site_id,1,2) = " +
           common::SqlText(TGloble::login().cityid) + " order by site_id";
}

// Lists the sites directly under the chosen bureau, limited to busi_pu_id '001'.
QString Tfrmalltolltongji::siteSql(const QString& bureau) const {
    return "select site_id, site_name from tsm_site_organ where up_psite_id=" + common::SqlText(bureau) +
           " and busi_pu_id='001' order by site_id";
}

QString Tfrmalltolltongji::staffSql(const QString& site) const {
    return "select staff_id, staff_name from tsm_staff where site_id=" + common::SqlText(site) + " and statu='1' order by staff_id";
}

// Decides whether the transfer button is visible, runs the base FormShow, selects the login's
// current site, then fills the product types and the name lists that BitBtnallClick and the
// layouts use for labels.
void Tfrmalltolltongji::FormShow() {
    const TGloble::LoginContext& login = TGloble::login();
    {
        // Uses its own connection to the PUB address, which is closed and disconnected before the
        // base FormShow runs.
        TGloble::TTdeCon q;
        q.setAutoConnect(false);
        q.setWsnAddr(TGloble::addresses().PUBAddr);
        q.setSql("select count(*)   from tsm_staff where staff_id=" + common::SqlText(login.StaffId) +
                 "   and substr(attr,16,1)='1'");
        q.Open();
        // The button shows only when the select opened and the count reads exactly "1"; a failed
        // open leaves it hidden.
        ui_->BtnTran->setVisible(q.Active() && q.RecordCount() > 0 && q.FieldByIndex(0) == "1");
        q.Close();
        q.Disconnect();
    }
    WorkbookReport::FormShow();
    selectPickerCode(cbsiteid, layout_.site, login.gs_PSite_Cur);
    // Runs the site-change handling for the site just selected before the product and name lists
    // are filled.
    siteChanged();
    common::FillCodeCombo(ui_->CBProducttype, "product_type_id", "product_type_name", false,
                          " where product_type_id in (select distinct product_type_id from tpm_product)", "tpm_product_type");
    // Selects the first product type when the list has any entries, and nothing otherwise.
    ui_->CBProducttype->setCurrentIndex(ui_->CBProducttype->count() > 0 ? 0 : -1);
    common::FillNameValueList(bureauNames_, "site_id", "site_name", " where site_type_id='1'", "tsm_site_organ");
    common::FillNameValueList(siteNames_, "site_id", "site_name", " where site_type_id='2' and busi_pu_id='001'",
                              "tsm_site_organ");
    // Staff names cover every site whose id starts with the login city id, so staff at any site of
    // the city get a label.
    common::FillNameValueList(staffNames_, "staff_id", "staff_name", " where site_id like " + common::SqlText(login.cityid + "%"),
                              "tsm_staff");
    common::FillNameValueList(itemNames_, "acct_item_type_id", "acct_item_type_name", QString(), "tpm_acct_item_type");
}

// The site radio gives "2", the staff radio gives "3", and anything else (the branch view) gives
// "1".
QString Tfrmalltolltongji::variant() const {
    if (ui_->rbsite->isChecked()) return QStringLiteral("2");
    if (ui_->rbstaff->isChecked()) return QStringLiteral("3");
    return QStringLiteral("1");
}

// The window, state, product type and refund conditions every fee query shares.
QString Tfrmalltolltongji::commonConditions(const QString& dateColumn) const {
    // Both ends of the window are inclusive.
    QString sql = " where " + dateColumn + ">=" + ToDate(beginDateTime());
    sql += "   and " + dateColumn + "<=" + ToDate(endDateTime());
    sql += "   and a.state='1'";
    return sql;
}

// Sums due (must_cash) and received (pay_sub_cash) per pay site, item, product type and payee. The
// variant decides the scope and which groups are kept.
QString Tfrmalltolltongji::feeQuery() const {
    const QString v = variant();
    // ChkBoxDls picks '1' or '0'; this is matched against the fifth character of the site's
    // attribute.
    const QString flag = ui_->ChkBoxDls->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    QString sql = "select a.pay_sub_id, b.acct_item_type_name, a.pay_site_id, c.site_name, e.product_type_id, "
                  "e.product_type_name, a.payee_id, sum(a.must_cash) must_cash, sum(a.pay_sub_cash) pay_sub_cash "
                  "  from tbm_pay_info a, tbm_oper_his d, tpm_product f, tpm_acct_item_type b, tsm_site_organ c, "
                  "tpm_product_type e";
    sql += commonConditions(QStringLiteral("a.pay_date"));
    // The site variant limits the sum to the one chosen site.
    if (v == "2") {
        sql += "   and a.pay_site_id=" + common::SqlText(siteCode());
    } else if (v == "3") {
        sql += "   and a.pay_site_id in    (select site_id from tsm_site_organ      where substr(site_attr,5,1)=" +
               common::SqlText(flag) + " And site_type_id = '2'       and busi_pu_id='001' and up_psite_id=" +
               common::SqlText(bureauCode()) + ")";
        sql += "   and a.payee_id= " + common::SqlText(staffCode());
    } else {
        // In the branch variant, cbprodtype indexes 1 to 4 map to the ninth attrib character '1',
        // '3', '2' and '0'. Index 2, for example, adds substr(f.attrib,9,1)='3', and index 0 adds
        // no condition.
        static const char* classes[] = {nullptr, "1", "3", "2", "0"};
        const int i = ui_->cbprodtype->currentIndex();
        if (i > 0 && i < 5) sql += "   and substr(f.attrib,9,1)='" + QString::fromLatin1(classes[i]) + "'";
        sql += "   and a.pay_site_ID in (select site_id from tsm_site_organ where busi_pu_id='001' and  up_psite_id=" +
               common::SqlText(bureauCode()) + " and substr(SITE_ATTR,5,1)=" + common::SqlText(flag) + ")";
    }
    // When the all-products box is unchecked, only products of the selected product type count.
    if (!ui_->Chkallproduct->isChecked()) {
        QString type;
        common::SelectedCode(ui_->CBProducttype, type);
        sql += "       and d.product_id in (select product_id from tpm_product where product_type_id=" + common::SqlText(type) +
               " and state='1')";
    }
    sql += "   and a.EWORK_ID= d.ework_id";
    // With ChkTuiFe checked, only rows with a negative received amount are summed.
    if (ui_->ChkTuiFe->isChecked()) sql += "   and a.pay_sub_cash<0";
    sql += "   and d.state!='-1'";
    sql += "   and d.state='1' and d.product_id=f.product_id and f.product_type_id=e.product_type_id"
           "   and a.pay_sub_id=b.acct_item_type_id and a.pay_site_id=c.site_id";
    sql += " group by a.pay_site_id, a.pay_sub_id, b.acct_item_type_name, c.site_name, e.product_type_id, "
           "e.product_type_name, a.payee_id";
    // The site and staff variants drop groups whose due sum is zero or below, while the branch
    // variant keeps zero-sum groups. The order set here is the order in which rows and columns
    // first appear in the sheet.
    if (v == "2")
        sql += " having sum(a.must_cash)>0 order by a.payee_id,a.pay_site_id,e.product_type_id,a.pay_sub_id";
    else if (v == "3")
        sql += " having sum(a.must_cash)>0 order by a.payee_id,e.product_type_id,a.pay_sub_id";
    else
        sql += " having sum(a.must_cash)>=0 order by a.pay_site_id,a.pay_sub_id";
    return sql;
}

// Sums self_cash from once-bill prints as the due amount and returns received as a fixed 0. It has
// no product columns, so readFees leaves productCode and productName empty.
QString Tfrmalltolltongji::onceQuery() const {
    const QString v = variant();
    QString sql = "select a.object_id psite_id, d.site_name psite_name, a.acct_item_type_id pay_sub_id, "
                  "b.acct_item_type_name, a.site_id pay_site_id, c.site_name, a.staff_id payee_id, "
                  "sum(a.self_cash) must_cash, 0 pay_sub_cash"
                  "  from tbm_oncebill_print a, tpm_acct_item_type b, tsm_site_organ c, tsm_site_organ d";
    if (v == "2")
        sql += " where a.site_id=" + common::SqlText(siteCode());
    else if (v == "3")
        sql += " where a.staff_id=" + common::SqlText(staffCode());
    else
        sql += " where a.object_id=" + common::SqlText(bureauCode());
    sql += "   and a.PRINT_DATE>=" + ToDate(beginDateTime());
    sql += "   and a.PRINT_DATE<=" + ToDate(endDateTime());
    // The bill type is the CBType index plus one; index 0 sends '1'.
    if (ui_->ChkType->isChecked()) sql += " and bill_type=" + common::SqlText(QString::number(ui_->CBType->currentIndex() + 1));
    sql += "   and a.acct_item_type_id=b.acct_item_type_id and a.site_id=c.site_id and a.object_id=d.site_id"
           " group by a.object_id, d.site_name, a.acct_item_type_id, b.acct_item_type_name, a.site_id, c.site_name, a.staff_id"
           " order by a.site_id, a.staff_id, a.acct_item_type_id";
    return sql;
}

// Groups by parent site (h, joined through up_psite_id), pay site, item and product, with no
// variant filter. This produces the records that BtnTranClick sends.
QString Tfrmalltolltongji::billingQuery() const {
    QString sql = "select sum(a.must_cash) must_cash ,sum(a.pay_sub_cash) pay_sub_cash, a.pay_sub_id, a.pay_site_id, "
                  "b.acct_item_type_name, c.site_name, d.product_id, f.product_name,h.site_id psite_id,h.site_name psite_name"
                  "  from tbm_pay_info a, tbm_oper_his d, tpm_product f, tpm_acct_item_type b, tsm_site_organ c, "
                  "tsm_site_organ h";
    sql += commonConditions(QStringLiteral("a.pay_date"));
    if (!ui_->Chkallproduct->isChecked()) {
        QString type;
        common::SelectedCode(ui_->CBProducttype, type);
        sql += "       and d.product_id in (select product_id from tpm_product where product_type_id=" + common::SqlText(type) +
               " and state='1')";
    }
    sql += "   and a.EWORK_ID= d.ework_id";
    if (ui_->ChkTuiFe->isChecked()) sql += "   and a.pay_sub_cash<0";
    sql += "   and d.state!='-1'   and d.state='1' and d.product_id=f.product_id and a.pay_sub_id=b.acct_item_type_id"
           "   and a.pay_site_id=c.site_id   AND c.up_psite_id = h.site_id"
           " group by h.site_id, h.site_name, a.pay_site_id, c.site_name, a.pay_sub_id, b.acct_item_type_name, d.product_id, "
           "f.product_name order by h.site_id, a.pay_site_id, a.pay_sub_id, d.product_id";
    return sql;
}

// Looks up each column by name. A column the select lacks yields -1, and its value reads as an
// empty string, so one reader serves all three queries. Returns false only when runSelect yields
// nothing; fees_ is then left untouched.
bool Tfrmalltolltongji::readFees(const QString& sql) {
    // The sums run in the background: a long window takes a while, and may be cancelled.
    const std::optional<SelectRows> result = runSelect(sql);
    if (!result) return false;
    fees_.clear();
    auto col = [&](const char* name) { return result->column(QLatin1String(name)); };
    const int item = col("pay_sub_id"), itemName = col("acct_item_type_name"), psite = col("psite_id"),
              psiteName = col("psite_name"), site = col("pay_site_id"), siteName = col("site_name"), payee = col("payee_id"),
              received = col("pay_sub_cash"), due = col("must_cash"), productType = col("product_type_id"),
              productTypeName = col("product_type_name"), product = col("product_id"), productName = col("product_name");
    auto value = [](const QStringList& row, int c) { return c < 0 ? QString() : row.value(c); };
    for (const QStringList& row : result->rows) {
        TfeeData f;
        f.itemCode = value(row, item);
        f.itemName = value(row, itemName);
        f.psiteCode = value(row, psite);
        f.psiteName = value(row, psiteName);
        f.siteCode = value(row, site);
        f.siteName = value(row, siteName);
        f.payeeCode = value(row, payee);
        f.received = common::Money::fromText(value(row, received));
        f.due = common::Money::fromText(value(row, due));
        // feeQuery supplies product type columns, while billingQuery supplies product id and name,
        // so the product fields come from whichever pair is present.
        if (productType >= 0) {
            f.productCode = value(row, productType);
            f.productName = value(row, productTypeName);
        } else {
            f.productCode = value(row, product);
            f.productName = value(row, productName);
        }
        fees_.push_back(std::move(f));
    }
    return true;
}

void Tfrmalltolltongji::runReport() { BitBtnallClick(); }

// Reads the fees, clears the old table, assigns each record a row and column by first appearance,
// checks the fit, lays out the chosen form, and writes the header line on row 3.
void Tfrmalltolltongji::BitBtnallClick() {
    const bool once = ui_->ChkOnce->isChecked();
    if (!readFees(once ? onceQuery() : feeQuery())) return;  // cancelled: the table stays as it was
    rowKeys_.clear();
    colKeys_.clear();
    ui::Workbook& book = F1TFb->workbook();
    // Clamping to at least row 6 and column 2 keeps the clear ranges valid on a sheet smaller than
    // the heading block.
    const int lastRow = std::max(book.lastRow(), 6), lastCol = std::max(book.lastCol(), 2);
    book.clearRange({5, 2, lastRow, lastCol});
    if (lastRow >= kFirstRow) book.clearRange({kFirstRow, 1, lastRow, 1});
    // Iterates over a copy, because unmerging changes the workbook's merge list. Merges in the
    // heading and data area are removed so the new layout can merge its own item headings.
    for (const ui::CellRange& m : QList<ui::CellRange>(book.mergedRanges()))
        if (m.row1 >= 5 && m.col1 >= 2) book.unmergeCells(m);
    book.setLastRow(kMinLastRow);
    book.setLastCol(kMinLastCol);

    const QString v = variant();
    const bool bySite = v == "1";  // rows are business sites in the branch variant
    for (TfeeData& f : fees_) {
        const QString rowKey = bySite ? f.siteCode : f.payeeCode;
        // Keys are numbered in order of first appearance. Rows keyed A, B, A give rowKeys_ [A, B],
        // and the third record gets r = 0, so its amounts add to the first row.
        int r = int(rowKeys_.indexOf(rowKey));
        if (r < 0) {
            r = int(rowKeys_.size());
            rowKeys_ << rowKey;
        }
        int c = int(colKeys_.indexOf(f.itemCode));
        if (c < 0) {
            c = int(colKeys_.size());
            colKeys_ << f.itemCode;
        }
        f.row = r;
        f.column = c;
        f.payeeName = common::NameValue(staffNames_, f.payeeCode);
    }
    // The check counts one extra row for the totals row. When the table does not fit, fees_ is
    // emptied and the sheet stays cleared.
    if (!fees_.empty() && !checkFits(kFirstRow, int(rowKeys_.size()) + 1)) {
        fees_.clear();
        return;
    }
    if (once)
        layoutOnce();
    else
        layoutCollected();

    const TGloble::LoginContext& login = TGloble::login();
    // These overwrite the row-3 template labels with the same text followed by the values.
    book.setText(3, 2, "制表员工：" + login.StaffName);
    book.setText(3, 6, "统计日期：" + beginDate() + " " + "~" + endDate() + " ");
    book.setText(3, 12, "出报表时间：" + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    book.setText(3, 18, "出报表地点：" + login.gs_PSiteName_Cur);
    setLastRowCount(int(rowKeys_.size()));
}

// Row labels: staff names, or site names in the branch variant (the code when the list lacks it).
static QString rowLabel(const QStringList& names, const QString& code) {
    const QString name = common::NameValue(names, code);
    return name.isEmpty() ? code : name;
}

// Item k takes columns 2k+2 (due) and 2k+3 (received), with the totals at 2n+2 and 2n+3. With n =
// 3, the items fill columns 2–7, the totals fill 8–9, and lastCol stays at 18.
void Tfrmalltolltongji::layoutCollected() {
    ui::Workbook& book = F1TFb->workbook();
    const int n = int(colKeys_.size()), m = int(rowKeys_.size());
    const int totalCol = 2 * n + 2;  // due total; received total right of it
    book.setLastCol(std::max(kMinLastCol, 2 * n + 3));
    // Leaves room below the totals row; the sheet still never drops under 22 rows.
    book.setLastRow(std::max(kMinLastRow, m + 8));
    const QStringList& labels = variant() == "1" ? siteNames_ : staffNames_;
    for (int j = 0; j < m; ++j) book.setText(kFirstRow + j, 1, rowLabel(labels, rowKeys_[j]));
    book.setText(kFirstRow + m, 1, QStringLiteral("合计"));
    for (int k = 0; k < n; ++k) {
        book.setText(5, 2 * k + 2, rowLabel(itemNames_, colKeys_[k]));
        book.mergeCells({5, 2 * k + 2, 5, 2 * k + 3});
        book.setText(6, 2 * k + 2, QStringLiteral("应收"));
        book.setText(6, 2 * k + 3, QStringLiteral("实收"));
    }
    book.setText(5, totalCol, QStringLiteral("合计"));
    book.mergeCells({5, totalCol, 5, totalCol + 1});
    book.setText(6, totalCol, QStringLiteral("应收合计"));
    book.setText(6, totalCol + 1, QStringLiteral("实收合计"));

    // Cells add up: two query rows for one staff member and item (two product types) are one cell.
    std::vector<std::vector<common::Money>> cells(static_cast<size_t>(m), std::vector<common::Money>(static_cast<size_t>(2 * n)));
    // The grid is m by 2n; each record adds its due to the even slot and its received to the odd
    // slot of its item.
    for (const TfeeData& f : fees_) {
        cells[size_t(f.row)][size_t(2 * f.column)] += f.due;
        cells[size_t(f.row)][size_t(2 * f.column + 1)] += f.received;
    }
    std::vector<common::Money> columnTotals(size_t(2 * n + 2));
    for (int j = 0; j < m; ++j) {
        common::Money due, received;
        for (int k = 0; k < 2 * n; ++k) {
            const common::Money v = cells[size_t(j)][size_t(k)];
            setMoney(book, kFirstRow + j, k + 2, v);
            columnTotals[size_t(k)] += v;
            (k % 2 == 0 ? due : received) += v;
        }
        setMoney(book, kFirstRow + j, totalCol, due);
        setMoney(book, kFirstRow + j, totalCol + 1, received);
        columnTotals[size_t(2 * n)] += due;
        columnTotals[size_t(2 * n + 1)] += received;
    }
    // The bottom row carries the per-column sums plus the two grand totals in its last two cells.
    for (int k = 0; k < 2 * n + 2; ++k) setMoney(book, kFirstRow + m, k + 2, columnTotals[size_t(k)]);
    reports::ThinBorders(book, {5, 1, kFirstRow + m, totalCol + 1});
}

// Lays out one column per item holding only due amounts, since once-bill received amounts are
// always 0, with the total at n+2. With n = 2, the items take columns 2–3 and the total takes
// column 4.
void Tfrmalltolltongji::layoutOnce() {
    ui::Workbook& book = F1TFb->workbook();
    const int n = int(colKeys_.size()), m = int(rowKeys_.size());
    const int totalCol = n + 2;
    book.setLastCol(std::max(kMinLastCol, totalCol));
    book.setLastRow(std::max(kMinLastRow, m + 8));
    const QStringList& labels = variant() == "1" ? siteNames_ : staffNames_;
    for (int j = 0; j < m; ++j) book.setText(kFirstRow + j, 1, rowLabel(labels, rowKeys_[j]));
    book.setText(kFirstRow + m, 1, QStringLiteral("合计"));
    for (int k = 0; k < n; ++k) book.setText(5, k + 2, rowLabel(itemNames_, colKeys_[k]));
    book.setText(5, totalCol, QStringLiteral("合计"));
    std::vector<std::vector<common::Money>> cells(static_cast<size_t>(m), std::vector<common::Money>(static_cast<size_t>(n)));
    for (const TfeeData& f : fees_) cells[size_t(f.row)][size_t(f.column)] += f.due;
    std::vector<common::Money> columnTotals(size_t(n + 1));
    for (int j = 0; j < m; ++j) {
        common::Money rowTotal;
        for (int k = 0; k < n; ++k) {
            setMoney(book, kFirstRow + j, k + 2, cells[size_t(j)][size_t(k)]);
            columnTotals[size_t(k)] += cells[size_t(j)][size_t(k)];
            rowTotal += cells[size_t(j)][size_t(k)];
        }
        setMoney(book, kFirstRow + j, totalCol, rowTotal);
        columnTotals[size_t(n)] += rowTotal;
    }
    for (int k = 0; k <= n; ++k) setMoney(book, kFirstRow + m, k + 2, columnTotals[size_t(k)]);
    reports::ThinBorders(book, {5, 1, kFirstRow + m, totalCol});
}

// Reads the billing query, puts fields 1 and 2 once, then fields 3–14 for each record in query
// order, and calls the named service. The success message appears only when the call returns true;
// a cancelled read sends nothing.
void Tfrmalltolltongji::BtnTranClick() {
    if (!readFees(billingQuery())) return;
    const QString mode = variant();
    // Joins the dates with slashes, and the period joins the two dates with "--"; both come
    // straight from the date edits.
    auto slashed = [](const QDate& d) {
        return d.toString(QStringLiteral("yyyy")) + "/" + d.toString(QStringLiteral("MM")) + "/" + d.toString(QStringLiteral("dd"));
    };
    const QString period = slashed(dtbegdate->date()) + "--" + slashed(dtenddate->date());
    TGloble::ClearFields();
    TGloble::PutField(1, QStringLiteral("Z"));
    TGloble::PutField(2, QString());
    for (const TfeeData& f : fees_) {
        TGloble::PutField(3, f.psiteCode);
        TGloble::PutField(4, f.psiteName);
        TGloble::PutField(5, f.siteName);
        TGloble::PutField(6, mode);
        TGloble::PutField(7, f.productCode);
        TGloble::PutField(8, period);
        TGloble::PutField(9, f.productName);
        TGloble::PutField(10, f.itemCode);
        TGloble::PutField(11, f.itemName);
        // Amounts go out as fenText, the Money form this call sends, rather than as the cell
        // value.
        TGloble::PutField(12, f.due.fenText());
        TGloble::PutField(13, f.received.fenText());
        TGloble::PutField(14, f.siteCode);
    }
    if (TGloble::CallNamedService(TGloble::addresses().PUBAddr, this, QStringLiteral("xzmk795"), 1048576, 8))
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("送计费接口成功"), ui::Icon::None);
}
