// ShowForm in-process: login context, code conversion, configuration, catalog, placement,
// screen variables and the parameter table.
#include "entry_support.h"

#include "atmi/atmi.h"
#include "entry/catalogtable.h"
#include "entry/screens.h"
#include "entry/screenvars.h"
#include "entry/showform.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

using entry::ShowForm;
using TGloble::addresses;
using TGloble::login;

namespace {

// Each test gets a new host directory holding a Config.ini that points at this test's own server
// and a StaticData.bin exported from it. Login and addresses start empty, and the host is sized
// and shown before anything opens on it.
class ShowFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(testsupport::makeTempDir());
        TGloble::setHostDirectory(dir);
        entrytest::writeFile(dir + "/Config.ini", entrytest::configFor(server));
        entrytest::exportStaticData(server, dir + "/StaticData.bin");
        // The table is process-wide and kept once loaded, so it is dropped here. Otherwise a table
        // from an earlier test would satisfy this one, and the loading checks would prove nothing.
        TGloble::StaticData::Unload();
        login() = {};
        addresses() = {};
        host.resize(800, 600);
        host.show();
    }
    void TearDown() override {
        // Screens still alive are deleted, the table is dropped and the server connection is
        // ended, so none of them crosses into the next test.
        for (QWidget* s : entry::LiveScreens()) delete s;
        TGloble::StaticData::Unload();
        TGloble::setHostDirectory({});
        atmi::tpterm();
    }
    QWidget* open(const QString& code, const QStringList& lines) { return ShowForm(&host, code, &lines); }
    // Direct children only, so the widgets inside a screen are not counted as screens.
    QList<QWidget*> screensOnHost() const { return host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

    testsupport::TestServer server{entrytest::paramsOptions()};
    QString dir;
    QWidget host;
};

// A code outside the catalog opens nothing, yet the login, the server address from Config.ini and
// the parameter table are all loaded first.
TEST_F(ShowFormTest, ACodeOutsideTheCatalogStillRefreshesLoginAndAddresses) {
    EXPECT_EQ(open("20306", {"StaffId=010001", "cityid=01"}), nullptr);
    EXPECT_EQ(login().StaffId, "010001");
    EXPECT_EQ(addresses().PUBAddr, QString::fromStdString(server.address()));
    EXPECT_TRUE(TGloble::StaticData::Loaded());
    EXPECT_TRUE(screensOnHost().isEmpty());
    const QStringList none;
    EXPECT_EQ(ShowForm(nullptr, "20306", &none), nullptr);
}

// Login lines are read before the code is parsed, and the code is parsed before Config.ini is
// read. So each bad text throws with StaffId already refreshed while PUBAddr keeps its earlier
// value. A number too large to hold is refused as well.
TEST_F(ShowFormTest, TextThatIsNotADecimalIntegerRaisesBeforeTheConfigurationIsRead) {
    for (const char* text : {"abc", "", "20305x", "2.5", "0x4F91", "99999999999", "203 05"}) {
        SCOPED_TRACE(text);
        addresses().PUBAddr = "earlier:1";
        try {
            open(text, {"StaffId=010002"});
            ADD_FAILURE() << "no error";
        } catch (const entry::ShowFormError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(text))) << e.message().toStdString();
        }
        EXPECT_EQ(login().StaffId, "010002");
        EXPECT_EQ(addresses().PUBAddr, "earlier:1");
    }
    EXPECT_TRUE(screensOnHost().isEmpty());
    // Blanks around the digits are accepted, unlike the blank inside "203 05".
    EXPECT_NE(open(" 20305 ", {}), nullptr);
}

struct CityCase {
    const char* code;
    const char* city;
    const char* screenClass;
    const char* align;
};

[[maybe_unused]] void PrintTo(const CityCase& c, std::ostream* os) { *os << c.code << " in city " << c.city; }

class CityTest : public ShowFormTest, public ::testing::WithParamInterface<CityCase> {};

