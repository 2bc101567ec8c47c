/*
 * Keeps the connecting lines of a flow chart in a fixed-size array and paints them over a white
 * grid. Each line stores its two anchor positions, its begin and end node ids and a routing mode
 * 0..11. BeginSide and EndSide give the node side each mode leaves and enters, RoutePoints turns a
 * mode into a bent path, and ChooseMode picks a mode from the node positions and how crowded those
 * sides already are. Lines are appended, deleted by shifting later ones down, and moved with a
 * node; each change calls update().
 */
#include "tpanelimage.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace controls {

namespace {

constexpr int W = TPanelImage::kNodeWidth;
constexpr int H = TPanelImage::kNodeHeight;
constexpr int M = TPanelImage::kMargin;
// Offset of a side's anchor from the node's left or top: 26 pixels, half of a 52-pixel node shape.
constexpr int kHalf = 26;

}  // namespace

TPanelImage::TPanelImage(QWidget* parent) : QWidget(parent) {}

char TPanelImage::BeginSide(int mode) {
    static const char sides[] = {'R', 'L', 'T', 'B', 'R', 'R', 'T', 'L', 'B', 'B', 'L', 'T'};
    // A mode outside 0..11 gives '?'; RoutePoints then anchors both ends at the node's bottom and
    // draws one straight segment.
    return mode >= 0 && mode < 12 ? sides[mode] : '?';
}

char TPanelImage::EndSide(int mode) {
    static const char sides[] = {'L', 'R', 'T', 'T', 'B', 'T', 'L', 'T', 'L', 'R', 'B', 'R'};
    return mode >= 0 && mode < 12 ? sides[mode] : '?';
}

QPolygon TPanelImage::RoutePoints(int mode, int x1, int y1, int x2, int y2) {
    const auto side = [](char s, int x, int y) {
        switch (s) {
        case 'R': return QPoint(x + W, y + kHalf);
        case 'L': return QPoint(x, y + kHalf);
        case 'T': return QPoint(x + kHalf, y);
        default: return QPoint(x + kHalf, y + H);
        }
    };
    const QPoint b = side(BeginSide(mode), x1, y1);
    const QPoint e = side(EndSide(mode), x2, y2);
    switch (mode) {
    case 0:
    case 1: {
        // Example for mode 0: begin (0, 0) and end (200, 100) give b (W, 26), e (200, 126) and a
        // vertical middle run at x (W + 200) / 2.
        const int mx = (b.x() + e.x()) / 2;
        return QPolygon({b, QPoint(mx, b.y()), QPoint(mx, e.y()), e});
    }
    case 2: {
        // Both ends enter from above, so the path climbs to M above the higher node's top before
        // crossing.
        const int top = std::min(y1, y2) - M;
        return QPolygon({b, QPoint(b.x(), top), QPoint(e.x(), top), e});
    }
    case 3: {
        const int my = (b.y() + e.y()) / 2;
        return QPolygon({b, QPoint(b.x(), my), QPoint(e.x(), my), e});
    }
    case 4:
    case 5:
    case 7:
    case 10:  // across, then up or down into the end
        return QPolygon({b, QPoint(e.x(), b.y()), e});
    case 6:
    case 8:
    case 9:
    case 11:  // up or down, then across into the end
        return QPolygon({b, QPoint(b.x(), e.y()), e});
    default:
        return QPolygon({b, e});
    }
}

// Counts the other lines that already use, at either of their ends, the begin node's begin side or
// the end node's end side of this mode; self is the index skipped so a line does not count itself.
int TPanelImage::crowding(int mode, const QString& beginPuid, const QString& endPuid, int self) const {
    const char bs = BeginSide(mode), es = EndSide(mode);
    int n = 0;
    for (int k = 0; k < count_; ++k) {
        if (k == self) continue;
        const TMyLine& l = lines_[k];
        const int km = l.EMode.toInt();
        if (l.EBPU == beginPuid && BeginSide(km) == bs) ++n;
        if (l.EEPU == beginPuid && EndSide(km) == bs) ++n;
        if (l.EBPU == endPuid && BeginSide(km) == es) ++n;
        if (l.EEPU == endPuid && EndSide(km) == es) ++n;
    }
    return n;
}

