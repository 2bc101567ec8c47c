// The server, login and doubles of the invoice, refund and supplement screen tests: the demo
// city with tests/refunds/bills.sql, the demo login of the centre hall (city 01, branch
// 01000001, site 01000011, staff 010001), the print recorder.
#pragma once

#include "dialogs_fixture.h"

#include "ui/printing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>

namespace billingtest {

// Each test gets its own TestServer over the two SQL fixtures, a fresh working directory, a reset
// global login, a small parameter table and the three UI doubles; TearDown undoes SetUp.
class BillingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ends any ATMI client session left from an earlier test before the global addresses are
        // pointed at this test's new server.
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("db/demo.sql"), testsupport::sourcePath("tests/refunds/bills.sql")};
        server_ = std::make_unique<testsupport::TestServer>(options);
        // ASSERT_TRUE in SetUp stops the test if the temporary directory cannot become current, so
        // relative paths written by the screens never land in the previous test's directory.
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        TGloble::addresses().PUBAddr = QString::fromStdString(server_->address());
        TGloble::addresses().TBMAddr = QString::fromStdString(server_->address());
        TGloble::LoginContext& login = TGloble::login();
        // Resetting the whole login before filling it keeps fields set by an earlier test, such as
        // operateid, from carrying over.
        login = {};
        login.cityid = QStringLiteral("01");
        login.gs_PBranch_Cur = QStringLiteral("01000001");
        login.gs_PSite_Cur = QStringLiteral("01000011");
        login.gs_PSiteName_Cur = QStringLiteral("中心营业厅");
        login.StaffId = QStringLiteral("010001");
        login.BureauId = QStringLiteral("0101");
        // Rows are para_id, code, name; paramTable packs them in the length-prefixed layout that
        // StaticData loads.
        TGloble::StaticData::LoadBytes(dialogstest::paramTable({
            {"056", "0", "未缴费"}, {"056", "1", "已收费"}, {"056", "2", "部分收费"}, {"056", "3", "划入下月"},
            {"059", "01", "现金"}, {"059", "02", "支票"},
            {"057", "01", "多收费用"}, {"057", "02", "用户撤单"},
            {"066", "01", "营业直接收取"}, {"066", "02", "划入下月"}, {"066", "05", "免费"},
        }));
        ui::setDialogs(&dialogs);
        ui::setCursor(&cursor);
        ui::setPrinting(&printer);
    }
    void TearDown() override {
        // The globals are cleared before the fixture's own double members are destroyed, so no
        // global keeps a pointer to a freed object.
        ui::setDialogs(nullptr);
        ui::setCursor(nullptr);
        ui::setPrinting(nullptr);
        TGloble::StaticData::Unload();
        // The session is ended while the server still runs; only then is the server destroyed.
        atmi::tpterm();
        server_.reset();
    }

    // The rows of a statement on the server's database (SQL valid on SQLite and PostgreSQL),
    // columns joined by "|".
    QStringList db(const std::string& sql) {
        // Returns the rows collected so far; if the query throws, a non-fatal failure records the
        // message with the SQL and the test carries on.
        QStringList out;
        try {
            for (const auto& r : server_->query(sql)) {
                QStringList row;
                for (const auto& v : r) row << QString::fromStdString(v);
                out << row.join(QLatin1Char('|'));
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql;
        }
        return out;
    }

    QStringList shownTexts() const {
        QStringList out;
        for (const auto& s : dialogs.shown()) out << s.text;
        return out;
    }

    // EXPECT_NE records a missing child under its object name but still returns null to the
    // caller.
    template <class W>
    static W* child(const QWidget* screen, const char* name) {
        W* w = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    testsupport::TestServer& server() { return *server_; }

    ui::ScriptedDialogs dialogs;
    ui::RecordingCursor cursor;
    ui::RecordingPrinting printer;

private:
    // Valid only between SetUp and TearDown; server() dereferences it without a check.
    std::unique_ptr<testsupport::TestServer> server_;
};

}  // namespace billingtest
