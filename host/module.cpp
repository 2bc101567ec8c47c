/*
 * Finds, opens and closes the module library with QLibrary, then calls its one resolved export.
 * locate picks the file, load opens it and resolves the ShowForm symbol, and each failure leaves
 * its text in error_. showForm converts the code to UTF-8 before calling through the resolved
 * pointer. Calls work only between a successful load and unload, because showForm_ also serves as
 * the loaded flag.
 */
#include "module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef ZORVIK_MODULE_BUILD_PATH
// When the build gives no path, locate returns empty text as its last choice, and load then
// reports libzorvik.so as missing.
#define ZORVIK_MODULE_BUILD_PATH ""
#endif

QString Module::locate(const QString& path) {
    if (!path.isEmpty()) return QFileInfo(path).absoluteFilePath();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libzorvik.so"));
    if (QFileInfo::exists(beside)) return beside;
    return QString::fromUtf8(ZORVIK_MODULE_BUILD_PATH);
}

bool Module::load(const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        error_ = QStringLiteral("the module %1 does not exist").arg(file.isEmpty() ? QStringLiteral("libzorvik.so") : file);
        return false;
    }
    library_.setFileName(file);
    if (!library_.load()) {
        error_ = QStringLiteral("cannot load the module %1: %2").arg(file, library_.errorString());
        return false;
    }
    showForm_ = reinterpret_cast<ZorvikShowFormFn>(library_.resolve(ZORVIK_SHOWFORM_SYMBOL));
    if (!showForm_) {
        error_ = QStringLiteral("the module %1 has no export %2").arg(file, QLatin1String(ZORVIK_SHOWFORM_SYMBOL));
        // A library without the export is closed again, so a failed load never leaves anything
        // loaded.
        library_.unload();
        return false;
    }
    return true;
}

void Module::unload() {
    if (!library_.isLoaded()) return;
    showForm_ = nullptr;
    library_.unload();
}

QWidget* Module::showForm(QWidget* host, const QString& code, const QStringList* login, QString* error) const {
    if (!showForm_) {
        if (error) *error = QStringLiteral("the module is not loaded");
        return nullptr;
    }
    const QByteArray text = code.toUtf8();
    return showForm_(host, text.constData(), login, error);
}