int TPanelImage::ChooseMode(int x1, int y1, int x2, int y2, const QString& beginPuid, const QString& endPuid,
                            int self) const {
    // The less crowded of two candidates; the second on a tie.
    const auto pick = [&](int first, int second) {
        return crowding(first, beginPuid, endPuid, self) < crowding(second, beginPuid, endPuid, self) ? first
                                                                                                     : second;
    };
    // A gap between the nodes. Tops within H + M of each other keep the straight side-to-side
    // route 0; a farther end below bends through 5 (right to top) or 8 (bottom to left), a farther
    // end above through 4 (right to bottom) or 6 (top to left).
    if (x1 < x2 && x1 + W < x2) {  // the end clearly right of the begin
        if (y1 == y2) return 0;
        if (y1 < y2) return y1 + H + M >= y2 ? 0 : pick(5, 8);
        return y2 + H + M >= y1 ? 0 : pick(4, 6);
    }
    if (x2 < x1 && x2 + W < x1) {  // clearly left
        // End clearly left: far above gives 10 (left to bottom) or 11 (top to right), far below 7
        // (left to top) or 9 (bottom to right).
        if (y2 < y1) return y2 + H + M >= y1 ? 1 : pick(10, 11);
        if (y1 == y2) return 1;
        return y1 + H + M >= y2 ? 1 : pick(7, 9);
    }
    // Overlapping columns: 3 runs bottom to top when the end lies more than H + M below, otherwise
    // 2 loops over the top.
    return (y1 < y2 + H + M && y1 + H + M < y2) ? 3 : 2;
}

int TPanelImage::FunAddOneLine(const QString& edgeId, const QString& name, const QPoint& endPos,
                               const QPoint& beginPos, const QString& note, const QString& state,
                               const QString& flowId, const QString& condition, const QString& endPuid,
                               const QString& beginPuid, const QString& mode) {
    // Returns 0 and adds nothing when the array is full or a line with the same begin and end node
    // exists; the reverse direction counts as a different line.
    if (count_ >= kMaxLines) return 0;
    for (int k = 0; k < count_; ++k)
        if (lines_[k].EBPU == beginPuid && lines_[k].EEPU == endPuid) return 0;
    TMyLine l;
    l.SEDGE = edgeId;
    l.EName = name;
    l.EBPU = beginPuid;
    l.EEPU = endPuid;
    l.ECOND = condition;
    l.ESFID = flowId;
    l.ESTATE = state;
    l.ENOTE = note;
    l.BeginX = beginPos.x();
    l.BeginY = beginPos.y();
    l.EndX = endPos.x();
    l.EndY = endPos.y();
    const QString m = mode.trimmed();
    // "Auto" or a blank mode is chosen from the positions; other text is kept as given, and
    // drawLine reads it with toInt, so non-numeric text routes as mode 0.
    l.EMode = m == QLatin1String(kAutoMode) || m.isEmpty()
                  ? QString::number(ChooseMode(l.BeginX, l.BeginY, l.EndX, l.EndY, beginPuid, endPuid))
                  : m;
    lines_[count_] = l;
    last_ = count_;
    ++count_;
    update();
    return 1;
}

bool TPanelImage::FunDelOneLine(int index) {
    if (index < 0 || count_ == 0 || index >= count_) return false;
    for (int k = index; k + 1 < count_; ++k) lines_[k] = lines_[k + 1];
    --count_;
    lines_[count_] = TMyLine{};
    // Clamped to the new last line; it becomes -1 once the array is empty. Later lines have moved
    // down one index.
    if (last_ >= count_) last_ = count_ - 1;
    update();
    return true;
}

void TPanelImage::ProDelPULine(const QString& puid) {
    // Walks backward so each deletion shifts only lines already checked.
    for (int k = count_ - 1; k >= 0; --k)
        if (lines_[k].EBPU == puid || lines_[k].EEPU == puid) FunDelOneLine(k);
}

void TPanelImage::ProMoveLineWithPU(const QString& puid, int dx, int dy) {
    for (int k = 0; k < count_; ++k) {
        TMyLine& l = lines_[k];
        bool moved = false;
        if (l.EBPU == puid) {
            l.BeginX += dx;
            l.BeginY += dy;
            moved = true;
        }
        if (l.EEPU == puid) {
            l.EndX += dx;
            l.EndY += dy;
            moved = true;
        }
        if (moved) {
            // A moved line always gets a freshly chosen mode, replacing one given at creation; it
            // passes its own index so it does not crowd itself. A line from the node to itself
            // moves at both ends.
            l.EMode = QString::number(ChooseMode(l.BeginX, l.BeginY, l.EndX, l.EndY, l.EBPU, l.EEPU, k));
            last_ = k;
        }
    }
    // Every line becomes visible again, including ones hidden with ProClearLine.
    for (int k = 0; k < count_; ++k) lines_[k].shown = true;
    update();
}

