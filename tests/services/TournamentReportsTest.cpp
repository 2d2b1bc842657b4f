// Reports of real matches to our services over HTTP on loopback, each proven or refused by the
// game's own replay: a hundred honest bot matches, played by different players on the deals of
// different tournaments, are all accepted and ranked; a report changed in any way that matters
// is refused with its reason, and the store keeps nothing of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/Base64.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "match/MatchStart.h"
#include "replay/MatchRecord.h"
#include "replay/Recorder.h"
#include "services/ReplayVerifier.h"
#include "services/TournamentEndpoints.h"
#include "services/Tournaments.h"
#include "tests/harness/FrameTimes.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
constexpr const char* kAdmin = "operator-token";

// The services as `cardivo-services` runs them: the game's replay checks every report.
std::unique_ptr<Services> ReplayingServices() {
    // The games played here and their replays talk a lot; a failure's output shows what went wrong.
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    return std::make_unique<Services>(Backend::Sqlite, [](services::ServerOptions& o) {
        o.tournaments.adminToken = kAdmin;
        o.tournaments.secret = "reports test secret";
        o.tournaments.rollingMinutes = 0;
        o.verifier = services::ReplayVerifier(CARDIVO_SERVICES_BINARY);
    });
}

void Create(Services& s, const std::string& id, int maxSeconds = 900) {
    const Reply r = s.Call("POST", "/tournaments",
                           Json{{"id", id},
                                {"startsAt", services::UtcText(services::NowMs() - 1000)},
                                {"endsAt", services::UtcText(services::NowMs() + 3600 * 1000)},
                                {"maxSeconds", maxSeconds}}
                               .dump(),
                           kAdmin);
    ASSERT_EQ(r.status, 201) << r.body;
}

// A registered player's entry of a tournament, as the services answered it.
struct Entrant {
    int64_t player = 0;
    std::string token;
    std::string tournament;
    uint64_t seed = 0, engineSeed = 0;
    int64_t entry = 0;
    std::string secret;  // the entry's ticket
};

// A registered player's entry; `as` enters another tournament with the same player.
Entrant Enter(Services& s, const std::string& tournament, const Entrant* as = nullptr) {
    Entrant e;
    if (as) {
        e.player = as->player;
        e.token = as->token;
    } else {
        std::tie(e.player, e.token) = s.Register();
    }
    const Reply r = s.Call("POST", "/tournaments/" + tournament + "/entries", "", e.token);
    EXPECT_EQ(r.status, 200) << r.body;
    const Json j = r.Json();
    e.tournament = j.value("id", "");
    e.seed = std::stoull(j.value("seed", "0"));
    e.engineSeed = std::stoull(j.value("engineSeed", "0"));
    e.entry = j.value("entry", int64_t{0});
    e.secret = j.value("secret", "");
    EXPECT_GE(e.secret.size(), 32u) << r.body;
    return e;
}

// The record sealed for the entry, as the game seals the match of an entry it made.
replay::MatchRecord Sealed(replay::MatchRecord record, const Entrant& e) {
    record.entry = replay::RecordEntry{e.entry, e.player, e.secret, {}};
    return record;
}

// The entrant's match, played by the built-in player on the real game in this process, with
// the entry's seeds and window-like frame times of the player's own; the record its recorder made, with the
// outcome claimed at the report. The game is gone when this returns, so the services replay
// in this process.
// `rules`: the rules the game plays by, as a game of that version would (its record says so).
replay::MatchRecord Play(const Entrant& e, uint64_t framesSeed, const std::string& script = {},
                         int rules = matchstart::kCurrentRules) {
    // Thrown away with the match: its saves need not reach the disk.
    engine::fileio::ScratchFolder folder({std::filesystem::temp_directory_path().string()},
                                         "cardivo-test-");
    app::Options options;
    options.headless = options.bot = true;
    options.platformSeed = e.seed;
    options.engineSeed = e.engineSeed;
    options.tournament = e.tournament;
    app::HeadlessSession session(options, folder.path());
    replay::Recorder recorder(session.engine());
    // A slow phone's frames: half as many to play and to replay as at 60 Hz.
    session.SetFrameTimes(harness::WindowLikeFrames(framesSeed, 2));
    EXPECT_TRUE(session.StartMatch());
    matchstart::SetRules(rules);
    if (script.empty())
        app::PlayBotMatch(session);
    else
        app::RunPlayScript(app::ParsePlayScript(script), session);
    if (!recorder.record() || !recorder.record()->claimed) {
        ADD_FAILURE() << "the match of player " << e.player << " was not reported";
        return {};
    }
    replay::MatchRecord record = *recorder.record();
    record.version = static_cast<uint32_t>(rules);
    return Sealed(std::move(record), e);
}

