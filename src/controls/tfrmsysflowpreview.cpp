/*
 * Shows the workflow of one order: the system flow tree, the business-operation tree, and six tabs
 * for the flow log, plan, chart, order attributes, returns and exceptions. Pressing Enter in the
 * order box, or the first show, finds the order's flow id in the current and then the history
 * order table, unless setOrder gave one. It then loads the visible tab and the chart header. After
 * that, each tab is read when first shown, tracked by loaded_, while the exception tab is read on
 * every visit. Chart nodes and lines come from the workflow service through WorkflowRows; Ctrl+S
 * takes the selected flow, emits flowChosen and closes.
 */
#include "tfrmsysflowpreview.h"

#include "tfrmgetattr.h"
#include "tmycontrol.h"
#include "tpanelimage.h"
#include "tsortlv.h"

#include "common/fields.h"
#include "common/pickers.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using common::SqlText;

namespace controls {

namespace {

// Every query here goes to the call log, and a failed query reads the same as no rows.
QList<QStringList> read(const QString& sql) { return common::detail::ReadRows(sql, true).rows; }

const QString kTime = QStringLiteral("'yyyy-mm-dd hh24:mi:ss'");

// Example: timeOf("a.begin_time") gives to_char(a.begin_time,'yyyy-mm-dd hh24:mi:ss'), a text that
// sorts in time order.
QString timeOf(const QString& column) {
    return QStringLiteral("to_char(") + column + QLatin1Char(',') + kTime + QLatin1Char(')');
}

// "系统处理" stands for itself where a site or staff code would be.
QString nameOrSystem(const QString& code, const QString& name) {
    // Any other code shows the joined name, which is empty when the outer join finds no row.
    return code == QStringLiteral("系统处理") ? code : name;
}

}  // namespace

TFrmSysFlowPreview::TFrmSysFlowPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmSysFlowPreview"));
    setWindowTitle(QStringLiteral("业务流程预览"));
    auto* outer = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    outer->addWidget(splitter);

    // Left: the flow tree and the business-operation tree.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("系统级流程区："), left));
    TVFLOW_ = new QTreeWidget(left);
    TVFLOW_->setObjectName(QStringLiteral("TVFLOW"));
    TVFLOW_->setHeaderHidden(true);
    leftLayout->addWidget(TVFLOW_);
    leftLayout->addWidget(new QLabel(QStringLiteral("请选择业务"), left));
    TvOperationList_ = new QTreeWidget(left);
    TvOperationList_->setObjectName(QStringLiteral("TvOperationList"));
    TvOperationList_->setHeaderHidden(true);
    leftLayout->addWidget(TvOperationList_);

    // Right: the order box, the flow name and the tabs.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("定单编号:"), right));
    EdtOrdDtl_ = new QLineEdit(right);
    EdtOrdDtl_->setObjectName(QStringLiteral("EdtOrdDtl"));
    top->addWidget(EdtOrdDtl_);
    top->addWidget(new QLabel(QStringLiteral("所属流程为:"), right));
    EdtSysFlow_ = new QLineEdit(right);
    EdtSysFlow_->setObjectName(QStringLiteral("EdtSysFlow"));
    EdtSysFlow_->setReadOnly(true);
    top->addWidget(EdtSysFlow_, 1);
    rightLayout->addLayout(top);

