// TTdeCon, the call log and the error texts against the real server.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/calllog.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "test_server.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace TGloble;
using testsupport::TestServer;

namespace {

// Three named services on the test server, besides the schema the statements below run against.
TestServer::Options gatewayOptions() {
    TestServer::Options o;
    o.schema = testsupport::sourcePath("tests/fixtures/gateway_schema.sql");
    // FIELD1 = number of rows; replies FIELD2 and FIELD3 that many times, FIELD4 once.
    o.registry.add("MTS_01_0001", {[](server::ServiceContext& c) {
                                       // Values go out with a blank on each side, and the tests
                                       // expect "name0", so reading them trims. For FIELD1 = 3,
                                       // FIELD3 carries "0", "10" and "20".
                                       const int n = std::stoi(server::requestField(c.request, 1));
                                       for (int r = 0; r < n; ++r) {
                                           c.reply.addUnbounded(fml::FIELD(2), " name" + std::to_string(r) + " ");
                                           c.reply.addUnbounded(fml::FIELD(3), std::to_string(r * 10));
                                       }
                                       c.reply.addUnbounded(fml::FIELD(4), "once");
                                       // The text given to success is what RetTxdMsg reports
                                       // afterwards, as NamedCallRowsFromOutputOccurrences checks.
                                       return server::ServiceOutcome::success("完成");
                                   },
                                   [](const fml::Buffer&) { return false; }, "test rows"});
    // Echoes every request field back, so a test sees what was sent.
    o.registry.add("MTS_01_0002", {[](server::ServiceContext& c) {
                                       for (auto id : c.request.fieldIds())
                                           for (int i = 0; i < c.request.occurrences(id); ++i)
                                               c.reply.addUnbounded(id, *c.request.get(id, i));
                                       return server::ServiceOutcome::success();
                                   },
                                   [](const fml::Buffer&) { return false; }, "echo"});
    // Records the fields it received in the table received.
    o.registry.add("MTS_01_0003", {[](server::ServiceContext& c) {
                                       for (auto id : c.request.fieldIds())
                                           for (int i = 0; i < c.request.occurrences(id); ++i) {
                                               // Each row holds the field's number counted from
                                               // FIELD(0) and the occurrence index, so FIELD1's
                                               // second value is stored as 1, 1, the pairs the
                                               // group_concat checks later read back.
                                               const std::string sql =
                                                   "insert into received values (" + std::to_string(id - fml::FIELD(0)) +
                                                   ", " + std::to_string(i) + ", '" + std::string(*c.request.get(id, i)) + "')";
                                               sqlite3_exec(c.db, sql.c_str(), nullptr, nullptr, nullptr);
                                           }
                                       return server::ServiceOutcome::success();
                                   },
                                   nullptr, "record"});
    return o;
}

// One log file per month under ./log of the current directory; a file that is not there reads as
// empty text.
QString readLog() {
    QFile f(QStringLiteral("./log/") + QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Each test runs in its own temporary current directory, so log files never mix. Scripted dialogs
// and a recording cursor are installed, and TearDown removes both again.
class GatewayTest : public ::testing::Test {
protected:
    GatewayTest() : server(gatewayOptions()) {}
    void SetUp() override {
        // Ends any connection a previous test left open, so each test makes its own.
        atmi::tpterm();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        addresses().PUBAddr = QString::fromStdString(server.address());
        ui::setDialogs(&dialogs);
        ui::setCursor(&cursor);
    }
    void TearDown() override {
        atmi::tpterm();
        ui::setDialogs(nullptr);
        ui::setCursor(nullptr);
    }
    // A gateway object set to the server, as a screen makes one.
    std::unique_ptr<TTdeCon> make(bool log = false) {
        auto q = std::make_unique<TTdeCon>();
        q->setLogFlag(log);
        q->setWsnAddr(addresses().PUBAddr);
        return q;
    }
    TestServer server;
    ui::ScriptedDialogs dialogs;
    ui::RecordingCursor cursor;
};

}  // namespace

// Only the first word decides, with leading blanks skipped and case ignored. The result is 0 for
// select, 1 for delete, update and insert, and 2 for everything else, including with, begin blocks
// and empty text. "selectx" still counts as select because only the leading letters are compared.
TEST(SqlKind, DecidesOnTheFirstLettersOnly) {
    struct Case {
        const char* sql;
        int kind;
    } cases[] = {{"  SELECT * from x", 0}, {"selectx", 0}, {"Delete from x", 1}, {"update x set a=1", 1},
                 {"INSERT into x values(1)", 1}, {"with a as (select 1) select * from a", 2},
                 {"begin null; end;", 2}, {"", 2}, {"create table x(a)", 2}};
    for (const auto& c : cases) EXPECT_EQ(TTdeCon::SqlKind(QString::fromUtf8(c.sql)), c.kind) << c.sql;
}

TEST(FieldIdOf, NumberAfterFieldOrFieldOne) {
    // Ids follow the number: FIELD10 is nine above FIELD1, and text after FIELD that is not a
    // number gives FIELD1's id.
    EXPECT_EQ(TTdeCon::FieldIdOf("FIELD1"), 167802161u);
    EXPECT_EQ(TTdeCon::FieldIdOf("FIELD10"), 167802170u);
    EXPECT_EQ(TTdeCon::FieldIdOf("FIELDX"), 167802161u);
}

// Known numbers get their text with the number appended in brackets; numbers outside the table
// give an empty string.
TEST(TuxErrorText, TableWithSuffixAndEmptyOutsideTheRange) {
    EXPECT_EQ(TuxErrorText(6), QStringLiteral("服务不存在或未启动！ [错误码：6]"));
    EXPECT_EQ(TuxErrorText(26), QStringLiteral("系统发生未知错误！ [错误码：26]"));
    EXPECT_EQ(TuxErrorText(13), QStringLiteral("事务超时！ [错误码：13]"));
    EXPECT_EQ(TuxErrorText(40), QString());
    EXPECT_EQ(TuxErrorText(-1), QString());
}

// Every transport error number with its text, typed from the operators' list; 26 repeats 0.
TEST(TuxErrorText, EveryErrorNumberGivesItsTextAndNumber) {
    const struct {
        int number;
        const char* text;
    } table[] = {
        {0, "系统发生未知错误！"},
        {1, "系统发生异常中断！"},
        {2, "非法的会话服务被调用！"},
        {3, "基于发送调用的模块化环境出错！"},
        {4, "非法参数传入！"},
        {5, "由于达到较大的异步请求，服务无法发送数据！"},
        {6, "服务不存在或未启动！"},
        {7, "操作系统发生异常或远程缓冲区已满！"},
        {8, "调用程序未获得合法的许可来完成请求任务！"},
        {9, "服务在非法的环境中（例如：服务器端）调用！"},
        {10, "服务或事务遇到异常错误（例如：传送了非法参数）！"},
        {11, "应用级系统错误，事务超时或中断！"},
        {12, "BEA Tuxedo 系统错误，错误信息已写入日志文件！"},
        {13, "事务超时！"},
        {14, "服务器端无法支持当前事务！"},
        {15, "接受数据信号错误！"},
        {16, "资源管理器无法正确结束！"},
        {17, "传入了非法的数据类型或子类型！"},
        {18, "输出了非法的数据类型或子类型！"},
        {19, "配置文件中指定了不同的TUXCONFIG环境变量！"},
        {20, "由于某些错误，关于事务的工作任务启动完成！"},
        {21, "由于启动原因，关于事务的工作任务启动部分完成或中断！"},
        {22, "非法事件发生！"},
        {23, "由于事件中断的某些原因，数据传输失败！"},
        {24, "从指定的队列中输出消息失败，具体原因可查看路由结构！"},
        {25, "管理级请求失败！"},
        {26, "系统发生未知错误！"},
    };
    // Twenty-seven entries, one for each number from 0 to 26, so the loop covers the whole range.
    ASSERT_EQ(std::size(table), std::size_t(27));
    for (const auto& e : table)
        EXPECT_EQ(TuxErrorText(e.number),
                  QString::fromUtf8(e.text) + QStringLiteral(" [错误码：") + QString::number(e.number) + QStringLiteral("]"))
            << e.number;
    // Numbers just outside and far outside the range, on both sides.
    for (int n : {-26, -1, 27, 40, 1000}) EXPECT_EQ(TuxErrorText(n), QString()) << n;
}

// A select goes to MPubService even with leading blanks and upper case. Names match whatever their
// case, and FieldByIndex counts from zero, so index 2 is the third column. After the third Next
// the walk is past the last of three rows: Eof turns true and Cur is 3.
TEST_F(GatewayTest, SelectWithBlanksAndUpperCaseGoesToMPubService) {
    auto q = make();
    q->setSql(QStringLiteral("   SELECT staff_id, staff_name, salary FROM staff ORDER BY staff_id"));
    q->Open();
    EXPECT_EQ(q->ServiceName(), QStringLiteral("MPubService"));
    ASSERT_TRUE(q->Active()) << q->RetTxdMsg().toStdString();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldCount(), 3);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("staff_name")), QStringLiteral("张三"));
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("STAFF_NAME")), QStringLiteral("李四"));  // trimmed
    EXPECT_EQ(q->FieldByIndex(2), QStringLiteral("980"));
    q->Next();
    EXPECT_FALSE(q->Eof());
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->Cur(), 3);
    // An unknown name throws an Error whose message is the name followed by "不存在!".
    EXPECT_THROW(q->FieldByName(QStringLiteral("nosuch")), Error);
    try {
        q->FieldByName(QStringLiteral("nosuch"));
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("nosuch不存在!"));
    }
}

