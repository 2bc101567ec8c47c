// The flow preview against the in-process server over tests/fixtures/workflow.sql: a demo
// order's flow name, chart (current node marked, finished nodes silver), processing log, plan,
// attributes, return and exception logs; the lazy tab loading; an order kept only in the
// history tables; the attribute-string viewer.
#include "controls/tfrmgetattr.h"
#include "controls/tfrmsysflowpreview.h"
#include "controls/tmycontrol.h"
#include "controls/tpanelimage.h"

#include "atmi/atmi.h"
#include "gateway/context.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <memory>

using controls::TFrmGetAttr;
using controls::TFrmSysFlowPreview;
using controls::TMyControl;

// Overloads placed in Qt's namespace so gtest finds them by argument-dependent lookup and prints
// QString and QStringList values as readable text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Joining the entries with " // " keeps them apart in a failure message even though the rows built
// by rowsOf already contain '|' separators.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" // ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace {

// Flattens a list view into one string per top-level row, with cells joined by '|', so a whole
// table is checked with one EXPECT_EQ. Child rows are not included. For example, a row with cells
// "3" and "稽核" becomes "3|稽核".
QStringList rowsOf(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        out << cells.join('|');
    }
    return out;
}

class FlowPreview : public ::testing::Test {
protected:
    // tpterm first drops any transport connection left by an earlier test, so the preview connects
    // to this test's server. A fresh temporary directory becomes current, so anything written to
    // the current directory stays apart between tests. Both the PUB and TWM addresses point at the
    // in-process server, and scripted dialogs replace real ones so no modal box waits for a user.
    void SetUp() override {
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/fixtures/workflow.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        const QString address = QString::fromStdString(server->address());
        TGloble::addresses().PUBAddr = address;
        TGloble::addresses().TWMAddr = address;
        ui::setDialogs(&dialogs);
    }
    // Teardown runs in reverse of setup: the preview is destroyed while the dialog hook, the
    // transport connection and the server still exist, and only then are they ended.
    void TearDown() override {
        preview.reset();
        ui::setDialogs(nullptr);
        atmi::tpterm();
        server.reset();
    }
    // Each call destroys any earlier preview. setOrder runs before show, so the tab shown first
    // loads that order. An empty flow lets the preview find the flow from the order itself, as the
    // first test shows with FlowId 700001.
    TFrmSysFlowPreview* open(const QString& order, const QString& flow = {}) {
        preview = std::make_unique<TFrmSysFlowPreview>();
        preview->resize(1000, 700);
        preview->setOrder(order, flow);
        preview->show();
        return preview.get();
    }
    // Dereferences the preview, so open must have been called first; findChild returns null when
    // no child has that object name.
    template <class T>
    T* child(const char* name) {
        return preview->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<testsupport::TestServer> server;
    ui::ScriptedDialogs dialogs;
    // Declared last, so it is destroyed first among the members even without the explicit reset in
    // TearDown.
    std::unique_ptr<TFrmSysFlowPreview> preview;
};

}  // namespace

TEST_F(FlowPreview, ADemoOrderShowsItsCurrentNodeAndLogs) {
    open("012612000001");
    EXPECT_EQ(preview->FlowId(), "700001");
    EXPECT_EQ(child<QLineEdit>("EdtSysFlow")->text(), "普通电话新装流程");
    // The log tab is in front: the processing history, "系统处理" kept as it is.
    EXPECT_EQ(rowsOf(child<QTreeWidget>("LVOrdInfo")),
              (QStringList{"受理|中心营业厅|2026-12-12 09:15:00|2026-12-12 09:20:00|派单|正常工单|已完成|王晓梅|2026-12-12 09:20:00",
                           "稽核|系统处理|2026-12-12 09:20:00|2026-12-12 09:25:00|退单|正常工单|已退单|系统处理|2026-12-12 09:25:00",
                           "受理|中心营业厅|2026-12-12 09:25:00|2026-12-12 09:40:00|回单|正常工单|已完成|王晓梅|2026-12-12 09:40:00",
                           "稽核|人民路营业厅|2026-12-12 09:40:00||派单|正常工单|处理中|赵敏|2026-12-12 09:40:00"}));

    // The chart: one node per unit, the audit node current, the first two finished.
    const auto nodes = preview->nodes();
    // Nine nodes, one for each unit of flow 700001 in the fixture.
    ASSERT_EQ(nodes.size(), 9u);
    EXPECT_EQ(nodes[0]->objectName(), "Img1");
    // FiniState reads 2 for the current node, 1 for a finished one and 0 for one not yet reached.
    EXPECT_EQ(preview->node("P3")->FiniState(), 2);
    EXPECT_EQ(preview->node("P1")->FiniState(), 1);
    EXPECT_EQ(preview->node("P2")->FiniState(), 1);
    EXPECT_EQ(preview->node("P5")->FiniState(), 0);
    EXPECT_EQ(preview->node("P4")->ShapeType(), 1);  // no shape type given
    // Each shape kind from 0 to 7 must appear on at least one node, so the fixture covers every
    // shape the chart draws.
    for (int kind = 0; kind <= 7; ++kind) {
        bool found = false;
        for (TMyControl* n : nodes) found = found || n->ShapeType() == kind;
        EXPECT_TRUE(found) << "kind " << kind;
    }
    EXPECT_EQ(preview->node("P4")->pos(), QPoint(390, 150));
    controls::TPanelImage* canvas = preview->canvas();
    ASSERT_EQ(canvas->GetLinkCount(), 6);
    EXPECT_EQ(canvas->FunWMGetEMode(1), "0");  // "100": chosen on the chart
    EXPECT_EQ(canvas->FunWMGetECOND(3), "稽核不通过");
    EXPECT_EQ(canvas->FunWMGetENOTE(3), "退回受理点核实");
    EXPECT_EQ(canvas->FunWMGetESFID(3), "700001");
    EXPECT_EQ(canvas->line(5)->BeginX, 30);  // an unknown begin node: the first node
    // The current node in the drawn chart.
    const QImage image = canvas->ToImage(2.0);
    // ToImage(2.0) doubles every coordinate, so points are sampled at twice their chart position:
    // the node drawn at (270, 30) shows the current colour, and the one at (150, 30) shows the
    // finished silver.
    EXPECT_EQ(image.pixelColor(2 * (270 + 26), 2 * (30 + 26)), QColor(128, 0, 255));
    EXPECT_EQ(image.pixelColor(2 * (150 + 26), 2 * (30 + 26)), QColor(192, 192, 192));
}

