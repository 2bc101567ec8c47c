// What the report tests share: an in-process server over db/schema.sql, db/demo.sql and
// tests/reports/reports.sql, the client pointed at it, the demo login, scripted dialogs, the
// print recorder and scripted file dialogs; screens opened as ShowForm would hand them over;
// database sums in exact decimal; .xls files read back with xlrd.
#pragma once

#include "atmi/atmi.h"
#include "common/money.h"
#include "entry/login.h"
#include "gateway/context.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/filedialogs.h"
#include "ui/printing.h"
#include "ui/workbookview.h"
#include "ui/driver/driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

namespace reporttest {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "reports_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

inline const QStringList kLogin = {"StaffId=010001",   "StaffName=王晓梅",        "siteid=01000011",
                                   "SiteName=中心营业厅", "cityid=01",              "gs_PBranch_Cur=01000001",
                                   "gs_PSite_Cur=01000011", "gs_PSiteName_Cur=中心营业厅", "BureauId=0101",
                                   "loginlevel=1"};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("db/demo.sql"), testsupport::sourcePath("tests/reports/reports.sql")};
        server = std::make_unique<testsupport::TestServer>(options);
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));
        const QString address = QString::fromStdString(server->address());
        TGloble::addresses().PUBAddr = address;
        TGloble::addresses().TSMAddr = address;
        TGloble::addresses().TBMAddr = address;
        login(kLogin);
        ui::setDialogs(&dialogs);
        ui::setPrinting(&printer);
        ui::setFileDialogs(&files);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        ui::setDialogs(nullptr);
        ui::setPrinting(nullptr);
        ui::setFileDialogs(nullptr);
        atmi::tpterm();
        server.reset();
    }

    static void login(const QStringList& values) { entry::LoadLoginContext(&values); }

    // The screen shown, as the host shows what ShowForm returns.
    template <class Screen>
    Screen* open(const QString& name) {
        auto* s = new Screen;
        s->setObjectName(name);
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->resize(1200, 800);
        s->show();
        QApplication::processEvents();
        return s;
    }

    // The messages shown since the last call.
    QStringList messages() {
        QStringList m;
        for (const auto& s : dialogs.shown()) m << s.text;
        dialogs.clear();
        return m;
    }

    // Rows of a statement on the database.
    std::vector<std::vector<std::string>> rows(const std::string& sql) const { return server->query(sql); }
    // The exact sum of the first column of a statement's rows (NULL and empty add nothing).
    common::Money sum(const std::string& sql) const {
        common::Money total;
        for (const auto& r : server->query(sql)) total += common::Money::fromText(QString::fromStdString(r.at(0)));
        return total;
    }
    std::string scalar(const std::string& sql) const { return server->scalar(sql); }

    // The exact sum of a workbook column over rows first..last (texts and numbers as shown).
    static common::Money columnSum(const ui::Workbook& book, int col, int first, int last) {
        common::Money total;
        for (int r = first; r <= last; ++r) total += common::Money::fromText(book.value(r, col));
        return total;
    }

    std::unique_ptr<testsupport::TestServer> server;
    ui::ScriptedDialogs dialogs;
    ui::RecordingPrinting printer;
    ui::ScriptedFileDialogs files;
};

// What xlrd makes of an .xls file (tests/platform/ui/xls_dump.py): cells keyed "R<r>C<c>".
inline QJsonObject readXls(const QString& path) {
    QJsonObject cells;
    const QString python = QStringLiteral(ZORVIK_XLRD_PYTHON);
    if (python.isEmpty()) {
        ADD_FAILURE() << "no python3 with xlrd (Debian package python3-xlrd)";
        return cells;
    }
    QProcess p;
    p.start(python, {QStringLiteral(ZORVIK_XLS_DUMP), path});
    p.waitForFinished(60000);
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const auto v : doc.value("cells").toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(QStringLiteral("R%1C%2").arg(c.value("row").toInt()).arg(c.value("col").toInt()), c.value("value"));
    }
    return cells;
}

}  // namespace reporttest
