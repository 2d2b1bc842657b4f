// The screens of the meta-game: the coin balance wherever it shows, the coins panel, the deal
// settings, the daily challenge's calendar and the daily bonus.
#include <string>

#include "assets/MetaArt.h"
#include "assets/Theme.h"
#include "persistence/GameData.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using Menu = UI::Menu;

namespace {

GameData* PlayerData(GameObject* uiObject) {
    GameObject* canvas = uiObject->parent();
    GameObject* services = canvas ? canvas->FindChild("Services") : nullptr;
    return services ? services->GetComponent<GameData>() : nullptr;
}

}  // namespace

engine::Text* CoinsBadge(GameObject* parent, GameObject* uiObject, const std::string& name,
                         Vector2 position, float height) {
    GameObject* badge = Node(name, parent, position, {height * 3.2f, height});
    AddImage(Node("Coin", badge, {-height * 1.1f, 0}, {height * 0.9f, height * 0.9f}),
             Color::White(), false)
        ->sprite = theme::Coin();
    engine::Text* amount = Label("Amount", badge, {height * 0.5f, 0}, {height * 2.1f, height},
                                 std::to_string(GameData::Coins()),
                                 static_cast<int>(height * 0.62f), theme::kGold);
    amount->alignment = TextAnchor::MiddleLeft;
    amount->bold = true;
    if (GameData* data = PlayerData(uiObject)) data->coinsOutputs.emplace_back(amount);
    return amount;
}

void BuildCoinsScreen(GameObject* uiObject, UI& ui) {
    GameObject* screen = ShellScreen(Menu::CoinsMenu, uiObject, ui, "COINS");
    AddImage(Node("BigCoin", screen, {0, 380}, {320, 320}), Color::White(), false)->sprite =
        theme::Coin();
    GameObject* balance = Node("Balance", screen, {0, 120}, {900, 160});
    engine::Text* amount = Label("Amount", balance, {0, 0}, {900, 160},
                                 std::to_string(GameData::Coins()), 130, theme::kGold);
    amount->bold = true;
    if (GameData* data = PlayerData(uiObject)) data->coinsOutputs.emplace_back(amount);
    Label("Hint", screen, {0, -120}, {960, 240},
          "Come back every day for the daily bonus:\n50 coins on the first day, up to 300.", 50,
          theme::kCaption);
    ScreenButton(screen, "DailyBonusButton", {0, -400}, {560, 140}, "DAILY BONUS",
                 Menu::DailyBonus);
}

}  // namespace scenes::screens
