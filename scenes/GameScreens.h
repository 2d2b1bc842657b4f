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

}  // namespace scenes
