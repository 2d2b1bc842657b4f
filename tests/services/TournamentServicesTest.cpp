// Tournaments on the services over real HTTP: creating, entering, reporting, the board. The
// replay is stood in for by a checker of a tiny text record, so these tests are about the
// services' own rules; the game's real replay is tested with real matches elsewhere.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/Base64.h"
#include "services/Tournaments.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
// Create sends this by default and the servers are set up with the same value, so a call with
// another token is answered 403.
constexpr const char* kAdmin = "operator-secret-token";

// "seed score ...": accepted when both are the tournament's seed and the reported score; what
// follows tells one player's record from another's (the same bytes count only once).
services::VerifyResult CheckTextRecord(const services::ReportToVerify& r) {
    // Both values come out of the record text alone, so the checker can hold them against the seed
    // and score the service passes beside it.
    unsigned long long seed = 0;
    long score = 0;
    // sscanf returns how many fields it converted: "junk" gives 0 and "12" gives 1, and both are
    // malformed. Malformed reaches the player as 400, the two refusals below as 422.
    if (std::sscanf(r.record.c_str(), "%llu %ld", &seed, &score) != 2)
        return {services::VerifyResult::Kind::Malformed, "not a text record"};
    // The seed goes first, so a record wrong in both is refused for its seed. The refusal table
    // further down looks for the words "seed" and "score" from these texts.
    if (seed != r.seed) return {services::VerifyResult::Kind::Refused, "another tournament's seed"};
    if (score != r.score) return {services::VerifyResult::Kind::Refused, "another score"};
    return {services::VerifyResult::Kind::Accepted, ""};
}

// Negative offsets lie in the past. The clock counts milliseconds, so the offset is converted
// before it is added: -5 seconds becomes -5000.
std::string Utc(std::chrono::seconds fromNow) {
    return services::UtcText(services::NowMs() +
                             std::chrono::duration_cast<std::chrono::milliseconds>(fromNow).count());
}

// The score is stated twice, here in the clear and again inside the record, so a test can make the
// two disagree.
Json Report(int32_t score, const std::string& record) {
    return {{"score", score}, {"record", engine::EncodeBase64(record)}};
}

class TournamentServicesTest : public testing::TestWithParam<Backend> {
protected:
    // Each test builds its own Services. Two of them create "cup" and expect 201, so they rely on
    // finding no tournament left behind by another test.
    void SetUp() override {
        services_ = std::make_unique<Services>(GetParam(), [](services::ServerOptions& o) {
            o.tournaments.adminToken = kAdmin;
            o.tournaments.secret = "test secret";
            // Reports reach this function in place of a real replay, so a test decides the verdict
            // by the text it puts in the record.
            o.verifier = CheckTextRecord;
        });
        // A skip in SetUp keeps the test body from running, so no test calls a server that did not
        // come up.
        if (!services_->Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << services_->WhyNot();
    }
    Services& S() { return *services_; }
    // By default the tournament started five seconds ago and lasts an hour, so it takes entries
    // and reports at once. The reply is handed back unchecked because some tests want a refusal.
    Reply Create(const std::string& id, std::chrono::seconds from = std::chrono::seconds(-5),
                 std::chrono::seconds to = std::chrono::seconds(3600),
                 const std::string& token = kAdmin) {
        return S().Call("POST", "/tournaments",
                        Json{{"id", id}, {"startsAt", Utc(from)}, {"endsAt", Utc(to)}}.dump(),
                        token);
    }
    // For entries that must succeed; a test that expects a refusal makes the call itself. The body
    // is empty because the token alone says who enters. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    Json Enter(const std::string& id, const std::string& token) {
        const Reply r = S().Call("POST", "/tournaments/" + id + "/entries", "", token);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.Json();
    }
    std::unique_ptr<Services> services_;
};