// The cityid line chooses between a code's usual screen and its city-01 alternative. For 2040224,
// city 01 opens TFrmGameOrdTJ at the top, while 02 or no city opens TFrmGameOrdTongjiNew filling
// the host. 2040129 has no alternative, so city 01 still gets its usual class.
TEST_P(CityTest, TheLoginCityChoosesTheScreen) {
    const CityCase& c = GetParam();
    QWidget* screen = open(c.code, {QStringLiteral("cityid=") + c.city});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), c.screenClass);
    EXPECT_EQ(screen->property("Align").toString(), c.align);
    EXPECT_EQ(screen->property("HeightFrom").toString(), "Height");
    EXPECT_EQ(entry::ScreenVariable(c.screenClass).data(), screen);
}

INSTANTIATE_TEST_SUITE_P(Cities, CityTest,
                         ::testing::Values(CityCase{"2040224", "01", "TFrmGameOrdTJ", "top"},
                                           CityCase{"2040224", "02", "TFrmGameOrdTongjiNew", "client"},
                                           CityCase{"2040224", "", "TFrmGameOrdTongjiNew", "client"},
                                           CityCase{"2040114", "01", "TFrmGameOrdQuery1", "client"},
                                           CityCase{"2040114", "13", "TFrmGameOrdQueryNew", "client"},
                                           CityCase{"2040129", "01", "TFrmGameOrdQueryNew", "client"}));

// Some codes open the same class and differ only by a property: DepositMode is true for 20308 and
// false for 20315, and OpenMode is "1" for 20525 only. 20316 and 20531 differ in nothing, not even
// the title, and set no DepositMode at all.
TEST_F(ShowFormTest, CodesThatShareAScreen) {
    QWidget* deposit = open("20308", {});
    QWidget* invoices = open("20315", {});
    ASSERT_TRUE(deposit && invoices);
    EXPECT_EQ(deposit->objectName(), "TfrmprintOncebill");
    EXPECT_EQ(invoices->objectName(), "TfrmprintOncebill");
    EXPECT_EQ(deposit->property("DepositMode"), QVariant(true));
    EXPECT_EQ(invoices->property("DepositMode"), QVariant(false));

    QWidget* staffIds = open("20524", {});
    QWidget* handsets = open("20525", {});
    EXPECT_NE(staffIds->property("OpenMode").toString(), "1");
    EXPECT_EQ(handsets->property("OpenMode").toString(), "1");
    // The mode is read when the screen is first shown: 20525 opens on the handset model page.
    for (QWidget* s : {staffIds, handsets}) s->show();
    auto* pages = handsets->findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "小灵通机型修改");
    EXPECT_EQ(staffIds->findChild<QTabWidget*>("PageControl1")->currentIndex(), 0);

    QWidget* a = open("20316", {});
    QWidget* b = open("20531", {});
    EXPECT_EQ(a->objectName(), "Tfrmreturntolllhc");
    EXPECT_EQ(b->objectName(), "Tfrmreturntolllhc");
    EXPECT_EQ(a->windowTitle(), b->windowTitle());
    EXPECT_FALSE(b->property("DepositMode").isValid());
}

// Embedded means a frameless child of the host, not a window, sized to the host's 800 by 600 and
// deleted when closed. After the host grows to 1000 by 700, the client-aligned screen follows both
// sides. The top-aligned one takes the new width but keeps its height of 600.
TEST_F(ShowFormTest, ScreensAreEmbeddedAndAligned) {
    QWidget* client = open("20305", {});
    QWidget* top = open("20318", {});
    for (QWidget* s : {client, top}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->parentWidget(), &host);
        EXPECT_FALSE(s->isWindow());
        EXPECT_TRUE(s->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(s->height(), 600);
        EXPECT_EQ(s->width(), 800);
        EXPECT_TRUE(s->testAttribute(Qt::WA_DeleteOnClose));
    }
    host.resize(1000, 700);
    EXPECT_EQ(client->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 1000, 600));
    EXPECT_EQ(open("20319", {})->property("HeightFrom").toString(), "ClientHeight");
}

