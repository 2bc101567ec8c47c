/*
 * Supplies the process-wide busy cursor and a count of live input holds. cursor() returns the
 * installed Cursor or a static fallback that drives the application's override cursor, acting only
 * when its state really changes. The hold count is kept as a property of the application object
 * when one exists, so every copy of this code in the process shares one number, and in a
 * file-local integer when no application exists.
 */
#include "cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QVariant>
#include <QGuiApplication>

namespace ui {

namespace {

class OverrideCursor : public Cursor {
public:
    void showBusy() override {
        if (busy_) return;
        busy_ = true;
        if (qGuiApp) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    void restoreDefault() override {
        if (!busy_) return;
        busy_ = false;
        if (qGuiApp) QGuiApplication::restoreOverrideCursor();
    }
    bool isBusy() const override { return busy_; }

private:
    bool busy_ = false;
};

Cursor* g_cursor = nullptr;
int g_inputHolds = 0;

}  // namespace

Cursor& cursor() {
    static OverrideCursor fallback;
    // A nullptr installed through setCursor lands here, and the fallback is built on first use.
    return g_cursor ? *g_cursor : fallback;
}

void setCursor(Cursor* c) { g_cursor = c; }

namespace {

// Kept on the application object, which the host program and the module share (each has its
// own copy of this library).
constexpr char kInputHolds[] = "zorvik.inputHolds";

void addInputHolds(int n) {
    // An unset property reads as 0, so the first hold stores 1 and the last release stores 0
    // again.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kInputHolds, app->property(kInputHolds).toInt() + n);
    else
        g_inputHolds += n;
}

}  // namespace

HoldInput::HoldInput() { addInputHolds(1); }
HoldInput::~HoldInput() { addInputHolds(-1); }
bool inputHeld() {
    const QCoreApplication* app = QCoreApplication::instance();
    return (app ? app->property(kInputHolds).toInt() : g_inputHolds) > 0;
}

}  // namespace ui
