#include "screens/hud/UI.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/Preferences.h"
#include "engine/Tween.h"
#include "engine/widgets/AudioSource.h"
#include "kit/Dev_GameManager.h"
#include "match/Game.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "data/NetworkTime.h"
#include "data/ResourcesGame.h"
#include "data/PreferenceKeys.h"
#include "data/Statistic.h"
#include "kit/Constants.h"
#include "sound/Dev_SoundManager.h"
#include "screens/hud/FinishPopUp.h"
#include "sound/MusicManager.h"
#include "kit/NetworkPopUp.h"
#include "kit/Popup.h"
#include "kit/Technical.h"
#include "kit/Templates.h"
#include "sound/Volumes.h"
#include "table/Card.h"
#include "table/FinalStack.h"

using engine::Log;
using engine::Preferences;

namespace {
int FilesDownloading() { return FirebaseStorageScript::filesDownloading; }

// The shop waits for its pictures, and for the catalogue they are listed in.
bool ShopStillLoading() {
    return FilesDownloading() > 0 ||
           ResourcesGame::catalogue == ResourcesGame::Catalogue::Loading;
}

void ClickSound() {
    if (auto* sound = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>())
        sound->ButtonClickSound();
}

void ShowNumber(const engine::Ref<engine::Text>& text, int value) {
    if (text) text->text = std::to_string(value);
}

// The finish screen's sounds replace one another on the one effects source, never looping.
void PlayEffect(const engine::Ref<Dev_SoundManager>& sound,
                std::shared_ptr<const engine::AudioClip> Dev_SoundManager::*clip) {
    if (!sound) return;
    if (sound->aSource) sound->aSource->loop = false;
    sound->PlaySound((*sound).*clip);
}

// What the finish roll shows at `progress` (0 to 1) on its way to `finalScore`.
int RollValue(int finalScore, float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    return static_cast<int>(std::lround(static_cast<double>(finalScore) * progress));
}

std::string Decimal(float value) {
    std::ostringstream s;
    s << value;
    return s.str();
}
}  // namespace

void UI::Awake() {
    if (!ClaimInstance(this, /*logSecond=*/false)) return;
    Templates::screens = &gameObject();
    // The table's Stay buttons and its presses answer to the HUD.
    Card::turnedFromStock.Connect(*this, [this] { DisableAllStayButton(); });
    FinalStack::stayOffered.Connect(*this, [this](int lane, bool offered) {
        offered ? EnableSingleButton(lane) : DisableSingleButton(lane);
    });
    Card::askPressBlocked.Connect(*this, [this](bool& blocked) {
        blocked = blocked || autoPopUpState != PositionState::Start;
    });
    // The end of the match and what the clock asks of the screens.
    Game::won.Connect(*this, [this] { BlockScreenForWin(); });
    Game::finishDue.Connect(*this, [this](const std::string& title, bool won) {
        won ? ShowWinPopUp(title) : ShowLossPopUp(title);
    });
    Game::askFinishShowing.Connect(*this, [this](bool& showing) {
        showing = showing || (finishPopUp && finishPopUp->activeSelf());
    });
    Game::askScreenOverTable.Connect(*this, [this](bool& covered) {
        for (size_t i = 0; i < menus.size(); ++i)
            if (i != static_cast<size_t>(Menu::Game) && menus[i] && menus[i]->activeSelf())
                covered = true;
    });
}

void UI::OnEnable() {
    Constants::SCREEN_SCALE_FACTOR = engine::Engine::Current().canvas().scaleFactor();
    highscore =
        Preferences::HasKey(PrefKeys::Highscore) ? Preferences::GetInt(PrefKeys::Highscore) : 0;
}

void UI::Update() {
    if (!engine::Input::GetBackKeyDown()) return;
    // What the match puts over the table answers first (pause menu, tutorial, close question).
    if (Game* game = Game::Instance.get(); game && game->TakeBackKey()) return;
    // The finish screen holds the only report control of the match: back must not hide it.
    if (finishPopUp && finishPopUp->activeInHierarchy()) return;
    if (fromHome) {
        if (menuCurrent != Menu::Main && menuCurrent != Menu::Game) SwitchTo(Menu::Main);
        return;
    }
    SwitchTo(menuCurrent == Menu::Main || menuCurrent == Menu::Winning ? Menu::Game : Menu::Main);
}

