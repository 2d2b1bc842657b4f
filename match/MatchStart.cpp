#include "match/MatchStart.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Lifetime.h"

namespace matchstart {

namespace {
struct State {
    std::optional<platform::MatchInfo> armed;
    std::function<void(const platform::MatchInfo&)> listener;
};
State& Current() {
    static State s;
    return s;
}
struct MatchKind {
    bool practice = false;
    bool tournament = false;
    int rules = kCurrentRules;
};
}  // namespace

bool IsPractice() { return engine::Lifetime::Match().Get<MatchKind>().practice; }
bool OneDealOnly() {
    const MatchKind& kind = engine::Lifetime::Match().Get<MatchKind>();
    return kind.tournament && kind.rules >= kRulesThird;
}
int Rules() { return engine::Lifetime::Match().Get<MatchKind>().rules; }
void SetRules(int rules) { engine::Lifetime::Match().Get<MatchKind>().rules = rules; }

// Arming twice before a build keeps the later match.
void Arm(const platform::MatchInfo& match) { Current().armed = match; }

void SetListener(std::function<void(const platform::MatchInfo&)> listener) {
    Current().listener = std::move(listener);
}

void OnGameSceneBuilding() {
    State& s = Current();
    if (!s.armed) return;
    const platform::MatchInfo match = *s.armed;
    s.armed.reset();
    // What an earlier match left in the class-level fields must not reach this one.
    engine::Lifetime::Match().Reset();
    MatchKind& kind = engine::Lifetime::Match().Get<MatchKind>();
    kind.practice = match.practice;
    kind.tournament = !match.practice && !match.tournament.empty();
    engine::Engine::Current().random().Seed(match.engineSeed);
    engine::Log::Info("Match " + std::to_string(match.matchId) + ": engine seed " +
                      std::to_string(match.engineSeed));
    if (s.listener) s.listener(match);
}

CarriedState CaptureCarried() { return engine::Lifetime::Installation().Get<CarriedState>(); }

void RestoreCarried(const CarriedState& state) {
    engine::Lifetime::Installation().Get<CarriedState>() = state;
}

}  // namespace matchstart
