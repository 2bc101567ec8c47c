// zorvik-host --replay as a program: a copy of the host in a folder of its own with its
// Config.ini, StaticData.bin and login profile, the real module and the real server.
#include "entry_support.h"
#include "pg_cluster.h"
#include "service_calls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

struct Result {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// A copy of the host in a folder of its own (its Config.ini and StaticData.bin go beside it).
QString copyHost(const QString& dir) {
    const QString host = dir + "/zorvik-host";
    EXPECT_TRUE(QFile::copy(ZORVIK_HOST_FILE, host));
    QFile::setPermissions(host, QFile::permissions(host) | QFile::ExeOwner);
    return host;
}

// Runs the host's replay of script with the login profile, offscreen, from workDir.
Result runReplay(const QString& host, const QString& login, const QString& script, const QString& workDir,
                 int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(host, {"--login", login, "--module", ZORVIK_MODULE_FILE, "--replay", script});
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    Result r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(testsupport::makeTempDir());
        host = copyHost(dir);
        entrytest::writeFile(dir + "/Config.ini", entrytest::configFor(server));
        entrytest::exportStaticData(server, dir + "/StaticData.bin");
        entrytest::writeFile(dir + "/login.ini", "# the operator\nStaffId=010001\nStaffName=王晓梅\ncityid=01\n\n");
    }

    Result replay(const QByteArray& script) {
        entrytest::writeFile(dir + "/session.replay", script);
        return runReplay(host, dir + "/login.ini", dir + "/session.replay", QDir::tempPath());
    }

    testsupport::TestServer server{entrytest::paramsOptions()};
    QString dir, host;
};

TEST_F(ReplayTest, OpensSeveralCodesAndPrintsTheTranscript) {
    const Result r = replay(R"(# several functions of the module
open 2040224
login cityid=03
open 2040224
open 20308
open 20529
dump LabelNotAvailable
open 20306
open 20319
click BitBtnclose
dump LabelCaption
close
dump Label1
)");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Nothing but the transcript: none of Qt's start-up remarks on standard error.
    EXPECT_EQ(r.err.toStdString(), "");
    const QStringList want = {
        R"(SCREEN TFrmGameOrdTJ "竞赛定单详情列表" align=top height=Height)",
        R"(SCREEN TFrmGameOrdTongjiNew "竞赛定单详情列表" align=client height=Height)",
        R"(SCREEN TfrmprintOncebill "发票打印窗口" align=client height=Height)",
        R"(SCREEN TFrmHLHBInput "欢乐话吧协议录入" align=client height=Height)",
        R"(DUMP LabelNotAvailable "此功能暂未开放（功能号 20529，TFrmHLHBInput）。")",
        "SCREEN none",
        R"(SCREEN TfrmYkhl97 "97收费科目与现费统计科目对应配置" align=top height=ClientHeight)",
        R"(DUMP LabelCaption "欢乐话吧协议录入")",
        R"(DUMP Label1 "用户名称：")",
    };
    EXPECT_EQ(r.out.join("\n").toStdString(), want.join("\n").toStdString());
    // The plain configuration stays when there is no scrambled copy; the log goes beside it.
    EXPECT_TRUE(QFile::exists(dir + "/Config.ini"));
    EXPECT_FALSE(QFile::exists(dir + "/Config.exe"));
}