    PgRM_ = new QTabWidget(right);
    PgRM_->setObjectName(QStringLiteral("PgRM"));
    // LoadTab receives the page index and compares it with the tab constants, so this add order
    // and those constants must agree. Each list tab also puts its tab number into its close
    // button's name.
    PgRM_->addTab(buildListTab(LVOrdInfo_, "LVOrdInfo",
                               {"环节", "处理点", "开始时间", "处理时间", "处理动作", "工单类型", "状态", "处理员工", "结束时间"},
                               tabLog),
                  QStringLiteral("流程日志"));
    PgRM_->addTab(buildListTab(LVWorkPlan_, "LVWorkPlan",
                               {"序号", "环节", "状态", "装拆标志", "时限", "文件级环节ID", "文件级流程"}, tabPlan),
                  QStringLiteral("流程计划"));
    PgRM_->addTab(buildChartTab(), QStringLiteral("流程图"));
    PgRM_->addTab(buildAttrTab(), QStringLiteral("流程属性"));
    PgRM_->addTab(buildListTab(LVBackHis_, "LVBackHis",
                               {"环节", "退单原因", "工单类型", "动作", "产品", "装拆标志", "状态", "退单员工", "退单处理点",
                                "退单时间", "备注"},
                               tabBack),
                  QStringLiteral("退单日志"));
    PgRM_->addTab(buildListTab(LVExcept_, "LVExcept", {"环节", "异常描述", "处理员工", "处理点", "进入时间", "退出时间"},
                               tabExcept),
                  QStringLiteral("异常日志"));
    rightLayout->addWidget(PgRM_, 1);
    splitter->setStretchFactor(1, 1);
    // The right pane takes the extra width when the window grows; the tree side starts at 180
    // pixels.
    splitter->setSizes({180, 820});

    // Enter reloads everything for the typed order; changing the page loads that page if it is not
    // loaded yet.
    connect(EdtOrdDtl_, &QLineEdit::returnPressed, this, &TFrmSysFlowPreview::EdtOrdDtlKeyPress);
    connect(PgRM_, &QTabWidget::currentChanged, this, &TFrmSysFlowPreview::LoadTab);
    connect(TvOperationList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        const auto record = common::TreeItemData(node);
        // A group's sub-nodes are fetched the first time it becomes current; operation leaves and
        // groups already loaded are left alone.
        if (record && !record->isOperation && !record->loaded) common::FillOperationTree(TvOperationList_, node);
    });
    // The keys act while the focus is inside the preview (it may sit in another screen).
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* confirm = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    // Ctrl+S acts only on a flow, a child of a group, as ConfirmFlow checks.
    connect(confirm, &QShortcut::activated, this, &TFrmSysFlowPreview::ConfirmFlow);

    // The name lists.
    common::FillNameValueList(puNames_, QStringLiteral("busi_pu_id"), QStringLiteral("busi_pu_name"), {},
                              QStringLiteral("tvlwm_pu"));
    // These lists are read once at construction. puNames_ turns process-unit ids into names in the
    // log, and installFlags_ names the install flag in the attribute tab.
    common::FillNameValueList(resortReasons_, QStringLiteral("resort_id"), QStringLiteral("resort_reason"), {},
                              QStringLiteral("tvlwm_resort_kind"));
    common::FillNameValueList(installFlags_, QStringLiteral("install_flag_id"), QStringLiteral("install_flag"), {},
                              QStringLiteral("tvlwm_install_flag"));
    common::FillNameValueList(products_, QStringLiteral("PRODUCT_ID"), QStringLiteral("PRODUCT_NAME"), {},
                              QStringLiteral("TPM_PRODUCT"));
    common::FillNameValueList(actionTypes_, QStringLiteral("ACTION_TYPE_ID"), QStringLiteral("ACTION_TYPE_NAME"), {},
                              QStringLiteral("TPM_ACTION_TYPE"));
    common::FillOperationTree(TvOperationList_);
    FillFlowTree();
    sorter_ = new TSortLV(this);
}

TFrmSysFlowPreview::~TFrmSysFlowPreview() = default;

// The list is created through the reference, so the member pointer passed in is set before the
// page is returned. Here only the exception page's close button has no &X mnemonic.
QWidget* TFrmSysFlowPreview::buildListTab(QTreeWidget*& list, const char* name, const QStringList& headings, int tab) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    list = new QTreeWidget(page);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list, 1);
    auto* close = new QPushButton(tab == tabExcept ? QStringLiteral("关闭") : QStringLiteral("关闭(&X)"), page);
    close->setObjectName(QStringLiteral("BtnClose%1").arg(tab));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    return page;
}

