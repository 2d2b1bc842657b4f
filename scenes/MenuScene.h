#pragma once
#include "engine/Scene.h"

namespace scenes {

// The menu scene "0_MainMenu": the title, the play control into the tournament, the shop panel
// of card backs and table backgrounds, the rate panel and the outside links.
void BuildMenuScene(engine::Scene& scene);

}  // namespace scenes
