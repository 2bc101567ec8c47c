// The plumbing the service tests share: a request of FIELDn values sent to a service over the
// client transport, a reply field read as text, the reply's repeated fields as "|"-joined rows,
// and the rows of a select on the reference server joined into one text. ServiceTest is the
// fixture holding the in-process server and a client opened on it.
#pragma once

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "pg_cluster.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// FIELDn, value; a repeated n adds occurrences in order.
using Fields = std::vector<std::pair<int, std::string>>;

// One row of a service table: the call, the RETMSG of a refusal ("" for success), and a select
// whose rows (joined by "|", rows by " ") must follow ("" for none).
struct ServiceCase {
    const char* what;
    const char* service;
    Fields fields;
    const char* refused;
    const char* check;
    const char* rows;
};

// FIELD1, FIELD2, ... in order.
inline Fields numbered(const std::vector<std::string>& values) {
    Fields out;
    for (std::size_t i = 0; i < values.size(); ++i) out.push_back({int(i) + 1, values[i]});
    return out;
}

// The field's occurrence as text, "" when absent.
inline std::string replyText(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string();
}

// Calls the service with the fields. With ownTransaction the call runs in a transaction of its
// own, as the screens call the writing services: committed on success (-101 when the commit
// fails), aborted otherwise; -100 when the transaction cannot begin.
inline int callService(atmi::Client& client, const std::string& service, const Fields& fields, fml::Buffer& reply,
                       bool ownTransaction = false, std::size_t requestSize = 1 << 16) {
    fml::Buffer request(requestSize);
    for (const auto& [n, v] : fields) request.add(fml::FIELD(n), v);
    if (ownTransaction && client.begin(30) != 0) return -100;
    const int rc = client.call(service, request, reply, 0);
    if (!ownTransaction) return rc;
    if (rc != 0) {
        client.abort();
        return rc;
    }
    return client.commit() == 0 ? 0 : -101;
}

// One line per occurrence of FIELD<first>: FIELD<first>..FIELD<last> joined by "|".
inline std::vector<std::string> replyRows(const fml::Buffer& reply, int first, int last) {
    std::vector<std::string> rows;
    for (int i = 0; i < reply.occurrences(fml::FIELD(first)); ++i) {
        std::string line;
        for (int f = first; f <= last; ++f) line += (f == first ? "" : "|") + replyText(reply, fml::FIELD(f), i);
        rows.push_back(line);
    }
    return rows;
}

// The rows of the select: columns joined by "|", rows by " ".
inline std::string joinedRows(const TestServer& server, const std::string& sql) {
    std::string out;
    for (const auto& r : server.query(sql)) {
        if (!out.empty()) out += ' ';
        for (std::size_t i = 0; i < r.size(); ++i) out += (i ? "|" : "") + r[i];
    }
    return out;
}

// A server loaded with the given SQL files, paths relative to the source tree.
inline TestServer::Options withFixtures(const std::vector<std::string>& files) {
    TestServer::Options o;
    for (const auto& f : files) o.fixtures.push_back(sourcePath(f));
    return o;
}

// The fixtures on the store a test runs on: "SQLite" a new database file, "PostgreSQL" a new
// database of the private cluster (pg_cluster.h). Where PostgreSQL cannot start the options stay
// SQLite's and the test skips itself (see StoreServiceTest).
inline TestServer::Options withFixturesOn(const std::string& store, const std::vector<std::string>& files) {
    TestServer::Options o = withFixtures(files);
    if (store == "PostgreSQL" && PgCluster::shared()) {
        static int databases = 0;
        o.db = PgCluster::shared()->createDatabase("services_" + std::to_string(++databases));
    }
    return o;
}

// The reference server with its fixtures and a client opened on it.
class ServiceTest : public ::testing::Test {
protected:
    explicit ServiceTest(TestServer::Options options) : server(std::move(options)) {}

    void SetUp() override { ASSERT_EQ(client.open(server.address()), 0) << client.lastDetail(); }

    int call(const std::string& service, const Fields& fields, fml::Buffer& reply) {
        return callService(client, service, fields, reply);
    }
    std::string rows(const std::string& sql) { return joinedRows(server, sql); }

    TestServer server;
    atmi::Client client;
};

// A ServiceTest run once on each store: INSTANTIATE_TEST_SUITE_P(Stores, Fixture, kStores, storeName).
class StoreServiceTest : public ServiceTest, public ::testing::WithParamInterface<std::string> {
protected:
    explicit StoreServiceTest(const std::vector<std::string>& fixtures) : ServiceTest(withFixturesOn(GetParam(), fixtures)) {}
    void SetUp() override {
        if (postgres() && !PgCluster::shared()) GTEST_SKIP() << "PostgreSQL cannot start here: " << PgCluster::unavailable();
        ServiceTest::SetUp();
    }
    bool postgres() const { return GetParam() == "PostgreSQL"; }
};
inline const auto kStores = ::testing::Values(std::string("SQLite"), std::string("PostgreSQL"));
inline std::string storeName(const ::testing::TestParamInfo<std::string>& i) { return i.param; }

}  // namespace testsupport
