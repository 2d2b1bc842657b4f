#include <algorithm>
#include <memory>
#include <string>

#include "assets/Theme.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/BackKeyButton.h"
#include "data/PreferenceKeys.h"
#include "kit/Constants.h"
#include "scenes/MenuSceneArt.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/SceneKit.h"

namespace scenes::menu {
namespace {

constexpr float kShadeAlpha = 0.72f;
constexpr float kWindowWidth = 1000;
constexpr int kTilesPerRow = 5;
constexpr engine::Vector2 kCardTile{180, 252};
constexpr engine::Vector2 kBackgroundTile{169, 300};
constexpr float kRowGap = 56;
// How much larger the sheet may grow on a wide screen, as the table does in landscape.
constexpr float kWideGrowth = 1.4f;
constexpr int kWideTilesPerRow = 3;
constexpr float kWideColumn = 850;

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
    engine::Text* t =
        AddText(Node(name, parent, {0, y}, {kWindowWidth - 80, size * 1.6f}), text, size, color);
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
    // Paths start at the object that holds the Animator, so the empty path is the cover itself and
    // this one is the window Overlay made under it. Renaming either node there would break this
    // track.
    const std::string window = "Frame/Window";
    if (in) {
        // Overshoots its resting place by 30 units at 0.22 s and settles by 0.3 s.
        clip->tracks = {{window, P::AnchoredY, {{0, offscreen}, {0.22f, 30}, {end, 0}}},
                        {"", P::Alpha, {{0, 0}, {0.2f, kShadeAlpha}}}};
    } else {
        // Lifts 30 units before it drops. The active track holds 1 until 0.239 of 0.24 s, so the
        // cover is not switched off while the sheet still moves.
        clip->tracks = {{window, P::AnchoredY, {{0, 0}, {0.06f, 30}, {end, offscreen}}},
                        {"", P::Alpha, {{0, kShadeAlpha}, {end, 0}}},
                        {"", P::Active, {{0, 1}, {end - 0.001f, 1}, {end, 0}}}};
    }
    return clip;
}

// Rows of up to five tiles, centred, SHOP_SPACING apart; a full row narrows the spacing and
// the tiles with it so that it fits the window.
struct TileGrid {
    int count = 0, perRow = 1, rows = 0;
    float spacing = 0;
    engine::Vector2 tile;

    TileGrid(size_t tiles, engine::Vector2 fullSize, int mostPerRow = kTilesPerRow,
             float width = kWindowWidth)
        : count(static_cast<int>(tiles)) {
        // At least 1 even with no tiles, because the count is divided by it below; `mostPerRow`
        // must itself be 1 or more.
        perRow = std::clamp(count, 1, mostPerRow);
        rows = (count + perRow - 1) / perRow;
        // 80 units stay free as side margin: five to a row in 1000 units allows at most 184 each,
        // three in 850 about 256.
        spacing = std::min(Constants::SHOP_SPACING, (width - 80) / perRow);
        tile = fullSize * (spacing / Constants::SHOP_SPACING);
    }
    // The gap lies between rows only, so one is taken back: two rows of 252 give 2 * 308 - 56 =
    // 560.
    float height() const { return static_cast<float>(rows) * (tile.y + kRowGap) - kRowGap; }
    // Gives a tile's centre, with `top` the upper edge of the first row. A short last row is
    // centred by its own count: of 7 tiles in rows of 5, tiles 5 and 6 sit at -0.5 and +0.5 times
    // the spacing.
    engine::Vector2 At(int i, float top) const {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        return {(static_cast<float>(i % perRow) - (inRow - 1) / 2.0f) * spacing,
                top - tile.y / 2 - static_cast<float>(row) * (tile.y + kRowGap)};
    }
};

// What one shelf needs, with the menu's own fields that AddTiles fills. The pointers are borrowed,
// and the grid must be counted from the same picture list, because its count indexes that list.
struct TileSet {
    const char* prefix;
    const theme::SpriteList* pictures;
    TileGrid grid;
    std::vector<engine::Ref<engine::GameObject>>* list;
    engine::Ref<engine::GameObject>* highlight;
};

// A press calls `choose` and, where given, `highlight` with the tile's index. Tiles are pushed in
// loop order, so in a list that starts empty that index also finds the tile.
void AddTiles(engine::GameObject* window, engine::Vector2 topCentre, const TileSet& set,
              MenuManager& menu, void (MenuManager::*choose)(int),
              void (MenuManager::*highlight)(int)) {
    const float top = topCentre.y;
    const engine::Vector2 size = set.grid.tile;
    const float markSize = 64 * size.x / kCardTile.x;
    for (int i = 0; i < set.grid.count; ++i) {
        engine::GameObject* tile =
            Node(set.prefix + std::to_string(i), window,
                 set.grid.At(i, top) + engine::Vector2{topCentre.x, 0}, size);
        AddImage(tile, engine::Color::White())->sprite = (*set.pictures)[static_cast<size_t>(i)];
        auto* button = tile->AddComponent<engine::Button>();
        Bind(button, &menu, choose, i);
        if (highlight) Bind(button, &menu, highlight, i);

        // The tile's first child: the mark of the chosen one.
        engine::GameObject* mark =
            Node("Mark", tile, size / 2 - engine::Vector2{8, 8}, {markSize, markSize});
        // A radius of half the side makes a circle. It takes no presses, so a tap on the corner it
        // covers still reaches the tile.
        AddImage(mark, theme::kGold, false)->sprite =
            menuart::Rounded({markSize, markSize}, markSize / 2);
        AddText(FullScreen("Tick", mark), "\u2713", static_cast<int>(markSize * 0.7f),
                theme::kPanel)
            ->bold = true;
        mark->SetActive(false);
        set.list->push_back(tile);
    }
    // 14 units wider than the tile on each side; the 9-unit rim leaves a 5-unit gap around the
    // picture.
    const engine::Vector2 frameSize = size + engine::Vector2{28, 28};
    engine::GameObject* frame = Node(std::string(set.prefix) + "Highlight", window, {}, frameSize);
    AddImage(frame, theme::kGold, false)->sprite = menuart::Rim(frameSize, 24, 9);
    *set.highlight = frame;
}

// Where the stored choice is a tile, that tile; else the first.
int StoredTile(std::string_view key, size_t count) {
    // A stored 7 with six tiles, or a negative number, gives 0. With no tiles the answer is also
    // 0, which is then no valid index, so callers check for an empty list first.
    const int stored = engine::Preferences::GetInt(key);
    return stored >= 0 && static_cast<size_t>(stored) < count ? stored : 0;
}

}  // namespace