Json ReportBody(int64_t score, const std::string& recordBytes) {
    return {{"score", score}, {"record", engine::EncodeBase64(recordBytes)}};
}

Reply Report(Services& s, const Entrant& e, const Json& body) {
    return s.Call("POST", "/tournaments/" + e.tournament + "/reports", body.dump(), e.token);
}

// The store's own word on what it holds: entries with a score or a record, by tournament.
std::map<std::string, int> StoredResults(Services& s) {
    std::map<std::string, int> stored;
    sqlite3* db = nullptr;
    const std::string file = (s.DataDir() / "services.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << file << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return stored;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT tournament, COUNT(*) FROM entries WHERE score IS NOT NULL OR "
                       "record IS NOT NULL GROUP BY tournament",
                       -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW)
        stored[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return stored;
}

TEST(TournamentReports, AHundredHonestBotMatchesAreAllAcceptedAndRanked) {
    auto s = ReplayingServices();
    constexpr int kTournaments = 50, kPlayersEach = 2;
    std::vector<Entrant> entrants;
    for (int t = 0; t < kTournaments; ++t) {
        const std::string id = "honest-" + std::to_string(t);
        Create(*s, id);
        for (int p = 0; p < kPlayersEach; ++p) entrants.push_back(Enter(*s, id));
    }
    ASSERT_EQ(entrants.size(), 100u);
    ASSERT_NE(entrants[0].seed, entrants[kPlayersEach].seed) << "each tournament deals its own";

    // Every match first, then every report: a replay runs in this process only once no game
    // does.
    std::vector<replay::MatchRecord> records;
    for (size_t i = 0; i < entrants.size(); ++i) records.push_back(Play(entrants[i], 1000 + i));
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(records[i].claimed) << "player " << i;
        ASSERT_EQ(records[i].tournament, entrants[i].tournament);
    }
    EXPECT_NE(replay::Encode(records[0]), replay::Encode(records[1]))
        << "two players of one deal play it each at their own pace";

    // Four reporters at once, as players finishing together would.
    std::vector<Reply> answers(records.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> reporters;
    for (int r = 0; r < 4; ++r)
        reporters.emplace_back([&] {
            for (size_t i; (i = next++) < records.size();)
                answers[i] = Report(*s, entrants[i], ReportBody(records[i].claimed->finalScore,
                                                                replay::Encode(records[i])));
        });
    for (std::thread& t : reporters) t.join();

    int accepted = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].status == 200 && answers[i].Json().value("accepted", false))
            ++accepted;
        else
            ADD_FAILURE() << "player " << i << " of " << entrants[i].tournament << " refused: "
                          << answers[i].status << " " << answers[i].body;
    }
    EXPECT_EQ(accepted, 100) << "no honest match is refused";

    // Each board holds its players with their proven scores, best first, equal scores sharing
    // a rank.
    for (int t = 0; t < kTournaments; ++t) {
        const std::string id = "honest-" + std::to_string(t);
        const Json board = s->Call("GET", "/tournaments/" + id + ".json").Json();
        std::multiset<std::pair<int64_t, int>> expected, shown;
        for (size_t i = 0; i < entrants.size(); ++i)
            if (entrants[i].tournament == id)
                expected.insert({entrants[i].player, records[i].claimed->finalScore});
        int previous = std::numeric_limits<int>::max(), rank = 0;
        for (size_t k = 0; k < board["standings"].size(); ++k) {
            const Json& row = board["standings"][k];
            const int score = row["score"];
            shown.insert({row["player"].get<int64_t>(), score});
            EXPECT_LE(score, previous) << id;
            if (score < previous) rank = static_cast<int>(k) + 1;
            EXPECT_EQ(row["rank"], rank) << id;
            previous = score;
        }
        EXPECT_EQ(shown, expected) << id;
    }
    EXPECT_EQ(StoredResults(*s).size(), static_cast<size_t>(kTournaments));
}

