// The other business screens against the in-process server over db/schema.sql and
// tests/screens/screens.sql, SYSDATE fixed at 2026-12-12 10:00:00.
//
// Each replay/<code>-<what>.replay runs on a fresh database and must print the transcript in
// <code>-<what>.transcript beside it. In a script, $FILES is tests/screens/files and $TMP a
// fresh directory (written back as $TMP in the transcript). A line "#? <select>" reads the
// database at that point of the script: every row it returns is added to the transcript as
// "ROW <columns joined by |>". A line "#FILE <name>" adds the lines of $TMP/<name>.
//
// ZORVIK_UPDATE_TRANSCRIPTS=1 writes the transcripts instead of comparing (review the diff).
#include "screens/numberbatch.h"
#include "screens/tfrmaddfavourorgameid.h"
#include "screens/tfrmdelphsnums.h"
#include "screens/tfrmjoinvphstounreal.h"
#include "screens/tfrmlenghaofree.h"
#include "screens/tfrmphsaddnewfun.h"
#include "screens/tfrmphsfavourbuyprint.h"
#include "screens/tfrmphsnum.h"
#include "screens/tfrmykhl97.h"

#include "atmi/atmi.h"
#include "dialect/dialect.h"
#include "entry_support.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/screens/replay");
const QString kFilesDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/screens/files");

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::vector<std::string> scripts() {
    std::vector<std::string> names;
    for (const QString& f : QDir(kReplayDir).entryList({"*.replay"}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(7).toStdString());
    return names;
}

void setLogin() {
    TGloble::LoginContext& login = TGloble::login();
    login = {};
    login.StaffId = "010001";
    login.StaffName = "王晓梅";
    login.cityid = "01";
    login.siteid = login.gs_PSite_Cur = "01000011";
    login.gs_PBranch_Cur = "01000001";
}

// The screens by function code, created as ShowForm creates them.
QWidget* createScreen(const QString& code) {
    static const std::map<QString, std::function<QWidget*()>> screens = {
        {"20534", [] { return new TFrmDelPhsNums; }},
        {"20536", [] { return new TFrmPhsAddNewFun; }},
        {"20526", [] { return new TFrmLengHaoFree; }},
        {"20539", [] { return new TFrmPhsNum; }},
        {"20524", [] { return new TFrmAddFavourOrGameId; }},
        {"20525",
         [] {
             auto* s = new TFrmAddFavourOrGameId;
             s->setProperty("OpenMode", "1");
             return s;
         }},
        {"21201", [] { return new TfrmPhsFavourBuyPrint; }},
        {"20319", [] { return new TfrmYkhl97; }},
        {"20527", [] { return new TFrmJoinVphsToUnreal; }},
    };
    auto it = screens.find(code);
    return it == screens.end() ? nullptr : it->second();
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        atmi::tpterm();
        dialect::fixSysdate("2026-12-12 10:00:00");
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/screens/screens.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        tmp = QString::fromStdString(testsupport::makeTempDir());
        ASSERT_TRUE(QDir::setCurrent(tmp));  // the call log goes here
        entrytest::exportStaticData(*server, tmp + "/StaticData.bin");
        TGloble::StaticData::Load(tmp + "/StaticData.bin");
        const QString address = QString::fromStdString(server->address());
        TGloble::ServiceAddresses& a = TGloble::addresses();
        a.PUBAddr = a.TBMAddr = a.TSMAddr = a.TRMAddr = address;
        setLogin();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        ui::setDialogs(nullptr);
        TGloble::StaticData::Unload();
        atmi::tpterm();
        server.reset();
        dialect::fixSysdate("");
    }

    static QWidget* openScreen(const QString& code) {
        QWidget* screen = createScreen(code);
        if (!screen) return nullptr;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }

    std::unique_ptr<testsupport::TestServer> server;
    QString tmp;
};

class ReplayScript : public ScreenTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReplayScript, PrintsItsTranscript) {
    const QString base = kReplayDir + "/" + QString::fromStdString(GetParam());
    QString script = readText(base + ".replay");
    ASSERT_FALSE(script.isEmpty()) << "no script " << base.toStdString();
    script.replace("$FILES", kFilesDir).replace("$TMP", tmp);

