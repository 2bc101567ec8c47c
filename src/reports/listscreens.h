// 20318 2040113-2040122 2040128 2040129 2040131 2040224 2040226 2040228 2040229 2040231 2040234-2040236
// 一次性费用详单查询 预存话费到期查询 竞赛定单详情列表 职工业绩转让日志查询 职工竞赛详情统计 充值赠费详单查询
// 话费分担 现费报表 泰安赠品报表 灵通商务行 (TFrmOnceFeeList TFrmMatureQuery TFrmGameOrdQueryNew
// TFrmGameOrdQuery1 TFrmAssociateOrdquery TFrmGameStaffOrdTJtwo TFrmprintquery TFrmQueryMTD
// TFrmGiveFeeList TFrmHuaFeeFendan TFrmtempDelquery TFrmGameOrdQueryNewYHSJ TFrmGameOrdTongjiNew
// TFrmGameOrdTJ TFrmFeeDtl TFrmGameStaffOrdTJ TFrmDeptOrdTJ TFrmGameOrdTongjiNewOne TFrmXianFee
// TFrmlargess TFrmNewIccID)
//
// The plain list queries: one list row per result row under the screen's own columns, with a
// "合计" row under the amount (or count) columns that have one. Each member gives its caption,
// columns, conditions and its select (or the service it calls); ListScreen does the rest of
// the family's pattern (the sorter, "列表(&P)" to the column chooser and the print-data window).
//
// The contest screens (竞赛) open on the contest month: from the 21st of the previous month to
// today, as the server works it out (contestPeriods()).
#pragma once

#include "listquery.h"

#include "common/money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace reports {

// The contest's periods for a date, as the server derives them (yyyy-mm-dd).
struct ContestPeriods {
    QString yearStart, yearEnd, monthStart;
};
ContestPeriods contestPeriods(const QString& date);

class ListScreen : public ListQuery {
    Q_OBJECT
public:
    // "查询(&Q)": the member's rows, the "合计" row, or "没有符合的结果返回".
    void BitBtnqueryClick();
    // The rows of the last run (without the running number and the 合计 row).
    const QList<QStringList>& resultRows() const { return rows_; }
    // The 合计 row's text in a column (by caption), "" when the column has none.
    QString totalOf(const QString& caption) const;
    // The list's captions ("序号" first).
    const QStringList& captions() const { return fixedColumns(); }

protected:
    // columns: the captions after "序号"; totals: captions of the columns summed in the 合计 row.
    ListScreen(const QString& caption, const QStringList& columns, const QStringList& totals = {}, QWidget* parent = nullptr);

    // The result rows (one text per column after "序号"); nullopt when a condition is
    // incomplete (the member said why). By default the rows of query() at PUBAddr.
    virtual std::optional<QList<QStringList>> fetch();
    int read(const QString&, CrossTable&) override { return 0; }
    // The summed columns are amounts or counts: the print-data window writes them as numbers.
    QStringList numericColumns() const override { return totals_; }
    void FormShow() override;

    // ---- conditions (placed row by row in the conditions grid)
    // A date window: check box name and text, the two date pickers DPTDBj, DPTDEj.
    void addWindow(const QString& text, bool ticked = true);
    // A ticked condition with a code picker; returns the picker.
    QComboBox* addPicker(const char* checkName, const QString& text, const char* comboName);
    // A ticked condition with a text box; returns the box.
    QLineEdit* addEdit(const char* checkName, const QString& text, const char* editName);
    QCheckBox* check(const char* name) const;

    // Clause helpers: each returns false (after telling the operator) when its condition is
    // ticked without a value. The window: " and column >= to_date(begin 00:00:00) and column <=
    // to_date(end 23:59:59)" when ticked.
    bool window(QString& sql, const QString& column) const;
    bool picked(QString& sql, const char* checkName, const QComboBox* box, const QString& prefix, const QString& what);
    bool typed(QString& sql, const char* checkName, const QLineEdit* edit, const QString& prefix, const QString& what);
    QString beginDate() const;
    QString endDate() const;
    void setWindow(const QString& begin, const QString& end);
    // Sets the window to the contest month ending today (server time).
    void contestWindow();