// Queries starting with "with" and begin blocks go to MExecSqlDB instead. Names then gives the
// column list in upper case, so the alias n is listed as N.
TEST_F(GatewayTest, WithQueryGoesToMExecSqlDBAndReadsTheColumnList) {
    auto q = make();
    q->setSql(QStringLiteral("with s as (select staff_id from staff) select count(*) n from s"));
    q->Open();
    EXPECT_EQ(q->ServiceName(), QStringLiteral("MExecSqlDB"));
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->Names(), std::vector<QString>{QStringLiteral("N")});
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("n")), QStringLiteral("3"));
    auto block = make();
    block->setSql(QStringLiteral("begin update staff set salary = salary; end;"));
    block->Open();
    EXPECT_EQ(block->ServiceName(), QStringLiteral("MExecSqlDB"));
}

// A data change goes through MPubService but returns no columns, so FieldCount is 0, Active false
// and RecordCount -1. RetTxdCode 0 and the server's table show the update was still made.
TEST_F(GatewayTest, DmlHasNoColumnsSoActiveStaysFalse) {
    auto q = make();
    q->setSql(QStringLiteral("update staff set salary = 1 where staff_id = 'S003'"));
    q->Open();
    EXPECT_EQ(q->ServiceName(), QStringLiteral("MPubService"));
    EXPECT_EQ(q->FieldCount(), 0);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->RecordCount(), -1);
    EXPECT_EQ(q->RetTxdCode(), 0);
    EXPECT_EQ(server.scalar("select salary from staff where staff_id = 'S003'"), "1");
}

