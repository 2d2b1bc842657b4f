// Players' names on the services: checked wherever a name is written, shown on the boards as the
// player goes by when they report, and the page's own row and neighbourhood for the player who
// opened it from the game. The replay is a stand-in that accepts every record.
#include <regex>
#include <thread>

#include "engine/Base64.h"
#include "services/Leaderboard.h"
#include "services/Tournaments.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
constexpr const char* kAdmin = "admin";

std::string Utc(int64_t fromNowMs) { return services::UtcText(services::NowMs() + fromNowMs); }

class PlayerNamesTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        services_ = std::make_unique<Services>(GetParam(), [](services::ServerOptions& o) {
            o.tournaments.adminToken = kAdmin;
            o.tournaments.rollingMinutes = 0;
            o.refusedNameWords = {"admin"};
            o.verifier = [](const services::ReportToVerify&) {
                return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
            };
        });
        if (!services_->Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << services_->WhyNot();
    }
    Services& S() { return *services_; }
    void Create(const std::string& id, int64_t fromMs, int64_t toMs) {
        const Reply r = S().Call(
            "POST", "/tournaments",
            Json{{"id", id}, {"startsAt", Utc(fromMs)}, {"endsAt", Utc(toMs)}}.dump(), kAdmin);
        ASSERT_EQ(r.status, 201) << r.body;
    }
    Reply Name(int64_t player, const std::string& token, const Json& name) {
        return S().Call("PUT", "/db/users/" + std::to_string(player) + "/name.json", name.dump(),
                        token);
    }
    Json Enter(const std::string& id, const std::string& token) {
        const Reply r = S().Call("POST", "/tournaments/" + id + "/entries", "", token);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.Json();
    }
    void Report(const std::string& id, const std::string& token, int32_t score) {
        const Reply r = S().Call(
            "POST", "/tournaments/" + id + "/reports",
            // A record counts once: each player's own bytes.
            Json{{"score", score}, {"record", engine::EncodeBase64("r" + token)}}.dump(), token);
        ASSERT_EQ(r.status, 200) << r.body;
    }
    std::unique_ptr<Services> services_;
};

TEST_P(PlayerNamesTest, EveryWayOfWritingANameIsCheckedAndTheReasonSaid) {
    auto [id, token] = S().Register();
    const std::string me = std::to_string(id);
    auto stored = [&] { return S().Call("GET", "/db/users/" + me + "/name.json", {}, token).Json(); };
    ASSERT_EQ(Name(id, token, "  Ada \u00b7").status, 400);  // a middle dot is no mark of ours
    const Reply kept = Name(id, token, "  Ada Lovelace  ");
    ASSERT_EQ(kept.status, 200) << kept.body;
    EXPECT_EQ(stored(), "Ada Lovelace");

    struct Write {
        const char* method;
        std::string path;
        Json body;
        const char* reason;
    };
    const Write refused[] = {
        {"PUT", "/db/users/" + me + "/name.json", "A", "2 to 20 characters"},
        {"PUT", "/db/users/" + me + "/name.json", 42, "A name is text"},
        {"PUT", "/db/users/" + me + "/name/first.json", "Ada", "A name is text"},
        {"PUT", "/db/users/" + me + ".json", {{"name", "Ann\u200bBo"}}, "invisible"},
        {"PATCH", "/db/users/" + me + ".json", {{"name", "Ann\tBo"}}, "control characters"},
        {"PATCH", "/db/users.json", {{me + "/name", "<b>x</b>"}}, "cannot be in a name"},
        {"PUT", "/db/users/" + me + "/name.json", "The Admin", "not allowed"},
    };
    for (const Write& w : refused) {
        SCOPED_TRACE(w.path + " " + w.body.dump());
        const Reply r = S().Call(w.method, w.path, w.body.dump(), token);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_NE(r.Json().value("error", "").find(w.reason), std::string::npos) << r.body;
    }
    EXPECT_EQ(stored(), "Ada Lovelace");
    // Taking the name away is no name to check: the boards fall back to the number.
    EXPECT_EQ(S().Call("DELETE", "/db/users/" + me + "/name.json", {}, token).status, 200);

    EXPECT_EQ(S().Call("POST", "/players", R"({"name": "x"})").status, 400);
    const Reply named = S().Call("POST", "/players", R"({"name": " Zoë "})");
    ASSERT_EQ(named.status, 200) << named.body;
    EXPECT_EQ(S().Call("GET", "/db/users/" + named.Json()["id"].dump() + "/name.json", {},
                       named.Json()["token"])
                  .Json(),
              "Zoë");
}

TEST_P(PlayerNamesTest, TheBoardShowsTheNameAtReportAndTheEntrySaysTheBestToBeat) {
    Create("cup", -60000, 3600000);
    Create("cup-two", -60000, 3600000);
    auto [id, token] = S().Register();
    ASSERT_EQ(Name(id, token, "Player 0").status, 200);
    EXPECT_TRUE(Enter("cup", token)["best"].is_null());
    // Named during the match (the first run asks after the tutorial): the board has the new one.
    ASSERT_EQ(Name(id, token, "Ada").status, 200);
    Report("cup", token, 900);
    const Json board = S().Call("GET", "/tournaments/cup.json").Json();
    ASSERT_EQ(board["standings"].size(), 1u);
    EXPECT_EQ(board["standings"][0]["name"], "Ada");
    EXPECT_EQ(Enter("cup-two", token)["best"], 900);
}

