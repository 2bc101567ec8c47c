#include "screens.h"

#include "placeholder.h"

#include <QHash>
#include <QString>

// The built screens' headers.

namespace entry {

namespace {

template <class Screen>
QWidget* make() {
    return new Screen;
}

// The built screens, one line each: {"TFrmClass", &make<TFrmClass>}. A class of the catalog
// without a line here opens as a placeholder.
const QHash<QString, ScreenFactory>& builtScreens() {
    static const QHash<QString, ScreenFactory> screens = {
    };
    return screens;
}

}  // namespace

ScreenFactory BuiltScreen(const char* screenClass) {
    return builtScreens().value(QString::fromLatin1(screenClass), nullptr);
}

QWidget* CreateScreen(const CatalogEntry& entry, const ScreenChoice& choice) {
    if (ScreenFactory factory = BuiltScreen(choice.screenClass)) return factory();
    return new Placeholder(QString::fromLatin1(choice.screenClass), QString::fromUtf8(entry.caption), entry.code);
}

}  // namespace entry
