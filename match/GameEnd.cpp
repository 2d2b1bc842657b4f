// The end of a match: completion after the 52nd placement, the time-out, the end-match control,
// and the score report.
#include <cmath>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "kit/Dev_GameManager.h"
#include "match/Game.h"
#include "kit/RoutinesManager.h"
#include "screens/daily/Daily.h"
#include "data/Saving.h"
#include "platform/ScoreReport.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "screens/hud/UI.h"
#include "table/FinalStack.h"

using engine::Log;

namespace {
void StopGameTimer() {
    if (RoutinesManager* r = RoutinesManager::Instance.get(); r && !r->gameTimer.IsNull()) {
        r->StopRoutine(r->gameTimer);
        r->gameTimer = {};
    }
}
}  // namespace

void Game::CheckGameStatus() {
    // Once won, a late settle of a held card must not close the table a second time.
    if (Steps() != 52 || isGameWon) return;
    Log::Info("all card open now we will check cards of all the final stacks");
    state = State::Win;
    isGameWon = true;
    StopGameTimer();
    CheckForWin();
}

void Game::CheckForWin() {
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance)
        if (lane) lane->CardCollapse();
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance) {
        if (!lane || lane->cards.empty()) continue;
        Log::Info("final stack count " + std::to_string(lane->cards.size()) + " - " +
                  std::to_string(lane->id));
        state = State::Game;
        Invoke("GameWon", 2.0f);
        return;
    }
    // Every lane has already reported: the win goes on all the same.
    Log::Warning("No lane holds cards at the end of the match");
    Invoke("GameWon", 2.0f);
}

void Game::GameWon() {
    state = State::Win;
    Log::Info("Game won");
    if (isDailyGame && Daily::Instance) Daily::Instance->DailyGameWon();
    Log::Info("<b><color=olive>SFX - WIN</color></b>");
    if (MusicManager* music = MusicManager::Instance.get())
        if (engine::AudioSource* source = music->musicSource()) source->Stop();
    if (UI::Instance) UI::Instance->BlockScreenForWin();
    if (GameCompleteImg) {
        GameCompleteImg->gameObject().SetActive(true);
        engine::tween::AnchorPosX(*GameCompleteImg, 0, 1);
    }
    if (MusicManager::Instance) MusicManager::Instance->PlaySFX(MusicManager::Sfx::OnGameComplete);
    Invoke("WinPopup", 3.0f);
}

void Game::WinPopup() {
    if (GameCompleteImg) GameCompleteImg->gameObject().SetActive(false);
    if (UI::Instance) UI::Instance->ShowWinPopUp("Completed");
}

void Game::TimeAttackLoss() {
    Log::Info("TimeAttackLoss");
    Saving::DeleteOldGame();
    state = State::Loss;
    StopGameTimer();
    if (UI::Instance) UI::Instance->ShowLossPopUp("Time's Up");
}

void Game::ExitGame() {
    if (devManager) devManager->isSubmitBefore = true;
    if (soundManager) soundManager->ButtonClickSound();
    Log::Info("<b><color=olive>SFX - CASH</color></b>");
    CalculateFinalScore();
}

void Game::CalculateFinalScore() {
    Log::Info("Score value before bonus " + std::to_string(Scorev));
    Log::Info("Bonus Time " + std::to_string(static_cast<int>(std::ceil(TimeAttackTime()))));
    if (UI::Instance) UI::Instance->ShowWinPopUp("Game Ended");
}

void Game::SubmitScore() {
    // One report per match: the platform keeps the first, so a second press changes nothing.
    if (scoreReported_) {
        Log::Warning("The final score has already been reported");
        return;
    }
    scoreReported_ = true;
    Log::Info("Resporting final Score - " + std::to_string(FinalScore));
    if (LoadingScreen) LoadingScreen->SetActive(true);
    if (soundManager) soundManager->ButtonClickSound();
    if (MusicManager::Instance) MusicManager::Instance->DestroyMusicManager();
    platform::ReportFinalScore(FinalScore);
}
