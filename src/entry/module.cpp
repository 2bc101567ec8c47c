// libzorvik.so: the export ShowForm and the library's load and unload hooks. The one Library
// object is made when the library is loaded and destroyed when it is unloaded (or the process
// ends): see library.h for what it records and puts back.
#include "library.h"
#include "showform.h"
#include "zorvik.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <type_traits>

namespace {
entry::Library g_library;
}

extern "C" __attribute__((visibility("default"))) QWidget* ShowForm(QWidget* host, const char* code,
                                                                     const QStringList* login, QString* error) {
    if (error) error->clear();
    try {
        return g_library.showForm(host, QString::fromUtf8(code ? code : ""), login);
    } catch (const TGloble::Error& e) {
        if (error) *error = e.message();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error) *error = QStringLiteral("ShowForm failed");
    }
    return nullptr;
}

// The export must have the type hosts call it with.
static_assert(std::is_same_v<decltype(&ShowForm), ZorvikShowFormFn>);
