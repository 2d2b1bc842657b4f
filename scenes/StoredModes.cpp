#include "scenes/StoredModes.h"

#include <exception>
#include <string>

#include "data/Files.h"
#include "data/GameData.h"
#include "engine/Log.h"
#include "match/Game.h"
#include "screens/settings/Settings.h"

using engine::Log;

namespace scenes {

namespace {

void RestoreHandLayout() {
    Game* game = Game::Instance.get();
    const std::string stored = Files::ReadParam(Files::Param::IsLeftHandMode);
    if (!game) return;
    if (stored.empty()) {
        Log::Info(std::string("IsLeftHandMode ") + (game->IsLeftHandMode() ? "True" : "False"));
        game->SetIsLeftHandMode(false);
        return;
    }
    if (stored != "1" || game->IsLeftHandMode()) return;
    try {
        game->SwitchHandMode();  // the flag and the mirrored table, as the switch does it
    } catch (const std::exception& e) {
        Log::Error(std::string("Error during SwitchHandMode at the start: ") + e.what());
    }
}

void RestoreModes() {
    Settings* settings = Settings::Instance.get();
    Game* game = Game::Instance.get();
    const std::string drawThree = Files::ReadParam(Files::Param::IsDrawThree);
    if (drawThree.empty()) {
        if (settings) settings->SetIsDrawThree(true);
        Log::Info("sdsdsdsd");
    } else {
        if (settings) settings->SetIsDrawThree(drawThree == "1");
        if (game) game->isDrawThreeGame = true;
    }
    const std::string vegas = Files::ReadParam(Files::Param::IsVegasMode);
    const bool vegasOn = vegas.empty() || vegas == "1";
    if (settings) settings->SetIsVegasMode(vegasOn);
    if (game) game->SetIsVegasModeGame(vegasOn);
}

}  // namespace

void ConnectStoredModes(GameData& data) {
    GameData::modesLoading.Connect(data, [] {
        RestoreHandLayout();
        RestoreModes();
    });
}

}  // namespace scenes
