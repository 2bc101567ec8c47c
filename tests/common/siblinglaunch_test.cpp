// The sibling module launch end to end: a host directory of the test's own with Config.ini, the
// tiny sibling library (with or without a file version) in a sub-folder and, when wanted, the
// tiny update program "Ftp" beside it, which reads the hand-over text and copies the server's
// library over the old one.
#include "common/siblinglaunch.h"

#include "gateway/config.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

using common::LaunchSibling;
using common::ModulePath;
using common::ModuleVersion;

namespace {

// The sub-folder under the host directory and the library's file name; kFile is also the key under
// [FTP] in Config.ini and the name the version prompt and the hand-over text carry.
const QString kFolder = QStringLiteral("OrdQuery");
const QString kFile = QStringLiteral("libordquery.so");

// Returns the whole file, or an empty array when it cannot be opened, so a missing hand-over file
// never equals the expected non-empty text.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary host directory and a freshly reset login context, and the
// scripted dialogs record every message shown and hand out queued answers.
class SiblingLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        TGloble::setHostDirectory(dir.path());
        TGloble::LoginContext& login = TGloble::login();
        // Resetting the shared login context first keeps values from an earlier test out of the
        // 28-entry login list checked below.
        login = {};
        login.StaffId = "010001";
        login.StaffName = "王晓梅";
        login.cityid = "01";
        // The current site and the stored site are both "01000011" while operateid starts as
        // "OP-OLD", so the first test can see the launch replace operateid with the current site.
        login.gs_PSite_Cur = login.siteid = "01000011";
        login.operateid = "OP-OLD";
        // This handle reappears in the first test as the form's ownerWindow (the number 4242) and
        // as login entry 25.
        login.KrelHandle = "4242";
        login.gs_Serverusername = "ftpuser";
        // A password with a space checks that the hand-over text carries it unchanged after the
        // carriage return.
        login.gs_Serverpassword = "p@ss word";
        qputenv("ZORVIK_FTP_LOG", "1");  // the update program notes the hand-over
        ui::setDialogs(&dialogs);
    }
    void TearDown() override {
        // form stays null unless launch() returned a window, and deleting null does nothing.
        delete form;
        ui::setDialogs(nullptr);
        TGloble::setHostDirectory({});
    }
    // The module in its sub-folder, the server's version in Config.ini, the update program.
    void prepare(const char* library, const QString& serverVersion, bool updater) {
        QDir(dir.path()).mkpath(kFolder);
        // The expected hand-over path shows ModulePath resolving to the host directory set in
        // SetUp, then the folder, then the file.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), ModulePath(kFolder, kFile)));
        QFile config(dir.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The server's version goes under [FTP] keyed by the library's file name; the launch
        // compares it with the installed file's version.
        config.write(("[FTP]\n" + kFile + "=" + serverVersion + "\n").toUtf8());
        config.close();
        if (updater) {
            // The update program must be named "Ftp" in the host directory and be executable by
            // its owner to run.
            ASSERT_TRUE(QFile::copy(SIBLING_UPDATER, dir.filePath("Ftp")));
            QFile::setPermissions(dir.filePath("Ftp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QDir(dir.path()).mkpath("server");
            ASSERT_TRUE(QFile::copy(SIBLING_LIBRARY, dir.filePath("server/" + kFile)));
        }
    }
    QWidget* launch() {
        // The form keeps these parameters as its "params" property, so the first one can be
        // checked after the launch.
        form = LaunchSibling(nullptr, kFolder, kFile, {"OrderId=012612000001", "ProductId=1", "ActionId=1",
                                                        "FormQuery=true", "FiniFlag=0"});
        return form;
    }

    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    QWidget* form = nullptr;
};

}  // namespace

// An installed library with an empty version is replaced without a prompt; ZORVIK_FTP_LOG from
// SetUp makes the update program leave ftp-handover.txt behind as proof it ran.
TEST_F(SiblingLaunch, ALibraryWithoutAVersionIsUpdatedWithoutAsking) {
    prepare(SIBLING_LIBRARY_NOVERSION, "1.0.0.3", true);
    EXPECT_EQ(ModuleVersion(ModulePath(kFolder, kFile)), "");
    ASSERT_NE(launch(), nullptr);
    // The hand-over checked next is the library path, five spaces, the server user, a carriage
    // return, the password and one closing NUL byte.
    EXPECT_TRUE(dialogs.shown().empty());
    // The update program got the hand-over text on its input and replaced the library.
    EXPECT_EQ(readAll(dir.filePath("ftp-handover.txt")),
              (dir.path() + "/OrdQuery/libordquery.so     ftpuser\rp@ss word").toUtf8() + QByteArray(1, '\0'));
    // The installed file now reports the server's version, so the copy was finished by the time
    // the launch returned.
    EXPECT_EQ(ModuleVersion(ModulePath(kFolder, kFile)), "1.0.0.3");

    // The sibling's form with the parameters and the login list.
    EXPECT_EQ(form->objectName(), "FrmOrdQuery");
    // ShowDllForm only creates the window; showing it is left to the launch.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->property("params").toStringList().first(), "OrderId=012612000001");
    EXPECT_EQ(form->property("ownerWindow").toULongLong(), 4242u);
    const QStringList login = form->property("login").toStringList();
    // The login list is 28 "key=value" entries in a fixed order; empty fields such as BureauId and
    // sitename still appear with nothing after "=".
    ASSERT_EQ(login.size(), 28);
    EXPECT_EQ(login[0], "BureauId=");
    EXPECT_EQ(login[2], "staffid=010001");
    EXPECT_EQ(login[16], "sitename=");
    EXPECT_EQ(login[19], "operateid=01000011");  // the current site, not the stored value
    // StaticDataFile is built from the host directory, not from a login field.
    EXPECT_EQ(login[20], "StaticDataFile=" + dir.path() + "/StaticData.bin");
    EXPECT_EQ(login[25], "KrelHandle=4242");
    EXPECT_EQ(login[27], "gs_Serverpassword=p@ss word");
    // The launch also writes the current site back into the shared login context, not only into
    // the list.
    EXPECT_EQ(TGloble::login().operateid, "01000011");
}

TEST_F(SiblingLaunch, EqualVersionsStartNothing) {
    prepare(SIBLING_LIBRARY, "1.0.0.3", true);
    EXPECT_EQ(ModuleVersion(ModulePath(kFolder, kFile)), "1.0.0.3");
    ASSERT_NE(launch(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("ftp-handover.txt")));
}

TEST_F(SiblingLaunch, AMissingUpdateProgramIsReportedOnceAndTheScreenStillOpens) {
    prepare(SIBLING_LIBRARY, "1.0.0.4", false);
    dialogs.queueAnswer("Yes");
    ASSERT_NE(launch(), nullptr);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].title, "系统提示");
    EXPECT_EQ(dialogs.shown()[0].icon, ui::Icon::Question);
    // The prompt carries the file name, the installed version in brackets and the server's version
    // in brackets.
    EXPECT_EQ(dialogs.shown()[0].text, "libordquery.so当前版本[1.0.0.3]与服务器端的版本[1.0.0.4]不一致，是否予以更新？");
    EXPECT_EQ(dialogs.shown()[1].title, "系统提示");
    EXPECT_EQ(dialogs.shown()[1].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.shown()[1].text, "查找不到升级程序!");
    EXPECT_EQ(form->objectName(), "FrmOrdQuery");
}

