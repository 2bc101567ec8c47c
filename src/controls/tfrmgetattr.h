// 获取属性串 (TFrmGetAttr): the attribute-string viewer of the flow preview. It lists the
// attributes of one type (TSM_ATTRDEFINE) with check boxes, ticked where the attribute string
// holds "1" at the attribute's serial position, and rebuilds the string as they are ticked.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {

class TFrmGetAttr : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGetAttr(QWidget* parent = nullptr);

    // Lists the attributes of the type and ticks them from the string (the type defaults to "02").
    void Load(const QString& attrType, const QString& attrString);
    // The string as the ticks make it ("回返的属性串为:"); after "确定" the stored result.
    QString AttrString() const { return current_; }
    QString Result() const { return result_; }

    // Sets position serial (from 1) of text to "1" or "0"; a text shorter than the position is
    // first filled up with "0".
    static QString WithFlag(QString text, int serial, bool on);

private:
    void Rebuild();

    QTreeWidget* list_;
    QLineEdit* shown_;
    QString current_;
    QString result_;
    bool loading_ = false;
};

}  // namespace controls
