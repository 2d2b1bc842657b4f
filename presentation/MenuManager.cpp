#include "presentation/MenuManager.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "match/GameController.h"
#include "platform/Tournament.h"
#include "presentation/Dev_SoundManager.h"

void MenuManager::StartGame() {
    if (auto* sound = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>())
        sound->ButtonClickSound();
    if (LoadingScreen) LoadingScreen->SetActive(true);
    engine::Log::Info("Starting a tournament match");
    if (!platform::Tournament::HasCurrent()) {
        engine::Log::Error("No tournament to start a match in");
        return;
    }
    platform::Tournament::Current().Launch(std::make_shared<GameController>());
}

bool MenuManager::CallOperation(std::string_view name, const engine::EventArg&) {
    if (name != "StartGame") return false;
    StartGame();
    return true;
}
