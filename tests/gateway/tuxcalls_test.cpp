// The queued-field calls and the direct call kit against the real server.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "test_server.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace TGloble;
using testsupport::TestServer;
using Shown = ui::ScriptedDialogs::Shown;

namespace {

// Both the fixture's in-process server and the child servers that ServerProcess starts load this
// schema, so all of them have the same tables.
std::string schema() { return testsupport::sourcePath("tests/fixtures/txcalls_schema.sql"); }

// A fresh set of options is built each time it is called. The extra MTS_01_0003 handler writes one
// row for every occurrence of every request field and does not check the statement results. It
// always reports success, so the test that calls it fails only on what the rows contain.
TestServer::Options options() {
    TestServer::Options o;
    o.schema = schema();
    // Records the fields it received, in the table received.
    o.registry.add("MTS_01_0003", {[](server::ServiceContext& c) {
                                       // The outer loop walks the field ids and the inner loop
                                       // walks each id's occurrences. A field queued twice
                                       // therefore gives rows with occ 0 and occ 1.
                                       for (auto id : c.request.fieldIds())
                                           for (int i = 0; i < c.request.occurrences(id); ++i) {
                                               sqlite3_stmt* st = nullptr;
                                               sqlite3_prepare_v2(c.db, "insert into received values (?, ?, ?)", -1, &st, nullptr);
                                               // The field number is stored relative to FIELD(0).
                                               // FIELD(2) is stored as 2, which the queued-fields
                                               // test expects as "2:0" and "2:1".
                                               sqlite3_bind_int(st, 1, int(id - fml::FIELD(0)));
                                               sqlite3_bind_int(st, 2, i);
                                               const auto v = *c.request.get(id, i);
                                               // SQLITE_TRANSIENT makes SQLite copy the bytes,
                                               // because v is gone after this iteration.
                                               sqlite3_bind_text(st, 3, v.data(), int(v.size()), SQLITE_TRANSIENT);
                                               sqlite3_step(st);
                                               sqlite3_finalize(st);
                                           }
                                       return server::ServiceOutcome::success();
                                   },
                                   nullptr, "record"});
    return o;
}

class TuxCallsTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts its own server from the same
    // options.
    TuxCallsTest() : server(options()) {}
    // tpterm runs first so that a connection left by an earlier test, or by the direct kit, does
    // not carry over. Each test also gets its own working directory and its own scripted dialogs.
    // ClearFields starts the test with an empty field queue.
    void SetUp() override {
        atmi::tpterm();
        QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir()));
        addr = QString::fromStdString(server.address());
        addresses().PUBAddr = addr;
        ui::setDialogs(&dialogs);
        ClearFields();
    }
    // An open transaction is aborted before tpterm, so a test that stops midway leaves no pending
    // work. Dialogs are detached last so that boxes shown during teardown are still recorded.
    void TearDown() override {
        if (atmi::tpgetlev()) atmi::tpabort(0);
        atmi::tpterm();
        ui::setDialogs(nullptr);
    }
    // Queues seven values as fields 1 to 7, with the order in field 1 and the last two left empty.
    // The tests call MBM_04_0035 with these fields and expect the order to appear as an ework_id
    // that prints() reports.
    void queuePrint(const QString& order) {
        const QStringList values{order, QStringLiteral("1"), QStringLiteral("0101"), QStringLiteral("S001"),
                                 QStringLiteral("1"), QString(), QString()};
        for (int i = 0; i < values.size(); ++i) PutField(i + 1, values[i]);
    }
    // Returns the ework_id values sorted and joined with commas. The tests compare it with "" when
    // the table has no rows.
    std::string prints() { return server.scalar("select group_concat(ework_id, ',') from (select ework_id from tbm_bill_print order by ework_id)"); }

    TestServer server;
    ui::ScriptedDialogs dialogs;
    QString addr;
};

}  // namespace

