/*
 * Implements StatReport, a report driven entirely by its StatDef. A run checks the scope pickers
 * and resets the workbook to the template from MakeTemplate. It then reads rows from a counting
 * service (through the gateway or the direct call kit) or from the screen's select, and writes
 * them as a flat table or a cross-table. Last it fills the header line and borders the data area.
 * The clause helpers give the screens' selects the same window and scope filters, with every value
 * quoted through SqlText. tableCols_ carries the width of the last cross-table from writeCross to
 * runReport's final border.
 */
#include "statreport.h"

#include "common/money.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/cursor.h"

#include "atmi/atmi.h"
#include "fml/fields.h"

#include <QComboBox>
#include <QHash>
#include <QRegularExpression>

namespace reports {

// Each '|' part must read 'R<row>C<col> <text>' with one space before the text; parts that do not
// match are dropped silently. 'R3C1 统计周期：' gives row 3, column 1 and text '统计周期：'. Heading cells
// come out bold and centred, other cells plain.
QList<TemplateCell> CellList(const QString& text, bool heading) {
    static const QRegularExpression cell(QStringLiteral("^\\s*R(\\d+)C(\\d+) (.*)$"));
    QList<TemplateCell> out;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto m = cell.match(part);
        if (!m.hasMatch()) continue;
        const int r = m.captured(1).toInt(), c = m.captured(2).toInt();
        out.append(heading ? HeadingCell(r, c, m.captured(3)) : TemplateCell{r, c, m.captured(3)});
    }
    return out;
}

// 'R4C2:R4C8' becomes a range with row1 4, col1 2, row2 4 and col2 8, in that field order.
// Malformed parts are skipped.
QList<ui::CellRange> RangeList(const QString& text) {
    static const QRegularExpression range(QStringLiteral("^\\s*R(\\d+)C(\\d+):R(\\d+)C(\\d+)\\s*$"));
    QList<ui::CellRange> out;
    for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto m = range.match(part);
        if (m.hasMatch())
            out.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return out;
}

namespace {

// Only Branches scope goes without the mode picker, since its rows are the branches of the login
// city.
WorkbookReport::Layout statLayout(const StatDef& d) {
    WorkbookReport::Layout l;
    l.modePicker = d.scope != StatDef::Scope::Branches;
    return l;
}

// A figure cell: numbers as numbers (the sheet sums and sorts them), other text as it is.
void putValue(ui::Workbook& book, int r, int c, const QString& v) {
    // Money::parse decides what counts as a number. The cell gets the double of the parsed Money's
    // text, not of v itself.
    if (const auto m = common::Money::parse(v))
        book.setNumber(r, c, m->text().toDouble());
    else
        book.setText(r, c, v);
}

// Text that does not parse gives a default-constructed Money, so a bad figure does not stop the
// totals.
common::Money moneyOf(const QString& v) {
    const auto m = common::Money::parse(v);
    return m ? *m : common::Money();
}

}  // namespace

// Before a run the grid ends on the row above the data and at column d.columns. A title, when
// given, sits in R1C1 and is merged across every column. The heading block from headingRow down to
// firstDataRow - 1 gets thin borders; with the defaults 4 and 5 that is row 4 alone. Column 1 is
// 16 characters wide.
ReportTemplate StatReport::MakeTemplate(const StatDef& d) {
    ReportTemplate t;
    t.title = d.caption;
    t.lastRow = d.firstDataRow - 1;
    t.lastCol = d.columns;
    t.firstDataRow = d.firstDataRow;
    if (!d.title.isEmpty()) {
        t.cells.append(TitleCell(1, 1, d.title));
        t.merges.append({1, 1, 1, d.columns});
    }
    t.cells += CellList(d.header, false);
    t.cells += CellList(d.headings, true);
    t.merges += RangeList(d.merges);
    if (d.headingRow < d.firstDataRow) t.bordered = {{d.headingRow, 1, d.firstDataRow - 1, d.columns}};
    t.colWidths = {{1, 16}};
    return t;
}

