#include <algorithm>
#include <memory>
#include <string>

#include "assets/Theme.h"
#include "engine/Preferences.h"
#include "engine/widgets/Animator.h"
#include "persistence/PreferenceKeys.h"
#include "presentation/Constants.h"
#include "scenes/MenuSceneArt.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/SceneKit.h"

namespace scenes::menu {
namespace {

constexpr float kShadeAlpha = 0.72f;
constexpr float kWindowWidth = 1000;
constexpr int kTilesPerRow = 4;
constexpr engine::Vector2 kCardTile{180, 252};
constexpr engine::Vector2 kBackgroundTile{169, 300};
constexpr float kRowGap = 56;

// A dimmed cover over the whole screen that takes every press, with a rounded window on it.
engine::GameObject* Overlay(const std::string& name, engine::GameObject* canvas,
                            engine::Vector2 windowSize, engine::GameObject** window) {
    engine::GameObject* panel = FullScreen(name, canvas);
    AddImage(panel, {0, 0, 0, kShadeAlpha});
    engine::GameObject* frame = FittedFrame("Frame", panel);
    *window = Node("Window", frame, {0, 0}, windowSize);
    // Opaque, so the menu does not show through the panel's contents.
    engine::Color fill = theme::kPanel;
    fill.a = 1;
    AddImage(*window, fill)->sprite = menuart::Rounded(windowSize, 56);
    panel->SetActive(false);
    return panel;
}

engine::Text* Label(const std::string& name, engine::GameObject* parent, float y,
                    const std::string& text, int size, engine::Color color, bool bold) {
    engine::Text* t = AddText(Node(name, parent, {0, y}, {kWindowWidth - 80, size * 1.6f}), text,
                              size, color);
    t->bold = bold;
    return t;
}

// The sheet slides up over a darkening screen, and back down before it hides.
std::shared_ptr<engine::AnimationClip> Slide(const char* name, bool in, float offscreen) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = in ? 0.3f : 0.24f;
    const float end = clip->length;
    using P = engine::AnimatedProperty;
    const std::string window = "Frame/Window";
    if (in) {
        clip->tracks = {{window, P::AnchoredY, {{0, offscreen}, {0.22f, 30}, {end, 0}}},
                        {"", P::Alpha, {{0, 0}, {0.2f, kShadeAlpha}}}};
    } else {
        clip->tracks = {{window, P::AnchoredY, {{0, 0}, {0.06f, 30}, {end, offscreen}}},
                        {"", P::Alpha, {{0, kShadeAlpha}, {end, 0}}},
                        {"", P::Active, {{0, 1}, {end - 0.001f, 1}, {end, 0}}}};
    }
    return clip;
}

struct TileSet {
    const char* prefix;
    const theme::SpriteList* pictures;
    engine::Vector2 size;
    std::vector<engine::Ref<engine::GameObject>>* list;
    engine::Ref<engine::GameObject>* highlight;
};

// Rows of at most four tiles, centred, SHOP_SPACING apart; returns the height they took.
float AddTiles(engine::GameObject* window, float top, const TileSet& set, MenuManager& menu,
               void (MenuManager::*choose)(int), void (MenuManager::*highlight)(int)) {
    const int count = static_cast<int>(set.pictures->size());
    const float spacing = Constants::SHOP_SPACING;
    const int rows = (count + kTilesPerRow - 1) / kTilesPerRow;
    for (int i = 0; i < count; ++i) {
        const int row = i / kTilesPerRow;
        const int inRow = std::min(kTilesPerRow, count - row * kTilesPerRow);
        const float x = (static_cast<float>(i % kTilesPerRow) - (inRow - 1) / 2.0f) * spacing;
        const float y = top - set.size.y / 2 - static_cast<float>(row) * (set.size.y + kRowGap);
        engine::GameObject* tile =
            Node(set.prefix + std::to_string(i), window, {x, y}, set.size);
        AddImage(tile, engine::Color::White())->sprite = (*set.pictures)[static_cast<size_t>(i)];
        auto* button = tile->AddComponent<engine::Button>();
        Bind(button, &menu, choose, i);
        if (highlight) Bind(button, &menu, highlight, i);

        // The tile's first child: the mark of the chosen one.
        engine::GameObject* mark =
            Node("Mark", tile, {set.size.x / 2 - 8, set.size.y / 2 - 8}, {64, 64});
        AddImage(mark, theme::kGold, false)->sprite = menuart::Rounded({64, 64}, 32);
        AddText(FullScreen("Tick", mark), "\u2713", 44, theme::kPanel)->bold = true;
        mark->SetActive(false);
        set.list->push_back(tile);
    }
    const engine::Vector2 frameSize = set.size + engine::Vector2{28, 28};
    engine::GameObject* frame = Node(std::string(set.prefix) + "Highlight", window, {}, frameSize);
    AddImage(frame, theme::kGold, false)->sprite = menuart::Rim(frameSize, 24, 9);
    *set.highlight = frame;
    return static_cast<float>(rows) * (set.size.y + kRowGap) - kRowGap;
}

// Where the stored choice is a tile, that tile; else the first.
int StoredTile(std::string_view key, size_t count) {
    const int stored = engine::Preferences::GetInt(key);
    return stored >= 0 && static_cast<size_t>(stored) < count ? stored : 0;
}

}  // namespace

