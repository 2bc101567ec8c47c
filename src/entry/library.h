// What the library records at load and restores at unload (module.cpp holds the one
// instance), and the services it takes from the host on every ShowForm.
//
// At load: the application object and the current directory (reading the configuration
// moves it to the host program's directory). On every ShowForm: the host's message boxes,
// print service and file dialogs when the application object offers them (hostservices.h),
// else the library's own Qt ones; the library's own print service is chosen once the
// configuration of that ShowForm has been read, so that its [PRINT] PdfDir counts from the
// first screen on. At unload: the screens the library created that still exist
// are freed (their code goes with the library), a busy cursor is taken away, no reference to
// the host's services stays, the transport connection ends and the current directory is put
// back.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QCoreApplication;
#include <QStringList>
class QWidget;

namespace ui {
class QtDialogs;
class QtFileDialogs;
}  // namespace ui

namespace entry {

class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // ShowForm as the export runs it: the host's services, the screen, and the print service
    // that the configuration just read asks for.
    QWidget* showForm(QWidget* host, const QString& codeText, const QStringList* login);

    // The host's dialogs, file dialogs and file hook (or the library's own), and its print
    // service when it offers one.
    void adoptServices();
    // The library's own print service as the configuration read last asks for, unless the
    // host offers one.
    void adoptPrinting();

private:
    QPointer<QCoreApplication> application_;
    QString directory_;
    std::unique_ptr<ui::QtDialogs> ownDialogs_;
    std::unique_ptr<ui::QtFileDialogs> ownFileDialogs_;
    std::optional<QString> pdfDir_;
};

}  // namespace entry