// Declining shows only the question, never starts the update program, and still returns the form.
TEST_F(SiblingLaunch, AnUpdateDeclinedStartsNothing) {
    prepare(SIBLING_LIBRARY, "1.0.0.4", true);
    dialogs.queueAnswer("No");
    ASSERT_NE(launch(), nullptr);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath("ftp-handover.txt")));
}

// ModuleVersion reads markers from the file's bytes, so a file that is not a library can still
// report a version.
TEST_F(SiblingLaunch, ALibraryThatCannotBeLoadedIsSkippedSilently) {
    QDir(dir.path()).mkpath(kFolder);
    QFile fake(ModulePath(kFolder, kFile));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QByteArray("not a library ZORVIK-FILE-VERSION:") + QByteArray(1, '\0') +
               QByteArray("ZORVIK-FILE-VERSION:1.0.0.3") + QByteArray(1, '\0'));
    fake.close();
    EXPECT_EQ(ModuleVersion(ModulePath(kFolder, kFile)), "1.0.0.3");  // the first marker with a version
    QFile config(dir.filePath("Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[FTP]\nlibordquery.so=1.0.0.3\n");
    config.close();
    // The versions match, so no update is offered; loading then fails and the launch returns null
    // without any dialog.
    EXPECT_EQ(launch(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    // A file that does not exist reports an empty version.
    EXPECT_EQ(ModuleVersion(dir.filePath("missing.so")), "");
}