QWidget* TFrmSysFlowPreview::buildChartTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    chartArea_ = new QScrollArea(page);
    chartArea_->setObjectName(QStringLiteral("ScrollBox1"));
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    canvas_ = new TPanelImage;
    canvas_->setObjectName(QStringLiteral("Image2"));
    // 800 × 500 is only the starting size; SizeCanvas resizes it to the chart.
    canvas_->resize(800, 500);
    chartArea_->setWidget(canvas_);
    layout->addWidget(chartArea_, 1);
    auto* save = new QPushButton(QStringLiteral("保存图片(&S)"), page);
    save->setObjectName(QStringLiteral("BtnSaveChart"));
    connect(save, &QPushButton::clicked, this, &TFrmSysFlowPreview::SaveChart);
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), page);
    close->setObjectName(QStringLiteral("BtnClose%1").arg(tabChart));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    return page;
}

QWidget* TFrmSysFlowPreview::buildAttrTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    // The 16 labels and names follow the column order of LoadAttr's query field by field. Index 8
    // is the install flag and index 12 is the attribute string that OpenAttr reads.
    static const char* const labels[] = {"定单编号:",     "业务ID:  ",     "同步标志:",       "处理局:",
                                         "定单生成日期:", "竣工接口编码:", "上笔定单:",       "下笔定单:",
                                         "装拆标志:",     "本地网编号:",   "同步定单编号:",   "关联定单编号:",
                                         "流程属性串编号:", "竣工日期:",   "时限:",           "关联定单:"};
    static const char* const names[] = {"EdtOrderId",  "EdtBusiId",   "EdtSyncFlag",  "EdtObject",
                                        "EdtCreateDate", "EdtFinishIntf", "EdtPrevOrder", "EdtNextOrder",
                                        "EdtInstallFlag", "EdtLocalNet", "EdtSyncOrder", "EdtRelaOrderId",
                                        "EdtAttrStr",  "EdtFinishDate", "EdtTimeLimit", "EdtRelaOrder"};
    for (int i = 0; i < 16; ++i) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        attrFields_ << edit;
        // Two fields per grid row, each label in column 0 or 3 with its edit beside it, so column
        // 2 stays free for the "..." buttons. Example: i 13 goes to row 6, label in column 3, edit
        // in column 4.
        const int row = i / 2, col = (i % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), page), row, col);
        grid->addWidget(edit, row, col + 1);
    }
    // The two viewers of the flow attribute string.
    auto* attr02 = new QPushButton(QStringLiteral("..."), page);
    attr02->setObjectName(QStringLiteral("BtnAttr02"));
    auto* attr03 = new QPushButton(QStringLiteral("..."), page);
    attr03->setObjectName(QStringLiteral("BtnAttr03"));
    grid->addWidget(attr02, 6, 2);
    grid->addWidget(attr03, 7, 2);
    // Both buttons open the string of field 12, one with attribute type 02 and the other with 03.
    connect(attr02, &QPushButton::clicked, this, [this] { OpenAttr(QStringLiteral("02")); });
    connect(attr03, &QPushButton::clicked, this, [this] { OpenAttr(QStringLiteral("03")); });
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), page);
    close->setObjectName(QStringLiteral("BtnClose%1").arg(tabAttr));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    return page;
}

void TFrmSysFlowPreview::FillFlowTree() {
    TVFLOW_->clear();
    QTreeWidgetItem* group = nullptr;
    for (const QStringList& r : read(QStringLiteral(
             "select sysflow_id, name, wf_id from twm_wf_flow where sysflow_id is not null order by sysflow_id, wf_id"))) {
        // The rows come sorted by sysflow_id, so a new group starts only where the id changes.
        // Example: rows (A, n, 1), (A, n, 2) and (B, m, 3) give a group "A--n" with flows 1 and 2,
        // and a group "B--m" with flow 3.
        if (!group || group->data(0, Qt::UserRole).toString() != r.value(0)) {
            group = new QTreeWidgetItem(TVFLOW_, {r.value(0) + QStringLiteral("--") + r.value(1)});
            group->setData(0, Qt::UserRole, r.value(0));
        }
        auto* flow = new QTreeWidgetItem(group, {r.value(2)});
        // The group keeps the sysflow id and each flow its wf_id in UserRole; ConfirmFlow reads
        // the latter.
        flow->setData(0, Qt::UserRole, r.value(2));
    }
}

