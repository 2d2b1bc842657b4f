// Matches recorded as they are played and replayed from their records: bot matches over a table
// of seeds with uneven frames end, replayed, in the same state bit for bit, and the verifier
// accepts them; a changed record is refused with its reason; matches cut into different frame
// slicings keep their deal and their play, and only their clocks move by a frame.
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "tests/harness/BotOptions.h"
#include "tests/harness/FrameTimes.h"
#include "tests/harness/Harness.h"
#include "match/Game.h"
#include "replay/Recorder.h"
#include "replay/Replayer.h"
#include "replay/Verify.h"
#include "table/Card.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"

namespace {

using replay::MatchRecord;

// All of the state a player could tell apart, and then some: scores, counters, the clock and
// the engine's time to the bit, where every card lies.
std::string Fingerprint(engine::Engine& engine) {
    Game* game = Game::Instance.get();
    if (!game) return "no game";
    std::string s = "score " + std::to_string(game->Scorev) + " final " +
                    std::to_string(game->FinalScore) + " steps " + std::to_string(Game::Steps()) +
                    " state " + std::to_string(static_cast<int>(Game::state)) + " 21s " +
                    std::to_string(game->twentyOnes) + " streak " +
                    std::to_string(game->streakCounter) + " clock " +
                    std::to_string(std::bit_cast<uint32_t>(game->TimeAttackTime())) + " time " +
                    std::to_string(std::bit_cast<uint64_t>(engine.time())) + " frame " +
                    std::to_string(engine.frameCount()) + " fixed " +
                    std::to_string(engine.fixedStepCount()) + " table " +
                    std::to_string(replay::TableDigest());
    for (const auto& lane : FinalStack::Instance)
        if (lane) s += " lane " + std::to_string(lane->stackScore) + "/" + std::to_string(lane->cards.size());
    return s;
}

struct Played {
    std::string record;
    std::string atReport;  // the fingerprint at the end of the frame the score was reported in
    std::string lanes;     // every lane's cards, in order
    int scorev = 0;
    double time = 0;        // the engine's game time at the report
    uint64_t fixedSteps = 0;
};

app::Options BotOptions(uint64_t seed) {
    return harness::BotOptions(seed, [](uint64_t s) -> uint64_t { return s * 7919 + 3; });
}

// `beforePlay` gives the match input of its own before the bot plays it.
Played PlayBot(uint64_t seed, std::function<float()> frameTimes, double frameTime = 1.0 / 60,
               const std::function<void(app::HeadlessSession&)>& beforePlay = {}) {
    harness::TempFolder folder;
    app::Options options = BotOptions(seed);
    options.frameTime = frameTime;
    app::HeadlessSession session(options, folder.path());
    Played p;
    bool ended = false;
    replay::Recorder recorder(session.engine(), [&](const MatchRecord&) { ended = true; });
    session.backend().SetAfterFrame([&] {
        if (ended && p.atReport.empty()) {
            p.atReport = Fingerprint(session.engine());
            p.scorev = Game::Instance->Scorev;
            p.time = session.engine().time();
            p.fixedSteps = session.engine().fixedStepCount();
            for (const auto& lane : FinalStack::Instance)
                for (const auto& c : lane->cards)
                    if (c) p.lanes += std::to_string(int(c->cardData.number)) + "." +
                                      std::to_string(int(c->cardData.suit)) + " ";
        }
    });
    session.SetFrameTimes(std::move(frameTimes));
    EXPECT_TRUE(session.StartMatch());
    if (beforePlay) beforePlay(session);
    app::PlayBotMatch(session);
    session.backend().SetAfterFrame(nullptr);
    EXPECT_TRUE(recorder.record() && recorder.record()->claimed) << "seed " << seed;
    if (recorder.record()) p.record = replay::Encode(*recorder.record());
    return p;
}

// The record played again as `cardivo --replay` plays it; the fingerprint where it reports.
std::string Replayed(const std::string& bytes) {
    std::string reason;
    std::optional<MatchRecord> record = replay::Decode(bytes, reason);
    if (!record) return reason;
    harness::TempFolder folder;
    app::HeadlessSession session(BotOptions(record->platformSeed), folder.path());
    replay::Replayer replayer(session.engine(), session.backend(), *record);
    std::string atReport;
    session.backend().SetAfterFrame([&] {
        if (replayer.reported() && atReport.empty()) atReport = Fingerprint(session.engine());
    });
    replayer.Run();
    session.backend().SetAfterFrame(nullptr);
    return atReport;
}

using harness::WindowLikeFrames;

// Any float at all, from 4 ms to 40 ms.
std::function<float()> FloatJitter(uint64_t seed) {
    auto rng = std::make_shared<engine::Pcg32>(seed);
    return [rng] { return static_cast<float>(0.004 + 0.036 * rng->NextUnit()); };
}

void ExpectReplaysAlike(uint64_t seed, const Played& p) {
    ASSERT_FALSE(p.atReport.empty()) << "seed " << seed;
    EXPECT_EQ(Replayed(p.record), p.atReport) << "seed " << seed;
    const replay::Verdict v = replay::Verify(p.record);
    EXPECT_TRUE(v.accepted) << "seed " << seed << ": " << v.reason;
}

TEST(MatchReplay, BotMatchesWithWindowLikeFramesReplayToTheSameStateBitForBit) {
    for (uint64_t seed : {1ULL, 2ULL, 77ULL, 1234567ULL, 0xDEADBEEFULL})
        ExpectReplaysAlike(seed, PlayBot(seed, WindowLikeFrames(seed)));
}

TEST(MatchReplay, BotMatchesWithAnyFloatFramesReplayToTheSameStateBitForBit) {
    for (uint64_t seed : {3ULL, 40ULL, 999ULL, 0xFFFFFFFFFFFFULL})
        ExpectReplaysAlike(seed, PlayBot(seed, FloatJitter(seed)));
}

TEST(MatchReplay, AMatchWithTheWheelAndTheScrollingKeysTurnedReplaysBitForBit) {
    const Played p = PlayBot(8, WindowLikeFrames(8), 1.0 / 60, [](app::HeadlessSession& s) {
        s.Finger(engine::Input::EventKind::Move, {540, 900});
        s.Wheel(-3);
        s.PressKey("PageDown");
        s.Wheel(2);
        s.PressKey("End");
    });
    std::string reason;
    std::optional<MatchRecord> record = replay::Decode(p.record, reason);
    ASSERT_TRUE(record) << reason;
    int wheels = 0, keys = 0;
    for (const replay::RecordedEvent& e : record->events) {
        wheels += e.kind == replay::RecordedEvent::Kind::Wheel;
        keys += e.kind == replay::RecordedEvent::Kind::Key &&
                (e.value == int(engine::Key::PageDown) || e.value == int(engine::Key::End));
    }
    EXPECT_EQ(wheels, 2);
    EXPECT_EQ(keys, 2);
    ExpectReplaysAlike(8, p);
}

TEST(MatchReplay, AChangedRecordIsRefusedWithItsReason) {
    const Played p = PlayBot(5, WindowLikeFrames(5));
    std::string reason;
    const MatchRecord honest = *replay::Decode(p.record, reason);
    auto changed = [&](const std::function<void(MatchRecord&)>& change) {
        MatchRecord r = honest;
        change(r);
        return replay::Encode(r);
    };
    size_t firstDown = 0;
    while (honest.events[firstDown].kind != replay::RecordedEvent::Kind::Down) ++firstDown;
    struct Case {
        const char* what;
        std::string record;
        replay::Expectation expected;
        const char* reason;
    } cases[] = {
        {"a higher score", changed([](MatchRecord& r) { r.claimed->finalScore += 100; }), {},
         "final score"},
        {"a press moved", changed([&](MatchRecord& r) { r.events[firstDown].at.x += 3000; }), {},
         "the replay"},
        {"a frame a tick longer", changed([](MatchRecord& r) { r.steps[200] += 1.0f / 1920; }), {},
         "the replay ends with"},
        {"frames after the report", changed([](MatchRecord& r) { r.steps.push_back(0.5f); }), {},
         "the record runs to frame"},
        {"no claim", changed([](MatchRecord& r) { r.claimed.reset(); }), {}, "no reported score"},
        {"another deal", changed([](MatchRecord& r) { r.platformSeed += 1; }), {},
         "the replay"},
        {"not the tournament's seed", p.record, {std::nullopt, 6, std::nullopt},
         "deal seed is not the tournament's"},
        {"another tournament", p.record, {"cup", std::nullopt, std::nullopt},
         "another tournament"},
        {"longer than a match", changed([](MatchRecord& r) { r.steps.insert(r.steps.begin(), 4000, 0.1f); }),
         {}, "longer than a match can last"},
    };
    for (const Case& c : cases) {
        const replay::Verdict v = replay::Verify(c.record, c.expected);
        EXPECT_FALSE(v.accepted) << c.what;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
    }
    EXPECT_TRUE(replay::Verify(p.record).accepted);
}

TEST(MatchReplay, NoReplayRunsWhereAGameIsRunning) {
    const Played p = PlayBot(8, nullptr);
    harness::TempFolder folder;
    app::HeadlessSession running(BotOptions(8), folder.path());
    const replay::Verdict v = replay::Verify(p.record);
    EXPECT_FALSE(v.accepted);
    EXPECT_NE(v.reason.find("a game is running in this process"), std::string::npos) << v.reason;
    EXPECT_TRUE(v.gameInProcess);
}

// The same deal and the same player under different frame slicings: the cards go to the same
// lanes in the same order for the same points, and the fixed steps keep to game time however
// it is sliced. (The clocks differ: the bot's gestures last a number of frames, so a slicing
// of longer frames plays slower.) Each slicing replays bit for bit.
TEST(MatchReplay, DifferentFrameSlicingsKeepTheDealThePlayAndTheFixedSteps) {
    const Played even = PlayBot(11, nullptr, 1.0 / 64);
    struct Slicing {
        const char* name;
        std::function<float()> frames;
        double frameTime;
    } slicings[] = {{"1/60", nullptr, 1.0 / 60},
                    {"1/32", nullptr, 1.0 / 32},
                    {"window-like", WindowLikeFrames(11), 1.0 / 60},
                    {"any float", FloatJitter(11), 1.0 / 60}};
    for (const Slicing& s : slicings) {
        const Played p = PlayBot(11, s.frames, s.frameTime);
        EXPECT_EQ(p.lanes, even.lanes) << s.name;
        EXPECT_EQ(p.scorev, even.scorev) << s.name;
        EXPECT_NEAR(static_cast<double>(p.fixedSteps) * 0.02, p.time, 0.02 + 1e-6) << s.name;
        ExpectReplaysAlike(11, p);
    }
}

}  // namespace
