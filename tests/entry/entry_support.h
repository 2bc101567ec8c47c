// Helpers of the entry tests: a host directory with its configuration and parameter table.
#pragma once

#include "staticexport.h"
#include "store.h"
#include "test_server.h"

#include <QByteArray>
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

inline testsupport::TestServer::Options paramsOptions() {
    testsupport::TestServer::Options o;
    o.fixtures = {testsupport::sourcePath("tests/entry/params.sql")};
    return o;
}

}  // namespace entrytest
