#pragma once
#include "engine/Scene.h"

namespace scenes {

// The game scene "0_Main Developer": the table, the HUD, the score effects, the end banners, the
// screens over the table with the finish popup, and the popup templates, with every reference
// between their components.
void BuildGameScene(engine::Scene& scene);

}  // namespace scenes
