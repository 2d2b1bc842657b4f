#include "match/MatchStart.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "match/Game.h"
#include "kit/Constants.h"
#include "screens/settings/Settings.h"
#include "screens/hud/UI.h"
#include "table/Card.h"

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
}  // namespace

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
    Game::state = Game::State::Empty;
    Game::isTimeAttack = false;
    Game::isUndo = false;
    Game::SetSteps(0);
    Card::timerToRefreshFinalStackSeriesCounter = 0;
    engine::Engine::Current().random().Seed(match.engineSeed);
    engine::Log::Info("Match " + std::to_string(match.matchId) + ": engine seed " +
                      std::to_string(match.engineSeed));
    if (s.listener) s.listener(match);
}

CarriedState CaptureCarried() {
    return {Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL,
            Constants::CARDS_STACK_POSITION_DELTA_VERTICAL,
            Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED,
            Constants::SCREEN_SCALE_FACTOR,
            static_cast<int>(Settings::CurrentScreenOrientation()),
            static_cast<int>(UI::menuCurrent),
            UI::highscore};
}

void RestoreCarried(const CarriedState& state) {
    Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL = state.deltaHorizontal;
    Constants::CARDS_STACK_POSITION_DELTA_VERTICAL = state.deltaVertical;
    Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED = state.deltaVerticalClosed;
    Constants::SCREEN_SCALE_FACTOR = state.screenScaleFactor;
    Settings::RestoreScreenOrientation(static_cast<engine::ScreenOrientation>(state.orientation));
    UI::menuCurrent = static_cast<UI::Menu>(state.menu);
    UI::highscore = state.highscore;
}

}  // namespace matchstart
