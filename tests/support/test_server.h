// An application server run in-process on a free loopback port, with a fresh SQLite
// database in a temporary directory, for tests.
#pragma once

#include "registry.h"
#include "server.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// True when ZORVIK_TEST_STORE=PostgreSQL: test servers without a database of their own run on
// the private PostgreSQL cluster (pg_cluster.h).
bool onPostgres();

// Path of a file in the source tree.
std::string sourcePath(const std::string& relative);
// A new empty temporary directory (removed at process exit).
std::string makeTempDir();

// The server checks who joins: its users file knows kUser (administrator) and kClerk (an
// ordinary user). Starting a test server puts kUser's credential into WSUSER and WSPASSWD,
// so that the transport joins with it unless told otherwise.
class TestServer {
public:
    static constexpr const char* kUser = "tester";
    static constexpr const char* kPassword = "tester-secret";
    static constexpr const char* kClerk = "clerk";
    static constexpr const char* kClerkPassword = "clerk-secret";

    struct Options {
        std::string schema;                 // default: db/schema.sql of the source tree
        std::vector<std::string> fixtures;  // SQL files loaded after the schema
        server::ServiceRegistry registry = server::defaultRegistry();
        bool authentication = true;         // false: anyone joins, as administrator
        std::function<void(server::ServerOptions&)> tune;  // changes limits and timeouts
        // A postgresql:// connection string (see pg_cluster.h) instead of a new SQLite file.
        std::string db;
    };
    TestServer();
    explicit TestServer(Options options);
    ~TestServer();

    std::string address() const;  // "127.0.0.1:port"
    std::string wsnaddr() const;  // "//127.0.0.1:port"
    std::string dbPath() const;  // the SQLite file, or the PostgreSQL connection string
    // Runs a statement straight on the database (SQLite's or PostgreSQL's SQL as the store
    // is); rows of text ("" for NULL).
    std::vector<std::vector<std::string>> query(const std::string& sql) const;
    std::string scalar(const std::string& sql) const;
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace testsupport