void TPanelImage::ProReDrawLine(int index) {
    if (index < 0 || index >= count_) return;
    lines_[index].shown = true;
    update();
}

void TPanelImage::ProClearLine(int index) {
    if (index < 0 || index >= count_) return;
    lines_[index].shown = false;
    update();
}

void TPanelImage::ProDrawClient(const QRect& rect) {
    client_ = rect;
    update();
}

void TPanelImage::ProReDrawClient() { update(); }

const TMyLine* TPanelImage::line(int index) const {
    // Out-of-range indices give null, and the getters below then return an empty string.
    return index >= 0 && index < count_ ? &lines_[index] : nullptr;
}

#define ZORVIK_LINE_FIELD(fn, member)                     \
    QString TPanelImage::fn(int index) const {            \
        const TMyLine* l = line(index);                   \
        return l ? l->member : QString();                 \
    }
ZORVIK_LINE_FIELD(FunWMGetSEDGE, SEDGE)
ZORVIK_LINE_FIELD(FunWMGetEName, EName)
ZORVIK_LINE_FIELD(FunWMGetEMode, EMode)
ZORVIK_LINE_FIELD(FunWMGetEBPU, EBPU)
ZORVIK_LINE_FIELD(FunWMGetEEPU, EEPU)
ZORVIK_LINE_FIELD(FunWMGetECOND, ECOND)
ZORVIK_LINE_FIELD(FunWMGetESFID, ESFID)
ZORVIK_LINE_FIELD(FunWMGetESTATE, ESTATE)
ZORVIK_LINE_FIELD(FunWMGetENOTE, ENOTE)
ZORVIK_LINE_FIELD(FunWMGetEdgeIDX, EdgeIDX)
#undef ZORVIK_LINE_FIELD

void TPanelImage::ProWMSetEdgeIDX(int index, const QString& value) {
    if (index >= 0 && index < count_) lines_[index].EdgeIDX = value;
}

void TPanelImage::drawLine(QPainter& p, const TMyLine& l) const {
    const QPolygon route = RoutePoints(l.EMode.toInt(), l.BeginX, l.BeginY, l.EndX, l.EndY);
    // Each segment covers the pixels [from, to] of its row or column, at any pixel ratio.
    for (int i = 1; i < route.size(); ++i) {
        const QPoint a = route[i - 1], b = route[i];
        // QRect built from two corners includes both, so a horizontal segment is a one-pixel-high
        // bar covering both end points.
        p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                   Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // The arrow head at the end, along the last segment.
    const QPointF tip = QPointF(route.last()) + QPointF(0.5, 0.5);
    const QPointF from = QPointF(route.at(route.size() - 2)) + QPointF(0.5, 0.5);
    QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // A zero-length last segment has no direction, so no arrow head is drawn.
    if (len < 1e-6) return;
    d /= len;
    const QPointF normal(-d.y(), d.x());
    const QPointF base = tip - d * 8.0;
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({tip, base + normal * 4.0, base - normal * 4.0}));
}

void TPanelImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A valid client rectangle limits background and grid to it; an invalid one means the whole
    // widget.
    const QRect area = client_.isValid() ? client_ : rect();
    p.fillRect(area, Qt::white);
    const QColor silver(192, 192, 192);
    for (int x = area.left(); x <= area.right(); x += kGridCell) p.fillRect(x, area.top(), 1, area.height(), silver);
    for (int y = area.top(); y <= area.bottom(); y += kGridCell) p.fillRect(area.left(), y, area.width(), 1, silver);
    for (int k = 0; k < count_; ++k)
        if (lines_[k].shown) drawLine(p, lines_[k]);
}

QImage TPanelImage::ToImage(qreal devicePixelRatio) {
    QImage image(size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    // render draws the widget and, by Qt's default flags, its child widgets onto the white image
    // at the given ratio.
    render(&image);
    return image;
}

bool TPanelImage::SaveToPng(const QString& path, qreal devicePixelRatio) {
    return ToImage(devicePixelRatio).save(path, "PNG");
}

}  // namespace controls
