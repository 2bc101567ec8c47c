// Embedding a screen in the host control: borderless, a child of the host control, aligned to
// its client area (following its size) or to its top edge (following its width), and given
// the host control's height. The placement is also kept on the screen as the properties
// "Align" ("client" or "top") and "HeightFrom" ("Height" or "ClientHeight"), which the host
// and the screen driver read.
#pragma once

#include "catalogtable.h"

class QWidget;

namespace entry {

void PlaceScreen(QWidget* screen, QWidget* host, Align align, HeightFrom height);

}  // namespace entry
