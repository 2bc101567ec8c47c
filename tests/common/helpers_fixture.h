// The application, the server and the doubles shared by the picker and field helper tests.
#pragma once

#include "atmi/atmi.h"
#include "gateway/context.h"
#include "test_server.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <memory>
#include <ostream>

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace helperstest {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "common_helpers_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// One server for the whole suite, over db/schema.sql and tests/fixtures/common_helpers.sql.
// The helpers only read; the tests that send hostile input check that nothing changed.
class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/fixtures/common_helpers.sql")};
        server_ = std::make_unique<testsupport::TestServer>(options);
    }
    static void TearDownTestSuite() {
        atmi::tpterm();
        server_.reset();
    }
    void SetUp() override {
        app();
        atmi::tpterm();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));  // call log
        TGloble::addresses().PUBAddr = QString::fromStdString(server_->address());
        ui::setDialogs(&dialogs);
        ui::setCursor(&cursor);
    }
    void TearDown() override {
        ui::setDialogs(nullptr);
        ui::setCursor(nullptr);
        EXPECT_FALSE(cursor.isBusy()) << "a helper left the busy cursor on";
    }
    static testsupport::TestServer& server() { return *server_; }
    // The call log of this month under the current directory.
    static QString callLog() {
        QFile f(QStringLiteral("./log/") + QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ui::ScriptedDialogs dialogs;
    ui::RecordingCursor cursor;

private:
    static inline std::unique_ptr<testsupport::TestServer> server_;
};

}  // namespace helperstest