    QStringList lines;
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    ui::driver::Replay::Host host;
    host.open = [](const QString& code, const QStringList&, QString*) { return openScreen(code); };
    ui::driver::Replay replay(host, services, [&](const QString& l) { lines << l; });

    QString piece;
    int status = 0;
    for (const QString& line : script.split('\n')) {
        if (!line.startsWith("#? ") && !line.startsWith("#FILE ")) {
            piece += line + '\n';
            continue;
        }
        status = replay.run(piece);
        piece.clear();
        if (status != 0) break;
        lines << line;
        if (line.startsWith("#FILE ")) {
            for (const QString& l : readText(tmp + "/" + line.mid(6)).split('\n', Qt::SkipEmptyParts))
                lines << "LINE " + QString(l).remove('\r');
            continue;
        }
        for (const auto& row : server->query(line.mid(3).toStdString())) {
            QStringList cells;
            for (const std::string& c : row) cells << QString::fromStdString(c);
            lines << "ROW " + cells.join('|');
        }
    }
    if (status == 0) status = replay.run(piece);
    services.uninstall();
    ASSERT_EQ(status, 0) << replay.errorText().toStdString() << "\n" << lines.join("\n").toStdString();

    QString got = lines.join('\n') + '\n';
    got.replace(tmp, "$TMP").replace(kFilesDir, "$FILES");
    if (qEnvironmentVariableIsSet("ZORVIK_UPDATE_TRANSCRIPTS")) {
        QFile f(base + ".transcript");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(got.toUtf8());
        return;
    }
    EXPECT_EQ(got.toStdString(), readText(base + ".transcript").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Screens, ReplayScript, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A batch of thousands of numbers: each gets its result, the progress bar reaches the end.
TEST_F(ScreenTest, ABatchOfThousandsOfNumbersGivesEachItsResult) {
    QFile f(tmp + "/many.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 3000; ++i) f.write(QByteArray::number(77000000 + i) + "\n");
    f.write("66010001\n");
    f.close();
    ui::ScriptedDialogs dialogs;
    ui::setDialogs(&dialogs);
    ui::ScriptedFileDialogs files;
    ui::setFileDialogs(&files);
    QWidget* screen = openScreen("20534");
    ui::driver::ScreenDriver driver(screen);
    files.queueChoice(tmp + "/many.txt", 1);
    driver.click("BitBtnImport");
    dialogs.queueAnswer("OK");
    driver.click("BitBtnDel");
    auto* fail = screen->findChild<QTreeWidget*>("LVFail");
    EXPECT_EQ(fail->topLevelItemCount(), 3000);
    EXPECT_EQ(dialogs.shown().back().text, "拆机完成，共有3000个号码拆机失败");
    EXPECT_EQ(server->scalar("select num_line_state from trm_all_number where num = '66010001'"), "04");
    ui::setFileDialogs(nullptr);
}

// The server goes away in the middle of a batch: the numbers before are done (and committed),
// the one sent then failed, the rest are reported as not sent.
TEST_F(ScreenTest, ABatchCutByALostServerTellsWhatWasDoneAndWhatWasNot) {
    const QStringList numbers = {"66010001", "66019999", "66010002", "66010003", "66010004"};
    const auto results = screens::RunNumberBatch(
        TGloble::addresses().PUBAddr, "MBM_22_0022", numbers, [](const QString& n) { return QStringList{n}; },
        [&](int done, int) {
            if (done == 3) server->stop();
        });
    ASSERT_EQ(results.size(), 5u);
    QStringList got;
    for (const auto& r : results) got << r.number + ":" + QString::number(int(r.outcome));
    EXPECT_EQ(got.join(' ').toStdString(), "66010001:0 66019999:1 66010002:0 66010003:1 66010004:2");
    EXPECT_EQ(results[1].text, "号码66019999不存在！");
    EXPECT_FALSE(results[3].text.isEmpty());
    EXPECT_EQ(results[4].text, "与服务的连接中断，没有处理");
    EXPECT_EQ(screens::ResultText(results[4]), "未处理：与服务的连接中断，没有处理");
}

}  // namespace
