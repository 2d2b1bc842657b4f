#pragma once
// The game scene's screens over the table: one panel per UI screen (the HUD is the Game
// screen), the finish popup with its score lines and celebration, the sliding auto popup, and
// the store of popup templates.
#include "engine/GameObject.h"

class UI;

namespace scenes {

// `uiObject` carries `ui`; the panels, the finish popup and every copied popup go under it.
void BuildScreens(engine::GameObject* canvas, engine::GameObject* uiObject, engine::GameObject* hud,
                  UI& ui);

// The same screens reached from the home screen (menu scene): `home` stands for both the table
// and the menu, so BACK and RESUME come back to it. No finish popup and no table keys.
void BuildHomeScreens(engine::GameObject* canvas, engine::GameObject* uiObject,
                      engine::GameObject* home, UI& ui);

}  // namespace scenes