void UI::ShowMenu(Menu menu) {
    if (UI* ui = Instance.get()) {
        ui->SwitchTo(menu);
    } else {
        Log::Error("ShowMenu: there is no UI in the scene");
    }
}

void UI::ShowMenu(int menuId) {
    if (menuId < 0 || menuId >= kMenuCount) {
        Log::Error("ShowMenu: there is no screen " + std::to_string(menuId));
        return;
    }
    SwitchTo(static_cast<Menu>(menuId));
}

void UI::SwitchTo(Menu menu) {
    if (menu == Menu::Shop && ShopStillLoading()) {
        // The shop opens, and refreshes itself, once its pictures are all in.
        NetworkPopUp::CreatePopUpDownloading(
            "Downloading Resources...", [] { return !ShopStillLoading(); },
            [] { ShowMenu(Menu::Shop); });
        return;
    }
    const Game* game = Game::Instance.get();
    const bool reported = game && game->scoreReported();
    // After the report the results are the way on: BACK from a screen over them goes there.
    if (reported && menu == Menu::Main) menu = Menu::Game;
    for (const auto& panel : menus)
        if (panel) panel->SetActive(false);
    HideFinishPopUp();
    LiftOverResults(reported && menu != Menu::Game);
    if (const auto& panel = menus[static_cast<size_t>(menu)]) panel->SetActive(true);
    ClickSound();
    const auto& table = menus[static_cast<size_t>(Menu::Game)];
    switch (menu) {
        case Menu::Main:
            Log::Info("Menu.Main");
            if (table) table->SetActive(true);
            break;
        case Menu::Settings:
            if (table) table->SetActive(true);
            break;
        case Menu::DailyChallenge:
            if (!Network::IsInternetConnected()) {
                SwitchTo(Menu::Main);
                Popup::CreatePopup("Please, connect to the Internet...", "Ok", nullptr, "", nullptr,
                                   0);
                return;
            }
            break;
        default:
            break;
    }
    menuOpened(menu);
    menuCurrent = menu;
}

void UI::LiftOverResults(bool lift) {
    engine::GameObject* root = &gameObject();
    while (root->parent()) root = root->parent();
    Game* game = Game::Instance.get();
    engine::GameObject* shade = game ? game->LoadingScreen.get() : nullptr;
    if (lift && liftedFrom_ < 0) {
        liftedFrom_ = root->GetSiblingIndex();
        root->SetAsLastSibling();
        shadeLifted_ = shade && shade->activeSelf();
        if (shadeLifted_) shade->SetActive(false);
    } else if (!lift && liftedFrom_ >= 0) {
        root->SetSiblingIndex(liftedFrom_);
        liftedFrom_ = -1;
        if (shade && shadeLifted_) shade->SetActive(true);
        shadeLifted_ = false;
    }
}

void UI::HideAll() {
    if (UI* ui = Instance.get())
        for (const auto& panel : ui->menus)
            if (panel) panel->SetActive(false);
}

void UI::HideFinishPopUp() {
    if (finishPopUp) finishPopUp->SetActive(false);
}

void UI::HideAutoPopUp() {
    if (autoPopUpState != PositionState::End || !autoPopUp) return;
    // The state stays End while it slides: a second press would push it a further 250 down.
    if (engine::Engine::Current().routines().IsRunning(autoPopUpSlide_)) return;
    engine::Ref<UI> self(this);
    autoPopUpSlide_ = StartRoutine(
        Technical::SmoothMoveRectDelta(autoPopUp->rectTransform(), {0, -250}, 0.3f, 0, [self] {
            if (self) self->autoPopUpState = PositionState::Start;
        }));
}

FinishPopUp* UI::finishFields() const {
    return finishPopUp ? finishPopUp->GetComponent<FinishPopUp>() : nullptr;
}