void BuildShopPanel(engine::GameObject* canvas, MenuManager& menu) {
    // Top to bottom: title, two labelled shelves of tiles, the hint. On a wide screen the two
    // shelves stand side by side, three tiles to a row, and the sheet grows, so that the tiles
    // stay large enough to press.
    const engine::Vector2 canvasSize = engine::Engine::Current().canvas().size();
    const bool wide = canvasSize.x > canvasSize.y;
    const int perRow = wide ? kWideTilesPerRow : kTilesPerRow;
    const float column = wide ? kWideColumn : kWindowWidth;
    TileSet backs{"CardBack", &theme::CardBacks(),
                  TileGrid(theme::CardBacks().size(), kCardTile, perRow, column), &menu.cardList,
                  &menu.highlightedCardImage};
    TileSet walls{"Background", &theme::Backgrounds(),
                  TileGrid(theme::Backgrounds().size(), kBackgroundTile, perRow, column),
                  &menu.backGroundList, &menu.highlightedBgImage};
    // 110 is the band for a shelf's label, 80 the space between stacked shelves. The steps of `y`
    // below repeat these numbers; side by side, the taller shelf decides.
    const float shelves = wide ? 110 + std::max(backs.grid.height(), walls.grid.height())
                               : 110 + backs.grid.height() + 80 + 110 + walls.grid.height();
    const float height = 70 + 160 + shelves + 60 + 60 + 70;
    const float width = wide ? 2 * kWideColumn : kWindowWidth;
    engine::GameObject* window = nullptr;
    engine::GameObject* panel = Overlay("ShopPanel", canvas, {width, height}, &window);
    // A long catalogue still fits: the whole sheet shrinks rather than running off the screen.
    // On a wide screen it is fitted to the canvas itself, whatever the frame's own scale.
    const float frameScale = window->parent()->rectTransform().localScale.x;
    // The window's scale multiplies the frame's, so dividing by the latter leaves the wanted size
    // on screen: for 1.2 under a frame at 0.8 the window gets 1.5. Upright, a sheet 2300 high gets
    // 1840 / 2300 = 0.8.
    const float fit = wide ? std::min({kWideGrowth, (canvasSize.x - 80) / width,
                                       (canvasSize.y - 80) / height}) /
                                 frameScale
                           : std::min(1.0f, (kFrameSize.y - 80) / height);
    window->rectTransform().localScale = {fit, fit, 1};

    float y = height / 2 - 70;
    Label("Title", window, y - 55, "SHOP", 84, theme::kGold, true);
    engine::Button* close = RoundButton("CloseShopButton", window, {width / 2 - 90, y - 50},
                                        {120, 120}, "\u2715", 56, theme::kEnd);
    Bind(close, &menu, &MenuManager::CloseShop);
    close->gameObject().AddComponent<engine::BackKeyButton>();
    y -= 160;

    const float backsX = wide ? -kWideColumn / 2 : 0, wallsX = wide ? kWideColumn / 2 : 0;
    // Kept because the second shelf starts here again on a wide screen, and the hint is measured
    // from here in both layouts.
    const float shelfTop = y;
    Label("CardBacksLabel", window, y - 35, "CARD BACKS", 46, {1, 1, 1, 0.85f}, true)
        ->rectTransform()
        .anchoredPosition.x = backsX;
    y -= 110;
    AddTiles(window, {backsX, y}, backs, menu, &MenuManager::SelectCardBG,
             &MenuManager::setSelectedcCardBG);
    y = wide ? shelfTop : y - (backs.grid.height() + 80);

    Label("BackgroundsLabel", window, y - 35, "TABLE BACKGROUNDS", 46, {1, 1, 1, 0.85f}, true)
        ->rectTransform()
        .anchoredPosition.x = wallsX;
    y -= 110;
    AddTiles(window, {wallsX, y}, walls, menu, &MenuManager::SelectBG, nullptr);
    y = shelfTop - shelves - 60;
    Label("Hint", window, y - 30, "Your pick is used from the next match on", 36, {1, 1, 1, 0.6f},
          false);

    auto* animator = panel->AddComponent<engine::Animator>();
    // Puts the top edge of an unscaled sheet on the bottom of an upright frame: 1400 high gives a
    // centre at -1660, so the edge lies at -960.
    const float offscreen = -(kFrameSize.y + height) / 2;
    animator->AddState("Appear", Slide("Appear", true, offscreen));
    animator->AddState("Disappear", Slide("Disappear", false, offscreen));
    animator->AddTrigger("Appear", "Appear");
    animator->AddTrigger("Disappear", "Disappear");
    menu.ShopPanel = panel;

    // Has to follow AddTiles, which fills both lists.
    if (!menu.cardList.empty())
        menu.setSelectedcCardBG(StoredTile(PrefKeys::CardBG, menu.cardList.size()));
    if (!menu.backGroundList.empty())
        menu.setSelectionBackground(StoredTile(PrefKeys::WallBG, menu.backGroundList.size()));
}

