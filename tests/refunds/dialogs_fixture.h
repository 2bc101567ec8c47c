// The server, login and doubles shared by the companion dialog tests (the application comes
// from tests/entry/qt_env.cpp).
#pragma once

#include "atmi/atmi.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "test_server.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"
#include "ui/driver/driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>
#include <QtEndian>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace dialogstest {

// StaticData.bin content: "ZSD1", the row count, then para_id, code, name per row.
inline QByteArray paramTable(const QList<QStringList>& rows) {
    QByteArray out("ZSD1");
    auto u32 = [&out](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    u32(quint32(rows.size()));
    for (const QStringList& row : rows)
        for (const QString& s : row) {
            const QByteArray bytes = s.toUtf8();
            u32(quint32(bytes.size()));
            out += bytes;
        }
    return out;
}

// The rows of a report-style list, each as caption + sub-items.
inline QList<QStringList> rows(const QTreeWidget* list) {
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList row;
        for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
        out << row;
    }
    return out;
}

// One server per suite over db/schema.sql and tests/refunds/dialogs.sql; city 01, branch
// 01000001. Every test starts a fresh database, because TFrmacct writes.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        atmi::tpterm();
        testsupport::TestServer::Options options;
        options.fixtures = {testsupport::sourcePath("tests/refunds/dialogs.sql")};
        server_ = std::make_unique<testsupport::TestServer>(options);
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir())));  // call log
        TGloble::addresses().PUBAddr = QString::fromStdString(server_->address());
        TGloble::addresses().TBMAddr = QString::fromStdString(server_->address());
        TGloble::LoginContext& login = TGloble::login();
        login = {};
        login.cityid = QStringLiteral("01");
        login.gs_PBranch_Cur = QStringLiteral("01000001");
        login.StaffId = QStringLiteral("S001");
        login.operateid = QStringLiteral("OP1");
        login.BureauId = QStringLiteral("B01");
        TGloble::StaticData::LoadBytes(paramTable({
            {"066", "01", "营业直接收取"}, {"066", "02", "划入下月"}, {"066", "05", "免费"},
            {"089", "1", "百分比"}, {"089", "2", "固定金额"},
        }));
        ui::setDialogs(&dialogs);
        ui::setCursor(&cursor);
    }
    void TearDown() override {
        ui::setDialogs(nullptr);
        ui::setCursor(nullptr);
        TGloble::StaticData::Unload();
        atmi::tpterm();
        server_.reset();
    }

    testsupport::TestServer& server() { return *server_; }

    // The texts of the boxes shown so far.
    QStringList shownTexts() const {
        QStringList out;
        for (const auto& s : dialogs.shown()) out << s.text;
        return out;
    }

    ui::ScriptedDialogs dialogs;
    ui::RecordingCursor cursor;

private:
    std::unique_ptr<testsupport::TestServer> server_;
};

}  // namespace dialogstest
