/*
 * Finds a sibling library under the host directory, brings it up to date and opens its screen.
 * LaunchSibling calls RunUpdate first. RunUpdate uses NeedsUpdate to compare the version embedded
 * in the library file with the configured server version and, when needed, runs the update program
 * with the hand-over text on its input and waits for it. Only then is the library loaded and its
 * ShowDllForm called. Loaded libraries are kept in a process-wide table by path, and the last form
 * returned is remembered in a guarded pointer.
 */
#include "siblinglaunch.h"

#include "moduleversion.h"

#include "gateway/config.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

namespace common {

namespace {

// The libraries loaded so far, by path; they stay loaded for the process.
QHash<QString, QLibrary*>& loadedLibraries() {
    // Entries are never deleted once a load succeeds, so each library is loaded at most once and
    // stays loaded.
    static QHash<QString, QLibrary*> libraries;
    return libraries;
}

QPointer<QWidget>& lastSiblingForm() {
    // The QPointer turns null by itself when the form is destroyed.
    static QPointer<QWidget> form;
    return form;
}

void warnNoUpdater(QWidget* owner) {
    ui::dialogs().message(owner, QStringLiteral("系统提示"), QStringLiteral("查找不到升级程序!"), ui::Icon::Warning);
}

}  // namespace

QString ModulePath(const QString& subFolder, const QString& file) {
    return TGloble::HostDirectory() + QLatin1Char('/') + subFolder + QLatin1Char('/') + file;
}

QString ModuleVersion(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    const QByteArray marker(ZORVIK_FILE_VERSION_MARKER);
    static const QRegularExpression fourNumbers(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
    // The first marker followed by four numbers (the reading code itself holds the bare marker).
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        const qsizetype begin = at + marker.size();
        const qsizetype end = bytes.indexOf('\0', begin);
        if (end < 0 || end - begin > 32) continue;
        const QString version = QString::fromLatin1(bytes.mid(begin, end - begin));
        if (fourNumbers.match(version).hasMatch()) return version;
    }
    return {};
}

QString ServerVersion(const QString& file) {
    // A missing key gives an empty string through value(0).
    return TGloble::ReadConfigKeys(QStringLiteral("FTP"), {file}).value(0).trimmed();
}

QString UpdateHandOver(const QString& modulePath) {
    const TGloble::LoginContext& login = TGloble::login();
    // Example: path P, user u and password p give P, five blanks, then u, a carriage return and p.
    return modulePath + QString(5, QLatin1Char(' ')) + login.gs_Serverusername + QLatin1Char('\r') +
           login.gs_Serverpassword;
}

bool NeedsUpdate(QWidget* owner, const QString& subFolder, const QString& file) {
    const QString local = ModuleVersion(ModulePath(subFolder, file));
    const QString server = ServerVersion(file);
    // An empty server version with a non-empty local one counts as different, so the operator is
    // asked.
    if (local.isEmpty()) return true;
    if (local == server) return false;
    return ui::dialogs().message(owner, QStringLiteral("系统提示"),
                                 file + QStringLiteral("当前版本[") + local + QStringLiteral("]与服务器端的版本[") +
                                     server + QStringLiteral("]不一致，是否予以更新？"),
                                 ui::Icon::Question, ui::Buttons::YesNo) == ui::Button::Yes;
}

bool RunUpdate(QWidget* owner, const QString& subFolder, const QString& file) {
    // Checked before anything else, so equal versions neither look for the update program nor
    // warn.
    if (!NeedsUpdate(owner, subFolder, file)) return true;
    const QString program = TGloble::HostDirectory() + QLatin1Char('/') + QString::fromLatin1(kUpdateProgram);
    QProcess updater;
    updater.setProgram(program);
    updater.setWorkingDirectory(TGloble::HostDirectory());
    updater.setProcessChannelMode(QProcess::ForwardedChannels);
    // A missing or non-executable program is reported, and the launch goes on with the library
    // already on disk.
    if (!QFileInfo(program).isExecutable()) {
        warnNoUpdater(owner);
        return true;
    }
    updater.start();
    // The program gets ten seconds to start; one that does not start in time is reported the same
    // way as a missing one.
    if (!updater.waitForStarted(10000)) {
        warnNoUpdater(owner);
        return true;
    }
    QByteArray handOver = UpdateHandOver(ModulePath(subFolder, file)).toUtf8();
    // The trailing zero byte is part of the hand-over and is counted in the size check below.
    handOver.append('\0');
    const bool handedOver = updater.write(handOver) == handOver.size() && updater.waitForBytesWritten(10000);
    // Closing the write channel ends the updater's input whether or not the hand-over got through.
    updater.closeWriteChannel();
    if (!handedOver) warnNoUpdater(owner);
    // The operator waits for the update program, as for the update window before.
    updater.waitForFinished(-1);
    return true;
}

void BuildLoginList(QStringList& list) {
    TGloble::LoginContext& login = TGloble::login();
    // This changes the shared login context, not only the list, so operateid stays equal to the
    // current site afterwards.
    login.operateid = login.gs_PSite_Cur;
    list << QStringLiteral("BureauId=") + login.BureauId << QStringLiteral("siteid=") + login.siteid
         << QStringLiteral("staffid=") + login.StaffId << QStringLiteral("deptid=") + login.deptid
         << QStringLiteral("provinceid=") + login.provinceid << QStringLiteral("cityid=") + login.cityid
         << QStringLiteral("countyid=") + login.countyid << QStringLiteral("townid=") + login.townid
         << QStringLiteral("hamletid=") + login.hamletid << QStringLiteral("BureauName=") + login.BureauName
         << QStringLiteral("SiteName=") + login.SiteName << QStringLiteral("StaffName=") + login.StaffName
         << QStringLiteral("RoleId=") + login.RoleId << QStringLiteral("RoleName=") + login.RoleName
         << QStringLiteral("Password=") + login.Password << QStringLiteral("loginlevel=") + login.loginlevel
         << QStringLiteral("sitename=") + login.SiteName << QStringLiteral("psiteid=") + login.psiteid
         << QStringLiteral("psitename=") + login.psitename << QStringLiteral("operateid=") + login.operateid
         << QStringLiteral("StaticDataFile=") + TGloble::HostDirectory() + QStringLiteral("/StaticData.bin")
         << QStringLiteral("gs_PBranch_Cur=") + login.gs_PBranch_Cur
         << QStringLiteral("gs_PBranchName_Cur=") + login.gs_PBranchName_Cur
         << QStringLiteral("gs_PSite_Cur=") + login.gs_PSite_Cur
         << QStringLiteral("gs_PSiteName_Cur=") + login.gs_PSiteName_Cur
         << QStringLiteral("KrelHandle=") + login.KrelHandle
         << QStringLiteral("gs_Serverusername=") + login.gs_Serverusername
         << QStringLiteral("gs_Serverpassword=") + login.gs_Serverpassword;
}

QWidget* LaunchSibling(QWidget* owner, const QString& subFolder, const QString& file, const QStringList& params) {
    if (!RunUpdate(owner, subFolder, file)) return nullptr;
    const QString path = ModulePath(subFolder, file);
    // operator[] inserts a null entry for a new path; the entry is removed again when loading
    // fails, so a later launch tries once more.
    QLibrary*& library = loadedLibraries()[path];
    if (!library) {
        auto* candidate = new QLibrary(path);
        if (!candidate->load()) {
            delete candidate;
            loadedLibraries().remove(path);
            return nullptr;
        }
        library = candidate;
    }
    // resolve gives null when the library does not export ShowDllForm; the library stays loaded
    // even then.
    auto show = reinterpret_cast<ShowDllFormFn>(library->resolve("ShowDllForm"));
    if (!show) return nullptr;
    QStringList login;
    BuildLoginList(login);
    // A KrelHandle that is not a number gives 0.
    const quintptr window = TGloble::login().KrelHandle.toULongLong();
    QWidget* form = show(owner, 0, &login, &params, window);
    // Stored even when null, so it always reflects the latest launch.
    lastSiblingForm() = form;
    if (form) {
        form->show();
        form->raise();
        form->activateWindow();
    }
    return form;
}

}  // namespace common
