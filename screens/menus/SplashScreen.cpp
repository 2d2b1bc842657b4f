#include "screens/menus/SplashScreen.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "match/Game.h"
#include "data/Network.h"
#include "data/NetworkTime.h"
#include "data/Saving.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"
#include "table/GameLogic.h"

void SplashScreen::OnEnable() {
    if (wasEnabled_) return;
    wasEnabled_ = true;
    NetworkTime::GetDateTimeCurrent();
    // Not on RoutinesManager: the first deal, a frame later, stops every routine there, and a
    // registration still waiting for its answer would die with them.
    if (Network* runner = Network::Instance.get()) {
        runner->StartRoutine(Network::GetPlayerId());
    } else {
        engine::Log::Error("SplashScreen: no Network to ask for the player's identifier");
    }
    UI::HideAll();
    UI::ShowMenu(UI::Menu::Game);
    const engine::Color black{0, 0, 0, 1};
    const engine::Color white{1, 1, 1, 1};
    engine::Ref<SplashScreen> self(this);
    engine::Image* picture = showCover ? image.get() : nullptr;
    showCover = false;
    if (picture) {
        Technical::ChangeColor(*picture, black, white, FADE_SECONDS, true, HOLD_SECONDS, [self] {
            if (self) self->EndAction();
        });
        if (engine::Image* logo = Logo.get())
            Technical::ChangeColor(*logo, black, white, FADE_SECONDS, true, HOLD_SECONDS);
    } else {
        EndAction();  // no cover this time: the start-up goes on at once
    }
}

void SplashScreen::EndAction() {
    try {
        Saving::LoadGame();
    } catch (const std::exception& e) {
        Game::state = Game::State::Empty;
        if (GameLogic* logic = GameLogic::Instance.get()) logic->ClearGame();
        engine::Log::Warning(std::string("Can't load previous game. Error: ") + e.what());
    }
    gameObject().SetActive(false);
}