TEST_F(FlowPreview, TabsLoadOnTheirFirstShowAndTheExceptionLogOnEveryShow) {
    open("012612000001");
    auto* tabs = child<QTabWidget>("PgRM");
    // Right after opening, only the log tab, which is in front, has loaded; the plan tab has not
    // been queried yet.
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabLog), 1);
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabPlan), 0);
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabPlan);
    const auto* plan = child<QTreeWidget>("LVWorkPlan");
    ASSERT_EQ(plan->topLevelItemCount(), 9);
    EXPECT_EQ(rowsOf(plan).at(2), "3|稽核|处理中|装机|4|P3|700001");
    EXPECT_EQ(plan->topLevelItem(2)->foreground(2).color(), QColor(Qt::blue));
    EXPECT_NE(plan->topLevelItem(1)->foreground(2).color(), QColor(Qt::blue));  // 已完成
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabAttr);
    EXPECT_EQ(child<QLineEdit>("EdtObject")->text(), "市区分公司");
    EXPECT_EQ(child<QLineEdit>("EdtInstallFlag")->text(), "装机");
    EXPECT_EQ(child<QLineEdit>("EdtAttrStr")->text(), "101");
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabBack);
    EXPECT_EQ(rowsOf(child<QTreeWidget>("LVBackHis")),
              QStringList{"稽核|地址不详|正常工单|新装|普通电话|装机|已退单|赵敏|人民路营业厅|2026-12-12 09:25:00|地址不详，退回受理点核实"});
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabExcept);
    EXPECT_EQ(rowsOf(child<QTreeWidget>("LVExcept")),
              QStringList{"稽核|资源查询超时|赵敏|人民路营业厅|2026-12-12 09:22:00|2026-12-12 09:23:00"});
    // Showing the log and plan tabs again does not reload them, but the exception tab reloads on
    // each show, so its count reaches 2 after its second show.
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabLog);
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabPlan);
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabExcept);
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabLog), 1);
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabPlan), 1);
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabExcept), 2);

    // Entering the order again reloads the active tab; the others reload on their next show.
    preview->EdtOrdDtlKeyPress();
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabExcept), 3);
    // The plan tab is only marked unloaded; its count rises when it is shown next, not at the
    // reload.
    EXPECT_FALSE(preview->TabLoaded(TFrmSysFlowPreview::tabPlan));
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabPlan);
    EXPECT_EQ(preview->TabLoads(TFrmSysFlowPreview::tabPlan), 2);
}

TEST_F(FlowPreview, AnOrderKeptInTheHistoryTables) {
    // An order found only in the history tables still yields its flow, chart, return log and
    // finish date.
    open("012612000012");
    EXPECT_EQ(preview->FlowId(), "700012");
    EXPECT_EQ(child<QLineEdit>("EdtSysFlow")->text(), "小灵通新装流程");
    ASSERT_EQ(preview->nodes().size(), 2u);
    // Finished node drawn with shape kind 7.
    EXPECT_EQ(preview->node("P2")->ShapeType(), 7);
    EXPECT_EQ(preview->node("P2")->FiniState(), 1);
    auto* tabs = child<QTabWidget>("PgRM");
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabBack);
    EXPECT_EQ(child<QTreeWidget>("LVBackHis")->topLevelItemCount(), 1);
    tabs->setCurrentIndex(TFrmSysFlowPreview::tabAttr);
    EXPECT_EQ(child<QLineEdit>("EdtFinishDate")->text(), "2026-12-05 16:00:00");

    // An unknown order: no flow, the chart is emptied and the flow name stays.
    auto* box = child<QLineEdit>("EdtOrdDtl");
    box->setText("019999999999");
    preview->EdtOrdDtlKeyPress();
    // The unknown order clears the flow id and the chart, but EdtSysFlow is not cleared.
    EXPECT_EQ(preview->FlowId(), "");
    EXPECT_TRUE(preview->nodes().empty());
    EXPECT_EQ(child<QLineEdit>("EdtSysFlow")->text(), "小灵通新装流程");
}

