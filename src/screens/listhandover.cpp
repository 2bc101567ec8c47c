/*
 * Sends a filled list view to the shared column chooser and then to the print-data window. The
 * chooser pointer is owned by the caller and is created here on first use.
 */
#include "listhandover.h"

#include "reports/tfrmcolumnchooser.h"
#include "reports/tfrmprintdata.h"
#include "ui/dialogs.h"

#include <QSet>
#include <QTreeWidget>

namespace screens {

namespace {

// The print-data window takes the list view, or its model, as the list-query family has it.
template <class Window>
void fillWindow(Window& window, const QTreeWidget* list, const QStringList& chosen, const QString& title,
                const QSet<QString>& numeric) {
    // The requires expression picks the call at compile time: a fill that takes the tree widget if
    // Window has one, otherwise a fill that takes the list's model.
    if constexpr (requires { window.fill(list, chosen, title, numeric); })
        window.fill(list, chosen, title, numeric);
    else
        window.fill(list->model(), chosen, title, numeric);
}

}  // namespace

void HandOverList(QWidget* screen, QTreeWidget* list, int fixedCount, reports::TfrmColumnChooser*& chooser) {
    // An empty list gets a message and returns before any chooser is created.
    if (list->topLevelItemCount() == 0) {
        ui::dialogs().message(screen, QStringLiteral("系统提示"), QStringLiteral("没有可供列表的数据"),
                              ui::Icon::Information);
        return;
    }
    // The new chooser is parented to the screen and stored through the reference, so later calls
    // reuse it.
    if (!chooser) chooser = new reports::TfrmColumnChooser(screen);
    QStringList fixed, optional;
    const QTreeWidgetItem* header = list->headerItem();
    // With fixedCount 2 and five columns, headers 0 and 1 are fixed and 2 to 4 are optional.
    for (int c = 0; c < list->columnCount(); ++c) (c < fixedCount ? fixed : optional) << header->text(c);
    chooser->setup(screen->objectName(), list->objectName(), fixed, optional, list);
    if (chooser->exec() != QDialog::Accepted) return;
    reports::TfrmPrintData window(screen);
    // The header text of column 0 is the only entry passed as the numeric set.
    fillWindow(window, list, chooser->chosen(), screen->windowTitle(), QSet<QString>{header->text(0)});
    window.exec();
}

}  // namespace screens
