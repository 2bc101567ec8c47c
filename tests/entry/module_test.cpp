// libzorvik.so as a host uses it: loaded at run time, ShowForm found by name and called
// through its C signature, then unloaded. The module reads Config.ini and StaticData.bin
// beside the running program, so this test has a folder of its own and writes them there.
#include "entry_support.h"

#include "entry/zorvik.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPointer>
#include <QWidget>

namespace {

TEST(Module, ShowFormThroughTheExportAndUnload) {
    testsupport::TestServer server(entrytest::paramsOptions());
    const QDir beside(QCoreApplication::applicationDirPath());
    entrytest::writeFile(beside.filePath("Config.ini"), entrytest::configFor(server));
    QFile::remove(beside.filePath("StaticData.bin"));
    const QString start = QString::fromStdString(testsupport::makeTempDir());
    ASSERT_TRUE(QDir::setCurrent(start));

    QLibrary library(ZORVIK_MODULE_FILE);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto showForm = reinterpret_cast<ZorvikShowFormFn>(library.resolve(ZORVIK_SHOWFORM_SYMBOL));
    ASSERT_NE(showForm, nullptr);
    // Only the entry is exported.
    EXPECT_EQ(library.resolve("_ZN5entry8ShowFormEP7QWidgetRK7QStringPK5QListIS2_E"), nullptr);

    QWidget host;
    host.resize(640, 480);
    const QStringList login = {"StaffId=010001", "cityid=01"};
    QString error = "stale";
    EXPECT_EQ(showForm(&host, "20305", &login, &error), nullptr);
    EXPECT_TRUE(error.contains("StaticData.bin")) << error.toStdString();

    entrytest::exportStaticData(server, beside.filePath("StaticData.bin"));
    EXPECT_EQ(showForm(&host, "abc", &login, &error), nullptr);
    EXPECT_EQ(error, "'abc' is not a valid integer value");
    EXPECT_EQ(showForm(&host, "20306", &login, &error), nullptr);
    EXPECT_EQ(error, "");

    QPointer<QWidget> screen = showForm(&host, "2040224", &login, nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->objectName(), "TFrmGameOrdTJ");
    EXPECT_EQ(screen->parentWidget(), &host);
    EXPECT_EQ(screen->height(), 480);

    ASSERT_TRUE(library.unload());
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(start).canonicalPath());
    QFile::remove(beside.filePath("Config.ini"));
    QFile::remove(beside.filePath("StaticData.bin"));
}

}  // namespace
