/*
 * Builds the shared screen of a workbook report and does its common work: the time window, the
 * bureau, site and staff pickers, the workbook views and the family's buttons. The first show runs
 * FormShow, which sets today's window from the server clock, fills the bureau picker, chooses the
 * login's bureau and refills the sites. After that, the operator's choices in the bureau and site
 * pickers cascade through bureauChanged and siteChanged. For a member's run it offers runSelect (a
 * select on a worker thread), CallReportService, and checkFits and fillRows for writing rows with
 * a cancellable progress box. Preview, print and save act on the current workbook view, so one
 * must have been added first.
 */
#include "workbookreport.h"

#include "atmi/atmi.h"
#include "common/output.h"
#include "fml/fields.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"
#include "ui/printing.h"
#include "ui/workbookprint.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace reports {

namespace {

// Shared by every report screen in the process. runSelect and fillRows wait this many milliseconds
// before they show a progress box.
int progressDelay = 1000;
// Empty unless a test sets one. runSelect calls it as (0, 0) on every poll, and fillRows calls it
// as (done, total) at each progress step; a false return ends the run as a cancel.
std::function<bool(int, int)> progressHook;

// Rows of one statement at PUBAddr: code and name per row.
QList<QPair<QString, QString>> codeNameRows(const QString& sql) {
    QList<QPair<QString, QString>> rows;
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    // A failed or empty select gives an empty list, so fillPicker adds nothing beyond its optional
    // empty entry.
    if (q.Active() && q.RecordCount() > 0) {
        q.First();
        while (!q.Eof()) {
            rows.append({q.FieldByIndex(0), q.FieldByIndex(1)});
            q.Next();
        }
    }
    // Each call closes and disconnects, so no connection is kept between picker fills.
    q.Close();
    q.Disconnect();
    return rows;
}

}  // namespace

void WorkbookReport::setProgressDelay(int ms) { progressDelay = ms; }
void WorkbookReport::setProgressHook(std::function<bool(int, int)> hook) { progressHook = std::move(hook); }

