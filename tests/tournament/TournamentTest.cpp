#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tournament/Tournament.h"
#include "tests/harness/Harness.h"

using platform::MatchInfo;
using platform::ReportOutcome;
using platform::Tournament;
using platform::TournamentConfig;

namespace {

struct RecordingReceiver : platform::MatchReceiver {
    std::vector<std::string> calls;
    std::vector<MatchInfo> matches;
    void OnMatchWillBegin(const MatchInfo& info) override {
        calls.push_back("begin");
        matches.push_back(info);
    }
    void OnPlatformWillExit() override { calls.push_back("exit"); }
};

using Calls = std::vector<std::string>;

TournamentConfig WithSeed(uint64_t seed) {
    TournamentConfig config;
    config.firstSeed = seed;
    return config;
}

TEST(Tournament, CallbacksArriveOnTheNextFrameNeverInsideTheCallThatCausedThem) {
    harness::Headless h;
    Tournament tournament(h.dataFolder(), WithSeed(7));
    EXPECT_EQ(&platform::TournamentPlatform::Current(), &tournament);
    auto receiver = std::make_shared<RecordingReceiver>();

    tournament.Launch(receiver);
    EXPECT_EQ(receiver->calls, Calls{});
    h.Frame();
    EXPECT_EQ(receiver->calls, Calls{"begin"});
    ASSERT_EQ(receiver->matches.size(), 1u);
    EXPECT_EQ(receiver->matches[0].matchId, 1);
    EXPECT_EQ(receiver->matches[0].seed, 7u);

    EXPECT_EQ(tournament.ReportScore(1660), ReportOutcome::Recorded);
    EXPECT_EQ(receiver->calls, Calls{"begin"});
    h.Frame();
    EXPECT_EQ(receiver->calls, (Calls{"begin", "exit"}));

    // A second press of the report control: kept as a repeat, and the platform exits once.
    EXPECT_EQ(tournament.ReportScore(1700), ReportOutcome::Repeat);
    h.Frame(2);
    EXPECT_EQ(receiver->calls, (Calls{"begin", "exit"}));
    EXPECT_EQ(tournament.store().ReportedScore(1), 1660);
    EXPECT_TRUE(h.Logged("Tournament: match 1 reported again (1700); its first report stands",
                         engine::LogLevel::Warning));

    // The next match gets its own exit.
    tournament.Launch(receiver);
    tournament.ReportScore(900);
    h.Frame();
    EXPECT_EQ(receiver->calls, (Calls{"begin", "exit", "begin", "exit"}));
}

TEST(Tournament, WithoutTheAutomaticExitAReportWaitsForExit) {
    harness::Headless h;
    TournamentConfig config;
    config.exitAfterReport = false;
    Tournament tournament(h.dataFolder(), config);
    auto receiver = std::make_shared<RecordingReceiver>();
    tournament.Launch(receiver);
    h.Frame();
    tournament.ReportScore(1200);
    h.Frame(3);
    EXPECT_EQ(receiver->calls, Calls{"begin"});
    tournament.Exit();
    EXPECT_EQ(receiver->calls, Calls{"begin"});
    h.Frame();
    EXPECT_EQ(receiver->calls, (Calls{"begin", "exit"}));
}

TEST(Tournament, ReportsAndLaunchesWithoutAMatchOrReceiverAreRefusedQuietly) {
    harness::Headless h;
    Tournament tournament(h.dataFolder());
    EXPECT_EQ(tournament.ReportScore(1000), ReportOutcome::NotStored);
    EXPECT_TRUE(
        h.Logged("Tournament: a score of 1000 was reported with no match running; it is "
                 "not stored",
                 engine::LogLevel::Error));
    tournament.Launch(nullptr);
    tournament.Exit();
    h.Frame();
    EXPECT_FALSE(tournament.currentMatch());
    EXPECT_TRUE(tournament.store().LastMatches(5).empty());
}

// What a match draws, for comparing streams.
std::vector<int> Draws(platform::SharedRandom& random) {
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.Range(0, 1000));
    return draws;
}

struct MatchRun {
    std::vector<uint64_t> seeds;
    std::vector<std::vector<int>> draws;
};

