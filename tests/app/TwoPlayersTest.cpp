// Two players, each with their own data folder and their own game process, enter one
// tournament on our services: both are dealt the same deck, both scores are proven by replaying
// their records, the board ranks them, and each record the services keep plays again from its
// address.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "services/ReplayVerifier.h"
#include "services/Tournaments.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"
#include "tests/services/ServicesFixture.h"

namespace {

using Json = nlohmann::json;
using servicestest::Backend;
using servicestest::Reply;
using servicestest::Services;

// Starts a services backend on SQLite and creates a tournament over HTTP, giving the same admin
// token to the server and to the request. Two game processes then play against it at the same
// time, and each printed JSON summary becomes the evidence for one player. The checks go from the
// summaries to the board fetched afterwards, so both games must have ended before it is read.
constexpr const char* kAdmin = "operator";

// A bot match of `tournament` in a game process of its own, with the player of `folder`: the
// summary it prints once the verdict is in.
Json GameProcess(const std::string& url, const std::string& folder,
                 const std::string& tournament) {
    const std::string command = std::string(CARDIVO_BINARY) + " --headless --bot --json" +
                                " --tournament " + tournament + " --services-url " + url +
                                " --data-dir " + folder + " 2>/dev/null";
    // With exceptions turned off, empty or malformed output gives a discarded value instead of a
    // throw. The caller's is_object() check then fails with a readable message.
    return Json::parse(harness::CommandOutput(command), nullptr, false);
}

TEST(TwoPlayers, TwoGamesGetOneDealAndMeetOnTheBoardInScoreOrder) {
    Services s(Backend::Sqlite, [](services::ServerOptions& o) {
        o.tournaments.adminToken = kAdmin;
        o.verifier = services::ReplayVerifier(CARDIVO_SERVICES_BINARY);
        o.verifyWorkers = 2;
    });
    ASSERT_TRUE(s.Ok()) << s.WhyNot();
    const Reply created =
        s.Call("POST", "/tournaments",
               Json{{"id", "duel"},
                    {"startsAt", services::UtcText(services::NowMs() - 1000)},
                    {"endsAt", services::UtcText(services::NowMs() + 3600 * 1000)}}
                   .dump(),
               kAdmin);
    ASSERT_EQ(created.status, 201) << created.body;
    const std::string url = "http://127.0.0.1:" + std::to_string(s.Port());

    harness::TempFolder first, second;
    auto a = std::async(std::launch::async, GameProcess, url, first.path(), "duel");
    auto b = std::async(std::launch::async, GameProcess, url, second.path(), "duel");
    const Json one = a.get(), two = b.get();
    ASSERT_TRUE(one.is_object()) << "the first game printed no summary";
    ASSERT_TRUE(two.is_object()) << "the second game printed no summary";

    ASSERT_EQ(one["deck"].size(), 52u) << one.dump();
    EXPECT_EQ(one["deck"], two["deck"]) << "the same deal for both";
    EXPECT_NE(one["playerId"], two["playerId"]);
    for (const Json* game : {&one, &two}) {
        const Json& t = (*game)["tournament"];
        EXPECT_EQ(t["tournament"], "duel") << game->dump();
        EXPECT_EQ(t["verdict"], "accepted") << t.dump();
        EXPECT_EQ(t["score"], (*game)["finalScore"]) << t.dump();
        EXPECT_GE(t["rank"].get<int>(), 1) << t.dump();
    }

    // While the round runs, only a player who has played it may watch its matches: the first
    // player, by the token their game keeps (line 16 of its parameter file).
    std::ifstream parameters(first.path() + "/Solataire.txt");
    std::string token;
    for (int line = 0; line <= 15 && std::getline(parameters, token); ++line) {
    }
    ASSERT_EQ(token.size(), 64u);
    const Json anonymous = s.Call("GET", "/tournaments/duel.json").Json();
    for (const Json& row : anonymous["standings"]) EXPECT_EQ(row["watch"], false);
    const Json board = s.Call("GET", "/tournaments/duel.json", {}, token).Json();
    EXPECT_EQ(board["entrants"], 2);
    const std::vector<Json> standing = board["standings"].get<std::vector<Json>>();
    ASSERT_EQ(standing.size(), 2u) << board.dump();
    EXPECT_GE(standing[0]["score"], standing[1]["score"]) << "best first";
    EXPECT_EQ(standing[0]["rank"], 1);
    std::set<std::pair<int64_t, int64_t>> onBoard, played;
    for (const Json& row : standing)
        onBoard.emplace(row["player"].get<int64_t>(), row["score"].get<int64_t>());
    for (const Json* game : {&one, &two})
        played.emplace((*game)["playerId"].get<int64_t>(), (*game)["finalScore"].get<int64_t>());
    EXPECT_EQ(onBoard, played);

    // Each accepted match, watched from the address the services keep it at, ends as played.
    for (const Json& row : standing) {
        EXPECT_EQ(row["watch"], true);
        const std::string address =
            url + "/tournaments/duel/records/" + std::to_string(row["player"].get<int64_t>());
        EXPECT_EQ(s.Call("GET", address.substr(url.size())).status, 403) << "not to everyone yet";
        const Json watched = Json::parse(
            harness::CommandOutput("CARDIVO_WATCH_TOKEN=" + token + " " + CARDIVO_BINARY +
                                   " --headless --watch " + address + " --json 2>/dev/null"),
            nullptr, false);
        ASSERT_TRUE(watched.is_object()) << address;
        EXPECT_EQ(watched["finalScore"], row["score"]);
        EXPECT_EQ(watched["deck"], one["deck"]);
    }
}

}  // namespace