// The reply message is trimmed and wins when it is non-blank. Otherwise the transport text is
// shown after the service name. Otherwise, as for " " and "", a fixed text naming the service is
// used. TuxCallFailureText joins prefix, message, a blank line and the service; with an empty
// message the fourth argument takes the message's place.
TEST(CallFailureText, ReplyMessageThenTransportTextThenFixedText) {
    EXPECT_EQ(CallFailureText("MBM_04_0035", "  余额不足 ", "x"), QStringLiteral("余额不足"));
    EXPECT_EQ(CallFailureText("MBM_04_0035", "", QStringLiteral("事务超时！ [错误码：13]")),
              QStringLiteral("服务:MBM_04_0035\r错误信息：事务超时！ [错误码：13]"));
    EXPECT_EQ(CallFailureText("MBM_04_0035", " ", ""), QStringLiteral("服务:[MBM_04_0035]发生异常，请与系统管理员联系！"));
    EXPECT_EQ(TuxCallFailureText("MBM_06_0011", "修改失败：", "规则不存在", "t"),
              QStringLiteral("修改失败：规则不存在\r\n\r\nMBM_06_0011"));
    EXPECT_EQ(TuxCallFailureText("MBM_06_0011", "修改失败：", "", "t"), QStringLiteral("修改失败：\r\nt\r\nMBM_06_0011"));
}

// Each of mkModified, mkAdded and mkDeleted shows one 系统提示 box, and kind 4 shows none. Four
// successful calls therefore leave three boxes, in call order.
TEST_F(TuxCallsTest, QueuedCallWithNoFieldsAndSuccessTexts) {
    ASSERT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, mkModified));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("修改数据成功！"));
    EXPECT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, mkAdded));
    EXPECT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, mkDeleted));
    EXPECT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, 4));  // no text of its own
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("新增数据成功！"));
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("删除数据成功！"));
}

// The leading and trailing spaces of " one " are gone when the field arrives, since it is recorded
// as "one". Queuing field 2 twice keeps both values, in queue order.
TEST_F(TuxCallsTest, QueuedFieldsArriveInOrderAndTheListIsEmptiedAfterwards) {
    PutField(1, QStringLiteral(" one "));
    PutField(2, QStringLiteral("two"));
    PutField(3, QStringLiteral("three"));
    PutField(2, QStringLiteral("two again"));
    ASSERT_TRUE(CallNamedService(addr, nullptr, "MTS_01_0003", 1048576, 4));
    EXPECT_TRUE(QueuedFields().empty());
    EXPECT_EQ(server.scalar("select group_concat(field || ':' || occ || '=' || value, ' | ') from "
                            "(select * from received order by field, occ)"),
              "1:0=one | 2:0=two | 2:1=two again | 3:0=three");
    // A failed call empties the list too.
    PutField(1, QStringLiteral("fail"));
    // The same service that succeeded in the earlier tests fails here, and "fail" is the only
    // field queued.
    EXPECT_FALSE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, mkSilentFailure));
    EXPECT_TRUE(QueuedFields().empty());
    EXPECT_TRUE(dialogs.shown().empty());  // kind 99: no failure box
}

// The 11-character name passes with no box. The 12-character name first gets a warning and is then
// still sent, and the server's "no such service" (code 6) becomes a second box.
TEST_F(TuxCallsTest, LongServiceNamesAreWarnedButStillCalled) {
    EXPECT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, 4));  // 11 characters
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(CallNamedService(addr, nullptr, "MTS_00_00012", 1048576, 4));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Service名称过长！"));
    EXPECT_EQ(dialogs.shown()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("服务:MTS_00_00012\r错误信息：服务不存在或未启动！ [错误码：6]"));
}