TEST(TournamentReports, TamperedReportsAreRefusedWithTheirReasonAndNothingIsStored) {
    auto s = ReplayingServices();
    Create(*s, "cup");
    Create(*s, "other");
    Create(*s, "sprint", 60);  // a minute of game time at most: no whole match fits
    const Entrant player = Enter(*s, "cup");
    const Entrant rival = Enter(*s, "cup");
    const Entrant elsewhere = Enter(*s, "other");
    const Entrant sprinter = Enter(*s, "sprint");
    const replay::MatchRecord honest = Play(player, 1);
    const replay::MatchRecord otherMatch = Play(elsewhere, 2);
    const replay::MatchRecord sprint = Play(sprinter, 3);
    ASSERT_TRUE(honest.claimed && otherMatch.claimed && sprint.claimed);
    ASSERT_GT(honest.Seconds(), 60.0);
    const int32_t score = honest.claimed->finalScore;
    const std::string bytes = replay::Encode(honest);

    auto changed = [&](const std::function<void(replay::MatchRecord&)>& change) {
        replay::MatchRecord r = honest;
        change(r);
        return replay::Encode(r);
    };
    // The press in the middle of the match, a second later.
    size_t press = honest.events.size() / 2;
    while (press < honest.events.size() &&
           honest.events[press].kind != replay::RecordedEvent::Kind::Down)
        ++press;
    ASSERT_LT(press, honest.events.size());

    struct Case {
        const char* what;
        const Entrant& by;
        Json body;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"a changed score", player, ReportBody(score + 10, bytes), 422, "is not the record's"},
        {"the record's claim raised with it", player,
         ReportBody(score + 10, changed([](replay::MatchRecord& r) { r.claimed->finalScore += 10; })),
         422, "the replay ends with final score"},
        {"an input event moved", player,
         ReportBody(score, changed([&](replay::MatchRecord& r) {
             r.events[press].frame += 120;
             std::stable_sort(r.events.begin(), r.events.end(),
                              [](const auto& a, const auto& b) { return a.frame < b.frame; });
         })),
         422, "the replay"},
        {"a frame step changed", player,
         ReportBody(score, changed([](replay::MatchRecord& r) { r.steps[r.steps.size() / 3] *= 4; })),
         422, "the replay"},
        {"another seed", player,
         ReportBody(score, changed([](replay::MatchRecord& r) { r.platformSeed ^= 1; })), 422,
         "another tournament's seed"},
        {"another engine seed", player,
         ReportBody(score, changed([](replay::MatchRecord& r) { r.engineSeed += 1; })), 422,
         "another tournament's seed"},
        {"another tournament's match", player,
         ReportBody(otherMatch.claimed->finalScore, replay::Encode(otherMatch)), 422,
         "the record is of tournament \"other\""},
        {"another player's token", rival,
         {{"player", player.player}, {"score", score}, {"record", engine::EncodeBase64(bytes)}},
         403, "another player"},
        {"longer than the tournament allows", sprinter,
         ReportBody(sprint.claimed->finalScore, replay::Encode(sprint)), 422,
         "longer than the tournament allows"},
        {"frames added past the tournament's length", player,
         ReportBody(score, changed([](replay::MatchRecord& r) {
             r.steps.insert(r.steps.begin() + 10, 60 * 900, 1.0f / 60);
         })),
         422, "longer than the tournament allows"},
        {"more bytes than a record may have", player,
         ReportBody(score, bytes + std::string(services::kMaxRecordBytes, 'x')), 400,
         "the record is longer than"},
        {"input events out of order", player,
         ReportBody(score, changed([&](replay::MatchRecord& r) { r.events[press].frame += 120; })),
         400, "malformed match record"},
        {"a record cut short", player, ReportBody(score, bytes.substr(0, bytes.size() / 2)), 400,
         "malformed match record"},
        {"a record that is no record", player, ReportBody(score, "CDVR but nothing more"), 400,
         "malformed match record"},
        {"a record that is not base64", player, {{"score", score}, {"record", "#not base64#"}},
         400, "base64"},
        {"no record", player, {{"score", score}}, 400, "record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = Report(*s, c.by, c.body);
        EXPECT_EQ(r.status, c.status) << r.body;
        const std::string error = r.Json().value("error", "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << r.body;
    }
    EXPECT_TRUE(StoredResults(*s).empty()) << "nothing refused is kept";
    EXPECT_TRUE(s->Call("GET", "/tournaments/cup.json").Json()["standings"].empty());

    // The honest report still stands after all that, once. Sent again as it was (its first
    // answer lost) it gets the same answer; any other report of the entry, with a higher score
    // or another record of the same match, is turned away with the score that stands.
    const Reply first = Report(*s, player, ReportBody(score, bytes));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Json()["rank"], 1);
    const Reply resent = Report(*s, player, ReportBody(score, bytes));
    EXPECT_EQ(resent.status, 200) << resent.body;
    EXPECT_EQ(resent.Json()["rank"], 1);
    const std::string otherRecord =
        changed([](replay::MatchRecord& r) { r.steps[r.steps.size() / 2] *= 2; });
    for (const Json& again : {ReportBody(score + 500, bytes), ReportBody(score, otherRecord)}) {
        const Reply repeat = Report(*s, player, again);
        EXPECT_EQ(repeat.status, 409) << repeat.body;
        EXPECT_EQ(repeat.Json()["reported"], score) << repeat.body;
    }
    const Json board = s->Call("GET", "/tournaments/cup.json").Json();
    ASSERT_EQ(board["standings"].size(), 1u);
    EXPECT_EQ(board["standings"][0]["player"], player.player);
    EXPECT_EQ(board["standings"][0]["score"], score);
    EXPECT_EQ(StoredResults(*s), (std::map<std::string, int>{{"cup", 1}}));
}

