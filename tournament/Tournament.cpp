#include "tournament/Tournament.h"

#include <chrono>
#include <random>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "tournament/TournamentScreens.h"

namespace platform {

namespace {

// SplitMix64's finaliser: neighbouring inputs give unrelated seeds.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Match 0 plays the first seed itself, so any match's stored seed given as the first seed
// replays that match's stream.
uint64_t MatchSeed(uint64_t firstSeed, uint64_t index) {
    return index == 0 ? firstSeed : Mix(firstSeed + index);
}

// The engine's seed for a match that was given none: unrelated to, but fixed by, its deal.
uint64_t EngineSeedOf(uint64_t matchSeed) { return Mix(matchSeed ^ 0x656E67696E65ULL); }

uint64_t EntropySeed() {
    auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) | device();
    } catch (const std::exception&) {
        // The clock alone still differs from run to run.
    }
    return Mix(seed);
}

}  // namespace

Tournament::Tournament(const std::string& dataFolder, TournamentConfig config)
    : TournamentPlatform(config.current),
      config_(std::move(config)),
      firstSeed_(config_.firstSeed ? *config_.firstSeed : EntropySeed()),
      store_(dataFolder),
      random_(StreamFor(firstSeed_)) {
    engine::Log::Info("Tournament: first match seed " + std::to_string(firstSeed_));
}

Tournament::~Tournament() = default;

Tournament& Tournament::Current() {
    auto* local = HasCurrent() ? dynamic_cast<Tournament*>(&TournamentPlatform::Current()) : nullptr;
    if (!local) throw std::logic_error("no local tournament is running");
    return *local;
}

bool Tournament::HasCurrent() {
    return TournamentPlatform::HasCurrent() &&
           dynamic_cast<Tournament*>(&TournamentPlatform::Current()) != nullptr;
}

SharedRandom Tournament::StreamFor(uint64_t seed) const {
    return config_.scriptedDraws ? SharedRandom::Scripted(*config_.scriptedDraws)
                                 : SharedRandom::Seeded(seed);
}

void Tournament::Launch(std::shared_ptr<MatchReceiver> receiver) {
    if (!receiver) {
        engine::Log::Error("Tournament: a match was launched without a receiver; none begins");
        return;
    }
    MatchInfo next = NextMatch();
    next.practice = !config_.current;
    ++matchesLaunched_;
    const uint64_t seed = next.seed;
    next.matchId = store_.RecordMatch(seed, config_.scriptedDraws ? "scripted" : "seeded");
    const int64_t id = next.matchId;
    match_ = next;
    random_ = StreamFor(seed);
    receiver_ = std::move(receiver);
    exitPosted_ = false;
    if (results_) engine::GameObject::Destroy(results_.get());
    results_.Reset();
    engine::Log::Info("Tournament: match " + std::to_string(id) + " begins (seed " +
                      std::to_string(seed) + ")");
    // The cover goes once the game has the match: with the game's scene load, or by itself
    // for a receiver that stays in the scene.
    engine::Ref<engine::GameObject> cover = TournamentScreens::ShowCover(*match_);
    auto begin = [receiver = receiver_, info = *match_, cover] {
        receiver->OnMatchWillBegin(info);
        if (cover) engine::GameObject::Destroy(cover.get());
    };
    if (config_.coverSeconds > 0) {
        engine::tween::DelayedCall(config_.coverSeconds,
                                   [begin] { engine::Engine::Current().Post(begin); });
    } else {
        engine::Engine::Current().Post(begin);
    }
}

MatchInfo Tournament::NextMatch() const {
    const uint64_t seed = MatchSeed(firstSeed_, matchesLaunched_);
    const uint64_t engineSeed = config_.firstEngineSeed
                                    ? MatchSeed(*config_.firstEngineSeed, matchesLaunched_)
                                    : EngineSeedOf(seed);
    return MatchInfo{0, seed, engineSeed, config_.tournament};
}

void Tournament::TakeUp(const MatchInfo& match) {
    const int64_t id = store_.RecordMatch(match.seed, "replayed");
    match_ = match;
    match_->matchId = id;
    random_ = StreamFor(match.seed);
    exitPosted_ = false;
    engine::Log::Info("Tournament: match " + std::to_string(id) + " replays seed " +
                      std::to_string(match.seed));
}

ReportOutcome Tournament::ReportScore(int32_t finalScore) {
    if (!match_) {
        engine::Log::Error("Tournament: a score of " + std::to_string(finalScore) +
                           " was reported with no match running; it is not stored");
        return ReportOutcome::NotStored;
    }
    const std::string match = "Tournament: match " + std::to_string(match_->matchId);
    ReportOutcome outcome = store_.RecordReport(match_->matchId, finalScore);
    if (outcome == ReportOutcome::Recorded)
        engine::Log::Info(match + " reported " + std::to_string(finalScore));
    else if (outcome == ReportOutcome::Repeat)
        engine::Log::Warning(match + " reported again (" + std::to_string(finalScore) +
                             "); its first report stands");
    // One results screen per match; none once the player is on the way out.
    if (!results_ && !exitPosted_) ShowResults(finalScore);
    if (config_.exitAfterReport) Exit();
    return outcome;
}

void Tournament::ShowResults(int32_t reported) {
    MatchResults results;
    results.matchId = match_->matchId;
    results.reported = reported;
    results.recorded = store_.ReportedScore(match_->matchId);
    results.best = store_.BestScore();
    results.lastMatches = store_.LastMatches(TournamentScreens::kLastMatchesShown);
    // The screen may outlive this tournament (a tool tearing down), so it finds the current one.
    results_ = TournamentScreens::ShowResults(results, [] {
        if (TournamentPlatform::HasCurrent()) TournamentPlatform::Current().Exit();
    });
}

void Tournament::Exit() {
    if (!receiver_) {
        engine::Log::Warning("Tournament: exit with no match running");
        return;
    }
    if (exitPosted_) {
        engine::Log::Warning("Tournament: match " + std::to_string(match_->matchId) +
                             " has already exited");
        return;
    }
    exitPosted_ = true;
    engine::Engine::Current().Post([receiver = receiver_, results = results_] {
        receiver->OnPlatformWillExit();
        if (results) engine::GameObject::Destroy(results.get());
    });
    results_.Reset();
}

}  // namespace platform