void TFrmSysFlowPreview::setOrder(const QString& order, const QString& flowId) {
    EdtOrdDtl_->setText(order);
    // A given flow id makes the next load skip the lookup by order. Before the first show, the
    // load waits for showEvent.
    flowId_ = flowId.trimmed();
    flowGiven_ = !flowId_.isEmpty();
    if (shown_) EdtOrdDtlKeyPress();
}

void TFrmSysFlowPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ makes the first show load the order once; later shows only repaint.
    if (!shown_) {
        shown_ = true;
        EdtOrdDtlKeyPress();
    }
}

void TFrmSysFlowPreview::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // When an opener is set, it is shown and raised again after the preview closes.
    if (opener_) {
        opener_->show();
        opener_->raise();
    }
}

void TFrmSysFlowPreview::EdtOrdDtlKeyPress() {
    // Clearing every flag makes each tab reload for the new order when it is next shown.
    loaded_.fill(false);
    const QString order = EdtOrdDtl_->text().trimmed();
    if (!flowGiven_) {
        flowId_.clear();
        // The current order table is tried before the history table, and the first row of the
        // first one that answers wins. With neither, flowId_ stays empty and the tabs and chart
        // load empty.
        for (const char* table : {"  FROM TWM_EXEC_ORD", "  FROM TWM_EXEC_ORD_HIS"}) {
            const QList<QStringList> rows = read(QStringLiteral("SELECT WF_ID") + QString::fromLatin1(table) +
                                                 QStringLiteral("  WHERE order_id=") + SqlText(order));
            if (!rows.isEmpty()) {
                flowId_ = rows.first().value(0);
                break;
            }
        }
    }
    flowGiven_ = false;  // a later Enter looks the typed order's flow up
    // Only the visible tab loads now; the others wait until their page is chosen.
    LoadTab(PgRM_->currentIndex());
    LoadChartHeader();
}

void TFrmSysFlowPreview::LoadChartHeader() {
    if (flowId_.isEmpty()) {
        ClearChart();
        return;
    }
    // The UNION looks in the current and history flow tables at once; the first row's name goes
    // into the flow box.
    const QList<QStringList> rows =
        read(QStringLiteral("select SYSFLOW_ID,name from twm_wf_flow where wf_id=") + SqlText(flowId_) +
             QStringLiteral(" UNION ") + QStringLiteral("select SYSFLOW_ID,name from twm_wf_flow_his where wf_id=") +
             SqlText(flowId_));
    if (rows.isEmpty()) {
        ClearChart();
        return;
    }
    EdtSysFlow_->setText(rows.first().value(1));
    // Painting is held off while nodes and lines are added, and done once at the end.
    canvas_->setUpdatesEnabled(false);
    BuildChart();
    canvas_->setUpdatesEnabled(true);
    canvas_->update();
}

QList<QStringList> TFrmSysFlowPreview::WorkflowRows(const QString& function, const QStringList& inputs, int lastField) {
    QList<QStringList> rows;
    try {
        TGloble::TTdeCon call;
        call.setWsnAddr(TGloble::addresses().TWMAddr);
        call.setServiceName(QStringLiteral("MWMPubService"));
        // FIELD1 (the function code) and one field per entry of inputs are inputs; the fields
        // after them, up to lastField, are outputs. Example: a function, two inputs and lastField
        // 4 make FIELD1 to FIELD3 inputs and FIELD4 an output.
        const int inputCount = 1 + int(inputs.size());
        for (int n = 1; n <= lastField; ++n)
            call.AddParam(QStringLiteral("FIELD%1").arg(n), n <= inputCount ? TGloble::ptInput : TGloble::ptOutput);
        call.SetParamValue(0, function);
        for (int i = 0; i < inputs.size(); ++i) call.SetParamValue(i + 1, inputs[i]);
        call.setActive(true);
        if (call.Active() && call.RecordCount() > 0) {
            call.First();
            for (int r = 0; r < call.RecordCount(); ++r) {
                QStringList row;
                // Each row keeps the first lastField columns, so callers index the reply by field
                // number minus one.
                for (int c = 0; c < lastField; ++c) row << call.FieldByIndex(c);
                rows << row;
                call.Next();
            }
        }
        call.Close();
    } catch (const TGloble::Error&) {
        // A service error gives no rows, which the chart treats like an empty flow.
        rows.clear();
    }
    return rows;
}

