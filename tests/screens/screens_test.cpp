// The other business screens against the in-process server over db/schema.sql and
// tests/screens/screens.sql, SYSDATE fixed at 2026-12-12 10:00:00.
//
// Each replay/<code>-<what>.replay runs on a fresh database and must print the transcript in
// <code>-<what>.transcript beside it (see tests/support/screen_replay.h); $FILES in a script
// is tests/screens/files.
#include "screens/numberbatch.h"
#include "screens/tfrmaddfavourorgameid.h"
#include "screens/tfrmdelphsnums.h"
#include "screens/tfrmjoinvphstounreal.h"
#include "screens/tfrmlenghaofree.h"
#include "screens/tfrmphsaddnewfun.h"
#include "screens/tfrmphsfavourbuyprint.h"
#include "screens/tfrmphsnum.h"
#include "screens/tfrmykhl97.h"

#include "dialect/dialect.h"
#include "gateway/context.h"
#include "screen_replay.h"
#include "ui/dialogs.h"
#include "ui/driver/replay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace {

const QString kReplayDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/screens/replay");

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

testsupport::ScreenReplaySetup screensSetup() {
    testsupport::ScreenReplaySetup setup;
    setup.replayDir = kReplayDir;
    setup.filesDir = QStringLiteral(ZORVIK_SOURCE_DIR "/tests/screens/files");
    setup.fixtures = {testsupport::sourcePath("tests/screens/screens.sql")};
    setup.login = {"StaffId=010001", "StaffName=王晓梅", "cityid=01", "siteid=01000011", "gs_PSite_Cur=01000011",
                   "gs_PBranch_Cur=01000001"};
    setup.create = createScreen;
    return setup;
}

class ScreenTest : public testsupport::ScreenFixture {
protected:
    ScreenTest() : ScreenFixture(screensSetup()) {}
    void SetUp() override {
        dialect::fixSysdate("2026-12-12 10:00:00");
        ScreenFixture::SetUp();
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        dialect::fixSysdate("");
    }
};

using ReplayScript = testsupport::ReplayScripts<ScreenTest>;

TEST_P(ReplayScript, PrintsItsTranscript) { runReplay(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Screens, ReplayScript, ::testing::ValuesIn(testsupport::replayScripts(kReplayDir)),
                         testsupport::replayTestName);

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