// Positions count from the window's centre, so its edges are at 430 and -430 and the lower button
// ends at -390. At 900 by 860 the window fits the frame either way up and needs no scale of its
// own.
void BuildRatePanel(engine::GameObject* canvas, MenuManager& menu) {
    engine::GameObject* window = nullptr;
    engine::GameObject* panel = Overlay("RatePanel", canvas, {900, 860}, &window);
    Label("Title", window, 290, "Enjoying Cardivo?", 66, engine::Color::White(), true);
    Label("Stars", window, 140, "\u2605\u2605\u2605\u2605\u2605", 110, theme::kGold, false);
    Label("Text", window, 0, "A quick rating helps other players\nfind the tables.", 42,
          {1, 1, 1, 0.8f}, false);
    Bind(RoundButton("RateNowButton", window, {0, -170}, {600, 140}, "RATE NOW", 60, kPlay), &menu,
         &MenuManager::RateButton);
    engine::Button* later =
        RoundButton("RateLaterButton", window, {0, -330}, {600, 120}, "Later", 46, kQuiet);
    Bind(later, &menu, &MenuManager::CloseRateUsPanel);
    later->gameObject().AddComponent<engine::BackKeyButton>();
    menu.RatePanel = panel;
}

// Nothing on this screen closes it, and its image takes the presses meant for what lies below.
void BuildLoadingScreen(engine::GameObject* canvas, MenuManager& menu) {
    engine::GameObject* loading = FullScreen("LoadingScreen", canvas);
    AddImage(loading, {0, 0, 0, 0.8f});
    engine::GameObject* frame = FittedFrame("Frame", loading);
    AddText(Node("Text", frame, {0, 0}, {900, 120}), "Starting match...", 70)->bold = true;
    loading->SetActive(false);
    menu.LoadingScreen = loading;
}

}  // namespace scenes::menu