// A select with no rows is still active, and reading a field there gives an empty string instead
// of throwing.
TEST_F(GatewayTest, EmptySelectIsActiveWithNoRows) {
    auto q = make();
    q->setSql(QStringLiteral("select staff_id from staff where 1 = 0"));
    q->Open();
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 0);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("staff_id")), QString());
}

// A failed statement keeps the server's error text in RetTxdMsg and sets RetTxdCode to -1.
TEST_F(GatewayTest, FailedStatementKeepsTheServerMessage) {
    auto q = make();
    q->setSql(QStringLiteral("select * from no_such_table"));
    q->Open();
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->RetTxdMsg().contains(QStringLiteral("no_such_table"))) << q->RetTxdMsg().toStdString();
    EXPECT_EQ(q->RetTxdCode(), -1);
}

// Names are trimmed before the duplicate check, so " FIELD1 " collides with FIELD1, and a blank
// name throws as well.
TEST_F(GatewayTest, ParameterNamesMustBeUniqueAndNotBlank) {
    TTdeCon q;
    q.AddParam(QStringLiteral("FIELD1"), ptInput);
    try {
        q.AddParam(QStringLiteral(" FIELD1 "), ptOutput);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("FIELD1已经存在"));
    }
    EXPECT_THROW(q.AddParam(QStringLiteral("  "), ptInput), Error);
    EXPECT_NO_THROW(q.AddParam(QStringLiteral("field1"), ptInput));  // names compare with case
}

// RecordCount is the number of occurrences returned for the outputs, here 3 or 1. FieldCount
// counts all three parameters, the input included.
TEST_F(GatewayTest, NamedCallRowsFromOutputOccurrences) {
    for (const auto& [rows, expected] : {std::pair{3, 3}, std::pair{1, 1}}) {
        auto q = make();
        q->AddParam(QStringLiteral("FIELD1"), ptInput);
        q->AddParam(QStringLiteral("FIELD2"), ptOutput);
        q->AddParam(QStringLiteral("FIELD3"), ptOutput);
        q->setServiceName(QStringLiteral("MTS_01_0001"));
        q->SetParamValue(0, QString::number(rows));
        q->setActive(true);
        ASSERT_TRUE(q->Active()) << q->RetTxdMsg().toStdString();
        EXPECT_EQ(q->RetTxdMsg(), QStringLiteral("完成"));
        EXPECT_EQ(q->RecordCount(), expected);
        EXPECT_EQ(q->FieldCount(), 3);
        q->First();
        EXPECT_EQ(q->FieldByName(QStringLiteral("FIELD2")), QStringLiteral("name0"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("FIELD1")), QString());  // input positions stay empty
        if (rows == 3) {
            q->Next();
            q->Next();
            // Third row, so FIELD3 carries 2 * 10.
            EXPECT_EQ(q->FieldByName(QStringLiteral("field3")), QStringLiteral("20"));
        }
        q->Close();
        q->Disconnect();
    }
}