TEST_P(TournamentServicesTest, EntrantsShareTheSeedsAndTheBoardRanksVerifiedScores) {
    EXPECT_EQ(Create("cup", std::chrono::seconds(-5), std::chrono::seconds(3600), "wrong").status,
              403);
    ASSERT_EQ(Create("cup").status, 201);
    EXPECT_EQ(Create("cup").status, 409);
    EXPECT_EQ(Create("Bad Id").status, 400);
    EXPECT_EQ(Create("late", std::chrono::seconds(60), std::chrono::seconds(30)).status, 400);

    auto [a, tokenA] = S().Register();
    auto [b, tokenB] = S().Register();
    auto [c, tokenC] = S().Register();
    // A name is the player's own text: the page must show it, never run it. Markup is no name
    // at all; what a name may hold is still escaped.
    EXPECT_EQ(S().Call("PUT", "/db/users/" + std::to_string(b) + "/name.json",
                       R"("<script>alert(1)</script> & co")", tokenB)
                  .status,
              400);
    ASSERT_EQ(S().Call("PUT", "/db/users/" + std::to_string(b) + "/name.json", R"("O'Neil")",
                       tokenB)
                  .status,
              200);
    const Json ea = Enter("cup", tokenA), eb = Enter("cup", tokenB), ec = Enter("cup", tokenC);
    EXPECT_EQ(ea["seed"], eb["seed"]);
    EXPECT_EQ(ea["engineSeed"], eb["engineSeed"]);
    EXPECT_NE(ea["seed"], ea["engineSeed"]);
    EXPECT_EQ(S().Call("POST", "/tournaments/cup/entries", "", tokenA).status, 409);
    const std::string seed = ea["seed"];

    auto report = [&](const std::string& token, int32_t score) {
        return S().Call("POST", "/tournaments/cup/reports",
                        Report(score, seed + " " + std::to_string(score) + " " + token).dump(),
                        token);
    };
    EXPECT_EQ(report(tokenA, 900).status, 200);
    const Reply second = report(tokenB, 1500);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.Json()["rank"], 1);
    EXPECT_EQ(second.Json()["entrants"], 3);
    const Reply third = report(tokenC, 900);
    EXPECT_EQ(third.Json()["rank"], 2);  // shares second place

    const Json board = S().Call("GET", "/tournaments/cup.json").Json();
    EXPECT_EQ(board["state"], "running");
    EXPECT_EQ(board["entrants"], 3);
    EXPECT_GT(board["secondsLeft"].get<int>(), 3500);
    EXPECT_FALSE(board.dump().find(seed) != std::string::npos) << "the board shows no seed";
    ASSERT_EQ(board["standings"].size(), 3u);
    std::vector<std::pair<int, int>> ranks;
    for (const Json& s : board["standings"]) ranks.push_back({s["rank"], s["score"]});
    EXPECT_EQ(ranks, (std::vector<std::pair<int, int>>{{1, 1500}, {2, 900}, {2, 900}}));
    EXPECT_EQ(board["standings"][1]["player"], a);  // the earlier report first

    const Reply page = S().Call("GET", "/tournaments/cup");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find("<td class=\"player\">O&#39;Neil</td>"), std::string::npos);
    EXPECT_EQ(S().Call("GET", "/tournaments/nope.json").status, 404);
}

// The board serves the top places and, to a player who shows their token, their own row
// wherever it stands, ranked as their report's answer ranked it.
TEST_P(TournamentServicesTest, TheBoardCarriesTheViewersOwnRowPastTheTopPlaces) {
    ASSERT_EQ(Create("cup").status, 201);
    const int kPlayers = 105;
    std::vector<std::string> tokens;
    std::string seed;
    for (int i = 0; i < kPlayers; ++i) {
        tokens.push_back(S().Register().second);
        seed = Enter("cup", tokens.back())["seed"];
    }
    std::vector<int64_t> reportedRanks;
    // Scores fall with i, and the last two reported tie: ranks 1 .. 103, the last two sharing 103.
    for (int i = 0; i < kPlayers - 1; ++i) {
        const int32_t score = 5000 - 10 * std::min(i, kPlayers - 3);
        const Reply r = S().Call("POST", "/tournaments/cup/reports",
                                 Report(score, seed + " " + std::to_string(score) + " by " +
                                                   std::to_string(i))
                                     .dump(),
                                 tokens[static_cast<size_t>(i)]);
        ASSERT_EQ(r.status, 200) << r.body;
        reportedRanks.push_back(r.Json()["rank"]);
    }
    const auto board = [&](const std::string& token) {
        return S().Call("GET", "/tournaments/cup.json", {}, token).Json();
    };
    const Json anyone = board("");
    EXPECT_EQ(anyone["standings"].size(), 100u);
    EXPECT_EQ(anyone["entrants"], kPlayers);
    EXPECT_FALSE(anyone.contains("you"));
    for (const int i : {0, 99, 100, kPlayers - 3, kPlayers - 2}) {
        SCOPED_TRACE(i);
        const Json you = board(tokens[static_cast<size_t>(i)])["you"];
        EXPECT_EQ(you["rank"], reportedRanks[static_cast<size_t>(i)]);
        EXPECT_EQ(you["rank"], std::min(i, kPlayers - 3) + 1);
        EXPECT_TRUE(you["score"].is_number());
    }
    // Entered, nothing reported yet: the row without a rank.
    const Json waiting = board(tokens.back())["you"];
    EXPECT_TRUE(waiting["rank"].is_null());
    EXPECT_TRUE(waiting["score"].is_null());
    EXPECT_EQ(S().Call("GET", "/tournaments/cup.json", {}, "nobody's token").status, 401);
}