// The first failure carries its own text in field 2, which is shown alone with an Information
// icon. The second has no text, so the transport message with code 11 is shown after the service
// name.
TEST_F(TuxCallsTest, FailedCallShowsTheServerMessageOrTheTransportText) {
    PutField(1, QStringLiteral("fail"));
    PutField(2, QStringLiteral("该定单已收费"));
    EXPECT_FALSE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, 4));
    PutField(1, QStringLiteral("fail"));
    EXPECT_FALSE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, 4));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("该定单已收费"));
    EXPECT_EQ(dialogs.shown()[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.shown()[1].text,
              QStringLiteral("服务:MTS_00_0001\r错误信息：应用级系统错误，事务超时或中断！ [错误码：11]"));
}

// Port 1 on localhost does not accept connections, so client setup fails. The plain call and the
// transaction call both report only the stage description.
TEST_F(TuxCallsTest, UnreachableAddressShowsTheStageDescription) {
    EXPECT_FALSE(CallNamedService(QStringLiteral("127.0.0.1:1"), nullptr, "MTS_00_0001", 1048576, 4));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("客户端初始化失败"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("系统提示"));
    EXPECT_FALSE(CallNamedServiceInTrans(QStringLiteral("127.0.0.1:1"), nullptr, "MTS_00_0001", 30, 1048576,
                                         tmBeginCallCommit, 0));
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("客户端初始化失败"));
}

// tmBeginCall opens the transaction, tmCall adds to it and tmCallCommit commits it. All three rows
// appear only after the commit. Only the final call asks for a success text. tpgetlev returns to 0
// once the commit is done.
TEST_F(TuxCallsTest, ModeOneThenModeThreeCommitTogether) {
    queuePrint(QStringLiteral("A1"));
    ASSERT_TRUE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmBeginCall, 4));
    queuePrint(QStringLiteral("A2"));
    ASSERT_TRUE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmCall, 4));
    EXPECT_EQ(prints(), "");  // not yet committed
    queuePrint(QStringLiteral("A3"));
    ASSERT_TRUE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmCallCommit, mkAdded));
    EXPECT_EQ(prints(), "A1,A2,A3");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("新增数据成功！"));
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

// The failing call still gets its own box. The later tmCallCommit also returns false, and B1 is
// not kept, so the first failure rules out the commit. The diagnostic log is checked as well, and
// it must stay empty.
TEST_F(TuxCallsTest, AFailureInsideTheTransactionLeavesNothing) {
    queuePrint(QStringLiteral("B1"));
    ASSERT_TRUE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmBeginCall, 4));
    PutField(1, QStringLiteral("fail"));
    PutField(2, QStringLiteral("拒绝"));
    PutField(3, QStringLiteral("written by the failing call"));
    EXPECT_FALSE(CallNamedServiceInTrans(addr, nullptr, "MTS_00_0001", 30, 1048576, tmCall, 4));
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("拒绝"));
    queuePrint(QStringLiteral("B3"));
    EXPECT_FALSE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmCallCommit, 4));
    EXPECT_EQ(prints(), "");
    EXPECT_EQ(server.scalar("select count(*) from tsm_diagnostic_log"), "0");
}

// The earlier plain call leaves an open connection with no transaction level. Both continuing
// modes must refuse to run in that state instead of writing outside a transaction.
TEST_F(TuxCallsTest, ModesTwoAndThreeWithoutAnOpenTransactionWriteNothing) {
    // A connection is open (as a gateway read leaves it) but no transaction.
    ASSERT_TRUE(CallNamedService(addr, nullptr, "MTS_00_0001", 1048576, 4));
    // Each mode shows 开始事务失败 and writes nothing. The queued fields are still emptied, as the check
    // after the loop shows.
    for (int mode : {tmCall, tmCallCommit}) {
        queuePrint(QStringLiteral("E1"));
        EXPECT_FALSE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, mode, 4));
        EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("开始事务失败"));
    }
    EXPECT_EQ(prints(), "");
    EXPECT_TRUE(QueuedFields().empty());
}