// Lines are removed from the last index down, then each node that still exists is deleted; delete
// on the null of a node already gone does nothing.
void TFrmSysFlowPreview::ClearChart() {
    while (canvas_->GetLinkCount() > 0) canvas_->FunDelOneLine(canvas_->GetLinkCount() - 1);
    for (const QPointer<TMyControl>& n : nodes_) delete n.data();
    nodes_.clear();
}

std::vector<TMyControl*> TFrmSysFlowPreview::nodes() const {
    // Skips nodes already destroyed, so callers get only live widgets.
    std::vector<TMyControl*> out;
    for (const QPointer<TMyControl>& n : nodes_)
        if (n) out.push_back(n.data());
    return out;
}

TMyControl* TFrmSysFlowPreview::node(const QString& puid) const {
    // Returns the first node with the PUID, or nullptr, by a linear search over the nodes.
    for (const QPointer<TMyControl>& n : nodes_)
        if (n && n->PUID() == puid) return n.data();
    return nullptr;
}

void TFrmSysFlowPreview::BuildChart() {
    ClearChart();
    // The current node's PUID is column 3 of the first row; with no row, no node is marked
    // current.
    const QList<QStringList> current = WorkflowRows(QStringLiteral("000052"), {flowId_, QString()}, 4);
    const QString currentNode = current.isEmpty() ? QString() : current.first().value(3);
    for (const QStringList& r : WorkflowRows(QStringLiteral("020040"), {flowId_, flowId_}, 10)) {
        const QString puid = r.value(3);
        // A PUID already on the chart is drawn once; later rows with it are skipped.
        if (node(puid)) continue;
        auto* n = new TMyControl(canvas_);
        // nodeNumber_ is never reset, so object names stay distinct across rebuilds.
        n->setObjectName(QStringLiteral("Img%1").arg(++nodeNumber_));
        n->setPUID(puid);
        n->setBusiPUID(r.value(5));
        n->setCaption(r.value(4));
        bool isNumber = false;
        const int shape = r.value(9).toInt(&isNumber);
        // A shape column that is not a number falls back to shape 1.
        n->setShapeType(isNumber ? shape : 1);
        n->setFiniState(0);
        if (r.value(8) == QLatin1String("1")) n->setFiniState(1);
        // The state is 0 by default, 1 when column 8 holds "1", and 2 for the current node, which
        // overrides 1.
        if (!currentNode.isEmpty() && puid == currentNode) n->setFiniState(2);
        // Columns 6 and 7 hold the node's left and top on the canvas.
        n->move(r.value(6).toInt(), r.value(7).toInt());
        n->setCursor(Qt::PointingHandCursor);
        // The filter marks the node selected while the left button is held on it.
        n->installEventFilter(this);
        n->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(n, &QWidget::customContextMenuRequested, this, [this, n](const QPoint& at) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("PopupMenu1"));
            QAction* edit = menu.addAction(QStringLiteral("编辑(&E)"));
            edit->setEnabled(false);  // the preview does not edit flows
            menu.exec(n->mapToGlobal(at));
        });
        n->show();
        nodes_.push_back(n);
    }
    // Lines join the nodes named in columns 7 and 6 of each 000039 row by their top-left corners.
    // A PUID missing from the chart falls back to the first node's corner, or to (0, 0) when there
    // are no nodes.
    const auto cornerOf = [this](const QString& puid) -> QPoint {
        if (TMyControl* n = node(puid)) return n->pos();
        return nodes_.empty() || !nodes_.front() ? QPoint() : nodes_.front()->pos();
    };
    for (const QStringList& r : WorkflowRows(QStringLiteral("000039"), {flowId_, flowId_}, 15))
        canvas_->FunAddOneLine(r.value(3), r.value(4), cornerOf(r.value(7)), cornerOf(r.value(6)), r.value(14),
                               QStringLiteral("0"), flowId_, r.value(9), r.value(7), r.value(6), r.value(5));
    // Sized after the nodes exist, since the size comes from their extent.
    SizeCanvas();
}

