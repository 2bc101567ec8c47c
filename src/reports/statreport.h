// The business-volume statistics of the halls: workbook reports whose whole difference is data
// (the template, where the rows come from, how they are laid out and totalled). StatReport is
// the one member class of the workbook-report family they share; each screen (statscreens.h)
// is a few lines giving its StatDef.
//
// Row sources:
//   - a counting service of the server (MPM_09_xxxx ...): FIELD1 mode, FIELD2 bureau (or city),
//     FIELD3 site, FIELD4 staff, FIELD5/6 window; replies a row per site, staff member or
//     branch (FIELD7 code, FIELD8 label, FIELD9.. the figures) or, for a cross-table, a cell
//     per row label and column label (FIELD7 row, FIELD8 column, FIELD9 figure);
//   - a select built by the screen (every value quoted).
// Shapes:
//   - Table: the rows as they come (optionally numbered), a 合计 row summing the figure
//     columns exactly;
//   - Cross: one row per row label, one column per column label in order of first
//     appearance, a 合计 column and a 合计 row.
// Header-line cells get their values by what they say: a period cell the window, a maker cell
// the login staff, a time cell the server time, a place cell the chosen site (or bureau).
#pragma once

#include "workbookreport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace reports {

// Cells written as "R3C1 统计周期：|R3C4 制表员工：" (a cell per '|').
QList<TemplateCell> CellList(const QString& text, bool heading);
// Merges written as "R4C2:R4C8|R3C1:R4C1".
QList<ui::CellRange> RangeList(const QString& text);

class StatReport;

struct StatDef {
    QString caption, frame;      // window and frame captions
    QString book;                // the workbook's object name
    QString title;               // R1C1
    QString header;              // header-line cells (CellList)
    QString headings;            // heading cells (CellList)
    QString merges;              // heading merges (RangeList)
    int headingRow = 4;          // first heading row (bordered down to firstDataRow - 1)
    int firstDataRow = 5;
    int columns = 0;             // columns of the table (a cross-table widens it)

    // How the scope pickers take part:
    //   Filter:   mode 01 one site, 02 one staff member (rows are records of that scope);
    //   Rows:     mode 01 a row per site of the bureau (or the chosen site), 02 a row per staff
    //             member of the site (or the chosen one);
    //   Branches: a row per branch of the login city (no mode picker).
    enum class Scope { Filter, Rows, Branches } scope = Scope::Rows;
    enum class Shape { Table, Cross } shape = Shape::Table;

    QString service;             // the counting service (through the gateway, or the direct
    bool direct = false;         // call kit when direct is set), or
    std::function<QString(const StatReport&)> sql;  // the select (columns as the grid's)

    int figures = 0;             // Table from a service: figure columns after the label
    bool numbered = false;       // Table: column 1 is 序号 and the select starts at column 2
    int sumFrom = 0;             // Table: first column summed into the 合计 row (0: none)
    QString totalLabel = QStringLiteral("合计");
    int labelCols = 1;           // Cross: row label columns before the figure columns
    bool sortable = false;       // Table: a sort entry per heading on the workbook's pop-up menu
};

class StatReport : public WorkbookReport {
    Q_OBJECT
public:
    const StatDef& def() const { return def_; }
    ui::WorkbookView* view() const { return view_; }

    // The select's window and scope clauses (values quoted), for the screens' selects:
    // " and <dateCol> >= to_date(..) and <dateCol> <= to_date(..)".
    QString windowClause(const QString& dateCol) const;
    // Filter scope: " and <siteCol> = '<site>'" (mode 01) or " and <staffCol> = '<staff>'" (02).
    QString scopeClause(const QString& siteCol, const QString& staffCol) const;
    QString cityClause(const QString& col) const;  // " and <col> like '<cityid>%'"
    // Rows scope in a select: mode 01 the sites of the bureau (or the chosen site), 02 the
    // staff of the site (or the chosen one); unitLabel is the matching label expression.
    QString unitClause(const QString& siteCol, const QString& staffCol) const;
    QString unitLabel(const QString& siteCol, const QString& staffCol) const;
    // " and <col> = '<site>'" when a site is chosen, else nothing.
    QString siteFilter(const QString& col) const;

    // The report's template.
    static ReportTemplate MakeTemplate(const StatDef& d);

protected:
    StatReport(const StatDef& d, QWidget* parent = nullptr);

    void runReport() override;
    // Checks the scope for the mode; false after the message.
    bool checkRows();
    // The rows of the source (service figures or select), nullopt when cancelled.
    virtual std::optional<QList<QStringList>> readRows();
    // The service through the direct call kit (FIELD1..6 in, FIELD7.. out); nullopt after
    // the kit's message when the call failed.
    std::optional<QList<QStringList>> callDirect(const QStringList& inputs, int outputs);
    // The pop-up sort menu of a sortable table: "按<heading>排序" per heading of the row
    // above the data.
    void addHeadingSort(ui::WorkbookView* view, const StatDef& d);
    void writeHeader(ui::Workbook& book, int rowCount);
    int writeTable(ui::Workbook& book, const QList<QStringList>& rows);
    int writeCross(ui::Workbook& book, const QList<QStringList>& rows);

    StatDef def_;
    ui::WorkbookView* view_ = nullptr;
    int tableCols_ = 0;  // columns of the last cross-table
};

}  // namespace reports
