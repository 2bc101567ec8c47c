// The module, loaded at run time with QLibrary: the host only knows its export ShowForm.
#pragma once

#include "entry/zorvik.h"

#include <QLibrary>
#include <QString>

class Module {
public:
    // The module file: path when given, else libzorvik.so beside the host program, else the
    // one of the build tree the host was built with.
    static QString locate(const QString& path = {});

    // Loads the library and finds ShowForm; false with error() set when either fails.
    bool load(const QString& file);
    // Unloads the library (its unload hook frees what it still holds).
    void unload();
    bool loaded() const { return showForm_ != nullptr; }
    QString error() const { return error_; }
    QString fileName() const { return library_.fileName(); }

    // ShowForm as the module defines it; the error text goes to *error.
    QWidget* showForm(QWidget* host, const QString& code, const QStringList* login, QString* error) const;

private:
    QLibrary library_;
    ZorvikShowFormFn showForm_ = nullptr;
    QString error_;
};
