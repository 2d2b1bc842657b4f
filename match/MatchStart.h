#pragma once
// Where a match begins. The platform's match-begin call arms it; the game scene's build, before
// anything in the scene wakes, puts the class-level match state back to a fresh run's, seeds
// the engine's generator for the match and tells whoever listens (a match recorder). A replay
// goes through the same steps, so a match played and a match replayed start alike.
#include <functional>
#include <optional>

#include "kit/Carried.h"
#include "platform/MatchReceiver.h"

namespace matchstart {

// The next build of the game scene begins this match.
void Arm(const platform::MatchInfo& match);
// Called first thing by the game scene's builder; does nothing unless a match was armed.
void OnGameSceneBuilding();
// Whether the match whose scene is being (or was last) built is a practice match.
bool IsPractice();
// Whether it is a tournament's match (not practice, not the local one's) played by the third
// rules or later: its first deal is the match, and nothing may deal again until it ends.
bool OneDealOnly();

// The rules a match is played by. A record says which rules it was played by (its version),
// so that a record made before a change of play still replays to its own outcome.
// 1: END ends the match at the first press; the orientation switch and the tutorial video
//    close the settings.
// 2: END asks first; the settings stay on screen after either.
// 3: a bust's 10 s still flying to the clock when the match ends are taken before the time
//    bonus (ending right after a bust no longer keeps them); the first-play hand taps the stock
//    until the first card is turned; a tournament's match is not dealt again (OneDealOnly),
//    and a daily challenge reports no score.
inline constexpr int kRulesFirst = 1;
inline constexpr int kRulesSecond = 2;
inline constexpr int kRulesThird = 3;
inline constexpr int kCurrentRules = kRulesThird;
int Rules();
// For the match whose scene is being built (a replay sets its record's, from the listener).
void SetRules(int rules);
// Hears of every match as its scene is about to be built (nullptr: nobody).
void SetListener(std::function<void(const platform::MatchInfo&)> listener);

// The installation's carried state, taken whole for a record and put back whole by its replay.
using CarriedState = ::CarriedState;
CarriedState CaptureCarried();
void RestoreCarried(const CarriedState& state);

}  // namespace matchstart
