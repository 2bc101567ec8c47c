// The flow chart controls: node shapes and fills checked on rendered images at points the
// shapes' coordinates decide, at device-pixel ratios 1 and 2; the route of each line chosen
// from the node corners; the line table's refusals and deletions; lines on the canvas.
#include "controls/tmycontrol.h"
#include "controls/tpanelimage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using controls::TMyControl;
using controls::TPanelImage;

namespace {

// kSilver is the finished fill (fini 1), kCurrent the current (fini 2) or selected fill, kTeal the
// plain fill of most shapes, kGreen and kPurple the start and end circles, kWhite the caption
// strip and canvas, kNone any transparent pixel.
const QColor kTeal(0, 128, 128), kSilver(192, 192, 192), kCurrent(128, 0, 255), kGreen(0, 255, 0),
    kPurple(128, 0, 128), kNone(0, 0, 0, 0), kWhite(255, 255, 255);

// The colour at logical point (x, y) of an image drawn at any device-pixel ratio.
QColor at(const QImage& image, int x, int y) {
    // Samples the middle of the device-pixel block for a logical pixel: at ratio 2, logical (26,
    // 26) reads device pixel (53, 53), that is 26 * 2 + 1.
    const qreal r = image.devicePixelRatio();
    const QColor c = image.pixelColor(int(x * r + r / 2), int(y * r + r / 2));
    // Every alpha-0 pixel is folded to kNone so transparent pixels compare equal whatever RGB they
    // hold.
    return c.alpha() == 0 ? kNone : c;
}

// One probe: a shape number, a logical point, the colour expected there, and the reason printed
// when it fails.
struct ShapeCase {
    int shape;
    QPoint point;
    QColor expected;
    const char* why;
};

}  // namespace

// Each case renders a fresh node at ratios 1 and 2; because at() works in logical points, the same
// probe points serve both ratios.
TEST(FlowNode, ShapesAndFillsAtAnyPixelRatio) {
    const std::vector<ShapeCase> cases = {
        {0, {26, 26}, kGreen, "start circle, centre"},
        {0, {4, 4}, kNone, "start circle, outside its corner"},
        {7, {26, 26}, kPurple, "end circle, centre"},
        {7, {48, 48}, kNone, "end circle, outside its corner"},
        {1, {26, 26}, kTeal, "task square, centre"},
        {1, {5, 5}, kTeal, "task square, inside its corner"},
        {1, {26, 53}, kNone, "task square ends at row 52"},
        {2, {26, 26}, kTeal, "condition diamond, centre"},
        {2, {8, 8}, kNone, "condition diamond, outside its corner"},
        {2, {26, 4}, kTeal, "condition diamond, under its top vertex"},
        {3, {5, 5}, kTeal, "wait: square left half"},
        {3, {48, 5}, kNone, "wait: round right side"},
        {4, {30, 30}, kTeal, "event, middle"},
        {4, {2, 8}, kNone, "event, left of its slanted edge"},
        {4, {30, 52}, kTeal, "event reaches row 60"},
        {5, {26, 52}, kTeal, "sub-flow rectangle reaches row 60"},
        {6, {5, 26}, kTeal, "data: convex left arc"},
        {6, {4, 4}, kNone, "data: outside the left arc"},
        {6, {47, 26}, kNone, "data: inside the concave right arc"},
        {6, {34, 26}, kTeal, "data: body"},
        {8, {26, 26}, kNone, "a new node draws no shape"},
        {1, {3, 60}, kWhite, "caption strip"},
    };
    for (qreal ratio : {1.0, 2.0}) {
        for (const ShapeCase& c : cases) {
            TMyControl node;
            node.setShapeType(c.shape);
            const QImage image = node.toImage(ratio);
            // The image is 52 by 70 logical pixels scaled by the ratio: 104 by 140 at ratio 2.
            EXPECT_EQ(image.size(), QSize(52, 70) * ratio);
            EXPECT_EQ(at(image, c.point.x(), c.point.y()), c.expected)
                << c.why << " at ratio " << ratio << ": " << at(image, c.point.x(), c.point.y()).name().toStdString();
        }
    }
}

