#include "replay/Verify.h"

#include <bit>

#include <filesystem>
#include <mutex>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/headless/HeadlessBackend.h"
#include "match/Game.h"
#include "data/Outbox.h"
#include "data/Transport.h"
#include "platform/ScoreReport.h"
#include "tournament/Tournament.h"
#include "replay/Replayer.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace replay {

// The number can come straight from a decoded record, so a value outside the enum falls through to
// the question mark.
const char* StateName(int32_t state) {
    switch (static_cast<Game::State>(state)) {
        case Game::State::Empty: return "Empty";
        case Game::State::Start: return "Start";
        case Game::State::Game: return "Game";
        case Game::State::Autocompleting: return "Autocompleting";
        case Game::State::Win: return "Win";
        case Game::State::Pause: return "Pause";
        case Game::State::Loss: return "Loss";
    }
    return "?";
}

namespace {

// Held for a whole replay: the game's class-level state and the network's owners are one per
// process, so replays on the services' workers take turns.
std::mutex& ReplayTurn() {
    static std::mutex m;
    return m;
}

struct Run {
    std::optional<ClaimedOutcome> reported;
    std::optional<size_t> reportFrame;
    size_t frames = 0;
    int deals = 0;
    bool dealOffStream = false;
};


Run ReplayInScratch(const MatchRecord& record) {
    // A data folder of the replay's own, gone with it. The game saves as it plays; nothing of
    // it is kept, so it lives in memory where the system has a memory file system (no disk at
    // all) and in the temporary folder elsewhere.
    engine::fileio::ScratchFolder folder(
        {"/dev/shm", std::filesystem::temp_directory_path().string()}, "cardivo-replay-");
    // The scene's network work has owners of the replay's own (a replay sends nothing that
    // reaches anyone); they end with it, before its folder goes.
    online::TransportWorkers transportWorkers;
    online::outbox::Sending sending;
    engine::HeadlessBackend backend(record.start.screen);
    engine::EngineConfig config;
    config.dataFolder = folder.path();
    config.randomSeed = record.engineSeed;
    engine::Engine engine(backend, config);
    platform::TournamentConfig tc;
    tc.firstSeed = record.platformSeed;
    tc.exitAfterReport = false;
    platform::Tournament tournament(folder.path(), tc);
    platform::SetScoreReportSink([&tournament](int32_t score) { tournament.ReportScore(score); });
    struct SinkOff {
        ~SinkOff() { platform::SetScoreReportSink(nullptr); }
    } sinkOff;
    engine.RegisterScene("0_MainMenu", scenes::BuildMenuScene);
    engine.RegisterScene("0_Main Developer", scenes::BuildGameScene);
    Replayer replayer(engine, backend, record);
    replayer.Begin();
    // Past the report nothing more can change the verdict.
    while (!replayer.Done() && !replayer.reported()) replayer.Frame();
    const Game* game = Game::Instance.get();
    return {replayer.reported(), replayer.reportFrame(), replayer.frame(),
            game ? game->dealsLaid : 0, game && game->dealOffStream};
}

// For example, "placements", 41 and 42 give "the replay ends with placements 41, the record claims
// 42".
std::string Differs(const char* what, int64_t replayed, int64_t claimed) {
    return std::string("the replay ends with ") + what + " " + std::to_string(replayed) +
           ", the record claims " + std::to_string(claimed);
}

}  // namespace

std::optional<std::string> TicketRefusal(std::string_view bytes, const MatchRecord& record,
                                         const Ticket& ticket) {
    if (!record.entry)
        return "the record is bound to no entry: a tournament takes only its entry's record";
    if (record.entry->player != ticket.player)
        return "the record is player " + std::to_string(record.entry->player) + "'s, not player " +
               std::to_string(ticket.player) + "'s";
    if (record.entry->id != ticket.entry)
        return "the record is of entry " + std::to_string(record.entry->id) + ", not of entry " +
               std::to_string(ticket.entry) + " of this tournament";
    if (!SealHolds(bytes, ticket.secret))
        return std::string("the record's seal does not hold: it was changed after the match");
    return std::nullopt;
}

std::string EntryWords(const MatchRecord& record) {
    if (!record.entry) return "bound to no entry";
    return "bound to entry " + std::to_string(record.entry->id) + " of player " +
           std::to_string(record.entry->player);
}

