// The server, login and doubles of the pay-status, one-off invoice and deferred-fee screen tests
// (the application comes from tests/entry/qt_env.cpp): a fresh database over db/schema.sql and
// tests/refunds/counter.sql per test, scripted message boxes and a print recorder.
#pragma once

#include "atmi/atmi.h"
#include "entry_support.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "test_server.h"
#include "ui/dialogs.h"
#include "ui/driver/driver.h"
#include "ui/printing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace countertest {

inline QList<QStringList> rows(const QTreeWidget* list) {
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList row;
        for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
        out << row;
    }
    return out;
}

class CounterTest : public ::testing::Test {
protected:
    // Changes to the services before the server starts (a recorder around a service ...).
    virtual void tune(server::ServiceRegistry&) {}
    // The rows loaded after db/schema.sql.
    virtual std::string fixture() const { return testsupport::sourcePath("tests/refunds/counter.sql"); }

    void SetUp() override {
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {fixture()};
        tune(options.registry);
        server_ = std::make_unique<testsupport::TestServer>(options);
        entrytest::ConnectModuleTo(*server_);
        logIn("010001", "01000011", "01000001", "01");
        ui::setDialogs(&dialogs);
        printer.setPrinterNames({"PDF"});
        ui::setPrinting(&printer);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        ui::setDialogs(nullptr);
        ui::setPrinting(nullptr);
        TGloble::StaticData::Unload();
        atmi::tpterm();
        server_.reset();
    }

    static void logIn(const QString& staff, const QString& site, const QString& branch, const QString& city) {
        TGloble::LoginContext& login = TGloble::login();
        login = {};
        login.StaffId = staff;
        login.siteid = login.gs_PSite_Cur = site;
        login.gs_PSiteName_Cur = QStringLiteral("中心营业厅");
        login.gs_PBranch_Cur = branch;
        login.cityid = city;
    }

    template <class Screen>
    Screen* open() {
        auto* screen = new Screen;
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }

    // The texts of the message boxes shown since the last call.
    QStringList messages() {
        QStringList out;
        for (const auto& s : dialogs.shown()) out << s.text;
        dialogs.clear();
        return out;
    }

    // The rows of a select, columns joined by "|".
    QStringList query(const std::string& sql) const {
        QStringList out;
        for (const auto& r : server_->query(sql)) {
            QStringList cells;
            for (const std::string& c : r) cells << QString::fromStdString(c);
            out << cells.join('|');
        }
        return out;
    }

    std::unique_ptr<testsupport::TestServer> server_;
    ui::ScriptedDialogs dialogs;
    ui::RecordingPrinting printer;
};

}  // namespace countertest
