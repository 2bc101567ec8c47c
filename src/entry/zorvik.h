// The module's one export, as a host sees it. A host loads libzorvik.so at run time and looks
// up "ShowForm" by name; nothing else of the library is visible.
//
//   QWidget* ShowForm(QWidget* host, const char* code, const QStringList* login, QString* error)
//
//   host   the host control that is to hold the screen (its size is read)
//   code   the function code as decimal text, UTF-8
//   login  the operator's login values, lines "name=value"; nullptr keeps the values of the
//          previous call
//   error  receives the failure text ("" on success); may be nullptr
//   result the screen, a child of host, not yet shown; nullptr for a code outside the catalog
//          or on a failure (then *error tells why and no screen exists). The host shows the
//          screen and closes it; a closed screen frees itself.
//
// The host may offer its own message boxes, print service and file dialogs (a host that
// replays a session, or a test) as properties of the application object, read by every call:
// see hostservices.h.
#pragma once

#include <QStringList>

class QWidget;

extern "C" {
typedef QWidget* (*ZorvikShowFormFn)(QWidget* host, const char* code, const QStringList* login, QString* error);
}

#define ZORVIK_SHOWFORM_SYMBOL "ShowForm"