// Selection paints the shape kCurrent whatever its progress; after deselecting, the fill must
// equal FillColour(shape, fini), so the test checks the rendering against the class's own colour
// rule.
TEST(FlowNode, ProgressAndSelectionColourTheShape) {
    struct Case {
        int shape, fini;
        bool selected;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {1, 0, false, kTeal},    {1, 1, false, kSilver},  {1, 2, false, kCurrent}, {1, 1, true, kCurrent},
        {0, 1, false, kSilver},  {0, 2, false, kCurrent}, {7, 1, false, kSilver},  {5, 1, false, kSilver},
        {6, 2, false, kCurrent}, {7, 0, true, kCurrent},
    };
    for (const Case& c : cases) {
        TMyControl node;
        node.setShapeType(c.shape);
        node.setFiniState(c.fini);
        node.setIsSelected(c.selected);
        // The data shape is probed at x 30 instead of the centre used for the others.
        const QPoint p = c.shape == 6 ? QPoint(30, 26) : QPoint(26, 26);
        EXPECT_EQ(at(node.toImage(), p.x(), p.y()), c.expected) << c.shape << "/" << c.fini << "/" << c.selected;
        node.setIsSelected(false);
        EXPECT_EQ(at(node.toImage(), p.x(), p.y()), TMyControl::FillColour(c.shape, c.fini));
    }
}

// A new node is kind 8 with fini 0, PUID "PU", a ten-zero Attr and a 52 by 70 size.
TEST(FlowNode, NewNodeDefaultsAndCaptions) {
    TMyControl node;
    EXPECT_EQ(node.ShapeType(), 8);
    EXPECT_EQ(node.FiniState(), 0);
    EXPECT_EQ(node.Caption(), "节点");
    EXPECT_EQ(node.PUID(), "PU");
    EXPECT_EQ(node.Attr(), "0000000000");
    EXPECT_EQ(node.size(), QSize(52, 70));

    TMyControl start;
    start.setCaption({});
    start.setShapeType(0);
    EXPECT_EQ(start.Caption(), "开始");  // an empty caption takes the kind's default
    start.setShapeType(7);
    EXPECT_EQ(start.Caption(), "开始");  // a caption is kept

    TMyControl wide;
    wide.setCaption("营业受理稽核派单环节");
    // A long caption is shown shortened with "..." while the tooltip keeps the full text; a short
    // one is shown whole.
    EXPECT_EQ(wide.ShownCaption(), "营业受理稽核...");
    EXPECT_EQ(wide.toolTip(), "营业受理稽核派单环节");
    wide.setCaption("受理");
    EXPECT_EQ(wide.ShownCaption(), "受理");
}