TEST_F(FlowPreview, TheChartSavedAsAnImage) {
    ui::ScriptedFileDialogs files;
    ui::setFileDialogs(&files);
    open("012612000001");
    const QString path = QString::fromStdString(testsupport::makeTempDir()) + "/flow";
    // The scripted file dialog answers with a path that has no extension, together with choice 1.
    files.queueChoice(path, 1);
    child<QPushButton>("BtnSaveChart")->click();
    ui::setFileDialogs(nullptr);
    ASSERT_EQ(files.shown().size(), 1u);
    // The dialog suggests the order number plus ".png" as the file name.
    EXPECT_EQ(files.shown()[0].fileName, "012612000001.png");
    // The file is saved with ".png" appended to the chosen path.
    const QImage image(path + ".png");
    ASSERT_FALSE(image.isNull());
    // The saved image uses the same doubled scale as ToImage(2.0), so the same pixel checks hold.
    EXPECT_EQ(image.size(), preview->canvas()->size() * 2);
    EXPECT_EQ(image.pixelColor(2 * (270 + 26), 2 * (30 + 26)), QColor(128, 0, 255));
}

TEST_F(FlowPreview, ANodeBothFinishedAndCurrentShowsAsCurrent) {
    // Marks the current node P3 as finished in the database as well; the test expects FiniState 2,
    // so current takes precedence over finished.
    server->query("update twm_wf_pu set fini_flag = '1' where wf_id = 700001 and wfpu_id = 'P3'");
    open("012612000001", "700001");
    EXPECT_EQ(preview->node("P3")->FiniState(), 2);
}

TEST_F(FlowPreview, ClosingBringsTheOpenersPanelBack) {
    QWidget opener;
    auto* panel = new QWidget(&opener);
    opener.show();
    panel->hide();
    open("012612000001");
    // The opener's panel starts hidden; the close button on the exception tab must hide the
    // preview and show that panel again.
    preview->setOpenerPanel(panel);
    child<QTabWidget>("PgRM")->setCurrentIndex(TFrmSysFlowPreview::tabExcept);
    child<QPushButton>("BtnClose5")->click();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(FlowPreview, CtrlSConfirmsAFlowBelowTheTopLevel) {
    open("012612000001");
    auto* flows = child<QTreeWidget>("TVFLOW");
    ASSERT_EQ(flows->topLevelItemCount(), 1);
    EXPECT_EQ(flows->topLevelItem(0)->text(0), "SF0001--普通电话新装流程");
    QString chosen;
    QObject::connect(preview.get(), &TFrmSysFlowPreview::flowChosen, [&](const QString& f) { chosen = f; });
    preview->activateWindow();
    // Keys are sent only after the window is active and the tree has focus, since Qt delivers
    // shortcuts only within the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
    flows->setFocus();
    flows->setCurrentItem(flows->topLevelItem(0));
    QTest::keyClick(flows, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(preview->ModalResult(), 0);  // a system flow itself is not a choice
    flows->setCurrentItem(flows->topLevelItem(0)->child(0));
    QTest::keyClick(flows, Qt::Key_S, Qt::ControlModifier);
    // Confirming a child flow sets ModalResult to 1, emits flowChosen with the flow id and hides
    // the preview.
    EXPECT_EQ(preview->ModalResult(), 1);
    EXPECT_EQ(chosen, "700001");
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(FlowPreview, TheAttributeStringViewer) {
    TFrmGetAttr dialog;
    // Each character of the attribute string sets one row's check box: "101" checks rows 0 and 2
    // and leaves row 1 unchecked.
    dialog.Load("02", "101");
    auto* list = dialog.findChild<QTreeWidget*>("LVAttr");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // After unchecking row 0 and checking row 1, the string reads "011", and EdtAttr shows the
    // same text.
    EXPECT_EQ(dialog.AttrString(), "011");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("EdtAttr")->text(), "011");
    // OK accepts the dialog, and Result returns the edited string.
    dialog.findChild<QPushButton*>("BtnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), "011");

    // A string shorter than a serial: filled up with "0" where it is set.
    TFrmGetAttr shortString;
    // Only row 0 is covered by "1", so rows 1 and 2 start unchecked. Checking row 2 pads row 1
    // with "0", which gives "101".
    shortString.Load("", "1");
    auto* items = shortString.findChild<QTreeWidget*>("LVAttr");
    EXPECT_EQ(items->topLevelItem(2)->checkState(0), Qt::Unchecked);
    items->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(shortString.AttrString(), "101");
}
