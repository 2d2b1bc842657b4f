#pragma once
#include "engine/Scene.h"

namespace scenes {

// The game scene "0_Main Developer": the table, the HUD, the score effects, the end banners and
// the finish popup, with every reference between their components.
void BuildGameScene(engine::Scene& scene);

}  // namespace scenes