WorkbookReport::WorkbookReport(const QString& caption, const QString& frameCaption, const Layout& layout,
                               QWidget* parent)
    : QWidget(parent), layout_(layout) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    frame_ = new QGroupBox(frameCaption, this);
    frame_->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(frame_);
    auto* frameLayout = new QVBoxLayout(frame_);
    grid_ = new QGridLayout;
    frameLayout->addLayout(grid_);

    dtbegdate = new QDateEdit(frame_);
    dtbegdate->setObjectName(QStringLiteral("dtbegdate"));
    dtbegdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtbegdate->setCalendarPopup(true);
    dtbegtime = new QTimeEdit(frame_);
    dtbegtime->setObjectName(QStringLiteral("dtbegtime"));
    dtbegtime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtenddate = new QDateEdit(frame_);
    dtenddate->setObjectName(QStringLiteral("dtenddate"));
    dtenddate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtenddate->setCalendarPopup(true);
    dtendtime = new QTimeEdit(frame_);
    dtendtime->setObjectName(QStringLiteral("dtendtime"));
    dtendtime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* from = new QWidget(frame_);
    auto* fromLayout = new QHBoxLayout(from);
    fromLayout->setContentsMargins(0, 0, 0, 0);
    fromLayout->addWidget(dtbegdate);
    fromLayout->addWidget(dtbegtime);
    auto* to = new QWidget(frame_);
    auto* toLayout = new QHBoxLayout(to);
    toLayout->setContentsMargins(0, 0, 0, 0);
    toLayout->addWidget(dtenddate);
    toLayout->addWidget(dtendtime);
    placeControl(QStringLiteral("从:"), from, 0, 0);
    placeControl(QStringLiteral("到:"), to, 0, 1);

    cbpsiteid = new QComboBox(frame_);
    cbpsiteid->setObjectName(QStringLiteral("cbpsiteid"));
    cbsiteid = new QComboBox(frame_);
    cbsiteid->setObjectName(QStringLiteral("cbsiteid"));
    cbstaffid = new QComboBox(frame_);
    cbstaffid->setObjectName(QStringLiteral("cbstaffid"));
    for (QComboBox* b : {cbpsiteid, cbsiteid, cbstaffid}) b->setMinimumWidth(140);
    placeControl(QStringLiteral("处理局:"), cbpsiteid, 1, 0);
    placeControl(QStringLiteral("营业点:"), cbsiteid, 1, 1);
    placeControl(QStringLiteral("员工:"), cbstaffid, 1, 2);
    // placeControl puts column pair 2 at grid columns 4 and 5, so (1, 4) holds the staff picker's
    // label. Placing the staff picker at another row or pair makes this cast fetch some other
    // item.
    staffLabel = qobject_cast<QLabel*>(grid_->itemAtPosition(1, 4)->widget());
    staffLabel->setVisible(layout_.staffLabel);
    // cbquery exists only with modePicker. modeCode and FormShow check for null, and checkScope
    // then gets an empty mode and passes.
    if (layout_.modePicker) {
        cbquery = new QComboBox(frame_);
        cbquery->setObjectName(QStringLiteral("cbquery"));
        // Each entry ends with its code; modeCode reads it back with FirstBlankCode, giving "01"
        // for by site and "02" for by staff.
        common::AddPaddedItem(cbquery, QStringLiteral("按处理点统计               01"));
        common::AddPaddedItem(cbquery, QStringLiteral("按员工统计                 02"));
        cbquery->setCurrentIndex(0);
        placeControl(QStringLiteral("统计方式:"), cbquery, 0, 2);
    }

    options_ = new QWidget(frame_);
    options_->setObjectName(QStringLiteral("PanelOptions"));
    frameLayout->addWidget(options_);

    auto* buttons = new QHBoxLayout;
    frameLayout->addLayout(buttons);
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, frame_);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    sumButton = button(layout_.sum, QStringLiteral("统计(&A)"));
    QPushButton* preview = button(layout_.preview, QStringLiteral("预览(&V)"));
    QPushButton* print = button(layout_.print, QStringLiteral("打印(&P)"));
    QPushButton* save = button(layout_.save, QStringLiteral("另存为(&S)"));
    QPushButton* close = button(layout_.close, QStringLiteral("关闭(&X)"));
    if (!layout_.help.isEmpty()) button(layout_.help, QStringLiteral("帮助(&H)"));  // no action
    buttons->addStretch();

    books_ = new QStackedWidget(this);
    outer->addWidget(books_, 1);

    // The lambda calls the virtual runReport, so the member's override runs.
    connect(sumButton, &QPushButton::clicked, this, [this] { runReport(); });
    connect(preview, &QPushButton::clicked, this, [this] { previewClick(); });
    connect(print, &QPushButton::clicked, this, [this] { printClick(); });
    connect(save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // activated is emitted only on the operator's choice, not on setCurrentIndex from code. That
    // is why FormShow calls bureauChanged itself.
    connect(cbpsiteid, &QComboBox::activated, this, [this] { bureauChanged(); });
    connect(cbsiteid, &QComboBox::activated, this, [this] { siteChanged(); });
}

WorkbookReport::~WorkbookReport() = default;

void WorkbookReport::placeControl(const QString& label, QWidget* control, int row, int col) {
    auto* l = new QLabel(label, frame_);
    l->setBuddy(control);
    // Column pair col takes grid column 2*col for the label and 2*col+1 for the control; for
    // example, col 1 gives columns 2 and 3.
    grid_->addWidget(l, row, col * 2);
    grid_->addWidget(control, row, col * 2 + 1);
}

void WorkbookReport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs only on the first show, so hiding and showing again keeps the operator's
    // window and pickers.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// ---------------------------------------------------------------------------------------
// Scope pickers

QString WorkbookReport::bureauSql() const {
    const TGloble::LoginContext& l = TGloble::login();
    QString sql = "select site_id, site_name from tsm_site_organ where bureau_id like " + common::SqlText(l.cityid + "%") +
                  " and site_type_id = '1' ";
    // toInt gives 0 for non-numeric text, so such a level sees every type-1 site of the city.
    // Level 3 or more sees only the sites listed for the login staff in tsm_area_privi.
    if (l.loginlevel.toInt() > 2)
        sql += " and site_id in (select area_id from tsm_area_privi where staff_id=" + common::SqlText(l.StaffId) + ")";
    return sql + "  order by site_id";
}

