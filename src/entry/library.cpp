#include "library.h"

#include "hostservices.h"
#include "showform.h"
#include "screenvars.h"

#include "atmi/atmi.h"
#include "gateway/context.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/qtdialogs.h"
#include "ui/qtfiledialogs.h"
#include "ui/qtprinting.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QWidget>

namespace entry {

Library::Library() : application_(QCoreApplication::instance()), directory_(QDir::currentPath()) {
    // The process-wide objects the unload work uses are made now, so that they are torn down
    // after it when the library goes.
    LiveScreens();
    ui::cursor();
    atmi::tpgetlev();
}

Library::~Library() {
    // A process that ends without unloading the library has freed its application and its
    // widgets already; only a live application still has screens to free.
    if (application_ && QCoreApplication::instance() == application_.data()) {
        for (QWidget* screen : LiveScreens()) delete screen;
        if (ui::cursor().isBusy()) ui::cursor().restoreDefault();
    }
    ui::setDialogs(nullptr);
    ui::setFileDialogs(nullptr);
    ui::setPrinting(nullptr);
    ownDialogs_.reset();
    ownFileDialogs_.reset();
    atmi::tpterm();
    if (!directory_.isEmpty()) QDir::setCurrent(directory_);
}

void Library::adoptServices() {
    namespace hs = hostservices;
    QCoreApplication* app = QCoreApplication::instance();
    if (!application_) application_ = app;
    const bool widgets = qobject_cast<QApplication*>(app) != nullptr;
    auto offered = [&](const char* name) { return app ? app->property(name) : QVariant(); };

    if (auto* d = hs::object<ui::Dialogs>(offered(hs::Dialogs))) {
        ui::setDialogs(d);
    } else if (widgets) {
        if (!ownDialogs_) ownDialogs_ = std::make_unique<ui::QtDialogs>();
        ui::setDialogs(ownDialogs_.get());
    }
    if (auto* f = hs::object<ui::FileDialogs>(offered(hs::FileDialogs))) {
        ui::setFileDialogs(f);
    } else if (widgets) {
        if (!ownFileDialogs_) ownFileDialogs_ = std::make_unique<ui::QtFileDialogs>();
        ui::setFileDialogs(ownFileDialogs_.get());
    }
    adoptPrinting();
    QPointer<QObject> receiver = offered(hs::FileWritten).value<QObject*>();
    if (receiver) {
        ui::setFileWrittenHook([receiver](const QString& path) {
            if (receiver)
                QMetaObject::invokeMethod(receiver.data(), "fileWritten", Qt::DirectConnection, Q_ARG(QString, path));
        });
    } else {
        ui::setFileWrittenHook({});
    }
}

void Library::adoptPrinting() {
    namespace hs = hostservices;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (auto* p = hs::object<ui::Printing>(app->property(hs::Printing))) {
        ui::setPrinting(p);
        pdfDir_.reset();
    } else if (qobject_cast<QApplication*>(app)) {
        // The real printer, or PDF files when the configuration asks for them.
        const QString pdfDir = ui::pdfOutputDirectory(TGloble::config().PdfDir);
        if (!pdfDir_ || *pdfDir_ != pdfDir) {
            ui::installPrinting(TGloble::config().PdfDir);
            pdfDir_ = pdfDir;
        }
    }
}

QWidget* Library::showForm(QWidget* host, const QString& codeText, const QStringList* login) {
    adoptServices();
    return ShowForm(host, codeText, login, [this] { adoptPrinting(); });
}

}  // namespace entry
