// The screen variables: one process-wide variable per screen class naming the last screen of
// that class ShowForm created. Screens reach each other through them (the charging screen and
// its companions, for example). A variable empties by itself when its screen is freed.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace entry {

QPointer<QWidget>& ScreenVariable(const QString& screenClass);

// The screen of a class as its own type, or nullptr.
template <class T>
T* ScreenOf(const QString& screenClass) {
    return qobject_cast<T*>(ScreenVariable(screenClass).data());
}

// Every screen ShowForm created that still exists, oldest first.
QList<QWidget*> LiveScreens();
void RememberScreen(QWidget* screen);

}  // namespace entry