// Only input parameters that were given a value are sent: FIELD2 is output, FIELD3 and FIELD5 get
// no value, and OTHER's value is expected not to arrive. Occurrences follow the order of the
// SetParamValue calls, not the parameter list. FIELDX maps to FIELD1 and is set before FIELD1
// itself, so it arrives as occurrence 0 and "one" as occurrence 1.
TEST_F(GatewayTest, OnlyInputParametersAreSentInTheOrderTheyAreSet) {
    auto q = make();
    for (int i = 1; i <= 6; ++i) q->AddParam(QStringLiteral("FIELD%1").arg(i), i == 2 ? ptOutput : ptInput);
    q->AddParam(QStringLiteral("FIELDX"), ptInputOutput);
    q->AddParam(QStringLiteral("OTHER"), ptInputOutput);
    q->setServiceName(QStringLiteral("MTS_01_0003"));
    q->SetParamValue(1, QStringLiteral("output: not sent"));
    q->SetParamValue(5, QStringLiteral("six"));
    q->SetParamValue(3, QStringLiteral("four"));
    q->SetParamValue(6, QStringLiteral("x goes to FIELD1"));
    q->SetParamValue(7, QStringLiteral("not a FIELD: not sent"));
    q->SetParamValue(0, QStringLiteral("one"));
    q->setActive(true);
    EXPECT_EQ(server.scalar("select group_concat(field || ':' || occ || '=' || value, ' | ') from "
                            "(select * from received order by field, occ)"),
              "1:0=x goes to FIELD1 | 1:1=one | 4:0=four | 6:0=six");
}

// The statement carries a 10000-character literal, and the value read back must be the whole of
// it.
TEST_F(GatewayTest, AStatementOfAnyLengthArrivesWhole) {
    const QString literal(10000, QLatin1Char('x'));
    auto q = make();
    q->setSql(QStringLiteral("select '") + literal + QStringLiteral("' as v from staff where staff_id = 'S001'"));
    q->Open();
    ASSERT_TRUE(q->Active()) << q->RetTxdMsg().toStdString();
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("v")), literal);
}

TEST_F(GatewayTest, ParametersBeyondTheRequestBufferArriveWhole) {
    // Together far more than the 8192 bytes the request buffer starts with.
    auto q = make();
    q->AddParam(QStringLiteral("FIELD1"), ptInput);
    q->AddParam(QStringLiteral("FIELD2"), ptInput);
    q->AddParam(QStringLiteral("FIELD3"), ptInput);
    q->setServiceName(QStringLiteral("MTS_01_0003"));
    // 6000 bytes here plus 9000 for the three-byte characters below, 15000 in all before "last".
    q->SetParamValue(0, QString(6000, QLatin1Char('a')));
    q->SetParamValue(1, QString(3000, QChar(0x6536)));  // 收, three bytes each
    q->SetParamValue(2, QStringLiteral("last"));
    q->setActive(true);
    EXPECT_EQ(server.scalar("select group_concat(field || ':' || length(value) || ':' || substr(value, 1, 1), ' | ') "
                            "from (select * from received order by field, occ)"),
              "1:6000:a | 2:3000:收 | 3:4:l");
}

