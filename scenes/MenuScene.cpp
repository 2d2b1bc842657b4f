#include "scenes/MenuScene.h"

#include <string>

#include "assets/Theme.h"
#include "engine/Preferences.h"
#include "data/Files.h"
#include "data/PreferenceKeys.h"
#include "kit/Constants.h"
#include "sound/Dev_SoundManager.h"
#include "screens/daily/Daily.h"
#include "screens/menus/MenuManager.h"
#include "kit/Technical.h"
#include "data/GameData.h"
#include "kit/Dev_GameManager.h"
#include "kit/RoutinesManager.h"
#include "screens/hud/UI.h"
#include "scenes/GameScreens.h"
#include "scenes/GameScreensKit.h"
#include "scenes/MenuSceneArt.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/NameScreen.h"
#include "scenes/SceneKit.h"
#include "scenes/TableLayout.h"

namespace scenes {
namespace {

using menu::RoundButton;

// A stored choice as a picture: out-of-range values (an older build's list) show the first.
std::shared_ptr<const engine::Sprite> Chosen(const theme::SpriteList& list, std::string_view key) {
    // With no pictures there is no first one to fall back on, so the image gets a null sprite.
    if (list.empty()) return nullptr;
    const int index = engine::Preferences::GetInt(key);
    // For a list of 4, a stored 3 gives the last picture, while 4 or -1 gives the first.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : list.front();
}

void AddBackdrop(engine::GameObject* canvas) {
    engine::Image* felt = AddImage(FullScreen("Background", canvas), theme::kTable, false);
    felt->sprite = Chosen(theme::Backgrounds(), PrefKeys::WallBG);
    // The table colour was the fill for the plain image; white lets the chosen picture keep its
    // own colours.
    felt->color = engine::Color::White();
    // Darker towards the edges, as a lamp over the table would leave it.
    AddImage(FullScreen("Vignette", canvas), engine::Color::White(), false)->sprite =
        menuart::VerticalWash({0, 0, 0, 0.55f}, {0, 0, 0, 0.05f}, {0, 0, 0, 0.6f});
}

void AddTitle(engine::GameObject* frame) {
    // Made before the title so that it lies under it, 6 units to the right and 6 lower (574
    // against 580).
    engine::Text* shadow = AddText(Node("TitleShadow", frame, {6, 574}, {1000, 220}), "CARDIVO",
                                   170, {0, 0, 0, 0.45f});
    shadow->bold = true;
    engine::Text* title =
        AddText(Node("Title", frame, {0, 580}, {1000, 220}), "CARDIVO", 170, theme::kGold);
    title->bold = true;
    AddText(Node("Subtitle", frame, {0, 440}, {1000, 80}), "BLACKJACK SOLITAIRE", 54,
            {1, 1, 1, 0.9f});
}

// An Ace and a King fanned over the chosen back: a blackjack, the game's promise.
void AddCardFan(engine::GameObject* frame) {
    const engine::Vector2 size = layout::kCardSize * 0.92f;
    struct Placed {
        const char* name;
        engine::Vector2 at;
        std::shared_ptr<const engine::Sprite> sprite;
    };
    const theme::SpriteList& faces = theme::CardFaces();
    // The order here is the stacking order: the back lies lowest and the King on top. The size
    // checks keep a short face list from being read past its end; faces[39] needs at least 40
    // entries.
    const Placed cards[] = {
        {"FanBack", {0, 200}, Chosen(theme::CardBacks(), PrefKeys::CardBG)},
        {"FanAce", {-125, 110}, faces.size() > 39 ? faces[39] : nullptr},
        {"FanKing", {125, 110}, faces.size() > 38 ? faces[38] : nullptr},
    };
    engine::GameObject* fan = Node("CardFan", frame, {0, 0}, {1080, 500});
    for (const Placed& card : cards) {
        // Each shadow is made just before its own card, so it falls on the cards already laid and
        // stays under its own.
        AddImage(
            Node(std::string(card.name) + "Shadow", fan, card.at + engine::Vector2{8, -12}, size),
            theme::kShadow, false)
            ->sprite = menuart::Rounded(size, 18);
        engine::Image* image =
            AddImage(Node(card.name, fan, card.at, size), engine::Color::White(), false);
        image->sprite = card.sprite;
    }
}

void AddBestScore(engine::GameObject* frame) {
    engine::GameObject* chip = Node("BestScore", frame, {-245, 850}, {460, 96});
    AddImage(chip, menu::kChip, false)->sprite = menuart::Rounded({460, 96}, 48);
    const int best = engine::Preferences::GetInt(PrefKeys::HighScorePP);
    AddText(FullScreen("Text", chip), "\u2605  BEST  " + std::to_string(best), 44, theme::kGold)
        ->bold = true;
}

void AddControls(engine::GameObject* frame, MenuManager* manager) {
    // What PLAY does is bound once the name screen is built (BuildMenuScene).
    RoundButton("PlayButton", frame, {0, -250}, {620, 200}, "PLAY", 100, menu::kPlay);
    AddText(Node("PlayHint", frame, {0, -405}, {1000, 60}),
            "180 seconds \u00b7 three lanes \u00b7 make 21", 38, {1, 1, 1, 0.8f});

    // Two rows of round controls: the game's own screens, then the shop and the outside links.
    // Every screen of the game is a press away from here.
    using Menu = UI::Menu;
    struct Screen {
        const char* name;
        const char* glyph;
        const char* word;
        Menu target;
    };
    const Screen screens[] = {
        {"DailyButton", "\u2600", "DAILY", Menu::DailyChallenge},
        {"SettingsButton", "\u2699", "SETTINGS", Menu::Settings},
        {"StatisticButton", "#", "STATS", Menu::Statistic},
        {"TrophyButton", "\u2655", "TROPHIES", Menu::Trophy},
        {"InfoButton", "?", "HELP", Menu::Info},
    };
    struct Control {
        const char* name;
        const char* glyph;
        const char* word;
        void (MenuManager::*action)();
    };
    const Control row[] = {
        {"ShopButton", "\u2660", "SHOP", &MenuManager::OpenShop},
        {"RateUsButton", "\u2605", "RATE", &MenuManager::OpenRateUsPanel},
        {"FacebookButton", "f", "FOLLOW", &MenuManager::OpenFacebook},
        {"MoreGamesButton", "\u2666", "GAMES", &MenuManager::OpenMoreGames},
        {"SupportButton", "\u2709", "MAIL US", &MenuManager::ContactSupport},
    };
    auto round = [frame](const char* name, const char* glyph, const char* word, size_t i,
                         float y) {
        const float x = -380 + 190 * static_cast<float>(i);
        engine::Button* button = RoundButton(name, frame, {x, y}, {170, 180}, word, 30,
                                             {0.08f, 0.16f, 0.12f, 0.85f});
        engine::GameObject* icon = &button->gameObject();
        icon->FindChild("Label")->rectTransform().anchoredPosition = {0, -52};
        AddText(Node("Glyph", icon, {0, 24}, {170, 110}), glyph, 76, theme::kGold)->bold = true;
        return button;
    };
    for (size_t i = 0; i < std::size(screens); ++i)
        round(screens[i].name, screens[i].glyph, screens[i].word, i, -580)->onClick +=
            [target = screens[i].target] { UI::ShowMenu(target); };
    for (size_t i = 0; i < std::size(row); ++i)
        menu::Bind(round(row[i].name, row[i].glyph, row[i].word, i, -800), manager, row[i].action);
}

// The balance beside the best score; a press opens the coins screen.
void AddCoins(engine::GameObject* frame, engine::GameObject* uiObject) {
    engine::Button* chip = RoundButton("CoinsButton", frame, {245, 850}, {400, 120}, "", 44,
                                       menu::kChip);
    chip->onClick += [] { UI::ShowMenu(UI::Menu::CoinsMenu); };
    screens::CoinsBadge(&chip->gameObject(), uiObject, "Coins", {-20, 0}, 96);
}

}  // namespace

void BuildMenuScene(engine::Scene&) {
    engine::GameObject* canvas = FullScreen("Canvas", nullptr);
    engine::GameObject* services = Node("Services", canvas);
    services->AddComponent<Technical>();
    services->AddComponent<Constants>();
    services->AddComponent<Files>();
    // What the game's screens need, reached from here as from the table.
    services->AddComponent<GameData>();
    services->AddComponent<RoutinesManager>();
    services->AddComponent<Dev_GameManager>();
    engine::GameObject* soundObject = Node("SoundManager", canvas);
    auto* sound = soundObject->AddComponent<Dev_SoundManager>();
    sound->clickAudioSource = soundObject->AddComponent<engine::AudioSource>();
    sound->buttonClickSound = theme::ClickClip();
    auto* music = Node("MenuMusic", canvas)->AddComponent<engine::AudioSource>();
    music->loop = true;
    sound->bgAudioSource = music;
    sound->listOfBackgroundMusic = {theme::MusicClip()};

    AddBackdrop(canvas);
    auto* manager = canvas->AddComponent<MenuManager>();
    // The calendar's PLAY here starts a match of its own for the chosen day.
    Daily::playWanted.Connect(*manager, [ref = engine::Ref<MenuManager>(manager)] {
        if (ref) ref->StartDaily();
    });
    engine::GameObject* frame = menu::FittedFrame("Menu", canvas);
    // The name and the cards, and under them what the player presses; side by side on a wide
    // screen.
    engine::GameObject* brand = Node("Brand", frame);
    engine::GameObject* controls = Node("Controls", frame);
    AddBestScore(brand);
    AddTitle(brand);
    AddCardFan(brand);
    AddControls(controls, manager);
    menu::SideBySide(brand, controls);
    engine::GameObject* uiObject = FullScreen("UI", canvas);
    auto* ui = uiObject->AddComponent<UI>();
    AddCoins(brand, uiObject);
    BuildHomeScreens(canvas, uiObject, frame, *ui);
    // The name is asked once, before the first match (outside it: no match record holds it),
    // and changed from the settings here, never during a match.
    NameEntry* names = BuildNameScreen(canvas);
    AddNameControl(ui->menus[static_cast<size_t>(UI::Menu::Settings)].get(), names);
    if (engine::GameObject* play = controls->FindChild("PlayButton"))
        if (auto* button = play->GetComponent<engine::Button>())
            AskNameBeforePlay(*button, names, manager);
    menu::BuildShopPanel(canvas, *manager);
    menu::BuildRatePanel(canvas, *manager);
    menu::BuildLoadingScreen(canvas, *manager);
}

}  // namespace scenes