// The page opened from the game names its viewer: their row marked among the top places or
// in their own neighbourhood further down, or alone past the kept board.
TEST(PlayerNamesPage, TheViewersRowIsMarkedAtTheTopFurtherDownAndPastTheBoard) {
    Services s(Backend::Sqlite, [](services::ServerOptions& o) {
        o.tournaments.adminToken = kAdmin;
        o.tournaments.rollingMinutes = 0;
        o.verifier = [](const services::ReportToVerify&) {
            return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
        };
    });
    ASSERT_EQ(s.Call("POST", "/tournaments",
                     Json{{"id", "cup"}, {"startsAt", Utc(-60000)}, {"endsAt", Utc(3600000)}}
                         .dump(),
                     kAdmin)
                  .status,
              201);
    constexpr int kPlayers = 30;
    std::vector<int64_t> ids;
    for (int i = 0; i < kPlayers; ++i) {
        auto [id, token] = s.Register();
        ids.push_back(id);
        s.Call("PUT", "/db/users/" + std::to_string(id) + "/name.json",
               Json("P" + std::to_string(i + 1)).dump(), token);
        ASSERT_EQ(s.Call("POST", "/tournaments/cup/entries", "", token).status, 200);
        ASSERT_EQ(s.Call("POST", "/tournaments/cup/reports",
                         Json{{"score", 1000 - i},
                              {"record", engine::EncodeBase64("r" + std::to_string(i))}}
                             .dump(),
                         token)
                      .status,
                  200);
    }
    // "1 P1 you" for a marked row, "..." for a gap.
    auto shown = [&](const std::string& query) {
        const std::string page = s.Call("GET", "/tournaments/cup" + query).body;
        static const std::regex row(
            R"(<tr( class="you")?><td class="rank">(\d+)</td><td class="player">([^<]*)</td>|<tr class="gap">)");
        std::vector<std::string> rows;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), row);
             it != std::sregex_iterator(); ++it)
            rows.push_back((*it)[2].matched
                               ? std::string((*it)[2]) + " " + std::string((*it)[3]) +
                                     ((*it)[1].matched ? " you" : "")
                               : "...");
        return rows;
    };
    const std::vector<std::string> top = {"1 P1", "2 P2", "3 P3", "4 P4", "5 P5",
                                          "6 P6", "7 P7", "8 P8", "9 P9", "10 P10"};
    EXPECT_EQ(shown(""), top);
    std::vector<std::string> second = top;
    second[1] += " you";
    EXPECT_EQ(shown("?player=" + std::to_string(ids[1])), second);
    std::vector<std::string> further = top;
    for (const char* r : {"...", "23 P23", "24 P24", "25 P25 you", "26 P26", "27 P27"})
        further.push_back(r);
    EXPECT_EQ(shown("?player=" + std::to_string(ids[24])), further);
    const Json you = s.Call("GET", "/tournaments/cup.json?player=" + std::to_string(ids[24])).Json()["you"];
    EXPECT_EQ(you["rank"], 25);
    EXPECT_EQ(you["name"], "P25");
    EXPECT_EQ(s.Call("GET", "/tournaments/cup.json?player=me").status, 400);

    // Past the kept board the viewer's own row stands alone after a gap (the page is built
    // from a board cut to fewer places here, as a board of thousands would be).
    Json board = s.Call("GET", "/tournaments/cup.json?player=" + std::to_string(ids[29])).Json();
    board["standings"].erase(board["standings"].begin() + 12, board["standings"].end());
    board["standings"][0]["watch"] = true;
    board["standings"][1]["watch"] = false;
    const std::string page = services::LeaderboardPage(board, {"cup", ids[29], {}, 0});
    EXPECT_NE(page.find("<tr class=\"gap\"><td colspan=\"4\">\u22ef</td></tr>\n<tr class=\"you\">"
                        "<td class=\"rank\">30</td><td class=\"player\">P30</td>"),
              std::string::npos);
    // A kept record is watched from its row; a row without one has no link.
    EXPECT_NE(page.find("<a href=\"/tournaments/cup/records/" + std::to_string(ids[0]) +
                        "/video.mp4\">Watch</a>"),
              std::string::npos);
    EXPECT_EQ(page.find("/records/" + std::to_string(ids[1])), std::string::npos);
}

// "current" is whichever tournament runs when asked: never an address that stays on one that
// has ended. The page lists the ones that ran.
TEST_P(PlayerNamesTest, CurrentMovesOnWhenItsTournamentEnds) {
    Create("old-cup", -7200000, -3600000);
    Create("first", -60000, 1000);
    Reply page = S().Call("GET", "/tournaments/current");
    EXPECT_EQ(page.status, 200) << "served, not redirected";
    EXPECT_NE(page.body.find("data-id=\"first\" data-source=\"current\""), std::string::npos);
    EXPECT_EQ(S().Call("GET", "/tournaments/current.json").Json()["id"], "first");
    while (S().Call("GET", "/tournaments/first.json").Json()["state"] != "ended")
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(S().Call("GET", "/tournaments/current.json").status, 404);
    Create("second", -1000, 3600000);
    EXPECT_EQ(S().Call("GET", "/tournaments/current.json").Json()["id"], "second");
    page = S().Call("GET", "/tournaments/current");
    EXPECT_NE(page.body.find("data-id=\"second\" data-source=\"current\""), std::string::npos);
    // Every one that has started, the latest end first; the one shown is marked.
    static const std::regex listed(
        R"re(<li( class="here")? data-starts="[^"]*" data-ends="[^"]*"><a href="/tournaments/([a-z-]+))re");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), listed);
         it != std::sregex_iterator(); ++it)
        ids.push_back(std::string((*it)[2]) + ((*it)[1].matched ? " here" : ""));
    EXPECT_EQ(ids, (std::vector<std::string>{"second here", "first", "old-cup"}));
}

SERVICES_ON_BOTH_STORES(PlayerNamesTest);

}  // namespace
}  // namespace servicestest