Verdict VerifyRecord(const MatchRecord& record, const Expectation& expected) {
    Verdict v;
    v.record = record;
    auto refuse = [&](std::string reason) {
        v.reason = std::move(reason);
        return v;
    };
    if (expected.tournament && record.tournament != *expected.tournament)
        return refuse("the record is of another tournament");
    if (expected.platformSeed && record.platformSeed != *expected.platformSeed)
        return refuse("the record's deal seed is not the tournament's");
    if (expected.engineSeed && record.engineSeed != *expected.engineSeed)
        return refuse("the record's engine seed is not the tournament's");
    if (!record.claimed) return refuse("the record claims no reported score");
    if (record.steps.empty()) return refuse("the record has no frames");
    if (record.Seconds() > expected.maxSeconds)
        return refuse("the record covers " + std::to_string(static_cast<int>(record.Seconds())) +
                      " s, longer than a match can last (" +
                      std::to_string(static_cast<int>(expected.maxSeconds)) + " s)");
    if (record.events.size() > expected.maxEvents)
        return refuse("the record has " + std::to_string(record.events.size()) +
                      " input events, more than a match can have (" +
                      std::to_string(expected.maxEvents) + ")");
    Run run;
    {
        std::lock_guard<std::mutex> turn(ReplayTurn());
        if (engine::Engine::HasCurrent()) {
            v.gameInProcess = true;
            return refuse("a game is running in this process; verify in a separate one");
        }
        try {
            run = ReplayInScratch(record);
        } catch (const std::exception& e) {
            return refuse(std::string("the replay failed: ") + e.what());
        }
    }
    v.frames = run.frames;
    v.replayed = run.reported;
    if (!run.reported) return refuse("the replay reports no score");
    // A second deal is a re-roll of the cards or of the clock, whatever its score.
    if (run.deals > 1)
        return refuse("the match holds " + std::to_string(run.deals) +
                      " deals: a tournament match is played on one");
    if (run.dealOffStream)
        return refuse("the match's deal is not the tournament's (a daily or untimed deal)");
    const ClaimedOutcome& got = *run.reported;
    const ClaimedOutcome& claimed = *record.claimed;
    if (*run.reportFrame + 1 != record.steps.size())
        return refuse("the replay reports its score in frame " +
                      std::to_string(*run.reportFrame + 1) + ", the record runs to frame " +
                      std::to_string(record.steps.size()));
    if (got.finalScore != claimed.finalScore)
        return refuse(Differs("final score", got.finalScore, claimed.finalScore));
    if (got.scorev != claimed.scorev) return refuse(Differs("score", got.scorev, claimed.scorev));
    if (got.steps != claimed.steps)
        return refuse(Differs("placements", got.steps, claimed.steps));
    if (got.state != claimed.state)
        return refuse(std::string("the replay ends in state ") + StateName(got.state) +
                      ", the record claims " + StateName(claimed.state));
    if (std::bit_cast<uint32_t>(got.timeLeft) != std::bit_cast<uint32_t>(claimed.timeLeft))
        return refuse("the replay ends with " + std::to_string(got.timeLeft) +
                      " s on the clock, the record claims " + std::to_string(claimed.timeLeft));
    if (got.tableDigest != claimed.tableDigest)
        return refuse("the replay ends with the cards elsewhere than the record claims");
    v.accepted = true;
    v.reason = "accepted";
    return v;
}

Verdict Verify(std::string_view encoded, const Expectation& expected) {
    std::string reason;
    std::optional<MatchRecord> record = Decode(encoded, reason);
    // The verdict then holds a default record, as nothing was decoded to put in it.
    if (!record) {
        Verdict v;
        v.reason = reason;
        return v;
    }
    return VerifyRecord(*record, expected);
}

Verdict VerifyBase64(std::string_view base64, const Expectation& expected) {
    std::string reason;
    std::optional<std::string> bytes = FromBase64(base64, reason);
    if (!bytes) {
        Verdict v;
        v.reason = reason;
        return v;
    }
    // bytes stays alive through the call, which Verify needs because it takes a view.
    return Verify(*bytes, expected);
}

}  // namespace replay