QString WorkbookReport::siteSql(const QString& bureau) const {
    const TGloble::LoginContext& l = TGloble::login();
    QString sql = "select site_id, site_name from tsm_site_organ where up_site_id = " + common::SqlText(bureau) +
                  " and site_type_id = '2' and busi_pu_id = '001'";
    if (l.loginlevel.toInt() > 2)
        sql += " and site_id in (select area_id from tsm_area_privi where staff_id=" + common::SqlText(l.StaffId) + ")";
    // This OR has no parentheses and AND binds tighter, so the login staff's own site is listed as
    // well as the chosen bureau's sites, whatever its bureau or type.
    sql += " or site_id in (select site_id from tsm_staff where staff_id=" + common::SqlText(l.StaffId) + ")";
    return sql + " order by site_id";
}

QString WorkbookReport::staffSql(const QString& site) const {
    // Only staff whose statu is '1' are listed.
    return "select staff_id, staff_name from tsm_staff where site_id=" + common::SqlText(site) + " and statu='1'";
}

void WorkbookReport::fillPicker(QComboBox* box, const QString& sql, const PickerStyle& style) {
    box->clear();
    if (style.record) {
        if (style.emptyFirst) box->addItem(QString());
        for (const auto& [code, name] : codeNameRows(sql)) common::AddCodeItem(box, code, name, false);
    } else {
        if (style.emptyFirst) common::AddPaddedItem(box, QString());
        for (const auto& [code, name] : codeNameRows(sql))
            common::AddPaddedItem(box, common::PaddedItem(name, code, style.blanks));
    }
    // Lands on entry 0 (the empty one when emptyFirst) or on -1 when the picker is empty, which
    // makes pickerCode and pickerName return empty.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QString WorkbookReport::pickerCode(const QComboBox* box, const PickerStyle& style) {
    if (box->currentIndex() < 0) return {};
    if (style.record) {
        QString code;
        common::SelectedCode(box, code);
        return code;
    }
    return common::FirstBlankCode(box->currentText());
}

QString WorkbookReport::pickerName(const QComboBox* box, const PickerStyle& style) {
    if (box->currentIndex() < 0) return {};
    if (style.record) {
        QString name;
        common::SelectedName(box, name);
        return name;
    }
    return common::FirstBlankName(box->currentText());
}

bool WorkbookReport::selectPickerCode(QComboBox* box, const PickerStyle& style, const QString& code) {
    if (style.record) {
        const int i = common::IndexOfCode(code, box);
        // The current entry changes only on a match; the return says whether one was found.
        if (i >= 0) box->setCurrentIndex(i);
        return i >= 0;
    }
    // Padded pickers pass ClearSelection for the case where no entry carries the code.
    return common::SelectByFirstBlankCode(code, box, common::NoMatch::ClearSelection);
}

QString WorkbookReport::bureauCode() const { return pickerCode(cbpsiteid, layout_.bureau); }
QString WorkbookReport::siteCode() const { return pickerCode(cbsiteid, layout_.site); }
QString WorkbookReport::staffCode() const { return pickerCode(cbstaffid, layout_.staff); }
QString WorkbookReport::siteName() const { return pickerName(cbsiteid, layout_.site); }
QString WorkbookReport::modeCode() const {
    return cbquery ? common::FirstBlankCode(cbquery->currentText()) : QString();
}

void WorkbookReport::bureauChanged() {
    const QString bureau = bureauCode();
    // With no bureau code, the site picker (and so the staff picker) stays as it was.
    if (bureau.isEmpty()) return;
    fillPicker(cbsiteid, siteSql(bureau), layout_.site);
}

void WorkbookReport::siteChanged() {
    const QString site = siteCode();
    if (site.isEmpty()) return;
    fillPicker(cbstaffid, staffSql(site), layout_.staff);
}

void WorkbookReport::FormShow() {
    const QString now = serverTime();
    // Takes the date part of serverTime's "yyyy-MM-dd HH:mm:ss" text; the window starts and ends
    // on that day.
    const QDate today = QDate::fromString(now.left(10), QStringLiteral("yyyy-MM-dd"));
    dtbegdate->setDate(today);
    dtenddate->setDate(today);
    dtbegtime->setTime(QTime(0, 0, 0));
    dtendtime->setTime(QTime(23, 59, 59));
    fillPicker(cbpsiteid, bureauSql(), layout_.bureau);
    if (cbquery) cbquery->setCurrentIndex(0);
    // The order matters: the bureau list must be filled before the login's bureau can be chosen,
    // and bureauChanged then fills the sites for it. The staff picker is filled only once a site
    // is chosen.
    selectPickerCode(cbpsiteid, layout_.bureau, TGloble::login().gs_PBranch_Cur);
    bureauChanged();
}

