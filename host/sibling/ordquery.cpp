// A tiny sibling module: the order query that the follow-up screen 20538 opens with "受理详情".
// ShowDllForm returns a window listing what it was given (the order's parameters and the
// operator's login values, the password left out) and keeps them as properties. The demo puts it
// in build/host/OrdQuery/; the launch tests build it twice, with a file version and
// (ZORVIK_NO_VERSION) without one.
#include "common/moduleversion.h"

#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QVariant>
#include <QVBoxLayout>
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
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("受理详情（兄弟模块示例）"), form));
    auto* list = new QListWidget(form);
    list->setObjectName(QStringLiteral("LBValues"));
    for (const QStringList* values : {params, login})
        if (values)
            for (const QString& line : *values)
                if (!line.startsWith(QStringLiteral("Password=")) && !line.startsWith(QStringLiteral("gs_Serverpassword=")))
                    list->addItem(line);
    layout->addWidget(list);
    form->resize(420, 480);
    return form;
}
