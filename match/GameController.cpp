/*
 * Arms the match data before loading the game scene, and loads the menu scene on leaving.
 */
#include "match/GameController.h"

#include "engine/Scene.h"
#include "match/MatchStart.h"

void GameController::OnMatchWillBegin(const platform::MatchInfo& matchInfo) {
    matchstart::Arm(matchInfo);
    engine::SceneManager::LoadScene("0_Main Developer");
}

void GameController::OnPlatformWillExit() { engine::SceneManager::LoadScene("0_MainMenu"); }