// Opening a code twice makes two screens, and the variable names the later one. Closing it with
// delete-on-close set only posts a deferred delete, so posted events are run before checking.
// Afterwards the variable is null rather than naming the first screen, which lives on.
TEST_F(ShowFormTest, TheScreenVariableNamesTheLastScreenUntilItIsFreed) {
    QPointer<QWidget> first = open("20305", {});
    QPointer<QWidget> second = open("20305", {});
    EXPECT_EQ(entry::ScreenVariable("TFrmTollExcept"), second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &host);
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(entry::ScreenVariable("TFrmTollExcept").isNull());
    EXPECT_FALSE(first.isNull());
}

// With the file renamed away, ShowForm throws a StaticDataError naming the file and leaves nothing
// on the host. Once the file is back the table loads, and later opens no longer need the file.
TEST_F(ShowFormTest, TheParameterTableIsLoadedOnceAndAMissingOneIsAnError) {
    QFile::rename(dir + "/StaticData.bin", dir + "/kept.bin");
    try {
        open("20305", {});
        FAIL() << "no error";
    } catch (const TGloble::StaticDataError& e) {
        EXPECT_TRUE(e.message().contains("StaticData.bin")) << e.message().toStdString();
    }
    EXPECT_TRUE(screensOnHost().isEmpty());

    QFile::rename(dir + "/kept.bin", dir + "/StaticData.bin");
    ASSERT_NE(open("20305", {}), nullptr);
    EXPECT_EQ(TGloble::StaticData::rows("066").size(), 3);
    QFile::remove(dir + "/StaticData.bin");
    EXPECT_NE(open("20302", {}), nullptr);  // kept from the first load
}

// The 20306 call opens nothing but still stores city 01. The null list that follows keeps it, so
// 2040224 gets its city-01 screen.
TEST_F(ShowFormTest, NoLoginListKeepsThePreviousValues) {
    open("20306", {"cityid=01", "StaffId=010001"});
    QWidget* screen = ShowForm(&host, "2040224", nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), "TFrmGameOrdTJ");
    EXPECT_EQ(login().StaffId, "010001");
}

// City 02 makes each code open its usual screen. Each screen is deleted at once, so the host never
// holds more than one, and placeholder screens must carry the LabelNotAvailable label.
TEST_F(ShowFormTest, EveryCodeOfTheCatalogOpensItsScreen) {
    for (const entry::CatalogEntry& e : entry::kCatalog) {
        SCOPED_TRACE(e.code);
        QWidget* s = open(QString::number(e.code), {"cityid=02"});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->objectName(), e.screen.screenClass);
        EXPECT_EQ(s->windowTitle(), QString::fromUtf8(e.caption));
        EXPECT_EQ(s->property("Align").toString(), e.screen.align == entry::Align::Client ? "client" : "top");
        EXPECT_EQ(s->property("HeightFrom").toString(),
                  e.screen.height == entry::HeightFrom::Height ? "Height" : "ClientHeight");
        if (s->property("placeholder").toBool()) {
            EXPECT_NE(s->findChild<QLabel*>("LabelNotAvailable"), nullptr);
        }
        delete s;
    }
}

// One row of tests/entry/catalog.tsv.
struct ExpectedScreen {
    // The eight tab-separated columns of a row; "-" in city01Class, caption or mode means none.
    int code;
    QString screenClass, align, height, city01Class, city01Align, mode, caption;
};

