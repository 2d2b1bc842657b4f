#pragma once
// The seams the game meets the tournament platform through: the launcher, the shared random
// source, the final-score report and the exit. Two platforms fill them: the local tournament
// (offline play, tools and tests) and the tournaments of our services. One is current per run.
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/MatchReceiver.h"

namespace platform {

class TournamentPlatform {
public:
    virtual ~TournamentPlatform();
    TournamentPlatform(const TournamentPlatform&) = delete;
    TournamentPlatform& operator=(const TournamentPlatform&) = delete;

    // The run's platform; throws std::logic_error when there is none.
    static TournamentPlatform& Current();
    static bool HasCurrent();

    // Starts a match for `receiver`, whose OnMatchWillBegin comes on the main thread.
    virtual void Launch(std::shared_ptr<MatchReceiver> receiver) = 0;
    // Starts a match that is no tournament's (the daily challenge's): it uses no entry, and its
    // score stays on this device. The local tournament's own matches are of that kind.
    virtual void LaunchPractice(std::shared_ptr<MatchReceiver> receiver) {
        Launch(std::move(receiver));
    }
    // The current match's shared random source: min <= n < max.
    virtual int Range(int min, int max) = 0;
    // Takes the match's final score (and shows what became of it).
    virtual void ReportFinalScore(int32_t finalScore) = 0;
    // Posts the receiver's OnPlatformWillExit.
    virtual void Exit() = 0;
    // Waiting on something outside the game (entering a tournament, a report's verdict): tools
    // that drive the game give it the time a player would.
    virtual bool Busy() const { return false; }

protected:
    // `current`: the run's platform from now on (false for one that serves inside another).
    explicit TournamentPlatform(bool current = true);

private:
    bool current_;
    TournamentPlatform* previous_ = nullptr;
};

}  // namespace platform