// What a player after an unfair edge tries with records of real matches: every one is refused
// with its reason, and the board stays as the honest reports left it.
TEST(TournamentReports, CheatsAreRefusedWithTheirReasonAndTheBoardStaysAsItWas) {
    auto s = ReplayingServices();
    Create(*s, "cup");
    Create(*s, "other");
    const Entrant player = Enter(*s, "cup");
    const Entrant rival = Enter(*s, "cup");
    const Entrant playerElsewhere = Enter(*s, "other", &player);
    const replay::MatchRecord honest = Play(player, 1);
    // The deal settings' SAVE & DEAL halfway through, a fresh deal and a fresh clock, by a game
    // of the second rules, which still offered it in a tournament's match.
    const replay::MatchRecord redealt =
        Play(rival, 2,
             "draw\ntap 0\nsettle\nwait 5\nkey Escape\nbutton DEALS\nbutton SAVE & DEAL\n"
             "settle\ndraw\ntap 0\nsettle\nend\nbutton END\nsettle\nsubmit\nsettle\n",
             matchstart::kRulesSecond);
    ASSERT_TRUE(honest.claimed && redealt.claimed);
    const int32_t score = honest.claimed->finalScore;
    const std::string bytes = replay::Encode(honest);
    auto relabelled = [&](const std::function<void(replay::MatchRecord&)>& change) {
        replay::MatchRecord r = honest;
        change(r);
        return replay::Encode(r);
    };
    std::string macChanged = bytes;
    macChanged.back() = static_cast<char>(macChanged.back() ^ 1);

    auto board = [&](const std::string& id) {
        return s->Call("GET", "/tournaments/" + id + ".json").Json()["standings"];
    };
    struct Case {
        const char* what;
        const Entrant& by;
        std::string record;
        int32_t score;
        const char* reason;
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        const Json cup = board("cup"), other = board("other");
        const Reply r = Report(*s, c.by, ReportBody(c.score, c.record));
        EXPECT_TRUE(r.status == 409 || r.status == 422) << r.body;
        const std::string error = r.Json().value("error", "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << r.body;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(board("cup"), cup);
        EXPECT_EQ(board("other"), other);
    };
    const Case beforeAcceptance[] = {
        {"another player's record", rival, bytes, score, "'s, not player"},
        {"another entry's record of the same player", playerElsewhere,
         relabelled([](replay::MatchRecord& r) { r.tournament = "other"; }), score,
         "not of entry"},
        {"a record of another tournament", playerElsewhere, bytes, score,
         "the record is of tournament \"cup\""},
        {"a re-dealt match", rival, replay::Encode(redealt), redealt.claimed->finalScore,
         "deals: a tournament match is played on one"},
        {"the record's seal changed", player, macChanged, score, "seal does not hold"},
        {"the record's entry changed", rival,
         relabelled([&](replay::MatchRecord& r) {
             r.entry->id = rival.entry;
             r.entry->player = rival.player;
         }),
         score, "seal does not hold"},
        {"an unsealed record", player, relabelled([](replay::MatchRecord& r) { r.entry.reset(); }),
         score, "bound to no entry"},
    };
    for (const Case& c : beforeAcceptance) check(c);
    EXPECT_TRUE(StoredResults(*s).empty()) << "nothing refused is kept";

    const Reply accepted = Report(*s, player, ReportBody(score, bytes));
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    // Its sender's resend (the first answer lost) is the same acceptance, counted once.
    const Reply resent = Report(*s, player, ReportBody(score, bytes));
    EXPECT_EQ(resent.status, 200) << resent.body;
    const Case afterAcceptance[] = {
        {"the same record twice, by another player", rival, bytes, score,
         "has been accepted already"},
        {"the same record twice, for another entry", playerElsewhere, bytes, score,
         "has been accepted already"},
    };
    for (const Case& c : afterAcceptance) check(c);
    ASSERT_EQ(board("cup").size(), 1u);
    EXPECT_EQ(board("cup")[0]["player"], player.player);
    EXPECT_TRUE(board("other").empty());
    EXPECT_EQ(StoredResults(*s), (std::map<std::string, int>{{"cup", 1}}));
}

}  // namespace
}  // namespace servicestest
