/*
 * Connects the number-file reading and writing to tree-widget lists through the module's file
 * dialogs and message boxes. Import appends column-0 rows; export and PendingRows read column 0
 * and column 1 back.
 */
#include "numberlists.h"

#include "numberfile.h"

#include "ui/dialogs.h"
#include "ui/filedialogs.h"

#include <QTreeWidget>

namespace screens {

namespace {

const QString kFilter = QStringLiteral("文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*");

void tell(QWidget* owner, const QString& text, ui::Icon icon = ui::Icon::Warning) {
    ui::dialogs().message(owner, QStringLiteral("系统提示"), text, icon);
}

}  // namespace

int ImportNumberFile(QWidget* owner, QTreeWidget* list) {
    const auto choice = ui::fileDialogs().openFile(owner, QStringLiteral("导入号码文件"), kFilter);
    // A cancelled dialog returns 0 without any message.
    if (!choice) return 0;
    const NumberFile file = ReadNumberFile(choice->path);
    if (file.status == NumberFile::CannotOpen) {
        tell(owner, QStringLiteral("无法读取文件") + choice->path + QStringLiteral("：") + file.error, ui::Icon::Error);
        return 0;
    }
    if (file.status == NumberFile::NotText) {
        tell(owner, QStringLiteral("文件") + choice->path + QStringLiteral("不是文本文件，没有导入号码！"));
        return 0;
    }
    QList<QTreeWidgetItem*> items;
    for (const QString& n : file.numbers) items << new QTreeWidgetItem(QStringList{n});
    // The items are added in one call, and the list takes ownership of them.
    list->addTopLevelItems(items);
    // A file holding only non-numbers adds nothing and shows this message rather than "文件中没有号码！".
    if (!file.notNumbers.isEmpty()) tell(owner, NotNumbersText(file.notNumbers));
    // This happens for an empty file or one whose first line is blank.
    if (file.numbers.isEmpty() && file.notNumbers.isEmpty())
        tell(owner, QStringLiteral("文件中没有号码！"), ui::Icon::Information);
    return static_cast<int>(file.numbers.size());
}

QStringList ListNumbers(const QTreeWidget* list) {
    QStringList numbers;
    for (int i = 0; i < list->topLevelItemCount(); ++i) numbers << list->topLevelItem(i)->text(0).trimmed();
    return numbers;
}

QList<int> PendingRows(const QTreeWidget* list) {
    QList<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) != QStringLiteral("成功")) rows << i;
    return rows;
}

bool ExportNumberList(QWidget* owner, const QTreeWidget* list) {
    const auto choice = ui::fileDialogs().saveFile(owner, QStringLiteral("导出号码"), kFilter);
    if (!choice) return false;
    QString error;
    if (!WriteNumberFile(choice->path, ListNumbers(list), &error)) {
        tell(owner, QStringLiteral("无法写入文件") + choice->path + QStringLiteral("：") + error, ui::Icon::Error);
        return false;
    }
    // The file is announced only after a successful commit.
    ui::announceFileWritten(choice->path);
    return true;
}

}  // namespace screens
