// Creating the screen of a catalog entry: the built screen of its class, or a placeholder
// while the class is not built yet.
#pragma once

#include "catalogtable.h"

class QWidget;

namespace entry {

using ScreenFactory = QWidget* (*)();

// The factory of a built screen class; nullptr while the class opens as a placeholder.
ScreenFactory BuiltScreen(const char* screenClass);
// A new screen of the class chosen for the entry, with no owner.
QWidget* CreateScreen(const CatalogEntry& entry, const ScreenChoice& choice);

}  // namespace entry