TEST_P(TournamentServicesTest, RefusedReportsSayWhyAndStoreNothing) {
    ASSERT_EQ(Create("cup").status, 201);
    auto [a, tokenA] = S().Register();
    auto [b, tokenB] = S().Register();
    // Registered but never entered, so the token is known while the tournament has no place for
    // its owner.
    auto [outsider, tokenO] = S().Register();
    const std::string seed = Enter("cup", tokenA)["seed"];
    Enter("cup", tokenB);
    const std::string honest = seed + " 700";
    // The reason is a piece of text that must appear in the reply's "error" field, not the whole
    // message.
    struct Case {
        const char* what;
        std::string token;
        std::string body;
        int status;
        const char* reason;
    };
    // Each case breaks one thing, and the status tells the kinds apart: 401 for a caller not
    // known, 403 for a known one with no right to this report, 400 for a body or record that
    // cannot be read, 422 for a readable record the checker refuses. The score 1 << 40 is
    // 1099511627776, far past the 32-bit limit of 2147483647, while its record "AAAA" is valid
    // base64, so the score is what gets refused. In "a*b=" the star is outside the base64
    // alphabet.
    const Case cases[] = {
        {"no token", "", Report(700, honest).dump(), 401, "token"},
        {"unknown token", "beef", Report(700, honest).dump(), 401, "unknown token"},
        {"for another player", tokenB, Json{{"player", a}, {"score", 700},
                                            {"record", engine::EncodeBase64(honest)}}.dump(),
         403, "another player"},
        {"not entered", tokenO, Report(700, honest).dump(), 403, "has not entered"},
        {"not JSON", tokenA, "{", 400, "JSON"},
        {"no score", tokenA, Json{{"record", engine::EncodeBase64(honest)}}.dump(), 400, "score"},
        {"score past 32 bits", tokenA, Json{{"score", 1ll << 40}, {"record", "AAAA"}}.dump(), 400,
         "score"},
        {"record not base64", tokenA, Json{{"score", 700}, {"record", "a*b="}}.dump(), 400,
         "base64"},
        {"record not a record", tokenA, Report(700, "junk").dump(), 400, "malformed record"},
        {"another seed", tokenA, Report(700, "12345 700").dump(), 422, "seed"},
        {"changed score", tokenA, Report(7000, honest).dump(), 422, "score"},
    };
    // The cases share one tournament, so anything a refused report stored would show on the board
    // or block the honest report below.
    for (const Case& c : cases) {
        const Reply r = S().Call("POST", "/tournaments/cup/reports", c.body, c.token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // A reply without an "error" field gives an empty string here, in which no reason can be
        // found, so the case fails with its name.
        EXPECT_NE(r.Json().value("error", "").find(c.reason), std::string::npos)
            << c.what << ": " << r.body;
    }
    EXPECT_TRUE(S().Call("GET", "/tournaments/cup.json").Json()["standings"].empty());

    // The honest report still goes through after all that, once.
    EXPECT_EQ(S().Call("POST", "/tournaments/cup/reports", Report(700, honest).dump(), tokenA)
                  .status,
              200);
    // The record matches the better score of 9000, so only the earlier report can be the ground
    // for refusal.
    const Reply repeat =
        S().Call("POST", "/tournaments/cup/reports", Report(9000, seed + " 9000").dump(), tokenA);
    EXPECT_EQ(repeat.status, 409);
    // The refusal names the score that stands, not the one just sent.
    EXPECT_EQ(repeat.Json()["reported"], 700);
    const Json board = S().Call("GET", "/tournaments/cup.json").Json();
    ASSERT_EQ(board["standings"].size(), 1u);
    EXPECT_EQ(board["standings"][0]["score"], 700);
}

TEST_P(TournamentServicesTest, SeedsWaitForTheStartAndEntriesCloseAtTheEnd) {
    // One tournament lies ten minutes ahead and the other ended ten minutes ago; creating one that
    // is already over is allowed.
    ASSERT_EQ(Create("soon", std::chrono::seconds(600), std::chrono::seconds(1200)).status, 201);
    ASSERT_EQ(Create("over", std::chrono::seconds(-1200), std::chrono::seconds(-600)).status, 201);
    auto [a, token] = S().Register();
    for (const char* id : {"soon", "over"}) {
        const Reply r = S().Call("POST", std::string("/tournaments/") + id + "/entries", "", token);
        EXPECT_EQ(r.status, 403) << id;
        // Not even the word may appear, so no field of the refusal can carry a seed out before the
        // start.
        EXPECT_EQ(r.body.find("seed"), std::string::npos) << r.body;
    }
    EXPECT_EQ(S().Call("GET", "/tournaments/soon.json").Json()["state"], "upcoming");
    EXPECT_EQ(S().Call("GET", "/tournaments/over.json").Json()["state"], "ended");
}

TEST_P(TournamentServicesTest, TheStandingTournamentIsAlwaysThereOncePerPlayer) {
    auto [a, token] = S().Register();
    // Nothing is created in this test: "current" is a name for a tournament the services keep
    // running themselves.
    const Reply current = S().Call("GET", "/tournaments/current.json");
    ASSERT_EQ(current.status, 200) << current.body;
    const std::string id = current.Json()["id"];
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(id.rfind("rolling-", 0), 0u);
    const Json entered = Enter("current", token);
    // Entering through "current" answers with the real id, the same one the board gave.
    EXPECT_EQ(entered["id"], id);
    const Reply again = S().Call("POST", "/tournaments/current/entries", "", token);
    EXPECT_EQ(again.status, 409);
    EXPECT_NE(again.body.find("next one starts"), std::string::npos) << again.body;
    EXPECT_EQ(S().Call("GET", "/tournaments.json").Json()["running"][0]["id"], id);
}

SERVICES_ON_BOTH_STORES(TournamentServicesTest);

// A flood of reports: the replays' queue fills, the next report is told to come back later at
// once, and everything else the services do goes on answering.
TEST(TournamentReportQueue, AFullQueueTurnsReportsAwayWithoutStallingTheServer) {
    // These are declared before the server because the checker uses them by reference from a
    // worker thread. Locals are destroyed in reverse order, so the server goes first.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    // Raised on the worker's thread and read on the test's, hence atomic.
    std::atomic<int> started{0};
    Services s(Backend::Sqlite, [&](services::ServerOptions& o) {
        o.tournaments.adminToken = kAdmin;
        // With one worker and one waiting place, the third report at the same time is the first to
        // find no room.
        o.verifyWorkers = 1;
        o.verifyQueue = 1;
        o.verifier = [&](const services::ReportToVerify& r) {
            ++started;
            std::unique_lock lock(mutex);
            // The condition is tested again after each wake-up, and also before the first wait, so
            // a report whose check begins after the release goes straight through.
            cv.wait(lock, [&] { return release; });
            return CheckTextRecord(r);
        };
    });
    ASSERT_EQ(s.Call("POST", "/tournaments",
                     Json{{"id", "cup"}, {"startsAt", Utc(std::chrono::seconds(-5))},
                          {"endsAt", Utc(std::chrono::seconds(600))}}
                         .dump(),
                     kAdmin)
                  .status,
              201);
    std::vector<std::string> tokens;
    std::string seed;
    // A player can report only once, so three reports need three players. The seed is overwritten
    // on each pass, but all entrants get the same one.
    for (int i = 0; i < 3; ++i) {
        tokens.push_back(s.Register().second);
        seed = s.Call("POST", "/tournaments/cup/entries", "", tokens.back()).Json()["seed"];
    }
    auto send = [&](int i) {
        return s.Call("POST", "/tournaments/cup/reports",
                      Report(100 + i, seed + " " + std::to_string(100 + i)).dump(), tokens[i]);
    };
    // One report is replaying, one waits in the queue; the third finds no room.
    std::future<Reply> first = std::async(std::launch::async, send, 0);
    while (started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Sent only once the first report is in the checker; before that, the first might still fill
    // the one place in the queue.
    std::future<Reply> second = std::async(std::launch::async, send, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // This runs on the test's own thread while the release is still to come, so a server that made
    // the report wait instead of refusing it would hang here.
    const Reply third = send(2);
    EXPECT_EQ(third.status, 503);
    EXPECT_NE(third.body.find("try again later"), std::string::npos);
    // Both earlier reports are still held at this point, so these answers show that waiting
    // replays do not hold up other requests.
    EXPECT_EQ(s.Call("GET", "/ping").status, 200);
    EXPECT_EQ(s.Call("GET", "/tournaments/cup.json").status, 200);
    {
        // Changed under the lock, so the checker cannot miss it between testing the condition and
        // going to sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(first.get().status, 200);
    EXPECT_EQ(second.get().status, 200);
    EXPECT_EQ(send(2).status, 200);  // later, it goes through
}

}  // namespace
}  // namespace servicestest