    // Rows of a named service at PUBAddr: FIELD1..FIELD<inputs> set from values in order,
    // FIELD<inputs+1>..FIELD<inputs+outputs> read; each row holds the outputs only. A refusal's
    // text goes to error.
    static QList<QStringList> callService(const QString& service, const QStringList& values, int outputs, QString* error = nullptr);
    static QString today();

    QDateEdit* DPTDBj = nullptr;
    QDateEdit* DPTDEj = nullptr;

private:
    void show(const QList<QStringList>& rows);

    QStringList totals_;
    QList<QStringList> rows_;
    std::vector<common::Money> totalValues_;
    int gridRow_ = 0;
};

}  // namespace reports

// 20318 一次性费用详单查询: the one-off invoices printed.
class TFrmOnceFeeList : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmOnceFeeList(QWidget* parent = nullptr);

protected:
    QString query() override;
    void FormShow() override;

private:
    QComboBox* CBClass = nullptr;
    QComboBox* CBacctItem = nullptr;
    QComboBox* CBBillType = nullptr;
    QLineEdit* EdtNum = nullptr;
};

// 2040113 预存话费到期查询: users whose prepaid call fees fall due in the window.
class TFrmMatureQuery : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmMatureQuery(QWidget* parent = nullptr);

protected:
    QString query() override;
    void FormShow() override;

private:
    QComboBox* CBType = nullptr;
    QLineEdit* EdtNum = nullptr;
};

// 2040121 充值赠费详单查询: bonus fees granted with top-ups.
class TFrmGiveFeeList : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmGiveFeeList(QWidget* parent = nullptr);

protected:
    QString query() override;

private:
    QLineEdit* EdtEwork = nullptr;
    QLineEdit* EdtNum = nullptr;
};

// The contest screens that select their rows: a department picker (tcm_deposit of the city).
class ContestList : public reports::ListScreen {
    Q_OBJECT
protected:
    ContestList(const QString& caption, const QStringList& columns, const QStringList& totals, bool staffPicker = false,
                QWidget* parent = nullptr);
    void FormShow() override;
    // " and <column> = dept" when ticked; false when ticked without one.
    bool department(QString& sql, const QString& column);
    bool wage(QString& sql, const QString& column);
    QComboBox* CBDeposit = nullptr;
    QLineEdit* EdtWage = nullptr;
};

