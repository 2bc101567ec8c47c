// The library's load and unload work, in-process: the services a host offers through the
// application object, and what the unload gives back.
#include "entry_support.h"

#include "atmi/atmi.h"
#include "entry/hostservices.h"
#include "entry/library.h"
#include "entry/screenvars.h"
#include "entry/showform.h"
#include "gateway/config.h"
#include "gateway/staticdata.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/qtprinting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace hs = entry::hostservices;

namespace {

// Stands in for the host's receiver of written files: each path passed to fileWritten is appended
// to files. Q_INVOKABLE makes the method callable through Qt's meta-object system, and the object
// is offered only as a QObject pointer.
class FileReceiver : public QObject {
    Q_OBJECT
public:
    QStringList files;
    Q_INVOKABLE void fileWritten(const QString& path) { files << path; }
};

// One QApplication serves the whole test program, so properties set on it outlive a test. An
// invalid QVariant under each of the four names is the no-offer state that the later tests rely
// on.
void clearOffers() {
    for (const char* name : {hs::Dialogs, hs::Printing, hs::FileDialogs, hs::FileWritten})
        qApp->setProperty(name, QVariant());
}

TEST(Library, TakesTheServicesTheHostOffers) {
    ui::ScriptedDialogs dialogs;
    ui::RecordingPrinting printing;
    ui::ScriptedFileDialogs files;
    FileReceiver receiver;
    // Each service is cast to its interface type before its address is taken, so the offered
    // pointer is the same one that the EXPECT_NE checks below compare against.
    qApp->setProperty(hs::Dialogs, hs::address(static_cast<ui::Dialogs*>(&dialogs)));
    qApp->setProperty(hs::Printing, hs::address(static_cast<ui::Printing*>(&printing)));
    qApp->setProperty(hs::FileDialogs, hs::address(static_cast<ui::FileDialogs*>(&files)));
    qApp->setProperty(hs::FileWritten, QVariant::fromValue<QObject*>(&receiver));
    {
        entry::Library library;
        // The four properties are read here. From then on ui::dialogs(), ui::printing(),
        // ui::fileDialogs() and ui::announceFileWritten reach the host's objects, which record
        // every use.
        library.adoptServices();
        // Queued before the question, so the scripted dialog answers No to the Yes/No message.
        dialogs.queueAnswer("No");
        EXPECT_EQ(ui::dialogs().message(nullptr, "系统提示", "是否继续?", ui::Icon::Question, ui::Buttons::YesNo), ui::Button::No);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        ui::printing().beginDoc("发票");
        ui::printing().textOut(10, 20, "合计");
        ui::printing().endDoc();
        ASSERT_EQ(printing.jobs().size(), 1u);
        EXPECT_EQ(printing.jobs()[0].texts(), QStringList({"合计"}));
        // No answer is queued for the file dialog, so the save comes back false, yet the dialog is
        // still recorded as shown.
        EXPECT_FALSE(ui::fileDialogs().saveFile(nullptr, "另存为", "Excel 97 (*.xls)|*.xls"));
        EXPECT_EQ(files.shown().size(), 1u);
        ui::announceFileWritten("/tmp/report.xls");
        EXPECT_EQ(receiver.files, QStringList({"/tmp/report.xls"}));

        // Offers taken back: the library's own services take over.
        clearOffers();
        // The properties are now invalid, so this adopt drops the host's objects. The announcement
        // that follows reaches no receiver, and files keeps its single path.
        library.adoptServices();
        EXPECT_NE(&ui::dialogs(), static_cast<ui::Dialogs*>(&dialogs));
        EXPECT_NE(&ui::printing(), static_cast<ui::Printing*>(&printing));
        ui::announceFileWritten("/tmp/other.xls");
        EXPECT_EQ(receiver.files.size(), 1);
    }
    // Nothing of the host's stays installed after the unload.
    EXPECT_NE(&ui::dialogs(), static_cast<ui::Dialogs*>(&dialogs));
    EXPECT_NE(&ui::printing(), static_cast<ui::Printing*>(&printing));
    EXPECT_NE(&ui::fileDialogs(), static_cast<ui::FileDialogs*>(&files));
}

// While the library lives, opening a screen makes the host directory current. Ending its scope
// must delete the screen, turn off a busy cursor and make the starting directory current again.
TEST(Library, UnloadFreesTheScreensAndPutsBackTheDirectory) {
    testsupport::TestServer server(entrytest::paramsOptions());
    const QString dir = QString::fromStdString(testsupport::makeTempDir());
    entrytest::writeFile(dir + "/Config.ini", entrytest::configFor(server));
    entrytest::exportStaticData(server, dir + "/StaticData.bin");
    TGloble::setHostDirectory(dir);
    const QString start = QString::fromStdString(testsupport::makeTempDir());
    // A start directory different from dir, so both the switch to the host directory and the
    // return from it can be seen.
    ASSERT_TRUE(QDir::setCurrent(start));

    QWidget host;
    // A QPointer turns null when its widget is deleted, so the check after the unload can ask
    // whether the screen is gone without touching freed memory.
    QPointer<QWidget> screen;
    {
        entry::Library library;
        const QStringList login = {"cityid=01"};
        screen = entry::ShowForm(&host, "20305", &login);
        ASSERT_TRUE(screen);
        EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(dir).canonicalPath());
        // Left busy on purpose: only the unload can turn it off.
        ui::cursor().showBusy();
    }
    EXPECT_TRUE(screen.isNull());
    EXPECT_FALSE(ui::cursor().isBusy());
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(start).canonicalPath());
    // The host directory and the parameter table are process-wide, so they are reset for the tests
    // that follow.
    TGloble::setHostDirectory({});
    TGloble::StaticData::Unload();
}

// The print service is chosen after the configuration of the ShowForm is read, so the first
// screen of a process already prints into the PDF folder of [PRINT] PdfDir.
TEST(Library, TheFirstScreenPrintsIntoThePdfFolderOfItsConfiguration) {
    clearOffers();
    // The variable is saved and removed so that only the [PRINT] PdfDir line of Config.ini can
    // choose the PDF folder.
    const QByteArray savedVariable = qgetenv(ui::kPdfDirVariable);
    qunsetenv(ui::kPdfDirVariable);
    testsupport::TestServer server(entrytest::paramsOptions());
    const QString dir = QString::fromStdString(testsupport::makeTempDir());
    const QString pdfDir = QString::fromStdString(testsupport::makeTempDir());
    entrytest::writeFile(dir + "/Config.ini", entrytest::configFor(server, "[PRINT]\nPdfDir=" + pdfDir.toUtf8() + "\n"));
    entrytest::exportStaticData(server, dir + "/StaticData.bin");
    TGloble::setHostDirectory(dir);
    const QString start = QDir::currentPath();
    {
        entry::Library library;
        QWidget host;
        const QStringList login = {"cityid=01"};
        ASSERT_TRUE(library.showForm(&host, "20305", &login));
        ui::printing().beginDoc("打印用户 01 月发票");
        ui::printing().textOut(165, 108, "0100001");
        ui::printing().endDoc();
        // One document was printed, so exactly one PDF file must be in the configured folder; the
        // folder's path is printed on failure.
        EXPECT_EQ(QDir(pdfDir).entryList({"*.pdf"}, QDir::Files).size(), 1) << pdfDir.toStdString();
    }
    TGloble::setHostDirectory({});
    TGloble::StaticData::Unload();
    QDir::setCurrent(start);
    if (!savedVariable.isEmpty()) qputenv(ui::kPdfDirVariable, savedVariable);
}

}  // namespace

#include "library_test.moc"
