#pragma once
// Where a match begins. The platform's match-begin call arms it; the game scene's build, before
// anything in the scene wakes, puts the class-level match state back to a fresh run's, seeds
// the engine's generator for the match and tells whoever listens (a match recorder). A replay
// goes through the same steps, so a match played and a match replayed start alike.
#include <functional>
#include <optional>

#include "platform/MatchReceiver.h"

namespace matchstart {

// The next build of the game scene begins this match.
void Arm(const platform::MatchInfo& match);
// Called first thing by the game scene's builder; does nothing unless a match was armed.
void OnGameSceneBuilding();
// Hears of every match as its scene is about to be built (nullptr: nobody).
void SetListener(std::function<void(const platform::MatchInfo&)> listener);

// Class-level values the game carries from screen to screen that change how a match plays or
// what its end shows; a record keeps them and its replay restores them.
struct CarriedState {
    float deltaHorizontal = 0, deltaVertical = 0, deltaVerticalClosed = 0;
    float screenScaleFactor = 1;
    int orientation = 0;  // engine::ScreenOrientation as the settings last applied it
    int menu = 0;         // UI::Menu last shown
    int highscore = 0;    // UI::highscore
};
CarriedState CaptureCarried();
void RestoreCarried(const CarriedState& state);

}  // namespace matchstart