// 2040114 (other cities), 2040129 竞赛定单详情列表: contest orders per staff member.
class TFrmGameOrdQueryNew : public ContestList {
    Q_OBJECT
public:
    explicit TFrmGameOrdQueryNew(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040131 竞赛定单详情列表 (second selection): the contest orders reported (tbm_phs_report).
class TFrmGameOrdQueryNewYHSJ : public ContestList {
    Q_OBJECT
public:
    explicit TFrmGameOrdQueryNewYHSJ(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040114 (city 01) 竞赛定单详情列表: reported contest orders with their removal orders.
class TFrmGameOrdQuery1 : public ContestList {
    Q_OBJECT
public:
    explicit TFrmGameOrdQuery1(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040224 (other cities) 竞赛定单详情列表: contest orders per department.
class TFrmGameOrdTongjiNew : public ContestList {
    Q_OBJECT
public:
    explicit TFrmGameOrdTongjiNew(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040231 竞赛定单详情列表: contest counts per agent, product and charging rule, with the
// orders on a detail page (ListView2).
class TFrmGameOrdTongjiNewOne : public ContestList {
    Q_OBJECT
public:
    explicit TFrmGameOrdTongjiNewOne(QWidget* parent = nullptr);
    QTreeWidget* detailView() const { return ListView2; }

protected:
    QString query() override;
    std::optional<QList<QStringList>> fetch() override;

private:
    QTreeWidget* ListView2 = nullptr;
};

// 2040115 职工业绩转让日志查询: transfers of contest credit between staff members.
class TFrmAssociateOrdquery : public ContestList {
    Q_OBJECT
public:
    explicit TFrmAssociateOrdquery(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040117 职工竞赛详情统计: invoices printed for contest orders, per staff member credited.
class TFrmprintquery : public ContestList {
    Q_OBJECT
public:
    explicit TFrmprintquery(QWidget* parent = nullptr);

protected:
    QString query() override;
};

// 2040120 竞赛定单详情列表: the executions (流水号) of an order.
class TFrmQueryMTD : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmQueryMTD(QWidget* parent = nullptr);

protected:
    QString query() override;
    void FormShow() override;

private:
    QLineEdit* EdtEwork = nullptr;
};

// The contest rankings computed by a service (MSA_CHECK_0003 ... 0006).
class ContestRanking : public reports::ListScreen {
    Q_OBJECT
protected:
    ContestRanking(const QString& service, const QStringList& columns, const QStringList& totals, int outputs,
                   QWidget* parent = nullptr);
    std::optional<QList<QStringList>> fetch() override;
    QString query() override { return {}; }
    void FormShow() override;

private:
    QString service_;
    int outputs_;
};

// 2040116 竞赛定单详情列表: per department (MSA_CHECK_0003).
class TFrmGameStaffOrdTJtwo : public ContestRanking {
    Q_OBJECT
public:
    explicit TFrmGameStaffOrdTJtwo(QWidget* parent = nullptr);
};

// 2040228 竞赛定单详情列表: per staff member (MSA_CHECK_0004).
class TFrmGameStaffOrdTJ : public ContestRanking {
    Q_OBJECT
public:
    explicit TFrmGameStaffOrdTJ(QWidget* parent = nullptr);
};

// 2040229 竞赛定单详情列表: per unit, with staff and per-head figures (MSA_CHECK_0005).
class TFrmDeptOrdTJ : public ContestRanking {
    Q_OBJECT
public:
    explicit TFrmDeptOrdTJ(QWidget* parent = nullptr);
};

// 2040224 (city 01) 竞赛定单详情列表: the ranking of the units (MSA_CHECK_0006).
class TFrmGameOrdTJ : public ContestRanking {
    Q_OBJECT
public:
    explicit TFrmGameOrdTJ(QWidget* parent = nullptr);
};

// 2040122 话费分担: numbers whose call fees another number shares.
class TFrmHuaFeeFendan : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmHuaFeeFendan(QWidget* parent = nullptr);

protected:
    QString query() override;

private:
    QLineEdit* EdtNum = nullptr;
    QLineEdit* EdtShare = nullptr;
};

// 2040128: users suspended (停机暂拆) last month and still suspended.
class TFrmtempDelquery : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmtempDelquery(QWidget* parent = nullptr);

protected:
    QString query() override;
    void FormShow() override;

private:
    QComboBox* CBType = nullptr;
};

// 2040226 营业前台实收金额总计: the fees received per item, collection way, user class,
// status, direction, product and action.
class TFrmFeeDtl : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmFeeDtl(QWidget* parent = nullptr);
    QString totalLabel() const;

protected:
    QString query() override;
    std::optional<QList<QStringList>> fetch() override;
    void FormShow() override;

private:
    QComboBox* CBClass = nullptr;
    QComboBox* CBStaff = nullptr;
    QLabel* LblTotal = nullptr;
};

// 2040234 现费报表: the cash fees per credit account, worked out by MCM_05_0014 into the
// city's table wtd_xf_tj_<city>.
class TFrmXianFee : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmXianFee(QWidget* parent = nullptr);
    // The table of a city: "wtd_xf_tj_" + the city id (two digits); "" for anything else.
    static QString tableOf(const QString& cityid);

protected:
    QString query() override;
    std::optional<QList<QStringList>> fetch() override;
};

// 2040235 泰安赠品报表: the gifts handed out with orders.
class TFrmlargess : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmlargess(QWidget* parent = nullptr);

protected:
    QString query() override;

private:
    QLineEdit* EdtEwork = nullptr;
};

// 2040236 灵通商务行: the PHS orders of the business line (business type 灵通商务行), with the
// handset and card recorded for them.
class TFrmNewIccID : public reports::ListScreen {
    Q_OBJECT
public:
    explicit TFrmNewIccID(QWidget* parent = nullptr);

protected:
    QString query() override;
    void FormShow() override;

private:
    QComboBox* CBClass = nullptr;
    QLineEdit* EdtNum = nullptr;
};
