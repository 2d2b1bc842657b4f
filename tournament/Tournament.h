#pragma once
// The local tournament, our stand-in for the platform the game lives in. It starts matches,
// seeds each match's shared random stream, calls the game back on the main thread, and keeps
// every match and its reported score in the store. One per app run, owned by the app.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "platform/MatchReceiver.h"
#include "platform/TournamentPlatform.h"
#include "tournament/TournamentRandom.h"
#include "tournament/TournamentStore.h"

namespace platform {

struct TournamentConfig {
    // --platform-seed: the first match's seed; later matches derive theirs from it. Without it
    // the first seed comes from the clock and the system's entropy (it is logged either way).
    std::optional<uint64_t> firstSeed;
    // --engine-seed: the first match's engine seed; later matches derive theirs from it. Without
    // it each match's engine seed derives from its own match seed.
    std::optional<uint64_t> firstEngineSeed;
    // --tournament ID with the deal fixed: the tournament the matches are named for (their
    // records say so); empty for the local one's own.
    std::string tournament;
    // --draws FILE: every match's stream is this list instead of a seeded one.
    std::optional<std::vector<int>> scriptedDraws;
    // A report shows the results screen; with this set the platform also leaves at once,
    // without waiting for the player to press the screen's exit control.
    bool exitAfterReport = true;
    // How long the "match starting" cover stays up before the match begins (game seconds). At
    // 0 the match begins on the next frame and the game's first scene replaces the cover.
    float coverSeconds = 0;
    // False for the practice matches of another platform, which stays the run's.
    bool current = true;
};

class Tournament : public TournamentPlatform {
  public:
    explicit Tournament(const std::string& dataFolder, TournamentConfig config = {});
    ~Tournament() override;

    // The run's platform when it is the local tournament; Current throws std::logic_error
    // when it is not.
    static Tournament& Current();
    static bool HasCurrent();

    // Records a new match, seeds its stream, shows the "match starting" cover and posts
    // `receiver`'s OnMatchWillBegin to the main thread (it arrives at the start of the next
    // frame, or of the first frame after the cover's time). Needs a running engine.
    void Launch(std::shared_ptr<MatchReceiver> receiver) override;
    // The seeds the next Launch gives its match (matchId 0: not recorded yet).
    MatchInfo NextMatch() const;
    // A match begun elsewhere goes on here (the replay of its record): its stream is seeded,
    // and its report is stored, as if it had been launched here; no cover, no call-back.
    void TakeUp(const MatchInfo& match);
    // The current match's shared random source. Before the first Launch (a scene booted
    // directly by a tool or a test) it is the stream the first match will get.
    SharedRandom& random() { return random_; }
    int Range(int min, int max) override { return random_.Range(min, max); }
    // Stores the current match's final score and shows the results screen, whose exit control
    // calls Exit; with exitAfterReport, exits at once.
    ReportOutcome ReportScore(int32_t finalScore);
    void ReportFinalScore(int32_t finalScore) override { ReportScore(finalScore); }
    // Posts the receiver's OnPlatformWillExit to the main thread, once per match; the results
    // screen goes when it arrives.
    void Exit() override;

    const std::optional<MatchInfo>& currentMatch() const { return match_; }
    const TournamentStore& store() const { return store_; }
    TournamentStore& store() { return store_; }

  private:
    SharedRandom StreamFor(uint64_t seed) const;
    void ShowResults(int32_t reported);

    TournamentConfig config_;
    uint64_t firstSeed_;
    TournamentStore store_;
    SharedRandom random_;
    std::shared_ptr<MatchReceiver> receiver_;
    std::optional<MatchInfo> match_;
    uint64_t matchesLaunched_ = 0;
    bool exitPosted_ = false;
    engine::Ref<engine::GameObject> results_;
};

}  // namespace platform