bool WorkbookReport::checkScope(const QString& mode) {
    // For example, mode "02" with an empty staff picker fails with the staff message. Any other
    // mode, including the empty one without cbquery, passes.
    if (mode == "01" && siteCode().isEmpty()) {
        info(QStringLiteral("请选择要求统计的处理点"));
        return false;
    }
    if (mode == "02" && staffCode().isEmpty()) {
        info(QStringLiteral("请选择要求统计的员工"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Window

QString WorkbookReport::beginDate() const { return dtbegdate->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString WorkbookReport::endDate() const { return dtenddate->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString WorkbookReport::beginTime() const { return dtbegtime->time().toString(QStringLiteral("HH:mm:ss")); }
QString WorkbookReport::endTime() const { return dtendtime->time().toString(QStringLiteral("HH:mm:ss")); }

QString WorkbookReport::ToDate(const QString& dateTime) {
    // For the default window, ToDate(beginDateTime()) gives to_date('<date> 00:00:00','yyyy-mm-dd
    // hh24:mi:ss'), with the text quoted by SqlText.
    return "to_date(" + common::SqlText(dateTime) + ",'yyyy-mm-dd hh24:mi:ss')";
}

QString WorkbookReport::serverTime() {
    const QString t = TGloble::GetServerTime();
    // An empty answer from the server falls back to the workstation clock in the same format.
    if (!t.isEmpty()) return t;
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------------------------------
// A long select

namespace {

// What the worker of a select and the screen share.
struct SelectJob {
    // Guards done, result and error. The worker writes them once, at its end, and runSelect reads
    // them only under this lock.
    std::mutex mutex;
    std::condition_variable finished;
    // done is the wait predicate, so a notify that comes before the wait is not lost.
    bool done = false;
    WorkbookReport::SelectRows result;
    std::string error;  // why the select gave no rows: the connection or the server's message
};

// Runs sql through MPubService on a connection of its own (the worker thread's).
void runSelectJob(const std::shared_ptr<SelectJob>& job, const std::string& address, const std::string& sql) {
    // Works on its own copies of address and sql and publishes into the job only at the end. The
    // shared_ptr keeps the job alive after a cancelled runSelect has returned.
    WorkbookReport::SelectRows out;
    std::string error;
    atmi::Client client;
    if (client.open(address) != 0) {
        error = client.lastDetail();
    } else {
        // The request is sized to the sql plus 256 bytes; the reply starts at 64 KB.
        fml::Buffer request(sql.size() + 256), reply(64 * 1024);
        request.add(fml::SQLTEXT, sql);
        if (client.call("MPubService", request, reply, atmi::TPNOTRAN) != 0) {
            const auto message = reply.get(fml::RETMSG, 0);
            // The server's non-empty RETMSG is shown in preference to the client's last detail.
            error = message && !message->empty() ? std::string(*message) : client.lastDetail();
        } else {
            const auto count = reply.get(fml::COLCOUNT, 0);
            // COLCOUNT arrives as text; a missing or non-numeric count gives 0 columns and
            // therefore no rows.
            const int columns = count ? QString::fromUtf8(count->data(), int(count->size())).toInt() : 0;
            std::vector<std::optional<std::size_t>> where;
            for (int c = 0; c < columns; ++c) {
                const auto name = reply.get(fml::COLNAME, c);
                out.names << (name ? QString::fromUtf8(name->data(), int(name->size())) : QString());
                where.push_back(reply.slotOf(fml::FIELD(c + 1)));
            }
            // The row count is the number of FIELD1 occurrences. For example, COLCOUNT "3" with
            // five FIELD1 occurrences gives five rows of three values.
            const int rows = columns > 0 ? reply.occurrences(fml::FIELD(1)) : 0;
            out.rows.reserve(std::size_t(std::max(rows, 0)));
            for (int r = 0; r < rows; ++r) {
                QStringList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c) {
                    // A column whose field is absent, or has fewer occurrences than FIELD1, gives
                    // an empty value rather than ending the row.
                    const auto v = where[std::size_t(c)] ? reply.getAt(*where[std::size_t(c)], r) : std::nullopt;
                    row << (v ? QString::fromUtf8(v->data(), int(v->size())).trimmed() : QString());
                }
                out.rows.push_back(std::move(row));
            }
        }
        client.close();
    }
    // runSelect tells failure only by a non-empty error, so a failure with an empty detail reads
    // as a select with no rows.
    std::lock_guard lock(job->mutex);
    job->result = std::move(out);
    job->error = std::move(error);
    job->done = true;
    job->finished.notify_all();
}

}  // namespace

int WorkbookReport::SelectRows::column(const QString& name) const {
    // A linear, case-insensitive search where the first match wins; for example, "SITE_ID" finds
    // "site_id".
    for (int c = 0; c < names.size(); ++c)
        if (names[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

std::optional<WorkbookReport::SelectRows> WorkbookReport::runSelect(const QString& sql) {
    ui::BusyCursor busy;
    auto job = std::make_shared<SelectJob>();
    // The thread is detached, so runSelect may return on cancel while the worker still runs. The
    // shared job outlives whichever side ends last.
    std::thread(runSelectJob, job, TGloble::addresses().PUBAddr.toStdString(), sql.toStdString()).detach();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    // The operator's input waits until the box shows; the box then takes it.
    std::optional<ui::HoldInput> held(std::in_place);
    for (;;) {
        {
            std::unique_lock lock(job->mutex);
            // Waits at most 20 ms each turn, so events are processed about fifty times a second
            // while the worker runs.
            if (job->finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return job->done; })) {
                if (job->error.empty()) return std::move(job->result);
                // A failed select is no empty report: the operator sees why, and the report
                // stays as it was.
                const QString why = QString::fromStdString(job->error);
                // The lock is released, the held input freed and the progress box closed before
                // the message, so the message box takes input with no progress box left over it.
                lock.unlock();
                held.reset();
                box.reset();
                ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("查询失败：") + why, ui::Icon::Error);
                return std::nullopt;
            }
        }
        // A test hook returning false ends the wait with nullopt, just as 取消 does.
        if (progressHook && !progressHook(0, 0)) return std::nullopt;
        if (!box && clock.elapsed() >= progressDelay) {
            // A range of 0 to 0 gives a busy bar with no percentage. With the default delay, the
            // box appears after 1000 ms.
            box = std::make_unique<QProgressDialog>(QStringLiteral("正在查询……"), QStringLiteral("取消"), 0, 0, this);
            box->setObjectName(QStringLiteral("ProgressQuery"));
            box->setWindowTitle(QStringLiteral("系统提示"));
            box->setWindowModality(Qt::WindowModal);
            box->setMinimumDuration(0);
            box->show();
            held.reset();
        }
        // Before the box shows the operator's input waits; the box itself takes it.
        QCoreApplication::processEvents(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (box && box->wasCanceled()) return std::nullopt;  // the worker ends on its own
    }
}

// ---------------------------------------------------------------------------------------
// Named services

QList<QStringList> WorkbookReport::CallReportService(const QString& address, const QString& service, int inputs,
                                                     int outputs, const QList<QPair<int, QString>>& values) {
    QList<QStringList> rows;
    ui::BusyCursor busy;
    TGloble::TTdeCon q;
    q.setWsnAddr(address);
    // For example, inputs 2 and outputs 3 declare FIELD1 and FIELD2 as input and FIELD3 to FIELD5
    // as output. Each result row then has five values, FIELD1 first.
    for (int i = 1; i <= inputs + outputs; ++i)
        q.AddParam(QStringLiteral("FIELD%1").arg(i), i <= inputs ? TGloble::ptInput : TGloble::ptOutput);
    q.setServiceName(service);
    // Values are applied in list order, with parameter indices counted from 0.
    for (const auto& [index, value] : values) q.SetParamValue(index, value);
    q.setActive(true);
    // Rows are read only when the query is active and has records; otherwise the result is empty.
    if (q.Active() && q.RecordCount() > 0) {
        q.First();
        while (!q.Eof()) {
            QStringList row;
            for (int c = 0; c < inputs + outputs; ++c) row << q.FieldByIndex(c);
            rows << row;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

// ---------------------------------------------------------------------------------------
// Filling

void WorkbookReport::info(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("系统提示"), text, ui::Icon::Information);
}

bool WorkbookReport::checkFits(int firstRow, int count) {
    // For example, firstRow 4 leaves MaxRows - 4 rows. A count equal to room passes; one more
    // fails with a message naming both numbers.
    const int room = ui::Workbook::MaxRows - firstRow;  // one row kept for a totals row
    if (count <= room) return true;
    info(QStringLiteral("查询结果共%1行，超过报表最多可容纳的%2行，请缩小统计时间段或范围后再统计").arg(count).arg(room));
    return false;
}

bool WorkbookReport::fillRows(int count, const std::function<void(int)>& write) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    for (int i = 0; i < count; ++i) {
        write(i);
        // Progress work happens only every 512 rows and on the last row. For example, 1200 rows
        // are checked at i = 511, 1023 and 1199.
        if ((i & 511) != 511 && i + 1 != count) continue;
        if (progressHook && !progressHook(i + 1, count)) return false;
        // The box appears only while rows remain, so a run that ends at its check never flashes a
        // box.
        if (!box && clock.elapsed() >= progressDelay && i + 1 < count) {
            box = std::make_unique<QProgressDialog>(QStringLiteral("正在生成报表……"), QStringLiteral("取消"), 0, count, this);
            box->setObjectName(QStringLiteral("ProgressReport"));
            box->setWindowTitle(QStringLiteral("系统提示"));
            box->setWindowModality(Qt::WindowModal);
            box->setMinimumDuration(0);
            box->show();
        }
        if (box) {
            box->setValue(i + 1);
            // Events are processed only once the box shows, so before that the screen does not
            // repaint during the fill.
            QCoreApplication::processEvents();
            // Rows written before a cancel stay in the workbook.
            if (box->wasCanceled()) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Workbooks, sorting, preview, print, save

ui::WorkbookView* WorkbookReport::addWorkbook(const QString& objectName, const ReportTemplate& t) {
    auto* view = new ui::WorkbookView(books_);
    view->setObjectName(objectName);
    ApplyTemplate(view->workbook(), t);
    books_->addWidget(view);
    // current_ is null only until the first workbook is added; later views stay behind it until
    // showWorkbook.
    if (!current_) showWorkbook(view);
    return view;
}

void WorkbookReport::showWorkbook(ui::WorkbookView* view) {
    current_ = view;
    books_->setCurrentWidget(view);
}

void WorkbookReport::addSortMenu(ui::WorkbookView* view, const QList<SortEntry>& entries, int firstRow, int lastCol) {
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    int n = 0;
    for (const SortEntry& e : entries) {
        auto* a = new QAction(e.caption, view);
        // Actions are named N1, N2 and so on in entry order, and each call restarts the count.
        a->setObjectName(QStringLiteral("N%1").arg(++n));
        // lastRowCount_ is read when the entry is chosen, so the range follows the latest run. For
        // example, firstRow 5 after 20 rows sorts rows 5 to 24 over columns 1 to lastCol.
        connect(a, &QAction::triggered, this, [this, view, keys = e.keys, firstRow, lastCol] {
            QList<ui::SortKey> sortKeys;
            for (int k : keys) sortKeys.append(ui::SortKey{k, true});
            view->sortRows(ui::CellRange{firstRow, 1, firstRow + lastRowCount_ - 1, lastCol}, sortKeys);
        });
        view->addAction(a);
    }
}

void WorkbookReport::previewClick() {
    // Needs current_, so a workbook must have been added before.
    current_->printPreview();
}

void WorkbookReport::printClick() {
    const int titleRows = printTitleRows;
    ui::Workbook& b = book();
    if (titleRows > 0) {
        // For example, printTitleRows 3 selects rows 1 to 3 across every used column (at least
        // column 1) as the rows repeated on each page.
        b.setSelection(ui::CellRange{1, 1, titleRows, std::max(1, b.lastCol())});
        b.setPrintTitlesFromSelection();
    }
    try {
        // A print failure arrives as PrintError and is shown in an error box, not passed on.
        current_->print(true);
    } catch (const ui::PrintError& e) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("打印失败：") + e.text(),
                              ui::Icon::Error);
    }
}

void WorkbookReport::saveClick() {
    try {
        // A save failure shows its own text in an error box.
        common::SaveBookAs(this, book());
    } catch (const ui::WorkbookError& e) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), e.text(), ui::Icon::Error);
    }
}

}  // namespace reports
