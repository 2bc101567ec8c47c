// The host's main window: the module's functions in a tree, and one tab per opened screen;
// each tab's page is the host control the screen is embedded in.
#pragma once

#include "module.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const Module& module, QStringList login, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Opens a function with the login values: the screen, shown in a new tab, or nullptr
    // (*error set when the module raised an error).
    QWidget* open(const QString& code, const QStringList& login, QString* error);
    QWidget* open(const QString& code, QString* error) { return open(code, login_, error); }
    // Asks a screen to close (it may refuse); a closed screen frees itself and its tab goes.
    void closeScreen(QWidget* screen);
    // Frees every screen still open without asking them.
    void dropScreens();
    // Shows the module's errors in message boxes (the interactive host) or not (replay).
    void setInteractive(bool on) { interactive_ = on; }

protected:
    // The window closes only when every screen agrees to close.
    void closeEvent(QCloseEvent* event) override;

private:
    void openItem(QTreeWidgetItem* item);
    void closeTab(int index);
    void screenGone(QWidget* holder);

    const Module& module_;
    QStringList login_;
    QTreeWidget* functions_;
    QTabWidget* tabs_;
    bool interactive_ = true;
};