// Modes split by where the end node's corners lie: clearly right gives 0, 4, 5, 6 or 8, clearly
// left 1, 7, 9, 10 or 11, overlapping columns 2 or 3; touching at x 52 counts as overlapping.
TEST(FlowLines, RouteChosenFromTheCorners) {
    struct Case {
        QPoint begin, end;
        int mode;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {100, 0}, 0, "side by side, end right"},
        {{100, 0}, {0, 0}, 1, "side by side, end left"},
        {{0, 0}, {100, 50}, 0, "end right, within a node and margin below"},
        {{0, 0}, {100, 200}, 8, "end right, far below: 5 or 8, the second on a tie"},
        {{0, 200}, {100, 0}, 6, "end right, far above: 4 or 6"},
        {{100, 0}, {0, 50}, 1, "end left, a little below"},
        {{100, 0}, {0, 200}, 9, "end left, far below: 7 or 9"},
        {{100, 200}, {0, 0}, 11, "end left, far above: 10 or 11"},
        {{0, 0}, {20, 200}, 3, "overlapping, end below"},
        {{0, 200}, {20, 0}, 2, "overlapping, end above"},
        {{0, 0}, {20, 10}, 2, "overlapping, level"},
        {{0, 0}, {52, 0}, 2, "touching is not clearly right"},
    };
    for (const Case& c : cases) {
        TPanelImage panel;
        // The end node's position and id come before the begin node's; "100" asks for the mode to
        // be chosen, and a return of 1 means the line was added.
        ASSERT_EQ(panel.FunAddOneLine("E", "", c.end, c.begin, "", "0", "9", "", "B", "A", "100"), 1);
        EXPECT_EQ(panel.FunWMGetEMode(0), QString::number(c.mode)) << c.why;
        // Every route leaves and enters by the sides its mode names.
        const QPolygon route = TPanelImage::RoutePoints(c.mode, c.begin.x(), c.begin.y(), c.end.x(), c.end.y());
        const QPoint b = route.first(), e = route.last();
        // A route starts at the middle of the side its mode names, on a 52-pixel node: right (52,
        // 26), left (0, 26), top (26, 0), otherwise bottom (26, 52).
        switch (TPanelImage::BeginSide(c.mode)) {
        case 'R': EXPECT_EQ(b, c.begin + QPoint(52, 26)); break;
        case 'L': EXPECT_EQ(b, c.begin + QPoint(0, 26)); break;
        case 'T': EXPECT_EQ(b, c.begin + QPoint(26, 0)); break;
        default: EXPECT_EQ(b, c.begin + QPoint(26, 52)); break;
        }
        switch (TPanelImage::EndSide(c.mode)) {
        case 'R': EXPECT_EQ(e, c.end + QPoint(52, 26)); break;
        case 'L': EXPECT_EQ(e, c.end + QPoint(0, 26)); break;
        case 'T': EXPECT_EQ(e, c.end + QPoint(26, 0)); break;
        default: EXPECT_EQ(e, c.end + QPoint(26, 52)); break;
        }
        // Orthogonal: each segment is horizontal or vertical.
        for (int i = 1; i < route.size(); ++i)
            EXPECT_TRUE(route[i].x() == route[i - 1].x() || route[i].y() == route[i - 1].y()) << c.why;
    }
}

// With the bottom of A already used once, the choice between right-side mode 5 and bottom mode 8
// goes to 5 instead of the tie winner 8.
TEST(FlowLines, TheLessCrowdedSideWins) {
    TPanelImage panel;
    // A line already leaves A by its bottom (mode 3) ...
    ASSERT_EQ(panel.FunAddOneLine("E1", "", {0, 300}, {0, 0}, "", "0", "9", "", "C", "A", "100"), 1);
    EXPECT_EQ(panel.FunWMGetEMode(0), "3");
    // ... so a line to a node far right and below leaves by the right side (5), not the bottom (8).
    ASSERT_EQ(panel.FunAddOneLine("E2", "", {200, 200}, {0, 0}, "", "0", "9", "", "B", "A", "100"), 1);
    EXPECT_EQ(panel.FunWMGetEMode(1), "5");
    // A given mode is stored as it is.
    ASSERT_EQ(panel.FunAddOneLine("E3", "", {0, 0}, {200, 200}, "", "0", "9", "", "A", "B", "7"), 1);
    EXPECT_EQ(panel.FunWMGetEMode(2), "7");
}

// The table holds at most 30 lines: the 31st add returns 0, and indexes outside 0 to count - 1 are
// refused.
TEST(FlowLines, TableRefusalsAndDeletions) {
    TPanelImage panel;
    EXPECT_FALSE(panel.FunDelOneLine(0));  // no lines
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(panel.FunAddOneLine(QString("E%1").arg(i), "", {100, 0}, {0, 0}, "", "0", "9", "",
                                      QString("N%1").arg(i + 1), QString("N%1").arg(i), "100"),
                  1);
    EXPECT_EQ(panel.FunAddOneLine("E30", "", {100, 0}, {0, 0}, "", "0", "9", "", "X", "Y", "100"), 0);
    EXPECT_EQ(panel.GetLinkCount(), 30);
    EXPECT_FALSE(panel.FunDelOneLine(-1));
    EXPECT_FALSE(panel.FunDelOneLine(30));
    // Deleting the last line, E29, leaves 29, so the pair N30/N29 is free again.
    ASSERT_TRUE(panel.FunDelOneLine(29));
    // The same begin and end node again is refused.
    EXPECT_EQ(panel.FunAddOneLine("E0b", "", {100, 0}, {0, 0}, "", "0", "9", "", "N1", "N0", "100"), 0);
    // N5 ends E4 and begins E5: both go, the table stays compact.
    panel.ProDelPULine("N5");
    // 29 lines minus E4 and E5 leaves 27; later entries move down, so index 4 now holds E6.
    EXPECT_EQ(panel.GetLinkCount(), 27);
    EXPECT_EQ(panel.FunWMGetSEDGE(3), "E3");
    EXPECT_EQ(panel.FunWMGetSEDGE(4), "E6");
    EXPECT_EQ(panel.FunWMGetSEDGE(27), "");  // past the count
    // The edge index is set and read back by line position.
    panel.ProWMSetEdgeIDX(4, "7");
    EXPECT_EQ(panel.FunWMGetEdgeIDX(4), "7");
}

