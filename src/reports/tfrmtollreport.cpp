/*
 * Builds the fee report sheet and fills it from the report service MPM_08_0025. Template()
 * describes the fixed heading once: nine single columns, then five payment-way columns under a
 * shared "合计金额" heading, then the total. BitBtnsumClick clears the rows of an earlier run, calls
 * the service with site, time window, staff and mode, and writes the header texts. It then copies
 * each result row into one sheet row and draws borders. If the row fill does not finish, the rows
 * are cleared again and the row count drops to zero.
 */
#include "tfrmtollreport.h"

#include "common/money.h"
#include "common/sqlquote.h"
#include "gateway/context.h"

using reports::HeadingCell;
using reports::TitleCell;

namespace {

// The layout keeps the base defaults but clears the help text.
reports::WorkbookReport::Layout tollLayout() {
    reports::WorkbookReport::Layout l;
    l.help.clear();
    return l;
}

}  // namespace

// Built once, on the first call, into a function-local static that every instance shares. Rows 5
// and 6 form the heading and data starts at row 7. Merge boxes are given as {top row, left column,
// bottom row, right column}.
const reports::ReportTemplate& TFrmTollReport::Template() {
    static const reports::ReportTemplate t = [] {
        reports::ReportTemplate r;
        r.title = QStringLiteral("费用报表");
        r.lastRow = 6;
        r.lastCol = kColumns;
        r.firstDataRow = kFirstDataRow;
        r.cells = {TitleCell(1, 1, QStringLiteral("营业收入时间段报表")),
                   {3, 1, QStringLiteral("金额单位:（元）")},
                   {3, 3, QStringLiteral("制表员工:")},
                   {3, 6, QStringLiteral("统计日期:")},
                   {3, 10, QStringLiteral("出报表时间:")},
                   {4, 10, QStringLiteral("出报表地点:")}};
        const QStringList headings = {"员工号", "工料费", "初装费", "手续费", "改制费", "程控功能费", "预存话费", "其他费用", "退费"};
        for (int c = 0; c < headings.size(); ++c) {
            r.cells.append(HeadingCell(5, c + 1, headings[c]));
            // Each of the first nine headings spans rows 5 to 6 of its column.
            r.merges.append({5, c + 1, 6, c + 1});
        }
        r.cells.append(HeadingCell(5, 10, QStringLiteral("合计金额")));
        // Columns 10 to 14 share the row-5 heading, and the payment ways take row 6 beneath it.
        r.merges.append({5, 10, 5, 14});
        const QStringList ways = {"支票", "银行托收", "现金", "点对点", "贸易"};
        for (int c = 0; c < ways.size(); ++c) r.cells.append(HeadingCell(6, 10 + c, ways[c]));
        r.cells.append(HeadingCell(5, 15, QStringLiteral("合计")));
        r.merges.append({5, 15, 6, 15});
        r.merges.append({1, 1, 1, kColumns});
        r.bordered = {{5, 1, 6, kColumns}};
        r.colWidths = {{1, 10}};
        return r;
    }();
    return t;
}

TFrmTollReport::TFrmTollReport(QWidget* parent)
    : WorkbookReport(QStringLiteral("费用报表"), QStringLiteral("营业费用统计报表"), tollLayout(), parent) {
    F1BookVItoll = addWorkbook(QStringLiteral("F1BookVItoll"), Template());
}

TFrmTollReport::~TFrmTollReport() = default;

// Lists the bureaus, which are sites of type '1' whose bureau_id starts with the login's city id.
QString TFrmTollReport::bureauSql() const {
    return "select site_id, site_name from tsm_site_organ where bureau_id like " +
           common::SqlText(TGloble::login().cityid + "%") + " and site_type_id = '1' order by site_id";
}

// Lists the halls under the chosen bureau, which are sites of type '2' with busi_pu_id '001'.
QString TFrmTollReport::siteSql(const QString& bureau) const {
    return "select site_id, site_name from tsm_site_organ where up_site_id = " + common::SqlText(bureau) +
           " and site_type_id = '2' and busi_pu_id = '001' order by site_id";
}

void TFrmTollReport::runReport() { BitBtnsumClick(); }

void TFrmTollReport::BitBtnsumClick() {
    const QString mode = modeCode();
    if (!checkScope(mode)) return;
    ui::Workbook& book = F1BookVItoll->workbook();
    // Old rows exist only when lastRow has passed the heading. Resetting lastRow to 6 keeps the
    // template heading and drops everything below it.
    if (book.lastRow() >= kFirstDataRow) book.clearRange({kFirstDataRow, 1, book.lastRow(), kColumns});
    book.setLastRow(kFirstDataRow - 1);
    const QList<QStringList> rows =
        CallReportService(TGloble::addresses().TSMAddr, QStringLiteral("MPM_08_0025"), 5, 15,
                          {{0, siteCode()}, {1, beginDateTime()}, {2, endDateTime()}, {3, staffCode()}, {4, mode}});
    const int n = int(rows.size());
    setLastRowCount(n);
    // When there are no rows, or checkFits refuses them, the sheet stays cleared and shows only
    // its heading.
    if (n == 0 || !checkFits(kFirstDataRow, n)) return;
    book.setLastRow(n + kFirstDataRow - 1);
    book.setLastCol(kColumns);
    book.setText(3, 3, "制表员工:" + TGloble::login().StaffId);
    book.setText(3, 6, "统计日期:从 " + beginDate() + " " + "到" + " " + endDate());
    book.setText(3, 10, "出报表时间:  " + serverTime());
    book.setText(4, 10, "出报表地点:  " + siteName());
    const bool done = fillRows(n, [&](int i) {
        const QStringList& row = rows[i];
        const int r = kFirstDataRow + i;
        // Result value 5 fills column 1, and each later column c reads value c + 4. For example,
        // 工料费 in column 2 reads value 6, and 合计 in column 15 reads value 19. QStringList::value
        // gives an empty string for a missing index.
        book.setText(r, 1, row.value(5));
        for (int c = 2; c <= kColumns; ++c) {
            const QString v = row.value(c + 4);
            // Values that parse as money are stored as numbers. Anything else, such as an empty
            // value, is written as text.
            if (const auto m = common::Money::parse(v))
                book.setNumber(r, c, m->text().toDouble());
            else
                book.setText(r, c, v);
        }
        book.setRowHeight(r, 350);
    });
    // A fill that stops part way must not leave half a report. The rows are cleared and the count
    // is set back to zero.
    if (!done) {
        book.clearRange({kFirstDataRow, 1, book.lastRow(), kColumns});
        book.setLastRow(kFirstDataRow - 1);
        setLastRowCount(0);
        return;
    }
    // The thin borders cover only the written data rows, across every column up to lastCol.
    reports::ThinBorders(book, {kFirstDataRow, 1, book.lastRow(), book.lastCol()});
}