// The frame caption falls back to the window caption. printTitleRows is the number of rows above
// the data, for example 4 when firstDataRow is 5.
StatReport::StatReport(const StatDef& d, QWidget* parent)
    : WorkbookReport(d.caption, d.frame.isEmpty() ? d.caption : d.frame, statLayout(d), parent), def_(d) {
    view_ = addWorkbook(d.book, MakeTemplate(d));
    printTitleRows = d.firstDataRow - 1;
    if (d.sortable) addHeadingSort(view_, d);
}

// Only headings on the row just above the data get an entry, each sorting on its own column. For
// example, 'R5C2 装' with firstDataRow 6 gives '按装排序' on column 2.
void StatReport::addHeadingSort(ui::WorkbookView* view, const StatDef& d) {
    QList<SortEntry> entries;
    for (const TemplateCell& c : CellList(d.headings, true))
        if (c.row == d.firstDataRow - 1) entries.append({"按" + c.text + "排序", {c.col}});
    addSortMenu(view, entries, d.firstDataRow, d.columns);
}

// Both ends of the window are inclusive, and each picked date-time goes through ToDate.
QString StatReport::windowClause(const QString& dateCol) const {
    return " and " + dateCol + " >= " + ToDate(beginDateTime()) + " and " + dateCol + " <= " + ToDate(endDateTime());
}

// Mode '02' filters on the chosen staff member; any other mode filters on the chosen site.
QString StatReport::scopeClause(const QString& siteCol, const QString& staffCol) const {
    if (modeCode() == "02") return " and " + staffCol + " = " + common::SqlText(staffCode());
    return " and " + siteCol + " = " + common::SqlText(siteCode());
}

QString StatReport::cityClause(const QString& col) const {
    return " and " + col + " like " + common::SqlText(TGloble::login().cityid + "%");
}

// In mode '02' this is the chosen site, narrowed to one staff member only when one is picked. In
// other modes it is every site whose up_psite_id or up_site_id is the bureau, narrowed by
// siteFilter to the chosen site when one is picked.
QString StatReport::unitClause(const QString& siteCol, const QString& staffCol) const {
    if (modeCode() == "02")
        return " and " + siteCol + " = " + common::SqlText(siteCode()) +
               (staffCode().isEmpty() ? QString() : " and " + staffCol + " = " + common::SqlText(staffCode()));
    return " and " + siteCol + " in (select site_id from tsm_site_organ where up_psite_id = " + common::SqlText(bureauCode()) +
           " or up_site_id = " + common::SqlText(bureauCode()) + ")" + siteFilter(siteCol);
}

// A correlated subselect naming each row's staff member (mode '02') or site. Screens use it with
// the same text in both the select list and GROUP BY.
QString StatReport::unitLabel(const QString& siteCol, const QString& staffCol) const {
    if (modeCode() == "02") return "(select staff_name from tsm_staff where staff_id = " + staffCol + ")";
    return "(select site_name from tsm_site_organ where site_id = " + siteCol + ")";
}

QString StatReport::siteFilter(const QString& col) const {
    return siteCode().isEmpty() ? QString() : " and " + col + " = " + common::SqlText(siteCode());
}

// Filter scope defers to checkScope for the mode. Rows scope needs a bureau, and in mode '02' also
// a site; it tells the operator what is missing. Branches scope needs nothing.
bool StatReport::checkRows() {
    switch (def_.scope) {
    case StatDef::Scope::Filter:
        return checkScope(modeCode());
    case StatDef::Scope::Rows:
        if (modeCode() == "02" && siteCode().isEmpty()) {
            info(QStringLiteral("请选择要求统计的处理点"));
            return false;
        }
        if (bureauCode().isEmpty()) {
            info(QStringLiteral("请选择要求统计的处理局"));
            return false;
        }
        return true;
    case StatDef::Scope::Branches:
        return true;
    }
    return true;
}

