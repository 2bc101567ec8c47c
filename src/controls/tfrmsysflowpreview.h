// 业务流程预览 (TFrmSysFlowPreview): where an order stands in its work-order flow. For one order
// it shows the flow's name and six tabs: the processing log, the flow plan, the flow chart
// (TMyControl nodes on a TPanelImage, coloured by progress, the current node marked), the
// order's flow attributes, its return log and its exception log. Each tab reads its rows the
// first time it is shown after the order changed; the exception log reads them on every show.
//
// Opened by the follow-up screen (20538, "流程详情") inside its own panel; the opener sets the
// order and, when it knows it, the flow before showing. Typing an order number and Enter
// shows another order. The close buttons and Ctrl+Q close the preview and bring the opener's
// panel back; Esc closes it too.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {

class TMyControl;
class TPanelImage;
class TSortLV;

class TFrmSysFlowPreview : public QWidget {
    Q_OBJECT
public:
    enum Tab { tabLog = 0, tabPlan, tabChart, tabAttr, tabBack, tabExcept, tabCount };

    explicit TFrmSysFlowPreview(QWidget* parent = nullptr);
    ~TFrmSysFlowPreview() override;

    // The order to show and, when the opener knows it, its flow (empty: looked up).
    void setOrder(const QString& order, const QString& flowId = {});
    // The panel the preview stands in for: shown again when the preview closes.
    void setOpenerPanel(QWidget* panel) { opener_ = panel; }

    // Enter in the order box: the order's flow, the active tab and the chart.
    void EdtOrdDtlKeyPress();
    // "保存图片(&S)" on the chart tab: the chart with its nodes as a PNG file the operator names.
    void SaveChart();
    QString FlowId() const { return flowId_; }
    bool TabLoaded(int tab) const { return loaded_[tab]; }
    // How often each tab read its rows (the lazy loading is visible to tests).
    int TabLoads(int tab) const { return loads_[tab]; }
    // The flow chosen with Ctrl+S (a flow below the top level of the flow tree); 1 when chosen.
    int ModalResult() const { return modalResult_; }
    QString ChosenFlow() const { return chosenFlow_; }

    TPanelImage* canvas() const { return canvas_; }
    std::vector<TMyControl*> nodes() const;
    TMyControl* node(const QString& puid) const;

    // The workflow service MWMPubService at TWMAddr: FIELD1 the function, the inputs as FIELD2...,
    // output FIELDs up to lastField; the rows with one column per FIELD (0-based).
    static QList<QStringList> WorkflowRows(const QString& function, const QStringList& inputs, int lastField);

signals:
    void flowChosen(const QString& flowId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildListTab(QTreeWidget*& list, const char* name, const QStringList& headings, int tab);
    QWidget* buildChartTab();
    QWidget* buildAttrTab();
    void LoadTab(int tab);
    void LoadLog();
    void LoadPlan();
    void LoadAttr();
    void LoadBack();
    void LoadExcept();
    void LoadChartHeader();
    void BuildChart();
    void ClearChart();
    void SizeCanvas();
    void OpenAttr(const QString& type);
    void ConfirmFlow();
    void FillFlowTree();

    QLineEdit* EdtOrdDtl_;
    QLineEdit* EdtSysFlow_;
    QTabWidget* PgRM_;
    QTreeWidget* TVFLOW_;
    QTreeWidget* TvOperationList_;
    QTreeWidget* LVOrdInfo_ = nullptr;
    QTreeWidget* LVWorkPlan_ = nullptr;
    QTreeWidget* LVBackHis_ = nullptr;
    QTreeWidget* LVExcept_ = nullptr;
    QScrollArea* chartArea_ = nullptr;
    TPanelImage* canvas_ = nullptr;
    std::vector<QPointer<TMyControl>> nodes_;
    int nodeNumber_ = 0;
    QList<QLineEdit*> attrFields_;
    TSortLV* sorter_ = nullptr;
    QPointer<QWidget> opener_;

    QString flowId_;
    bool flowGiven_ = false;
    std::array<bool, tabCount> loaded_{};
    std::array<int, tabCount> loads_{};
    bool shown_ = false;
    int modalResult_ = 0;
    QString chosenFlow_;

    // Name lists read at creation: code=name lines.
    QStringList puNames_, resortReasons_, installFlags_, products_, actionTypes_;
};

}  // namespace controls
