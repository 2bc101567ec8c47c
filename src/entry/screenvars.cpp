/*
 * Keeps two process-wide records of the screens ShowForm makes, each a function-local static
 * created on first use: a QPointer per class name and a list of remembered screens. Each QPointer
 * turns null when its widget is destroyed.
 */
#include "screenvars.h"

#include <QHash>

namespace entry {

namespace {
QHash<QString, QPointer<QWidget>>& variables() {
    static QHash<QString, QPointer<QWidget>> v;
    return v;
}
QList<QPointer<QWidget>>& created() {
    static QList<QPointer<QWidget>> c;
    return c;
}
}  // namespace

// operator[] inserts an empty pointer for an unknown class, so the reference can be assigned.
QPointer<QWidget>& ScreenVariable(const QString& screenClass) { return variables()[screenClass]; }

QList<QWidget*> LiveScreens() {
    QList<QWidget*> live;
    for (const QPointer<QWidget>& p : created())
        if (p) live << p.data();
    return live;
}

void RememberScreen(QWidget* screen) {
    QList<QPointer<QWidget>>& c = created();
    // Dead entries are pruned on each call, so closed screens do not pile up.
    c.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    c << QPointer<QWidget>(screen);
}

}  // namespace entry
