// Long and deeply nested statements sent to the real server over loopback: the server answers
// each with the dialect's error and keeps serving (a compound of 20,000 SELECTs once killed the
// whole server with a stack overflow).
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "hostile_sql.h"
#include "test_server.h"

#include <gtest/gtest.h>

namespace {

std::string get(const fml::Buffer& b, fml::FLDID32 id, int occ = 0) {
    auto v = b.get(id, occ);
    return v ? std::string(*v) : std::string("<absent>");
}

int query(atmi::Client& c, const std::string& sql, fml::Buffer& reply) {
    fml::Buffer request(static_cast<long>(sql.size()) + 256);
    request.add(fml::SQLTEXT, sql);
    return c.call("MPubService", request, reply, 0);
}

TEST(DialectOverTheServer, LongAndDeepStatementsGetAnErrorAndTheServerKeepsServing) {
    testsupport::TestServer server;
    atmi::Client client;
    ASSERT_EQ(client.open(server.address()), 0) << client.lastDetail();
    for (const hostile::Input& in : hostile::inputs()) {
        SCOPED_TRACE(in.name);
        fml::Buffer reply(512);
        ASSERT_EQ(query(client, in.sql, reply), atmi::TPESVCFAIL) << client.lastDetail();
        EXPECT_NE(get(reply, fml::RETMSG).find(in.error), std::string::npos) << get(reply, fml::RETMSG);
        fml::Buffer again(512);
        ASSERT_EQ(query(client, "select 'still here' from dual", again), 0) << client.lastDetail();
        EXPECT_EQ(get(again, fml::FIELD(1)), "still here");
    }
    // the longest compound SQLite takes runs
    fml::Buffer reply(512);
    ASSERT_EQ(query(client, hostile::unionAll(500), reply), 0) << get(reply, fml::RETMSG);
    EXPECT_EQ(reply.occurrences(fml::FIELD(1)), 500);
    atmi::Client other;
    ASSERT_EQ(other.open(server.address()), 0) << other.lastDetail();
    fml::Buffer fresh(512);
    EXPECT_EQ(query(other, "select 1 from dual", fresh), 0);
}

}  // namespace