TEST_F(ReplayTest, AnUnknownControlStopsWithAnError) {
    const Result r = replay("open 20529\nclick BitBtnquery\nopen 20302\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.join("\n").toStdString(), R"(SCREEN TFrmHLHBInput "欢乐话吧协议录入" align=client height=Height)");
    EXPECT_TRUE(r.err.contains("line 2: no control \"BitBtnquery\" on TFrmHLHBInput")) << r.err.toStdString();
}

// A failed open is in the transcript and fails the replay (exit status 1, the line on
// standard error), as docs/host.md says of a failed script line.
TEST_F(ReplayTest, AFailedOpenEndsTheReplayWithStatusOne) {
    const QString table = dir + "/StaticData.bin";
    const QString missing = "找不到参数表文件 " + table + "。请运行 ./run demo 生成该文件，或用 zorvik-server --db 数据库文件 "
                            "--export-static " + table + " 从数据库导出。";
    struct Case {
        const char* what;
        QByteArray script;
        QString transcript;  // ends with the ERROR line: the open after it never runs
        QString failedLine;  // "line N: open CODE"
        QString error;
    };
    const QList<Case> cases = {
        {"not a number", "open 20306\nopen abc\nopen 20302\n", "SCREEN none\n", "line 2: open abc",
         "'abc' is not a valid integer value"},
        {"no parameter table", "open 20305\nopen 20302\n", "", "line 1: open 20305", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == missing) QFile::remove(table);
        const Result r = replay(c.script);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.join("\n").toStdString(), (c.transcript + "ERROR " + c.error).toStdString());
        EXPECT_EQ(r.err.toStdString(),
                  ("zorvik-host: replay " + dir + "/session.replay " + c.failedLine + ": " + c.error + "\n").toStdString());
    }
}

TEST_F(ReplayTest, AMissingScriptOrModuleIsReported) {
    QProcess p;
    p.start(host, {"--replay", dir + "/nothing.replay"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("nothing.replay"));
    entrytest::writeFile(dir + "/s.replay", "open 20305\n");
    p.start(host, {"--module", dir + "/libnothing.so", "--replay", dir + "/s.replay"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("libnothing.so"));
}

// The demo's scripted session (host/demo.replay, what ./run demo replays) on the demo city: it
// runs to its end, and PostgreSQL gives the operator exactly what SQLite gives, screen by
// screen, list by list, invoice by invoice.
class DemoReplay : public ::testing::Test {
protected:
    static Result run(const std::string& store) {
        testsupport::TestServer server(testsupport::withFixturesOn(store, {"db/demo.sql"}));
        const QString dir = QString::fromStdString(testsupport::makeTempDir());
        const QString host = copyHost(dir);
        QByteArray config = "[PUBLIC]\n";
        const QByteArray a = QByteArray::fromStdString(server.address());
        for (const char* key : {"PUBAddr", "TWMAddr", "TSMAddr", "TPMAddr", "TBMAddr", "TNAAddr", "TCMAddr", "TRMAddr",
                                "TRAAddr", "TSAAddr", "TIQAddr", "TMCAddr"})
            config += QByteArray(key) + "=" + a + "\n";
        config += "[ENV]\nRANDOM=0\nWSNADDR=//" + a + "\n[PRINT]\nPdfDir=" + dir.toUtf8() + "/print\n";
        entrytest::writeFile(dir + "/Config.ini", config);
        entrytest::exportStaticData(server, dir + "/StaticData.bin");
        const QString source = QString::fromStdString(testsupport::sourcePath("host"));
        return runReplay(host, source + "/demo-login.ini", source + "/demo.replay", dir, 120000);
    }
};

TEST_F(DemoReplay, TheSessionRunsAndGivesTheSameOnBothStores) {
    const Result lite = run("SQLite");
    ASSERT_EQ(lite.exitCode, 0) << lite.err.toStdString();
    EXPECT_GT(lite.out.size(), 100) << lite.out.join("\n").toStdString();
    if (!testsupport::PgCluster::shared())
        GTEST_SKIP() << "PostgreSQL cannot start here: " << testsupport::PgCluster::unavailable();
    const Result post = run("PostgreSQL");
    EXPECT_EQ(post.exitCode, 0) << post.err.toStdString();
    // Line by line, so that a difference names its place in the session.
    const int n = static_cast<int>(std::max(lite.out.size(), post.out.size()));
    for (int i = 0; i < n; ++i) {
        const QString want = i < lite.out.size() ? lite.out[i] : "<end>";
        const QString got = i < post.out.size() ? post.out[i] : "<end>";
        if (want != got) {
            ADD_FAILURE() << "line " << i + 1 << " of the transcript\n  SQLite:     " << want.toStdString()
                          << "\n  PostgreSQL: " << got.toStdString();
            break;
        }
    }
}

}  // namespace
