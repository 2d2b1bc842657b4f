// The shop's screens: the shop menu with its two lists, and the shop itself with its tabs, the
// coin balance, the list of items (built from templates when it opens) and the Done button.
#include <string>

#include "assets/MetaArt.h"
#include "assets/Theme.h"
#include "screens/shop/Shop.h"
#include "screens/shop/ShopElement.h"
#include "screens/menus/UnlockTimer.h"
#include "scenes/GameScreensKit.h"
#include "scenes/MenuSceneArt.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using Menu = UI::Menu;

namespace {

// One item fills a 200 x 250 cell of the five-wide list; its picture sits 37 units above its
// middle, where the highlight goes, and its price tag below.
constexpr Vector2 kItem{196, 246};
constexpr float kPictureBox = 170;
constexpr float kPictureRaise = 37;
constexpr Vector2 kHighlight{212, 212};
constexpr float kListWidth = 1000;
constexpr Color kDone{0.12f, 0.6f, 0.3f, 1};

void OpenList(Shop::Type type) {
    if (Shop::Instance) Shop::Instance->SetShopType(static_cast<int>(type));
    UI::ShowMenu(Menu::Shop);
}

// A copy of a white picture in one colour, keeping its shape.
std::shared_ptr<const engine::Sprite> Painted(const std::shared_ptr<const engine::Sprite>& white,
                                              Color colour) {
    const auto source = white->texture;
    auto texture = engine::Texture::OnFirstUse(
        source->name + " painted", source->width, source->height, [source, colour] {
            const auto channel = [](float v) { return static_cast<uint32_t>(v * 255 + 0.5f); };
            const uint32_t rgb = channel(colour.r) << 24 | channel(colour.g) << 16 |
                                 channel(colour.b) << 8;
            std::vector<uint32_t> pixels = source->Pixels();
            for (uint32_t& p : pixels) p = rgb | (p & 0xFF);
            return pixels;
        });
    return engine::Sprite::FromTexture(texture);
}

// The theme's gold coin.
GameObject* Coin(const std::string& name, GameObject* parent, Vector2 position, float size) {
    GameObject* coin = Node(name, parent, position, {size, size});
    AddImage(coin, Color::White(), false)->sprite = theme::Coin();
    return coin;
}

GameObject* ElementTemplate(GameObject* shelf) {
    GameObject* item = Node("ShopElement", shelf, {0, 0}, kItem);
    Anchor(item, {0, 1});
    // Clear but pressable: the whole cell is the item's control.
    AddImage(item, Color::Clear());
    item->AddComponent<engine::Button>();
    auto* element = item->AddComponent<ShopElement>();

    GameObject* frame = Node("Frame", item, {0, kPictureRaise}, {kPictureBox + 16, kPictureBox + 16});
    AddImage(frame, Color{0.2f, 0.25f, 0.36f, 1}, false)->sprite =
        menuart::Rounded({kPictureBox + 16, kPictureBox + 16}, 18);
    GameObject* picture = Node("Image", item, {0, kPictureRaise}, {kPictureBox, kPictureBox});
    element->image = AddImage(picture, Color::White(), false);

    element->coinImage = Coin("Coin", item, {-52, -90}, 46);
    engine::Text* cost = AddText(Node("Cost", item, {32, -90}, {110, 60}), "0", 44, theme::kGold);
    cost->bold = true;
    cost->alignment = engine::TextAnchor::MiddleLeft;
    element->costText = cost;
    GameObject* owned = Node("Owned", item, {0, -90}, {170, 52});
    AddImage(owned, theme::kStay, false)->sprite = menuart::Rounded({170, 52}, 26);
    AddText(FullScreen("Label", owned), "OWNED", 32)->bold = true;
    owned->SetActive(false);
    element->ownedMark = owned;
    item->SetActive(false);
    return item;
}

GameObject* HighlightTemplate(GameObject* shelf) {
    GameObject* glow = Node("ShopElementShadow", shelf, {0, 0}, kHighlight);
    Anchor(glow, {0, 1});
    // Gold in its own pixels: the highlight fades in from clear to opaque white.
    AddImage(glow, Color::White(), false)->sprite =
        Painted(menuart::Rounded(kHighlight, 26), theme::kGold);
    glow->SetActive(false);
    return glow;
}

// Landscape: the balance, the tabs one above the other, the lock panel and DONE in a column on
// the left; the list on the right, under the title.
void PlaceShopForLandscape(GameObject* balance, GameObject* tabs, GameObject* list,
                           GameObject& empty, GameObject* lock, GameObject* done) {
    constexpr float kColumnX = -650, kListX = 300;
    AnchoredInLandscape(balance, {0.5f, 1}, {kColumnX, -250});
    AnchoredInLandscape(tabs, {0.5f, 1}, {kColumnX, -430});
    InLandscape(tabs->FindChild("BackgroundsTab"), {0, 75});
    InLandscape(tabs->FindChild("BacksTab"), {0, -75});
    AnchoredInLandscape(list, {0.5f, 1}, {kListX - kListWidth / 2, -300});
    InLandscape(&empty, {kListX, 0});
    constexpr Vector2 kLock{560, 230};
    engine::LandscapeRect* panel = AnchoredInLandscape(lock, {0.5f, 0.5f}, {kColumnX, -175});
    panel->landscape.sizeDelta = kLock;
    panel->landscape.sprite = menuart::Rounded(kLock, 40);
    panel->Reapply();
    InLandscape(lock->FindChild("Caption"), {0, 45}, {520, 110});
    InLandscape(lock->FindChild("Timer"), {0, -60}, {520, 70});
    AnchoredInLandscape(done, {0.5f, 0}, {kColumnX, 150});
}

}  // namespace

