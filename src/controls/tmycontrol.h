// TMyControl: one processing unit ("PU") of a work-order flow chart, drawn as a shape whose
// form tells the unit's kind (ShapeType) and whose fill tells its progress (FiniState).
//
// The control is 52 x 70 pixels: the shape takes the top rows, the caption strip the rows
// from 54 down. Everything is painted with QPainter in these logical coordinates, so it is the
// same picture at any device-pixel ratio (a 2x screen gets it drawn at 104 x 140 pixels).
//
//   ShapeType  caption    shape
//   0          开始       circle 52 x 52                       fill by progress: green ahead
//   1          任务       square 52 x 52
//   2          条件       diamond (26,0) (0,26) (26,52) (52,26)
//   3          等待       delay: square left half, half-round right side
//   4          事件       four corners (8,0) (0,60) (42,60) (60,0), cut at the control's edge
//   5          子流程     rectangle 52 x 60, its lower part under the caption strip
//   6          数据操作   stored data: a convex arc on the left, a concave one on the right
//   7          结束       circle 52 x 52                       fill by progress: purple ahead
//   8          (none)     a new node: nothing drawn but its caption strip
//
// Fill: ahead (0) teal, finished (1) silver, current or selected (2) RGB(128,0,255); the
// circles of kind 0 and 7 are green and purple while ahead. Outline: black, 2 pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace controls {

class TMyControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString PUNote READ PUNote WRITE setPUNote)
    Q_PROPERTY(QString PUGrpID READ PUGrpID WRITE setPUGrpID)
    Q_PROPERTY(QString BusiPUID READ BusiPUID WRITE setBusiPUID)
    Q_PROPERTY(QString PUHINT READ PUHINT WRITE setPUHINT)
    Q_PROPERTY(QString MULTPERSON READ MULTPERSON WRITE setMULTPERSON)
    Q_PROPERTY(QString MODFLG READ MODFLG WRITE setMODFLG)
    Q_PROPERTY(QString ISEVENT READ ISEVENT WRITE setISEVENT)
    Q_PROPERTY(QString SFID READ SFID WRITE setSFID)
    Q_PROPERTY(QString PUID READ PUID WRITE setPUID)
    Q_PROPERTY(int FiniState READ FiniState WRITE setFiniState)
    Q_PROPERTY(int ShapeType READ ShapeType WRITE setShapeType)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int PUIDX READ PUIDX WRITE setPUIDX)
    Q_PROPERTY(int InsFlag READ InsFlag WRITE setInsFlag)
    Q_PROPERTY(QString Attr READ Attr WRITE setAttr)
    Q_PROPERTY(QString PhaseIdx READ PhaseIdx WRITE setPhaseIdx)
    Q_PROPERTY(QString Construct READ Construct WRITE setConstruct)
    Q_PROPERTY(bool IsSelected READ IsSelected WRITE setIsSelected)

public:
    static constexpr int kWidth = 52;
    static constexpr int kHeight = 70;
    static constexpr int kShapeSize = 52;
    static constexpr int kNoShape = 8;

    explicit TMyControl(QWidget* parent = nullptr);

    // The default caption of a kind ("开始" ... "结束"); empty for another value.
    static QString DefaultCaption(int shapeType);
    // The fill of a kind at a progress.
    static QColor FillColour(int shapeType, int finiState);

#define ZORVIK_STRING_PROPERTY(name)                        \
    QString name() const { return name##_; }                \
    void set##name(const QString& value) { name##_ = value; }
    ZORVIK_STRING_PROPERTY(PUNote)
    ZORVIK_STRING_PROPERTY(PUGrpID)
    ZORVIK_STRING_PROPERTY(BusiPUID)
    ZORVIK_STRING_PROPERTY(PUHINT)
    ZORVIK_STRING_PROPERTY(MULTPERSON)
    ZORVIK_STRING_PROPERTY(MODFLG)
    ZORVIK_STRING_PROPERTY(ISEVENT)
    ZORVIK_STRING_PROPERTY(SFID)
    ZORVIK_STRING_PROPERTY(PUID)
    ZORVIK_STRING_PROPERTY(Attr)
    ZORVIK_STRING_PROPERTY(PhaseIdx)
    ZORVIK_STRING_PROPERTY(Construct)
#undef ZORVIK_STRING_PROPERTY

    int FiniState() const { return finiState_; }
    void setFiniState(int state);
    int ShapeType() const { return shapeType_; }
    void setShapeType(int type);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    int PUIDX() const { return puIdx_; }
    void setPUIDX(int v) { puIdx_ = v; }
    int InsFlag() const { return insFlag_; }
    void setInsFlag(int v) { insFlag_ = v; }
    bool IsSelected() const { return selected_; }
    void setIsSelected(bool selected);

    // The caption as the strip shows it: the whole caption when it fits the strip centred,
    // else its first six characters and "...".
    QString ShownCaption() const;

    // Paints the node at the painter's origin in logical coordinates.
    void paintNode(QPainter& painter) const;
    // The node as an image at a device-pixel ratio (transparent outside the shape).
    QImage toImage(qreal devicePixelRatio = 1.0) const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString PUNote_, PUGrpID_, BusiPUID_, PUHINT_, MULTPERSON_, MODFLG_, ISEVENT_, SFID_, PUID_, Attr_, PhaseIdx_,
        Construct_;
    int finiState_ = 0;
    int shapeType_ = kNoShape;
    QString caption_;
    int puIdx_ = 0;
    int insFlag_ = 0;
    bool selected_ = false;
};

}  // namespace controls
