/*
 * Runs the column chooser dialog. setup fills the two lists from a list's fixed and optional
 * captions, the buttons move and reorder items, and accept records which fixed captions ended in
 * the left-out list before closing. The record lives in one process-wide hash keyed by screen and
 * list name, so a later setup with the same key puts those fixed captions straight into the
 * left-out list. setup must run before the dialog is shown, since accept relies on the key and
 * fixed captions it stored. chosen then reads the captions to print in the order the operator left
 * them.
 */
#include "tfrmcolumnchooser.h"

#include "ui/dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// Fixed columns left out, by screen and list.
QHash<QString, QStringList>& leftOut() {
    // A function-local static: it is created on first use and shared by every chooser for the life
    // of the program, and forgetChoices empties it.
    static QHash<QString, QStringList> choices;
    return choices;
}

// The captions of a list widget, top to bottom; used both for the result and to see which fixed
// captions were left out.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

void TfrmColumnChooser::forgetChoices() { leftOut().clear(); }

TfrmColumnChooser::TfrmColumnChooser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmColumnChooser"));
    setWindowTitle(QStringLiteral("列表定制"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabOutput"));
    PageControl1->addTab(page, QStringLiteral("输出定制"));

    auto* grid = new QGridLayout(page);
    LBChosen = new QListWidget(page);
    LBChosen->setObjectName(QStringLiteral("LBChosen"));
    LBAvail = new QListWidget(page);
    LBAvail->setObjectName(QStringLiteral("LBAvail"));
    grid->addWidget(new QLabel(QStringLiteral("输出列:"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("不输出列:"), page), 0, 2);
    grid->addWidget(LBChosen, 1, 0);
    grid->addWidget(LBAvail, 1, 2);
    auto* middle = new QVBoxLayout;
    grid->addLayout(middle, 1, 1);
    auto button = [&](QBoxLayout* l, const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        l->addWidget(b);
        return b;
    };
    QPushButton* remove = button(middle, "BtnRemove", QStringLiteral("移出(&R) >"));
    QPushButton* removeAll = button(middle, "BtnRemoveAll", QStringLiteral(">>"));
    QPushButton* add = button(middle, "BtnAdd", QStringLiteral("< 移入(&A)"));
    QPushButton* addAll = button(middle, "BtnAddAll", QStringLiteral("<<"));
    QPushButton* up = button(middle, "BtnUp", QStringLiteral("上移(&U)"));
    QPushButton* down = button(middle, "BtnDown", QStringLiteral("下移(&D)"));
    middle->addStretch();

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    QPushButton* ok = button(buttons, "BtnOK", QStringLiteral("确定(&O)"));
    QPushButton* cancel = button(buttons, "BtnCancel", QStringLiteral("取消(&C)"));

    connect(remove, &QPushButton::clicked, this, [this] { move(LBChosen, LBAvail, false); });
    connect(removeAll, &QPushButton::clicked, this, [this] { move(LBChosen, LBAvail, true); });
    connect(add, &QPushButton::clicked, this, [this] { move(LBAvail, LBChosen, false); });
    connect(addAll, &QPushButton::clicked, this, [this] { move(LBAvail, LBChosen, true); });
    connect(up, &QPushButton::clicked, this, [this] { shift(-1); });
    connect(down, &QPushButton::clicked, this, [this] { shift(1); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 420);
}

void TfrmColumnChooser::setup(const QString& screenName, const QString& listName, const QStringList& fixed,
                              const QStringList& optional, QTreeView* list) {
    // A key such as "screen/list", so the same pair of names always finds the same remembered
    // choice.
    key_ = screenName + '/' + listName;
    fixed_ = fixed;
    list_ = list;
    LBChosen->clear();
    LBAvail->clear();
    // An unknown key gives an empty list, so on first use every fixed caption starts among the
    // columns to print.
    const QStringList out = leftOut().value(key_);
    // A fixed caption goes to the left-out list only if the last accepted run for this key left it
    // out; each list keeps the order of fixed.
    for (const QString& c : fixed) (out.contains(c) ? LBAvail : LBChosen)->addItem(c);
    // Optional captions are appended after the fixed ones and never checked against the record, so
    // they always start among the columns to print.
    LBChosen->addItems(optional);
    // Selecting the first row lets 移出 work at once, without a click.
    if (LBChosen->count() > 0) LBChosen->setCurrentRow(0);
    PageControl1->setCurrentIndex(0);
}

QStringList TfrmColumnChooser::chosen() const { return texts(LBChosen); }

// With all set, every item moves in its current order and the selection is not touched; otherwise
// only the current row moves.
void TfrmColumnChooser::move(QListWidget* from, QListWidget* to, bool all) {
    if (all) {
        while (from->count() > 0) to->addItem(from->takeItem(0));
        return;
    }
    const int row = from->currentRow();
    // No current row (for example an empty list) means nothing moves.
    if (row < 0) return;
    to->addItem(from->takeItem(row));
    to->setCurrentRow(to->count() - 1);
    // The moved item is current at the end of the target, and the source keeps a current row at
    // the same index or its last one. Example: taking row 1 of three leaves the former row 2
    // current at 1; taking row 1 of two leaves row 0 current.
    if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
}

void TfrmColumnChooser::shift(int by) {
    const int row = LBChosen->currentRow();
    const int to = row + by;
    // Only the columns to print can be reordered, and a move past either end is ignored, for
    // example row 0 with by = -1.
    if (row < 0 || to < 0 || to >= LBChosen->count()) return;
    LBChosen->insertItem(to, LBChosen->takeItem(row));
    LBChosen->setCurrentRow(to);
}

void TfrmColumnChooser::accept() {
    // At least one column must stay chosen. The dialog stays open after the message and the record
    // is not changed.
    if (LBChosen->count() == 0) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("请至少选择一列输出"), ui::Icon::Information);
        return;
    }
    QStringList out;
    const QStringList avail = texts(LBAvail);
    // Only fixed captions are recorded as left out. Optional captions in the left-out list are not
    // recorded, so they come back among the columns to print next time.
    for (const QString& c : fixed_)
        if (avail.contains(c)) out << c;
    // This replaces any earlier record for the key, so a caption moved back is no longer left out.
    // Cancelling never reaches here and keeps the old record.
    leftOut().insert(key_, out);
    QDialog::accept();
}

}  // namespace reports
