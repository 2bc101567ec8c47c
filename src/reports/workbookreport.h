// The workbook-report family: the statistics screens that take a time window and an
// organisational scope (bureau -> business site -> staff), run one query or service and fill a
// pre-formatted report workbook with header lines, rows and totals, then preview, print and
// save it. WorkbookReport builds the shared controls and does the shared work; a member
// supplies its template (ReportTemplate), its query or service, its columns and totals, and
// the few controls of its own (its .ui, put into optionsPanel()).
//
// Shared: the date and time pickers (default window: today 00:00:00 to 23:59:59 by the
// server's clock), the scope pickers and their cascade, the mode picker ("按处理点统计" 01 /
// "按员工统计" 02), the header lines, filling rows with progress (a run that takes longer
// than a second shows a progress box and can be cancelled), thin borders over the data area,
// the sort menu, preview, print (the print dialog first) and save-as.
#pragma once

#include "reporttemplate.h"

#include "ui/workbookview.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QTimeEdit;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class QGridLayout;
class QLabel;

namespace reports {

// How a scope picker carries its codes.
struct PickerStyle {
    bool record = false;     // attached records (FillCodeCombo style), else name + blanks + code
    int blanks = 34;         // blanks between name and code of a padded entry
    bool emptyFirst = true;  // an empty entry 0 (nothing chosen)
};

class WorkbookReport : public QWidget {
    Q_OBJECT
public:
    // Object names and shape of the shared controls; members differ in these.
    struct Layout {
        QString sum = QStringLiteral("BitBtnsum"), preview = QStringLiteral("Btnpriview"),
                print = QStringLiteral("BitBtnprint"), save = QStringLiteral("BitBtnsave"),
                close = QStringLiteral("BitBtnclose"), help = QStringLiteral("BitBtn1");
        bool modePicker = true;   // cbquery
        bool staffLabel = true;   // the staff picker's label shows
        PickerStyle bureau{false, 31, true}, site{false, 34, true}, staff{false, 34, true};
    };

    ~WorkbookReport() override;

    // The result of a long select (runSelect).
    struct SelectRows {
        QStringList names;               // column names as the server reports them
        std::vector<QStringList> rows;   // trimmed values, one list per row
        int column(const QString& name) const;  // index of a column (any letter case), -1 if none
    };

    // The workbook on show (filled, previewed, printed and saved).
    ui::WorkbookView* currentView() const { return current_; }
    ui::Workbook& book() const { return current_->workbook(); }
    // Data rows written by the last run (the sort menu's extent).
    int lastRowCount() const { return lastRowCount_; }

    // A run shows its progress box once it has taken this long (milliseconds; default 1000).
    static void setProgressDelay(int ms);
    // Called at every progress step of a fill with (done, total); returning false cancels
    // the run as the progress box's "取消" does. For tests; nullptr removes it.
    static void setProgressHook(std::function<bool(int, int)> hook);

protected:
    WorkbookReport(const QString& caption, const QString& frameCaption, const Layout& layout,
                   QWidget* parent = nullptr);

    // ---- what a member supplies
    // "统计(&A)": the member's run.
    virtual void runReport() = 0;
    // The selects of the scope pickers (columns code, name).
    virtual QString bureauSql() const;
    virtual QString siteSql(const QString& bureau) const;
    virtual QString staffSql(const QString& site) const;
    // Show time: the default window and the scope pickers (the bureau of the login is chosen
    // and the site picker refilled). A member that does more calls this first.
    virtual void FormShow();

    // ---- controls
    QWidget* optionsPanel() const { return options_; }
    // Adds a workbook view under the controls, made from the template; the first one added
    // is the one on show.
    ui::WorkbookView* addWorkbook(const QString& objectName, const ReportTemplate& t);
    void showWorkbook(ui::WorkbookView* view);
    // A label and a control put in the shared grid at (row, column pair).
    void placeControl(const QString& label, QWidget* control, int row, int col);

