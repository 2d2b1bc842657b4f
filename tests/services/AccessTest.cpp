// Who may read and write where: a player's own record and daily results need that player's
// token; everything else in the tree is closed, except the number of players.
#include <fstream>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

class AccessTest : public ServicesTest {};

TEST_P(AccessTest, OwnTokenOpensOwnPathsOnly) {
    const auto [a, tokenA] = S().Register();
    const auto [b, tokenB] = S().Register();
    const std::string idA = std::to_string(a);
    enum Who { Nobody, Garbage, Other, Owner };
    const std::string tokens[] = {"", "0123abcd", tokenB, tokenA};

    const struct {
        std::string method, target, body;
        int expected[4];  // Nobody, Garbage, Other, Owner
    } cases[] = {
        {"PUT", "/db/users/" + idA + "/crowns.json", R"("2")", {401, 401, 403, 200}},
        {"PATCH",
         "/db/users/" + idA + ".json",
         R"({"latestEnter": "2024-03-07"})",
         {401, 401, 403, 200}},
        {"DELETE", "/db/users/" + idA + "/latestEnter.json", "", {401, 401, 403, 200}},
        {"PUT",
         "/db/daily/2024-03-07/users/" + idA + ".json",
         R"({"isOnTime": true})",
         {401, 401, 403, 200}},
        {"GET", "/db/daily/2024-03-07/users/" + idA + "/isOnTime.json", "", {401, 401, 403, 200}},
        {"GET", "/db/users/" + idA + ".json", "", {401, 401, 403, 200}},
        {"GET", "/db/users/" + idA + ".json?shallow=true", "", {401, 401, 403, 200}},
        // An update at the list of users is judged child by child.
        {"PATCH", "/db/users.json", R"({")" + idA + R"(/crowns": "5"})", {401, 401, 403, 200}},
        // Closed to everyone, token or not.
        {"PUT", "/db/users.json", R"({"9": {"name": "9"}})", {403, 401, 403, 403}},
        {"GET", "/db/users.json", "", {403, 401, 403, 403}},
        {"GET", "/db/.json", "", {403, 401, 403, 403}},
        {"PUT", "/db/.json", "null", {403, 401, 403, 403}},
        {"GET", "/db/daily/2024-03-07.json?shallow=true", "", {403, 401, 403, 403}},
        {"PUT", "/db/daily/2024-03-07/users.json", "1", {403, 401, 403, 403}},
        {"PUT", "/db/other/place.json", "1", {403, 401, 403, 403}},
        {"PUT", "/db/users/007/crowns.json", "1", {403, 401, 403, 403}},
        // The number of players is open.
        {"GET", "/db/users.json?shallow=true", "", {200, 401, 200, 200}},
    };
    for (const auto& c : cases) {
        for (int who : {Nobody, Garbage, Other, Owner}) {
            SCOPED_TRACE(c.method + " " + c.target + " as " + std::to_string(who));
            const Reply r = S().Call(c.method, c.target, c.body, tokens[who]);
            EXPECT_EQ(r.status, c.expected[who]) << r.body;
        }
    }
    // Nothing refused was written: only the owner's own writes are there.
    const Reply mine = S().Call("GET", "/db/users/" + idA + ".json", {}, tokenA);
    EXPECT_EQ(mine.Json(),
              nlohmann::json::parse(R"({"name": ")" + idA +
                                    R"(", "registration": "2024-03-07", "crowns": "5"})"));
    EXPECT_EQ(S().Call("GET", "/db/users/" + std::to_string(b) + ".json", {}, tokenB).Json().size(),
              2u);
}

TEST_P(AccessTest, TheTokenWorksAfterARestartAndIsNotStoredInClear) {
    const auto [a, token] = S().Register();
    const auto dataDir = S().DataDir();
    const auto database = S().Database();
    S().Server().Stop();
    Services again(dataDir, database);
    EXPECT_EQ(
        again.Call("PUT", "/db/users/" + std::to_string(a) + "/crowns.json", "\"1\"", token).status,
        200);
    if (database.empty()) {
        for (const char* name : {"services.sqlite", "services.sqlite-wal"}) {
            std::ifstream file(dataDir / name, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
            EXPECT_EQ(bytes.find(token), std::string::npos) << name;
        }
    }
}

SERVICES_ON_BOTH_STORES(AccessTest);

}  // namespace
}  // namespace servicestest
