// TPanelImage: the canvas under a flow chart's nodes. It draws a grid of 15-pixel cells in
// silver and keeps and draws up to 30 connecting lines (TMyLine) between nodes, each on an
// orthogonal route chosen from the two nodes' top-left corners (route modes 0 to 11, below).
// The nodes (TMyControl) are child widgets placed on it.
//
// Route modes, with the node side each line leaves its begin node by and enters its end node
// by (R right, L left, T top, B bottom):
//
//   0  R -> L   end to the right, about level: right side, across at mid-distance, left side
//   1  L -> R   end to the left, about level
//   2  T -> T   end above or beside: up over both nodes, across, down onto the end's top
//   3  B -> T   end below: down to mid-height, across, down onto the end's top
//   4  R -> B   end right and above: across, then up into the end's bottom
//   5  R -> T   end right and below: across, then down onto the end's top
//   6  T -> L   end right and above: up, then across into the end's left side
//   7  L -> T   end left and below: across, then down onto the end's top
//   8  B -> L   end right and below: down, then across into the end's left side
//   9  B -> R   end left and below: down, then across into the end's right side
//   10 L -> B   end left and above: across, then up into the end's bottom
//   11 T -> R   end left and above: up, then across into the end's right side
//
// Lines end in an arrow head at the end node. Painting is in logical coordinates, so the chart
// is the same at any device-pixel ratio; ToImage / SaveToPng render it with its nodes.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>

namespace controls {

// One connecting line. Begin and end are the top-left corners of the two nodes.
struct TMyLine {
    QString SEDGE, EName, EMode, EBPU, EEPU, ECOND, ESFID, ESTATE, ENOTE;
    int BeginX = 0, BeginY = 0, EndX = 0, EndY = 0;
    QString EdgeIDX;
    bool shown = true;  // false while erased (ProClearLine)
};

class TPanelImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 30;
    static constexpr int kNodeWidth = 52;
    static constexpr int kNodeHeight = 52;
    static constexpr int kMargin = 20;
    static constexpr int kGridCell = 15;
    static constexpr const char* kAutoMode = "100";

    explicit TPanelImage(QWidget* parent = nullptr);

    // Adds a line; 1 when added, 0 when refused (30 lines in use, or a line with the same begin
    // and end node exists). A mode of "100" chooses the route and stores the chosen mode.
    int FunAddOneLine(const QString& edgeId, const QString& name, const QPoint& endPos, const QPoint& beginPos,
                      const QString& note, const QString& state, const QString& flowId, const QString& condition,
                      const QString& endPuid, const QString& beginPuid, const QString& mode);
    // Deletes line index (later lines move down); false for an index below 0, past the end,
    // or with no lines.
    bool FunDelOneLine(int index);
    // Deletes every line that begins or ends at the node.
    void ProDelPULine(const QString& puid);
    // Moves the ends of the node's lines by (dx, dy), chooses their routes again and redraws.
    void ProMoveLineWithPU(const QString& puid, int dx, int dy);
    void ProReDrawLine(int index);
    void ProClearLine(int index);
    void ProDrawClient(const QRect& rect);
    void ProReDrawClient();

    int GetLinkCount() const { return count_; }
    int LastLine() const { return last_; }
    QRect ClientRect() const { return client_; }

    QString FunWMGetSEDGE(int index) const;
    QString FunWMGetEName(int index) const;
    QString FunWMGetEMode(int index) const;
    QString FunWMGetEBPU(int index) const;
    QString FunWMGetEEPU(int index) const;
    QString FunWMGetECOND(int index) const;
    QString FunWMGetESFID(int index) const;
    QString FunWMGetESTATE(int index) const;
    QString FunWMGetENOTE(int index) const;
    QString FunWMGetEdgeIDX(int index) const;
    void ProWMSetEdgeIDX(int index, const QString& value);
    const TMyLine* line(int index) const;

    // The route chosen for a line from (x1, y1) to (x2, y2), as the other lines now stand
    // (the line itself, at index self, is not counted).
    int ChooseMode(int x1, int y1, int x2, int y2, const QString& beginPuid, const QString& endPuid,
                   int self = -1) const;
    // The polyline of a route, from the begin node's side to the end node's side.
    static QPolygon RoutePoints(int mode, int x1, int y1, int x2, int y2);
    // The sides a mode leaves and enters by: 'R', 'L', 'T' or 'B'.
    static char BeginSide(int mode);
    static char EndSide(int mode);

    // The canvas with its grid, lines and nodes as an image at a device-pixel ratio.
    QImage ToImage(qreal devicePixelRatio = 1.0);
    bool SaveToPng(const QString& path, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawLine(class QPainter& p, const TMyLine& line) const;
    int crowding(int mode, const QString& beginPuid, const QString& endPuid, int self) const;

    std::array<TMyLine, kMaxLines> lines_;
    int count_ = 0;
    int last_ = -1;
    QRect client_;
};

}  // namespace controls