void UI::ShowWinPopUp(const std::string& strPopupTitle) {
    highscore = Preferences::GetInt(PrefKeys::Highscore, highscore);
    if (finishPopUp) {
        finishPopUp->SetActive(true);
        if (engine::GameObject* popUp = finishPopUp->FindChild("PopUp")) popUp->SetActive(true);
    }
    if (FinishPopUp* fields = finishFields(); fields && fields->TouchBlocker)
        fields->TouchBlocker->SetActive(false);
    auto* dev = engine::Engine::Current().FindObjectOfType<Dev_GameManager>();
    if (!dev || !dev->isSubmitBefore)
        Log::Info("<b><color=olive>SFX - AUDIENCE APPLAUSE</color></b>");
    Game* game = Game::Instance.get();
    if (!game) return;
    int timeBonus = static_cast<int>(std::ceil(game->TimeAttackTime())) * 10;
    Log::Info("TimeBonus " + std::to_string(timeBonus));
    game->FinalScore = timeBonus + game->Scorev;
    Log::Info(" final score including time bonus " + std::to_string(game->FinalScore));
    Log::Info("Win Popup");
    Log::Info("High Score 1 " + std::to_string(Preferences::GetInt(PrefKeys::HighScorePP)));
    RecordMatchResult(true);
    StartFinalScorePresentation(strPopupTitle);
}

void UI::ShowLossPopUp(const std::string& titleText) {
    if (MusicManager* music = MusicManager::Instance.get())
        if (engine::AudioSource* source = music->musicSource()) source->Stop();
    if (finishPopUp) finishPopUp->SetActive(true);
    // The time-up ribbon has said its word; left up, its ends would show round the popup.
    if (Game* game = Game::Instance.get(); game && game->TimesUpImg)
        game->TimesUpImg->gameObject().SetActive(false);
    Log::Info("Lose Popup");
    Log::Info("High Score 2 in Lose popup " +
              std::to_string(Preferences::GetInt(PrefKeys::Highscore)));
    if (Game* game = Game::Instance.get()) {
        game->FinalScore = game->Scorev;
        RecordMatchResult(false);
        StartFinalScorePresentation(titleText);
    }
}

void UI::BlockScreenForWin() {
    if (FinishPopUp* fields = finishFields(); fields && fields->TouchBlocker)
        fields->TouchBlocker->SetActive(true);
}

void UI::StartFinalScorePresentation(const std::string& title) {
    if (FinishPopUp* fields = finishFields(); fields && fields->titleText)
        fields->titleText->text = title;
    // The time-out after the end control opens the screen again: one roll and one particle
    // loop at a time.
    StopRoutine(presentation_);
    presentation_ = StartRoutine(FinalScorePresentation());
}