void BuildShopPanel(engine::GameObject* canvas, MenuManager& menu) {
    const auto rowsOf = [](size_t n) { return static_cast<float>((n + kTilesPerRow - 1) / kTilesPerRow); };
    const float cardsHeight = rowsOf(theme::CardBacks().size()) * (kCardTile.y + kRowGap) - kRowGap;
    const float wallsHeight =
        rowsOf(theme::Backgrounds().size()) * (kBackgroundTile.y + kRowGap) - kRowGap;
    const float height = 70 + 110 + 50 + 70 + 40 + cardsHeight + 80 + 70 + 40 + wallsHeight +
                         60 + 60 + 70;
    engine::GameObject* window = nullptr;
    engine::GameObject* panel = Overlay("ShopPanel", canvas, {kWindowWidth, height}, &window);

    float y = height / 2 - 70;
    Label("Title", window, y - 55, "SHOP", 84, theme::kGold, true);
    engine::Button* close = RoundButton("CloseShopButton", window,
                                        {kWindowWidth / 2 - 90, y - 50}, {110, 110}, "\u2715", 56,
                                        theme::kEnd);
    Bind(close, &menu, &MenuManager::CloseShop);
    y -= 110 + 50;

    Label("CardBacksLabel", window, y - 35, "CARD BACKS", 46, {1, 1, 1, 0.85f}, true);
    y -= 70 + 40;
    TileSet backs{"CardBack", &theme::CardBacks(), kCardTile, &menu.cardList,
                  &menu.highlightedCardImage};
    y -= AddTiles(window, y, backs, menu, &MenuManager::SelectCardBG,
                  &MenuManager::setSelectedcCardBG) +
         80;

    Label("BackgroundsLabel", window, y - 35, "TABLE BACKGROUNDS", 46, {1, 1, 1, 0.85f}, true);
    y -= 70 + 40;
    TileSet walls{"Background", &theme::Backgrounds(), kBackgroundTile, &menu.backGroundList,
                  &menu.highlightedBgImage};
    y -= AddTiles(window, y, walls, menu, &MenuManager::SelectBG, nullptr) + 60;
    Label("Hint", window, y - 30, "Your pick is used from the next match on", 36,
          {1, 1, 1, 0.6f}, false);

    auto* animator = panel->AddComponent<engine::Animator>();
    const float offscreen = -(kFrameSize.y + height) / 2;
    animator->AddState("Appear", Slide("Appear", true, offscreen));
    animator->AddState("Disappear", Slide("Disappear", false, offscreen));
    animator->AddTrigger("Appear", "Appear");
    animator->AddTrigger("Disappear", "Disappear");
    menu.ShopPanel = panel;

    if (!menu.cardList.empty())
        menu.setSelectedcCardBG(StoredTile(PrefKeys::CardBG, menu.cardList.size()));
    if (!menu.backGroundList.empty())
        menu.setSelectionBackground(StoredTile(PrefKeys::WallBG, menu.backGroundList.size()));
}

void BuildRatePanel(engine::GameObject* canvas, MenuManager& menu) {
    engine::GameObject* window = nullptr;
    engine::GameObject* panel = Overlay("RatePanel", canvas, {900, 820}, &window);
    Label("Title", window, 290, "Enjoying Cardivo?", 66, engine::Color::White(), true);
    Label("Stars", window, 140, "\u2605\u2605\u2605\u2605\u2605", 110, theme::kGold, false);
    Label("Text", window, 0, "A quick rating helps other players\nfind the tables.", 42,
          {1, 1, 1, 0.8f}, false);
    Bind(RoundButton("RateNowButton", window, {0, -180}, {600, 140}, "RATE NOW", 60, kPlay),
         &menu, &MenuManager::RateButton);
    Bind(RoundButton("RateLaterButton", window, {0, -320}, {600, 100}, "Later", 46, kQuiet),
         &menu, &MenuManager::CloseRateUsPanel);
    menu.RatePanel = panel;
}

void BuildLoadingScreen(engine::GameObject* canvas, MenuManager& menu) {
    engine::GameObject* loading = FullScreen("LoadingScreen", canvas);
    AddImage(loading, {0, 0, 0, 0.8f});
    engine::GameObject* frame = FittedFrame("Frame", loading);
    AddText(Node("Text", frame, {0, 0}, {900, 120}), "Starting match...", 70)->bold = true;
    loading->SetActive(false);
    menu.LoadingScreen = loading;
}

}  // namespace scenes::menu