// Both task nodes sit at y 40, so the side-to-side route (mode 0) runs along y 40 + 26 = 66, from
// A's right side at x 72 to B's left side at x 200.
TEST(FlowLines, DrawnOnTheGridAndExported) {
    TPanelImage panel;
    panel.resize(300, 200);
    panel.ProDrawClient(QRect(0, 0, 300, 200));
    auto* a = new TMyControl(&panel);
    a->move(20, 40);
    a->setShapeType(1);
    auto* b = new TMyControl(&panel);
    b->move(200, 40);
    b->setShapeType(1);
    b->setFiniState(2);
    ASSERT_EQ(panel.FunAddOneLine("E1", "", b->pos(), a->pos(), "", "0", "9", "", "B", "A", "100"), 1);
    ASSERT_EQ(panel.FunWMGetEMode(0), "0");
    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = panel.ToImage(ratio);
        EXPECT_EQ(image.size(), QSize(300, 200) * ratio);
        // x 130 lies between the nodes on the line; four pixels lower, y 70, is white background.
        EXPECT_EQ(at(image, 130, 66), QColor(Qt::black)) << "the line between the nodes";
        EXPECT_EQ(at(image, 130, 70), kWhite) << "beside the line";
        // The canvas cleared by ProDrawClient shows silver grid lines, one of which passes through
        // (15, 7).
        EXPECT_EQ(at(image, 15, 7), kSilver) << "a grid line";
        // x 196 lies just before B's left side at x 200, where the arrow head is drawn.
        EXPECT_EQ(at(image, 196, 66), QColor(Qt::black)) << "the arrow head";
        // (46, 66) falls inside A, which covers the line's start; (226, 66) falls inside B,
        // coloured kCurrent by its fini state 2.
        EXPECT_EQ(at(image, 46, 66), kTeal) << "the begin node on top";
        EXPECT_EQ(at(image, 226, 66), kCurrent) << "the current end node";
    }
    // Erased and drawn again.
    panel.ProClearLine(0);
    // ProClearLine erases the drawn line but keeps it in the table, so ProReDrawLine can paint it
    // again by index.
    EXPECT_EQ(at(panel.ToImage(), 130, 66), kWhite);
    panel.ProReDrawLine(0);
    EXPECT_EQ(at(panel.ToImage(), 130, 66), QColor(Qt::black));
    // Moving the end node far down re-routes its line.
    b->move(200, 300);
    // With B far below and right of A, re-routing its line gives mode 8, the tie winner when that
    // side is not crowded, and the stored end y follows B to 300.
    panel.ProMoveLineWithPU("B", 0, 260);
    EXPECT_EQ(panel.FunWMGetEMode(0), "8");
    EXPECT_EQ(panel.line(0)->EndY, 300);

    QTemporaryDir dir;
    const QString png = dir.filePath("flow.png");
    // Saved at ratio 2, the 300 by 200 canvas becomes a 600 by 400 file.
    ASSERT_TRUE(panel.SaveToPng(png, 2.0));
    QImage back(png);
    EXPECT_EQ(back.size(), QSize(600, 400));
}