// Every number shown here is the one reported: the final score, the time bonus inside it, and
// the best kept from it. The roll climbs towards the final score and never passes it.
engine::Routine UI::FinalScorePresentation() {
    engine::Ref<FinishPopUp> popup(finishFields());
    engine::Ref<Dev_SoundManager> sound(
        engine::Engine::Current().FindObjectOfType<Dev_SoundManager>());
    Game* game = Game::Instance.get();
    if (!popup || !game) {
        Log::Error("The final score cannot be shown: no finish popup or no match in the scene");
        co_return;
    }

    const int finalScore = game->FinalScore;
    const int timeBonus = finalScore - game->Scorev;
    // The roll's pace follows the size of the score, as the roll step did.
    const int rollSpeed = game->Scorev + timeBonus / 10;
    Log::Info("<b><color=green>FINAL SCORE vs HIGH SCORE : </color></b>" +
              std::to_string(finalScore) + " - " +
              std::to_string(Preferences::GetInt(PrefKeys::HighScorePP)));
    ShowNumber(popup->usedCardText, Game::Steps());
    ShowNumber(popup->timeBonusText, timeBonus);
    ShowNumber(popup->scoreText, game->twentyOnes);
    ShowNumber(popup->FinalScoreText, 0);
    ShowNumber(popup->scoreBestText, Preferences::GetInt(PrefKeys::HighScorePP));
    if (popup->NewTextFinalScore) popup->NewTextFinalScore->SetActive(false);
    if (popup->NewTextBestScore) popup->NewTextBestScore->SetActive(false);
    PlayEffect(sound, &Dev_SoundManager::scoreSound);
    co_await engine::WaitSeconds(0.5);

    PlayEffect(sound, &Dev_SoundManager::scoreSound);
    const int countR = rollSpeed <= 1000 ? 30 : rollSpeed <= 5000 ? 100 : 200;
    engine::Ref<engine::AudioSource> roll(
        finishPopUp ? finishPopUp->GetComponent<engine::AudioSource>() : nullptr);
    float rollTime = 0;
    if (roll) {
        roll->SetVolume(volumes::Effects());
        roll->Play();
        rollTime = roll->clip ? roll->clip->length : 0;
    }
    Log::Info("clip length - " + Decimal(rollTime));
    // The roll lasts as long as its clip. Small scores climb in steps of countR and wait there
    // for the clip to end; larger ones climb in step with the clip and arrive as it ends.
    const float rollLength = rollTime;
    int steps = 1;
    co_await engine::WaitSeconds(0.01);

    for (;;) {
        if (!popup) co_return;
        const float byClip = rollLength > 0 ? 1 - rollTime / rollLength : 1;
        const float bySteps = finalScore != 0 ? static_cast<float>(countR * steps) /
                                                    static_cast<float>(std::abs(finalScore))
                                              : 1;
        const float progress = std::max(byClip, bySteps);
        ShowNumber(popup->FinalScoreText, RollValue(finalScore, progress));
        rollTime -= 0.03f;
        if (!(rollTime > 0 && roll && roll->isPlaying())) break;
        ++steps;
        co_await engine::WaitSeconds(0.01);
    }
    ShowNumber(popup->FinalScoreText, finalScore);
    if (engine::Text* text = popup->FinalScoreText.get()) {
        engine::Ref<engine::RectTransform> rect(&text->rectTransform());
        engine::tween::Scale(*rect, {1.2f, 1.2f, 1.2f}, 0.3f).OnComplete([rect] {
            if (rect) rect->localScale = {1, 1, 1};
        });
    }
    const bool newBest = finalScore > Preferences::GetInt(PrefKeys::HighScorePP);
    if (popup->NewTextFinalScore) popup->NewTextFinalScore->SetActive(newBest);
    if (sound) sound->StopSound();
    co_await engine::WaitSeconds(0.3);

    if (!popup) co_return;
    PlayEffect(sound, &Dev_SoundManager::scoreSound);
    if (newBest) {
        Preferences::SetInt(PrefKeys::HighScorePP, finalScore);
        PlayEffect(sound, &Dev_SoundManager::highScoreSound);
    }
    if (popup->NewTextBestScore) popup->NewTextBestScore->SetActive(newBest);
    ShowNumber(popup->scoreBestText, Preferences::GetInt(PrefKeys::HighScorePP));
    // Nothing to celebrate without points.
    if (!start || finalScore <= 0) co_return;
    co_await ParticleLoop();
}

engine::Routine UI::ParticleLoop() {
    while (start) {
        bool played = false;
        for (size_t i = 0; i < ParticleList.size(); ++i) {
            engine::Ref<engine::ParticleSystem> effect = ParticleList[i];
            if (!effect) continue;
            effect->gameObject().SetActive(true);
            effect->Play();
            played = true;
            co_await engine::WaitSeconds(0.5);
        }
        // With nothing to wait on, the loop would spin within one frame for ever.
        if (!played) {
            Log::Warning("The finish popup has no particle effects to play");
            co_return;
        }
    }
}

void UI::CollapseStack(int i) {
    ClickSound();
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
    if (i >= 0 && i < 3 && stay[static_cast<size_t>(i)])
        stay[static_cast<size_t>(i)]->SetInteractable(true);
}

void UI::DisableSingleButton(int i) {
    if (i >= 0 && i < 3 && stay[static_cast<size_t>(i)])
        stay[static_cast<size_t>(i)]->SetInteractable(false);
}

bool UI::CallOperation(std::string_view name, const engine::EventArg& arg) {
    // The two that take the event's number: a lane, a screen.
    if (name == "CollapseStack") {
        CollapseStack(arg.intParameter);
        return true;
    }
    if (name == "ShowMenu") {
        ShowMenu(arg.intParameter);
        return true;
    }
    static const engine::NamedOperation<UI> operations[] = {
        {"HideFinishPopUp", &UI::HideFinishPopUp},
        {"HideAutoPopUp", &UI::HideAutoPopUp},
        {"StopParticles", &UI::StopParticles},
    };
    return engine::CallNamed(*this, name, operations);
}

void UI::RemapRefs(const engine::CloneMap& map) {
    map.Remap(autoPopUp);
    map.Remap(finishPopUp);
    for (auto& panel : menus) map.Remap(panel);
    for (auto& effect : ParticleList) map.Remap(effect);
    for (auto& b : stay) map.Remap(b);
}