    QDateEdit* dtbegdate = nullptr;
    QTimeEdit* dtbegtime = nullptr;
    QDateEdit* dtenddate = nullptr;
    QTimeEdit* dtendtime = nullptr;
    QComboBox* cbpsiteid = nullptr;
    QComboBox* cbsiteid = nullptr;
    QComboBox* cbstaffid = nullptr;
    QComboBox* cbquery = nullptr;
    QPushButton* sumButton = nullptr;
    QLabel* staffLabel = nullptr;

    // ---- the window and the scope
    QString beginDate() const;  // yyyy-mm-dd
    QString endDate() const;
    QString beginTime() const;  // hh:mm:ss
    QString endTime() const;
    QString beginDateTime() const { return beginDate() + " " + beginTime(); }
    QString endDateTime() const { return endDate() + " " + endTime(); }
    // "to_date('<date time>','yyyy-mm-dd hh24:mi:ss')", the value quoted.
    static QString ToDate(const QString& dateTime);
    QString bureauCode() const;
    QString siteCode() const;
    QString staffCode() const;
    QString siteName() const;   // display name of the chosen site
    QString modeCode() const;   // "01" by site, "02" by staff
    // The mode checks: mode 01 needs a site, 02 a staff member. False after the message.
    bool checkScope(const QString& mode);
    // Refills the site picker for the chosen bureau, and the staff picker for the site.
    void bureauChanged();
    void siteChanged();
    // Fills a scope picker from sql (code, name) in the given style.
    static void fillPicker(QComboBox* box, const QString& sql, const PickerStyle& style);
    static QString pickerCode(const QComboBox* box, const PickerStyle& style);
    static QString pickerName(const QComboBox* box, const PickerStyle& style);
    static bool selectPickerCode(QComboBox* box, const PickerStyle& style, const QString& code);

    // ---- named services
    // Calls service at address with FIELD1..FIELD<inputs> as input and FIELD<inputs+1>..
    // FIELD<inputs+outputs> as output parameters; values are (parameter index from 0, value),
    // set in order (setting one index again adds another occurrence of that field). The
    // result rows hold one value per parameter (column i is FIELD<i+1>); empty when the call
    // failed or returned nothing.
    static QList<QStringList> CallReportService(const QString& address, const QString& service, int inputs, int outputs,
                                                const QList<QPair<int, QString>>& values);

    // ---- a long select
    // The rows of a select that may take a while: it runs on a connection of its own in a
    // worker thread while the screen keeps painting; once it has taken the progress delay a
    // box "正在查询……" with "取消" shows (the screen takes no input meanwhile). nullopt when
    // the operator cancelled; no rows when the select failed (as the gateway's readers treat
    // a failure).
    std::optional<SelectRows> runSelect(const QString& sql);

    // ---- filling
    // The information box titled "系统提示".
    void info(const QString& text);
    // The server's clock as "YYYY-MM-DD HH24:MI:SS" (the workstation's when it cannot be read).
    static QString serverTime();
    // Runs write(i) for i in 0..count-1, showing progress once the run has taken the progress
    // delay; false when the operator cancelled.
    bool fillRows(int count, const std::function<void(int)>& write);
    // The data rows a workbook holds at most from firstRow; false after a message when count
    // does not fit.
    bool checkFits(int firstRow, int count);
    void setLastRowCount(int n) { lastRowCount_ = n; }

    // ---- sort menu: entries on the view's pop-up menu sorting rows firstRow ..
    // firstRow + lastRowCount() - 1 over columns 1..lastCol.
    struct SortEntry {
        QString caption;
        QList<int> keys;
    };
    void addSortMenu(ui::WorkbookView* view, const QList<SortEntry>& entries, int firstRow, int lastCol);

    // ---- buttons of the family
    void previewClick();
    // Prints with the print dialog; rows 1..printTitleRows (when set) repeat on every page.
    void printClick();
    int printTitleRows = 0;
    void saveClick();

    Layout layout_;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* frame_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* options_ = nullptr;
    QStackedWidget* books_ = nullptr;
    ui::WorkbookView* current_ = nullptr;
    int lastRowCount_ = 0;
    bool shown_ = false;
};

}  // namespace reports
