#pragma once
// What the builders of the game scene's screens share: screen objects named after their
// identifiers, labels, buttons that open a screen, and the opaque screen with a title and a way
// back that most screens start from.
#include <string>

#include "engine/GameObject.h"
#include "engine/widgets/Text.h"
#include "screens/hud/UI.h"

namespace scenes::screens {

std::string NameOf(UI::Menu menu);
void Anchor(engine::GameObject* o, engine::Vector2 anchor);
engine::Text* Label(const std::string& name, engine::GameObject* parent, engine::Vector2 position,
                    engine::Vector2 size, const std::string& text, int fontSize,
                    engine::Color color = engine::Color::White());
// A button that opens a screen, as the menus' buttons pass the screen's number.
void ScreenButton(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                  engine::Vector2 size, const std::string& label, UI::Menu target);
// A screen over the table (which stays visible around it) with a titled panel; the panel.
engine::GameObject* OverlayScreen(UI::Menu menu, engine::GameObject* uiObject,
                                  const std::string& title, UI& ui,
                                  engine::Vector2 size = {820, 1000});
// The panel's size on a landscape canvas, its title kept at its top.
void OverlayInLandscape(engine::GameObject* panel, engine::Vector2 size);
// How far below the top edge a full screen's title and BACK sit on a landscape canvas.
inline constexpr float kShellTopLandscape = 85;
// A full, opaque screen with its title at the top and BACK (to the menu) at the bottom.
engine::GameObject* ShellScreen(UI::Menu menu, engine::GameObject* uiObject, UI& ui,
                                const std::string& title);

// Keys for the table's taps, with their hints.
void BuildKeyboardPlay(engine::GameObject* canvas, UI& ui);

// The settings panel with the switches, volumes, legal links and the tutorial video; the help
// screens.
void BuildSettingsScreen(engine::GameObject* canvas, engine::GameObject* uiObject, UI& ui);
void BuildInfoScreens(engine::GameObject* uiObject, UI& ui);
// The tutorial video's template (on the template shelf) and its close button above everything.
void BuildTutorialVideo(engine::GameObject* canvas, engine::GameObject* uiObject);

// The player's coin balance with a coin beside it, `height` tall; kept up to date by GameData.
engine::Text* CoinsBadge(engine::GameObject* parent, engine::GameObject* uiObject,
                         const std::string& name, engine::Vector2 position, float height);
void BuildCoinsScreen(engine::GameObject* uiObject, UI& ui);
// The deal settings: the share of winnable deals and their complexity.
void BuildWinningScreen(engine::GameObject* uiObject, UI& ui);
// The shop menu and the shop with its lists of card backs and backgrounds.
void BuildShopScreens(engine::GameObject* uiObject, UI& ui);
// The daily challenge's calendar of this and last month, with the day's solved mark.
void BuildDailyScreen(engine::GameObject* uiObject, UI& ui);
// The daily bonus: six boxes, the claim control and the coin shower.
void BuildDailyBonusScreen(engine::GameObject* uiObject, UI& ui);

// The screens of the player's records.
void BuildStatisticScreen(engine::GameObject* uiObject, UI& ui);
void BuildTrophyScreen(engine::GameObject* uiObject, UI& ui);

}  // namespace scenes::screens