// A single call in mode tmBeginCallCommit begins, calls and commits, and leaves no transaction
// open.
TEST_F(TuxCallsTest, ModeZeroBeginsCallsAndCommits) {
    queuePrint(QStringLiteral("C1"));
    ASSERT_TRUE(CallNamedServiceInTrans(addr, nullptr, "MBM_04_0035", 30, 1048576, tmBeginCallCommit, 4));
    EXPECT_EQ(prints(), "C1");
    EXPECT_EQ(atmi::tpgetlev(), 0);
}

TEST_F(TuxCallsTest, DirectKitTwoStepsCommitTogetherOrNotAtAll) {
    // Buffers are freed only after a successful call, because a failed TuxCall frees them itself,
    // as the reply check later shows. The service name is passed with spaces around it, yet the
    // failure box ends in the bare name.
    auto step = [](const QString& sql) {
        if (!TuxAllocBuffers(102400)) return false;
        TuxAddField(fml::FIELD(1), sql);
        const bool ok = TuxCall(QStringLiteral(" MExecSqlDBTw "), QStringLiteral("修改失败："), nullptr);
        if (ok) TuxFreeBuffers();
        return ok;
    };
    // The fixture's SetUp already ran tpterm, and this one also covers any state left by the
    // lambda's definition order. TuxAttachBegin is given no open connection to reuse.
    atmi::tpterm();
    ASSERT_TRUE(TuxAttachBegin(addr));
    ASSERT_TRUE(step(QStringLiteral("insert into tsm_diagnostic_log (note) values ('one')")));
    ASSERT_TRUE(step(QStringLiteral("insert into tsm_diagnostic_log (note) values ('two')")));
    // Both inserts are still uncommitted here, so the server's own connection sees no rows.
    EXPECT_EQ(server.scalar("select count(*) from tsm_diagnostic_log"), "0");
    ASSERT_TRUE(TuxCommit());
    EXPECT_EQ(server.scalar("select group_concat(note) from tsm_diagnostic_log"), "one,two");

    // In the second transaction the bad insert fails, and "three" is lost with it. TuxCommit then
    // returns false, and the table still holds only the rows of the first commit.
    ASSERT_TRUE(TuxAttachBegin30(addr));
    ASSERT_TRUE(step(QStringLiteral("insert into tsm_diagnostic_log (note) values ('three')")));
    EXPECT_FALSE(step(QStringLiteral("insert into no_such_table values (1)")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("提示信息"));
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("修改失败：no such table")));
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QStringLiteral("\r\n\r\nMExecSqlDBTw")));
    EXPECT_EQ(TuxReply(), nullptr);  // freed by the failed call
    EXPECT_FALSE(TuxCommit());       // nothing left to commit
    EXPECT_EQ(server.scalar("select group_concat(note) from tsm_diagnostic_log"), "one,two");
}

// Field 8 of the reply can be read after TuxCall and before TuxFreeBuffers. After the free,
// TuxReply is null, yet the transaction can still be committed. The committed row shows fields 2,
// 3 and 4 as bill_type, site_id and staff_id.
TEST_F(TuxCallsTest, DirectKitReplyIsReadableUntilFreed) {
    ASSERT_TRUE(TuxAttachBegin(addr));
    ASSERT_TRUE(TuxAllocBuffers(102400));
    const QStringList values{QStringLiteral("D1"), QStringLiteral("2"), QStringLiteral("0101"), QStringLiteral("S001"),
                             QStringLiteral("1")};
    for (int i = 0; i < values.size(); ++i) ASSERT_TRUE(TuxAddField(fml::FIELD(i + 1), values[i]));
    ASSERT_TRUE(TuxCall(QStringLiteral("MBM_04_0035"), QString(), nullptr));
    EXPECT_EQ(TuxReplyField(fml::FIELD(8)), QStringLiteral("1"));
    TuxFreeBuffers();
    EXPECT_EQ(TuxReply(), nullptr);
    ASSERT_TRUE(TuxCommit());
    EXPECT_EQ(server.scalar("select bill_type || '/' || site_id || '/' || staff_id from tbm_bill_print"), "2/0101/S001");
}

