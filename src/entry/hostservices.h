// The services a host may offer the module through its application object, read by every
// ShowForm. Without them the module shows real message boxes and file dialogs and prints to
// the real printer (or PDF files, see [PRINT] PdfDir).
//
// The module and the host each hold their own copy of the UI service layer, so a host hands
// over its objects by address, built from the same sources as the module:
//   qApp->setProperty(entry::hostservices::Dialogs, entry::hostservices::address(&myDialogs));
// The objects must outlive every screen the module shows.
#pragma once

#include <QObject>
#include <QVariant>

namespace entry::hostservices {

inline constexpr char Dialogs[] = "zorvik.dialogs";          // address of a ui::Dialogs
inline constexpr char Printing[] = "zorvik.printing";        // address of a ui::Printing
inline constexpr char FileDialogs[] = "zorvik.fileDialogs";  // address of a ui::FileDialogs
// A QObject with an invokable fileWritten(QString) slot, told of every file the module
// writes for the operator (saved workbooks, PDF prints).
inline constexpr char FileWritten[] = "zorvik.fileWritten";

template <class T>
QVariant address(T* object) {
    return QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(object));
}

template <class T>
T* object(const QVariant& v) {
    return v.isValid() ? reinterpret_cast<T*>(static_cast<quintptr>(v.toULongLong())) : nullptr;
}

}  // namespace entry::hostservices
