// The screen registry: the built screen classes, keyed by the class itself, and the catalog
// classes that still open as placeholders on purpose. Creating the screen of a catalog entry.
#pragma once

#include "catalogtable.h"

#include <QStringList>

#include <vector>

class QWidget;

namespace entry {

using ScreenFactory = QWidget* (*)();

struct ScreenRegistration {
    const char* screenClass;  // the class's own name (its meta-object's class name)
    ScreenFactory create;
};

// Every built screen class.
const std::vector<ScreenRegistration>& RegisteredScreens();
// The catalog classes that are not built yet and open as a placeholder on purpose.
const QStringList& PlaceholderScreens();

// The factory of a built screen class; nullptr while the class opens as a placeholder.
ScreenFactory BuiltScreen(const char* screenClass);
// A new screen of the class chosen for the entry, with no owner, named after its class.
QWidget* CreateScreen(const CatalogEntry& entry, const ScreenChoice& choice);

}  // namespace entry
