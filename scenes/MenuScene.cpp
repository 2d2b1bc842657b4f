#include "scenes/MenuScene.h"

#include "assets/Theme.h"
#include "persistence/Files.h"
#include "presentation/Constants.h"
#include "presentation/Dev_SoundManager.h"
#include "presentation/MenuManager.h"
#include "presentation/Technical.h"
#include "scenes/SceneKit.h"

namespace scenes {

void BuildMenuScene(engine::Scene&) {
    engine::GameObject* canvas = FullScreen("Canvas", nullptr);
    AddImage(canvas, theme::kTable, false);
    engine::GameObject* services = Node("Services", canvas);
    services->AddComponent<Technical>();
    services->AddComponent<Constants>();
    services->AddComponent<Files>();
    engine::GameObject* soundObject = Node("SoundManager", canvas);
    auto* sound = soundObject->AddComponent<Dev_SoundManager>();
    sound->clickAudioSource = soundObject->AddComponent<engine::AudioSource>();
    sound->buttonClickSound = theme::ClickClip();

    engine::Text* title = AddText(Node("Title", canvas, {0, 500}, {1000, 220}), "CARDIVO", 150,
                                  theme::kGold);
    title->bold = true;
    AddText(Node("Subtitle", canvas, {0, 340}, {1000, 90}), "Blackjack solitaire tournament", 52);

    auto* menu = canvas->AddComponent<MenuManager>();
    engine::Button* play =
        LabelledButton("PlayButton", canvas, {0, -200}, {560, 180}, "PLAY", theme::kStay);
    play->onClick += [m = engine::Ref<MenuManager>(menu)] {
        if (m) m->StartGame();
    };
    engine::GameObject* loading = FullScreen("LoadingScreen", canvas);
    AddImage(loading, theme::kShade);
    AddText(Node("Text", loading, {0, 0}, {900, 120}), "Starting match...", 70);
    loading->SetActive(false);
    menu->LoadingScreen = loading;
}

}  // namespace scenes