// A second Open on the same object replaces the earlier result. Three rows and two columns become
// one row and one column, and index 1, valid before, now reads empty.
TEST_F(GatewayTest, ASecondOpenOnTheSameObjectResizesTheResult) {
    auto q = make();
    q->setSql(QStringLiteral("select staff_id, staff_name from staff"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    q->setSql(QStringLiteral("select site_id from staff where staff_id = 'S003'"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldCount(), 1);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("site_id")), QStringLiteral("0102"));
    EXPECT_EQ(q->FieldByIndex(1), QString());
    EXPECT_TRUE(q->Eof());
}

// Open shows the busy cursor at least once and turns it off before returning. During the walk it
// is on again, and it goes off once Next passes the last row.
TEST_F(GatewayTest, BusyCursorIsRestoredAfterOpenAndAtTheEndOfAWalk) {
    auto q = make();
    q->setSql(QStringLiteral("select staff_id from staff"));
    q->Open();
    EXPECT_FALSE(cursor.isBusy());
    EXPECT_GE(cursor.timesShown(), 1);
    q->First();
    q->Next();
    EXPECT_TRUE(cursor.isBusy());  // stays on while the screen walks
    q->Next();
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_FALSE(cursor.isBusy());
}

// ./log does not exist yet because the test runs in a fresh directory, so every line read comes
// from this one logged Open, which writes three. The first line's text is itself a timestamp, and
// the second ends with return code 0 and a blank.
TEST_F(GatewayTest, CallLogLinesOfARequestAndTheMonthFile) {
    ASSERT_FALSE(QDir(QStringLiteral("log")).exists());
    auto q = make(true);
    q->setSql(QStringLiteral("select staff_id from staff"));
    q->Open();
    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << readLog().toStdString();
    const QString prefix = QStringLiteral(" ") + QString::fromStdString(server.address()) + QStringLiteral(" MPubService  ");
    // yyyy-mm-dd hh:mm:ss <address> <service><two blanks><text>
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    for (const QString& l : lines) {
        EXPECT_TRUE(stamp.match(l.left(19)).hasMatch()) << l.toStdString();
        EXPECT_EQ(l.mid(19, prefix.size()), prefix) << l.toStdString();
    }
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("返回码:0 "))) << lines[1].toStdString();
    EXPECT_TRUE(stamp.match(lines[0].mid(19 + prefix.size())).hasMatch());
    // Without the flag nothing is written.
    auto quiet = make(false);
    quiet->setSql(QStringLiteral("select 1 from staff"));
    quiet->Open();
    EXPECT_EQ(readLog().count(QLatin1Char('\n')), 3);
}

// Stages 2 and 6 have descriptions; 8 has none. They are read through MPubService with logging on:
// this test's fresh directory afterwards holds an MPubService line with return code 0.
TEST_F(GatewayTest, LookupErrorDescReadsTheStageDescription) {
    EXPECT_EQ(LookupErrorDesc(2), QStringLiteral("初始化客户端失败"));
    EXPECT_EQ(LookupErrorDesc(6), QStringLiteral("开始事务失败"));
    EXPECT_EQ(LookupErrorDesc(8), QString());
    EXPECT_TRUE(readLog().contains(QStringLiteral("MPubService  返回码:0")));
}

// With the server stopped before the object is made, it never connects. Open fails with
// "Tpinit失败!", and the log line adds the error name TPESYSTEM.
TEST_F(GatewayTest, StoppedServerGivesTheGatewayFailureTextsAndLogLines) {
    server.stop();
    auto q = make(true);
    EXPECT_FALSE(q->Connected());
    q->setSql(QStringLiteral("select 1 from staff"));
    q->Open();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->RetTxdMsg(), QStringLiteral("Tpinit失败!"));
    EXPECT_TRUE(readLog().contains(QStringLiteral("Tpinit失败!错误描述:TPESYSTEM"))) << readLog().toStdString();
}

// Here the connection is made first and the server is stopped only before the call. The call fails
// with "呼叫服务失败!", and the error is put to the user in one input dialog whose recorded answer is
// the number of TPESYSTEM.
TEST_F(GatewayTest, ConnectionLostBeforeANamedCallShowsTheErrorNumberAndFails) {
    auto q = make(true);
    ASSERT_TRUE(q->Connected());
    q->AddParam(QStringLiteral("FIELD1"), ptInput);
    q->AddParam(QStringLiteral("FIELD2"), ptOutput);
    q->setServiceName(QStringLiteral("MTS_01_0001"));
    q->SetParamValue(0, QStringLiteral("2"));
    server.stop();
    q->setActive(true);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->RetTxdMsg(), QStringLiteral("呼叫服务失败!"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::ScriptedDialogs::Shown::Input);
    EXPECT_EQ(dialogs.shown()[0].answer, QString::number(atmi::TPESYSTEM));
    EXPECT_TRUE(readLog().contains(QStringLiteral("MTS_01_0001  呼叫服务失败!")));
}

TEST_F(GatewayTest, NamedCallWithoutParametersSendsNothing) {
    auto q = make();
    q->setServiceName(QStringLiteral("MTS_01_0001"));
    q->setActive(true);
    EXPECT_TRUE(q->Active());  // the assigned value, nothing sent
    EXPECT_EQ(q->RecordCount(), 0);
}
