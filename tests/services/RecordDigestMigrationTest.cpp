// A store made before accepted records were known by their digest: opening it gives every
// stored result's record its digest, and from then on those bytes prove no other entry. Copies
// the earlier version let through stay on the board (they were accepted then), counted once.
#include <sqlite3.h>

#include <pqxx/pqxx>

#include "services/Tokens.h"
#include "services/Tournaments.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

TEST(RecordDigestMigration, AStoreFromBeforeDigestsRefusesAnAcceptedRecordAgain) {
    const int64_t now = services::NowMs();
    const std::string t = std::to_string(now);
    // The tables as the version before made them (schema 1), filled by hand: players 0 and 1
    // reported the same record bytes (a copy), player 2 entered and has not reported.
    const std::string schema =
        "CREATE TABLE tree(path TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE tree_keys(parent TEXT NOT NULL, key TEXT NOT NULL, PRIMARY KEY(parent, "
        "key));"
        "CREATE TABLE players(id BIGINT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE);"
        "CREATE TABLE counters(name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
        "INSERT INTO counters VALUES('players', 3);"
        "CREATE TABLE tournaments(id TEXT PRIMARY KEY, starts_at BIGINT NOT NULL, ends_at "
        "BIGINT NOT NULL, seed BIGINT NOT NULL, engine_seed BIGINT NOT NULL, max_seconds "
        "INTEGER NOT NULL);"
        "INSERT INTO tournaments VALUES('cup', " + std::to_string(now - 60000) + ", " +
        std::to_string(now + 3600000) + ", 1, 2, 900);"
        "INSERT INTO players VALUES(0, '" + services::TokenHash("token 0") + "'), (1, '" +
        services::TokenHash("token 1") + "'), (2, '" + services::TokenHash("token 2") + "');";
    const std::string entries =
        "INSERT INTO entries(tournament, player, name, entered_at, score, reported_at, record) "
        "VALUES('cup', 0, 'first', " + t + ", 900, " + t + ", %1), ('cup', 1, 'copier', " + t +
        ", 900, " + t + ", %1), ('cup', 2, 'late', " + t + ", NULL, NULL, NULL);";
    auto withRecord = [&](const std::string& literal) {
        std::string sql = entries;
        for (size_t at; (at = sql.find("%1")) != std::string::npos;) sql.replace(at, 2, literal);
        return sql;
    };
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        SCOPED_TRACE(backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        TempFolder folder;
        std::string database;
        if (backend == Backend::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((folder.Path() / "services.sqlite").c_str(), &db), SQLITE_OK);
            const std::string all =
                schema +
                "CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT, tournament TEXT NOT "
                "NULL, player INTEGER NOT NULL, name TEXT NOT NULL, entered_at INTEGER NOT NULL, "
                "score INTEGER, reported_at INTEGER, record BLOB, UNIQUE(tournament, player));" +
                withRecord("X'43445652'") + "PRAGMA user_version = 1;";
            EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        } else {
            std::string whyNot;
            PostgresCluster* cluster = PostgresCluster::Shared(whyNot);
            if (!cluster) continue;  // PostgreSQL cannot run here
            database = cluster->NewDatabase();
            pqxx::connection c(database);
            pqxx::work w(c);
            w.exec(schema +
                   "CREATE TABLE entries(id BIGSERIAL PRIMARY KEY, tournament TEXT NOT NULL, "
                   "player BIGINT NOT NULL, name TEXT NOT NULL, entered_at BIGINT NOT NULL, "
                   "score INTEGER, reported_at BIGINT, record BYTEA, UNIQUE(tournament, player));" +
                   withRecord("'\\x43445652'::bytea") +
                   "INSERT INTO counters VALUES('schema', 1);");
            w.commit();
        }
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening == 0 ? "migrated" : "opened again");
            Services s(folder.Path(), database);
            ASSERT_TRUE(s.Ok());
            const Reply again =
                s.Call("POST", "/tournaments/cup/reports",
                       Json{{"score", 900}, {"record", "Q0RWUg=="}}.dump(), "token 2");
            EXPECT_EQ(again.status, 409) << again.body;
            EXPECT_NE(again.body.find("has been accepted already (entry 1)"), std::string::npos)
                << again.body;
            const Json board = s.Call("GET", "/tournaments/cup.json").Json();
            EXPECT_EQ(board["standings"].size(), 2u) << board.dump();
            EXPECT_EQ(board["entrants"], 3);
        }
    }
}

}  // namespace
}  // namespace servicestest