// Services get six inputs in a fixed order: mode, bureau, site, staff (only in mode '02'), begin
// and end. Branches scope sends mode '03' and the login city instead of the bureau. outputs is the
// number of reply fields per row: labelCols + 2 for a cross-table, and 2 + figures for a table
// (code, label, figures), for example 6 for four figures.
std::optional<QList<QStringList>> StatReport::readRows() {
    QList<QStringList> rows;
    if (!def_.service.isEmpty()) {
        const bool branches = def_.scope == StatDef::Scope::Branches;
        const QString mode = branches ? QStringLiteral("03") : modeCode();
        const int outputs = def_.shape == StatDef::Shape::Cross ? def_.labelCols + 2 : 2 + def_.figures;
        const QStringList inputs = {mode, branches ? TGloble::login().cityid : bureauCode(), siteCode(),
                                    mode == "02" ? staffCode() : QString(), beginDateTime(), endDateTime()};
        if (def_.direct) return callDirect(inputs, outputs);
        QList<QPair<int, QString>> values;
        for (int i = 0; i < inputs.size(); ++i) values.append({i, inputs[i]});
        // The first six fields of each gateway reply row are skipped. A cross-table row keeps
        // outputs fields from index 6; a table row also drops the code at index 6 and keeps the
        // label and figures.
        const QList<QStringList> reply = CallReportService(TGloble::addresses().PUBAddr, def_.service, 6, outputs, values);
        for (const QStringList& r : reply) {
            if (def_.shape == StatDef::Shape::Cross)
                rows << r.mid(6, outputs);
            else
                rows << r.mid(7);  // label, figures
        }
        return rows;
    }
    // Without a service, the screen's sql function builds the select, and a nullopt from runSelect
    // passes straight through.
    const auto result = runSelect(def_.sql(*this));
    if (!result) return std::nullopt;
    for (const QStringList& r : result->rows) rows << r;
    return rows;
}

// Allocates a 1 << 20 byte buffer and puts input i into FIELD(i+1). Each failure before the call
// ends the connection here. The BusyCursor lasts for the whole exchange.
std::optional<QList<QStringList>> StatReport::callDirect(const QStringList& inputs, int outputs) {
    ui::BusyCursor busy;
    QList<QStringList> rows;
    if (!TGloble::TuxAttach(TGloble::addresses().PUBAddr)) {
        info(QStringLiteral("连接服务端失败."));
        return std::nullopt;
    }
    if (!TGloble::TuxAllocBuffersNoTran(1 << 20)) {
        atmi::tpterm();
        info(QStringLiteral("连接服务端失败."));
        return std::nullopt;
    }
    for (int i = 0; i < inputs.size(); ++i) TGloble::TuxAddField(fml::FIELD(i + 1), inputs[i]);
    // on a failure the kit has told the operator, freed its buffers and ended the connection
    if (!TGloble::TuxCallNoTran(def_.service, QString(), this)) return std::nullopt;
    // The row count is the number of occurrences of FIELD7. Row r reads fields 7 .. 6 + outputs at
    // occurrence r, trimmed. Table rows drop the leading code, as on the gateway path.
    const int n = TGloble::TuxReply()->occurrences(fml::FIELD(7));
    for (int r = 0; r < n; ++r) {
        QStringList row;
        for (int f = 7; f < 7 + outputs; ++f) row << TGloble::TuxReplyField(fml::FIELD(f), r).trimmed();
        rows << (def_.shape == StatDef::Shape::Cross ? row : row.mid(1));
    }
    // Buffers are freed and the connection is ended here only after a successful call.
    TGloble::TuxFreeBuffers();
    atmi::tpterm();
    return rows;
}

