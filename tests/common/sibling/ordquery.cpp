// A tiny sibling module for the launch tests: ShowDllForm returns a window that keeps what it
// was given. Built twice, with a file version and (ZORVIK_NO_VERSION) without one.
#include "common/moduleversion.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#ifndef ZORVIK_NO_VERSION
ZORVIK_MODULE_VERSION(1, 0, 0, 3)
#endif

extern "C" __attribute__((visibility("default"))) QWidget* ShowDllForm(QWidget* owner, int reserved,
                                                                       const QStringList* login,
                                                                       const QStringList* params,
                                                                       quintptr ownerWindow) {
    auto* form = new QWidget(owner, Qt::Window);
    form->setObjectName(QStringLiteral("FrmOrdQuery"));
    form->setWindowTitle(QStringLiteral("受理详情"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setProperty("reserved", reserved);
    form->setProperty("login", login ? *login : QStringList());
    form->setProperty("params", params ? *params : QStringList());
    form->setProperty("ownerWindow", QVariant::fromValue<qulonglong>(ownerWindow));
    return form;
}
