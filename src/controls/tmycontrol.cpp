/*
 * Paints one flow-chart node in logical 52 x 70 coordinates, so the same picture serves the widget
 * on screen and an image at any pixel ratio. paintNode is the one drawing routine: paintEvent
 * calls it on the widget, toImage on a transparent image. The setters that change the look call
 * update() so the node repaints; the plain string properties do not.
 */
#include "tmycontrol.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace controls {

namespace {

QFont captionFont() {
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(8);
    return f;
}

}  // namespace

TMyControl::TMyControl(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(captionFont());
    Attr_ = QString(10, QLatin1Char('0'));
    PUID_ = QStringLiteral("PU");
    // A non-empty caption here means a later setShapeType keeps it, and takes DefaultCaption only
    // after the caption has been cleared.
    setCaption(QStringLiteral("节点"));
}

QString TMyControl::DefaultCaption(int shapeType) {
    static const char* const captions[] = {"开始", "任务", "条件", "等待", "事件", "子流程", "数据操作", "结束"};
    // Kind 8 (no shape) and every other value outside 0..7 get an empty caption.
    if (shapeType < 0 || shapeType > 7) return {};
    return QString::fromUtf8(captions[shapeType]);
}

QColor TMyControl::FillColour(int shapeType, int finiState) {
    // Progress wins over kind: a finished or current node is silver or purple whatever its shape,
    // and only a node ahead takes its kind's colour.
    if (finiState == 1) return QColor(192, 192, 192);
    if (finiState == 2) return QColor(128, 0, 255);
    if (shapeType == 0) return QColor(0, 255, 0);
    if (shapeType == 7) return QColor(128, 0, 128);
    return QColor(0, 128, 128);
}

void TMyControl::setFiniState(int state) {
    finiState_ = state;
    update();
}

void TMyControl::setShapeType(int type) {
    shapeType_ = type;
    if (caption_.isEmpty()) setCaption(DefaultCaption(type));
    update();
}

void TMyControl::setCaption(const QString& caption) {
    caption_ = caption;
    setToolTip(caption);
    update();
}

void TMyControl::setIsSelected(bool selected) {
    selected_ = selected;
    update();
}

QString TMyControl::ShownCaption() const {
    const QFontMetrics fm(font());
    // Fits when half the caption's width is under 26, the strip's centre. A 40-pixel caption gives
    // 26 - 20 = 6 and is drawn whole from x 6; a 60-pixel one gives -4 and is cut to six
    // characters and "...". paintNode repeats this test, so the two must change together.
    if (26 - fm.horizontalAdvance(caption_) / 2 > 0) return caption_;
    return caption_.left(6) + QStringLiteral("...");
}

void TMyControl::paintNode(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Selection overrides progress, so a selected node always gets the current-node fill.
    const int progress = selected_ ? 2 : finiState_;
    p.setBrush(FillColour(shapeType_, progress));
    p.setPen(QPen(Qt::black, 2));
    // Kind 8 and unknown kinds reach default and draw no shape, leaving only the caption strip.
    switch (shapeType_) {
    case 0:
    case 7:
        p.drawEllipse(QRectF(1, 1, 50, 50));
        break;
    case 1:
        p.drawRect(QRectF(1, 1, 50, 50));
        break;
    case 2:
        p.drawPolygon(QPolygon({QPoint(26, 0), QPoint(0, 26), QPoint(26, 52), QPoint(52, 26)}));
        break;
    case 3: {
        QPainterPath path;
        path.moveTo(1, 1);
        path.lineTo(26, 1);
        path.arcTo(QRectF(1, 1, 50, 50), 90, -180);
        path.lineTo(1, 51);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 4:
        p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(0, 60), QPoint(42, 60), QPoint(60, 0)}));
        break;
    case 5:
        p.drawRect(QRectF(1, 1, 50, 59));
        break;
    case 6: {
        QPainterPath path;
        path.moveTo(13, 1);
        path.lineTo(51, 1);
        path.arcTo(QRectF(39, 1, 24, 50), 90, 180);  // the concave right side
        path.lineTo(13, 51);
        path.arcTo(QRectF(1, 1, 24, 50), 270, -180);  // the convex left side
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    default:
        break;
    }
    // The caption strip: white with a blue outline from (0, 54) to (52, 70).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 54, 52, 16), Qt::blue);
    p.fillRect(QRect(1, 55, 50, 14), Qt::white);
    p.setFont(font());
    p.setPen(Qt::black);
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(caption_);
    const int left = 26 - width / 2;
    const QString shown = left > 0 ? caption_ : caption_.left(6) + QStringLiteral("...");
    // A caption too wide to centre starts at x 3; the baseline puts the text's top at the white
    // area's top edge.
    p.drawText(left > 0 ? left : 3, 55 + fm.ascent(), shown);
    p.restore();
}

QImage TMyControl::toImage(qreal devicePixelRatio) const {
    // The image holds ratio times the logical size in pixels, while setDevicePixelRatio keeps
    // painting in 52 x 70 coordinates: ratio 2 gives 104 x 140.
    QImage image(QSize(kWidth, kHeight) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintNode(p);
    return image;
}

void TMyControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintNode(p);
}

}  // namespace controls