// Parses the header cells again and appends a value chosen by how each text begins. A cell with no
// known prefix keeps its template text. For example, '统计周期：' becomes '统计周期：<begin> 到 <end>'. The
// place is the chosen site's name, or else the bureau picker's name. 类型 takes the first
// space-separated word of the query picker, or nothing when there is no picker.
void StatReport::writeHeader(ui::Workbook& book, int rowCount) {
    const QString place = siteName().isEmpty() ? pickerName(cbpsiteid, layout_.bureau) : siteName();
    for (const TemplateCell& c : CellList(def_.header, false)) {
        const QString& t = c.text;
        QString value;
        if (t.startsWith(QStringLiteral("统计日期")))
            value = "从 " + beginDate() + " " + "到" + " " + endDate();
        else if (t.startsWith(QStringLiteral("统计周期")))
            value = beginDate() + " " + "到" + " " + endDate();
        else if (t.startsWith(QStringLiteral("起始时间")))
            value = beginDate();
        else if (t.startsWith(QStringLiteral("截止时间")))
            value = endDate();
        else if (t.startsWith(QStringLiteral("制表员工")) || t.startsWith(QStringLiteral("制表人")))
            value = TGloble::login().StaffId;
        else if (t.startsWith(QStringLiteral("出报表时间")) || t.startsWith(QStringLiteral("制表时间")))
            value = serverTime();
        else if (t.startsWith(QStringLiteral("出报表地点")) || t.startsWith(QStringLiteral("统计局/点")))
            value = place;
        else if (t.startsWith(QStringLiteral("类型")))
            value = cbquery ? cbquery->currentText().section(QLatin1Char(' '), 0, 0) : QString();
        else if (t.startsWith(QStringLiteral("总拆机数")))
            value = QString::number(rowCount);
        else
            continue;
        book.setText(c.row, c.col, t + value);
    }
}

// The last row includes a total row when sumFrom is set: 10 rows from row 5 end at row 15 with a
// total and at row 14 without. Numbered tables put 1, 2, ... in column 1 and shift each row's
// fields one column right. Fields beyond the table's columns are dropped. Columns from sumFrom
// onward are written through putValue and summed in Money; earlier columns stay text.
int StatReport::writeTable(ui::Workbook& book, const QList<QStringList>& rows) {
    const int first = def_.firstDataRow;
    const int n = int(rows.size());
    const bool total = def_.sumFrom > 0;
    book.setLastRow(first + n - (total ? 0 : 1));
    book.setLastCol(def_.columns);
    const int offset = def_.numbered ? 2 : 1;
    // Indexed by column number, so slot 0 stays unused.
    std::vector<common::Money> sums(std::size_t(def_.columns + 1));
    const bool done = fillRows(n, [&](int i) {
        const int r = first + i;
        if (def_.numbered) book.setNumber(r, 1, i + 1);
        const QStringList& row = rows[i];
        for (int k = 0; k < row.size() && offset + k <= def_.columns; ++k) {
            const int c = offset + k;
            if (total && c >= def_.sumFrom) {
                putValue(book, r, c, row[k]);
                sums[std::size_t(c)] = sums[std::size_t(c)] + moneyOf(row[k]);
            } else {
                book.setText(r, c, row[k]);
            }
        }
        book.setRowHeight(r, 350);
    });
    // When fillRows returns false, the run ends with -1 before the total row is written, and
    // runReport then restores the template.
    if (!done) return -1;
    if (total) {
        const int r = first + n;
        book.setText(r, 1, def_.totalLabel);
        for (int c = def_.sumFrom; c <= def_.columns; ++c) putValue(book, r, c, sums[std::size_t(c)].fenText());
    }
    return n;
}

