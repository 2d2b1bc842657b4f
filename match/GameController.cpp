#include "match/GameController.h"

#include "engine/Scene.h"

void GameController::OnMatchWillBegin(const platform::MatchInfo&) {
    engine::SceneManager::LoadScene("0_Main Developer");
}

void GameController::OnPlatformWillExit() { engine::SceneManager::LoadScene("0_MainMenu"); }