void TFrmSysFlowPreview::SizeCanvas() {
    int right = 0, bottom = 0;
    for (TMyControl* n : nodes()) {
        right = std::max(right, n->x() + n->width());
        bottom = std::max(bottom, n->y() + n->height());
    }
    const QSize view = chartArea_->viewport()->size();
    // The canvas is at least the viewport, or else the nodes' extent plus 60 pixels. Example:
    // nodes reaching x 700 in a 600-pixel-wide view make the canvas 760 wide.
    const QSize size(std::max(view.width(), right + 60), std::max(view.height(), bottom + 60));
    canvas_->resize(size);
    canvas_->ProDrawClient(QRect(QPoint(0, 0), size));
    // Each resize puts the view back at the top.
    chartArea_->verticalScrollBar()->setValue(0);
}

bool TFrmSysFlowPreview::eventFilter(QObject* watched, QEvent* event) {
    if (auto* n = qobject_cast<TMyControl*>(watched)) {
        // Selection lasts from left press to left release; the event is not consumed here and goes
        // on to the base filter.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            n->setIsSelected(true);
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            n->setIsSelected(false);
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSysFlowPreview::LoadTab(int tab) {
    // Indexes outside the tabs, such as -1 from an empty tab widget, do nothing.
    if (tab < 0 || tab >= tabCount) return;
    // The exception tab is the one page read again on every visit.
    if (tab != tabExcept && loaded_[tab]) return;
    // loads_ counts each load per tab, including the repeats of the exception tab.
    ++loads_[tab];
    switch (tab) {
    case tabLog: LoadLog(); break;
    case tabPlan: LoadPlan(); break;
    case tabChart:
        // The chart is built here only when a flow is known and no node is drawn yet; the canvas
        // is resized on each load of this tab.
        if (!flowId_.isEmpty() && nodes_.empty()) LoadChartHeader();
        SizeCanvas();
        break;
    case tabAttr: LoadAttr(); break;
    case tabBack: LoadBack(); break;
    case tabExcept: LoadExcept(); break;
    default: break;
    }
    // Set even when a load found nothing, so an empty tab stays empty until the next Enter.
    loaded_[tab] = true;
}

void TFrmSysFlowPreview::LoadLog() {
    if (flowId_.isEmpty()) {
        LVOrdInfo_->clear();
        return;
    }
    const QList<QStringList> rows = read(
        QStringLiteral("SELECT a.busi_pu_id, a.site_id, c.site_name, ") + timeOf(QStringLiteral("a.begin_time")) +
        QStringLiteral(" begin_time, ") + timeOf(QStringLiteral("a.end_time")) +
        QStringLiteral(" end_time, d.operate_name, h.work_kind_name, e.action_name, a.staff_id, f.staff_name, ") +
        timeOf(QStringLiteral("a.his_date")) +
        QStringLiteral(" his_date FROM twm_wf_currpu_his a, tsm_site_organ c, tvlwm_operate_type d, "
                       "tvlwm_act_state e, tsm_staff f, tvlwm_work_kind h WHERE a.site_id = c.site_id(+) AND "
                       "a.operate_type = d.operate_type(+) AND a.action_state = e.action_state(+) AND a.staff_id = "
                       "f.staff_id(+) AND a.work_kind = h.work_kind(+)") +
        QStringLiteral("   AND wf_id =") + SqlText(flowId_) + QStringLiteral(" ORDER BY begin_time,end_time "));
    if (rows.isEmpty()) return;  // cleared and refilled only when rows come back
    LVOrdInfo_->clear();
    // The process-unit id becomes its name through puNames_, site and staff fall back to 系统处理 as
    // that code stands, and the query's columns 3 to 7 and 10 go in as they come.
    for (const QStringList& r : rows)
        new QTreeWidgetItem(LVOrdInfo_, {common::NameValue(puNames_, r.value(0)), nameOrSystem(r.value(1), r.value(2)),
                                         r.value(3), r.value(4), r.value(5), r.value(6), r.value(7),
                                         nameOrSystem(r.value(8), r.value(9)), r.value(10)});
}

void TFrmSysFlowPreview::LoadPlan() {
    // Cleared first, so an empty flow id or an empty reply leaves the plan empty.
    LVWorkPlan_->clear();
    if (flowId_.isEmpty()) return;
    const QList<QStringList> rows = read(
        QStringLiteral("SELECT a.name, c.action_name, a.time_limit,") +
        QStringLiteral("       a.wfpu_id, a.wf_id, b.install_flag") +
        QStringLiteral("  FROM twm_wf_pu a, tvlwm_install_flag b,") + QStringLiteral("       tvlwm_act_state c") +
        QStringLiteral(" WHERE a.wf_id = ") + SqlText(flowId_) +
        QStringLiteral("   AND a.INSTALL_FLAG=b.INSTALL_FLAG_ID(+)") + QStringLiteral("   AND a.state = c.action_state(+)") +
        QStringLiteral(" ORDER BY a.pu_idx "));
    int n = 0;
    for (const QStringList& r : rows) {
        // The screen order differs from the query: a running number from 1, name, state, install
        // flag, time limit, wfpu_id, wf_id.
        auto* item = new QTreeWidgetItem(LVWorkPlan_, {QString::number(++n), r.value(0), r.value(1), r.value(5),
                                                       r.value(2), r.value(3), r.value(4)});
        // Any state other than 已完成, including an empty one from the outer join, is shown in blue.
        if (r.value(1) != QStringLiteral("已完成")) item->setForeground(2, Qt::blue);
    }
}

void TFrmSysFlowPreview::LoadAttr() {
    for (QLineEdit* e : attrFields_) e->clear();
    const QString order = EdtOrdDtl_->text().trimmed();
    // The current order table goes first, then the history one; the first table holding the order
    // fills the fields and ends the loop.
    for (const char* table : {"twm_exec_ord", "twm_exec_ord_his"}) {
        const QList<QStringList> rows = read(
            QStringLiteral("SELECT a.order_id, a.busi_id, a.sync_flag, b.site_name, ") +
            timeOf(QStringLiteral("a.create_date")) +
            QStringLiteral(" create_date, a.finish_intf_code, a.prev_order_id, a.next_order_id, a.install_flag, "
                           "a.local_net_id, a.sync_order_id, a.rela_order_id, a.attr_str_id, ") +
            timeOf(QStringLiteral("a.finish_date")) + QStringLiteral(" finish_date, a.time_limit, a.rela_order FROM ") +
            QString::fromLatin1(table) + QStringLiteral(" a, tsm_site_organ b WHERE a.object_id = b.site_id(+) AND a.order_id = ") +
            SqlText(order));
        if (rows.isEmpty()) continue;
        const QStringList& r = rows.first();
        // The 16 selected columns fill the 16 fields in order.
        for (int i = 0; i < attrFields_.size(); ++i) attrFields_[i]->setText(r.value(i));
        const QString flag = common::NameValue(installFlags_, r.value(8));
        // An install flag with no name in the list keeps its raw id.
        if (!flag.isEmpty()) attrFields_[8]->setText(flag);
        break;
    }
}

void TFrmSysFlowPreview::LoadBack() {
    LVBackHis_->clear();
    // The order text is quoted once and reused in both members of the UNION.
    const QString order = SqlText(EdtOrdDtl_->text().trimmed());
    const auto member = [&](const char* table) {
        return QStringLiteral("SELECT p.busi_pu_name, g.back_reason, h.work_kind_name, i.action_type_name, "
                              "j.product_name, k.install_flag, l.action_name, f.staff_name, c.site_name, ") +
               timeOf(QStringLiteral("a.back_date")) + QStringLiteral(" back_date, a.note FROM ") +
               QString::fromLatin1(table) +
               QStringLiteral(" a, tsm_staff f, tsm_site_organ c, tvlwm_work_kind h, tpm_action_type i, tpm_product j, "
                              "tvlwm_back_reason g, tvlwm_pu p, tvlwm_install_flag k, tvlwm_act_state l WHERE "
                              "a.staff_id = f.staff_id(+) AND a.site_id = c.site_id(+) AND a.work_kind = "
                              "h.work_kind(+) AND a.action_type_id = i.action_type_id(+) AND a.product_id = "
                              "j.product_id(+) AND a.back_reason_id = g.back_reason_id(+) AND a.busi_pu_id = "
                              "p.busi_pu_id(+) AND a.install_flag = k.install_flag_id(+) AND a.action_state = "
                              "l.action_state(+) AND a.order_id = ") +
               order;
    };
    // UNION drops rows found identically in both tables. ORDER BY 10 sorts on the back_date text,
    // which follows time order because the format starts with the year.
    for (const QStringList& r : read(member("twm_ord_back") + QStringLiteral(" UNION ") + member("twm_ord_back_his") +
                                     QStringLiteral(" ORDER BY 10")))
        new QTreeWidgetItem(LVBackHis_, r);
}

void TFrmSysFlowPreview::LoadExcept() {
    LVExcept_->clear();
    const QString order = SqlText(EdtOrdDtl_->text().trimmed());
    const auto member = [&](const char* table) {
        return QStringLiteral("SELECT p.busi_pu_name, a.except_desc, f.staff_name, c.site_name, ") +
               timeOf(QStringLiteral("a.in_date")) + QStringLiteral(" in_date, ") + timeOf(QStringLiteral("a.out_date")) +
               QStringLiteral(" out_date FROM ") + QString::fromLatin1(table) +
               QStringLiteral(" a, tvlwm_pu p, tsm_staff f, tsm_site_organ c WHERE a.busi_pu_id = p.busi_pu_id(+) "
                              "AND a.staff_id = f.staff_id(+) AND a.site_id = c.site_id(+) AND a.order_id = ") +
               order;
    };
    // Sorted on the formatted times, so the rows come in time order as well.
    for (const QStringList& r : read(member("twm_ord_except") + QStringLiteral(" UNION ") + member("twm_ord_except_his") +
                                     QStringLiteral(" ORDER BY in_date, out_date")))
        new QTreeWidgetItem(LVExcept_, r);
}

void TFrmSysFlowPreview::OpenAttr(const QString& type) {
    TFrmGetAttr dialog(this);
    // value(12) gives nullptr when the field list is shorter; the dialog then starts from an empty
    // string, and its result is dropped.
    QLineEdit* field = attrFields_.value(12);
    dialog.Load(type, field ? field->text() : QString());
    // Written back only on 确定; the edit is read-only to the operator but is set here.
    if (dialog.exec() == QDialog::Accepted && field) field->setText(dialog.Result());
}

void TFrmSysFlowPreview::SaveChart() {
    const auto choice = ui::fileDialogs().saveFile(this, QStringLiteral("保存流程图"), QStringLiteral("PNG图片 (*.png)|*.png"),
                                                   1, EdtOrdDtl_->text().trimmed() + QStringLiteral(".png"));
    if (!choice) return;
    QString path = choice->path;
    // A name entered without the .png ending, in any letter case, gets it added.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    // Twice the screen's pixels, sharp enough to print or to attach to a complaint.
    if (!canvas_->SaveToPng(path, 2.0)) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("保存流程图失败：") + path,
                              ui::Icon::Warning);
        return;
    }
    ui::announceFileWritten(path);
}

void TFrmSysFlowPreview::ConfirmFlow() {
    QTreeWidgetItem* item = TVFLOW_->currentItem();
    // Group nodes have no parent and are ignored, as is an empty selection.
    if (!item || !item->parent()) return;
    chosenFlow_ = item->data(0, Qt::UserRole).toString();
    modalResult_ = 1;
    // The signal goes out before the close, so its receivers still find the preview open.
    emit flowChosen(chosenFlow_);
    close();
}

}  // namespace controls
