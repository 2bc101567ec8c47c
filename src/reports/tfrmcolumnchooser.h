// The column chooser of the list queries ("列表定制"), opened by "列表(&P)" on its "输出定制"
// page: the columns of a list in two lists, those to print ("输出列", all of them at first) and
// those left out ("不输出列"); buttons move the selected column across or all of them, and up or
// down among the columns to print. Confirming gives the columns to print in their order.
//
// The chooser remembers, per screen and list, which of the fixed columns (those describing
// the rows) the operator left out, and leaves them out again next time; the other columns
// (the fee items of a run) are offered to print every time.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QTabWidget;
class QTreeView;

namespace reports {

class TfrmColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColumnChooser(QWidget* parent = nullptr);

    // The list to customise: the screen's and the list's names (what the choice is remembered
    // by), the captions of its fixed and of its other columns.
    void setup(const QString& screenName, const QString& listName, const QStringList& fixed,
               const QStringList& optional, QTreeView* list);
    // The captions to print, in order.
    QStringList chosen() const;
    QTreeView* list() const { return list_; }

    // Forgets every remembered choice (tests).
    static void forgetChoices();

    void accept() override;

private:
    void move(QListWidget* from, QListWidget* to, bool all);
    void shift(int by);

    QTabWidget* PageControl1 = nullptr;
    QListWidget* LBChosen = nullptr;
    QListWidget* LBAvail = nullptr;
    QString key_;
    QStringList fixed_;
    QTreeView* list_ = nullptr;
};

}  // namespace reports
