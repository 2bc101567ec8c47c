/*
 * Opens or closes a switch function for a batch of numbers that are imported from a file into the
 * pending list, with one MBM_22_0023 call per number through RunNumberBatch. Each number's result
 * text is written into the pending list. Numbers with a Done outcome are also added to the success
 * list, which can be exported like the history list. The history query calls MBM_22_0024 on its
 * own connection at TSMAddr. On first show, its window pickers are filled from server time.
 */
#include "tfrmphsaddnewfun.h"

#include "numberbatch.h"
#include "numberlists.h"
#include "numberrules.h"
#include "ui_tfrmphsaddnewfun.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/config.h"
#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QDateTime>
#include <QHeaderView>

TFrmPhsAddNewFun::TFrmPhsAddNewFun(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrmPhsAddNewFun>()) {
    ui->setupUi(this);
    // The progress bar is visible only while a batch runs in BitBtnOpenClick.
    ui->ProgressBar1->setVisible(false);
    ui->ListVwoper->header()->resizeSection(0, 140);
    connect(ui->BitBtnImport, &QPushButton::clicked, this, &TFrmPhsAddNewFun::BitBtnImportClick);
    connect(ui->BitBtnOpen, &QPushButton::clicked, this, &TFrmPhsAddNewFun::BitBtnOpenClick);
    connect(ui->BitBtnExport, &QPushButton::clicked, this, &TFrmPhsAddNewFun::BitBtnExportClick);
    connect(ui->BitBtnExportHis, &QPushButton::clicked, this, &TFrmPhsAddNewFun::BitBtnExportHisClick);
    connect(ui->BitBtnQuery, &QPushButton::clicked, this, &TFrmPhsAddNewFun::BitBtnQueryClick);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    // The sorter is parented to the form, so Qt deletes it with the form.
    new controls::TSortLV(this);  // click-to-sort headings
    // The count is shown at once, so the label reads 0 before any import.
    showCount();
}

TFrmPhsAddNewFun::~TFrmPhsAddNewFun() = default;

