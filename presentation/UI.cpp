#include "presentation/UI.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "match/Dev_GameManager.h"
#include "match/Game.h"
#include "persistence/PreferenceKeys.h"
#include "presentation/Constants.h"
#include "presentation/Dev_SoundManager.h"
#include "presentation/MusicManager.h"
#include "table/FinalStack.h"

using engine::Log;
using engine::Preferences;

void UI::Awake() { ClaimInstance(this, /*logSecond=*/false); }

void UI::OnEnable() {
    Constants::SCREEN_SCALE_FACTOR = engine::Engine::Current().canvas().scaleFactor();
    highscore = Preferences::HasKey(PrefKeys::Highscore) ? Preferences::GetInt(PrefKeys::Highscore)
                                                        : 0;
}

void UI::ShowWinPopUp(const std::string&) {
    highscore = Preferences::GetInt(PrefKeys::Highscore, highscore);
    if (finishPopUp) {
        finishPopUp->SetActive(true);
        if (engine::GameObject* popUp = finishPopUp->FindChild("PopUp")) popUp->SetActive(true);
    }
    if (finishTouchBlocker) finishTouchBlocker->SetActive(false);
    auto* dev = engine::Engine::Current().FindObjectOfType<Dev_GameManager>();
    if (!dev || !dev->isSubmitBefore) Log::Info("<b><color=olive>SFX - AUDIENCE APPLAUSE</color></b>");
    Game* game = Game::Instance.get();
    if (!game) return;
    int timeBonus = static_cast<int>(std::ceil(game->TimeAttackTime())) * 10;
    Log::Info("TimeBonus " + std::to_string(timeBonus));
    game->FinalScore = timeBonus + game->Scorev;
    Log::Info(" final score including time bonus " + std::to_string(game->FinalScore));
    Log::Info("Win Popup");
    Log::Info("High Score 1 " + std::to_string(Preferences::GetInt(PrefKeys::HighScorePP)));
}

void UI::ShowLossPopUp(const std::string&) {
    if (MusicManager* music = MusicManager::Instance.get())
        if (engine::AudioSource* source = music->musicSource()) source->Stop();
    if (finishPopUp) finishPopUp->SetActive(true);
    Log::Info("Lose Popup");
    Log::Info("High Score 2 in Lose popup " + std::to_string(Preferences::GetInt(PrefKeys::Highscore)));
    if (Game* game = Game::Instance.get()) game->FinalScore = game->Scorev;
}

void UI::BlockScreenForWin() {
    if (finishTouchBlocker) finishTouchBlocker->SetActive(true);
}

void UI::CollapseStack(int i) {
    if (auto* sound = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>())
        sound->ButtonClickSound();
    if (i < 0 || i >= static_cast<int>(FinalStack::Instance.size())) return;
    if (FinalStack* lane = FinalStack::Instance[static_cast<size_t>(i)].get()) lane->CardCollapse();
}

void UI::EnableAllStayButton() {
    for (auto& b : stay)
        if (b) b->SetInteractable(true);
}

void UI::DisableAllStayButton() {
    for (auto& b : stay)
        if (b) b->SetInteractable(false);
}

void UI::EnableSingleButton(int i) {
    if (i >= 0 && i < 3 && stay[static_cast<size_t>(i)]) stay[static_cast<size_t>(i)]->SetInteractable(true);
}

void UI::DisableSingleButton(int i) {
    if (i >= 0 && i < 3 && stay[static_cast<size_t>(i)]) stay[static_cast<size_t>(i)]->SetInteractable(false);
}

bool UI::CallOperation(std::string_view name, const engine::EventArg& arg) {
    if (name == "CollapseStack") {
        CollapseStack(arg.intParameter);
        return true;
    }
    return false;
}

void UI::RemapRefs(const engine::CloneMap& map) {
    map.Remap(autoPopUp);
    map.Remap(finishPopUp);
    map.Remap(finishTouchBlocker);
    for (auto& b : stay) map.Remap(b);
}
