// Shallow reads come from an index of keys by parent: it must follow every write that adds or
// takes away a node, hold a big node's keys, and be built for a store an earlier version made.
#include <sqlite3.h>

#include <pqxx/pqxx>

#include "services/Tokens.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

class ShallowKeysTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        if (IsSkipped()) return;
        std::tie(id_, token_) = S().Register();
        base_ = "/db/users/" + std::to_string(id_);
    }
    Json Keys(const std::string& path) {
        const Reply r = S().Call("GET", base_ + path + ".json?shallow=true", {}, token_);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.Json();
    }
    int64_t id_ = 0;
    std::string token_, base_;
};

TEST_P(ShallowKeysTest, KeysFollowEveryWriteThatAddsOrTakesAwayANode) {
    const struct {
        const char* method;
        const char* path;
        const char* body;
        std::vector<std::pair<const char*, const char*>> keys;  // path, its shallow answer
    } steps[] = {
        {"PUT",
         "/s",
         R"({"a": {"b": {"c": 1}}, "d": 2})",
         {{"/s", R"({"a": true, "d": true})"}, {"/s/a", R"({"b": true})"}}},
        // The last leaf under a and a/b goes: both leave the index, s stays.
        {"DELETE", "/s/a/b/c", "", {{"/s", R"({"d": true})"}, {"/s/a", "null"}}},
        // A plain value gives way to a subtree under it.
        {"PUT", "/s/d/e", "3", {{"/s", R"({"d": true})"}, {"/s/d", R"({"e": true})"}}},
        {"PATCH",
         "/s",
         R"({"d": null, "f": {"g": 1}})",
         {{"/s", R"({"f": true})"}, {"/s/d", "null"}}},
        // A subtree becomes a plain value.
        {"PUT", "/s/f", "5", {{"/s", R"({"f": true})"}, {"/s/f", "5"}}},
        {"PUT", "/s/f", "null", {{"/s", "null"}, {"", R"({"name": true, "registration": true})"}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " " + step.path);
        ASSERT_EQ(S().Call(step.method, base_ + step.path + ".json", step.body, token_).status,
                  200);
        for (const auto& [path, keys] : step.keys) EXPECT_EQ(Keys(path), Json::parse(keys)) << path;
    }
}

TEST_P(ShallowKeysTest, ABigNodeListsEveryKey) {
    for (int part = 0; part < 2; ++part) {
        Json children = Json::object();
        for (int i = 0; i < 5000; ++i)
            children["k" + std::to_string(part * 5000 + i)] = {{"deep", i}};
        ASSERT_EQ(S().Call("PATCH", base_ + "/big.json", children.dump(), token_).status, 200);
    }
    const Json keys = Keys("/big");
    EXPECT_EQ(keys.size(), 10000u);
    EXPECT_TRUE(keys.contains("k0") && keys.contains("k9999"));
}

SERVICES_ON_BOTH_STORES(ShallowKeysTest);

// A store as the version before the index made it, filled by hand: the services build the index
// when they open it, and keep it from there.
TEST(ShallowKeysMigration, AStoreFromBeforeTheIndexListsItsKeys) {
    const std::string hash = services::TokenHash("an old player's token");
    const char* rows[][2] = {{"users\x1F"
                              "0\x1Fname",
                              "\"old\""},
                             {"users\x1F"
                              "0\x1Fp\x1F"
                              "a",
                              "1"},
                             {"users\x1F"
                              "0\x1Fp\x1F"
                              "b\x1F"
                              "c",
                              "2"},
                             {"users\x1F"
                              "1\x1Fname",
                              "\"other\""}};
    const char* schema =
        "CREATE TABLE tree(path TEXT %s PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE players(id BIGINT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE);"
        "CREATE TABLE counters(name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
        "INSERT INTO counters VALUES('players', 2);";
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        SCOPED_TRACE(backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        TempFolder folder;
        std::string database;
        char sql[1024];
        if (backend == Backend::Sqlite) {
            std::snprintf(sql, sizeof sql, schema, "");
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((folder.Path() / "services.sqlite").c_str(), &db), SQLITE_OK);
            std::string all = sql;
            for (const auto& [path, value] : rows)
                all += "INSERT INTO tree VALUES('" + std::string(path) + "', '" + value + "');";
            all += "INSERT INTO players VALUES(0, '" + hash + "');";
            EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            std::string whyNot;
            PostgresCluster* cluster = PostgresCluster::Shared(whyNot);
            if (!cluster) continue;  // PostgreSQL cannot run here
            database = cluster->NewDatabase();
            std::snprintf(sql, sizeof sql, schema, "COLLATE \"C\"");
            pqxx::connection c(database);
            pqxx::work w(c);
            w.exec(sql);
            for (const auto& [path, value] : rows)
                w.exec_params("INSERT INTO tree VALUES($1, $2)", path, value);
            w.exec_params("INSERT INTO players VALUES(0, $1)", hash);
            w.commit();
        }
        for (int opening = 0; opening < 2; ++opening) {
            Services s(folder.Path(), database);
            ASSERT_TRUE(s.Ok());
            const std::string token = "an old player's token";
            EXPECT_EQ(s.Call("GET", "/db/users.json?shallow=true").Json(),
                      Json::parse(opening == 0 ? R"({"0": true, "1": true})"
                                               : R"({"0": true, "1": true, "2": true})"));
            EXPECT_EQ(s.Call("GET", "/db/users/0/p.json?shallow=true", {}, token).Json(),
                      Json::parse(opening == 0 ? R"({"a": true, "b": true})" : R"({"a": true})"));
            if (opening == 0) {
                EXPECT_EQ(s.Call("DELETE", "/db/users/0/p/b/c.json", {}, token).status, 200);
            }
            // The players registered before keep their numbers.
            EXPECT_EQ(s.Register().first, 2 + opening);
        }
    }
}

}  // namespace
}  // namespace servicestest
