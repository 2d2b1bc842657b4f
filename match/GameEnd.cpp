// The end of a match: completion after the 52nd placement, the time-out, the end-match control,
// and the score report.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "kit/Constants.h"
#include "kit/Dev_GameManager.h"
#include "kit/Popup.h"
#include "match/MatchStart.h"
#include "match/Game.h"
#include "kit/RoutinesManager.h"
#include "data/Saving.h"
#include "data/Statistic.h"
#include "platform/ScoreReport.h"
#include "platform/TournamentPlatform.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "table/FinalStack.h"

using engine::Log;

namespace {
// 1240 as "1,240", as the player reads a score; the sign stays in front.
std::string GroupedThousands(int value) {
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

// Clearing the handle makes a second call do nothing. The time-attack routine is not stopped here;
// it ends itself once its time is used up.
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

// Collapses every lane first, then looks for one that still holds cards. The return after the
// first such lane keeps GameWon scheduled once, not once per lane.
void Game::CheckForWin() {
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance)
        if (lane) lane->CardCollapse();
    for (const engine::Ref<FinalStack>& lane : FinalStack::Instance) {
        if (!lane || lane->cards.empty()) continue;
        Log::Info("final stack count " + std::to_string(lane->cards.size()) + " - " +
                  std::to_string(lane->id));
        // The state leaves Win again until GameWon runs two seconds later. In between it is
        // isGameWon that marks the match as over: InPlay and the end of TimeAttackTimer both test
        // it.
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
    if (isDailyGame) dailyWon();
    Log::Info("<b><color=olive>SFX - WIN</color></b>");
    if (MusicManager* music = MusicManager::Instance.get())
        if (engine::AudioSource* source = music->musicSource()) source->Stop();
    won();
    if (GameCompleteImg) {
        GameCompleteImg->gameObject().SetActive(true);
        engine::tween::AnchorPosX(*GameCompleteImg, 0, 1);
    }
    if (MusicManager::Instance) MusicManager::Instance->PlaySFX(MusicManager::Sfx::OnGameComplete);
    Invoke("WinPopup", 3.0f);
}

void Game::WinPopup() {
    if (GameCompleteImg) GameCompleteImg->gameObject().SetActive(false);
    finishDue("Completed", true);
}

void Game::TimeAttackLoss() {
    Log::Info("TimeAttackLoss");
    Saving::DeleteOldGame();
    state = State::Loss;
    StopGameTimer();
    finishDue("Time's Up", false);
}

void Game::ExitGame() {
    // A stray tap must not end a match. A record made before the question replays as played.
    if (matchstart::Rules() < matchstart::kRulesSecond) {
        EndMatchNow();
        return;
    }
    bool finishShowing = false;
    askFinishShowing(finishShowing);
    if (endConfirm_ || closeConfirm_ || finishShowing || scoreReported_) return;
    if (soundManager) soundManager->ButtonClickSound();
    const int bonus = isTimeAttack ? 10 * static_cast<int>(std::ceil(TimeAfterPenalties())) : 0;
    std::string question = "End the match?\n" + GroupedThousands(Scorev) + " points";
    // On a line of its own: the popup is not wide enough for both at its size.
    if (isTimeAttack) question += "\n+ time bonus " + GroupedThousands(bonus);
    engine::Ref<Game> self(this);
    endConfirm_ = Popup::CreatePopup(question, "PLAY ON", nullptr, "END", [self] {
        if (self) self->EndMatchNow();
    }, 0);
}

void Game::EndMatchNow() {
    LandFlyingPenalties();
    if (devManager) devManager->isSubmitBefore = true;
    if (soundManager) soundManager->ButtonClickSound();
    Log::Info("<b><color=olive>SFX - CASH</color></b>");
    CalculateFinalScore();
}

void Game::CalculateFinalScore() {
    Log::Info("Score value before bonus " + std::to_string(Scorev));
    Log::Info("Bonus Time " + std::to_string(static_cast<int>(std::ceil(TimeAttackTime()))));
    finishDue("Game Ended", true);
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
    // A daily challenge is no tournament's match: its win went to the daily records, and the
    // player leaves without a report.
    if (isDailyGame && matchstart::Rules() >= matchstart::kRulesThird) {
        Log::Info("The daily challenge is not reported to a tournament");
        if (platform::TournamentPlatform::HasCurrent()) platform::TournamentPlatform::Current().Exit();
        return;
    }
    platform::ReportFinalScore(FinalScore);
}

float MatchSecondsPlayed(const Game& game) {
    // A daily match has no time limit; its own clock counts up.
    if (Game::isDailyGame) return std::max(0.0f, game.GameTime());
    float played = static_cast<float>(Constants::SECONDS_TIME_ATTACK) - game.TimeAttackTime();
    return std::clamp(played, 0.0f, static_cast<float>(Constants::SECONDS_TIME_ATTACK));
}

void RecordMatchResult(bool won) {
    Game* game = Game::Instance.get();
    // The end control and a later time-out both open an end screen: one result per match.
    if (!game || game->resultRecorded) return;
    game->resultRecorded = true;
    if (won) {
        StatisticSave::SaveWon(game->FinalScore);
    } else {
        StatisticSave::SaveLose();
    }
    TrophySave::SaveNewScore(game->FinalScore);
    TrophySave::SaveNewStep(Game::Steps());
    // A best time only means something for a table played to its last card.
    if (Game::Steps() >= 52) TrophySave::SaveNewTime(MatchSecondsPlayed(*game));
}
