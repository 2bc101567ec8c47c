// A private PostgreSQL cluster for tests: initdb in a temporary directory, a free loopback
// port, the socket in that directory, a random password; run as the "postgres" user when the
// tests run as root (PostgreSQL refuses to run as root). Started once per test process on the
// first use and stopped at exit; clusters of test processes that died without stopping theirs
// are stopped and removed when the next one starts.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class PgCluster {
public:
    // The process's cluster, or nullptr when PostgreSQL cannot start on this machine; then
    // unavailable() tells why.
    static PgCluster* shared();
    static const std::string& unavailable();

    // A new empty database (text sorted in GB2312 order) and its libpq connection string.
    std::string createDatabase(const std::string& name);
    // Runs SQL on a database; throws with PostgreSQL's message on failure. Rows as text ("" for
    // NULL).
    std::vector<std::vector<std::string>> query(const std::string& url, const std::string& sql) const;
    int port() const { return port_; }

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    ~PgCluster();

private:
    PgCluster() = default;
    bool start(std::string& why);
    void stop();
    std::string url(const std::string& db) const;

    std::string bin_, dir_, password_, runAs_;
    int port_ = 0;
    bool running_ = false;
    bool ownDir_ = false;  // made by start(), removed by stop()
};

}  // namespace testsupport
