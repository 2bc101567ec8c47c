#include "placement.h"

#include <QEvent>
#include <QWidget>

namespace entry {

namespace {

// Lives as a child of the screen and keeps it aligned when the host control changes size.
class AlignFollower : public QObject {
public:
    AlignFollower(QWidget* screen, QWidget* host, Align align) : QObject(screen), screen_(screen), align_(align) {
        host->installEventFilter(this);
    }
    void apply(QWidget* host) {
        if (align_ == Align::Client)
            screen_->setGeometry(host->rect());
        else
            screen_->setGeometry(0, 0, host->width(), screen_->height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == screen_->parentWidget()) apply(screen_->parentWidget());
        return false;
    }

private:
    QWidget* screen_;
    Align align_;
};

}  // namespace

void PlaceScreen(QWidget* screen, QWidget* host, Align align, HeightFrom height) {
    // No border: the screen becomes a plain child of the host control.
    screen->setWindowFlags(screen->windowFlags() | Qt::FramelessWindowHint);
    screen->setParent(host, Qt::Widget | Qt::FramelessWindowHint);
    screen->setProperty("Align", align == Align::Client ? QStringLiteral("client") : QStringLiteral("top"));
    screen->setProperty("HeightFrom", height == HeightFrom::Height ? QStringLiteral("Height") : QStringLiteral("ClientHeight"));
    // A borderless child has no frame, so its Height and ClientHeight are the same height.
    screen->resize(host->width(), host->height());
    auto* follower = new AlignFollower(screen, host, align);
    follower->apply(host);
}

}  // namespace entry