// Each row holds labelCols label fields, a column label and a figure. The labels are joined with
// 0x1f into one row key. Row and column keys keep their order of first appearance, and a repeated
// pair adds to its cell. With labelCols 1, rows (A,x,2), (B,x,1), (A,y,3) and (B,y,4) give rows A
// and B and columns x and y. A becomes 2, 3, total 5; B becomes 1, 4, total 5; the 合计 row is 3, 7,
// 10.
int StatReport::writeCross(ui::Workbook& book, const QList<QStringList>& rows) {
    const int lc = def_.labelCols;
    QStringList rowKeys, colKeys;
    QHash<QString, int> rowIndex, colIndex;
    QHash<QPair<int, int>, common::Money> cells;
    for (const QStringList& r : rows) {
        const QString rk = r.mid(0, lc).join(QChar(0x1f));
        const QString ck = r.value(lc);
        if (!rowIndex.contains(rk)) rowIndex.insert(rk, int(rowKeys.size())), rowKeys << rk;
        if (!colIndex.contains(ck)) colIndex.insert(ck, int(colKeys.size())), colKeys << ck;
        const QPair<int, int> at{rowIndex[rk], colIndex[ck]};
        cells[at] = cells.value(at) + moneyOf(r.value(lc + 1));
    }
    const int first = def_.firstDataRow, head = first - 1;
    const int m = int(rowKeys.size()), n = int(colKeys.size());
    // Figure columns follow the labels, then a single 合计 column. With labelCols 2 and three column
    // keys, the figures fill columns 3..5 and 合计 is column 6.
    const int lastCol = lc + n + 1;
    tableCols_ = lastCol;
    book.setLastRow(first + m);
    // The grid is never narrower than the template's columns.
    book.setLastCol(std::max(lastCol, def_.columns));
    for (int k = 0; k < n; ++k) book.setText(head, lc + 1 + k, colKeys[k]);
    book.setText(head, lastCol, QStringLiteral("合计"));
    // The template headings are written after the column labels, so a heading on the label row
    // wins over a column label in the same cell.
    for (const TemplateCell& c : CellList(def_.headings, true)) book.setText(c.row, c.col, c.text);
    // One slot per column key, plus a last slot for the grand total.
    std::vector<common::Money> colSums(std::size_t(n) + 1);
    const bool done = fillRows(m, [&](int i) {
        const int r = first + i;
        const QStringList labels = rowKeys[i].split(QChar(0x1f));
        for (int k = 0; k < lc; ++k) book.setText(r, k + 1, labels.value(k));
        common::Money rowSum;
        for (int k = 0; k < n; ++k) {
            const common::Money v = cells.value({i, k});
            putValue(book, r, lc + 1 + k, v.fenText());
            rowSum = rowSum + v;
            colSums[std::size_t(k)] = colSums[std::size_t(k)] + v;
        }
        putValue(book, r, lastCol, rowSum.fenText());
        colSums[std::size_t(n)] = colSums[std::size_t(n)] + rowSum;
        book.setRowHeight(r, 350);
    });
    if (!done) return -1;
    // The 合计 row sits right below the data; setLastRow(first + m) already counts it.
    book.setText(first + m, 1, QStringLiteral("合计"));
    for (int k = 0; k <= n; ++k) putValue(book, first + m, lc + 1 + k, colSums[std::size_t(k)].fenText());
    // Only the column-label row is bordered here. runReport borders the data area using
    // tableCols_.
    ThinBorders(book, {head, 1, head, lastCol});
    return m;
}

// The template is applied and the row count reset before reading, so a failed or empty read leaves
// a clean sheet. checkFits runs before anything is written, and a failed write reapplies the
// template. The header is written after the table because 总拆机数 needs the count. The final border
// runs to the book's last row, which includes any total row.
void StatReport::runReport() {
    if (!checkRows()) return;
    ui::Workbook& book = view_->workbook();
    ApplyTemplate(book, MakeTemplate(def_));
    setLastRowCount(0);
    const auto rows = readRows();
    if (!rows) return;
    if (rows->isEmpty()) {
        info(QStringLiteral("查询不到您需要的数据"));
        return;
    }
    if (!checkFits(def_.firstDataRow, int(rows->size()))) return;
    const int n = def_.shape == StatDef::Shape::Cross ? writeCross(book, *rows) : writeTable(book, *rows);
    if (n < 0) {
        ApplyTemplate(book, MakeTemplate(def_));
        return;
    }
    setLastRowCount(n);
    writeHeader(book, n);
    const int cols = def_.shape == StatDef::Shape::Cross ? tableCols_ : def_.columns;
    ThinBorders(book, {def_.firstDataRow, 1, book.lastRow(), cols});
}

}  // namespace reports