void TFrmPhsAddNewFun::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPhsAddNewFun::FormShow() {
    // The server time must parse as "yyyy-MM-dd HH:mm:ss"; if it does not, the date is invalid and
    // the local clock's date is used instead.
    QDate today = QDateTime::fromString(TGloble::GetServerTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    if (!today.isValid()) today = QDate::currentDate();
    const screens::HistoryWindow w = screens::DefaultHistoryWindow(today);
    ui->DTPBeginDate->setDate(w.beginDate);
    ui->DTPBeginTime->setTime(w.beginTime);
    ui->DTPEndDate->setDate(w.endDate);
    ui->DTPEndTime->setTime(w.endTime);
}

void TFrmPhsAddNewFun::showCount() {
    // This counts every row of the list, including rows that already carry a result.
    ui->LabelCount->setText(QStringLiteral("待处理号码：%1个").arg(ui->ListVwoper->topLevelItemCount()));
}

void TFrmPhsAddNewFun::BitBtnImportClick() {
    screens::ImportNumberFile(this, ui->ListVwoper);
    showCount();
}

void TFrmPhsAddNewFun::BitBtnOpenClick() {
    const QString title = QStringLiteral("系统提示");
    // rows holds list positions. The result loop below writes results[i] into rows[i], so it
    // depends on the results coming back in the same order as numbers.
    const QList<int> rows = screens::PendingRows(ui->ListVwoper);
    QStringList numbers;
    for (int row : rows) numbers << ui->ListVwoper->topLevelItem(row)->text(0).trimmed();
    if (numbers.isEmpty()) {
        ui::dialogs().message(this, title, QStringLiteral("没有待处理的号码，请先导入需要开通功能的号码！"), ui::Icon::Warning);
        return;
    }
    const QString fun = ui->EdtID->text().trimmed();
    if (fun.isEmpty()) {
        ui::dialogs().message(this, title, QStringLiteral("功能标识不能为空！"), ui::Icon::Warning);
        ui->EdtID->setFocus();
        return;
    }
    const QString action = screens::SwitchActionCode(ui->cbaction->currentText());
    if (ui::dialogs().message(this, title, QStringLiteral("是否确认开通"), ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Button::Ok)
        return;
    // Disabling the whole form blocks other buttons for the length of the batch.
    setEnabled(false);
    ui->ProgressBar1->setRange(0, static_cast<int>(numbers.size()));
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->setVisible(true);
    const auto results = screens::RunNumberBatch(
        TGloble::addresses().PUBAddr, QStringLiteral("MBM_22_0023"), numbers,
        [&](const QString& n) { return QStringList{n, fun, action}; },
        [this](int done, int total) {
            ui->ProgressBar1->setValue(done);
            // Painted at once: no events run while the batch holds the connection.
            if (done % 50 == 0 || done == total) ui->ProgressBar1->repaint();
        });
    // Only the Done outcome counts as success, and every other outcome counts as failed. For
    // example, 120 results with 117 Done give "成功117个号码，失败3个号码" plus the hint to check the list.
    int done = 0;
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        const screens::NumberResult& r = results[i];
        // Column 1 receives the result text for every number, whether it succeeded or failed.
        ui->ListVwoper->topLevelItem(rows[i])->setText(1, screens::ResultText(r));
        if (r.outcome != screens::NumberResult::Done) continue;
        ++done;
        new QTreeWidgetItem(ui->LVFail, QStringList{r.number});
    }
    ui->ProgressBar1->setVisible(false);
    setEnabled(true);
    const int failed = static_cast<int>(results.size()) - done;
    ui::dialogs().message(this, title,
                          QStringLiteral("处理完成，成功%1个号码，失败%2个号码").arg(done).arg(failed) +
                              (failed > 0 ? QStringLiteral("，失败原因见号码列表") : QString()),
                          failed > 0 ? ui::Icon::Warning : ui::Icon::Information);
}

void TFrmPhsAddNewFun::BitBtnExportClick() { screens::ExportNumberList(this, ui->LVFail); }

void TFrmPhsAddNewFun::BitBtnExportHisClick() { screens::ExportNumberList(this, ui->LVHis); }

// The history request is built here, on its own connection at TSMAddr, outside any
// transaction.
void TFrmPhsAddNewFun::BitBtnQueryClick() {
    const QString title = QStringLiteral("提示");
    auto say = [&](const QString& text) { ui::dialogs().message(this, title, text, ui::Icon::Warning); };
    ui->LVHis->clear();
    ui->Label5->setText(QStringLiteral("共有记录数：0条"));
    // tpterm ends any earlier connection, so the WSNADDR set next applies to the tpinit that
    // follows.
    atmi::tpterm();
    const QByteArray env = (QStringLiteral("WSNADDR=//") + TGloble::addresses().TSMAddr).toUtf8();
    if (atmi::tuxputenv(env.constData()) != 0) return say(QStringLiteral("初始化Tuxedo环境失败"));
    if (atmi::tpinit(nullptr) == -1) return say(QStringLiteral("初始化SERVICE请求失败!"));
    // The reply pointer is passed to tpcall by address because the call may replace the buffer.
    // Each later failure path frees whatever has already been allocated before calling tpterm.
    fml::Buffer* reply = atmi::tpalloc("FML32", nullptr, 8388608);
    if (!reply) {
        atmi::tpterm();
        return say(QStringLiteral("定义接收缓冲区失败！"));
    }
    fml::Buffer* request = atmi::tpalloc("FML32", nullptr, 8192);
    if (!request) {
        atmi::tpfree(reply);
        atmi::tpterm();
        return say(QStringLiteral("定义发送缓冲区失败！"));
    }
    const QStringList fields = {screens::WindowEdge(ui->DTPBeginDate->date(), ui->DTPBeginTime->time()),
                                screens::WindowEdge(ui->DTPEndDate->date(), ui->DTPEndTime->time()),
                                ui->EdtFunID->text().trimmed()};
    QString failure;
    // The loop condition stops at the first field that cannot be added, and that field's number
    // goes into the message.
    for (int i = 0; i < fields.size() && failure.isEmpty(); ++i)
        if (!request->add(fml::FIELD(i + 1), fields[i].toStdString()))
            failure = QStringLiteral("无法传递FIELD%1参数！").arg(i + 1);
    long length = 0;
    if (failure.isEmpty() && atmi::tpcall("MBM_22_0024", request, 0, &reply, &length, 0) == -1) {
        failure = QStringLiteral("调用SERVICE:MBM_22_0024失败！");
        // The RETMSG text from the reply, when it is not blank, is appended on a new line after
        // the call failure message.
        if (reply)
            if (auto m = reply->get(fml::RETMSG, 0); m && !QString::fromStdString(std::string(*m)).trimmed().isEmpty())
                failure += QLatin1Char('\n') + QString::fromStdString(std::string(*m)).trimmed();
    }
    if (failure.isEmpty()) {
        QList<QTreeWidgetItem*> items;
        // Each readable occurrence of FIELD4 becomes one history row; occurrences that cannot be
        // read are skipped. The label counts the rows actually added, which can be fewer than n.
        const int n = reply->occurrences(fml::FIELD(4));
        for (int i = 0; i < n; ++i)
            if (auto v = reply->get(fml::FIELD(4), i))
                items << new QTreeWidgetItem(QStringList{QString::fromStdString(std::string(*v)).trimmed()});
        ui->LVHis->addTopLevelItems(items);
        ui->Label5->setText(QStringLiteral("共有记录数：") + QString::number(ui->LVHis->topLevelItemCount()) +
                            QStringLiteral("条"));
    }
    // Every path that reaches here frees both buffers and ends the connection before any message
    // box is shown.
    atmi::tpfree(request);
    if (reply) atmi::tpfree(reply);
    atmi::tpterm();
    if (!failure.isEmpty()) say(failure);
}