// The server killed between the call and the commit: nothing is half-written and the
// client reports a failure instead of hanging.
class ServerProcess {
public:
    // The child sends its stdout to a file and runs the server binary on port 0. If exec fails it
    // exits with 127. The parent reads the first line of that file up to 100 times, 50 ms apart
    // (about 5 s). It keeps the word after "on " as the address, and leaves address_ empty if none
    // appears.
    explicit ServerProcess(const std::string& db) {
        out_ = testsupport::makeTempDir() + "/server.out";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::execl(ZORVIK_SERVER, ZORVIK_SERVER, "--listen", "127.0.0.1:0", "--db", db.c_str(), "--schema",
                    schema().c_str(), "--log-level", "warn", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && address_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(out_);
            std::string line;
            if (std::getline(in, line)) {
                const auto at = line.find("on ");
                const auto sp = line.find(' ', at + 3);
                if (at != std::string::npos) address_ = line.substr(at + 3, sp - at - 3);
            }
        }
    }
    // kill sets pid_ to -1 after waitpid reaps the child, so a kill(SIGKILL) in the test followed
    // by this SIGTERM signals the process only once.
    ~ServerProcess() { kill(SIGTERM); }
    void kill(int sig) {
        if (pid_ > 0) {
            ::kill(pid_, sig);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    QString address() const { return QString::fromStdString(address_); }

private:
    pid_t pid_ = -1;
    std::string out_;
    std::string address_;
};

// Three servers share one database file. The first is killed after tmBeginCall, and the second
// after the direct kit's call. The block ends both of them before a third server reads the file.
// The third server counts the rows of both tables, and 0 means neither transaction left a row.
TEST_F(TuxCallsTest, ServerKilledBetweenCallAndCommitLeavesNothing) {
    const std::string db = testsupport::makeTempDir() + "/killed.db";
    {
        ServerProcess p(db);
        ASSERT_FALSE(p.address().isEmpty());
        queuePrint(QStringLiteral("K1"));
        ASSERT_TRUE(CallNamedServiceInTrans(p.address(), nullptr, "MBM_04_0035", 30, 1048576, tmBeginCall, 4));
        p.kill(SIGKILL);
        const auto started = std::chrono::steady_clock::now();
        queuePrint(QStringLiteral("K2"));
        // The server is already gone, so this call must fail, and do it well within 20 seconds,
        // while still showing a box.
        EXPECT_FALSE(CallNamedServiceInTrans(p.address(), nullptr, "MBM_04_0035", 30, 1048576, tmCallCommit, 4));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_FALSE(dialogs.shown().empty());
        // The direct kit alike.
        ServerProcess q(db);
        ASSERT_TRUE(TuxAttachBegin(q.address()));
        ASSERT_TRUE(TuxAllocBuffers(102400));
        TuxAddField(fml::FIELD(1), QStringLiteral("insert into tsm_diagnostic_log (note) values ('lost')"));
        ASSERT_TRUE(TuxCall(QStringLiteral("MExecSqlDBTw"), QString(), nullptr));
        TuxFreeBuffers();
        q.kill(SIGKILL);
        // The commit is sent to a server that no longer exists, so it has to fail.
        EXPECT_FALSE(TuxCommit());
    }
    ServerProcess again(db);
    // A bare atmi client is used here, so the check does not depend on the gateway calls under
    // test.
    atmi::Client c;
    ASSERT_EQ(c.open(again.address().toStdString()), 0);
    fml::Buffer req(4096), rep(512);
    req.add(fml::SQLTEXT, "select (select count(*) from tbm_bill_print) + (select count(*) from tsm_diagnostic_log) from dual");
    ASSERT_EQ(c.call("MPubService", req, rep, 0), 0);
    // The count query's single result arrives in reply field 1.
    EXPECT_EQ(std::string(*rep.get(fml::FIELD(1), 0)), "0");
}
