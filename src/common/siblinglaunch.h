// Opening a screen of a sibling module: another plug-in library of the front-office family,
// kept in a sub-folder of the host program's directory and exporting ShowDllForm.
//
// Before the library is loaded its file version (moduleversion.h) is compared with the version
// the configuration records for the update server ([FTP], key = the file name). A library without
// a version is updated without asking; equal versions start nothing; otherwise the operator is
// asked. The update program "Ftp", an executable beside the host program, gets the hand-over text
//     module path + five blanks + gs_Serverusername + "\r" + gs_Serverpassword + a zero byte
// on its standard input (not on its command line, where other users could read the password),
// and the module waits until it exits. A missing update program is reported ("查找不到升级程序!")
// and the launch goes on with the library already there. docs/module.md tells the whole contract.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace common {

// The file name of the update program in the host program's directory.
inline constexpr const char* kUpdateProgram = "Ftp";

// The export of a sibling library:
//   ShowDllForm(owner form, 0, login list, parameter list, owner window handle) -> form or nullptr.
using ShowDllFormFn = QWidget* (*)(QWidget* owner, int reserved, const QStringList* login, const QStringList* params,
                                   quintptr ownerWindow);

// Host program directory + "/" + sub-folder + "/" + file.
QString ModulePath(const QString& subFolder, const QString& file);
// The library's four-part version, read from the file; empty when the file or its version is
// missing.
QString ModuleVersion(const QString& path);
// The version of the file on the update server: [FTP] file= of the configuration.
QString ServerVersion(const QString& file);
// The text handed to the update program for a module path (without the zero byte).
QString UpdateHandOver(const QString& modulePath);

// True when the library is to be updated (see above); asks the operator when the versions differ.
bool NeedsUpdate(QWidget* owner, const QString& subFolder, const QString& file);
// Runs the update when needed and waits for the update program to exit. True when the caller may
// go on to load the library (always, as the library already there is used when the update could
// not run).
bool RunUpdate(QWidget* owner, const QString& subFolder, const QString& file);

// Appends the operator's login values for a sibling library ("BureauId=...", ... in the fixed
// order). The operation identifier becomes the current site before its line is written.
void BuildLoginList(QStringList& list);

// The whole launch: RunUpdate, load the library (once per process), find ShowDllForm, call it with
// the login list and params and the host window (KrelHandle), and bring the form it returns to
// the front. Nothing (and no message) when the library cannot be loaded or has no ShowDllForm.
QWidget* LaunchSibling(QWidget* owner, const QString& subFolder, const QString& file, const QStringList& params);

}  // namespace common
