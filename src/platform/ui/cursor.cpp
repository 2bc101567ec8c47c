#include "cursor.h"

#include <QCursor>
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

}  // namespace

Cursor& cursor() {
    static OverrideCursor fallback;
    return g_cursor ? *g_cursor : fallback;
}

void setCursor(Cursor* c) { g_cursor = c; }

}  // namespace ui
