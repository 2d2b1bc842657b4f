#include "screens/settings/Settings.h"

#include <string>

#include "assets/Theme.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "match/MatchStart.h"
#include "kit/Dev_GameManager.h"
#include "kit/RoutinesManager.h"
#include "data/FirebaseStorageScript.h"
#include "data/ResourcesGame.h"
#include "data/Files.h"
#include "data/PreferenceKeys.h"
#include "kit/Constants.h"
#include "sound/MusicManager.h"
#include "kit/Technical.h"
#include "kit/Templates.h"
#include "screens/hud/UI.h"
#include "table/Card.h"
#include "table/CardsStack.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"

using engine::Log;
using engine::ScreenOrientation;

namespace {
// Where the player chose it: the settings stay on screen (a match played before they did goes
// back to the table, as it was played).
void BackToSettings() {
    UI::ShowMenu(matchstart::Rules() >= matchstart::kRulesSecond ? UI::Menu::Settings
                                                                  : UI::Menu::Game);
}


std::string OnOff(bool value) { return value ? "On" : "Off"; }

void SetLabel(engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

// The table's piles, each once: the plain piles, the lanes, the waste and the stock.
template <typename F>
void ForEachPile(F&& f) {
    for (const auto& pile : CardsStack::Instance)
        if (pile) f(static_cast<CardsStack&>(*pile));
    for (const auto& lane : FinalStack::Instance)
        if (lane) f(static_cast<CardsStack&>(*lane));
    if (OpenedStack::Instance) f(static_cast<CardsStack&>(*OpenedStack::Instance));
    if (ClosedStack::Instance) f(static_cast<CardsStack&>(*ClosedStack::Instance));
}

// The left-hand layout mirrors the table; a new place keeps it mirrored.
engine::Vector2 Mirrored(engine::Vector2 place) {
    if (Game::Instance && Game::Instance->IsLeftHandMode()) place.x = -place.x;
    return place;
}

engine::Backend& Screen() { return engine::Engine::Current().backend(); }

}  // namespace

void Settings::Awake() {
    if (!ClaimInstance(this)) return;
    Game::handModeSwitched.Connect(*this, [this] { MirrorPlacements(); });
    // The scene is built in portrait sizes, whatever an earlier scene left in the spacings.
    currentScreen_ = ScreenOrientation::Portrait;
    Constants::ResetSpacings();
    // A scene that opens on a screen already turned sideways (a landscape start, or a table
    // turned in an earlier scene) lays itself out for it before the deal sends its cards to
    // their places.
    if (!engine::Engine::Current().canvas().isPortrait()) {
        SetOrientation(ScreenOrientation::LandscapeLeft);
        screenOrientation = ScreenOrientation::LandscapeLeft;
    }
}

void Settings::Start() {
    // The stored switches, as the player left them (an empty store keeps the defaults).
    const std::string vegas = Files::ReadParam(Files::Param::IsVegasMode);
    if (!vegas.empty()) _isVegasMode = vegas == "1";
    const std::string drawThree = Files::ReadParam(Files::Param::IsDrawThree);
    if (!drawThree.empty()) _isDrawThree = drawThree == "1";
    RefreshLabels();
}

void Settings::Update() {
    // The table follows the screen's shape also when something else than the switch turns it
    // (a window resized by hand, a full screen that refused to turn): the layout always matches
    // the screen it is drawn on.
    const engine::Vector2 screen = Screen().screenSize();
    const bool landscape = screen.x > screen.y;
    if (landscape != engine::IsLandscape(currentScreen_))
        SetOrientation(landscape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
}

void Settings::RefreshLabels() {
    SetLabel(isVegasModeText, "Vegas Mode " + OnOff(_isVegasMode));
    SetLabel(isDrawThreeText, "Draw 3 " + OnOff(_isDrawThree));
    SetLabel(timeAttackText, "Time Attack " + OnOff(Game::isTimeAttack));
    SetLabel(fourColourText, "Four-Colour Deck " + OnOff(IsFourColourDeck()));
    const char* orientation = screenOrientation == ScreenOrientation::LandscapeLeft ? "Landscape"
                              : screenOrientation == ScreenOrientation::AutoRotation
                                  ? "Autorotation"
                                  : "Portrait";
    SetLabel(orientationText, std::string("Orientation: ") + orientation);
    if (Game* game = Game::Instance.get())
        SetLabel(isLeftHandModeText, "Left Hand Mode " + OnOff(game->IsLeftHandMode()));
}

void Settings::SetIsVegasMode(bool value) {
    _isVegasMode = value;
    if (Instance) SetLabel(Instance->isVegasModeText, "Vegas Mode " + OnOff(value));
    Files::SaveParam(Files::Param::IsVegasMode, value);
}

void Settings::SetIsDrawThree(bool value) {
    _isDrawThree = value;
    if (Instance) SetLabel(Instance->isDrawThreeText, "Draw 3 " + OnOff(value));
    Files::SaveParam(Files::Param::IsDrawThree, value);
}

void Settings::SwitchTimeAttack() {
    Game::isTimeAttack = !Game::isTimeAttack;
    SetLabel(timeAttackText, "Time Attack " + OnOff(Game::isTimeAttack));
}

bool Settings::IsFourColourDeck() {
    return engine::Preferences::GetInt(PrefKeys::FourColourDeck) == 1;
}

void Settings::SetIsFourColourDeck(bool value) {
    engine::Preferences::SetInt(PrefKeys::FourColourDeck, value ? 1 : 0);
    SetLabel(fourColourText, "Four-Colour Deck " + OnOff(value));
    Game* game = Game::Instance.get();
    if (!game) return;
    const theme::SpriteList& faces = theme::CardFaces(value);
    // A face-up card shows the same face from the other set.
    for (const auto& card : Card::cards) {
        if (!card || !card->image) continue;
        for (size_t i = 0; i < game->cardsSprites.size() && i < faces.size(); ++i)
            if (card->image->sprite == game->cardsSprites[i]) {
                card->image->sprite = faces[i];
                break;
            }
    }
    game->cardsSprites = faces;
}

void Settings::SwitchOrientation() {
    ScreenOrientation current = screenOrientation;
    if (current == ScreenOrientation::Unknown) current = ScreenOrientation::Portrait;
    struct Step {
        ScreenOrientation from, to;
        const char* label;
    };
    const Step steps[] = {
        {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft, "Orientation: Landscape"},
        {ScreenOrientation::LandscapeLeft, ScreenOrientation::AutoRotation,
         "Orientation: Autorotation"},
        {ScreenOrientation::AutoRotation, ScreenOrientation::Portrait, "Orientation: Portrait"},
    };
    for (const Step& step : steps) {
        if (step.from != current) continue;
        SetOrientation(step.to);
        SetLabel(orientationText, step.label);
        screenOrientation = step.to;
        break;
    }
    // Autorotation follows the device where the platform reports how it is held; a desktop has
    // nothing to follow.
    engine::RoutineScheduler& routines = engine::Engine::Current().routines();
    if (screenOrientation != ScreenOrientation::AutoRotation) {
        if (routines.IsRunning(autoRotation_)) StopRoutine(autoRotation_);
    } else if (Screen().deviceOrientation() && !routines.IsRunning(autoRotation_)) {
        autoRotation_ = StartRoutine(AutoRotationChecker());
    }
    BackToSettings();
}

void Settings::PlacePiles(bool landscape) {
    ForEachPile([&](CardsStack& pile) {
        const engine::Vector2 was = pile.Rect().anchoredPosition;
        pile.Rect().anchoredPosition =
            Mirrored(landscape ? pile.rectPositionAlbum : pile.rectPositionPortrait);
        // A lane's score effects start at a point that keeps its place by the lane.
        if (pile.gameObject().GetComponent<FinalStack>())
            pile.GlobalAnchorPosition =
                pile.GlobalAnchorPosition + (pile.Rect().anchoredPosition - was);
    });
    // A lane's clear animation runs on its container, which sits where the lane is.
    for (const auto& lane : FinalStack::Instance)
        if (lane && lane->AnimationCardParent)
            lane->AnimationCardParent->anchoredPosition = lane->Rect().anchoredPosition;
    for (Placement& p : tablePlacements) {
        if (!p.rect) continue;
        p.rect->anchoredPosition = Mirrored(landscape ? p.landscape : p.portrait);
        p.rect->localScale = p.portraitScale * (landscape ? p.landscapeScale : 1.0f);
    }
}

void Settings::MirrorPlacements() {
    for (Placement& p : tablePlacements)
        if (p.rect) p.rect->anchoredPosition.x = -p.rect->anchoredPosition.x;
}

void Settings::SetOrientation(ScreenOrientation screenOrientationNew) {
    Technical::Console(std::string(engine::NameOf(screenOrientationNew)));
    if (screenOrientationNew == ScreenOrientation::AutoRotation) return;
    if (screenOrientationNew == ScreenOrientation::LandscapeLeft) {
        Screen().SetScreenOrientation(ScreenOrientation::LandscapeLeft);
        currentScreen_ = ScreenOrientation::LandscapeLeft;
        PlacePiles(true);
    } else {
        Log::Info("default");
        Screen().SetScreenOrientation(ScreenOrientation::Portrait);
        currentScreen_ = ScreenOrientation::Portrait;
        PlacePiles(false);
    }
    // The canvas follows the turned screen only from the next frame.
    Technical::CallInNextFrame([] {
        Constants::SCREEN_SCALE_FACTOR = engine::Engine::Current().canvas().scaleFactor();
        Log::Info("Screen scale factor " + std::to_string(Constants::SCREEN_SCALE_FACTOR));
    });
    ResizeCards();
    if (Game::state == Game::State::Empty) return;
    for (const auto& card : Card::cards) {
        if (!card) continue;
        if (!card->isMoving) {
            card->RefreshPosition();
            continue;
        }
        Card::RefreshWhenAtRest(card);
    }
}

void Settings::ResizeCards() {
    const bool landscape = engine::IsLandscape(currentScreen_);
    if (isCardsSizeIncreased == landscape) return;
    const float f = Constants::GetCardsScaleFactor(landscape);
    Constants::CARDS_STACK_POSITION_DELTA_HORIZONTAL *= f;
    Constants::CARDS_STACK_POSITION_DELTA_VERTICAL *= f;
    Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED *= f;
    Technical* technical = Technical::Instance.get();
    auto resize = [&](engine::RectTransform& rect) {
        if (technical) {
            technical->ReseizeRectTransform(rect, f);
        } else {
            rect.localScale = rect.localScale * f;
        }
    };
    ForEachPile([&](CardsStack& pile) { resize(pile.Rect()); });
    for (const auto& lane : FinalStack::Instance)
        if (lane && lane->AnimationCardParent) resize(*lane->AnimationCardParent);
    if (Game* game = Game::Instance.get()) {
        // The next deal's cards are copies of the template: they come at the table's size.
        if (game->cardTemplate) resize(game->cardTemplate->rectTransform());
        if (Game::state != Game::State::Empty)
            for (const auto& card : Card::cards)
                if (card && card->rect) resize(*card->rect);
    }
    isCardsSizeIncreased = !isCardsSizeIncreased;
}

engine::Routine Settings::AutoRotationChecker() {
    for (;;) {
        std::optional<ScreenOrientation> device = Screen().deviceOrientation();
        const bool deviceUpright = device == ScreenOrientation::Portrait ||
                                   device == ScreenOrientation::PortraitUpsideDown;
        const bool deviceSideways = device && engine::IsLandscape(*device);
        if (currentScreen_ == ScreenOrientation::LandscapeLeft && deviceUpright) {
            SetOrientation(ScreenOrientation::Portrait);
            co_await engine::WaitSeconds(3);
        } else if (currentScreen_ == ScreenOrientation::Portrait && deviceSideways) {
            SetOrientation(ScreenOrientation::LandscapeLeft);
            co_await engine::WaitSeconds(3);
        } else {
            co_await engine::NextFrame();
        }
    }
}

void Settings::ShowTutorial() {
    if (RoutinesManager* owner = RoutinesManager::Instance.get()) {
        owner->StartRoutine(ShowTutorialRoutine());
    } else {
        Log::Error("ShowTutorial: no RoutinesManager in the scene");
    }
}

std::string Settings::TutorialVideoPath() {
    return Constants::RESOURCES_PATH + "/Resources/Tutorial.mp4";
}

engine::Routine Settings::FetchTutorialVideo() {
    if (engine::fileio::Exists(TutorialVideoPath())) co_return;
    if (fetchingTutorial_) {
        while (fetchingTutorial_) co_await engine::NextFrame();
        co_return;
    }
    // Lowered however the routine ends, also when its scene goes.
    struct Fetching {
        Fetching() { fetchingTutorial_ = true; }
        ~Fetching() { fetchingTutorial_ = false; }
    } fetching;
    co_await FirebaseStorageScript::DownloadFile(
        ResourcesGame::MyResource(ResourcesGame::Type::Data, "Tutorial.mp4", "Resources/"));
}

engine::Routine Settings::ShowTutorialRoutine() {
    engine::Ref<Settings> self(this);
    engine::GameObject* copy = nullptr;
    if (Templates* templates = Templates::Instance.get(); templates && templates->videoCamera) {
        copy = engine::GameObject::Instantiate(*templates->videoCamera, nullptr);
        copy->SetActive(true);
    }
    if (!copy) {
        Log::Error("ShowTutorial: the scene has no video template");
        co_return;
    }
    videoObject_ = copy;
    videoPlayer = copy->GetComponent<engine::VideoPlayer>();
    audioSource = copy->GetComponent<engine::AudioSource>();
    if (closeVideoButton) {
        // Above the video, which covers the whole screen from the top level of the scene.
        engine::GameObject& button = closeVideoButton->gameObject();
        engine::GameObject* anchor = button.parent() ? button.parent() : &button;
        anchor->SetParent(nullptr, false);
        button.SetActive(true);
    }
    if (!videoPlayer) {
        Log::Error("ShowTutorial: the video template has no video player");
        co_return;
    }
    videoPlayer->url = TutorialVideoPath();
    videoPlayer->loopPointReached += [self](engine::VideoPlayer& vp) {
        if (self) self->EndReached(vp);
    };
    videoPlayer->errorReceived += [object = engine::Ref<engine::GameObject>(copy)](
                                      engine::VideoPlayer&, const std::string&) {
        engine::GameObject* status = object ? object->FindChild("Status") : nullptr;
        if (auto* text = status ? status->GetComponent<engine::Text>() : nullptr)
            text->text = "THE VIDEO CANNOT BE SHOWN";
    };
    videoPlayer->EnableAudioTrack(0, true);
    videoPlayer->SetTargetAudioSource(0, audioSource.get());
    if (audioSource) audioSource->SetEnabled(true);
    engine::Ref<engine::GameObject> object(copy);
    // First asked for: the file store makes and sends it, while the close button shows.
    co_await FetchTutorialVideo();
    if (!self || !object || !self->videoPlayer) co_return;  // closed meanwhile
    self->videoPlayer->Prepare();
    for (;;) {
        if (!self || !object || !self->videoPlayer) co_return;  // closed meanwhile
        if (self->videoPlayer->isPrepared()) {
            self->videoPlayer->Play();
            self->videoPlayer->SetTime(0);
            UI::HideAll();
            self->HoldTableForVideo(true);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void Settings::HoldTableForVideo(bool hold) {
    if (hold == tableHeld_) return;
    tableHeld_ = hold;
    engine::Engine& engine = engine::Engine::Current();
    if (auto* dev = engine.FindObjectOfType<Dev_GameManager>()) dev->isPaused = hold;
    MusicManager* manager = MusicManager::Instance.get();
    auto* music = manager ? manager->gameObject().GetComponent<engine::AudioSource>() : nullptr;
    if (!music) return;
    if (hold && music->isPlaying()) {
        music->Pause();
        musicHeld_ = true;
    } else if (!hold && musicHeld_) {
        music->UnPause();
        musicHeld_ = false;
    }
}

void Settings::CloseTutorialVideo() {
    if (videoPlayer) {
        EndReached(*videoPlayer);
        return;
    }
    // A video that never opened still closes: its cover and button go.
    if (videoObject_) engine::GameObject::Destroy(videoObject_.get());
    videoObject_.Reset();
    if (mainCamera) mainCamera->SetActive(true);
    if (closeVideoButton) closeVideoButton->gameObject().SetActive(false);
    BackToSettings();
}

void Settings::EndReached(engine::VideoPlayer&) {
    if (videoObject_) engine::GameObject::Destroy(videoObject_.get());
    videoObject_.Reset();
    videoPlayer.Reset();
    audioSource.Reset();
    if (mainCamera) mainCamera->SetActive(true);
    if (closeVideoButton) closeVideoButton->gameObject().SetActive(false);
    BackToSettings();
    HoldTableForVideo(false);
}

void Settings::RemapRefs(const engine::CloneMap& map) {
    map.Remap(isLeftHandModeText);
    map.Remap(isDrawThreeText);
    map.Remap(isVegasModeText);
    map.Remap(orientationText);
    map.Remap(timeAttackText);
    map.Remap(fourColourText);
    map.Remap(closeVideoButton);
    map.Remap(mainCamera);
    map.Remap(videoPlayer);
    map.Remap(audioSource);
    for (Placement& p : tablePlacements) map.Remap(p.rect);
}

void sss::OnEnable() {
    if (started_) return;
    started_ = true;
    StartRoutine(StartVideo());
}

engine::Routine sss::StartVideo() {
    if (audioSource) audioSource->Pause();
    if (!videoPlayer) co_return;
    videoPlayer->EnableAudioTrack(0, true);
    videoPlayer->SetTargetAudioSource(0, audioSource.get());
    Log::Info("ыыы " + std::to_string(videoPlayer->audioTrackCount()));
    videoPlayer->Prepare();
    for (;;) {
        if (!videoPlayer) co_return;
        if (videoPlayer->isPrepared()) {
            videoPlayer->Play();
            if (audioSource) audioSource->Play();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void sss::RemapRefs(const engine::CloneMap& map) {
    map.Remap(videoPlayer);
    map.Remap(audioSource);
}