QList<ExpectedScreen> expectedCatalog() {
    QFile file(QString::fromStdString(testsupport::sourcePath("tests/entry/catalog.tsv")));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<ExpectedScreen> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        // A row without exactly eight fields is reported and skipped rather than read out of
        // range.
        EXPECT_EQ(f.size(), 8) << line.toStdString();
        if (f.size() != 8) continue;
        rows.append({f[0].toInt(), f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return rows;
}

// The catalog as typed apart from the code: every code opens its class, placed as listed, with
// its switch, in both kinds of login city; no code more or less.
TEST_F(ShowFormTest, TheCatalogAsListed) {
    const QList<ExpectedScreen> rows = expectedCatalog();
    QSet<int> listed;
    for (const ExpectedScreen& row : rows) {
        listed.insert(row.code);
        for (const QString city : {"02", "01"}) {
            SCOPED_TRACE(QString("%1 city %2").arg(row.code).arg(city).toStdString());
            // The city-01 class is expected only for city 01 and only when the row names one. A
            // row with "-" opens its usual class and placement in both cities.
            const bool other = city == "01" && row.city01Class != "-";
            QWidget* s = open(QString::number(row.code), {"cityid=" + city});
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->objectName(), other ? row.city01Class : row.screenClass);
            EXPECT_EQ(s->property("Align").toString(), other ? row.city01Align : row.align);
            // The height source has a single column, so it does not depend on the city.
            EXPECT_EQ(s->property("HeightFrom").toString(), row.height);
            if (row.caption != "-") {
                EXPECT_EQ(s->windowTitle(), row.caption);
            }
            if (row.mode == "DepositMode=true") {
                EXPECT_EQ(s->property("DepositMode"), QVariant(true));
            } else if (row.mode == "DepositMode=false") {
                EXPECT_EQ(s->property("DepositMode"), QVariant(false));
            } else if (row.mode == "OpenMode=1") {
                EXPECT_EQ(s->property("OpenMode").toString(), "1");
            }
            // A row without a switch must set neither DepositMode nor OpenMode "1".
            if (row.mode == "-") {
                EXPECT_FALSE(s->property("DepositMode").isValid());
                EXPECT_NE(s->property("OpenMode").toString(), "1");
            }
            delete s;
        }
    }
    // The set drops repeats, so a code listed twice leaves it smaller than the row count.
    EXPECT_EQ(listed.size(), rows.size()) << "a code is listed twice";
    // Together with the opens above, this makes the two lists equal. A listed code outside the
    // catalog would have opened nothing, and a catalog code missing from the file fails here.
    for (const entry::CatalogEntry& e : entry::kCatalog) EXPECT_TRUE(listed.contains(e.code)) << e.code;
}

// Every registered screen class is a class of the catalog, and every class of the catalog is
// either registered or a placeholder on purpose, never both.
TEST(ScreenRegistry, InStepWithTheCatalog) {
    // Each entry's usual class and, where one is set, its city-01 class both count as catalog
    // classes.
    QSet<QString> catalog;
    for (const entry::CatalogEntry& e : entry::kCatalog) {
        catalog.insert(QString::fromLatin1(e.screen.screenClass));
        if (e.city01.screenClass) catalog.insert(QString::fromLatin1(e.city01.screenClass));
    }
    QSet<QString> registered;
    for (const entry::ScreenRegistration& r : entry::RegisteredScreens()) {
        const QString name = QString::fromLatin1(r.screenClass);
        EXPECT_TRUE(catalog.contains(name)) << "registered but not in the catalog: " << r.screenClass;
        EXPECT_FALSE(registered.contains(name)) << "registered twice: " << r.screenClass;
        registered.insert(name);
    }
    const QSet<QString> placeholders(entry::PlaceholderScreens().begin(), entry::PlaceholderScreens().end());
    for (const QString& name : catalog) {
        // Comparing the two bools with != passes only when exactly one of them holds.
        EXPECT_TRUE(registered.contains(name) != placeholders.contains(name))
            << name.toStdString() << (registered.contains(name) ? " is registered and a placeholder" : " is neither registered nor a placeholder");
    }
    for (const QString& name : placeholders) EXPECT_TRUE(catalog.contains(name)) << "placeholder not in the catalog: " << name.toStdString();
}

}  // namespace
