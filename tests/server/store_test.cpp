// The database file of a server start: a start that fails leaves nothing a later start would
// take for a finished database, and never removes a database that was there before.
#include "store.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Replaces the file's contents; the temporary stream is flushed and closed at the end of the
// statement, so the file is complete before any later line reads it.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Opens a Store of its own on dbPath, with an empty second member and no seeds, and returns the
// first column of the first row as text. A failed connect or prepare comes back as the error
// wrapped in angle brackets, and a query with no rows as "<no row>", so every outcome can be
// compared as a plain string.
std::string scalar(const std::string& dbPath, const std::string& sql) {
    server::Store store({dbPath, "", {}});
    std::string error;
    auto db = store.connect(error);
    if (!db) return "<" + error + ">";
    sqlite3_stmt* stmt = nullptr;
    std::string out = "<no row>";
    // A length of -1 lets SQLite read the statement up to its terminating NUL.
    if (sqlite3_prepare_v2(db->handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return "<" + db->lastError() + ">";
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

class StoreTest : public ::testing::Test {
protected:
    // Each test gets three scripts in its own directory: a one-table schema, a seed that inserts
    // 'seeded', and a script whose first insert runs and whose second names a table that does not
    // exist. Used as a schema, the broken script fails at once because t does not exist yet.
    void SetUp() override {
        writeText(dir + "/schema.sql", "create table t (v text);\n");
        writeText(dir + "/seed.sql", "insert into t values ('seeded');\n");
        writeText(dir + "/broken.sql", "insert into t values ('half');\ninsert into nowhere values (1);\n");
    }
    // The schema name is joined to dir here, but seed paths are used as passed, so callers add dir
    // to seeds themselves.
    bool prepare(const std::string& schema, std::vector<std::string> seeds, std::string& error) {
        server::Store store({db, dir + "/" + schema, std::move(seeds)});
        return store.prepare(error);
    }
    // A database counts as left behind if the file or any of SQLite's WAL, shared-memory or
    // rollback-journal companions exists.
    bool dbFilesLeft() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (fs::exists(db + suffix)) return true;
        return false;
    }

    // Both members are set up anew for each test; db is declared after dir, so dir is already set
    // when db is built from it.
    std::string dir = testsupport::makeTempDir();
    std::string db = dir + "/zorvik.db";
};

// what labels the case in the trace, and error is a substring the message must contain, since
// messages carry more detail after it.
struct FailedStart {
    const char* what;
    const char* schema;
    std::vector<std::string> seeds;
    const char* error;
};

TEST_F(StoreTest, AFailedFirstStartLeavesNoDatabaseAndTheNextStartCreatesIt) {
    const std::vector<FailedStart> cases = {
        {"missing schema file", "missing.sql", {}, "cannot read schema file"},
        {"schema that does not run", "broken.sql", {}, "schema "},
        {"missing seed file", "schema.sql", {"missing.sql"}, "cannot read seed file"},
        {"seed that does not run", "schema.sql", {"broken.sql"}, "seed "},
    };
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> seeds;
        // Seed names in the table are bare file names; prefix them here, since prepare adds dir
        // only to the schema.
        for (const std::string& s : c.seeds) seeds.push_back(dir + "/" + s);
        std::string error;
        EXPECT_FALSE(prepare(c.schema, seeds, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(dbFilesLeft());

        // After each failure a correct start on the same path must succeed and seed the table.
        // That shows the failed start left nothing that the next start would take for a finished
        // database. The files are then removed so the next case again starts with no database.
        ASSERT_TRUE(prepare("schema.sql", {dir + "/seed.sql"}, error)) << error;
        EXPECT_EQ(scalar(db, "select group_concat(v) from t"), "seeded");
        fs::remove(db);
        fs::remove(db + "-wal");
        fs::remove(db + "-shm");
    }
}

TEST_F(StoreTest, AFailedSeedKeepsADatabaseThatWasThereBefore) {
    std::string error;
    ASSERT_TRUE(prepare("schema.sql", {dir + "/seed.sql"}, error)) << error;
    // Both failing starts run against the database the first start made; the second fails on its
    // schema file. Neither may remove or change what is already there.
    EXPECT_FALSE(prepare("schema.sql", {dir + "/broken.sql"}, error));
    EXPECT_FALSE(prepare("missing.sql", {dir + "/missing.sql"}, error));
    EXPECT_EQ(scalar(db, "select group_concat(v) from t"), "seeded");  // the broken seed rolled back whole
}

}  // namespace
