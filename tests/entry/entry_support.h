// Helpers of the entry tests: a host directory with its configuration and parameter table.
#pragma once

#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "staticexport.h"
#include "store.h"
#include "test_server.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

namespace entrytest {

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes StaticData.bin of the server's database (SQLite or PostgreSQL) to file, as
// zorvik-server --export-static does.
inline void exportStaticData(const testsupport::TestServer& server, const QString& file) {
    server::StoreOptions options;
    options.path = server.dbPath();
    const server::Store store(options);
    std::string error;
    const std::unique_ptr<server::Db> db = store.connect(error);
    if (!db || !server::exportStaticData(server::DbRef(db->handle(), db->pg()), file.toStdString(), error))
        throw std::runtime_error(error);
}

// A configuration whose every address is the server's.
inline QByteArray configFor(const testsupport::TestServer& server, const QByteArray& extra = {}) {
    const QByteArray a = QByteArray::fromStdString(server.address());
    return "[PUBLIC]\nPUBAddr=" + a + "\nTBMAddr=" + a + "\nTSMAddr=" + a + "\n[ENV]\nRANDOM=0\nWSNADDR=//" + a +
           "\n" + extra;
}

// Points the module's code in this process at the server, as a first screen would find it: a
// fresh directory made current (the call log goes there), the server's parameter table
// exported there and loaded, and the service addresses the screens call set to the server.
// Returns the directory.
inline QString ConnectModuleTo(const testsupport::TestServer& server) {
    const QString dir = QString::fromStdString(testsupport::makeTempDir());
    if (!QDir::setCurrent(dir)) throw std::runtime_error("cannot change to " + dir.toStdString());
    exportStaticData(server, dir + "/StaticData.bin");
    TGloble::StaticData::Load(dir + "/StaticData.bin");
    const QString address = QString::fromStdString(server.address());
    TGloble::ServiceAddresses& a = TGloble::addresses();
    a.PUBAddr = a.TBMAddr = a.TSMAddr = a.TRMAddr = address;
    return dir;
}

inline testsupport::TestServer::Options paramsOptions() {
    testsupport::TestServer::Options o;
    o.fixtures = {testsupport::sourcePath("tests/entry/params.sql")};
    return o;
}

}  // namespace entrytest