void BuildShopScreens(GameObject* uiObject, UI& ui) {
    GameObject* menu = ShellScreen(Menu::ShopMenu, uiObject, ui, "SHOP");
    LabelledButton("CardBacksButton", menu, {0, 120}, {620, 140}, "CARD BACKS", theme::kStay)
        ->onClick += [] { OpenList(Shop::Type::Backs); };
    LabelledButton("BackgroundsButton", menu, {0, -60}, {620, 140}, "TABLE BACKGROUNDS",
                   theme::kStay)
        ->onClick += [] { OpenList(Shop::Type::Backgrounds); };

    GameObject* screen = ShellScreen(Menu::Shop, uiObject, ui, "Backgrounds");
    // On an object that is always active: the purchases arrive while the screen is hidden.
    auto* shop = Node("ShopController", uiObject)->AddComponent<Shop>();
    shop->titleText = screen->FindChild("Title")->GetComponent<engine::Text>();
    shop->titleText->fontSize = 76;  // "Cards' Backgrounds" on one line

    GameObject* balance = Node("Balance", screen, {0, -290}, {0, 0});
    Anchor(balance, {0.5f, 1});
    CoinsBadge(balance, uiObject, "CoinsText", {0, 0}, 90);

    GameObject* tabs = Node("Tabs", screen, {0, -440}, {1000, 130});
    Anchor(tabs, {0.5f, 1});
    engine::Button* backgroundsTab =
        LabelledButton("BackgroundsTab", tabs, {-250, 0}, {480, 130}, "BACKGROUNDS", theme::kPanel);
    backgroundsTab->onClick += [] { OpenList(Shop::Type::Backgrounds); };
    engine::Button* backsTab =
        LabelledButton("BacksTab", tabs, {250, 0}, {480, 130}, "CARD BACKS", theme::kPanel);
    backsTab->onClick += [] { OpenList(Shop::Type::Backs); };
    shop->backgroundsTab = backgroundsTab->gameObject().GetComponent<engine::Image>();
    shop->backsTab = backsTab->gameObject().GetComponent<engine::Image>();

    // The list's top edge runs through the middle of its first row (see ElementTemplate).
    GameObject* list = Node("Elements", screen, {-kListWidth / 2, -690}, {kListWidth, 250});
    Anchor(list, {0.5f, 1});
    list->rectTransform().pivot = {0, 1};
    shop->elementsParent = &list->rectTransform();

    engine::Text* empty = AddText(Node("EmptyText", screen, {0, 0}, {960, 300}), "", 48,
                                  theme::kCaption);
    empty->gameObject().SetActive(false);
    shop->emptyText = empty;

    // The lock panel: a countdown while the game is not rated. It covers no control.
    GameObject* lock = Node("UnlockPanel", screen, {0, 580}, {900, 170});
    Anchor(lock, {0.5f, 0});
    AddImage(lock, theme::kPanel, false)->sprite = menuart::Rounded({900, 170}, 40);
    Label("Caption", lock, {0, 35}, {860, 70}, "Rate the game for every design at once", 40,
          theme::kCaption);
    auto* timer = lock->AddComponent<UnlockTimer>();
    timer->UnlockScreen = lock;
    timer->timerText = Label("Timer", lock, {0, -35}, {860, 70}, "", 48, theme::kGold);
    timer->timerText->bold = true;

    GameObject* done = Node("DoneAnchor", screen, {0, 330}, {0, 0});
    Anchor(done, {0.5f, 0});
    LabelledButton("DoneButton", done, {0, 0}, {520, 140}, "DONE", kDone)
        ->onClick += [] {
        if (Shop::Instance) Shop::Instance->DoneButton();
    };

    PlaceShopForLandscape(balance, tabs, list, empty->gameObject(), lock, done);

    GameObject* shelf = Node("ShopTemplates", screen);
    shelf->SetActive(false);
    shop->elementTemplate = ElementTemplate(shelf);
    shop->elementShadowTemplate = HighlightTemplate(shelf);
}

}  // namespace scenes::screens
