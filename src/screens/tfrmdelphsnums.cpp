/*
 * Runs a batch of arrears disconnections for the numbers listed in ListVwoper. Import fills the
 * list. The delete button collects the pending rows and sends each number to MBM_22_0022 at
 * PUBAddr through RunNumberBatch. Each result is written back to the row the number came from, and
 * the numbers that did not succeed are gathered in LVFail, which export writes out. The form is
 * disabled and the progress bar is shown only while the batch runs.
 */
#include "tfrmdelphsnums.h"

#include "numberbatch.h"
#include "numberlists.h"
#include "ui_tfrmdelphsnums.h"

#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QHeaderView>

TFrmDelPhsNums::TFrmDelPhsNums(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmDelPhsNums>()) {
    ui->setupUi(this);
    ui->ProgressBar1->setVisible(false);
    ui->ListVwoper->header()->resizeSection(0, 140);
    ui->LVFail->header()->resizeSection(0, 140);
    connect(ui->BitBtnImport, &QPushButton::clicked, this, &TFrmDelPhsNums::BitBtnImportClick);
    connect(ui->BitBtnDel, &QPushButton::clicked, this, &TFrmDelPhsNums::BitBtnDelClick);
    connect(ui->BitBtnExport, &QPushButton::clicked, this, &TFrmDelPhsNums::BitBtnExportClick);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    new controls::TSortLV(this);  // click-to-sort headings
    showCount();
}

TFrmDelPhsNums::~TFrmDelPhsNums() = default;

void TFrmDelPhsNums::showCount() {
    ui->LabelCount->setText(QStringLiteral("待处理号码：%1个").arg(ui->ListVwoper->topLevelItemCount()));
}

void TFrmDelPhsNums::BitBtnImportClick() {
    screens::ImportNumberFile(this, ui->ListVwoper);
    showCount();
}

void TFrmDelPhsNums::BitBtnDelClick() {
    const QString title = QStringLiteral("系统提示");
    // numbers[i] is read from row rows[i]; the result loop below relies on this, writing result i
    // back to row rows[i].
    const QList<int> rows = screens::PendingRows(ui->ListVwoper);
    QStringList numbers;
    for (int row : rows) numbers << ui->ListVwoper->topLevelItem(row)->text(0).trimmed();
    if (numbers.isEmpty()) {
        ui::dialogs().message(this, title, QStringLiteral("没有待处理的号码，请先导入需要拆机的号码！"), ui::Icon::Warning);
        return;
    }
    if (ui::dialogs().message(this, title, QStringLiteral("是否确认做欠费拆机"), ui::Icon::Question,
                              ui::Buttons::OkCancel) != ui::Button::Ok)
        return;
    // Disabling the whole form keeps a second click from starting another batch; it is enabled
    // again once the results are written.
    setEnabled(false);
    // The range is the count of numbers, so the bar is full exactly when done equals total.
    ui->ProgressBar1->setRange(0, static_cast<int>(numbers.size()));
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->setVisible(true);
    const auto results = screens::RunNumberBatch(
        TGloble::addresses().PUBAddr, QStringLiteral("MBM_22_0022"), numbers,
        [](const QString& n) { return QStringList{n}; },
        [this](int done, int total) {
            ui->ProgressBar1->setValue(done);
            // Painted at once: no events run while the batch holds the connection.
            if (done % 50 == 0 || done == total) ui->ProgressBar1->repaint();
        });
    int failed = 0;
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        const screens::NumberResult& r = results[i];
        ui->ListVwoper->topLevelItem(rows[i])->setText(1, screens::ResultText(r));
        if (r.outcome == screens::NumberResult::Done) continue;
        ++failed;
        // Each number once in the failure list, with its latest reason.
        const auto same = ui->LVFail->findItems(r.number, Qt::MatchExactly, 0);
        // An exact match on column 0 reuses the row of a number that failed in an earlier batch,
        // rather than adding it twice.
        QTreeWidgetItem* item = same.isEmpty() ? new QTreeWidgetItem(ui->LVFail, QStringList{r.number}) : same.first();
        // A Failed outcome shows the service's text alone; any other outcome that is not Done gets
        // the "没有处理：" prefix.
        item->setText(1, r.outcome == screens::NumberResult::Failed ? r.text : QStringLiteral("没有处理：") + r.text);
    }
    ui->ProgressBar1->setVisible(false);
    setEnabled(true);
    // The count covers this batch only, while LVFail may still hold numbers from earlier batches.
    ui::dialogs().message(this, title, QStringLiteral("拆机完成，共有") + QString::number(failed) + QStringLiteral("个号码拆机失败"),
                          ui::Icon::Information);
}

void TFrmDelPhsNums::BitBtnExportClick() { screens::ExportNumberList(this, ui->LVFail); }
