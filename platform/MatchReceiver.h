#pragma once
// What the tournament platform calls back on: the game hands one of these to the launcher. Both
// calls arrive on the main thread, at the start of a frame, never inside the platform call that
// caused them.
#include <cstdint>
#include <string>

namespace platform {

// The platform's description of a match. The game does not read it; the platform's own screens
// and tools do.
struct MatchInfo {
    int64_t matchId = 0;  // the match's row in the store; 0 when it could not be recorded
    uint64_t seed = 0;    // seeds the match's shared random stream
    // Seeds the engine's general generator when the match's scene is built, so that every
    // entrant (and a replay) meets the same draws.
    uint64_t engineSeed = 0;
    std::string tournament;  // the tournament's identifier; empty for the local one
    bool practice = false;   // a practice match: its score stays on this device
    // A services tournament's entry (matchId) is the player's, and its record is sealed with the
    // entry's one-time secret. Empty for every other match.
    int64_t player = 0;
    std::string entrySecret{};
};

class MatchReceiver {
  public:
    virtual ~MatchReceiver() = default;
    virtual void OnMatchWillBegin(const MatchInfo& matchInfo) = 0;
    virtual void OnPlatformWillExit() = 0;
};

}  // namespace platform
