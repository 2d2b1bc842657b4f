#include "platform/SharedRandomSource.h"

#include "engine/Random.h"
#include "platform/TournamentPlatform.h"

namespace platform {

namespace {
struct SourceState {
    std::function<int(int, int)> scripted;
    engine::Pcg32 fallback{0x5eed};
    uint64_t draws = 0;
};
SourceState& State() {
    static SourceState s;
    return s;
}
}  // namespace

int Range(int min, int max) {
    SourceState& s = State();
    ++s.draws;
    if (s.scripted) return s.scripted(min, max);
    if (TournamentPlatform::HasCurrent()) return TournamentPlatform::Current().Range(min, max);
    // A scene booted without a tournament (tools, tests) still deals from a stream of its own.
    return engine::BoundedInt(s.fallback, min, max);
}

uint64_t RangeDrawCount() { return State().draws; }

void SetRangeSource(std::function<int(int, int)> source) {
    State().scripted = std::move(source);
    State().draws = 0;
}

}  // namespace platform
