#include "match/GameController.h"

#include "assets/Theme.h"
#include "engine/Scene.h"
#include "match/MatchStart.h"

void GameController::OnMatchWillBegin(const platform::MatchInfo& matchInfo) {
    matchstart::Arm(matchInfo);
    theme::PaintTableArtAhead();  // a match begun from elsewhere than the menu's PLAY too
    engine::SceneManager::LoadScene("0_Main Developer");
}

void GameController::OnPlatformWillExit() { engine::SceneManager::LoadScene("0_MainMenu"); }