MatchRun PlayMatches(harness::Headless& h, const std::string& folder, uint64_t firstSeed, int count,
                     std::vector<int>* drawsBeforeLaunch = nullptr) {
    Tournament tournament(folder, WithSeed(firstSeed));
    if (drawsBeforeLaunch) *drawsBeforeLaunch = Draws(tournament.random());
    auto receiver = std::make_shared<RecordingReceiver>();
    MatchRun run;
    for (int i = 0; i < count; ++i) {
        tournament.Launch(receiver);
        h.Frame();
        run.draws.push_back(Draws(tournament.random()));
        EXPECT_EQ(tournament.random().drawCount(), 8u);
    }
    for (const MatchInfo& m : receiver->matches) run.seeds.push_back(m.seed);
    // The stored seeds are the delivered ones (all 64 bits of them).
    auto stored = tournament.store().LastMatches(count);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].seed, run.seeds[run.seeds.size() - 1 - i]);
    return run;
}

TEST(Tournament, MatchSeedsDeriveDeterministicallyFromTheFirstSeed) {
    harness::Headless h;
    harness::TempFolder otherFolder;
    const uint64_t first = 0xFFFFFFFFFFFFFFF0ULL;
    std::vector<int> beforeLaunch;
    MatchRun a = PlayMatches(h, h.dataFolder(), first, 3, &beforeLaunch);
    MatchRun b = PlayMatches(h, otherFolder.path(), first, 3);

    EXPECT_EQ(a.seeds, b.seeds);
    EXPECT_EQ(a.draws, b.draws);
    ASSERT_EQ(a.seeds.size(), 3u);
    EXPECT_EQ(a.seeds[0], first);
    EXPECT_NE(a.seeds[1], a.seeds[2]);
    EXPECT_NE(a.draws[0], a.draws[1]);
    EXPECT_NE(a.draws[1], a.draws[2]);
    // A scene booted without a launch draws what the first match would.
    EXPECT_EQ(beforeLaunch, a.draws[0]);

    // Any match's seed, given as the first seed, replays that match's stream.
    MatchRun replay = PlayMatches(h, otherFolder.path(), a.seeds[2], 1);
    EXPECT_EQ(replay.draws[0], a.draws[2]);
}

TEST(Tournament, ScriptedDrawsReplaceEveryMatchStream) {
    harness::Headless h;
    TournamentConfig config = WithSeed(1);
    config.scriptedDraws = std::vector{4, 2};
    Tournament tournament(h.dataFolder(), config);
    auto receiver = std::make_shared<RecordingReceiver>();
    for (int match = 0; match < 2; ++match) {
        tournament.Launch(receiver);
        EXPECT_EQ(tournament.random().Range(0, 8), 4);
        EXPECT_EQ(tournament.random().Range(0, 8), 2);
        EXPECT_THROW(tournament.random().Range(0, 8), platform::ScriptedDrawError);
    }
    EXPECT_EQ(tournament.store().LastMatches(1)[0].kind, "scripted");
}

TEST(Tournament, ReportsSurviveARestart) {
    harness::Headless h;
    {
        Tournament tournament(h.dataFolder());
        auto receiver = std::make_shared<RecordingReceiver>();
        for (int score : {1660, 900}) {
            tournament.Launch(receiver);
            h.Frame();
            tournament.ReportScore(score);
            h.Frame();
        }
        tournament.Launch(receiver);  // left without a report
        h.Frame();
    }
    h.Restart();

    Tournament tournament(h.dataFolder());
    const platform::TournamentStore& store = tournament.store();
    EXPECT_EQ(store.ReportedScore(1), 1660);
    EXPECT_EQ(store.ReportedScore(2), 900);
    EXPECT_EQ(store.ReportedScore(3), std::nullopt);
    EXPECT_EQ(store.BestScore(), 1660);
    auto last = store.LastMatches(2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].id, 3);
    EXPECT_EQ(last[0].score, std::nullopt);
    EXPECT_EQ(last[1].id, 2);
    EXPECT_EQ(last[1].score, 900);
    EXPECT_EQ(last[1].kind, "seeded");
    EXPECT_EQ(last[1].startedAt.size(), std::string("2024-01-01T00:00:00.000Z").size());

    // Match ids go on from the stored ones.
    tournament.Launch(std::make_shared<RecordingReceiver>());
    EXPECT_EQ(tournament.currentMatch()->matchId, 4);
}

}  // namespace
