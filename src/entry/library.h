// What the library records at load and restores at unload (module.cpp holds the one
// instance), and the services it takes from the host on every ShowForm.
//
// At load: the application object and the current directory (reading the configuration
// moves it to the host program's directory). On every ShowForm: the host's message boxes,
// print service and file dialogs when the application object offers them (hostservices.h),
// else the library's own Qt ones. At unload: the screens the library created that still exist
// are freed (their code goes with the library), a busy cursor is taken away, no reference to
// the host's services stays, the transport connection ends and the current directory is put
// back.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QCoreApplication;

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

    void adoptServices();

private:
    QPointer<QCoreApplication> application_;
    QString directory_;
    std::unique_ptr<ui::QtDialogs> ownDialogs_;
    std::unique_ptr<ui::QtFileDialogs> ownFileDialogs_;
    std::optional<QString> pdfDir_;
};

}  // namespace entry
